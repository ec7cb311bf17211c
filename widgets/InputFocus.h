#pragma once

class QWidget;

// Moving the focus to an input to mend. Kept apart so the error trap and the
// form helpers can both use it without including each other.
namespace InputFocus {

// Focus on the control; a text box gets its whole text selected.
void select(QWidget *control);

} // namespace InputFocus
