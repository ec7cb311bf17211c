#pragma once

#include <QString>
#include <functional>

class ListView;

// Operations every list window applies to its lists: sorting by a clicked
// column, filtering, export to a spreadsheet or a text file, and small helpers.
namespace ListExport {

// Sorts by the clicked column: a new column ascending, the same column again
// toggles; the arrow moves to that header.
void SortListView(ListView *list, int column);

// Removes every item whose first-column text does not contain text (without
// case); items with an empty first column always go.
void FilterListView(ListView *list, const QString &text);

// Writes the list as shown (every column, current order; numbers as number
// cells, see ListExporter) to a new .xlsx under Export/ in the program folder
// (made when missing), then opens it with the desktop's program. When nothing
// opens the file a box tells where it was saved. Answers the file's path, or
// "" when it could not be written (a box says so).
QString ExportExcel(ListView *list);

// Writes the list as shown to Export/Temp.txt (UTF-8, tab-separated, CR LF)
// and opens it in the desktop's text editor. Answers the path or "".
QString ExportText(ListView *list);
QString textExportFile();

// Ticks or unticks every item when the list shows check boxes.
void CheckAll(ListView *list, bool checked);

// Stretches the last column over the width the others leave, less 60 twips.
void FitLastColumn(ListView *list);

// Removes the selected item and selects its upper neighbour (the first item
// when the removed one was first). False when nothing was selected.
bool RemoveSelected(ListView *list);

// How exported files are opened. The default asks the desktop; when the
// environment holds QEL_NO_DESKTOP_OPEN=1 nothing is launched. Tests set
// their own opener; an empty one restores the default. The opener answers
// false when no program could open the file.
using FileOpener = std::function<bool(const QString &path)>;
void setFileOpener(FileOpener opener);
bool openWithDesktop(const QString &path);

} // namespace ListExport
