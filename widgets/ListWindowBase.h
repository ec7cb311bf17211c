#pragma once

#include "FigureTotal.h"
#include "Money.h"
#include "RecordSet.h"

#include <QDialog>
#include <QHash>
#include <QList>

class ListView;
class QMenu;
class QPushButton;

// The frame of the list and period windows: their lists (filled by the
// configuration of table XK_FormControl, sorted by a header click with the
// sort arrows), the export pop-up to a text file or a spreadsheet, the
// column editor and the sums of a column. The window supplies its queries.
class ListWindowBase : public QDialog
{
    Q_OBJECT
public:
    // The list an export writes: the one on the window's current page; the
    // default is the first list added.
    virtual ListView *exportList() const;

    // Writes exportList() to the text export file / to a new spreadsheet
    // (ListExport::ExportText / ExportExcel). Answers the file or "".
    QString exportText();
    QString exportExcel();

    // The export pop-up, once built (objectName "mnuExport").
    QMenu *exportMenu() const { return m_exportMenu; }

    // Opens the column editor for a configured list, then calls columnsEdited.
    void editColumns(ListView *list);

    // The sum of field over the rows the list was last filled with, hidden
    // columns included, exact to four decimals. A field the rows lack gives 0;
    // a value stored as no number gives no total, naming its row.
    FigureTotal columnSum(const ListView *list, const QString &field) const;
    // The same as plain text ("12.5", "300", "0"), or the damaged row named.
    QString columnSumText(const ListView *list, const QString &field) const;

protected:
    explicit ListWindowBase(QWidget *parent = nullptr);
    ~ListWindowBase() override;

    // Makes list one of the window's lists: it gets the sort arrows and,
    // when sorts, a header click sorts it (new column ascending, the same
    // column toggles).
    void addList(ListView *list, bool sorts = true);
    const QList<ListView *> &lists() const { return m_lists; }

    // Fills a configured list ("<window>-<list>") from records and keeps
    // them for columnSum. False when the configuration failed (box shown).
    bool fillList(ListView *list, RecordSet records, bool withKeys);
    // Keeps the rows behind a list the window filled by its own code.
    void setListRows(const ListView *list, const RecordSet &records);

    // Builds the pop-up "mnuExport" with its entries "mnuExportTxt" and
    // "mnuExportExcel" (in the order given) and pops it up at the mouse
    // when button is pressed.
    QMenu *addExportMenu(QPushButton *button, const QString &textCaption, const QString &excelCaption,
                         bool textFirst = true);

    // Runs after the column editor closed (a window may refill the list).
    virtual void columnsEdited(ListView *) {}

private:
    QList<ListView *> m_lists;
    QHash<const ListView *, RecordSet> m_rows;
    QMenu *m_exportMenu = nullptr;
};
