#pragma once

#include <QDate>
#include <QString>

namespace TestSupport {

// How much a generated venue holds. The defaults are a busy year; small()
// is the same venue over a few days for tests that need the shape of the
// data rather than its bulk.
struct BusyYearSize
{
    int days = 365;
    int bills = 50000; // closed room bills over the days
    int billLines = 500000; // their lines, deleted ones included
    int openBills = 40; // rooms in use now, each with a few lines of its own
    int counterSales = 5000;
    int counterLines = 15000;
    int rooms = 300;
    int roomTypes = 6;
    int goods = 2000;
    int goodsTypes = 40;
    int members = 2000;
    int topUps = 6000;
    int stockIns = 300; // stock-in documents of about eight lines
    int logRows = 20000;
    QDate lastDay; // the last business day; invalid means today
    quint32 seed = 20240601;

    static BusyYearSize small();
};

// What was written, for tests that check sums against a report.
struct BusyYearFigures
{
    QDate firstDay;
    QDate lastDay;
    qint64 closedBills = 0;
    qint64 paidBills = 0;
    qint64 freeBills = 0;
    qint64 onAccountBills = 0;
    qint64 billLines = 0; // lines of closed bills, deleted ones included
    qint64 deletedLines = 0;
    qint64 counterSales = 0;
    qint64 counterLines = 0;
    qint64 factpayCents = 0; // sum of factpay over closed bills
    qint64 counterFactpayCents = 0;
};

// Fills the current connection's database (fresh from the schema, delivered
// rows in place) with a venue's year: room types, price plans, rooms, goods
// and types, staff, cashiers, members with top-ups, closed bills (paid, free
// and on account; some lines deleted), rooms in use with open bills, counter
// sales, stock-ins, reconciliations and the operation log. One transaction;
// the same seed always gives the same rows.
BusyYearFigures fillBusyYear(const BusyYearSize &size = BusyYearSize());

// Where the built years are kept: build/busyyear, in the build tree, so that
// each clone has its own and no other user's files are in the way.
QString busyYearFolder();
// A database file holding the year, built once per size and day into folder
// and reused by later runs (benchmarks start in a second instead of filling
// for a quarter of a minute). Answers its path; a folder it cannot write is
// a DbError naming it.
QString busyYearFile(const BusyYearSize &size = BusyYearSize(), const QString &folder = busyYearFolder());
// Replaces the program folder's database (Data/dat.db, the current
// connection) with a copy of busyYearFile(size) and opens it.
void installBusyYear(const QString &programDir, const BusyYearSize &size = BusyYearSize());

} // namespace TestSupport
