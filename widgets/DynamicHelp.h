#pragma once

#include <QString>

class QAction;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// Dynamic help: a short text about the window or control in use, shown in
// the main window's help box. The main window lends its box and its menu
// item "动态帮助" through the setters below.
namespace DynamicHelp {

// The box that shows the texts (one of the two kinds; null to let go).
void setHelpBox(QPlainTextEdit *box);
void setHelpBox(QTextEdit *box);
// The menu item whose check mark tells whether help is on (may be null).
void setHelpMenuItem(QAction *item);

bool IsHelpOn();
// On, with the main window's own text; sets the menu's check mark.
void OpenHelp();
// Off, box emptied; the menu's mark is left to the caller.
void CloseHelp();
// When on: the text of formName without its first three letters, then "-"
// and controlName when given ("frmMain", "txtFindHouse" -> main-txtfindhouse).
void ShowHelp(const QString &formName, const QString &controlName = QString());
// The key ShowHelp asks for.
QString helpKey(const QString &formName, const QString &controlName);

// Calls ShowHelp(formName, control's name) whenever the control gets the focus.
void showHelpOnFocus(QWidget *control, const QString &formName);

// The box's current text (for checks).
QString helpBoxText();

} // namespace DynamicHelp

namespace DynamicHelp {

// The help text of a key (any case) from section "zrHelp" of config.ini:
// each "|" becomes a line break and four blanks, and four blanks lead the
// whole text. A missing key gives four blanks.
QString GetHelpText(const QString &key);

} // namespace DynamicHelp
