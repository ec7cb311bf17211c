#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The controls every dialog builds alike: named buttons, the OK/Cancel row,
// the fixed dialog frame and the length-limited text boxes.
namespace FormParts {

// What Enter presses in a dialog holding the OK/Cancel row, when the focused
// control does not take the key itself.
enum class EnterKey {
    // Nothing: neither button ever takes Enter, so Enter never saves.
    Ignored,
    // The dialog's own rule: the focused button, else the first button
    // after the focused field (OK, in a row that ends the window).
    FocusedButton,
    // OK, wherever the focus is (Cancel included).
    Ok,
};

struct OkCancel
{
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    // Right-aligned, with the left widget (when given) at its start.
    QHBoxLayout *row = nullptr;
};

// A push button with its objectName that takes Enter only as a click of the
// focused button would not: it is never made the dialog's default.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption);

// "确定" and "取消" in a row of their own, named OKButton and CancelButton or
// as given. parent may be null: the buttons then join the window (and its
// tab order) when the row is put into its layout.
OkCancel okCancelRow(QWidget *parent, EnterKey enter, QWidget *left = nullptr);
OkCancel okCancelRow(QWidget *parent, EnterKey enter, const QString &okName, const QString &cancelName,
                     QWidget *left = nullptr);

// A fixed-size dialog frame (title and close button only) with its
// objectName, caption and icon.
void prepareDialog(QWidget *window, const QString &name, const QString &title);

// A one-line box by objectName holding at most maxLength characters (0: any).
QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength = 0);

// A label showing a value, by objectName, at least minWidth pixels wide.
QLabel *valueLabel(QWidget *parent, const QString &name, int minWidth);

// A password box: every character typed shows as "*", whatever the style's
// own dot.
void hideAsPassword(QLineEdit *box);

// Keeps a plain-text box to maxLength characters: what is typed or pasted
// beyond is cut off. Called again, it changes the limit; 0 lifts it.
void limitLength(QPlainTextEdit *edit, int maxLength);
// The limit given by limitLength; 0 when none.
int lengthLimit(const QPlainTextEdit *edit);

// A remark box by objectName, limited as above.
QPlainTextEdit *remarkBox(QWidget *parent, const QString &name, int maxLength);

} // namespace FormParts
