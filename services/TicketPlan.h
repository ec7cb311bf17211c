#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What each kitchen station gets from one run of a batch's tickets, worked
// out from values only (the batch's lines now, the papers that went out, the
// stations' setup), so that the printing loop only prints what it is handed
// and the cases are tested as a table without a printer or a database.
namespace TicketPlan {

// A line as a kitchen ticket lists it.
struct PaperLine
{
    QString detailID;
    QString wareID;
    QString name;
    QString num;
    QString remark;

    // The kitchen makes the same thing for both.
    bool sameOrder(const PaperLine &o) const
    {
        return detailID == o.detailID && wareID == o.wareID && num == o.num && remark == o.remark;
    }
};

// The head of a ticket: 单号, 包号 and the cashier's or waiter's name.
struct Head
{
    QString expenseID;
    QString theCode;
    QString staff;
};

// A kitchen ticket that reached its printer: the kitchen has the order.
struct Ticket
{
    int station = 0;
    QString number;
    std::vector<PaperLine> lines;
    Head head;
};

// A line of a paper that went out which the batch no longer sells: the
// kitchen has it.
struct TakenOff
{
    QString number;
    PaperLine line;
};

// A line of a paper that went out whose goods, quantity or remark changed
// since: the kitchen must make it as it is now.
struct Changed
{
    QString number; // the paper that went out
    PaperLine was;
    PaperLine now;
    // The tickets listing the line as it is now (filled once numbered);
    // none when no station gets it.
    QStringList newNumbers;
};

// A line of the batch as it is stored now.
struct Line
{
    PaperLine paper;
    QList<int> stations; // the stations its goods type sends it to
    // Per station, the number of the ticket it went out on there.
    QMap<int, QString> numbers;
};

struct StationSetup
{
    int number = 0;
    bool inUse = false;
    bool hasPrinter = false;
    bool copiesDamaged = false; // its copies stored as no number
};

enum class Mode {
    New, // new tickets for what no paper that went out lists
    NewAndCopies, // the same, and each paper that went out printed again
    Reprint, // the reprint window: a copy per number stored on the lines
};

// Why a station with something to print prints nothing; the cashier is told.
enum class Skip { None, NoPrinter, CopiesDamaged };

struct Paper
{
    // The number it carries; empty for a new ticket until it takes the
    // station's next one.
    QString number;
    std::vector<PaperLine> lines;
    // Printed again under its number, marked "补": takes no number and is
    // not a new paper.
    bool copy = false;
    // A copy of a paper that went out carries its head as it went out; the
    // others the batch's head.
    std::optional<Head> head;
    // A new ticket of a station with no paper out yet: its number is stored
    // on every line the station's flag sends there.
    bool numberAll = false;
};

struct Station
{
    int number = 0;
    Skip skip = Skip::None; // papers below are then not printed
    std::vector<Paper> papers; // in print order: copies first
    // The numbers of the papers that went out, each with the lines of the
    // batch it still lists (stored on them again).
    std::vector<std::pair<QString, QStringList>> keep;
    std::vector<TakenOff> takenOff;
    std::vector<Changed> changed;

    bool prints() const { return skip == Skip::None && !papers.empty(); }
};

// Each station's share of a run, in station order: the stations of `setup`
// in use, and any other station a paper of `sent` went to (what it has to
// be told). A station in use with nothing to print and nothing to be told
// is left out.
//
// A sent paper's line the batch still holds unchanged, at that station,
// keeps the paper's number; one whose line key the batch still holds with
// another goods, quantity or remark (or now sent elsewhere) is changed; any
// other is taken off. The lines of a station in use that no sent paper of
// it lists make one new ticket. Copies are the sent papers as they went
// out. A reprint makes one copy per number of the station its lines went
// out on, those without one going with the first paper (with no number when
// none has one of the station's).
std::vector<Station> plan(const std::vector<StationSetup> &setup, const std::vector<Line> &lines,
                          const std::vector<Ticket> &sent, Mode mode);

// The numbers of the tickets a line is listed on after the run: the papers
// that keep it and the new tickets once numbered, in station order.
QStringList ticketsListing(const std::vector<Station> &stations, const QString &detailID);

// A line as the kitchen reads it: "name num" and the remark, if any.
QString lineText(const PaperLine &line);

} // namespace TicketPlan
