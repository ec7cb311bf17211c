#include "DeskTools.h"

#include "BillLines.h"
#include "Dialogs.h"

namespace DeskTools {

void OpenCalculator()
{
    if (!BillLines::OpenCalc())
        Dialogs::information(BillLines::NoCalculatorText);
}

void OpenTextEditor()
{
    if (!BillLines::OpenNotepad())
        Dialogs::information(BillLines::NoEditorText);
}

} // namespace DeskTools
