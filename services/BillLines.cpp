#include "BillLines.h"

#include "DbAccess.h"
#include "Money.h"
#include "RecordSet.h"
#include "RoomCharge.h"

#include <QProcess>
#include <exception>

using DbAccess::Params;
using DbAccess::Query;

namespace BillLines {

namespace {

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

} // namespace

QString QuantityText(double num)
{
    if (num == 0)
        return QStringLiteral("0");
    if (num > -1 && num < 1)
        return Money::fromDouble(num).toCompactString();
    return QString::number(num, 'g', 15);
}

RecordSet expenseLines(const QString &expenseID, bool includeDeleted)
{
    QString sql = QStringLiteral(
        "SELECT ExpenseDetail.*, Ware.WareCode, Ware.WareName FROM ExpenseDetail "
        "LEFT JOIN Ware ON ExpenseDetail.wareID = Ware.wareID WHERE ExpenseDetail.ExpenseID = ?");
    if (!includeDeleted)
        sql += QStringLiteral(" AND COALESCE(ExpenseDetail.isDel, 0) <> 1");
    sql += QStringLiteral(" ORDER BY ExpenseDetail.ExpenseTime DESC, ExpenseDetail.DetailID DESC");
    return Query(sql, Params{expenseID});
}

RecordSet outsaleLines(const QString &outsaleID)
{
    return Query(QStringLiteral("SELECT OutsaleDetail.*, Ware.WareCode, Ware.WareName FROM OutsaleDetail "
                                "LEFT JOIN Ware ON OutsaleDetail.wareID = Ware.wareID WHERE "
                                "OutsaleDetail.ExpenseID = ? ORDER BY Ware.WareName COLLATE PINYIN"),
                 Params{outsaleID});
}

RecordSet roomTypeRows()
{
    return Query(QStringLiteral("SELECT AssortID, AssortName FROM TheAssort"));
}

RecordSet roomRows(const QString &assortID)
{
    if (assortID.isEmpty())
        return Query(QStringLiteral("SELECT theid, theCode FROM The"));
    return Query(QStringLiteral("SELECT theid, theCode FROM The WHERE AssortID = ?"), Params{assortID});
}

RecordSet activeEmployeeNames()
{
    return Query(QStringLiteral("SELECT employeename FROM Employee WHERE state = 0"));
}

RecordSet supplierRows()
{
    return Query(QStringLiteral("SELECT SupplierID, SupplierName FROM Supplier"));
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
