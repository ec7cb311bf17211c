#include "DeskTools.h"

#include "BillLines.h"
#include "Dialogs.h"

namespace DeskTools {

void openCalculator()
{
    if (!BillLines::OpenCalc())
        Dialogs::information(BillLines::NoCalculatorText);
}

void openTextEditor()
{
    if (!BillLines::OpenNotepad())
        Dialogs::information(BillLines::NoEditorText);
}

} // namespace DeskTools
