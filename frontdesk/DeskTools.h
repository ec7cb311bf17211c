#pragma once

// The desktop's calculator and text editor, started from the front desk.
// When none starts, the user is told what to install.
namespace DeskTools {

void openCalculator();
void openTextEditor();

} // namespace DeskTools
