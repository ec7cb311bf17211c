#include "BillLines.h"

#include "DbAccess.h"
#include "FormControl.h"
#include "ListView.h"
#include "Money.h"
#include "RoomCharge.h"

#include <QComboBox>
#include <QProcess>
#include <exception>

using DbAccess::Params;
using DbAccess::Query;

namespace BillLines {

namespace {

struct Column
{
    const char *key;
    QString caption;
    int twips;
    Qt::Alignment alignment;
};

const Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

void prepareList(ListView *list, const QVector<Column> &columns)
{
    list->clearAll();
    for (const Column &c : columns) {
        const int col = list->addColumn(QString::fromLatin1(c.key), c.caption, Twips::TwipsToPixels(c.twips),
                                        c.alignment);
        list->setColumnWidth(col, Twips::TwipsToPixels(c.twips));
    }
    // The first column is the sort column, but rows stay in the query's order.
    list->setSortColumn(0, Qt::AscendingOrder);
    list->clearHeaderArrows();
    list->setHeaderArrow(0, QStringLiteral("Ascending"));
}

QStringList defaultCalculators()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("calc.exe")};
#endif
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("mate-calc"), QStringLiteral("xcalc")};
}

QStringList &calculators()
{
    static QStringList programs = defaultCalculators();
    return programs;
}

QStringList defaultEditors()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("notepad.exe")};
#endif
    return {QStringLiteral("gedit"),    QStringLiteral("gnome-text-editor"),
            QStringLiteral("kate"),     QStringLiteral("kwrite"),
            QStringLiteral("mousepad"), QStringLiteral("xed"),
            QStringLiteral("pluma"),    QStringLiteral("leafpad")};
}

QStringList &editors()
{
    static QStringList programs = defaultEditors();
    return programs;
}

QVariant timeValue(const RecordSet &rs, const QString &field)
{
    const QDateTime t = rs.dateTime(field);
    return t.isValid() ? QVariant(t) : QVariant();
}

QString timeCell(const QVariant &value)
{
    const QDateTime t = value.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

QString quantityCell(const QVariant &value)
{
    return QuantityText(value.value<Quantity>().toDouble());
}

QString priceCell(const QVariant &value)
{
    return value.value<Money>().toString(2);
}

} // namespace

QString QuantityText(double num)
{
    if (num == 0)
        return QStringLiteral("0");
    if (num > -1 && num < 1)
        return Money::fromDouble(num).toCompactString();
    return QString::number(num, 'g', 15);
}

LineValues GetLineValues(const ListView *list, int row)
{
    LineValues v;
    v.num = list->value(row, QStringLiteral("num")).value<Quantity>();
    v.price = list->value(row, QStringLiteral("Price")).value<Money>();
    v.due = list->value(row, QStringLiteral("oughtMoney")).value<Money>();
    v.deleted = list->value(row, QStringLiteral("isDel")).toBool();
    v.gift = list->value(row, QStringLiteral("isFree")).toBool();
    return v;
}

void LoadDataExpenseDetail(const QString &expenseID, ListView *list, bool includeDeleted)
{
    QString sql = QStringLiteral(
        "SELECT ExpenseDetail.*, Ware.WareCode, Ware.WareName FROM ExpenseDetail "
        "LEFT JOIN Ware ON ExpenseDetail.wareID = Ware.wareID WHERE ExpenseDetail.ExpenseID = ?");
    if (!includeDeleted)
        sql += QStringLiteral(" AND COALESCE(ExpenseDetail.isDel, 0) <> 1");
    sql += QStringLiteral(" ORDER BY ExpenseDetail.ExpenseTime DESC, ExpenseDetail.DetailID DESC");
    RecordSet rs;
    std::exception_ptr failure;
    try {
        rs = Query(sql, Params{expenseID});
    } catch (const DbError &) {
        failure = std::current_exception();
    }

    // The columns stand also when the lines cannot be read.
    prepareList(list,
                {{"WareName", QStringLiteral("消费项目"), 1600, Left},
                 {"num", QStringLiteral("数量"), 600, Right},
                 {"Price", QStringLiteral("单价"), 1000, Right},
                 {"oughtMoney", QStringLiteral("金额"), 1300, Right},
                 {"Other1", QStringLiteral("提成员工"), 950, Left},
                 {"ExpenseTime", QStringLiteral("消费时间"), 1200, Left},
                 {"operatorname", QStringLiteral("记帐人"), 1000, Left},
                 {"thisCode", QStringLiteral("本次单号"), 0, Left}});
    list->showFields({{}, quantityCell, priceCell, priceCell, {}, timeCell});
    if (failure)
        std::rethrow_exception(failure);
    if (rs.isEmpty())
        return;

    list->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const int row = list->addRow({rs.text(QStringLiteral("WareName")),
                                      QVariant::fromValue(Quantity::fromVariant(rs.value(QStringLiteral("num")))),
                                      QVariant::fromValue(rs.money(QStringLiteral("Price"))),
                                      QVariant::fromValue(rs.money(QStringLiteral("oughtMoney"))),
                                      rs.text(QStringLiteral("Other1")), timeValue(rs, QStringLiteral("ExpenseTime")),
                                      rs.text(QStringLiteral("operatorname")), rs.text(QStringLiteral("thisCode"))},
                                     QStringLiteral("K") + rs.text(QStringLiteral("DetailID")));
        list->setItemTag(row, rs.text(QStringLiteral("wareID")));
        // The line's amounts are its cells; the flags travel beside them.
        list->setValues(row,
                        {{QStringLiteral("isDel"), rs.integer(QStringLiteral("isDel")) == 1},
                         {QStringLiteral("isFree"), rs.integer(QStringLiteral("isFree")) == 1}});
        if (rs.integer(QStringLiteral("isDel")) == 1)
            list->setCellForeground(row, 0, DeletedLineColor);
        else if (rs.integer(QStringLiteral("isFree")) == 1)
            list->setCellForeground(row, 0, GiftLineColor);
    }
    list->endUpdate();
}

void LoadDataOutsaleDetail(const QString &outsaleID, ListView *list)
{
    RecordSet rs;
    std::exception_ptr failure;
    try {
        rs = Query(QStringLiteral("SELECT OutsaleDetail.*, Ware.WareCode, Ware.WareName FROM OutsaleDetail "
                                  "LEFT JOIN Ware ON OutsaleDetail.wareID = Ware.wareID WHERE "
                                  "OutsaleDetail.ExpenseID = ? ORDER BY Ware.WareName COLLATE PINYIN"),
                   Params{outsaleID});
    } catch (const DbError &) {
        failure = std::current_exception();
    }

    prepareList(list,
                {{"WareName", QStringLiteral("消费项目"), 1600, Left},
                 {"num", QStringLiteral("数量"), 1000, Right},
                 {"Price", QStringLiteral("单价"), 1000, Right},
                 {"oughtMoney", QStringLiteral("金额"), 1500, Right}});
    list->showFields({{}, quantityCell, priceCell, priceCell});
    if (failure)
        std::rethrow_exception(failure);
    if (rs.isEmpty())
        return;

    list->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        list->addRow({rs.text(QStringLiteral("WareName")),
                      QVariant::fromValue(Quantity::fromVariant(rs.value(QStringLiteral("num")))),
                      QVariant::fromValue(rs.money(QStringLiteral("Price"))),
                      QVariant::fromValue(rs.money(QStringLiteral("oughtMoney")))},
                     QStringLiteral("K") + rs.text(QStringLiteral("DetailID")));
    }
    list->endUpdate();
}

namespace {

// Fills a keyed combo from two columns of a query and selects its first entry.
void fillKeyedCombo(QComboBox *combo, const QString &sql, const Params &params, const QString &keyField,
                    const QString &textField)
{
    RecordSet rs = Query(sql, params);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(textField), QStringLiteral("K") + rs.text(keyField));
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

} // namespace

void LoadAssortCombo(QComboBox *combo)
{
    combo->clear();
    fillKeyedCombo(combo, QStringLiteral("SELECT AssortID, AssortName FROM TheAssort"), {}, QStringLiteral("AssortID"),
                   QStringLiteral("AssortName"));
}

void LoadHouseCombo(QComboBox *combo, const QString &assortID)
{
    combo->clear();
    if (assortID.isEmpty())
        return fillKeyedCombo(combo, QStringLiteral("SELECT theid, theCode FROM The"), {}, QStringLiteral("theid"),
                              QStringLiteral("theCode"));
    fillKeyedCombo(combo, QStringLiteral("SELECT theid, theCode FROM The WHERE AssortID = ?"), Params{assortID},
                   QStringLiteral("theid"), QStringLiteral("theCode"));
}

void LoadEmployeeCombo(QComboBox *combo)
{
    combo->clear();
    combo->addItem(QString());
    // The blank entry stays selected also when the names cannot be read.
    combo->setCurrentIndex(0);
    RecordSet rs = Query(QStringLiteral("SELECT employeename FROM Employee WHERE state = 0"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(QStringLiteral("employeename")));
    combo->setCurrentIndex(0);
}

void LoadSupplierCombo(QComboBox *combo, bool withBlank)
{
    combo->clear();
    if (withBlank)
        combo->addItem(QString(), QStringLiteral("K"));
    fillKeyedCombo(combo, QStringLiteral("SELECT SupplierID, SupplierName FROM Supplier"), {},
                   QStringLiteral("SupplierID"), QStringLiteral("SupplierName"));
}

QString GetExpendTime(const QDateTime &start, const QDateTime &end)
{
    const QString unknown = QStringLiteral("未知");
    if (!start.isValid() || !end.isValid())
        return unknown;
    const qint64 m = RoomCharge::MinutesBetween(start, end);
    if (m < 0)
        return unknown;
    const qint64 h = m / 60;
    const qint64 r = m % 60;
    if (h == 0)
        return QString::number(r) + QStringLiteral("分钟");
    return QString::number(h) + QStringLiteral("小时") + QString::number(r) + QStringLiteral("分钟");
}

bool OpenCalc()
{
    for (const QString &program : calculators())
        if (QProcess::startDetached(program, {}))
            return true;
    return false;
}

void SetCalculatorPrograms(const QStringList &programs)
{
    calculators() = programs.isEmpty() ? defaultCalculators() : programs;
}

bool OpenNotepad()
{
    for (const QString &program : editors())
        if (QProcess::startDetached(program, {}))
            return true;
    return false;
}

void SetEditorPrograms(const QStringList &programs)
{
    editors() = programs.isEmpty() ? defaultEditors() : programs;
}

} // namespace BillLines
