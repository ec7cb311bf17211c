#include "Printers.h"
#include "mdThisPrint.h"
#include "mdThisPrintParts.h"

#include "AppState.h"
#include "BillLines.h"
#include "Bills.h"
#include "Clock.h"
#include "Failure.h"
#include "Money.h"
#include "RecordSet.h"
#include "Report.h"
#include "ReportError.h"
#include "Settings.h"
#include "SystemInfo.h"

// The room bill: the interim list, the final bill and its sample picture.

using namespace mdThisPrintParts;

namespace mdThisPrint {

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
    report.setLabelCaption(S2, QStringLiteral("lblTheCode"), t.room);
    report.setLabelCaption(S2, QStringLiteral("lblID"), t.id);
    if (!concise) {
        report.setLabelCaption(S2, QStringLiteral("lblOpenTime"), t.openTime);
        report.setLabelCaption(S2, QStringLiteral("lblExpendTime"), t.expendTime);
    }
    report.setLabelCaption(S2, QStringLiteral("lblCloseTime"), t.closeTime);
    report.setLabelCaption(S2, QStringLiteral("lblCloseOperator"), t.closeOperator);
    report.setLabelCaption(S2, QStringLiteral("lblOughtMoney"), t.oughtMoney);
    report.setLabelCaption(S2, QStringLiteral("lblNoMoney"), t.noMoney);
    report.setLabelCaption(S2, QStringLiteral("lblFactPay"), t.factPay);
    if (!t.roomCharge.isEmpty())
        report.setLabelCaption(S2, QStringLiteral("lblPayLevel"), t.roomCharge);
}

void printExpenseJob(const std::optional<Bills::BillRow> &found, bool isFinal, PrintResult &notes)
{
    if (!found)
        throw ReportError::failed(NoBillText);
    // A count stored damaged prints no copy, and says which setting to mend.
    const std::optional<int> copies = isFinal ? Settings::endBillCopies() : 1;
    if (!copies)
        throw ReportError::failed(Settings::damagedText(Settings::Id::EndBillNum, QStringLiteral("结帐单没有打印")));
    const Bills::BillRow &bill = *found;
    const QString expenseID = bill.expenseID;
    // A bill prints no figure stored as no number, nor a sum made of one.
    if (isFinal && bill.damaged)
        throw ReportError::failed(bill.damaged->failure().description());
    RecordSet lines = documentLines(false, expenseID);

    const QDateTime now = Clock::now();
    // The final bill prints what checkout stored, also for the choice of
    // layout; only the interim list needs the charge up to now.
    Money goods;
    Money roomCharge;
    // Printed at a moment before the opening (a station's clock ahead): the
    // stay's charge and the total holding it are unknown, and say so.
    bool stayUnknown = false;
    if (isFinal) {
        roomCharge = bill.theMoney;
    } else {
        Bills::BillCharge charge = Bills::charge(expenseID, now);
        if (charge.warnMissingPlan)
            notes.warnings.push_back(Failure::refusal(Bills::MissingPlanWarning));
        if (charge.damaged)
            throw ReportError::failed(charge.damaged->failure().description());
        if (!charge.roomCharge)
            throw ReportError::failed(QStringLiteral("无法计算包厢费，请检查这个帐单的计费标准。"));
        goods = charge.goodsMoney;
        roomCharge = *charge.roomCharge;
        stayUnknown = charge.stayUnknown;
    }
    const bool withRoom = stayUnknown || !roomCharge.isZero();
    const bool concise = Settings::conciseBill();

    Report report = openDocument(billLayoutName(withRoom, concise), lines, VenueHeader::SloganNameAddressPhone);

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
        t.oughtMoney = stayUnknown ? BillLines::UnknownText : (goods + roomCharge).toString(2);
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
        t.roomCharge = stayUnknown ? BillLines::UnknownText : roomCharge.toString(2);
    const bool hasLines = !lines.isEmpty();
    t.id = hasLines ? expenseID : QString();
    t.openTime = hasLines ? shortTime(openTime) : QString();
    setBillLabels(report, t, concise);

    Printers::print({report, QString(), *copies});
}

} // namespace

QString billLayoutName(bool withRoomCharge, bool concise)
{
    QString name = withRoomCharge ? QStringLiteral("DREndExpense") : QStringLiteral("DREndExpenseNoHouse");
    if (concise)
        name += QStringLiteral("_c");
    return name;
}

PrintResult PrintExpense(const std::optional<Bills::BillRow> &bill, bool isFinal)
{
    return runJob([&](PrintResult &notes) { printExpenseJob(bill, isFinal, notes); });
}

QImage billSamplePicture(bool concise, int dpi)
{
    Report report = Report::load(billLayoutName(true, concise));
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

} // namespace mdThisPrint
