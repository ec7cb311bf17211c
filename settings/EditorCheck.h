#pragma once

#include <QString>

class QTabWidget;
class QWidget;

// Shows a failed check of an editor: its information box, then the page
// that holds the field (when given) and the focus on the field by
// objectName, its text selected when asked.
namespace EditorCheck {
void showFailure(QWidget *window, const QString &message, const QString &control, bool select,
                 QTabWidget *pages = nullptr, int page = -1);
}
