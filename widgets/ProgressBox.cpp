/*
 * Wraps a modal progress dialog without a cancel button that shows at once and stays open until
 * the box is destroyed; callback updates its range and value.
 */
#include "ProgressBox.h"

#include "AppState.h"

#include <QProgressDialog>

ProgressBox::ProgressBox(QWidget *parent, const QString &label)
    : m_dialog(std::make_unique<QProgressDialog>(label, QString(), 0, 0, parent))
{
    m_dialog->setObjectName(QStringLiteral("ProgressBox"));
    m_dialog->setWindowTitle(AppState::AppTitle);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

ProgressBox::~ProgressBox() = default;

std::function<bool(int, int)> ProgressBox::callback()
{
    return [dialog = m_dialog.get()](int done, int total) {
        if (dialog->maximum() != total)
            dialog->setMaximum(qMax(1, total));
        // A modal dialog's setValue also lets the window repaint.
        dialog->setValue(qBound(0, done, dialog->maximum()));
        return true;
    };
}
