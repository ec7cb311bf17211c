/*
 * Runs the bill-line and pick-list queries through DbAccess::query with bound parameters, formats
 * quantities and stay lengths, and starts a calculator or text editor. Each launcher list is a
 * function-local static, built from the platform defaults on first use and replaced through its
 * setter. OpenCalc and OpenNotepad try the programs in list order and stop at the first that
 * starts.
 */
#include "BillLines.h"

#include "DbAccess.h"
#include "Money.h"
#include "RecordSet.h"
#include "RoomCharge.h"

#include <QProcess>
#include <exception>

using DbAccess::Params;
using DbAccess::query;

namespace BillLines {

namespace {

// Under Q_OS_WIN the early return leaves only calc.exe; elsewhere the desktop calculators are
// tried in the order listed.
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
    // Built once on first call; setCalculatorPrograms assigns through this reference, so later
    // OpenCalc calls see the new list.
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

} // namespace

QString quantityText(double num)
{
    if (num == 0)
        return QStringLiteral("0");
    if (num > -1 && num < 1)
        return Money::fromDouble(num).toCompactString();
    // The 'g' format with 15 significant digits drops trailing zeros, so 2.0 shows as "2" and 1.5
    // as "1.5".
    return QString::number(num, 'g', 15);
}

RecordSet expenseLines(const QString &expenseID, bool includeDeleted)
{
    // The goods code and name come from a LEFT JOIN, so a line whose goods row is gone still
    // appears, with those columns null.
    QString sql = QStringLiteral(
        "SELECT ExpenseDetail.*, Ware.WareCode, Ware.WareName FROM ExpenseDetail "
        "LEFT JOIN Ware ON ExpenseDetail.wareID = Ware.wareID WHERE ExpenseDetail.ExpenseID = ?");
    // COALESCE counts a null isDel as not deleted, so only lines with isDel exactly 1 are left
    // out.
    if (!includeDeleted)
        sql += QStringLiteral(" AND COALESCE(ExpenseDetail.isDel, 0) <> 1");
    // DetailID breaks ties between lines with the same time, keeping their order fixed.
    sql += QStringLiteral(" ORDER BY ExpenseDetail.ExpenseTime DESC, ExpenseDetail.DetailID DESC");
    return query(sql, Params{expenseID});
}

RecordSet outsaleLines(const QString &outsaleID)
{
    return query(QStringLiteral("SELECT OutsaleDetail.*, Ware.WareCode, Ware.WareName FROM OutsaleDetail "
                                "LEFT JOIN Ware ON OutsaleDetail.wareID = Ware.wareID WHERE "
                                "OutsaleDetail.ExpenseID = ? ORDER BY Ware.WareName COLLATE PINYIN"),
                 Params{outsaleID});
}

RecordSet roomTypeRows()
{
    return query(QStringLiteral("SELECT AssortID, AssortName FROM TheAssort"));
}

RecordSet roomRows(const QString &assortID)
{
    // An empty key lists every room rather than matching rooms with an empty type.
    if (assortID.isEmpty())
        return query(QStringLiteral("SELECT theid, theCode FROM The"));
    return query(QStringLiteral("SELECT theid, theCode FROM The WHERE AssortID = ?"), Params{assortID});
}

RecordSet activeEmployeeNames()
{
    return query(QStringLiteral("SELECT employeename FROM Employee WHERE state = 0"));
}

RecordSet supplierRows()
{
    return query(QStringLiteral("SELECT SupplierID, SupplierName FROM Supplier"));
}

QString GetExpendTime(const QDateTime &start, const QDateTime &end)
{
    const QString &unknown = UnknownText;
    if (!start.isValid() || !end.isValid())
        return unknown;
    const qint64 m = RoomCharge::minutesBetween(start, end);
    if (m < 0)
        return unknown;
    // Example: 125 minutes gives h = 2 and r = 5, so "2小时5分钟"; 45 minutes gives h = 0 and only
    // "45分钟".
    const qint64 h = m / 60;
    const qint64 r = m % 60;
    if (h == 0)
        return QString::number(r) + QStringLiteral("分钟");
    return QString::number(h) + QStringLiteral("小时") + QString::number(r) + QStringLiteral("分钟");
}

bool OpenCalc()
{
    // A program that fails to start returns false and the next is tried; an empty list gives
    // false.
    for (const QString &program : calculators())
        if (QProcess::startDetached(program, {}))
            return true;
    return false;
}

void setCalculatorPrograms(const QStringList &programs)
{
    // An empty list restores the defaults, so this setter never leaves the list empty.
    calculators() = programs.isEmpty() ? defaultCalculators() : programs;
}

bool OpenNotepad()
{
    for (const QString &program : editors())
        if (QProcess::startDetached(program, {}))
            return true;
    return false;
}

void setEditorPrograms(const QStringList &programs)
{
    editors() = programs.isEmpty() ? defaultEditors() : programs;
}

} // namespace BillLines
