#include "DeskTools.h"

#include "BillLines.h"
#include "Dialogs.h"

namespace DeskTools {

void OpenCalculator()
{
    if (!mdThisSql::OpenCalc())
        Dialogs::information(mdThisSql::NoCalculatorText);
}

void OpenTextEditor()
{
    if (!mdThisSql::OpenNotepad())
        Dialogs::information(mdThisSql::NoEditorText);
}

} // namespace DeskTools
