/*
 * Builds the goods tab, with a list of goods types above a list of goods items. Each list has its
 * own buttons, and the goods list also has an export menu. Choosing a type reloads the goods list
 * filtered to that type. Every button except refresh checks a right first. Add, edit, import and
 * discount periods call OptionHooks function pointers that may be unset, and a list reloads only
 * when the hook returns true. Both lists key each row as "K" followed by the record's ID.
 */
#include "OptionPageWare.h"

#include "ErrorTrap.h"
#include "FigureCells.h"
#include "ListExport.h"
#include "ListView.h"
#include "Money.h"
#include "OptionHooks.h"
#include "OptionPageParts.h"
#include "Puissance.h"
#include "RecordSet.h"
#include "ReportCells.h"
#include "RightCheck.h"
#include "Rights.h"
#include "SettingsQueries.h"
#include "StoredFigure.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OptionPageParts;

OptionPageWare::OptionPageWare(QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    lvwWareType = list(QStringLiteral("lvwWareType"), this);
    auto *tAdd = button(QStringLiteral("cmdWareTypeAdd"), QStringLiteral("新增"), this);
    auto *tEdit = button(QStringLiteral("cmdWareTypeEdit"), QStringLiteral("修改"), this);
    auto *tDel = button(QStringLiteral("cmdWareTypeDel"), QStringLiteral("删除"), this);
    auto *tLevel = button(QStringLiteral("cmdWareLevel"), QStringLiteral("折扣时段"), this);
    // The stretch factors 2 and 3 split the height, giving two fifths to the types and three
    // fifths to the goods.
    v->addWidget(listWithButtons(this, lvwWareType, {tAdd, tEdit, tDel, tLevel}, QStringLiteral("商品分类")), 2);

    lvwWare = list(QStringLiteral("lvwWare"), this);
    auto *wAdd = button(QStringLiteral("cmdWareAdd"), QStringLiteral("新增"), this);
    auto *wEdit = button(QStringLiteral("cmdWareEdit"), QStringLiteral("修改"), this);
    auto *wDel = button(QStringLiteral("cmdWareDel"), QStringLiteral("删除"), this);
    auto *wOut = button(QStringLiteral("cmdOutExcel"), QStringLiteral("导出"), this);
    auto *wImport = button(QStringLiteral("cmdDataImportWare"), QStringLiteral("导入..."), this);
    auto *wRefresh = button(QStringLiteral("cmdRefresh"), QStringLiteral("刷新"), this);
    v->addWidget(
        listWithButtons(this, lvwWare, {wAdd, wEdit, wDel, wOut, wImport, wRefresh}, QStringLiteral("商品及服务")), 3);

    // The menu is a child of the page. Both actions export whatever rows lvwWare holds at that
    // moment, whether filtered by a type or not.
    mnuExport = new QMenu(this);
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    QAction *txt = mnuExport->addAction(QStringLiteral("导出为文本文件"));
    txt->setObjectName(QStringLiteral("mnuExportTxt"));
    QAction *xls = mnuExport->addAction(QStringLiteral("导出为Excel文件"));
    xls->setObjectName(QStringLiteral("mnuExportExcel"));
    connect(txt, &QAction::triggered, this, [this] { ListExport::ExportText(lvwWare); });
    connect(xls, &QAction::triggered, this, [this] { ListExport::ExportExcel(lvwWare); });

    // The goods list follows the type list by reloading with the selected type's key each time the
    // lambda runs.
    follow(lvwWareType, this, [this] { LoadWareList(selectedWareTypeKey()); });

    // The goods editors belong to the stock windows; their hooks are filled
    // where the commands are wired. Until then a button stops after its right.
    // The editors open over the whole options window.
    auto right = [](QLatin1StringView code) { return RightCheck::CheckPuissance(code); };
    // The && chain checks the right before the hook and skips a null hook instead of calling it.
    // The type list reloads only when the editor returns true.
    connect(tAdd, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::GoodsTypes) && OptionHooks::WareTypeAdd && OptionHooks::WareTypeAdd(window(), QString()))
            LoadWareTypeList();
    });
    connect(tEdit, &QPushButton::clicked, this, [this, right] {
        if (!right(Rights::GoodsTypes))
            return;
        // Edit needs a selected row; an empty key stops before the hook is looked at.
        const QString key = keyOf(lvwWareType);
        if (!key.isEmpty() && OptionHooks::WareTypeEdit && OptionHooks::WareTypeEdit(window(), key))
            LoadWareTypeList();
    });
    connect(tDel, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::GoodsTypes))
            DeleteWareType();
    });
    // Discount periods use their own right, GoodsHourDiscount. The hook's result is not used and
    // nothing reloads afterwards.
    connect(tLevel, &QPushButton::clicked, this, [this, right] {
        if (!right(Rights::GoodsHourDiscount))
            return;
        const QString key = keyOf(lvwWareType);
        if (!key.isEmpty() && OptionHooks::WareLevelEdit)
            OptionHooks::WareLevelEdit(window(), key);
    });
    // A new item starts in the selected type. The list then reloads unfiltered (empty ID), so the
    // new item shows even if it was put in another type.
    connect(wAdd, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::Goods) && OptionHooks::WareAdd && OptionHooks::WareAdd(window(), selectedWareTypeKey()))
            LoadWareList(QString());
    });
    connect(wEdit, &QPushButton::clicked, this, [this, right] {
        if (!right(Rights::Goods))
            return;
        const QString key = keyOf(lvwWare);
        if (!key.isEmpty() && OptionHooks::WareEdit && OptionHooks::WareEdit(window(), key))
            LoadWareList(selectedWareTypeKey());
    });
    connect(wDel, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::Goods))
            DeleteWare();
    });
    connect(wOut, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::ExportGoods))
            mnuExport->popup(QCursor::pos());
    });
    // After a successful import the whole goods list is reloaded, ignoring the selected type.
    connect(wImport, &QPushButton::clicked, this, [this, right] {
        if (right(Rights::ImportGoods) && OptionHooks::DataImport && OptionHooks::DataImport(window()))
            LoadWareList(QString());
    });
    // Refresh needs no right and always loads every goods item, whatever type is selected.
    connect(wRefresh, &QPushButton::clicked, this, [this] { LoadWareList(QString()); });
}

// Clears the rows on every call but adds the columns only the first time, while the list has none.
// Widths are in twips. If the read fails, the list is left empty.
void OptionPageWare::LoadWareTypeList()
{
    ListView *l = lvwWareType;
    l->clearItems();
    if (l->columnCount() == 0) {
        l->addColumnTwips(QStringLiteral("wareTypeName"), QStringLiteral("分类名称"), 3600);
        l->addColumnTwips(QStringLiteral("isDoDiscount"), QStringLiteral("折扣时段"), 2100);
        l->addColumnTwips(QStringLiteral("isNomember"), QStringLiteral("不参与会员折扣"), 2100);
        l->setHeaderArrow(0, QStringLiteral("Ascending"));
    }
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::wareTypes(); }))
        return;
    l->beginUpdate();
    // A flag of exactly 1 shows as 有 or 是. Any other value, null included, shows as 无 or a blank.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        l->addItem(
            QStringList{rs.text(QStringLiteral("wareTypeName")),
                        rs.number(QStringLiteral("isDoDiscount")) == 1 ? QStringLiteral("有") : QStringLiteral("无"),
                        rs.number(QStringLiteral("isNomember")) == 1 ? QStringLiteral("是") : QString()},
            QStringLiteral("K") + rs.text(QStringLiteral("WareTypeID")));
    l->endUpdate();
}

// Adds the columns and their cell formats only on the first load, while the list has none. It then
// fills one row per goods item, keyed "K" + wareID. A failed read leaves the list empty.
void OptionPageWare::LoadWareList(const QString &wareTypeID)
{
    ListView *l = lvwWare;
    l->clearItems();
    if (l->columnCount() == 0) {
        l->addColumnTwips(QStringLiteral("WareName"), QStringLiteral("商品名称"), 2100);
        l->addColumnTwips(QStringLiteral("wareUnit"), QStringLiteral("单位"), 800);
        l->addColumnTwips(QStringLiteral("Mnemonics"), QStringLiteral("助记符"), 1200);
        l->addColumnTwips(QStringLiteral("Price"), QStringLiteral("单价"), 1200);
        l->addColumnTwips(QStringLiteral("wareTypeName"), QStringLiteral("所属分类"), 1400);
        // A zero width keeps the type ID in each row without showing it.
        l->addColumnTwips(QStringLiteral("WareTypeID"), QStringLiteral("分类编号"), 0);
        l->addColumnTwips(QStringLiteral("nownum"), QStringLiteral("当前库存"), 1200);
        l->addColumnTwips(QStringLiteral("tiCheng"), QStringLiteral("员工提成"), 1050);
        l->setHeaderArrow(0, QStringLiteral("Ascending"));
        // The rows hold the price and commission to the fen, the stock as
        // read, or the damaged mark.
        const ListCellFormat number = FigureCells::cell([](Money m) { return ReportCells::numberCell(m.toVariant()); });
        // The eight formats line up with the eight columns. Index 3 (price) prints with two
        // decimals, indexes 6 and 7 (stock, commission) go through ReportCells::numberCell, and
        // the empty entries keep plain text.
        l->showFields({{}, {}, {}, FigureCells::cell([](Money m) { return m.toString(2); }), {}, {}, number, number});
    }
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::wares(wareTypeID); }))
        return;
    // Reads the stored figure of a column and passes its value through Money's toFen before it
    // becomes a cell. Stock skips this step and is wrapped as read.
    const auto toFen = [&rs](const QString &column) {
        StoredFigure figure = StoredFigure::read(rs.value(column));
        figure.value = figure.value.toFen();
        return FigureCells::value(figure);
    };
    l->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        l->addRow({rs.text(QStringLiteral("WareName")), rs.text(QStringLiteral("wareUnit")),
                   rs.text(QStringLiteral("Mnemonics")), toFen(QStringLiteral("Price")),
                   rs.text(QStringLiteral("wareTypeName")), rs.text(QStringLiteral("WareTypeID")),
                   FigureCells::value(rs.value(QStringLiteral("nownum"))), toFen(QStringLiteral("tiCheng"))},
                  QStringLiteral("K") + rs.text(QStringLiteral("wareID")));
    l->endUpdate();
}

QString OptionPageWare::selectedWareTypeKey() const
{
    return keyOf(lvwWareType);
}

void OptionPageWare::DeleteWareType()
{
    // After a type is deleted, the callback reloads the whole type list.
    deleteSelected(lvwWareType, SettingsQueries::deleteWareType, [this] { LoadWareTypeList(); });
}

void OptionPageWare::DeleteWare()
{
    // The goods list drops only its selected row through ListExport::RemoveSelected instead of
    // reloading, so the current filter and order stay.
    deleteSelected(lvwWare, SettingsQueries::deleteWare, [this] { ListExport::RemoveSelected(lvwWare); });
}
