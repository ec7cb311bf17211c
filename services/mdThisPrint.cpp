#include "mdThisPrint.h"

#include "AppState.h"
#include "BillLines.h"
#include "Bills.h"
#include "Clock.h"
#include "DbAccess.h"
#include "ExactSum.h"
#include "PrinterSwitch.h"
#include "Report.h"
#include "RoomCharge.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "Utils.h"
#include "fExpense.h"

#include <QDateTime>

using DbAccess::Params;

namespace mdThisPrint {

namespace {

const QString S4 = QStringLiteral("Section4");
const QString S2 = QStringLiteral("Section2");

QString lineTable(bool isOutsale)
{
    return isOutsale ? QStringLiteral("OutsaleDetail") : QStringLiteral("ExpenseDetail");
}

// Rows a job cannot go on without. A failed read is kept for the caller to
// tell before the job's own error.
RecordSet readRows(const QString &sql, const Params &params, const QString &what, std::vector<DbError> &failedReads)
{
    try {
        return DbAccess::Query(sql, params);
    } catch (const DbError &e) {
        failedReads.push_back(e);
    }
    throw ReportError(QStringLiteral("无法读取%1。").arg(what));
}

// Times print as month-day and 24-hour clock.
QString shortTime(const QDateTime &dt, const QString &format = QStringLiteral("MM-dd HH:mm"))
{
    return dt.isValid() ? dt.toString(format) : QString();
}

struct Station
{
    int number;
    QString typeFlag; // goods-type column sending goods to the station
    bool inUse;
    QString printer;
    int copies;
};

QVector<Station> stations()
{
    static const char *const typeFlags[SystemInfo::KitchenStationCount] = {"isHC", "isBT", "isHC3", "isHC4", "isHC5"};
    QVector<Station> out;
    for (int n = 1; n <= SystemInfo::KitchenStationCount; ++n) {
        const SystemInfo::KitchenStation &s = SystemInfo::SetupValue().station(n);
        out.append({n, QString::fromLatin1(typeFlags[n - 1]), s.enabled, s.printer, s.copies});
    }
    return out;
}

} // namespace

// ---- Consumption ticket ----------------------------------------------------

PrintResult PrintExpenseThis(bool print, const QString &thisCode, const QString &waiterName)
{
    PrintResult result;
    if (thisCode.isEmpty())
        return result;
    try {
        if (print) {
            PrinterSwitch::SetPrinter(QString());
            RecordSet rs = readRows(
                QStringLiteral("SELECT ExpenseDetail.*, Ware.WareCode, Ware.WareName, WareType.isHC, WareType.isHC3 "
                               "FROM ExpenseDetail LEFT JOIN Ware ON ExpenseDetail.wareID = Ware.WareID "
                               "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
                               "WHERE ExpenseDetail.thisCode = ? AND COALESCE(ExpenseDetail.isDel, 0) <> 1 "
                               "ORDER BY ExpenseDetail.ExpenseTime, ExpenseDetail.DetailID"),
                Params{thisCode}, QStringLiteral("本次消费"), result.failedReads);
            if (!rs.isEmpty()) {
                Money sum;
                for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                    sum += rs.money(QStringLiteral("oughtMoney"));
                rs.moveFirst();
                Report &report = OpenDocument(QStringLiteral("DRExpenseThis"), rs, VenueHeader::Name);
                report.SetLabelCaption(S4, QStringLiteral("lblNo"), QString());
                report.SetLabelCaption(S2, QStringLiteral("lblExpenseID"), rs.text(QStringLiteral("ExpenseID")));
                report.SetLabelCaption(S2, QStringLiteral("lblTheCode"), rs.text(QStringLiteral("theCode")));
                report.SetLabelCaption(S2, QStringLiteral("lblEmployeeName"), waiterName);
                report.SetLabelCaption(S2, QStringLiteral("lblThisSum"), sum.toString(2));
                report.setCaption(ConsumptionJobPrefix + rs.text(QStringLiteral("thisCode")));
                report.PrintReport(1);
            }
        }
        if (SystemInfo::SetupValue().IsUseHC)
            PrintHC(false, thisCode, false, result.warnings, result.failedReads);
        PrinterSwitch::RestorePrinter();
    } catch (...) {
        PrinterSwitch::RestorePrinter();
        result.error = PrinterSwitch::ErrorDescription(std::current_exception());
    }
    return result;
}

// ---- Kitchen-station tickets -----------------------------------------------

QString NewPrintNo(bool isOutsale, const QString &thisCode, int station)
{
    if (station < 1 || station > 5)
        return QString();
    const QString digit = QString::number(station);
    const QString number = QStringLiteral("H") + digit + QStringLiteral("_")
        + SettingsStore::GetNextNo(QStringLiteral("Pr") + digit, QStringLiteral("-"), Clock::today());
    DbAccess::ExecuteSQL(QStringLiteral("UPDATE %1 SET printNo = ? WHERE thisCode = ? AND isPrint%2 = 1")
                             .arg(lineTable(isOutsale), digit),
                         Params{number, thisCode});
    return number;
}

namespace {
// One station's ticket on its printer.
void printStationTicket(const Station &st, RecordSet &lines, const QString &number, bool reprint, bool isOutsale,
                        const QString &waiter)
{
    const QString mark = reprint ? QStringLiteral("补") : QString();
    PrinterSwitch::SetPrinter(st.printer);
    Report &report = Report::Get(QStringLiteral("DRExpenseThisHC"));
    report.setDataSource(lines);
    report.SetLabelCaption(S4, QStringLiteral("lblPrintNo"), number);
    report.SetLabelCaption(S4, QStringLiteral("lblNo"), mark);
    report.SetLabelCaption(S2, QStringLiteral("lblExpenseID"), lines.text(QStringLiteral("ExpenseID")));
    report.SetLabelCaption(S2, QStringLiteral("lblTheCode"), lines.text(QStringLiteral("theCode")));
    if (isOutsale) {
        report.SetLabelCaption(S2, QStringLiteral("lblTitle"), QStringLiteral("收银员"));
        report.SetLabelCaption(S2, QStringLiteral("lblEmployeeName"), lines.text(QStringLiteral("operatorname")));
    } else {
        report.SetLabelCaption(S2, QStringLiteral("lblTitle"), QStringLiteral("服务员"));
        report.SetLabelCaption(S2, QStringLiteral("lblEmployeeName"), waiter);
    }
    report.setCaption(number);
    report.PrintReport(PrinterSwitch::Copies(st.copies));
}
} // namespace

void PrintHC(bool isOutsale, const QString &thisCode, bool reprint, QStringList &warnings,
             std::vector<DbError> &failedReads)
{
    const QString table = lineTable(isOutsale);
    RecordSet lines = readRows(
        QStringLiteral("SELECT %1.*, Ware.WareCode, Ware.WareName, WareType.isHC, WareType.isBT, "
                       "WareType.isHC3, WareType.isHC4, WareType.isHC5 "
                       "FROM %1 LEFT JOIN Ware ON %1.wareID = Ware.WareID "
                       "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
                       "WHERE %1.thisCode = ? AND (WareType.isHC = 1 OR WareType.isBT = 1 OR WareType.isHC3 = 1 "
                       "OR WareType.isHC4 = 1 OR WareType.isHC5 = 1) "
                       "ORDER BY %1.ExpenseTime, %1.DetailID")
            .arg(table),
        Params{thisCode}, QStringLiteral("后厨打印的消费项目"), failedReads);
    if (lines.isEmpty())
        return;

    QString waiter;
    if (!isOutsale) {
        lines.moveFirst();
        std::optional<Bills::BillRow> bill;
        try {
            bill = Bills::FindBill(lines.text(QStringLiteral("ExpenseID")));
        } catch (const DbError &e) {
            failedReads.push_back(e);
            throw ReportError(QStringLiteral("无法读取帐单。"));
        }
        if (!bill) {
            warnings << QStringLiteral("错误！此消费已被删除，无法完成后厨打印！");
            return;
        }
        waiter = bill->employeeName;
    }

    QStringList failed;
    try {
        for (const Station &st : stations()) {
            if (!st.inUse)
                continue;
            const QString flag = st.typeFlag;
            lines.setFilter([flag](const RecordSet &r) { return r.integer(flag) == 1; });
            if (lines.isEmpty())
                continue;
            if (st.printer.trimmed().isEmpty()) {
                warnings << QStringLiteral("未找到后厨打印机%1，请在“营业设置”中重新设置后厨打印机%1！").arg(st.number);
                continue;
            }
            lines.moveFirst();
            // The number is stored before anything is printed: a ticket that
            // fails to print keeps it and can be printed again from the
            // reprint window, and the stations after it still print.
            const QString number = reprint ? lines.text(QStringLiteral("printNo"))
                                           : NewPrintNo(isOutsale, thisCode, st.number);
            try {
                printStationTicket(st, lines, number, reprint, isOutsale, waiter);
            } catch (const ReportError &e) {
                failed << QStringLiteral("后厨打印机%1：%2").arg(st.number).arg(e.description());
            }
        }
    } catch (...) {
        PrinterSwitch::RestorePrinter();
        throw;
    }
    PrinterSwitch::RestorePrinter();
    if (!failed.isEmpty())
        throw KitchenTicketError(failed.join(QLatin1Char('\n')));
}

void SetPrintFlags(const QString &wareID, QVariantMap &line, std::vector<DbError> &failedReads)
{
    RecordSet type;
    try {
        type = DbAccess::Query(
            QStringLiteral("SELECT WareType.* FROM WareType INNER JOIN Ware ON Ware.WareTypeID = WareType.WareTypeID "
                           "WHERE Ware.WareID = ?"),
            Params{wareID});
    } catch (const DbError &e) {
        failedReads.push_back(e);
        return;
    }
    if (type.isEmpty())
        return;
    type.moveFirst();
    static const char *const flags[] = {"isHC", "isBT", "isHC3", "isHC4", "isHC5"};
    for (int i = 0; i < 5; ++i) {
        const bool on = Utils::Val(type.text(QLatin1String(flags[i]))) == 1;
        line.insert(QStringLiteral("isPrint%1").arg(i + 1), on ? 1 : 0);
    }
}

// ---- Room bill ---------------------------------------------------------------

QString BillLayoutName(bool withRoomCharge, bool concise)
{
    QString name = withRoomCharge ? QStringLiteral("DREndExpense") : QStringLiteral("DREndExpenseNoHouse");
    if (concise)
        name += QStringLiteral("_c");
    return name;
}

// ---- The opening every document shares ----------------------------------

namespace {

// The venue's lines of a document's header.
struct VenueLines
{
    QString name;
    QString address;
    QString phone;
    QString slogan;
};

VenueLines currentVenue()
{
    return {SystemInfo::ThisCompanyName, SystemInfo::ThisCompanyAddress, SystemInfo::ThisCompanyPhone,
            Settings::receiptSlogan()};
}

void setVenueLabels(Report &report, VenueHeader header, const VenueLines &venue)
{
    if (header == VenueHeader::SloganNameAddressPhone)
        report.SetLabelCaption(S4, QStringLiteral("lblYM"), venue.slogan);
    report.SetLabelCaption(S4, QStringLiteral("lblCompanyName"), venue.name);
    if (header != VenueHeader::Name) {
        report.SetLabelCaption(S4, QStringLiteral("lblAddress"), venue.address);
        report.SetLabelCaption(S4, QStringLiteral("lblPhone"), venue.phone);
    }
}

} // namespace

Report &OpenDocument(const QString &layout, const ReportData &data, VenueHeader header)
{
    Report &report = Report::Get(layout);
    report.setDataSource(data);
    report.setCaption(QString());
    setVenueLabels(report, header, currentVenue());
    return report;
}

Report &OpenDocument(const QString &layout, const RecordSet &data, VenueHeader header)
{
    Report &report = OpenDocument(layout, ReportData(), header);
    report.setDataSource(data);
    return report;
}

RecordSet DocumentRow(const RecordSet &in, const QString &missing)
{
    RecordSet row = in;
    if (!row.isValid() || row.eof() || row.bof())
        throw ReportError(missing);
    return row;
}

RecordSet DocumentLines(bool isOutsale, const QString &id, std::vector<DbError> &failedReads)
{
    // A sale's lines of one goods sold at different prices stay apart.
    const QString table = lineTable(isOutsale);
    const QString price = isOutsale ? QStringLiteral("%1.Price AS Price, ").arg(table) : QString();
    const QString byPrice = isOutsale ? QStringLiteral(", %1.Price").arg(table) : QString();
    return readRows(
        QStringLiteral("SELECT %1.wareID AS WareID, Ware.WareCode AS warecode, Ware.WareName AS warename, %2"
                       "%4 AS num, %5 AS ExpenseMoney, %6 AS oughtMoney "
                       "FROM %1 LEFT JOIN Ware ON %1.wareID = Ware.WareID "
                       "WHERE %1.ExpenseID = ? AND COALESCE(%1.isDel, 0) <> 1 "
                       "GROUP BY %1.wareID, Ware.WareCode, Ware.WareName%3 "
                       "ORDER BY MIN(%1.ExpenseTime), MIN(%1.DetailID)")
            .arg(table, price, byPrice, ExactSum::ExactSumSql(table + QStringLiteral(".num")),
                 ExactSum::ExactSumSql(table + QStringLiteral(".ExpenseMoney")),
                 ExactSum::ExactSumSql(table + QStringLiteral(".oughtMoney"))),
        Params{id}, isOutsale ? QStringLiteral("外卖明细") : QStringLiteral("帐单明细"), failedReads);
}

namespace {

// What a room bill prints besides its venue and its lines.
struct BillTexts
{
    QString room; // type and number
    QString id; // empty on a bill without lines
    QString openTime; // detailed style only; empty on a bill without lines
    QString closeTime;
    QString expendTime; // detailed style only
    QString closeOperator;
    QString oughtMoney;
    QString noMoney;
    QString factPay;
    QString roomCharge; // empty: the layout without the room charge
};

// Every label a bill sets, so none prints what the last bill left in it.
void setBillLabels(Report &report, const BillTexts &t, bool concise)
{
    report.SetLabelCaption(S2, QStringLiteral("lblTheCode"), t.room);
    report.SetLabelCaption(S2, QStringLiteral("lblID"), t.id);
    if (!concise) {
        report.SetLabelCaption(S2, QStringLiteral("lblOpenTime"), t.openTime);
        report.SetLabelCaption(S2, QStringLiteral("lblExpendTime"), t.expendTime);
    }
    report.SetLabelCaption(S2, QStringLiteral("lblCloseTime"), t.closeTime);
    report.SetLabelCaption(S2, QStringLiteral("lblCloseOperator"), t.closeOperator);
    report.SetLabelCaption(S2, QStringLiteral("lblOughtMoney"), t.oughtMoney);
    report.SetLabelCaption(S2, QStringLiteral("lblNoMoney"), t.noMoney);
    report.SetLabelCaption(S2, QStringLiteral("lblFactPay"), t.factPay);
    if (!t.roomCharge.isEmpty())
        report.SetLabelCaption(S2, QStringLiteral("lblPayLevel"), t.roomCharge);
}

const QString NoBillText = QStringLiteral("没有找到要打印的帐单。");

void printExpenseJob(const std::optional<Bills::BillRow> &found, bool isFinal, PrintResult &notes)
{
    if (!found)
        throw ReportError(NoBillText);
    const Bills::BillRow &bill = *found;
    const QString expenseID = bill.expenseID;
    RecordSet lines = DocumentLines(false, expenseID, notes.failedReads);

    const QDateTime now = Clock::now();
    // The final bill prints what checkout stored, also for the choice of
    // layout; only the interim list needs the charge up to now.
    Money goods;
    Money roomCharge;
    if (isFinal) {
        roomCharge = bill.theMoney;
    } else {
        fExpense::BillCharge charge = fExpense().Charge(expenseID, now);
        for (DbError &failure : charge.failedReads)
            notes.failedReads.push_back(std::move(failure));
        notes.warnMissingPlan = notes.warnMissingPlan || charge.warnMissingPlan;
        if (!charge.roomCharge)
            throw ReportError(QStringLiteral("无法计算包厢费，请检查这个帐单的计费标准。"));
        goods = charge.goodsMoney;
        roomCharge = *charge.roomCharge;
    }
    const bool withRoom = !roomCharge.isZero();
    const bool concise = Settings::conciseBill();

    Report &report = OpenDocument(BillLayoutName(withRoom, concise), lines, VenueHeader::SloganNameAddressPhone);

    BillTexts t;
    // The bill row carries its room's type and code; a room gone prints none.
    if (!bill.theCode.isEmpty())
        t.room = bill.assortName + QStringLiteral("-") + bill.theCode;
    const QDateTime openTime = bill.openTime;
    if (!isFinal) {
        t.expendTime = BillLines::GetExpendTime(openTime, now);
        const QString none = QStringLiteral("无");
        t.noMoney = none;
        t.factPay = none;
        t.closeOperator = none;
        t.closeTime = shortTime(now);
        t.oughtMoney = (goods + roomCharge).toString(2);
    } else {
        const QDateTime closeTime = bill.closeTime;
        t.noMoney = bill.noMoney.toString(2);
        t.expendTime = BillLines::GetExpendTime(openTime, closeTime);
        t.closeOperator = bill.closeOperator;
        t.closeTime = shortTime(closeTime);
        t.oughtMoney = bill.oughtMoney.toString(2);
        t.factPay = bill.factPay.toString(2);
    }
    if (withRoom)
        t.roomCharge = roomCharge.toString(2);
    const bool hasLines = !lines.isEmpty();
    t.id = hasLines ? expenseID : QString();
    t.openTime = hasLines ? shortTime(openTime) : QString();
    setBillLabels(report, t, concise);

    const int copies = isFinal ? Settings::endBillCopies() : 1;
    report.PrintReport(copies);
}

} // namespace

namespace {

// A job on the receipt printer; its failure is handed back, not shown.
PrintResult runJob(const std::function<void(PrintResult &)> &job)
{
    PrintResult result;
    try {
        PrinterSwitch::RunPrintJob(QString(), [&] { job(result); });
    } catch (...) {
        result.error = PrinterSwitch::ErrorDescription(std::current_exception());
    }
    return result;
}

} // namespace

QString SavedNotPrintedText(const QString &saved, const QString &printError)
{
    return saved + QStringLiteral("，但单据没有打印：") + printError;
}

PrintResult PrintExpense(const std::optional<Bills::BillRow> &bill, bool isFinal)
{
    return runJob([&](PrintResult &notes) { printExpenseJob(bill, isFinal, notes); });
}

QImage BillSamplePicture(bool concise, int dpi)
{
    // A copy of the layout: the sample never leaves its texts in the one
    // that prints the next real bill.
    Report report = Report::Get(BillLayoutName(true, concise));
    ReportData lines({QStringLiteral("WareID"), QStringLiteral("warecode"), QStringLiteral("warename"),
                      QStringLiteral("num"), QStringLiteral("ExpenseMoney"), QStringLiteral("oughtMoney")});
    lines << QVariantList{QStringLiteral("S1"), QStringLiteral("1001"), QStringLiteral("青岛啤酒"), 6, 60.0, 60.0}
          << QVariantList{QStringLiteral("S2"), QStringLiteral("2001"), QStringLiteral("水果拼盘"), 1, 38.0, 38.0}
          << QVariantList{QStringLiteral("S3"), QStringLiteral("1002"), QStringLiteral("可乐"), 2, 10.0, 10.0};
    report.setDataSource(lines);

    // The venue's own lines where it has them.
    VenueLines venue = currentVenue();
    auto orSample = [](QString &value, const QString &sample) {
        if (value.trimmed().isEmpty())
            value = sample;
    };
    orSample(venue.name, QStringLiteral("青禾量贩KTV"));
    orSample(venue.address, QStringLiteral("人民路88号"));
    orSample(venue.phone, QStringLiteral("0571-88886666"));
    orSample(venue.slogan, QStringLiteral("欢迎光临，谢谢惠顾！"));
    setVenueLabels(report, VenueHeader::SloganNameAddressPhone, venue);

    const QDate day = Clock::today();
    const QDateTime open(day, QTime(19, 30));
    const QDateTime close(day, QTime(22, 45));
    BillTexts t;
    t.room = QStringLiteral("中包-A08");
    t.id = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-194502-01");
    t.openTime = shortTime(open);
    t.closeTime = shortTime(close);
    t.expendTime = BillLines::GetExpendTime(open, close);
    t.closeOperator = AppState::ThisOperatorName.isEmpty() ? QStringLiteral("收银员") : AppState::ThisOperatorName;
    t.roomCharge = Money::fromDouble(180).toString(2);
    t.oughtMoney = Money::fromDouble(288).toString(2);
    t.noMoney = Money::fromDouble(8).toString(2);
    t.factPay = Money::fromDouble(280).toString(2);
    setBillLabels(report, t, concise);
    return report.renderImage(dpi);
}

// ---- Counter-sale receipt ----------------------------------------------------

namespace {

void printOutSaleJob(const RecordSet &saleIn, std::vector<DbError> &failedReads)
{
    RecordSet sale = DocumentRow(saleIn, QStringLiteral("没有找到要打印的外卖单。"));
    const QString saleID = sale.text(QStringLiteral("ExpenseID"));
    RecordSet lines = DocumentLines(true, saleID, failedReads);

    Report &report = OpenDocument(QStringLiteral("DROutSale"), lines, VenueHeader::Name);
    report.SetLabelCaption(S2, QStringLiteral("lblID"), saleID);
    report.SetLabelCaption(S2, QStringLiteral("lblCloseOperator"), sale.text(QStringLiteral("CloseOperator")));
    report.SetLabelCaption(S2, QStringLiteral("lblCloseTime"), shortTime(sale.dateTime(QStringLiteral("CloseTime"))));
    report.SetLabelCaption(S2, QStringLiteral("lblFactPay"), sale.money(QStringLiteral("factpay")).toString(2));
    report.PrintReport(Settings::outSaleCopies());
}

} // namespace

PrintResult PrintOutSale(const RecordSet &saleIn)
{
    return runJob([&](PrintResult &r) { printOutSaleJob(saleIn, r.failedReads); });
}

// ---- Opening ticket ----------------------------------------------------------

PrintResult PrintOpenSlip(const std::optional<Bills::BillRow> &bill, const QString &theCode,
                          const QString &startMoneyText)
{
    return runJob([&](PrintResult &) {
        if (!bill)
            throw ReportError(NoBillText);
        // The ticket's body prints once for its one row.
        ReportData row({QStringLiteral("ExpenseID"), QStringLiteral("OpenTime"), QStringLiteral("openOperator")});
        row << QVariantList{bill->expenseID, bill->openTime, bill->openOperator};
        Report &report = OpenDocument(QStringLiteral("DRStartExpense"), row, VenueHeader::NameAddressPhone);
        report.SetLabelCaption(S2, QStringLiteral("lblID"), bill->expenseID);
        report.SetLabelCaption(S2, QStringLiteral("lblOpenTime"),
                               shortTime(bill->openTime, QStringLiteral("MM-dd  HH:mm")));
        report.SetLabelCaption(S2, QStringLiteral("lblOpenOperator"), bill->openOperator);
        report.SetLabelCaption(S2, QStringLiteral("lblTheCode"), theCode);
        report.SetLabelCaption(S2, QStringLiteral("lblStartMoney"), startMoneyText);
        report.PrintReport(1);
    });
}

} // namespace mdThisPrint
