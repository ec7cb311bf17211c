/*
 * Works out, from values alone, what each kitchen station prints and is told in one run of a
 * batch. plan gathers the station numbers, finds the batch lines routed to each, and then either
 * groups them into reprint copies by the number each line carries there, or matches every line of
 * a sent paper against the batch to sort it into kept, changed or taken off. Lines no sent paper
 * matched become one new ticket. ticketsListing reads a finished plan back per line, and lineText
 * formats a line for the kitchen.
 */
#include "TicketPlan.h"

#include <algorithm>

namespace TicketPlan {

namespace {

// Takes the first batch line with that key from all lines, whatever their station; plan uses it to
// tell a changed line (key still held) from one taken off (nullptr).
const Line *lineByKey(const std::vector<Line> &lines, const QString &detailID)
{
    for (const Line &l : lines)
        if (l.paper.detailID == detailID)
            return &l;
    return nullptr;
}

// NoPrinter is checked first, so a station with no printer and damaged copies reports NoPrinter.
Skip skipOf(const StationSetup &st)
{
    if (!st.hasPrinter)
        return Skip::NoPrinter;
    if (st.copiesDamaged)
        return Skip::CopiesDamaged;
    return Skip::None;
}

std::vector<PaperLine> paperLines(const std::vector<Line> &lines, std::vector<std::size_t> at)
{
    // A ticket lists its lines in the batch's order.
    std::sort(at.begin(), at.end());
    std::vector<PaperLine> out;
    for (std::size_t i : at)
        out.push_back(lines[i].paper);
    return out;
}

// The reprint: one copy per number of the station its lines went out on.
// The lines without one go with the first paper, which carries no number
// when no line has one of the station's: another station's number would
// name a paper the station never had.
std::vector<Paper> reprints(const std::vector<Line> &lines, const std::vector<std::size_t> &at, int station)
{
    // Papers in the order their number first appears, each holding indexes into `lines`; a linear
    // search is used because a station's numbers are few.
    std::vector<std::pair<QString, std::vector<std::size_t>>> papers;
    std::vector<std::size_t> strays;
    bool unnumbered = false; // the first paper waits for the station's first number
    for (std::size_t i : at) {
        const QString number = lines[i].numbers.value(station);
        // A line with no number here: if no paper exists yet, an unnamed first paper is opened so
        // the strays have one to join.
        if (number.isEmpty()) {
            if (papers.empty()) {
                papers.emplace_back(QString(), std::vector<std::size_t>());
                unnumbered = true;
            }
            strays.push_back(i);
            continue;
        }
        auto it = std::find_if(papers.begin(), papers.end(), [&](const auto &p) { return p.first == number; });
        if (it == papers.end()) {
            // The first number seen names the waiting first paper instead of opening a second one;
            // lines A (none), B ("12"), C ("13") give "12" with B and A, then "13" with C.
            if (unnumbered) {
                papers[0].first = number;
                unnumbered = false;
                it = papers.begin();
            } else {
                papers.emplace_back(number, std::vector<std::size_t>());
                it = papers.end() - 1;
            }
        }
        it->second.push_back(i);
    }
    // Strays are appended after the numbered lines, but paperLines sorts the indexes, so batch
    // order comes back.
    if (!papers.empty())
        papers.front().second.insert(papers.front().second.end(), strays.begin(), strays.end());
    std::vector<Paper> out;
    for (const auto &[number, ids] : papers) {
        Paper p;
        p.number = number;
        p.lines = paperLines(lines, ids);
        // Every reprint paper is a copy, so it takes no new number and ticketsListing skips it.
        p.copy = true;
        out.push_back(p);
    }
    return out;
}

} // namespace

std::vector<Station> plan(const std::vector<StationSetup> &setup, const std::vector<Line> &lines,
                          const std::vector<Ticket> &sent, Mode mode)
{
    // Stations in use, plus those a sent paper went to (not for a reprint), sorted and made
    // unique, so the result is in station order.
    QList<int> numbers;
    for (const StationSetup &st : setup)
        if (st.inUse)
            numbers << st.number;
    if (mode != Mode::Reprint)
        for (const Ticket &t : sent)
            numbers << t.station;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

    std::vector<Station> out;
    for (const int n : numbers) {
        // A station absent from setup keeps the default (not in use, no printer): it gets no
        // copies or new ticket, only keep, changed and taken-off entries.
        StationSetup st;
        st.number = n;
        for (const StationSetup &s : setup)
            if (s.number == n)
                st = s;
        Station station;
        station.number = n;
        std::vector<std::size_t> at; // the batch's lines the station gets now
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].stations.contains(n))
                at.push_back(i);

        if (mode == Mode::Reprint) {
            station.papers = reprints(lines, at, n);
        } else {
            // Marks batch lines already matched, so each matches at most one sent line; two
            // identical sent lines need two batch lines.
            std::vector<bool> listed(lines.size(), false);
            bool anySent = false;
            for (const Ticket &paper : sent) {
                if (paper.station != n)
                    continue;
                anySent = true;
                QStringList kept;
                for (const PaperLine &had : paper.lines) {
                    // Only lines routed to this station can match; a line whose key remains but
                    // now goes elsewhere falls through to changed.
                    const auto same = std::find_if(at.begin(), at.end(), [&](std::size_t i) {
                        return !listed[i] && lines[i].paper.sameOrder(had);
                    });
                    if (same != at.end()) {
                        listed[*same] = true;
                        kept << lines[*same].paper.detailID;
                    } else if (const Line *now = lineByKey(lines, had.detailID)) {
                        station.changed.push_back({paper.number, had, now->paper, {}});
                    } else {
                        station.takenOff.push_back({paper.number, had});
                    }
                }
                // Kept even when empty, so a station whose sent papers lost every line still
                // appears.
                station.keep.emplace_back(paper.number, kept);
                // Copies repeat the paper as it went out, its lines and head, not as the batch
                // holds it now.
                if (st.inUse && mode == Mode::NewAndCopies) {
                    Paper copy;
                    copy.number = paper.number;
                    copy.lines = paper.lines;
                    copy.copy = true;
                    copy.head = paper.head;
                    station.papers.push_back(copy);
                }
            }
            std::vector<std::size_t> fresh;
            for (std::size_t i : at)
                if (!listed[i])
                    fresh.push_back(i);
            // Added after the copies, so copies print first; only for a station in use.
            if (st.inUse && !fresh.empty()) {
                Paper p;
                p.lines = paperLines(lines, fresh);
                // Set only when no paper of this station went out in this call's `sent`.
                p.numberAll = !anySent;
                station.papers.push_back(p);
            }
        }
        // Skip is set only with something to print; prints() also needs papers.
        if (!station.papers.empty())
            station.skip = skipOf(st);
        if (!station.papers.empty() || !station.keep.empty() || !station.takenOff.empty() || !station.changed.empty())
            out.push_back(station);
    }
    return out;
}

QStringList ticketsListing(const std::vector<Station> &stations, const QString &detailID)
{
    QStringList out;
    for (const Station &s : stations) {
        for (const auto &[number, ids] : s.keep)
            if (ids.contains(detailID))
                out << number;
        for (const Paper &p : s.papers) {
            // Copies and new tickets still without a number are left out; a new ticket counts once
            // it carries one.
            if (p.copy || p.number.isEmpty())
                continue;
            for (const PaperLine &l : p.lines)
                if (l.detailID == detailID)
                    out << p.number;
        }
    }
    // Keeps the first occurrence, so the order stays station by station.
    out.removeDuplicates();
    return out;
}

QString lineText(const PaperLine &line)
{
    const QString text = line.name + QLatin1Char(' ') + line.num;
    // The remark is tested trimmed but appended as stored.
    return line.remark.trimmed().isEmpty() ? text : text + QLatin1Char(' ') + line.remark;
}

} // namespace TicketPlan
