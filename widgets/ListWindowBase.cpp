/*
 * Base dialog for windows that show ListViews. It registers each list, gives it the shared sort
 * arrows and its click-sorting choice, and forgets it when the list is destroyed. It keeps the
 * RecordSet each list was filled from, so columnSum totals a field from the records, not from the
 * shown texts. The first registered list is the one exported as text or Excel, through one shared
 * export menu.
 */
#include "ListWindowBase.h"

#include "FormControl.h"
#include "FormHelpers.h"
#include "ListExport.h"
#include "ListView.h"
#include "frmZRDisplayCase.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>

ListWindowBase::ListWindowBase(QWidget *parent) : QDialog(parent)
{}

ListWindowBase::~ListWindowBase()
{
    // The lists die after this part of the window: they must not call back.
    for (ListView *list : std::as_const(m_lists))
        disconnect(list, nullptr, this, nullptr);
}

void ListWindowBase::addList(ListView *list, bool sorts)
{
    // A null list or one already registered is ignored, so a second call's sorts setting is not
    // applied.
    if (!list || m_lists.contains(list))
        return;
    m_lists.append(list);
    list->setSortArrows(FormHelpers::sortPictures());
    list->setClickSorts(sorts);
    // When the list is destroyed it is dropped from both m_lists and m_rows, so neither keeps a
    // stale key.
    connect(list, &QObject::destroyed, this, [this, list] {
        m_lists.removeAll(list);
        m_rows.remove(list);
    });
}

ListView *ListWindowBase::exportList() const
{
    // The first list added is exported; with none this is null and both exports give an empty
    // string.
    return m_lists.isEmpty() ? nullptr : m_lists.first();
}

QString ListWindowBase::exportText()
{
    ListView *list = exportList();
    return list ? ListExport::ExportText(list) : QString();
}

QString ListWindowBase::exportExcel()
{
    ListView *list = exportList();
    return list ? ListExport::ExportExcel(list) : QString();
}

QMenu *ListWindowBase::addExportMenu(QPushButton *button, const QString &textCaption, const QString &excelCaption,
                                     bool textFirst)
{
    // The menu is built only on the first call; later calls reuse it, ignore their captions and
    // textFirst, and only hook up their button.
    if (!m_exportMenu) {
        m_exportMenu = new QMenu(this);
        m_exportMenu->setObjectName(QStringLiteral("mnuExport"));
        QAction *text = new QAction(textCaption, m_exportMenu);
        text->setObjectName(QStringLiteral("mnuExportTxt"));
        connect(text, &QAction::triggered, this, [this] { exportText(); });
        QAction *excel = new QAction(excelCaption, m_exportMenu);
        excel->setObjectName(QStringLiteral("mnuExportExcel"));
        connect(excel, &QAction::triggered, this, [this] { exportExcel(); });
        if (textFirst)
            m_exportMenu->addActions({text, excel});
        else
            m_exportMenu->addActions({excel, text});
    }
    // Each button given pops the menu up at the mouse position when pressed.
    if (button)
        connect(button, &QPushButton::pressed, this, [this] { m_exportMenu->popup(QCursor::pos()); });
    return m_exportMenu;
}

void ListWindowBase::editColumns(ListView *list)
{
    if (!list)
        return;
    frmZRDisplayCase::editColumns(FormControl::listKey(this, list), this);
    // columnsEdited lets the window react once the column editor returns.
    columnsEdited(list);
}

bool ListWindowBase::fillList(ListView *list, RecordSet records, bool withKeys)
{
    addList(list);
    const bool ok = FormControl::LoadListView(records, list, this, withKeys);
    // The records are stored even when loading failed.
    setListRows(list, records);
    return ok;
}

void ListWindowBase::setListRows(const ListView *list, const RecordSet &records)
{
    m_rows.insert(list, records);
}

FigureTotal ListWindowBase::columnSum(const ListView *list, const QString &field) const
{
    RecordSet rows = m_rows.value(list);
    FigureTotal total;
    // No records, or no such field, give an empty total.
    if (!rows.isValid() || !rows.hasField(field))
        return total;
    const QByteArray name = field.toUtf8();
    // Each record's value is added to the total; the lambda builds a label from the 1-based record
    // position only when it is called.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        total.add(
            rows.value(field), [&] { return QStringLiteral("第 %1 行").arg(rows.position() + 1); }, name.constData());
    return total;
}

QString ListWindowBase::columnSumText(const ListView *list, const QString &field) const
{
    return columnSum(list, field).text(FormControl::plainNumberText);
}
