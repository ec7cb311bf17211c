/*
 * Drives TicketPlan::plan through a table of cases and compares each plan, flattened to one line
 * by described(), with an expected string. Each case gives four inputs: the station setup, the
 * batch's lines, the tickets already sent and a mode. The helpers build that input. item() makes a
 * paper line keyed by its name, and line() attaches stations and files a stored number only under
 * the station its H<n>_ prefix names. paper() wraps lines under a station and number with a fixed
 * head, and threeStations() and with() give setups. A separate test checks ticketsListing before
 * and after a new paper gets its number.
 */
#include "TicketPlan.h"

#include <QTest>

using namespace TicketPlan;

// QTest columns and QFETCH need these types registered with the meta-type system; without these
// lines the data table would not build.
Q_DECLARE_METATYPE(std::vector<TicketPlan::StationSetup>)
Q_DECLARE_METATYPE(std::vector<TicketPlan::Line>)
Q_DECLARE_METATYPE(std::vector<TicketPlan::Ticket>)
Q_DECLARE_METATYPE(TicketPlan::Mode)

namespace {

// A line as a paper lists it; the goods' key is its name.
PaperLine item(const QString &id, const QString &name, const QString &num = QStringLiteral("1"),
               const QString &remark = QString())
{
    // Passing the name twice makes the goods key equal the name, so a row such as item("D1", "果盘")
    // against fries keeps id D1 but differs in both name and goods.
    return {id, name, name, num, remark};
}

// A line of the batch now, the stations it goes to and the number stored on
// it, read as the program reads it (the number is its station's).
Line line(const PaperLine &paper, const QList<int> &stations, const QString &stored = QString())
{
    Line l;
    l.paper = paper;
    l.stations = stations;
    // A stored number is filed only under the station its H<n>_ prefix names: for stations {1, 2}
    // and an H2_ number, only station 2 gets it, which the reprint row with no number at the first
    // station relies on.
    for (int n : stations)
        if (stored.startsWith(QStringLiteral("H%1_").arg(n)))
            l.numbers.insert(n, stored);
    return l;
}

Ticket paper(int station, const QString &number, const std::vector<PaperLine> &lines)
{
    // Every sent ticket carries this same head, whose third field, 收银甲, is what the copy rows
    // expect after a slash.
    return {station, number, lines, {QStringLiteral("S1"), QStringLiteral("外卖"), QStringLiteral("收银甲")}};
}

// Stations 1 to 3 in use with a printer, 4 and 5 not.
std::vector<StationSetup> threeStations()
{
    std::vector<StationSetup> out;
    // Each setup reads {number, in use, has printer, copies damaged}, the order with() takes; n <=
    // 3 switches on stations 1 to 3 only.
    for (int n = 1; n <= 5; ++n)
        out.push_back({n, n <= 3, true, false});
    return out;
}

std::vector<StationSetup> with(int station, bool inUse, bool hasPrinter, bool copiesDamaged)
{
    std::vector<StationSetup> out = threeStations();
    // Stations are numbered from 1, so index station - 1 replaces exactly that station's entry;
    // with(5, true, true, false) turns 5 on and leaves 4 off.
    out[station - 1] = {station, inUse, hasPrinter, copiesDamaged};
    return out;
}

QString listed(const std::vector<PaperLine> &lines)
{
    QStringList out;
    for (const PaperLine &l : lines)
        out << lineText(l);
    // Lines are joined with ", ", which is how a copy of two lines reads "薯条 1, 鸡翅 1".
    return out.join(QStringLiteral(", "));
}

// A plan in one line: per station its number, why it prints nothing, the
// numbers kept with their lines, the papers (copies with their numbers, new
// ones "new", "new*" when it numbers every line of the station), the lines
// taken off and changed.
QString described(const std::vector<Station> &plan)
{
    QStringList stations;
    for (const Station &s : plan) {
        QStringList parts;
        // Parts come out as keeps, then papers, then lines taken off, then changed lines, so
        // expected strings follow this order within a station; a keep with no ids prints as "keep
        // number[]".
        for (const auto &[number, ids] : s.keep)
            parts << QStringLiteral("keep %1[%2]").arg(number, ids.join(QLatin1Char(',')));
        for (const Paper &p : s.papers) {
            if (p.copy)
                parts << QStringLiteral("copy %1[%2]").arg(p.number, listed(p.lines))
                        + (p.head ? QStringLiteral("/") + p.head->staff : QString());
            else
                parts << (p.numberAll ? QStringLiteral("new*[%1]") : QStringLiteral("new[%1]")).arg(listed(p.lines));
        }
        for (const TakenOff &t : s.takenOff)
            parts << QStringLiteral("off %1[%2]").arg(t.number, lineText(t.line));
        for (const Changed &c : s.changed)
            parts << QStringLiteral("changed %1[%2 > %3]").arg(c.number, lineText(c.was), lineText(c.now));
        // A station with no skip reason adds nothing between its number and the colon.
        const QString skip = s.skip == Skip::NoPrinter ? QStringLiteral(" no printer")
            : s.skip == Skip::CopiesDamaged            ? QStringLiteral(" copies damaged")
                                                       : QString();
        stations << QString::number(s.number) + skip + QStringLiteral(": ") + parts.join(QLatin1Char(' '));
    }
    // A plan with no stations gives an empty string, which the rows where nothing prints expect.
    return stations.join(QStringLiteral(" | "));
}

} // namespace

// What each kitchen station gets in a run, without a printer or a database.
class tst_TicketPlan : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs plan once for each row that plan_data adds, pairing them by the _data suffix.
    void plan_data();
    void plan();
    void ticketsListingALine();
};

void tst_TicketPlan::plan_data()
{
    // Every row below must give its values in this column order.
    QTest::addColumn<std::vector<StationSetup>>("setup");
    QTest::addColumn<std::vector<Line>>("lines");
    QTest::addColumn<std::vector<Ticket>>("sent");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("expected");

    const PaperLine fries = item("D1", "薯条");
    const PaperLine fruit = item("D2", "果盘");
    const PaperLine wings = item("D3", "鸡翅");
    const PaperLine beer = item("D4", "啤酒");
    const PaperLine chicken = item("D5", "宫保鸡丁");
    const PaperLine cucumber = item("D6", "拍黄瓜");
    // Each number's H<n>_ prefix names the station line() files it under.
    const QString h11 = "H1_20240531-00001", h12 = "H1_20240531-00002", h21 = "H2_20240531-00001",
                  h31 = "H3_20240531-00001";
    const auto all = threeStations();
    using L = std::vector<Line>;
    using T = std::vector<Ticket>;

    // In Mode::New a station with no earlier paper gets one new* paper numbering all its lines;
    // "薯条 1" is the name and item()'s default quantity.
    QTest::newRow("first run: each station in use its own lines, one without lines nothing")
        << all << L{line(fries, {1}), line(fruit, {2})} << T{} << Mode::New << "1: new*[薯条 1] | 2: new*[果盘 1]";
    QTest::newRow("a line for two stations is on both")
        << all << L{line(fries, {1, 3})} << T{} << Mode::New << "1: new*[薯条 1] | 3: new*[薯条 1]";
    // No station appears at all, not even with empty parts.
    QTest::newRow("a line for no station is on none") << all << L{line(fruit, {})} << T{} << Mode::New << "";
    QTest::newRow("a station not in use gets nothing")
        << with(2, false, true, false) << L{line(fruit, {2})} << T{} << Mode::New << "";
    QTest::newRow("station 5 in use, 4 not")
        << with(5, true, true, false) << L{line(fries, {5}), line(fruit, {4})} << T{} << Mode::New << "5: new*[薯条 1]";

    // A retry: what a paper lists keeps its number; what none lists is new.
    QTest::newRow("retry unchanged: only the station without its paper")
        << all << L{line(fries, {1}), line(fruit, {2})} << T{paper(1, h11, {fries})} << Mode::New
        << "1: keep " + h11 + "[D1] | 2: new*[果盘 1]";
    // The existing paper still covers fries, so the added wings get a plain new paper rather than
    // new*, since it does not number every line of the station.
    QTest::newRow("a line added where a paper went out: a new ticket of its own")
        << all << L{line(fries, {1}), line(wings, {1})} << T{paper(1, h11, {fries})} << Mode::New
        << "1: keep " + h11 + "[D1] new[鸡翅 1]";

    // A line no longer sold is taken off whatever is left for its station.
    QTest::newRow("taken off, the station keeping another line")
        << all << L{line(fries, {1})} << T{paper(1, h11, {fries, wings})} << Mode::New
        << "1: keep " + h11 + "[D1] off " + h11 + "[鸡翅 1]";
    // Station 2 stays in the plan only to report the removal; nothing current is kept under h21,
    // hence "[]".
    QTest::newRow("taken off, nothing else for its station")
        << all << L{line(chicken, {3})} << T{paper(2, h21, {beer})} << Mode::New
        << "2: keep " + h21 + "[] off " + h21 + "[啤酒 1] | 3: new*[宫保鸡丁 1]";
    QTest::newRow("taken off, no kitchen line left in the sale")
        << all << L{line(fruit, {})} << T{paper(2, h21, {beer})} << Mode::New
        << "2: keep " + h21 + "[] off " + h21 + "[啤酒 1]";
    QTest::newRow("taken off, the sale empty")
        << all << L{} << T{paper(2, h21, {beer})} << Mode::New << "2: keep " + h21 + "[] off " + h21 + "[啤酒 1]";
    // Even with station 2 off and without a printer, the removal is reported and no skip reason
    // appears.
    QTest::newRow("taken off at a station switched off since")
        << with(2, false, false, false) << L{} << T{paper(2, h21, {beer})} << Mode::New
        << "2: keep " + h21 + "[] off " + h21 + "[啤酒 1]";

    // A line still sold otherwise is changed: the kitchen gets it anew.
    QTest::newRow("remark changed") << all << L{line(item("D6", "拍黄瓜", "1", "少放蒜"), {1})}
                                    << T{paper(1, h11, {cucumber})} << Mode::New
                                    << "1: keep " + h11 + "[] new[拍黄瓜 1 少放蒜] changed " + h11
            + "[拍黄瓜 1 > 拍黄瓜 1 少放蒜]";
    // A changed quantity works like a changed remark: the old line is not kept, a new paper
    // carries the new one and a changed entry records old > new.
    QTest::newRow("quantity changed") << all << L{line(item("D6", "拍黄瓜", "2"), {1})} << T{paper(1, h11, {cucumber})}
                                      << Mode::New
                                      << "1: keep " + h11 + "[] new[拍黄瓜 2] changed " + h11 + "[拍黄瓜 1 > 拍黄瓜 2]";
    // When goods move to another station, station 1 only reports the change; the line reaches
    // station 2 as that station's first paper, hence new*.
    QTest::newRow("goods changed to another station's")
        << all << L{line(item("D1", "果盘"), {2})} << T{paper(1, h11, {fries})} << Mode::New
        << "1: keep " + h11 + "[] changed " + h11 + "[薯条 1 > 果盘 1] | 2: new*[果盘 1]";
    QTest::newRow("goods changed to goods for no station")
        << all << L{line(item("D1", "果盘"), {})} << T{paper(1, h11, {fries})} << Mode::New
        << "1: keep " + h11 + "[] changed " + h11 + "[薯条 1 > 果盘 1]";
    // h11 already matches the current line and keeps D6, while h12's later 少放蒜 version is reported
    // as changed back; no new paper is needed.
    QTest::newRow("changed on a paper, changed back on a later one")
        << all << L{line(cucumber, {1})}
        << T{paper(1, h11, {cucumber}), paper(1, h12, {item("D6", "拍黄瓜", "1", "少放蒜")})} << Mode::New
        << "1: keep " + h11 + "[D6] keep " + h12 + "[] changed " + h12 + "[拍黄瓜 1 少放蒜 > 拍黄瓜 1]";

    // Copies are the papers as they went out, under their numbers and heads.
    QTest::newRow("copies asked for, nothing changed")
        << all << L{line(fries, {1}), line(fruit, {2})} << T{paper(1, h11, {fries})} << Mode::NewAndCopies
        << "1: keep " + h11 + "[D1] copy " + h11 + "[薯条 1]/收银甲 | 2: new*[果盘 1]";
    // A copy shows the paper as it went out, so wings stay on it although this run takes them off.
    QTest::newRow("copy after a line was taken off lists it still")
        << all << L{line(fries, {1})} << T{paper(1, h11, {fries, wings})} << Mode::NewAndCopies
        << "1: keep " + h11 + "[D1] copy " + h11 + "[薯条 1, 鸡翅 1]/收银甲 off " + h11 + "[鸡翅 1]";
    // Within the station the copy of h11 comes before the new paper.
    QTest::newRow("copy after a remark changed, then the new ticket")
        << all << L{line(item("D6", "拍黄瓜", "1", "少放蒜"), {1})} << T{paper(1, h11, {cucumber})}
        << Mode::NewAndCopies
        << "1: keep " + h11 + "[] copy " + h11 + "[拍黄瓜 1]/收银甲 new[拍黄瓜 1 少放蒜] changed " + h11
            + "[拍黄瓜 1 > 拍黄瓜 1 少放蒜]";
    // With the station off no copy is made, yet its line is still kept under the number.
    QTest::newRow("no copy at a station switched off since")
        << with(1, false, true, false) << L{line(fries, {1})} << T{paper(1, h11, {fries})} << Mode::NewAndCopies
        << "1: keep " + h11 + "[D1]";

    // A station that would print but cannot says why; nothing else changes.
    QTest::newRow("no printer") << with(3, true, false, false) << L{line(fries, {1, 3})} << T{} << Mode::New
                                << "1: new*[薯条 1] | 3 no printer: new*[薯条 1]";
    // The no printer reason appears only for a station that has something to print.
    QTest::newRow("no printer, nothing to print: nothing said")
        << with(3, true, false, false) << L{line(fries, {1})} << T{} << Mode::New << "1: new*[薯条 1]";
    QTest::newRow("copies damaged") << with(2, true, true, true) << L{line(fruit, {2})} << T{} << Mode::New
                                    << "2 copies damaged: new*[果盘 1]";

    // The reprint window: one copy per number stored, the batch's head.
    QTest::newRow("reprint: a copy per number, lines without one with the first")
        << all << L{line(item("D0", "薯条"), {1}), line(wings, {1}, h11), line(cucumber, {1}, h12)} << T{}
        << Mode::Reprint << "1: copy " + h11 + "[薯条 1, 鸡翅 1] copy " + h12 + "[拍黄瓜 1]";
    // In reprint a line without a stored number joins the first copy at its station; with no
    // numbered line there, the copy's number is empty, "copy [薯条 1]".
    QTest::newRow("reprint of lines without a number")
        << all << L{line(fries, {1}), line(fruit, {2}, h21)} << T{} << Mode::Reprint
        << "1: copy [薯条 1] | 2: copy " + h21 + "[果盘 1]";
    // line() files h11 under station 1 only; the insert below gives station 2 its own number, so
    // each copy lists the line under a different one.
    Line atBoth = line(fries, {1, 2}, h11);
    atBoth.numbers.insert(2, h21);
    QTest::newRow("reprint: a line at two stations under each station's own number")
        << all << L{atBoth} << T{} << Mode::Reprint << "1: copy " + h11 + "[薯条 1] | 2: copy " + h21 + "[薯条 1]";
    // h21 carries the H2_ prefix, so line() files it under station 2 only, leaving station 1's
    // copy without a number.
    QTest::newRow("reprint: a line at two stations numbered by the second only, no number at the first")
        << all << L{line(fries, {1, 2}, h21)} << T{} << Mode::Reprint
        << "1: copy [薯条 1] | 2: copy " + h21 + "[薯条 1]";
    // The sent h11 paper yields nothing in reprint, and station 2 being off drops its line.
    QTest::newRow("reprint passes over a station not in use and what went out")
        << with(2, false, true, false) << L{line(fruit, {2}, h21), line(fries, {3}, h31)} << T{paper(1, h11, {wings})}
        << Mode::Reprint << "3: copy " + h31 + "[薯条 1]";
}

void tst_TicketPlan::plan()
{
    QFETCH(std::vector<StationSetup>, setup);
    QFETCH(std::vector<Line>, lines);
    QFETCH(std::vector<Ticket>, sent);
    QFETCH(Mode, mode);
    QFETCH(QString, expected);
    // Comparing the described text means a mismatch prints the whole plan.
    QCOMPARE(described(TicketPlan::plan(setup, lines, sent, mode)), expected);
}

// A changed line names the tickets that list it after the run: the paper
// that keeps it, or the new ticket once numbered, at any station.
void tst_TicketPlan::ticketsListingALine()
{
    const QString h11 = "H1_20240531-00001", h21 = "H2_20240531-00001", h13 = "H1_20240531-00003";
    // Station 1 has D1 changed from quantity 1 to 2 and D2 unchanged; station 2 already lists D1
    // at 2, so it keeps h21.
    std::vector<Station> plan = TicketPlan::plan(
        threeStations(), {line(item("D1", "薯条", "2"), {1, 2}), line(item("D2", "鸡翅"), {1})},
        {paper(1, h11, {item("D1", "薯条"), item("D2", "鸡翅")}), paper(2, h21, {item("D1", "薯条", "2")})},
        Mode::NewAndCopies);
    // Station 1's new paper has an empty number until it is given one, so it is left out and only
    // h21 lists D1.
    QCOMPARE(ticketsListing(plan, "D1"), QStringList{h21}); // the new ticket has no number yet
    // plan[0] is station 1, and its new paper follows the copy of h11, so it is the last paper.
    plan[0].papers.back().number = h13;
    // Numbers come in the plan's station order, station 1 before station 2.
    QCOMPARE(ticketsListing(plan, "D1"), (QStringList{h13, h21}));
    QCOMPARE(ticketsListing(plan, "D2"), QStringList{h11}); // not the copy
    // An id on no ticket gives an empty list rather than a failure.
    QCOMPARE(ticketsListing(plan, "D9"), QStringList());
}

// The planner needs no application object, so the appless main is enough.
QTEST_APPLESS_MAIN(tst_TicketPlan)
#include "tst_ticketplan.moc"
