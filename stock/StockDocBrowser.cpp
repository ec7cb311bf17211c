/*
 * Builds the period browsers for stock-in and overflow/loss documents and fills their lists from
 * StockDocQueries. The constructor lays out three tabs and stores each tab's tag as tab data.
 * FindData reads the showing tab's tag and runs findDocuments, findLines or findSums. Each of
 * these clears its list, reads under ErrorTrap::runRead and loads the rows only when the read
 * succeeds. Every query is filtered by period() and supplierKey(), and the stock-in kind alone
 * adds a supplier combo and money totals.
 */
#include "StockDocBrowser.h"

#include "BillLineLists.h"
#include "ErrorTrap.h"
#include "FigureCells.h"
#include "FigureTotal.h"
#include "FormControl.h"
#include "ListView.h"
#include "Money.h"
#include "NewID.h"
#include "RecordSet.h"
#include "StoredFigure.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using StockDocQueries::DocKind;

namespace {

ListView *makeList(QWidget *parent, const char *name)
{
    auto *l = new ListView(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// The frame values both browsers share; each window completes the frame before the constructor
// runs.
PeriodFrame::Frame StockDocBrowser::browserFrame()
{
    Frame s;
    s.dayCaptions = {QStringLiteral("当日"), QStringLiteral("本周"), QStringLiteral("本月")};
    s.pickerFormat = QStringLiteral("yyyy年MM月dd日");
    s.maximised = false;
    return s;
}

StockDocBrowser::StockDocBrowser(const Frame &frame, DocKind kind, QWidget *parent)
    : PeriodFrame(frame, parent), m_kind(kind)
{
    const bool stockIn = kind == DocKind::StockIn;
    if (stockIn) {
        // The combo sits in the title band, so it filters all three tabs.
        imgcmbSupplier = new QComboBox(picTitle);
        imgcmbSupplier->setObjectName(QStringLiteral("imgcmbSupplier"));
        imgcmbSupplier->setMinimumWidth(200);
        bandExtras()->addWidget(new QLabel(QStringLiteral("供应商"), picTitle));
        bandExtras()->addWidget(imgcmbSupplier);
        bandExtras()->addStretch();
    }

    tabThis = new QTabWidget(this);
    tabThis->setObjectName(QStringLiteral("tabThis"));
    const QString noun = stockIn ? QStringLiteral("进货") : QStringLiteral("报溢/报损");
    // The tags are the same for both kinds of document, because FindData dispatches on them; only
    // the titles change with the noun.
    const QStringList tags{QStringLiteral("WareIn"), QStringLiteral("WareInList"), QStringLiteral("WareInSum")};
    const QStringList titles{noun + QStringLiteral("单据"), noun + QStringLiteral("明细"),
                             noun + QStringLiteral("汇总")};

    auto *page1 = new QWidget;
    lvwThis = makeList(page1, "lvwThis");
    lvwList = makeList(page1, "lvwList");
    auto *v1 = new QVBoxLayout(page1);
    v1->addWidget(lvwThis, 1);
    v1->addWidget(lvwList, 1);

    auto *page2 = new QWidget;
    lvwWareinList = makeList(page2, "lvwWareinList");
    auto *v2 = new QVBoxLayout(page2);
    auto *page3 = new QWidget;
    lvwWareInSum = makeList(page3, "lvwWareInSum");
    lvwWareInSum->addColumn(QStringLiteral("WareName"), QStringLiteral("商品名称"), 200);
    lvwWareInSum->addColumn(QStringLiteral("wareUnit"), QStringLiteral("单位"), 80);
    lvwWareInSum->addColumn(QStringLiteral("Num"), QStringLiteral("数量"), 110, Qt::AlignRight);
    lvwWareInSum->addColumn(QStringLiteral("TheMoney"), QStringLiteral("金额"), 130, Qt::AlignRight);
    // The quantity and money columns show groupedText; the name and unit columns keep the default
    // format.
    const ListCellFormat grouped = FigureCells::cell(groupedText);
    lvwWareInSum->showFields({{}, {}, grouped, grouped});
    auto *v3 = new QVBoxLayout(page3);
    // The totals bars are added to the page layouts before the lists, so each bar sits above its
    // list.
    if (stockIn) {
        auto *bar2 = new QHBoxLayout;
        bar2->addStretch();
        txtListMoney = addTotalBox(bar2, QStringLiteral("金额合计:"), QStringLiteral("txtListMoney"));
        v2->addLayout(bar2);
        auto *bar3 = new QHBoxLayout;
        bar3->addStretch();
        txtSumMoney = addTotalBox(bar3, QStringLiteral("金额合计:"), QStringLiteral("txtSumMoney"));
        v3->addLayout(bar3);
    }
    v2->addWidget(lvwWareinList, 1);
    v3->addWidget(lvwWareInSum, 1);

    // count() before each addTab is the new tab's index (0, 1, 2), which picks the matching title.
    for (QWidget *page : {page1, page2, page3})
        tabThis->addTab(page, titles.at(tabThis->count()));
    // currentTag reads these values back, so the tag goes with a tab's position, not with its
    // caption.
    for (int i = 0; i < 3; ++i)
        tabThis->tabBar()->setTabData(i, tags.at(i));
    body()->addWidget(tabThis, 1);

    for (ListView *l : {lvwThis, lvwList, lvwWareinList, lvwWareInSum})
        prepareList(l, true);
    // A chosen row reloads the lines. A selection falling to no row (-1) also calls
    // showDocumentLines, which then only empties the lower list.
    connect(lvwThis, &ListView::rowChosen, this, [this] { showDocumentLines(); });
    connect(lvwThis, &ListView::selectedRowChanged, this, [this](int row) {
        if (row < 0)
            showDocumentLines();
    });

    // The supplier combo is filled once here; a failed read is reported by runRead and leaves the
    // combo empty.
    if (stockIn)
        ErrorTrap::runRead([this] { BillLineLists::LoadSupplierCombo(imgcmbSupplier, true); });
    resize(900, 600);
}

QString StockDocBrowser::currentTag() const
{
    return tabThis->tabBar()->tabData(tabThis->currentIndex()).toString();
}

ListView *StockDocBrowser::listToExport()
{
    // Tab 0 exports the documents list, not the lines of the clicked document.
    switch (tabThis->currentIndex()) {
    case 1:
        return lvwWareinList;
    case 2:
        return lvwWareInSum;
    default:
        return lvwThis;
    }
}

// Example: 1234567.5 gives "1234567.50" with the point at 7. Commas go in at 4 and then at 1,
// giving "1,234,567.50". The sign is removed first so that no comma follows it, and it is put back
// at the end.
QString StockDocBrowser::groupedText(Money value)
{
    QString plain = value.toString(2);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const int point = plain.indexOf(QLatin1Char('.'));
    // With no point indexOf gives -1, the loop does not run and no commas are inserted.
    for (int i = point - 3; i > 0; i -= 3)
        plain.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + plain : plain;
}

StockDocQueries::PeriodCondition StockDocBrowser::period() const
{
    // The dates are compared on the InTime column of the table that matches the kind of document.
    const QString column = m_kind == DocKind::StockIn ? QStringLiteral("WareIn.InTime")
                                                      : QStringLiteral("WareLoss.InTime");
    const PeriodRules::SqlCondition c = periodCondition(column);
    return {c.text, c.params};
}

// The loss browser has no combo, so its key is always empty, which applies no supplier filter.
QString StockDocBrowser::supplierKey() const
{
    // A text typed into the box that names no entry means every supplier.
    if (!imgcmbSupplier || imgcmbSupplier->currentIndex() < 0)
        return QString();
    return NewID::GetKeyID(imgcmbSupplier->currentData().toString());
}

void StockDocBrowser::FindData()
{
    // The tag is compared in lower case; a tag that matches none of the three does nothing.
    const QString tag = currentTag().toLower();
    if (tag == QLatin1String("warein"))
        findDocuments();
    else if (tag == QLatin1String("wareinlist"))
        findLines();
    else if (tag == QLatin1String("wareinsum"))
        findSums();
}

void StockDocBrowser::findDocuments()
{
    // Both lists are emptied first, so a failed read leaves no stale rows and no lines of a
    // document that may be gone.
    lvwThis->clearItems();
    lvwList->clearItems();
    RecordSet rs;
    if (ErrorTrap::runRead([&] { rs = StockDocQueries::documents(m_kind, period(), supplierKey()); }))
        FormControl::LoadListView(rs, lvwThis, this, true);
}

void StockDocBrowser::showDocumentLines()
{
    lvwList->clearItems();
    // With no document selected the lower list stays empty.
    const int row = lvwThis->selectedRow();
    if (row < 0)
        return;
    RecordSet rs;
    if (ErrorTrap::runRead(
            [&] { rs = StockDocQueries::documentLines(m_kind, NewID::GetKeyID(lvwThis->itemKey(row))); }))
        FormControl::LoadListView(rs, lvwList, this, true);
}

void StockDocBrowser::findLines()
{
    // The total is cleared first, so a failed read shows none rather than an old one.
    if (txtListMoney)
        txtListMoney->clear();
    lvwWareinList->clearItems();
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = StockDocQueries::periodLines(m_kind, period(), supplierKey()); }))
        return;
    FormControl::LoadListView(rs, lvwWareinList, this, true);
    if (txtListMoney)
        txtListMoney->setText(StockDocQueries::periodLinesTotal(rs).text(FormControl::plainNumberText));
}

void StockDocBrowser::findSums()
{
    if (txtSumMoney)
        txtSumMoney->clear();
    lvwWareInSum->clearItems();
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = StockDocQueries::periodSums(m_kind, period(), supplierKey()); }))
        return;
    // FigureTotal adds up the money of every row; adding a damaged figure marks the sum as
    // damaged.
    FigureTotal total;
    lvwWareInSum->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // A goods item whose lines hold a figure stored as no number has no
        // sums: they would add what SQLite makes of its text.
        const QString name = rs.text(QStringLiteral("WareName"));
        // A nonzero NotNumbers count makes both the quantity and the money of the row show the
        // damage mark.
        const bool damaged = rs.value(QStringLiteral("NotNumbers")).toLongLong() != 0;
        const QVariant mark(StoredFigure::mark());
        const StoredFigure num = damaged ? StoredFigure::read(mark)
                                         : StoredFigure::read(rs.value(QStringLiteral("Num")));
        // The label lambda is passed to add rather than a ready text; the quoted text names which
        // figures of the item are affected.
        const StoredFigure money = total.add(
            damaged ? mark : rs.value(QStringLiteral("TheMoney")), [&] { return QStringLiteral("商品 ") + name; },
            "明细的数量或金额");
        // An undamaged amount is shown rounded to 4 places; a damaged one shows the mark.
        lvwWareInSum->addRow({name, rs.text(QStringLiteral("wareUnit")), FigureCells::value(num),
                              money.damaged ? mark : QVariant::fromValue(money.value.rounded(4))});
    }
    lvwWareInSum->endUpdate();
    if (txtSumMoney)
        txtSumMoney->setText(total.text(FormControl::plainNumberText));
}
