/*
 * Builds a database of a venue's trading over a run of days for tests of busy data, and keeps
 * built databases as cached files. fillBusyYear writes everything inside one transaction: staff
 * and rights, price plans, room types and rooms, goods, member cards and top-ups, closed room
 * bills with their lines, the rooms' present states with open bills, counter sales, member totals,
 * stock-ins, reconciliations, reservations and a log. Then it stores the last serial number of
 * each kind. A seeded generator drives every draw, and the returned figures count the written
 * bills, lines and payments for tests to check against. busyYearFile names a cache file by a hash
 * of the size, the last day and the schema, and builds the file only when it is absent.
 * installBusyYear copies that file over a program folder's database and reopens it.
 */
#include "BusyYear.h"

#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbLinkComponent.h"
#include "Rights.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>
#include <algorithm>
#include <initializer_list>

namespace TestSupport {

// The small size: a week of 300 closed bills with 3000 lines in all, so about ten lines per bill,
// over 30 rooms in 3 types and 60 goods in 6 types; fields not set here keep the defaults of the
// declaration.
BusyYearSize BusyYearSize::small()
{
    BusyYearSize s;
    s.days = 7;
    s.bills = 300;
    s.billLines = 3000;
    s.openBills = 5;
    s.counterSales = 40;
    s.counterLines = 120;
    s.rooms = 30;
    s.roomTypes = 3;
    s.goods = 60;
    s.goodsTypes = 6;
    s.members = 40;
    s.topUps = 80;
    s.stockIns = 6;
    s.logRows = 200;
    return s;
}

namespace {

// One prepared insert, run once per row with its values bound by position.
class Inserter
{
public:
    // Builds "insert into T (a,b,c) values (?,?,?)" with one mark per column and prepares it once,
    // so each row only binds and executes.
    Inserter(const QString &table, const QStringList &columns) : m_query(DbConnection::DbConnection())
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        m_sql = QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        // A bad table or column name fails here, before any row is written, and the SQL text is
        // added to the error message.
        if (!m_query.prepare(m_sql))
            throw DbError::failed(-1, m_query.lastError().text() + QStringLiteral(" in ") + m_sql);
        // The column count is kept so that row() can reject a value list of the wrong length
        // before binding anything.
        m_count = columns.size();
    }

    // Binds the values in column order by position and executes, throwing on failure; inside
    // fillBusyYear such a throw rolls back the whole transaction.
    void row(std::initializer_list<QVariant> values)
    {
        // Without this check, a short list would leave the last marks bound to the previous row's
        // values.
        if (int(values.size()) != m_count)
            throw DbError::failed(-1, QStringLiteral("wrong value count for ") + m_sql);
        int i = 0;
        for (const QVariant &v : values)
            m_query.bindValue(i++, v);
        if (!m_query.exec())
            throw DbError::failed(-1, m_query.lastError().text() + QStringLiteral(" in ") + m_sql);
    }

private:
    QSqlQuery m_query;
    QString m_sql;
    int m_count = 0;
};

// Cents to yuan as a double for the money columns: 1650 becomes 16.5. Every amount is worked in
// whole cents and converted only when written.
QVariant yuan(qint64 cents)
{
    return QVariant(double(cents) / 100.0);
}

// Digits written by hand: QDateTime::toString costs more than the insert itself.
void putDigits(char *&out, int value, int width)
{
    // Writes the digits right to left into exactly width places: 7 with width 2 gives "07". A
    // value with more digits keeps only its lowest ones.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    // The caller's pointer moves past the digits, so the next field is appended straight after.
    out += width;
}

// Writes "yyyy-MM-dd HH:mm:ss" (19 characters) for the database, or "yyyyMMdd-HHmmss" (15
// characters) as the stem of a key.
QString formatted(const QDateTime &t, bool asKey)
{
    int y, m, d;
    t.date().getDate(&y, &m, &d);
    const QTime tm = t.time();
    // 24 bytes hold the longer 19-character form with room to spare.
    char buf[24];
    char *p = buf;
    putDigits(p, y, 4);
    if (!asKey)
        *p++ = '-';
    putDigits(p, m, 2);
    if (!asKey)
        *p++ = '-';
    putDigits(p, d, 2);
    *p++ = asKey ? '-' : ' ';
    putDigits(p, tm.hour(), 2);
    if (!asKey)
        *p++ = ':';
    putDigits(p, tm.minute(), 2);
    if (!asKey)
        *p++ = ':';
    putDigits(p, tm.second(), 2);
    // The length comes from the write pointer; the buffer is not zero-terminated.
    return QString::fromLatin1(buf, int(p - buf));
}

// The text form that every date column in this file receives.
QString dbText(const QDateTime &t)
{
    return formatted(t, false);
}

// Keys as GetNewID makes them: the moment and a counter within its second.
class Keys
{
public:
    // Gives a key of the moment followed by a counter that counts up within that second, so keys
    // made in the same second stay distinct and sort in the order they were made.
    QString at(const QDateTime &t)
    {
        // The second is numbered as Julian day times 86400 plus the seconds of the day, which
        // gives every second across days its own counter.
        const qint64 second = t.date().toJulianDay() * 86400 + t.time().msecsSinceStartOfDay() / 1000;
        const int n = ++m_used[second];
        // The counter is padded to two digits: the third key in one second ends in "03". Past 99
        // the suffix grows to three digits; the setup moment alone gets 166 keys at the small
        // size.
        return formatted(t, true) + (n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n));
    }

private:
    // The keys already issued in each second, counted from 1.
    QHash<qint64, int> m_used;
};

// Counters of the dated serial numbers ("yyyyMMdd-00001" each day).
class DayNumbers
{
public:
    // Issues the next number of a kind for a day, such as "yyyyMMdd-00003". The count starts again
    // at 1 whenever the day differs from the last one seen for that kind, so numbers only run on
    // while calls come in day order.
    QString next(const QString &kind, const QDate &day)
    {
        auto &c = m_counter[kind];
        // The first call for a kind finds an invalid date and starts its count here.
        if (c.first != day)
            c = {day, 0};
        ++c.second;
        // The count is padded to five digits with zeros.
        return day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
            + QStringLiteral("%1").arg(c.second, 5, 10, QLatin1Char('0'));
    }
    // The last number issued for the kind, in the same form as next(); empty when none was issued.
    QString last(const QString &kind) const
    {
        const auto c = m_counter.value(kind);
        // A kind never issued has a default pair with an invalid date.
        if (!c.first.isValid())
            return QString();
        return c.first.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
            + QStringLiteral("%1").arg(c.second, 5, 10, QLatin1Char('0'));
    }
    // The kinds issued so far, which are the serial counters written to pSetup at the end.
    QStringList kinds() const { return m_counter.keys(); }

private:
    // For each kind, the day of its last number and the count reached on that day.
    QHash<QString, QPair<QDate, int>> m_counter;
};

// A generated goods item, kept so that bill lines, sales and stock-ins can price it without
// reading the database back.
struct Goods
{
    QString id;
    qint64 price = 0; // cents
    qint64 procure = 0; // cents
    qint64 tiCheng = 0; // cents per unit
    int type = 0;
    bool weighed = false; // sold by fractions (fruit plates by the half)
};

// A generated goods type with the flags written to WareType.
struct GoodsType
{
    QString id;
    bool discount = false;
    bool noMember = false;
    // One print-station flag for each of the five isHC columns, in the same order; index 0 is the
    // kitchen and index 1 is the bar.
    int station[5] = {0, 0, 0, 0, 0};
};

// A generated room: its key, its shown code and the index of its room type in typeIds and planIds.
struct Room
{
    QString id;
    QString code;
    int type = 0;
};

// A member card whose totals build up over the top-ups and bills and are written only at the end.
struct Member
{
    QString code;
    qint64 balance = 0; // cents
    // Spending and points: spent is in cents and points are ought divided by 100, one per yuan.
    qint64 spent = 0;
    qint64 points = 0;
};

// Goods type names, indexed by kind (type index mod 10); Units below is a parallel table of the
// sale unit for each kind.
const char *const TypeNames[] = {"啤酒", "洋酒", "红酒", "饮料", "果盘", "小吃", "香烟", "茶水", "套餐", "服务"};
const char *const Units[] = {"瓶", "瓶", "瓶", "罐", "盘", "份", "包", "壶", "套", "次"};
const char *const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵",
                                "吴", "周", "徐", "孙", "马", "朱", "胡"};
const char *const Given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛", "明"};
// Room type names; types past the eighth reuse them with a number added.
const char *const RoomTypeNames[] = {"小包", "中包", "大包", "豪华包", "VIP包", "派对厅", "商务包", "主题包"};

// A surname followed by one or two given-name characters, each drawn from the tables above.
QString personName(QRandomGenerator &rng)
{
    return QString::fromUtf8(Surnames[rng.bounded(int(std::size(Surnames)))])
        + QString::fromUtf8(Given[rng.bounded(int(std::size(Given)))])
        + (rng.bounded(2) ? QString::fromUtf8(Given[rng.bounded(int(std::size(Given)))]) : QString());
}

// Spreads total over n parts of at least 1, around the mean.
QVector<int> spread(QRandomGenerator &rng, int n, qint64 total)
{
    // Every part starts at 1, which is also the answer when n is zero or negative.
    QVector<int> parts(n, 1);
    if (n <= 0)
        return parts;
    // A mean of at least 1 keeps the bound of the draw below positive.
    const qint64 mean = std::max<qint64>(1, total / n);
    qint64 sum = 0;
    for (int i = 0; i < n; ++i) {
        // Each part is drawn from 1 to 2·mean−1, averaging the mean: for 300 bills and 3000 lines,
        // from 1 to 19.
        parts[i] = int(1 + rng.bounded(quint32(2 * mean - 1)));
        sum += parts[i];
    }
    // Moves the sum one unit at a time toward total. It stops when the sum reaches total, or when
    // it is too high but every part is already 1; with total below n, all parts stay at 1 and
    // their sum is n.
    while (sum != total && (sum > n || sum < total)) {
        const int i = rng.bounded(n);
        if (sum < total) {
            ++parts[i];
            ++sum;
        } else if (parts[i] > 1) {
            --parts[i];
            --sum;
        }
    }
    return parts;
}

} // namespace

BusyYearFigures fillBusyYear(const BusyYearSize &size)
{
    BusyYearFigures fig;
    // A fixed seed replays the same draws. The open bills and the room states are still timed from
    // the moment of the run.
    QRandomGenerator rng(size.seed);
    // Without a given last day the span ends today; busyYearFile fixes the day before calling, so
    // the cache key and the rows agree.
    const QDate lastDay = size.lastDay.isValid() ? size.lastDay : QDate::currentDate();
    // The span includes both ends: 7 days end on lastDay and start six days before it.
    const QDate firstDay = lastDay.addDays(-(size.days - 1));
    fig.firstDay = firstDay;
    fig.lastDay = lastDay;
    Keys keys;
    DayNumbers numbers;

    // A large page cache keeps the index pages of half a million lines in memory.
    const QString oldCache = DbAccess::queryValue(QStringLiteral("pragma cache_size"));
    // In SQLite a negative cache_size is a size in KiB, so this asks for 256 MiB of page cache.
    DbAccess::ExecuteSQL(QStringLiteral("pragma cache_size = -262144"));
    // One transaction for every row; any exception below rolls all of them back.
    DbConnection::BeginTrans();
    try {
        // Setup rows are stamped 30 days before the span, so their keys sort before every trading
        // key.
        const QDateTime setUp(firstDay.addDays(-30), QTime(10, 0));

        // Staff, cashiers, the venue.
        QStringList cashiers;
        {
            Inserter op(
                QStringLiteral("Operator"),
                {"OperatorID", "operatorname", "LoginName", "pw", "discount", "Closetimeset", "Description", "State"});
            Inserter right(QStringLiteral("Puissance"), {"OperatorID", "SysPuissanceID", "isHave"});
            // Each cashier gets the admin's stored password, so a test can sign in as any cashier
            // with the admin's credentials.
            const QString adminPw = DbAccess::queryValue(
                QStringLiteral("select pw from Operator where LoginName = 'admin'"));
            // The front-desk rights granted to each cashier, one Puissance row per right with
            // isHave 1.
            const QStringList frontRights{Rights::OpenRoom,    Rights::ConsumptionEntry, Rights::Checkout,
                                          Rights::StopRoom,    Rights::ResumeRoom,       Rights::MoveRoom,
                                          Rights::CounterSale, Rights::Reservations,     Rights::ViewReservations,
                                          Rights::CardTopUp};
            // Eight cashiers are made. The eighth is written with State 1, and bills and counter
            // sales only draw from the first seven.
            for (int i = 0; i < 8; ++i) {
                const QString id = keys.at(setUp);
                const QString name = personName(rng) + QString::number(i + 1);
                cashiers << name;
                op.row({id, name, QStringLiteral("cashier%1").arg(i + 1), adminPw, 0.9, 30, QStringLiteral("收银员"),
                        i == 7 ? 1 : 0});
                for (const QString &r : frontRights)
                    right.row({id, r, 1});
            }
            // Emptied first so that the table holds exactly the one row inserted next.
            DbAccess::ExecuteSQL(QStringLiteral("delete from CompanyInfo"));
            DbAccess::ExecuteSQL(
                QStringLiteral("insert into CompanyInfo (CompanyName, companyaddress, phone) values (?, ?, ?)"),
                {QStringLiteral("星光量贩KTV"), QStringLiteral("人民路88号"), QStringLiteral("0571-88886666")});
        }
        QStringList waiterIds, waiterNames;
        {
            Inserter emp(
                QStringLiteral("Employee"),
                {"EmployeeID", "Employeecode", "EmployeeName", "Sex", "EmployeeBorn", "EmployeePhone", "State"});
            // Forty employees act as waiters; every thirteenth (numbers 13, 26 and 39) is written
            // with State 1.
            for (int i = 0; i < 40; ++i) {
                const QString id = keys.at(setUp);
                const QString name = personName(rng) + QString::number(i + 1);
                waiterIds << id;
                waiterNames << name;
                emp.row({id, QStringLiteral("E%1").arg(i + 1, 3, 10, QLatin1Char('0')), name,
                         rng.bounded(2) ? QStringLiteral("女") : QStringLiteral("男"),
                         dbText(QDateTime(QDate(1985 + rng.bounded(20), 1 + rng.bounded(12), 1 + rng.bounded(28)),
                                          QTime())),
                         QStringLiteral("139%1").arg(rng.bounded(100000000), 8, 10, QLatin1Char('0')),
                         i % 13 == 12 ? 1 : 0});
            }
        }

        // Price plans and room types: one plan per type, dearer by size.
        QVector<QString> typeIds, planIds;
        QVector<qint64> hourPrice; // evening price of each type, cents
        {
            Inserter plan(QStringLiteral("PayLevel"),
                          {"PayLevelID", "PayLevelName", "payType",    "start1", "end1",   "Price1",
                           "MinMoney1",  "Pricea1",      "MinMoneyA1", "start2", "end2",   "Price2",
                           "MinMoney2",  "Pricea2",      "MinMoneyA2", "start3", "end3",   "Price3",
                           "MinMoney3",  "Pricea3",      "MinMoneyA3", "Unit",   "NotOne", "PrivilegeTime",
                           "AfterTime",  "MinMoney"});
            Inserter type(QStringLiteral("TheAssort"), {"AssortID", "AssortName", "PayLevelID"});
            // One price plan per room type, each with its own key, so the plan and the type line
            // up by index.
            for (int t = 0; t < size.roomTypes; ++t) {
                const QString planId = keys.at(setUp);
                const QString typeId = keys.at(setUp);
                // Prices rise by 20 per type: type 0 charges 30 by day, 60 in the evening and 45
                // at night, and type 1 charges 50, 100 and 75. The three periods run from 8 to 18,
                // from 18 to 24 and from 0 to 8.
                const int day = 30 + 20 * t, evening = 2 * day, night = day + day / 2;
                plan.row({planId,
                          QStringLiteral("%1计费").arg(QString::fromUtf8(RoomTypeNames[t % 8])),
                          0,
                          8,
                          18,
                          day,
                          0,
                          3,
                          day * 3,
                          18,
                          24,
                          evening,
                          100 * (t + 1),
                          3,
                          evening * 3,
                          0,
                          8,
                          night,
                          0,
                          3,
                          night * 3,
                          30,
                          1,
                          10,
                          5,
                          0});
                // Past the eighth type the name gets its index appended, so that names stay
                // distinct.
                type.row({typeId, QString::fromUtf8(RoomTypeNames[t % 8]) + (t >= 8 ? QString::number(t) : QString()),
                          planId});
                typeIds << typeId;
                planIds << planId;
                // Kept in cents as the hourly rate that room charges are worked from.
                hourPrice << qint64(evening) * 100;
            }
        }
        QVector<Room> rooms;
        {
            for (int i = 0; i < size.rooms; ++i) {
                Room r;
                r.id = keys.at(setUp);
                // Rooms are split into equal blocks of consecutive rooms by type: 30 rooms over 3
                // types give rooms 0–9 type 0, 10–19 type 1 and 20–29 type 2. The min guards the
                // last room.
                r.type = std::min(size.roomTypes - 1, i * size.roomTypes / std::max(1, size.rooms));
                // A letter for the type and a three-digit number: the eleventh room of type 1 is
                // "B011".
                r.code = QStringLiteral("%1%2").arg(QChar('A' + r.type)).arg(i + 1, 3, 10, QLatin1Char('0'));
                rooms << r;
            }
        }

        // Goods types and goods.
        QVector<GoodsType> types;
        QVector<Goods> goods;
        {
            Inserter wt(QStringLiteral("WareType"),
                        {"WareTypeID", "wareTypeName", "isDoDiscount", "isNomember", "isHC", "isBT", "isHC3", "isHC4",
                         "isHC5"});
            Inserter wl(QStringLiteral("WareLevel"),
                        {"WareLevelID", "WareLevelName", "start1", "end1", "Discount1", "start2", "end2", "Discount2"});
            for (int t = 0; t < size.goodsTypes; ++t) {
                GoodsType g;
                g.id = keys.at(setUp);
                // The kind picks the name, the unit and the flags, and repeats every ten types.
                const int kind = t % 10;
                // Kinds 6 and 9 take no discount, and kind 6 is also marked isNomember.
                g.discount = kind != 6 && kind != 9;
                g.noMember = kind == 6;
                // Kinds 4, 5 and 8 print in the kitchen, kinds 0–3 and 7 at the bar, and kind 8
                // also at the third station.
                if (kind == 4 || kind == 5 || kind == 8)
                    g.station[0] = 1; // kitchen
                if (kind <= 3 || kind == 7)
                    g.station[1] = 1; // bar
                if (kind == 8)
                    g.station[2] = 1;
                wt.row({g.id, QString::fromUtf8(TypeNames[kind]) + QString::number(t / 10 + 1), g.discount ? 1 : 0,
                        g.noMember ? 1 : 0, g.station[0], g.station[1], g.station[2], g.station[3], g.station[4]});
                // Every fifth type (0, 5, …) gets an 80% price from 11 to 17; writeLines applies
                // the same rule to the lines it prices.
                if (t % 5 == 0)
                    wl.row({g.id, QStringLiteral("午间折扣"), 11, 17, 0.8, 0, 0, 1});
                types << g;
            }
            Inserter ware(QStringLiteral("Ware"),
                          {"WareID", "WareName", "Mnemonics", "wareUnit", "Price", "ProcurePrice", "nownum", "minnum",
                           "tiCheng", "WareTypeID", "WareCode"});
            for (int i = 0; i < size.goods; ++i) {
                Goods g;
                g.id = keys.at(setUp);
                g.type = i % size.goodsTypes;
                const int kind = g.type % 10;
                // The base menu price of each kind in cents.
                const qint64 base[] = {1500, 38000, 26000, 1000, 6800, 2800, 3500, 4800, 58800, 2000};
                // The price falls between half and one and a half times the base, then is floored
                // to whole yuan with a minimum of 1 yuan. For kind 0: 750 + 900 = 1650, which
                // becomes 1600.
                g.price = base[kind] / 2 + qint64(rng.bounded(int(base[kind])));
                g.price -= g.price % 100; // whole yuan on the menu
                g.price = std::max<qint64>(g.price, 100);
                // The purchase price is 35% to 64% of the sale price.
                g.procure = g.price * (35 + rng.bounded(30)) / 100;
                // Only kinds 1 and 2 carry a commission, from 5 to 24 yuan per unit.
                g.tiCheng = kind == 1 || kind == 2 ? 500 + 100 * rng.bounded(20) : 0;
                g.weighed = kind == 4;
                // Stock on hand is drawn from −20 to 479, so some goods start below zero.
                ware.row({g.id,
                          QString::fromUtf8(TypeNames[kind]) + QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                          QStringLiteral("SP%1").arg(i + 1, 4, 10, QLatin1Char('0')), QString::fromUtf8(Units[kind]),
                          yuan(g.price), yuan(g.procure), double(rng.bounded(500)) - 20, 10, yuan(g.tiCheng),
                          types[g.type].id, QStringLiteral("69%1").arg(i + 1, 8, 10, QLatin1Char('0'))});
                goods << g;
            }
        }

        // Member levels and cards with their top-ups.
        QVector<QString> levels;
        QVector<Member> members;
        {
            Inserter ms(QStringLiteral("MemberSetup"),
                        {"SetupID", "SetupName", "discount", "InitValue", "StepValue", "Description"});
            const char *const names[] = {"普通卡", "银卡", "金卡", "钻石卡"};
            // Four card levels whose discounts fall by 5% per level, from 1.0 down to 0.85.
            for (int l = 0; l < 4; ++l) {
                levels << keys.at(setUp);
                ms.row({levels.last(), QString::fromUtf8(names[l]), 1.0 - 0.05 * l, 0, 1, QString()});
            }
            for (int i = 0; i < size.members; ++i) {
                Member m;
                // An eight-digit card code: member 1 is "80000001".
                m.code = QStringLiteral("8%1").arg(i + 1, 7, 10, QLatin1Char('0'));
                members << m;
            }
            Inserter top(
                QStringLiteral("chongzhi"),
                {"chongzhiid", "MemberCode", "thismemoney", "factpay", "Description", "operatorname", "OperatorTime"});
            // The empty-members check keeps the draw below from running on an empty list.
            for (int i = 0; i < size.topUps && !members.isEmpty(); ++i) {
                Member &m = members[rng.bounded(members.size())];
                // Paid runs from 500 to 5000 yuan in steps of 500, and the credited value adds 0,
                // 10 or 20 percent: 150000 cents paid with a bonus of 2 credits 180000.
                const qint64 paid = 100000 * (1 + rng.bounded(10)) / 2;
                const qint64 credited = paid + paid / 10 * rng.bounded(3);
                const QDateTime at(firstDay.addDays(rng.bounded(size.days)),
                                   QTime(12 + rng.bounded(12), rng.bounded(60)));
                // The balance is only accumulated here; the Member row that stores it is written
                // after the bills have spent from it.
                m.balance += credited;
                top.row({keys.at(at), m.code, yuan(credited), yuan(paid), QString(),
                         cashiers[rng.bounded(cashiers.size())], dbText(at)});
            }
        }

        // Closed bills, day by day, busier at weekends.
        QVector<int> perDay(size.days, 0);
        {
            // Fridays and Saturdays weigh 16, Sundays 12 and other days 8.
            QVector<int> weight(size.days);
            int weightSum = 0;
            for (int d = 0; d < size.days; ++d) {
                const int dow = firstDay.addDays(d).dayOfWeek();
                weight[d] = dow >= 5 && dow <= 6 ? 16 : (dow == 7 ? 12 : 8);
                weightSum += weight[d];
            }
            int given = 0;
            for (int d = 0; d < size.days; ++d) {
                // Bills are shared out in proportion to the weights, rounding down. A week with
                // one Friday, Saturday and Sunday sums to 76: 300 bills give 63, 63, 47 and 31 for
                // each weekday, 297 in all.
                perDay[d] = int(qint64(size.bills) * weight[d] / weightSum);
                given += perDay[d];
            }
            // The remainder goes out one bill per day from the first day on; in the example above
            // the first three days get one more each.
            for (int d = 0; given < size.bills; d = (d + 1) % size.days, ++given)
                ++perDay[d];
        }
        // The line counts of all closed bills in one list, consumed in bill order through billNo.
        const QVector<int> linesPerBill = spread(rng, size.bills, size.billLines);

        Inserter bill(QStringLiteral("Expense"),
                      {"ExpenseID",      "theid",         "OpenTime",     "State",        "Description",
                       "openOperator",   "CustomerNum",   "markerCode",   "StartMoney",   "IsUseMinMoney",
                       "employeename",   "employeeID",    "PayLevelID",   "payLevelType", "oldMoney",
                       "CloseTime",      "CloseOperator", "CustomerCode", "jzr",          "CloseDesc",
                       "theMoney",       "ExpenseMoney",  "oughtMoney",   "NoMoney",      "freepay",
                       "factpay",        "CashPay",       "VoucherState", "Income",       "chongzhipay",
                       "chongzhiIDCare", "Other2",        "CheckForm"});
        Inserter line(QStringLiteral("ExpenseDetail"),
                      {"DetailID",     "ExpenseID",   "wareID",   "num",      "Price",        "thePrice",
                       "ExpenseMoney", "oughtMoney",  "isFree",   "Other1",   "TiChengMoney", "Income",
                       "operatorname", "ExpenseTime", "theCode",  "thisCode", "isPrint1",     "isPrint2",
                       "isPrint3",     "isPrint4",    "isPrint5", "printNo",  "Description",  "isDel"});

        struct LineSums
        {
            qint64 ought = 0, cost = 0;
        };
        // Writes the lines of one bill in batches; answers the sums of the kept lines.
        auto writeLines = [&](const QString &billId, const Room &room, const QDateTime &open, const QDateTime &until,
                              int count, const QString &cashier, bool counted) {
            LineSums sums;
            // One to three rounds of ordering, but never more rounds than lines.
            const int batches = std::min(count, 1 + rng.bounded(3));
            // The minutes available for later rounds, ending five minutes before the bill's end,
            // with at least 1 as the bound of the draw.
            const qint64 span = std::max<qint64>(1, open.secsTo(until) / 60 - 5);
            int left = count;
            for (int b = 0; b < batches; ++b) {
                // Earlier rounds take an even share and the last takes the rest: 10 lines in 3
                // rounds give 3, 3 and 4.
                const int inBatch = b == batches - 1 ? left : std::max(1, left / (batches - b));
                left -= inBatch;
                // The first round lands one minute after opening, and the others at a random
                // minute within the span.
                QDateTime at = open.addSecs(60 * (b == 0 ? 1 : rng.bounded(quint32(span)) + 1));
                // Seconds are dropped, so all the lines of a round share one minute.
                at.setTime(QTime(at.time().hour(), at.time().minute()));
                QString batchCode;
                // One print ticket per station for each round, numbered on first use and shared by
                // the round's later lines for that station.
                QString ticket[5];
                for (int i = 0; i < inBatch; ++i) {
                    const Goods &g = goods[rng.bounded(goods.size())];
                    const GoodsType &gt = types[g.type];
                    const QString id = keys.at(at);
                    // The first line's key serves as the round's code in thisCode.
                    if (batchCode.isEmpty())
                        batchCode = id;
                    // Weighed goods are sold by the half a quarter of the time. Kind 0 sells 1 to
                    // 12 units and every other kind 1 to 3.
                    double num = g.weighed && rng.bounded(4) == 0 ? 0.5
                                                                  : double(1 + rng.bounded(g.type % 10 == 0 ? 12 : 3));
                    // About one line in 200 is a return of one unit.
                    if (rng.bounded(200) == 0)
                        num = -1; // a return
                    const bool free = rng.bounded(30) == 0;
                    const bool deleted = rng.bounded(100) == 0;
                    qint64 price = g.price;
                    // The type's midday discount: between 11:00 and 16:59, goods of every fifth
                    // type are priced at 80%.
                    if (gt.discount && at.time().hour() >= 11 && at.time().hour() < 17 && g.type % 5 == 0)
                        price = price * 8 / 10;
                    // For a return, money and income come out negative.
                    const qint64 money = qint64(std::llround(double(price) * num));
                    const qint64 ought = free ? 0 : money;
                    const qint64 income = qint64(std::llround(double(price - g.procure) * num));
                    const bool commission = g.tiCheng > 0 && rng.bounded(3) == 0;
                    QVariant printNo;
                    // printNo ends as the ticket of the highest-numbered station the type prints
                    // to.
                    for (int s = 0; s < 5; ++s) {
                        if (gt.station[s]) {
                            if (ticket[s].isEmpty())
                                ticket[s] = QStringLiteral("H%1_").arg(s + 1)
                                    + numbers.next(QStringLiteral("Pr%1").arg(s + 1), at.date());
                            printNo = ticket[s];
                        }
                    }
                    // Price holds the price charged after any discount, and thePrice holds the
                    // list price.
                    line.row({id,
                              billId,
                              g.id,
                              num,
                              yuan(price),
                              yuan(g.price),
                              yuan(money),
                              yuan(ought),
                              free ? 1 : 0,
                              commission ? QVariant(waiterNames[rng.bounded(waiterNames.size())]) : QVariant(),
                              yuan(commission ? qint64(std::llround(double(g.tiCheng) * num)) : 0),
                              yuan(income),
                              cashier,
                              dbText(at),
                              room.code,
                              batchCode,
                              gt.station[0],
                              gt.station[1],
                              gt.station[2],
                              gt.station[3],
                              gt.station[4],
                              printNo,
                              rng.bounded(40) == 0 ? QVariant(QStringLiteral("少冰")) : QVariant(),
                              deleted ? 1 : 0});
                    // Deleted lines are counted in billLines and again in deletedLines.
                    if (counted) {
                        ++fig.billLines;
                        if (deleted)
                            ++fig.deletedLines;
                    }
                    // Deleted lines are left out of the bill's sums; cost is ought minus the
                    // margin.
                    if (!deleted) {
                        sums.ought += ought;
                        sums.cost += ought - income;
                    }
                }
            }
            return sums;
        };

        // Runs across all days, indexing linesPerBill.
        int billNo = 0;
        for (int d = 0; d < size.days; ++d) {
            const QDate day = firstDay.addDays(d);
            QVector<int> minutes; // opening minute of each bill from 11:00
            for (int i = 0; i < perDay[d]; ++i)
                minutes << rng.bounded(14 * 60);
            // Sorted so that within a day the bills open, and get their keys, in time order.
            std::sort(minutes.begin(), minutes.end());
            for (int i = 0; i < perDay[d]; ++i, ++billNo) {
                const Room &room = rooms[rng.bounded(rooms.size())];
                const QDateTime open(day, QTime(11, 0).addSecs(60 * minutes[i]));
                // QTime::addSecs wraps past midnight, so 11:00 plus 800 minutes gives 00:20 on the
                // same date; minutes from 780 on are moved to the next day.
                const QDateTime openAt = minutes[i] >= 13 * 60 ? open.addDays(1) : open; // after midnight
                // A stay of 60 to 299 minutes, plus up to 59 seconds at closing.
                const int stayMinutes = 60 + rng.bounded(240);
                const QDateTime close = openAt.addSecs(60 * stayMinutes + rng.bounded(60));
                const QString id = keys.at(openAt);
                const QString opener = cashiers[rng.bounded(7)];
                const QString closer = cashiers[rng.bounded(7)];
                // Draws past the 40 waiters (4 chances in 44) leave the bill without one.
                const int waiter = rng.bounded(waiterIds.size() + 4); // some bills without a waiter
                const LineSums sums = writeLines(id, room, openAt, close, linesPerBill[billNo], opener, true);

                // The hourly rate over the minutes stayed, floored to whole yuan. A type 0 room at
                // 6000 cents for 95 minutes gives 570000 / 60 = 9500 cents.
                const qint64 roomMoney = hourPrice[room.type] * stayMinutes / 60 / 100 * 100;
                const qint64 ought = roomMoney + sums.ought;
                const int roll = rng.bounded(100);
                // Out of 100 rolls, 0–2 are free (1), 3–7 are on account (2) and the rest are paid
                // (0).
                const int voucher = roll < 3 ? 1 : (roll < 8 ? 2 : 0); // free, on account, paid
                // Paid bills waive the cents below ten yuan: 23456 cents owing waives 456 and
                // leaves 23000.
                qint64 discount = voucher == 0 ? ought % 1000 : 0; // the odd yuan waived
                // One paid bill in 25 also takes a coupon of up to 50 yuan, never more than what
                // is left.
                qint64 coupon = voucher == 0 && rng.bounded(25) == 0 ? std::min<qint64>(5000, ought - discount) : 0;
                qint64 fact = voucher == 0 ? ought - discount - coupon : 0;
                QVariant cardPay, cardCode, customer;
                // One bill in five belongs to a member, whose spending and points grow however the
                // bill is settled.
                if (!members.isEmpty() && rng.bounded(5) == 0) {
                    Member &m = members[rng.bounded(members.size())];
                    customer = m.code;
                    m.spent += ought;
                    m.points += ought / 100;
                    // The card pays only a paid, non-zero bill it fully covers; otherwise the bill
                    // stays in cash.
                    if (voucher == 0 && m.balance >= fact && fact > 0) {
                        m.balance -= fact;
                        cardPay = yuan(fact);
                        cardCode = m.code;
                    }
                }
                const qint64 cash = cardPay.isValid() ? 0 : fact;
                // The bill's income is the amount paid less the cost of its lines.
                const qint64 income = fact - sums.cost;
                // Bills of the last day, and bills on account, are written without the "Y" in
                // CheckForm.
                const bool lastDayBill = d == size.days - 1;
                bill.row({id,
                          room.id,
                          dbText(openAt),
                          0,
                          QString(),
                          opener,
                          2 + rng.bounded(10),
                          rng.bounded(10) == 0 ? QVariant(QStringLiteral("%1").arg(rng.bounded(100000))) : QVariant(),
                          yuan(0),
                          rng.bounded(4) == 0 ? 1 : 0,
                          waiter < waiterIds.size() ? waiterNames[waiter] : QString(),
                          waiter < waiterIds.size() ? QVariant(waiterIds[waiter]) : QVariant(),
                          planIds[room.type],
                          1,
                          yuan(0),
                          dbText(close),
                          closer,
                          customer,
                          voucher == 2 ? QVariant(personName(rng)) : QVariant(),
                          QString(),
                          yuan(roomMoney),
                          yuan(ought),
                          yuan(ought),
                          yuan(discount),
                          yuan(coupon),
                          yuan(fact),
                          yuan(cash),
                          voucher,
                          yuan(income),
                          cardPay,
                          cardCode,
                          QVariant(),
                          voucher != 2 && !lastDayBill ? QVariant(QStringLiteral("Y")) : QVariant()});
                // Every closed bill adds to closedBills, to factpayCents and to exactly one of the
                // paid, free and on-account counts.
                ++fig.closedBills;
                fig.factpayCents += fact;
                (voucher == 0 ? fig.paidBills : voucher == 1 ? fig.freeBills : fig.onAccountBills)++;
            }
        }

        // Rooms now: some in use with open bills, a few stopped or locked, the rest idle.
        {
            Inserter the(QStringLiteral("The"),
                         {"theid", "theCode", "AssortID", "employeeID", "theDesc", "State", "ExpenseID", "Other1"});
            // Open bills and lock times are measured from the moment of the run, not from the
            // span's last day.
            const QDateTime now = QDateTime::currentDateTime();
            for (int i = 0; i < rooms.size(); ++i) {
                const Room &r = rooms[i];
                int state = 0;
                QString billId, other1;
                // Rooms are opened at a fixed stride: 30 rooms with 5 open bills give a stride of
                // 6, so rooms 0, 6, 12, 18 and 24 are in use. The second test keeps more than
                // openBills from opening.
                if (i % std::max(1, int(rooms.size()) / std::max(1, size.openBills)) == 0
                    && i / std::max(1, int(rooms.size()) / std::max(1, size.openBills)) < size.openBills) {
                    state = 1;
                    // Opened 20 to 259 minutes ago, with seconds dropped.
                    QDateTime open = now.addSecs(-60 * (20 + rng.bounded(240)));
                    open.setTime(QTime(open.time().hour(), open.time().minute()));
                    billId = keys.at(open);
                    const int waiter = rng.bounded(waiterIds.size());
                    // Lines up to now, left out of the figures.
                    writeLines(billId, r, open, now, 2 + rng.bounded(8), cashiers[0], false);
                    // State 1 with every closing and payment column null.
                    bill.row({billId,
                              r.id,
                              dbText(open),
                              1,
                              QString(),
                              cashiers[0],
                              4,
                              QVariant(),
                              yuan(0),
                              0,
                              waiterNames[waiter],
                              waiterIds[waiter],
                              planIds[r.type],
                              1,
                              yuan(0),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant(),
                              QVariant()});
                } else if (i % 97 == 5) {
                    // Rooms whose index mod 97 is 5 get state 2; at the small size that is room 5.
                    state = 2;
                } else if (i % 89 == 7) {
                    // Rooms whose index mod 89 is 7 get state 4 (room 7 at the small size) and
                    // carry in Other1 a time ten minutes before the run.
                    state = 4;
                    other1 = dbText(now.addSecs(-600));
                }
                the.row({r.id, r.code, typeIds[r.type], QString(), QStringLiteral("%1号房").arg(r.code), state, billId,
                         other1});
            }
        }

        // Counter sales with their lines.
        {
            Inserter sale(QStringLiteral("Outsale"),
                          {"ExpenseID", "OpenTime", "CloseTime", "Description", "openOperator", "CloseOperator",
                           "State", "VoucherState", "ExpenseMoney", "oughtMoney", "NoMoney", "factpay", "CashPay",
                           "Income", "CheckForm"});
            Inserter sline(QStringLiteral("OutsaleDetail"),
                           {"DetailID",     "ExpenseID", "wareID",      "num",          "Price",       "oughtMoney",
                            "ExpenseMoney", "isFree",    "Description", "operatorname", "ExpenseTime", "theCode",
                            "thisCode",     "thePrice",  "Income",      "isPrint1",     "isPrint2",    "isPrint3",
                            "isPrint4",     "isPrint5",  "printNo",     "isDel"});
            // Counter lines are shared over the sales as room lines are over the bills.
            const QVector<int> perSale = spread(rng, size.counterSales, size.counterLines);
            QVector<QDateTime> times;
            for (int i = 0; i < size.counterSales; ++i)
                times << QDateTime(firstDay.addDays(rng.bounded(size.days)),
                                   QTime(11 + rng.bounded(13), rng.bounded(60), rng.bounded(60)));
            // Sorted so that each day's "Out" numbers are issued in time order.
            std::sort(times.begin(), times.end());
            for (int i = 0; i < size.counterSales; ++i) {
                const QDateTime at = times[i];
                // The number is the sale's key and also the ExpenseID and thisCode of its lines.
                const QString number = numbers.next(QStringLiteral("Out"), at.date());
                const QString cashier = cashiers[rng.bounded(7)];
                qint64 ought = 0, income = 0;
                QString ticket[5];
                for (int l = 0; l < perSale[i]; ++l) {
                    const Goods &g = goods[rng.bounded(goods.size())];
                    const GoodsType &gt = types[g.type];
                    // One to four units per line; counter lines have no returns and no discount.
                    const double num = double(1 + rng.bounded(4));
                    const bool free = rng.bounded(50) == 0;
                    const bool deleted = rng.bounded(200) == 0;
                    const qint64 money = qint64(std::llround(double(g.price) * num));
                    const qint64 lineIncome = qint64(std::llround(double(g.price - g.procure) * num));
                    QVariant printNo;
                    for (int s = 0; s < 5; ++s) {
                        if (gt.station[s]) {
                            if (ticket[s].isEmpty())
                                ticket[s] = QStringLiteral("H%1_").arg(s + 1)
                                    + numbers.next(QStringLiteral("Pr%1").arg(s + 1), at.date());
                            printNo = ticket[s];
                        }
                    }
                    sline.row({keys.at(at),
                               number,
                               g.id,
                               num,
                               yuan(g.price),
                               yuan(free ? 0 : money),
                               yuan(money),
                               free ? 1 : 0,
                               QVariant(),
                               cashier,
                               dbText(at),
                               QStringLiteral("外卖"),
                               number,
                               yuan(g.price),
                               yuan(lineIncome),
                               gt.station[0],
                               gt.station[1],
                               gt.station[2],
                               gt.station[3],
                               gt.station[4],
                               printNo,
                               deleted ? 1 : 0});
                    // Every line counts in the figures, deleted ones included.
                    ++fig.counterLines;
                    if (!deleted) {
                        ought += free ? 0 : money;
                        income += lineIncome;
                    }
                }
                // The cents are waived: 12345 owing is paid as 12300, and the 45 go to NoMoney and
                // come off the income.
                const qint64 fact = ought - ought % 100;
                QDateTime minute = at;
                // The sale is stamped to the minute, while its lines keep their seconds.
                minute.setTime(QTime(at.time().hour(), at.time().minute()));
                // Sales of the last day are written without the "Y" in CheckForm.
                sale.row({number, dbText(minute), dbText(minute), QString(), cashier, cashier, 0, 0, yuan(ought),
                          yuan(ought), yuan(ought - fact), yuan(fact), yuan(fact), yuan(income - (ought - fact)),
                          at.date() != lastDay ? QVariant(QStringLiteral("Y")) : QVariant()});
                ++fig.counterSales;
                fig.counterFactpayCents += fact;
            }
        }

        // Card balances, points and spending as the bills left them.
        {
            Inserter mem(QStringLiteral("Member"),
                         {"MemberCode", "MemberName", "Sex", "birthday", "phone", "movephone", "SetupID", "State",
                          "MemberValue", "AddDate", "chongzhi", "sumValue", "pw"});
            // Written after the bills and sales, so the stored balance (chongzhi), spending
            // (sumValue) and points (MemberValue) include every use of the card.
            for (int i = 0; i < members.size(); ++i) {
                const Member &m = members[i];
                // Every fiftieth card is written with State 1, and join dates fall up to 400 days
                // before the span.
                mem.row({m.code, personName(rng), rng.bounded(2) ? QStringLiteral("女") : QStringLiteral("男"),
                         dbText(QDateTime(QDate(1970 + rng.bounded(35), 1 + rng.bounded(12), 1 + rng.bounded(28)),
                                          QTime())),
                         QString(), QStringLiteral("138%1").arg(rng.bounded(100000000), 8, 10, QLatin1Char('0')),
                         levels[rng.bounded(levels.size())], i % 50 == 49 ? 1 : 0, double(m.points),
                         dbText(QDateTime(firstDay.addDays(-rng.bounded(400)), QTime(15, 0))), yuan(m.balance),
                         yuan(m.spent), QString()});
            }
        }

        // Stock-ins of the year.
        {
            Inserter sup(QStringLiteral("Supplier"), {"SupplierID", "SupplierName", "phone", "linkmanname"});
            QStringList suppliers;
            for (int i = 0; i < 12; ++i) {
                suppliers << keys.at(setUp);
                sup.row({suppliers.last(), QStringLiteral("供应商%1").arg(i + 1),
                         QStringLiteral("0571-%1").arg(rng.bounded(10000000), 7, 10, QLatin1Char('0')),
                         personName(rng)});
            }
            Inserter doc(QStringLiteral("WareIn"),
                         {"WareInID", "InTime", "thejb", "createname", "theDesc", "theCode", "SupplierID", "sumMoney"});
            Inserter dl(QStringLiteral("WareInList"),
                        {"WareInListID", "WareInID", "wareID", "num", "Price", "theMoney", "wareDesc", "SupplierID"});
            for (int i = 0; i < size.stockIns; ++i) {
                // Stock-ins are spread evenly over the span: 6 over 7 days fall on days 0 to 5.
                const QDate day = firstDay.addDays(qint64(i) * size.days / std::max(1, size.stockIns));
                const QDateTime at(day, QTime(10, rng.bounded(60)));
                const QString id = keys.at(at);
                const QString supplier = suppliers[rng.bounded(suppliers.size())];
                qint64 sum = 0;
                // Four to twelve lines, each of 6 to 60 units in steps of 6, at the purchase
                // price.
                const int count = 4 + rng.bounded(9);
                for (int l = 0; l < count; ++l) {
                    const Goods &g = goods[rng.bounded(goods.size())];
                    const int num = 6 * (1 + rng.bounded(10));
                    sum += g.procure * num;
                    dl.row({keys.at(at), id, g.id, num, yuan(g.procure), yuan(g.procure * num), QString(), supplier});
                }
                // Dated at midnight, with the document total summed from its lines.
                doc.row({id, day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")), cashiers[0], cashiers[0], QString(),
                         numbers.next(QStringLiteral("In"), day), supplier, yuan(sum)});
            }
        }

        // Cashier reconciliations, reservations and the operation log.
        {
            Inserter rec(QStringLiteral("Shouyininfo"), {"theid", "theDate", "ShouyinName", "theMoney"});
            // One reconciliation per night, at 02:30 after each day except the last, with cashiers
            // taking turns.
            for (int d = 0; d + 1 < size.days; ++d) {
                const QDateTime at(firstDay.addDays(d + 1), QTime(2, 30));
                rec.row({keys.at(at), dbText(at), cashiers[d % 7], yuan(100000 + rng.bounded(2000000))});
            }
            Inserter res(QStringLiteral("Reservation"),
                         {"ReservationID", "ReservationTime", "CustomerName", "CustomerPhone", "CustomerNum",
                          "startTime", "endtime", "HouseAssortID", "HouseID", "operatorname", "Description", "state"});
            // Two reservations per day, starting between 19:00 and 21:00 and lasting three hours,
            // each made a day ahead; one in five has state −1.
            for (int i = 0; i < size.days * 2; ++i) {
                const QDate day = firstDay.addDays(i / 2);
                const QDateTime start(day, QTime(19 + rng.bounded(3), 0));
                const Room &r = rooms[rng.bounded(rooms.size())];
                res.row({keys.at(start.addDays(-1)), dbText(start.addDays(-1)), personName(rng),
                         QStringLiteral("137%1").arg(rng.bounded(100000000), 8, 10, QLatin1Char('0')), 6, dbText(start),
                         dbText(start.addSecs(3 * 3600)), typeIds[r.type], r.id, cashiers[0], QString(),
                         rng.bounded(5) == 0 ? -1 : 0});
            }
            Inserter log(QStringLiteral("s_log"),
                         {"logid", "Logdate", "theOperator", "theModel", "theDoName", "Dotype", "dook", "theContent"});
            const char *const actions[][3] = {{"前台营业", "开单", "新增"},     {"前台营业", "结帐", "修改"},
                                              {"前台营业", "增加消费", "新增"}, {"库存管理", "商品进货", "新增"},
                                              {"会员管理", "储卡充值", "新增"}, {"系统管理", "登录", "其它"}};
            // Log rows are spread evenly over the span, so each day gets its share.
            for (int i = 0; i < size.logRows; ++i) {
                QDateTime at(firstDay.addDays(qint64(i) * size.days / std::max(1, size.logRows)),
                             QTime(11 + rng.bounded(13), rng.bounded(60)));
                const auto &a = actions[rng.bounded(6)];
                log.row({keys.at(at), dbText(at), cashiers[rng.bounded(7)], QString::fromUtf8(a[0]),
                         QString::fromUtf8(a[1]), QString::fromUtf8(a[2]), QStringLiteral("成功"),
                         QStringLiteral("单号 %1").arg(i)});
            }
        }

        // Serial counters carry on after the generated numbers.
        for (const QString &kind : numbers.kinds())
            DbAccess::ExecuteSQL(QStringLiteral("insert or replace into pSetup (setupname, setupvalue) values (?, ?)"),
                                 {QStringLiteral("NextNo_") + kind, numbers.last(kind)});

        // Commits only once every table has been written.
        DbConnection::CommitTrans();
    } catch (...) {
        // Any failure drops everything written, restores the cache setting and passes the
        // exception on.
        DbConnection::RollbackTrans();
        DbAccess::ExecuteSQL(QStringLiteral("pragma cache_size = ") + oldCache);
        throw;
    }
    // The cache setting is restored after success as well.
    DbAccess::ExecuteSQL(QStringLiteral("pragma cache_size = ") + oldCache);
    return fig;
}

namespace {

// Bump when the generator writes different rows, so old cached files go stale.
constexpr int GeneratorVersion = 1;

// Names a cached year by the first 16 hex digits of a SHA-1 over the generator version, every size
// field, the last day and the text of both SQL resources, so a changed schema or delivered data
// gives a new file.
QString sizeKey(const BusyYearSize &s, const QDate &lastDay)
{
    const QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14 %15 %16 %17")
                             .arg(GeneratorVersion)
                             .arg(s.days)
                             .arg(s.bills)
                             .arg(s.billLines)
                             .arg(s.openBills)
                             .arg(s.counterSales)
                             .arg(s.counterLines)
                             .arg(s.rooms)
                             .arg(s.roomTypes)
                             .arg(s.goods)
                             .arg(s.goodsTypes)
                             .arg(s.members)
                             .arg(s.topUps)
                             .arg(s.stockIns)
                             .arg(s.logRows)
                             .arg(s.seed)
                             .arg(lastDay.toString(Qt::ISODate));
    // The schema files are part of the hash; a file that cannot be opened adds no bytes.
    QFile schema(QStringLiteral(":/db/schema.sql"));
    QFile delivered(QStringLiteral(":/db/delivered.sql"));
    schema.open(QIODevice::ReadOnly);
    delivered.open(QIODevice::ReadOnly);
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8() + schema.readAll() + delivered.readAll(), QCryptographicHash::Sha1)
            .toHex()
            .left(16));
}

} // namespace

// The cache folder is fixed when the program is built.
QString busyYearFolder()
{
    return QStringLiteral(QEL_BUSYYEAR_DIR);
}

// Returns the cached database for this size, building it first when no file of that name exists.
QString busyYearFile(const BusyYearSize &size, const QString &folder)
{
    // The same default as fillBusyYear, fixed once here so that the name and the rows agree even
    // across midnight.
    const QDate lastDay = size.lastDay.isValid() ? size.lastDay : QDate::currentDate();
    if (!QDir().mkpath(folder))
        throw DbError::failed(-1, QStringLiteral("cannot make the folder of the cached years: ") + folder);
    // One file per key in the cache folder, ending in ".db".
    const QString file = QDir(folder).filePath(sizeKey(size, lastDay) + QStringLiteral(".db"));
    if (QFile::exists(file))
        return file;

    // Built in a folder of its own, then renamed in: two test programs
    // building the same year at once never see half a file. Without that
    // folder the year would land in the current folder, so it is an error.
    QTemporaryDir building(folder + QStringLiteral("/build-XXXXXX"));
    // Without this check the year would be built into a relative folder.
    if (!building.isValid())
        throw DbError::failed(
            -1, QStringLiteral("cannot build the busy year in %1: %2").arg(folder, building.errorString()));
    // The database is made under Data, which is where the rename below takes it from.
    QDir(building.path()).mkpath(QStringLiteral("Data"));
    {
        // Opened only to create the database and make its connection the current one; DbConnection
        // keeps using it by name.
        DbLinkComponent link;
        if (!link.open(building.path()))
            throw DbError::failed(-1, QStringLiteral("cannot create the busy year: ") + link.lastError());
        DbConnection::setConnection(link.connectionName());
    }
    // The copy carries the fixed day into fillBusyYear.
    BusyYearSize fixed = size;
    fixed.lastDay = lastDay;
    try {
        fillBusyYear(fixed);
        // Moves the write-ahead log into the main file, so that the single .db file moved below
        // holds every row.
        DbAccess::ExecuteSQL(QStringLiteral("pragma wal_checkpoint(truncate)"));
    } catch (...) {
        // The connection is closed on failure too, before the temporary folder is removed.
        DbConnection::closeDB();
        throw;
    }
    DbConnection::closeDB();
    // A file already there is the same year, built meanwhile by another test.
    if (!QFile::rename(QDir(building.path()).filePath(QStringLiteral("Data/dat.db")), file) && !QFile::exists(file))
        throw DbError::failed(-1, QStringLiteral("cannot move the busy year to ") + file);
    return file;
}

// Puts a cached busy year in place of the program folder's database and reopens it; the year is
// built first if it is not yet cached.
void installBusyYear(const QString &programDir, const BusyYearSize &size)
{
    const QString source = busyYearFile(size);
    // The open database is closed before its file is replaced.
    DbConnection::closeDB();
    const QString target = QDir(programDir).filePath(QStringLiteral("Data/dat.db"));
    // Old -wal and -shm files are removed too, so none can be applied to the copied file.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(target + suffix);
    if (!QFile::copy(source, target))
        throw DbError::failed(-1, QStringLiteral("cannot copy the busy year to ") + target);
    // Owner read and write, so the program can write to its copy whatever rights the cached file
    // has.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // The database is reopened from the copied file.
    if (!DbLinkComponent::OpenDB())
        throw DbError::failed(-1, QStringLiteral("the busy year does not open"));
}

} // namespace TestSupport
