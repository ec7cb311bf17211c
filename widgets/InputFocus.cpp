/*
 * Focuses a control and selects its whole text, whichever editor type it is.
 */
#include "InputFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace InputFocus {

void select(QWidget *control)
{
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    // Spin boxes and editable combos select their inner text; a non-editable combo or any other
    // control only receives the focus.
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->selectAll();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control)) {
        spin->selectAll();
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        plain->selectAll();
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        rich->selectAll();
    }
}

} // namespace InputFocus
