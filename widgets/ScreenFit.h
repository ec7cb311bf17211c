#pragma once

class QLayout;
class QWidget;

namespace ScreenFit {

// Shrinks a window's size to the free area of its screen (a 1024x768
// screen included), so it opens with its title bar and edges on screen.
void clampToScreen(QWidget *window);

// A row of controls that needs more width than a small screen has: it sits
// in a frameless strip that scrolls sideways instead of widening the window.
QWidget *scrollingRow(QLayout *row);

} // namespace ScreenFit
