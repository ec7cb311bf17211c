#pragma once

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Small pieces the goods and stock windows build alike.
namespace GoodsForms {

// A fixed-size dialog frame (title and close button only) with its
// objectName, caption and icon.
void prepareDialog(QWidget *window, const QString &name, const QString &title);

// A text box with its objectName and, when above 0, its length limit.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength = 0);

// The OKButton / CancelButton pair, right-aligned in a row of their own.
QHBoxLayout *okCancelRow(QWidget *parent, QPushButton **ok, QPushButton **cancel);

} // namespace GoodsForms
