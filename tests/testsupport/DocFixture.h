#pragma once

// Rows and PDF reading shared by the tests of the printed documents.

#include "PrintCapture.h"
#include "Printers.h"
#include "Report.h"
#include "RowBuilders.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVariantMap>

namespace DocFixture {

inline QString dbTime(const QDateTime &t)
{
    return toDbText(t);
}

inline void wareType(const QString &id, int hc, int bt = 0, int hc3 = 0, int hc4 = 0, int hc5 = 0)
{
    TestSupport::newGoodsType(id).station(1, hc).station(2, bt).station(3, hc3).station(4, hc4).station(5, hc5).make();
}

inline void ware(const QString &id, const QString &name, const QString &typeID, double price = 10)
{
    TestSupport::newGoods(id).name(name).code(id).type(typeID).price(price).make();
}

inline void room(const QString &theID, const QString &code, const QString &assortName, const QString &planID)
{
    TestSupport::newRoomType("A-" + theID).name(assortName).plan(planID).make();
    TestSupport::newRoom(theID).code(code).type("A-" + theID).make();
}

// A bill with the opening columns; extra columns (checkout amounts) in `more`.
inline void bill(const QString &id, const QString &theID, const QDateTime &open, const QString &waiter,
                 const QVariantMap &more = {})
{
    auto row = TestSupport::newBill(id)
                   .room(theID)
                   .openedAt(open)
                   .waiter(waiter, waiter.isEmpty() ? QString() : QStringLiteral("E1"))
                   .openOperator(QStringLiteral("张三"))
                   .set("payLevelType", 0)
                   .useMinimum(false);
    for (auto it = more.begin(); it != more.end(); ++it)
        row.set(it.key(), it.value());
    row.make();
}

struct Line
{
    QString detailID;
    QString wareID;
    double num = 1;
    double price = 10;
    QString flags; // station digits the line goes to, e.g. "13"
    QString remark;
    int isDel = 0;
    bool gift = false;
};

// One line of a room bill (isOutsale false) or of a counter sale.
inline void line(bool isOutsale, const QString &expenseID, const QString &thisCode, const QString &theCode,
                 const QDateTime &time, const Line &l)
{
    auto row = TestSupport::newBillLine(expenseID, l.wareID, l.detailID);
    if (isOutsale)
        row.counterSale();
    if (l.gift)
        row.free();
    row.goods(l.num, l.price)
        .operatorName(QStringLiteral("李收银"))
        .at(time)
        .room(theCode)
        .batch(thisCode)
        .set("isDel", l.isDel)
        .stations(l.flags);
    if (!l.remark.isEmpty())
        row.remark(l.remark);
    row.make();
}

inline void station(int n, bool inUse, const QString &printer, int copies = 1)
{
    TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) {
        s.station(n) = SystemInfo::KitchenStation{inUse, printer, copies};
    });
}

// A word of a printed page with its box in points (pdftotext -bbox).
struct PdfWord
{
    QString text;
    QRectF box;
};

// The words of a PDF's first page and the page's width in points.
inline QList<PdfWord> pdfWords(const QString &file, double *pageWidth = nullptr)
{
    const QString html = TestSupport::runTool(QStringLiteral("pdftotext"),
                                              {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    if (pageWidth)
        *pageWidth = page.match(html).captured(1).toDouble();
    QList<PdfWord> out;
    const int pageEnd = html.indexOf(QStringLiteral("</page>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (pageEnd >= 0 && m.capturedStart() > pageEnd)
            break;
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        out.append({m.captured(5), QRectF(a, b)});
    }
    return out;
}

// Two words printed over each other: they share more than a sliver of width
// and most of a line's height (lines next to each other touch a little).
inline bool overPrinted(const PdfWord &a, const PdfWord &b)
{
    const QRectF i = a.box.intersected(b.box);
    return i.width() > 1.0 && i.height() > 0.4 * qMin(a.box.height(), b.box.height());
}

// A program folder whose print jobs become PDF files in a temporary folder,
// every job and every box recorded, "Office" the start-up printer.
struct PrintSession : TestSupport::PrintCapture
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;

    PrintSession()
    {
        SystemInfo::setSetupValue({});
        SystemInfo::DefaultPrinterName = QStringLiteral("Office");
    }
};

using TestSupport::pdfText;
using TestSupport::runTool;
using TestSupport::squeezed;

} // namespace DocFixture
