/*
 * Shows an editor's failed check: the information box comes first, then the page switch, then the
 * focus. A null page widget or a negative page leaves the current page, and an unknown control
 * name stops after the box.
 */
#include "EditorCheck.h"

#include "Dialogs.h"
#include "FormHelpers.h"

#include <QTabWidget>
#include <QWidget>

namespace EditorCheck {

void showFailure(QWidget *window, const QString &message, const QString &control, bool select,
                 QTabWidget *pages, int page)
{
    Dialogs::information(message);
    if (pages && page >= 0)
        pages->setCurrentIndex(page);
    QWidget *w = window->findChild<QWidget *>(control);
    if (!w)
        return;
    if (select)
        ZRmdForm::SelectControl(w);
    else
        w->setFocus(Qt::OtherFocusReason);
}

} // namespace EditorCheck
