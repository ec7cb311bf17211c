/*
 * Lets a bill pick goods from a flat list or from a tree grouped by goods type, with a quick-entry
 * box that takes a mnemonic and an optional quantity. LoadWares reads the types, the whole-venue
 * discount and the priced goods. It fills both views and records, for each goods key, its list row
 * and any damage text that bars selling it. Pick reads the choice from the current tab and refuses
 * damaged goods. takeQuickEntry parses the box, selects the match and calls back through
 * QuickEntrySteps to set the quantity, add, or move focus. The kind decides whether commission is
 * shown and returned.
 */
#include "GoodsPicker.h"

#include "Clock.h"
#include "ConfigIni.h"
#include "DbAccess.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FigureCells.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "Money.h"
#include "NewID.h"
#include "RightCheck.h"
#include "Rights.h"
#include "SalePrice.h"
#include "StoredFigure.h"
#include "Utils.h"
#include "frmWare.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Goods items hold "K" plus the ware id and type folders hold "T" plus the type id, so the first
// letter tells goods from folders.
const int KeyRole = Qt::UserRole;
// Held only on tree goods nodes, whose text shows just two decimals.
const int PriceRole = Qt::UserRole + 1;

QIcon stdIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

QIcon folderIcon()
{
    QIcon icon = stdIcon(QStyle::SP_DirClosedIcon);
    // The open-folder pixmap shows while the folder is selected.
    icon.addPixmap(stdIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    return icon;
}

} // namespace

GoodsPicker::GoodsPicker(Kind kind, QLabel *banner, const QString &formName, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_banner(banner), m_formName(formName)
{
    setObjectName(QStringLiteral("GoodsPicker"));
    txtInput = FormParts::lineEdit(nullptr, QStringLiteral("txtInput"));
    txtInput->setToolTip(QStringLiteral("输入完成请按回车键"));
    chkAdd = FormParts::button(nullptr, QStringLiteral("chkAdd"), QStringLiteral("＞"));
    // Each click stores the state in the config flag; takeQuickEntry reads it to add at once
    // instead of moving focus.
    chkAdd->setCheckable(true);
    chkAdd->setToolTip(QStringLiteral("回车后直接增加"));
    chkAdd->setFixedWidth(32);
    cmdWareAdd = FormParts::button(nullptr, QStringLiteral("cmdWareAdd"), QStringLiteral("+"));
    cmdWareAdd->setToolTip(QStringLiteral("增加新商品"));
    cmdWareAdd->setFixedWidth(32);

    // Created without a parent; the tab widget takes it when it is added as a tab.
    lvwWare = new FieldList<Column>;
    lvwWare->setObjectName(QStringLiteral("lvwWare"));
    lvwWare->addColumn(QStringLiteral("Mnemonics"), QStringLiteral("助记符"), 70);
    lvwWare->addColumn(QStringLiteral("WareName"), QStringLiteral("消费项目"), 130);
    // Prices up to the largest a box takes show whole.
    const int moneyWidth = lvwWare->moneyColumnWidth();
    lvwWare->addColumn(QStringLiteral("SalePrice"), QStringLiteral("现价"), moneyWidth, Qt::AlignRight);
    lvwWare->addColumn(QStringLiteral("Price"), QStringLiteral("单价"), moneyWidth, Qt::AlignRight);
    // Only room bills get the commission column.
    if (m_kind == Kind::RoomBill)
        lvwWare->addColumn(QStringLiteral("tiCheng"), QStringLiteral("提成"), moneyWidth, Qt::AlignRight);
    // The rows hold the prices; a cell shows two decimals, a price stored
    // as no number the damaged mark.
    const ListCellFormat price = FigureCells::cell([](Money m) { return m.toString(2); });
    lvwWare->showFields({{}, {}, price, price, price});
    tvWare = new QTreeWidget;
    tvWare->setObjectName(QStringLiteral("tvWare"));
    tvWare->setHeaderHidden(true);
    ctabThis = new QTabWidget;
    ctabThis->setObjectName(QStringLiteral("ctabThis"));
    ctabThis->addTab(lvwWare, QStringLiteral(" 列表 "));
    ctabThis->addTab(tvWare, QStringLiteral(" 分类 "));

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("快速输入 (F2):")));
    entry->addWidget(txtInput, 1);
    entry->addWidget(chkAdd);
    entry->addWidget(cmdWareAdd);
    box->addLayout(entry);
    auto *hint1 = new QLabel(QStringLiteral("输入格式:       商品助记符 数量  如: dk 2"));
    auto *hint2 = new QLabel(QStringLiteral("或者输入:       商品助记符       如: dk"));
    for (QLabel *h : {hint1, hint2}) {
        h->setStyleSheet(QStringLiteral("color: #505050;"));
        box->addWidget(h);
    }
    box->addWidget(ctabThis, 1);

    connect(chkAdd, &QPushButton::clicked, this,
            [](bool on) { ConfigIni::writeFlag(ConfigIni::Id::IsAutoAddMode, on); });
    connect(cmdWareAdd, &QPushButton::clicked, this, [this] { cmdWareAdd_Click(); });
    // A double-clicked list row asks the owner to add it.
    connect(lvwWare, &ListView::itemDoubleClicked, this, [this](int) { emit addRequested(); });
    connect(tvWare, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        // Only goods nodes request an add; double-clicking a folder does not.
        if (item && item->data(0, KeyRole).toString().startsWith(QLatin1Char('K')))
            emit addRequested();
    });
}

void GoodsPicker::LoadWares()
{
    // A failed goods or discount read still leaves the type folders; a
    // failed type read shows nothing. Without the discount nothing is priced.
    SalePrice::WholeVenue venue;
    QVector<SalePrice::GoodsType> types;
    SalePrice::GoodsList list;
    // The && stops the chain at the first failed read, so the goods are read only when both the
    // types and the venue discount were read.
    if (ErrorTrap::runRead([&] { types = SalePrice::loadTypes(); })
        && ErrorTrap::runRead([&] { venue = SalePrice::currentWholeVenue(); }))
        ErrorTrap::runRead([&] { list = SalePrice::loadGoods(Clock::now(), venue); });

    tvWare->clear();
    // Both maps are rebuilt on each load, so no key points at a row that was cleared.
    m_listRowOfKey.clear();
    m_damagedOf.clear();
    QHash<QString, QTreeWidgetItem *> folders;
    QList<QTreeWidgetItem *> tops;
    const QIcon folder = folderIcon();
    const QIcon file = stdIcon(QStyle::SP_FileIcon);
    for (const SalePrice::GoodsType &t : types) {
        auto *item = new QTreeWidgetItem(QStringList{t.name});
        item->setData(0, KeyRole, QStringLiteral("T") + t.typeID);
        item->setIcon(0, folder);
        // Keyed in lower case so goods find their type whatever the case of the id.
        folders.insert(t.typeID.toLower(), item);
        tops << item;
    }

    const bool roomBill = m_kind == Kind::RoomBill;
    // The whole refill runs between beginUpdate and endUpdate.
    lvwWare->beginUpdate();
    lvwWare->clearItems();
    for (const SalePrice::Goods &g : list.goods) {
        const QString key = QStringLiteral("K") + g.wareID;
        const QString damaged = StoredFigure::mark();
        const QVariant price = g.priceDamaged ? QVariant(damaged) : QVariant::fromValue(g.listPrice);
        // The sale price is unusable when the list price, the venue discount or any discount slot
        // is damaged. Each goods gets one refusal text: price or commission first, then the venue,
        // then the slot.
        const bool noSalePrice = g.priceDamaged || g.venueDiscountDamaged || g.damagedDiscountSlot > 0;
        const QVariant salePrice = noSalePrice ? QVariant(damaged) : QVariant::fromValue(g.salePrice);
        const QVariant commission = g.commissionDamaged ? QVariant(damaged) : QVariant::fromValue(g.commission);
        const int row = lvwWare->addRow({g.mnemonic, g.name, salePrice, price, commission}, key);
        // Lets a tree pick find the list row that holds the goods' name and commission.
        m_listRowOfKey.insert(key.toLower(), row);
        // Sold at no price anyone gave: refused until the goods are mended.
        if (g.priceDamaged || (roomBill && g.commissionDamaged))
            m_damagedOf.insert(
                key.toLower(),
                Failure::damagedFigure(QStringLiteral("商品 %1（%2）").arg(g.wareID, g.name),
                                       g.priceDamaged ? QStringLiteral("单价") : QStringLiteral("员工提成"))
                    .description());
        else if (g.venueDiscountDamaged)
            m_damagedOf.insert(key.toLower(), SalePrice::wholeVenueDamageText(venue));
        else if (g.damagedDiscountSlot > 0)
            m_damagedOf.insert(key.toLower(),
                               Failure::damagedFigure(QStringLiteral("商品折扣时段 ") + g.discountPlanName,
                                                      QStringLiteral("时段%1折扣").arg(g.damagedDiscountSlot))
                                   .description());
        // Goods without an existing type are sold from the list only.
        if (QTreeWidgetItem *parent = g.typeExists ? folders.value(g.typeID.toLower()) : nullptr) {
            // Room bills show the commission after the sale price, other bills the list price in
            // brackets; a sale price of 8.00 with a list price of 10.00 gives "name   8.00
            // (10.00)".
            const QString tail = roomBill
                ? QStringLiteral("   提 ") + (g.commissionDamaged ? damaged : g.commission.toString(2))
                : QStringLiteral("   (") + (g.priceDamaged ? damaged : g.listPrice.toString(2)) + QLatin1Char(')');
            auto *node = new QTreeWidgetItem(
                QStringList{g.name + QStringLiteral("   ") + (noSalePrice ? damaged : g.salePrice.toString(2)) + tail});
            node->setData(0, KeyRole, key);
            // Stored even when damaged; Pick refuses such goods through m_damagedOf before the
            // price is used.
            node->setData(0, PriceRole, QVariant::fromValue(g.salePrice));
            node->setIcon(0, file);
            parent->addChild(node);
        }
    }
    lvwWare->endUpdate();
    // Folders are added as top-level items only after their children are attached.
    tvWare->addTopLevelItems(tops);

    // With no goods loaded, the banner keeps its earlier text.
    if (m_banner && !list.goods.isEmpty())
        m_banner->setText(venue.on ? SalePrice::wholeVenueBanner(venue) : QString());
    // One warning for each type without a price plan, all shown together.
    std::vector<Failure> missingPlans;
    for (const QString &typeName : list.missingPlanTypes)
        missingPlans.push_back(Failure::refusal(SalePrice::missingPlanWarning(typeName)));
    if (!missingPlans.empty())
        ErrorTrap::show(missingPlans, this);
}

// The scan is case-insensitive and the first match wins, returning -1 when nothing matches; it
// always switches to the list tab and focuses the list, even without a match.
int GoodsPicker::FindWareByMnemonic(const QString &code)
{
    int found = -1;
    for (int row = 0; row < lvwWare->itemCount(); ++row) {
        if (lvwWare->text(row, Column::Mnemonic).compare(code, Qt::CaseInsensitive) == 0) {
            found = row;
            break;
        }
    }
    if (found >= 0)
        lvwWare->selectRow(found);
    ctabThis->setCurrentIndex(0);
    lvwWare->setFocus();
    return found;
}

QString GoodsPicker::GetSelectedWareID() const
{
    // Tab 1 is the tree; folders and an empty selection give an empty id.
    if (ctabThis->currentIndex() == 1) {
        const QTreeWidgetItem *node = tvWare->currentItem();
        const QString key = node ? node->data(0, KeyRole).toString() : QString();
        return key.startsWith(QLatin1Char('K')) ? NewID::GetKeyID(key) : QString();
    }
    const int row = lvwWare->selectedRow();
    return row < 0 ? QString() : NewID::GetKeyID(lvwWare->itemKey(row));
}

bool GoodsPicker::Pick(Picked &out)
{
    const bool roomBill = m_kind == Kind::RoomBill;
    int row = -1;
    if (ctabThis->currentIndex() == 1) {
        const QTreeWidgetItem *node = tvWare->currentItem();
        const QString key = node ? node->data(0, KeyRole).toString() : QString();
        if (!key.startsWith(QLatin1Char('K')))
            return false; // nothing, or a goods-type folder
        // The tree node is mapped to its list row so that the name, commission and damage text
        // come from the list.
        row = m_listRowOfKey.value(key.toLower(), -1);
        if (row < 0)
            return false;
        lvwWare->selectRow(row);
        out.price = node->data(0, PriceRole).value<Money>();
    } else {
        row = lvwWare->selectedRow();
        if (row < 0)
            return false;
        // The exact value behind the cents the list shows.
        out.price = lvwWare->value(row, Column::SalePrice).value<Money>();
    }
    // An empty text means the goods may be sold.
    const QString damaged = m_damagedOf.value(lvwWare->itemKey(row).toLower());
    if (!damaged.isEmpty()) {
        ErrorTrap::show(Failure::refusal(damaged), window());
        return false;
    }
    out.wareID = NewID::GetKeyID(lvwWare->itemKey(row));
    out.name = lvwWare->text(row, Column::Name);
    // Other kinds always get an empty Money for commission.
    out.commission = roomBill ? lvwWare->value(row, Column::Commission).value<Money>() : Money();
    return true;
}

GoodsPicker::EntryResult GoodsPicker::quickEntry()
{
    EntryResult result;
    // Whitespace-only input returns the result untouched.
    if (txtInput->text().trimmed().isEmpty())
        return result;
    QString code;
    QString qty;
    // Per the hint labels, "dk 2" gives the code "dk" and the quantity "2", and "dk" alone gives
    // an empty quantity.
    Utils::SplitText(txtInput->text(), code, qty);
    if (FindWareByMnemonic(code) < 0) {
        ErrorTrap::show(Failure::refusal(QStringLiteral("没找到助记符为“") + code + QStringLiteral("”的商品或服务！"),
                                         Failure::Icon::Information)
                            .focusOn(txtInput));
        result.entry = Entry::NotFound;
        return result;
    }
    // The mnemonic is checked before the quantity, so an unknown code is reported first. The
    // quantity is kept as typed; takeQuickEntry trims it when steps.trimQuantity asks.
    if (!qty.isEmpty() && !Utils::isNumeric(qty.trimmed())) {
        ErrorTrap::show(Failure::refusal(QStringLiteral("您输入") + code + QStringLiteral("数量有误，请重新输入！"),
                                         Failure::Icon::Information));
        result.entry = Entry::BadQuantity;
        return result;
    }
    result.entry = Entry::Found;
    result.quantity = qty;
    return result;
}

void GoodsPicker::takeQuickEntry(const QuickEntrySteps &steps)
{
    const EntryResult entry = quickEntry();
    switch (entry.entry) {
    // Empty input hands control to the next step.
    case Entry::Empty:
        steps.moveOn();
        return;
    case Entry::NotFound:
    case Entry::BadQuantity:
        return;
    case Entry::Found:
        break;
    }
    // With a typed quantity, auto-add adds at once; otherwise focus goes to the step for a typed
    // quantity.
    if (!entry.quantity.isEmpty()) {
        steps.quantity->setText(steps.trimQuantity ? entry.quantity.trimmed() : entry.quantity);
        if (chkAdd->isChecked())
            steps.add();
        else
            steps.focusTyped();
        return;
    }
    // Without a quantity, auto-add uses 1.
    if (chkAdd->isChecked()) {
        steps.quantity->setText(QStringLiteral("1"));
        steps.add();
    } else {
        steps.focusUntyped();
    }
}

void GoodsPicker::cmdWareAdd_Click()
{
    // Adding goods needs the Goods right.
    if (!RightCheck::CheckPuissance(Rights::Goods))
        return;
    {
        frmWare editor(window());
        editor.Add(QString());
    }
    // New goods appear, priced for the current hour.
    ErrorTrap::run(QStringLiteral("LoadWares"), m_formName, [this] { LoadWares(); });
    FormHelpers::SelectControl(txtInput);
}
