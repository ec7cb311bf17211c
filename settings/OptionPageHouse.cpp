/*
 * Builds the room tab: the room-type list with add, edit and delete buttons sits above the room
 * list, which has batch add, add, edit, delete and Excel export. follow ties the room-type list to
 * LoadHouseList, so the rooms shown depend on the selected type. Each editing button first asks
 * for its right (RoomTypes or Rooms) and reloads the affected lists only when the editor reports a
 * change. The type list takes its columns from FormControl's stored layout. The room list adds its
 * own four columns on its first load and fills its rows from SettingsQueries.
 */
#include "OptionPageHouse.h"

#include "ErrorTrap.h"
#include "FormControl.h"
#include "ListExport.h"
#include "ListView.h"
#include "OptionPageParts.h"
#include "RecordSet.h"
#include "RightCheck.h"
#include "Rights.h"
#include "SettingsQueries.h"
#include "frmHouse.h"
#include "frmHouseAddBat.h"
#include "frmHouseAssort.h"
#include "frmZRDisplayCase.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OptionPageParts;

OptionPageHouse::OptionPageHouse(QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    lvwHouseAssort = list(QStringLiteral("lvwHouseAssort"), this);
    auto *aAdd = button(QStringLiteral("cmdHouseAssortAdd"), QStringLiteral("新增"), this);
    auto *aEdit = button(QStringLiteral("cmdHouseAssortEdit"), QStringLiteral("修改"), this);
    auto *aDel = button(QStringLiteral("cmdHouseAssortDel"), QStringLiteral("删除"), this);
    // The stretch factors 2 and 3 give the type list two fifths of the spare height and the room
    // list three fifths.
    v->addWidget(listWithButtons(this, lvwHouseAssort, {aAdd, aEdit, aDel}, QStringLiteral("包厢分类")), 2);

    lvwHouse = list(QStringLiteral("lvwHouse"), this);
    auto *bat = button(QStringLiteral("cmdHouseAddBat"), QStringLiteral("批量新增"), this);
    auto *hAdd = button(QStringLiteral("cmdHouseAdd"), QStringLiteral("新增"), this);
    auto *hEdit = button(QStringLiteral("cmdHouseEdit"), QStringLiteral("修改"), this);
    auto *hDel = button(QStringLiteral("cmdHouseDel"), QStringLiteral("删除"), this);
    auto *hXls = button(QStringLiteral("cmdOutExcelHouse"), QStringLiteral("导出Excel"), this);
    v->addWidget(listWithButtons(this, lvwHouse, {bat, hAdd, hEdit, hDel, hXls}, QStringLiteral("包厢/手牌")), 3);

    // The room types' columns are kept under the options window's name.
    mnuSetupHouseAssort = new QMenu(this);
    mnuSetupHouseAssort->setObjectName(QStringLiteral("mnuSetupHouseAssort"));
    QAction *columns = mnuSetupHouseAssort->addAction(QStringLiteral("显示栏目"));
    columns->setObjectName(QStringLiteral("mnuSetupHouseAssortSet"));
    // The column editor is keyed by FormControl::listKey for this window and list, and it opens
    // over the whole window.
    connect(columns, &QAction::triggered, this,
            [this] { frmZRDisplayCase::editColumns(FormControl::listKey(window(), lvwHouseAssort), window()); });
    lvwHouseAssort->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvwHouseAssort, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &) { mnuSetupHouseAssort->popup(QCursor::pos()); });
    // From here on, the room list follows the type list, so LoadHouseList runs again whenever
    // follow reacts to the type list.
    follow(lvwHouseAssort, this, [this] { LoadHouseList(); });

    // The editors open over the whole options window.
    auto right = [](QLatin1StringView code) { return RightCheck::CheckPuissance(code); };
    connect(aAdd, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::RoomTypes) && frmHouseAssort::Add(window()))
            LoadHouseAssortList();
    });
    connect(aEdit, &QPushButton::clicked, this, [this, right] {
        if (!right(Rights::RoomTypes))
            return;
        const QString key = keyOf(lvwHouseAssort);
        // An empty key means no row is selected, and then the editor is not opened.
        if (!key.isEmpty() && frmHouseAssort::Edit(key, window())) {
            LoadHouseAssortList();
            LoadHouseList(); // its rooms show the type's name
        }
    });
    connect(aDel, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::RoomTypes))
            DeleteHouseAssort();
    });
    connect(bat, &QPushButton::clicked, this, [this, right] {
        if (!right(Rights::Rooms))
            return;
        frmHouseAddBat::Add(window());
        LoadHouseList(); // whatever the answer: a cancelled batch may follow saved ones
    });
    connect(hAdd, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::Rooms) && frmHouse::Add(window()))
            LoadHouseList();
    });
    connect(hEdit, &QPushButton::clicked, this, [this, right] {
        if (!right(Rights::Rooms))
            return;
        const QString key = keyOf(lvwHouse);
        if (!key.isEmpty() && frmHouse::Edit(key, window()))
            LoadHouseList();
    });
    connect(hDel, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::Rooms))
            DeleteHouse();
    });
    // The export has no right check. It works on the room list as it is currently filled.
    connect(hXls, &QPushButton::clicked, this, [this] { ListExport::ExportExcel(lvwHouse); });
}

void OptionPageHouse::LoadHouseAssortList()
{
    RecordSet rs;
    // When the read fails, the list keeps its previous contents and is not resorted.
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::houseAssorts(); }))
        return;
    FormControl::LoadListView(rs, lvwHouseAssort, window(), true);
    // Sorting on column 0 in ascending order, with its arrow as the only one shown, sets the same
    // order after every reload, whatever order LoadListView left.
    lvwHouseAssort->setSortColumn(0, Qt::AscendingOrder);
    lvwHouseAssort->setSorted(true);
    lvwHouseAssort->clearHeaderArrows();
    lvwHouseAssort->setHeaderArrow(0, QStringLiteral("Ascending"));
}

void OptionPageHouse::LoadHouseList()
{
    ListView *l = lvwHouse;
    l->clearItems();
    // The columns are added only on the first load, while later loads just clear the rows. Widths
    // are in twips: 1440 twips is one inch.
    if (l->columnCount() == 0) {
        l->addColumnTwips(QStringLiteral("theCode"), QStringLiteral("手牌编号"), 1440);
        l->addColumnTwips(QStringLiteral("AssortName"), QStringLiteral("包厢分类"), 1440);
        l->addColumnTwips(QStringLiteral("EName"), QStringLiteral("服务员"), 1440);
        l->addColumnTwips(QStringLiteral("theDesc"), QStringLiteral("备注"), 1440);
        l->setHeaderArrow(0, QStringLiteral("Ascending"));
    }
    RecordSet rs;
    // The selected type's key filters the rooms.
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::houses(keyOf(lvwHouseAssort)); }))
        return;
    // beginUpdate and endUpdate bracket the row adds so the list is refreshed once, not once per
    // room.
    l->beginUpdate();
    // Each row's key is "K" followed by theid; for example, theid 12 gives the key "K12".
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        l->addItem(QStringList{rs.text(QStringLiteral("theCode")), rs.text(QStringLiteral("AssortName")),
                               rs.text(QStringLiteral("EName")), rs.text(QStringLiteral("theDesc"))},
                   QStringLiteral("K") + rs.text(QStringLiteral("theid")));
    l->endUpdate();
}

void OptionPageHouse::DeleteHouseAssort()
{
    // deleteSelected deletes the selected row through the given query and then runs the callback,
    // which here reloads the whole type list.
    deleteSelected(lvwHouseAssort, SettingsQueries::deleteHouseAssort, [this] { LoadHouseAssortList(); });
}

void OptionPageHouse::DeleteHouse()
{
    // After a room is deleted, only its row is taken out of the list; the rooms are not read
    // again.
    deleteSelected(lvwHouse, SettingsQueries::deleteHouse, [this] { ListExport::RemoveSelected(lvwHouse); });
}
