#pragma once

#include <QString>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Pieces the settings editors share.
namespace SettingsForms {

// A one-line box by objectName, holding at most maxLength characters (0: any).
QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength = 0);

// A remark box by objectName that keeps at most maxLength characters.
QPlainTextEdit *remarkBox(QWidget *parent, const QString &name, int maxLength);

// Adds the "确定" (OKButton) and "取消" (CancelButton) row, right-aligned,
// with left (when given) at its start. Neither button is a default button,
// so Enter never saves.
void addButtonRow(QBoxLayout *root, QWidget *dialog, QPushButton **ok, QPushButton **cancel, QWidget *left = nullptr);

// Every room type as an item "K" + AssortID, in the database's order.
void fillRoomTypes(QComboBox *combo);

} // namespace SettingsForms
