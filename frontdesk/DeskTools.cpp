/*
 * Starts the desktop calculator or text editor through BillLines, and shows the matching
 * information box when the start reports failure.
 */
#include "DeskTools.h"

#include "BillLines.h"
#include "ErrorTrap.h"

namespace DeskTools {

void openCalculator()
{
    if (!BillLines::OpenCalc())
        ErrorTrap::show(Failure::refusal(BillLines::NoCalculatorText, Failure::Icon::Information));
}

void openTextEditor()
{
    if (!BillLines::OpenNotepad())
        ErrorTrap::show(Failure::refusal(BillLines::NoEditorText, Failure::Icon::Information));
}

} // namespace DeskTools
