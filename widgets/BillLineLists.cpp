/*
 * Fills bill-line lists and keyed combos from the BillLines reads. Both list loaders keep one
 * order: read through heldRead, set the columns with prepareList, attach the cell formatters, and
 * only then raise a held database failure, so the list shows its headers even when the read
 * failed. Each row holds typed values (Quantity, Money, QDateTime) that the formatters turn into
 * text, and getLineValues reads those values back, not the shown text. The combo loaders clear
 * first and key each item "K" plus its record key.
 */
#include "BillLineLists.h"

#include "BillLines.h"
#include "DbError.h"
#include "Failure.h"
#include "FigureCells.h"
#include "ListView.h"
#include "Money.h"
#include "Quantity.h"
#include "RecordSet.h"
#include "StoredFigure.h"
#include "Twips.h"

#include <QComboBox>
#include <exception>
#include <functional>

namespace BillLineLists {

namespace {

// Reads a bill's lines; a failed read is held in failure, to be raised once
// the list's columns stand, and an empty set answered.
RecordSet heldRead(const std::function<RecordSet()> &read, std::exception_ptr *failure)
{
    try {
        return read();
    } catch (const Failure::Raised &e) {
        // Only database failures are held; any other Failure::Raised goes on at once, before any
        // column is set.
        if (!DbError::isDatabase(e))
            throw;
        *failure = std::current_exception();
        return RecordSet();
    }
}

// One list column: its field key, caption, width in twips and alignment.
struct Column
{
    const char *key;
    QString caption;
    // Turned into pixels by prepareList; the hidden 本次单号 column has 0.
    int twips;
    Qt::Alignment alignment;
    bool money = false; // at least as wide as the largest amount needs
};

const Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

void prepareList(LineList *list, const QVector<Column> &columns)
{
    list->clearAll();
    for (const Column &c : columns) {
        int width = Twips::twipsToPixels(c.twips);
        if (c.money)
            width = qMax(width, list->moneyColumnWidth());
        const int col = list->addColumn(QString::fromLatin1(c.key), c.caption, width, c.alignment);
        list->setColumnWidth(col, width);
    }
    // The first column is the sort column, but rows stay in the query's order.
    list->setSortColumn(0, Qt::AscendingOrder);
    // All arrows cleared, then one set on the name column alone.
    list->clearHeaderArrows();
    list->setHeaderArrow(LineField::Name, QStringLiteral("Ascending"));
}

QVariant timeValue(const RecordSet &rs, const QString &field)
{
    const QDateTime t = rs.dateTime(field);
    // An invalid time becomes a null QVariant, which timeCell shows as an empty cell.
    return t.isValid() ? QVariant(t) : QVariant();
}

QString timeCell(const QVariant &value)
{
    const QDateTime t = value.toDateTime();
    // Only hour and minute are shown.
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

// A stored quantity as its cell holds it: the Quantity, or the mark.
QVariant quantityValue(const QVariant &stored)
{
    const StoredFigure f = StoredFigure::read(stored);
    // A damaged figure keeps the mark as a string; any other becomes a Quantity with the same raw
    // value.
    return f.damaged ? QVariant(StoredFigure::mark()) : QVariant::fromValue(Quantity::fromRaw(f.value.raw()));
}

QString quantityCell(const QVariant &value)
{
    // A string here is the mark, shown as it is.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return BillLines::quantityText(value.value<Quantity>().toDouble());
}

// Money cells show two decimals.
const ListCellFormat priceCell = FigureCells::cell([](Money m) { return m.toString(2); });

} // namespace

// Reads the typed values in the cells and the flags beside them, not the text the columns show.
LineValues getLineValues(const LineList *list, int row)
{
    LineValues v;
    v.num = list->value(row, LineField::Num).value<Quantity>();
    v.price = list->value(row, LineField::Price).value<Money>();
    v.due = list->value(row, LineField::Due).value<Money>();
    v.deleted = list->value(row, LineField::Deleted).toBool();
    v.gift = list->value(row, LineField::Gift).toBool();
    return v;
}

void LoadDataExpenseDetail(const QString &expenseID, LineList *list, bool includeDeleted)
{
    std::exception_ptr failure;
    // On a database failure rs is an empty set and failure holds the exception.
    RecordSet rs = heldRead([&] { return BillLines::expenseLines(expenseID, includeDeleted); }, &failure);

    // The columns stand also when the lines cannot be read.
    prepareList(list,
                {{"WareName", QStringLiteral("消费项目"), 1600, Left},
                 {"num", QStringLiteral("数量"), 600, Right},
                 {"Price", QStringLiteral("单价"), 1000, Right, true},
                 {"oughtMoney", QStringLiteral("金额"), 1300, Right, true},
                 {"Other1", QStringLiteral("提成员工"), 950, Left},
                 {"ExpenseTime", QStringLiteral("消费时间"), 1200, Left},
                 {"operatorname", QStringLiteral("记帐人"), 1000, Left},
                 {"thisCode", QStringLiteral("本次单号"), 0, Left}});
    // One formatter per leading column; {} leaves a column without one.
    list->showFields({{}, quantityCell, priceCell, priceCell, {}, timeCell});
    // The held failure is raised only now, after the columns and formatters, so the caller's box
    // stands over a list with its headers.
    if (failure)
        std::rethrow_exception(failure);
    if (rs.isEmpty())
        return;

    list->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // The values follow the column order; the item key is "K" plus DetailID.
        const int row = list->addRow({rs.text(QStringLiteral("WareName")),
                                      quantityValue(rs.value(QStringLiteral("num"))),
                                      FigureCells::value(rs.value(QStringLiteral("Price"))),
                                      FigureCells::value(rs.value(QStringLiteral("oughtMoney"))),
                                      rs.text(QStringLiteral("Other1")), timeValue(rs, QStringLiteral("ExpenseTime")),
                                      rs.text(QStringLiteral("operatorname")), rs.text(QStringLiteral("thisCode"))},
                                     QStringLiteral("K") + rs.text(QStringLiteral("DetailID")));
        list->setItemTag(row, rs.text(QStringLiteral("wareID")));
        // The line's amounts are its cells; the flags travel beside them.
        list->setValue(row, LineField::Deleted, rs.integer(QStringLiteral("isDel")) == 1);
        list->setValue(row, LineField::Gift, rs.integer(QStringLiteral("isFree")) == 1);
        // isDel is checked first, so a deleted gift line is red.
        if (rs.integer(QStringLiteral("isDel")) == 1)
            list->setCellForeground(row, LineField::Name, DeletedLineColor);
        else if (rs.integer(QStringLiteral("isFree")) == 1)
            list->setCellForeground(row, LineField::Name, GiftLineColor);
    }
    list->endUpdate();
}

void LoadDataOutsaleDetail(const QString &outsaleID, LineList *list)
{
    std::exception_ptr failure;
    RecordSet rs = heldRead([&] { return BillLines::outsaleLines(outsaleID); }, &failure);

    prepareList(list,
                {{"WareName", QStringLiteral("消费项目"), 1600, Left},
                 {"num", QStringLiteral("数量"), 1000, Right},
                 {"Price", QStringLiteral("单价"), 1000, Right, true},
                 {"oughtMoney", QStringLiteral("金额"), 1500, Right, true}});
    list->showFields({{}, quantityCell, priceCell, priceCell});
    // Raised after the four columns stand, as in LoadDataExpenseDetail.
    if (failure)
        std::rethrow_exception(failure);
    if (rs.isEmpty())
        return;

    list->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        list->addRow({rs.text(QStringLiteral("WareName")), quantityValue(rs.value(QStringLiteral("num"))),
                      FigureCells::value(rs.value(QStringLiteral("Price"))),
                      FigureCells::value(rs.value(QStringLiteral("oughtMoney")))},
                     QStringLiteral("K") + rs.text(QStringLiteral("DetailID")));
    }
    list->endUpdate();
}

namespace {

// Fills a keyed combo from two columns of rows and selects its first entry.
void fillKeyedCombo(QComboBox *combo, RecordSet rs, const QString &keyField, const QString &textField)
{
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(textField), QStringLiteral("K") + rs.text(keyField));
    // On an empty set nothing is selected.
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

} // namespace

void LoadAssortCombo(QComboBox *combo)
{
    combo->clear();
    fillKeyedCombo(combo, BillLines::roomTypeRows(), QStringLiteral("AssortID"), QStringLiteral("AssortName"));
}

void LoadHouseCombo(QComboBox *combo, const QString &assortID)
{
    combo->clear();
    fillKeyedCombo(combo, BillLines::roomRows(assortID), QStringLiteral("theid"), QStringLiteral("theCode"));
}

void LoadEmployeeCombo(QComboBox *combo)
{
    combo->clear();
    // The blank entry goes in before the read, which may throw.
    combo->addItem(QString());
    // The blank entry stays selected also when the names cannot be read.
    combo->setCurrentIndex(0);
    RecordSet rs = BillLines::activeEmployeeNames();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(QStringLiteral("employeename")));
    combo->setCurrentIndex(0);
}

void LoadSupplierCombo(QComboBox *combo, bool withBlank)
{
    combo->clear();
    // The blank item's key is "K" alone, so its key after the K is empty.
    if (withBlank)
        combo->addItem(QString(), QStringLiteral("K"));
    fillKeyedCombo(combo, BillLines::supplierRows(), QStringLiteral("SupplierID"), QStringLiteral("SupplierName"));
}

} // namespace BillLineLists
