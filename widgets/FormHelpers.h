#pragma once

#include "Quantity.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class ImageList;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QToolBar;
class QWidget;

// Small operations the windows share: icons and pictures from Image/, focus
// with the text selected, Enter to the next field and file choice.
namespace FormHelpers {

// Set on a window while the main window closes it with all others (exit, a
// new sign-in): a question whose "no" could not keep it open is not asked.
inline constexpr const char *UnloadingProperty = "qelUnloading";

// Image/<window name without "frm">.ico, else Image/Default.ico. False when
// neither could be loaded (the icon is left as it was).
bool SetFormIcon(QWidget *window);

// Image/<window without "frm">-<control without its 3-letter prefix>-<key>.ico,
// else Image/Default.jpg; a null pixmap when neither loads.
QPixmap GetControlPicture(const QString &windowName, const QString &controlName, const QString &key);
QIcon getControlIcon(const QString &windowName, const QString &controlName, const QString &key);

// The product picture of the login window and the About box:
// Image/softname.jpg when it loads, else the built-in one.
QPixmap productPicture();

// Gives every toolbar button (separators excepted) its picture: by key (the
// action's objectName) when the first button has one, else by place on the
// toolbar with separators counted as places.
void SetToolbarImage(QToolBar *toolbar, const ImageList &pictures);

// The sort arrows of the lists, keyed "Ascending", "Descending" and "lt":
// Image/Main-lstSort-<key>.ico where present, else the built-in arrows
// ("lt" takes the ascending one).
ImageList sortPictures();

// Focus on the control; a text box gets its whole text selected.
void SelectControl(QWidget *control);

// Enter or Return in a one-line field of the window (text box, spin box,
// editable combo, date box) moves to the next field, as Tab does. Fields
// created later are not covered: call once the window is built.
void installEnterToNext(QWidget *window);

// Enter or Return (with any modifier) in the field runs action and goes no
// further. A later call for the same field replaces the action.
void onEnter(QWidget *field, std::function<void()> action);
// Enter or Return in each of the fields moves the focus on as Tab does
// (check boxes and buttons included).
void enterMovesOn(std::initializer_list<QWidget *> fields);
// Moves the focus on from the field as Tab does in its window.
void focusNext(QWidget *field);

// Reads a goods line's quantity from its box. Without a number it shows
// emptyText, beyond a line's range the range text, and at zero zeroText when
// one is given; each time it selects the box again and answers nothing.
std::optional<Quantity> readLineQuantity(QLineEdit *box, const QString &emptyText, const QString &zeroText = QString());

// These boxes select their whole text whenever they get the focus, by key or
// by mouse, so typing replaces what stood there.
void selectAllOnFocus(std::initializer_list<QLineEdit *> boxes);
// A box the program fills on entry: when it gets the focus, by key or by
// mouse, while blank (once trimmed), it is filled with fill() and the filled
// text is selected, so typing replaces it. A box with text is left alone.
void fillOnFocus(QLineEdit *box, std::function<QString()> fill);

// Shows a file-open dialog with a filter in the old "text|*.a;*.b" form,
// starting in current's folder (home when empty). Answers the chosen file, or
// current when nothing was chosen. dialog may be null (a temporary is used).
QString SelectFile(QFileDialog *dialog, const QString &filter, const QString &current);
// "bmp,jpg图象文件|*.jpg;*.bmp" -> {"bmp,jpg图象文件 (*.jpg *.bmp)"}
QStringList nameFiltersFrom(const QString &filter);

} // namespace FormHelpers
