/*
 * Helpers that give the goods and stock dialogs the same window frame, text boxes and button row.
 * Each one only creates and configures widgets; adding the returned layout or the buttons to a
 * window is left to the caller.
 */
#include "GoodsForms.h"

#include "FormHelpers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace GoodsForms {

void prepareDialog(QWidget *window, const QString &name, const QString &title)
{
    window->setObjectName(name);
    window->setWindowTitle(title);
    // CustomizeWindowHint with only the title and close hints keeps the minimise and maximise
    // buttons off the frame.
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    ZRmdForm::SetFormIcon(window);
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A limit of 0 or below leaves the box at QLineEdit's own default length.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Both buttons are written through the out-parameters before the row is built, so the caller can
// connect them.
QHBoxLayout *okCancelRow(QWidget *parent, QPushButton **ok, QPushButton **cancel)
{
    *ok = new QPushButton(QStringLiteral("确定"), parent);
    (*ok)->setObjectName(QStringLiteral("OKButton"));
    *cancel = new QPushButton(QStringLiteral("取消"), parent);
    (*cancel)->setObjectName(QStringLiteral("CancelButton"));
    // The row is created without a parent; it is owned only once the caller adds it to a layout.
    auto *row = new QHBoxLayout;
    // The stretch placed before the buttons pushes them to the right edge.
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

} // namespace GoodsForms
