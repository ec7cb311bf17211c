#pragma once

class QApplication;

// Names, remarks and codes come from the cashiers and the records as they
// were typed. A label, a message box's text or a tooltip would take such a
// text as markup when it looks like some (a remark "<b>x</b>" shown bold, an
// "<img>" loading a picture from the disk); in this program every label
// shows its text as it is. No label of the program needs markup.
namespace PlainLabels {

// Makes every label of the application plain text as it is polished (before
// it is first shown or measured), Qt's own ones (message boxes, tooltips)
// included.
void install(QApplication &app);

} // namespace PlainLabels
