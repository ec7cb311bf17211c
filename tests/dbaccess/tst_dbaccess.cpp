/*
 * Exercises the database layer: reading cells into typed values and texts, making keys and serial
 * numbers, raising errors as Failure::Raised with boxes shown only through ErrorTrap,
 * transactions, and DbLinkComponent's creating, opening and refusing of database files. init makes
 * a fresh ProgramDir and checks the program's connection is open; cleanup resets the clock and
 * checks the connection is closed once the ProgramDir goes. Lock contention is made either by
 * OtherWriter, a thread holding a write transaction on its own connection, or by starting this
 * same executable with "--second-program". main routes that run to secondProgram, so two processes
 * share one file. Those processes report through flag files in the folder and through lines
 * printed on standard output.
 */
#include "AppState.h"
#include "Clock.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "DbLinkComponent.h"
#include "DbValues.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "IniFile.h"
#include "Money.h"
#include "NewID.h"
#include "RecordSet.h"
#include "Result.h"
#include "SerialNumbers.h"
#include "SettingsStore.h"
#include "StoredFigure.h"
#include "TestSupport.h"
#include "Utils.h"
#include "WriteLock.h"
#include "frmDbLink.h"
#include "frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>

using namespace DbAccess;
using TestSupport::MessageRecorder;
using TestSupport::ProgramDir;

namespace {

// A small table of every declared kind the program uses.
void createKindsTable()
{
    // One column per declared type the program uses. The type names drive fieldKindFromDeclType,
    // and the ID key compares without case.
    ExecuteSQL(QStringLiteral(
        "create table TstKinds (ID varchar(20) primary key COLLATE NOCASE, cur CURRENCY, dt DATETIME, txt TEXT COLLATE "
        "NOCASE,"
        " sng SINGLE, i INTEGER, d DOUBLE, n NUMERIC, si SMALLINT, b BIT, m MEMO, tiny BYTE, pic BLOB)"));
}

// Four wares keyed without case. "O'Neil" tests quoting in keys and values. Prices 12.5, 5, 8 and
// 3 make exactly two rows (W2 and W4) cheaper than 8, which the filter and UpdateTable tests rely
// on.
void createWareTable()
{
    ExecuteSQL(QStringLiteral("create table TstWare (WareID varchar(20) primary key COLLATE NOCASE,"
                              " WareName TEXT COLLATE NOCASE, Price CURRENCY)"));
    const char *rows[][3] = {
        {"W1", "啤酒", "12.5"}, {"W2", "可乐", "5"}, {"O'Neil", "O'Neil's nuts", "8"}, {"W4", "瓜子", "3"}};
    // Text comes in as UTF-8 for the Chinese names; prices are bound as doubles.
    for (const auto &r : rows)
        ExecuteSQL(QStringLiteral("insert into TstWare values (?,?,?)"),
                   {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromLatin1(r[2]).toDouble()});
}

// A key is the eight-digit date, a dash and the six-digit time, 15 characters, then the counter.
// For "20240701-09000001", mid(15) is "01", giving 1.
int counterOf(const QString &key)
{
    return key.mid(15).toInt();
}

// Another program on the same file: holds a write transaction for holdMs.
struct OtherWriter
{
    // Fulfilled once the thread holds the write lock, or once it failed to open, so the
    // constructor never returns before the lock is taken.
    std::promise<void> locked;
    std::thread thread;

    OtherWriter(const QString &file, int holdMs)
    {
        // The future is taken before the thread starts, so set_value cannot run ahead of it.
        std::future<void> ready = locked.get_future();
        thread = std::thread([this, file, holdMs] {
            const QString name = QStringLiteral("other_program");
            {
                // The connection is made, used and removed on this thread alone, as Qt requires,
                // under a name no other connection uses.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                if (db.open()) {
                    QSqlQuery q(db);
                    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write.
                    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                    // The row this writer adds shows up later as 'OTHER' once it commits.
                    q.exec(QStringLiteral("insert into TstWare values ('OTHER','other',1)"));
                    locked.set_value();
                    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                    q.exec(QStringLiteral("COMMIT"));
                } else {
                    // Set on failure too, so a file that cannot be opened does not leave the
                    // constructor waiting forever.
                    locked.set_value();
                }
            }
            // Called after the block ends, so no QSqlDatabase or query still refers to the
            // connection when it is removed.
            QSqlDatabase::removeDatabase(name);
        });
        // Blocks the calling thread until the other writer holds the lock (or gave up).
        ready.wait();
    }
    // Joining means leaving the scope waits for the other writer's commit and the removal of its
    // connection.
    ~OtherWriter() { thread.join(); }
};

// The login opening the database of this program folder, which must be
// refused: the fixed box and the connection of before still current. The
// box's details (which file, what is wrong) come back for the caller.
void openRefused(const QString &folder, QString *details)
{
    // Catches the login's box.
    MessageRecorder rec;
    const QString before = DbConnection::connectionName();
    // AppPath is restored below before any check, because a failing QVERIFY returns from this
    // helper at once.
    const QString appPath = AppState::AppPath;
    AppState::AppPath = folder;
    // The login's own open, which shows the box.
    const bool opened = frmLogin::openDatabase();
    // The database layer itself shows nothing and hands the reason back.
    MessageRecorder quiet;
    // The layer's open of the same folder, which must fail and hand back the same reason.
    const Result<void> again = DbLinkComponent::OpenDB();
    // AppPath goes back before any verification, so a failure cannot leave the test on the wrong
    // folder.
    AppState::AppPath = appPath;
    QVERIFY(!opened);
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("没能打开系统的数据库，请检查您的数据库配置是否正确！")});
    QCOMPARE(rec.shown.at(0).icon, QMessageBox::Critical);
    // The box is titled with the program's title.
    QCOMPARE(rec.shown.at(0).caption, AppState::AppTitle);
    // A refused open keeps the connection that was current before.
    QCOMPARE(DbConnection::connectionName(), before);
    *details = rec.shown.at(0).details;
    QVERIFY(!again);
    QVERIFY(quiet.shown.isEmpty());
    // The login's details are the layer's failure text unchanged.
    QCOMPARE(again.failure().text(), *details);
}

} // namespace

class TestDbAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sqlOrdersChineseByPinyin_data();
    void sqlOrdersChineseByPinyin();

    void fieldKindFromDeclType_data();
    void fieldKindFromDeclType();
    void getFieldValue_data();
    void getFieldValue();
    void computedColumns();
    void typedReaders();
    void storedFigures_data();
    void storedFigures();

    void newIdCountersAndWrap();
    void newIdNeverRepeatsWithinASecond();
    void newIdMovesAStoppedClockOn();
    void newIdRealClockUnique();

    void replaceQuoteAndKeyId_data();
    void replaceQuoteAndKeyId();

    void deleteByKeyWithQuote();
    void deleteByKeyMissingTable();
    void getFirstValue();
    void getRecordSetError();
    void recordSetNavigationAndFilter();
    void executeSqlRaises();
    void waitForTheLockShowsTheWaitCursor_data();
    void waitForTheLockShowsTheWaitCursor();
    void engineErrorsReadChinese_data();
    void engineErrorsReadChinese();
    void engineTextPerCode_data();
    void engineTextPerCode();
    void insertRowAndUpdateTable();
    void blobToAndFromFile();

    void transactions();
    void failWriteAtCountsOnlyWrites_data();
    void failWriteAtCountsOnlyWrites();

    void linkCreatesMissingDatabase();
    void linkRemovesHalfMadeDatabase();
    void linkAddsTablesAnOlderDatabaseLacks();
    void linkRefusesGarbage();
    void linkRefusesDamagedDatabase();
    void storedDateTimes_data();
    void storedDateTimes();
    void fieldsByName();
    void linkUsesConfiguredFile();
    void linkRefusesMissingConfiguredFile();
    void linkRefusesForeignDatabase();
    void databaseFileUnderAnyName_data();
    void databaseFileUnderAnyName();
    void linkUnwritableFolder();
    void setupWindowSavesChoice();
    void reopenKeepsData();

    void waitsForAnotherWriter();
    void givesUpAfterBusyTimeout();
    void secondProgramWaitsForUs();
    void weWaitForSecondProgram();
    void newIdPassesOverAnotherProgramsKeys_data();
    void newIdPassesOverAnotherProgramsKeys();
    void twoProgramsMakeKeysInTheSameSeconds();
    void newIdKeysOfStationsWhoseClocksDiffer_data();
    void newIdKeysOfStationsWhoseClocksDiffer();
    void newIdInsideATransactionFailsWithIt();
    void workAfterCommit();

private:
    // The program folder of the running test, with its database; made in init, removed in cleanup.
    std::unique_ptr<ProgramDir> m_dir;
};

// Each test starts on a fresh folder whose database must already be open.
void TestDbAccess::init()
{
    m_dir = std::make_unique<ProgramDir>();
    QVERIFY(DbConnection::isOpen());
}

// "ORDER BY ... COLLATE PINYIN" on the program's connection, also after it
// was opened again.
void TestDbAccess::sqlOrdersChineseByPinyin_data()
{
    // reopened selects whether the connection is opened again before the query.
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ordered");
    QTest::newRow("drinks") << false << QStringList{"青岛啤酒", "雪碧", "可乐"}
                            << QStringList{"可乐", "青岛啤酒", "雪碧"};
    // The second row reopens first, so PINYIN must be available on every open, not only on the
    // first.
    QTest::newRow("after reopening") << true << QStringList{"张三", "李四", "王五", "汪洋"}
                                     << QStringList{"李四", "汪洋", "王五", "张三"};
}

void TestDbAccess::sqlOrdersChineseByPinyin()
{
    QFETCH(bool, reopened);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ordered);
    if (reopened)
        QVERIFY(DbLinkComponent::reopenDB());
    ExecuteSQL(QStringLiteral("CREATE TABLE TstNames (Name TEXT COLLATE NOCASE)"));
    for (const QString &n : names)
        ExecuteSQL(QStringLiteral("INSERT INTO TstNames VALUES (?)"), {n});
    // COLLATE PINYIN in the ORDER BY overrides the column's NOCASE collation for the sort.
    RecordSet rs = query(QStringLiteral("SELECT Name FROM TstNames ORDER BY Name COLLATE PINYIN"));
    QStringList got;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        got << rs.text(QStringLiteral("Name"));
    QCOMPARE(got, ordered);
}

void TestDbAccess::cleanup()
{
    // Tests that stop or fake the clock leave it set; it is reset before the next test.
    Clock::reset();
    m_dir.reset();
    // Removing the ProgramDir must leave the program without an open connection.
    QVERIFY(!DbConnection::isOpen());
}

void TestDbAccess::fieldKindFromDeclType_data()
{
    QTest::addColumn<QString>("decl");
    QTest::addColumn<int>("kind");
    // Each declared type and the kind it must map to. Matching ignores case ("int", "money") and
    // size parameters ("DECIMAL(18,4)", "VARCHAR(50)"), and an empty type is Unknown.
    const struct
    {
        const char *decl;
        FieldKind kind;
    } cases[] = {
        {"INTEGER", FieldKind::Integer},   {"int", FieldKind::Integer},
        {"LONG", FieldKind::Integer},      {"SMALLINT", FieldKind::SmallInt},
        {"DOUBLE", FieldKind::Double},     {"REAL", FieldKind::Double},
        {"CURRENCY", FieldKind::Currency}, {"money", FieldKind::Currency},
        {"NUMERIC", FieldKind::Numeric},   {"DECIMAL(18,4)", FieldKind::Numeric},
        {"DATETIME", FieldKind::Date},     {"DATE", FieldKind::Date},
        {"SINGLE", FieldKind::Single},     {"FLOAT4", FieldKind::Single},
        {"BYTE", FieldKind::Byte},         {"TINYINT", FieldKind::Byte},
        {"BIT", FieldKind::Boolean},       {"BOOLEAN", FieldKind::Boolean},
        {"TEXT", FieldKind::Text},         {"VARCHAR(50)", FieldKind::Text},
        {"char(1)", FieldKind::Text},      {"MEMO", FieldKind::Memo},
        {"BLOB", FieldKind::Binary},       {"", FieldKind::Unknown},
    };
    // QTest needs a row name, so the empty type is named "empty".
    for (const auto &c : cases)
        QTest::newRow(*c.decl ? c.decl : "empty") << QString::fromLatin1(c.decl) << int(c.kind);
}

void TestDbAccess::fieldKindFromDeclType()
{
    QFETCH(QString, decl);
    QFETCH(int, kind);
    // The slot has the same name, so the global function is reached with "::".
    QCOMPARE(int(::fieldKindFromDeclType(decl)), kind);
}

void TestDbAccess::getFieldValue_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");
    // A default QVariant binds as SQL NULL.
    const QVariant null;
    // A null reads as "0" for the number kinds, as a fixed early date for dates, and as empty text
    // for text, single, bit, memo and byte.
    QTest::newRow("null currency") << "cur" << null << "0";
    QTest::newRow("null date") << "dt" << null << "1900-01-01 01:01";
    QTest::newRow("null text") << "txt" << null << "";
    QTest::newRow("null single") << "sng" << null << "";
    QTest::newRow("null integer") << "i" << null << "0";
    QTest::newRow("null double") << "d" << null << "0";
    QTest::newRow("null numeric") << "n" << null << "0";
    QTest::newRow("null smallint") << "si" << null << "0";
    QTest::newRow("null bit") << "b" << null << "";
    QTest::newRow("null memo") << "m" << null << "";
    QTest::newRow("null byte") << "tiny" << null << "";
    QTest::newRow("currency 12.5") << "cur" << QVariant(12.5) << "12.5";
    QTest::newRow("real 3.0") << "d" << QVariant(3.0) << "3";
    // 0.1 + 0.2 is 0.30000000000000004 as a double, yet reads "0.3".
    QTest::newRow("sum noise") << "d" << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("negative") << "cur" << QVariant(-7.25) << "-7.25";
    QTest::newRow("large") << "d" << QVariant(123456789012.5) << "123456789012.5";
    // Amounts of up to four decimals, written by hand, and their neighbours
    // that are not such amounts.
    QTest::newRow("four decimals") << "cur" << QVariant(0.0001) << "0.0001";
    QTest::newRow("negative fen") << "cur" << QVariant(-0.05) << "-0.05";
    QTest::newRow("zeros inside") << "cur" << QVariant(100.0506) << "100.0506";
    QTest::newRow("whole") << "cur" << QVariant(2000.0) << "2000";
    QTest::newRow("below four decimals") << "d" << QVariant(0.00001) << "0.00001";
    QTest::newRow("five decimals") << "d" << QVariant(1.23456) << "1.23456";
    QTest::newRow("largest by hand") << "cur" << QVariant(99999999999.9999) << "99999999999.9999";
    // A third reads with 15 significant digits: "0.333333333333333".
    QTest::newRow("third") << "d" << QVariant(1.0 / 3.0) << "0.333333333333333";
    QTest::newRow("integer") << "i" << QVariant(42) << "42";
    QTest::newRow("date text kept") << "dt" << QVariant(QStringLiteral("2024-03-05 08:09:10")) << "2024-03-05 08:09:10";
    QTest::newRow("text") << "txt" << QVariant(QStringLiteral("可乐 'x'")) << "可乐 'x'";
    QTest::newRow("bit") << "b" << QVariant(1) << "1";
}

void TestDbAccess::getFieldValue()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    createKindsTable();
    // The column name is pasted into the statement; the value is bound.
    ExecuteSQL(QStringLiteral("insert into TstKinds (ID, %1) values ('k', ?)").arg(column), {stored});
    MessageRecorder rec;
    RecordSet rs = query(QStringLiteral("select * from TstKinds"));
    QVERIFY(rs.isValid());
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(column), text);
    QCOMPARE(rs.text(column.toUpper()), text); // names ignore case
    // queryValue gives the same text as the record set for the same cell.
    QCOMPARE(queryValue(QStringLiteral("select %1 from TstKinds").arg(column)), text);
    QVERIFY(rec.shown.isEmpty());
}

// Columns computed in the SELECT have no declared type, so their text comes from the value alone.
void TestDbAccess::computedColumns()
{
    MessageRecorder rec;
    RecordSet rs = query(QStringLiteral("select NULL as a, 2.5*2 as b, 7/2 as c, 'x' as d"));
    QVERIFY(rs.isValid());
    // A NULL column has no declared type: kind Unknown, empty text.
    QCOMPARE(rs.fieldKind(0), FieldKind::Unknown);
    QCOMPARE(rs.text("a"), QString());
    QCOMPARE(rs.text("b"), QStringLiteral("5"));
    // 7/2 is integer division in SQLite, giving 3.
    QCOMPARE(rs.text("c"), QStringLiteral("3"));
    QCOMPARE(rs.text("d"), QStringLiteral("x"));
    createKindsTable();
    ExecuteSQL(QStringLiteral("insert into TstKinds (ID, cur) values ('a', 1.1), ('b', 2.2)"));
    // 1.1 + 2.2 sums to 3.3000000000000003 as doubles and reads "3.3".
    QCOMPARE(queryValue(QStringLiteral("select sum(cur) from TstKinds")), QStringLiteral("3.3"));
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstKinds")), QStringLiteral("2"));
    QVERIFY(rec.shown.isEmpty());
}

// Each value as SQLite hands it back from a stored cell, and what the one
// reader of stored figures makes of it.
void TestDbAccess::storedFigures_data()
{
    // cell is an SQL expression, evaluated both directly and after storing in a CURRENCY column.
    QTest::addColumn<QString>("cell");
    // damaged cells read as 0, and stored keeps the cell's own text for the caller to show.
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("NULL") << "NULL" << false << "0"
                          << "";
    QTest::newRow("12") << "12" << false << "12"
                        << "";
    QTest::newRow("12.5") << "12.5" << false << "12.5"
                          << "";
    QTest::newRow("text 12") << "'12'" << false << "12"
                             << "";
    QTest::newRow("text -0.5") << "'-0.5'" << false << "-0.5"
                               << "";
    QTest::newRow("blanks around 12") << "' 12 '" << false << "12"
                                      << "";
    QTest::newRow("empty") << "''" << false << "0"
                           << "";
    QTest::newRow("blank") << "'  '" << false << "0"
                           << "";
    QTest::newRow("tab and new line") << "char(9, 10)" << false << "0"
                                      << "";
    // Full-width digits are not digits to the reader: damaged.
    QTest::newRow("full-width 12") << "'１２'" << true << "0"
                                   << "１２";
    QTest::newRow("comma") << "'1,2'" << true << "0"
                           << "1,2";
    QTest::newRow("letters after") << "'12abc'" << true << "0"
                                   << "12abc";
    QTest::newRow("letter O for 0") << "'12O'" << true << "0"
                                    << "12O";
    // A blob is damaged even when its bytes are digits.
    QTest::newRow("blob 12") << "CAST('12' AS BLOB)" << true << "0"
                             << "12";
    QTest::newRow("empty blob") << "X''" << true << "0"
                                << "";
    // 1e999 overflows to infinity in SQLite, which no amount can hold.
    QTest::newRow("infinity") << "1e999" << true << "0"
                              << "inf";
    QTest::newRow("minus infinity") << "-1e999" << true << "0"
                                    << "-inf";
    // A REAL is read as printed with 15 digits, to four decimals, halves to even.
    QTest::newRow("five decimals, half down to even") << "12.34565" << false << "12.3456"
                                                      << "";
    QTest::newRow("five decimals, half up to even") << "12.34575" << false << "12.3458"
                                                    << "";
    QTest::newRow("five decimals, past half") << "-0.00016" << false << "-0.0002"
                                              << "";
    QTest::newRow("far below a ten-thousandth") << "1e-20" << false << "0"
                                                << "";
    QTest::newRow("negative zero") << "-0.0" << false << "0"
                                   << "";
    QTest::newRow("0.1 + 0.2") << "0.1 + 0.2" << false << "0.3"
                               << "";
    QTest::newRow("a REAL past 1e11") << "123456789012.5" << false << "123456789012.5"
                                      << "";
    // 922337203685.4775 printed with 15 significant digits keeps only three decimals,
    // 922337203685.478, and that is the value read.
    QTest::newRow("the most a REAL keeps") << "922337203685.4775" << false << "922337203685.478"
                                           << "";
    QTest::newRow("a REAL money cannot hold") << "1e20" << true << "0"
                                              << "1e+20";
    QTest::newRow("a huge REAL") << "-1e300" << true << "0"
                                 << "-1e+300";
    // 922337203685477 is the whole part of the largest 64-bit integer, 9223372036854775807,
    // divided by 10000. One more is damaged.
    QTest::newRow("most whole yuan") << "922337203685477" << false << "922337203685477"
                                     << "";
    QTest::newRow("least whole yuan") << "-922337203685477" << false << "-922337203685477"
                                      << "";
    QTest::newRow("one whole yuan past") << "922337203685478" << true << "0"
                                         << "922337203685478";
    QTest::newRow("largest INTEGER") << "9223372036854775807" << true << "0"
                                     << "9223372036854775807";
}

void TestDbAccess::storedFigures()
{
    QFETCH(QString, cell);
    QFETCH(bool, damaged);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    // As the expression gives it, and as a money column keeps it.
    DbAccess::ExecuteSQL(QStringLiteral("CREATE TEMP TABLE cells (x CURRENCY)"));
    DbAccess::ExecuteSQL(QStringLiteral("INSERT INTO cells (x) VALUES (%1)").arg(cell));
    // Column 0 is the expression's value as computed, column 1 the same value as the table keeps
    // it; both must read alike.
    const RecordSet rs = DbAccess::query(QStringLiteral("SELECT %1, x FROM cells").arg(cell));
    // Dropped before any check, so a failed comparison cannot leave the table behind for the next
    // row's CREATE.
    DbAccess::ExecuteSQL(QStringLiteral("DROP TABLE cells"));
    for (int column = 0; column < 2; ++column) {
        const StoredFigure figure = StoredFigure::read(rs.value(column));
        QCOMPARE(figure.damaged, damaged);
        QCOMPARE(figure.value, Money::fromText(value));
        if (damaged)
            QCOMPARE(figure.stored, stored);
    }
}

// The typed readers (figure, text, dateTime, number, integer, isNull) on one row written through
// insertRow.
void TestDbAccess::typedReaders()
{
    createKindsTable();
    const QDateTime when(QDate(2024, 12, 31), QTime(23, 59, 58));
    // insertRow takes column names with values. A Money is bound as a QVariant, and
    // fromRaw(123456) reads back as 12.3456.
    insertRow(QStringLiteral("TstKinds"),
              {{QStringLiteral("ID"), QStringLiteral("k")},
               {QStringLiteral("cur"), QVariant::fromValue(Money::fromRaw(123456))},
               {QStringLiteral("dt"), when},
               {QStringLiteral("txt"), QStringLiteral(" 42.5abc")},
               {QStringLiteral("d"), 2.5}});
    RecordSet rs = query(QStringLiteral("select * from TstKinds"));
    QCOMPARE(rs.figure("cur").value, Money::fromRaw(123456));
    QCOMPARE(rs.text("cur"), QStringLiteral("12.3456"));
    QCOMPARE(rs.text("dt"), QStringLiteral("2024-12-31 23:59:58"));
    QCOMPARE(rs.dateTime("dt"), when);
    // number reads the leading figure of " 42.5abc", skipping the blank and ignoring the letters.
    QCOMPARE(rs.number("txt"), 42.5);
    QCOMPARE(rs.integer("txt"), qint64(42)); // 42.5 rounds to even
    QCOMPARE(rs.integer("d"), qint64(2));
    QCOMPARE(rs.integer("i"), qint64(0)); // null
    QCOMPARE(rs.figure("n").value, Money()); // null
    // A null cell gives an invalid date-time, not a default one.
    QVERIFY(!rs.dateTime("sng").isValid());
    QVERIFY(rs.isNull("sng"));
}

// In one second the counter runs 01 to 99 as two digits, 100 as three, then wraps to 01.
void TestDbAccess::newIdCountersAndWrap()
{
    NewID::resetKeyCounter();
    QStringList keys;
    for (int i = 0; i < 101; ++i)
        keys << NewID::GetNewID();
    for (int i = 0; i < 99; ++i) {
        // Keys 1 to 99 are 17 characters: 15 for the time and 2 for the counter.
        QCOMPARE(keys.at(i).size(), 17);
        QCOMPARE(counterOf(keys.at(i)), i + 1);
    }
    QCOMPARE(keys.at(98).right(2), QStringLiteral("99"));
    // The hundredth key is 18 characters long.
    QCOMPARE(keys.at(99).size(), 18);
    QVERIFY(keys.at(99).endsWith(QStringLiteral("100")));
    QCOMPARE(keys.at(100).right(2), QStringLiteral("01"));
    // The key's form: date, dash, time, then a two- or three-digit counter.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}\\d{2,3}$")).match(keys.at(0)).hasMatch());
    // A new run starts again at 01, and in the second the run before it made
    // its key passes over that one.
    Clock::set(QDateTime(QDate(2024, 7, 1), QTime(9, 0, 0)));
    NewID::resetKeyCounter();
    // A reset counter starts at 01 on the stopped second.
    QCOMPARE(NewID::GetNewID(), QStringLiteral("20240701-09000001"));
    NewID::resetKeyCounter();
    // The second reset does not clear what the first run used in this second.
    QCOMPARE(NewID::GetNewID(), QStringLiteral("20240701-09000002"));
}

void TestDbAccess::newIdMovesAStoppedClockOn()
{
    // A test that stops the clock and makes more than a hundred keys must
    // neither hang waiting for the next second nor repeat a key.
    const QDateTime stopped(QDate(2024, 5, 6), QTime(7, 8, 9, 250));
    // A clock stopped at 07:08:09.250.
    Clock::set(stopped);
    NewID::resetKeyCounter();
    QSet<QString> seen;
    for (int i = 0; i < 250; ++i)
        seen.insert(NewID::GetNewID());
    // 250 distinct keys: 100 in :09, 100 in :10, 50 in :11.
    QCOMPARE(seen.size(), 250);
    // The first key of the third second, proving the stopped clock was moved on twice.
    QVERIFY(seen.contains(QStringLiteral("20240506-07081101")));
    // The clock is left at the start of the last second used, with the milliseconds dropped.
    QCOMPARE(Clock::now(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 11)));
}

void TestDbAccess::newIdNeverRepeatsWithinASecond()
{
    // A fake clock whose sleep moves it forward by the time slept.
    QDateTime fake(QDate(2024, 5, 6), QTime(7, 8, 9, 500));
    int slept = 0;
    Clock::set([&fake] { return fake; },
               [&fake, &slept](int ms) {
                   slept += ms;
                   fake = fake.addMSecs(ms);
               });
    NewID::resetKeyCounter();
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(NewID::GetNewID());
    QCOMPARE(seen.size(), 100);
    // The first hundred keys fit in the second at hand without waiting.
    QCOMPARE(slept, 0);
    const QString wrapped = NewID::GetNewID();
    QVERIFY(!seen.contains(wrapped));
    // The 101st key waits out the 500 ms to 07:08:10.000 and takes that second's counter 01.
    QCOMPARE(wrapped, QStringLiteral("20240506-07081001"));
    QCOMPARE(slept, 500);

    // A wrap in a later second than the cycle's first key, but with counters
    // of that second still ahead, must not repeat them either.
    NewID::resetKeyCounter();
    seen.clear();
    // A new cycle starting at 07:08:09.000.
    fake = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 0));
    for (int i = 0; i < 50; ++i)
        seen.insert(NewID::GetNewID());
    // After 50 keys in :09 the clock moves to :10.
    fake = fake.addSecs(1);
    // The next 149 keys run the counter past 100 and around again, inside a second that already
    // holds keys of this cycle; each new key is checked against every key before it.
    for (int i = 0; i < 149; ++i) {
        const QString key = NewID::GetNewID();
        QVERIFY2(!seen.contains(key), qPrintable(key));
        seen.insert(key);
    }
}

// On the real clock, 250 keys at no more than 100 per second span at least three seconds, so the
// waits for a new second really happen.
void TestDbAccess::newIdRealClockUnique()
{
    NewID::resetKeyCounter();
    QSet<QString> seen;
    for (int i = 0; i < 250; ++i)
        seen.insert(NewID::GetNewID());
    QCOMPARE(seen.size(), 250);
}

void TestDbAccess::replaceQuoteAndKeyId_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // ReplaceQuote doubles each single quote for use in an SQL literal.
    QTest::newRow("quote doubled") << "ReplaceQuote"
                                   << "O'Neil"
                                   << "O''Neil";
    QTest::newRow("two quotes") << "ReplaceQuote"
                                << "'a'"
                                << "''a''";
    QTest::newRow("no quote") << "ReplaceQuote"
                              << "可乐"
                              << "可乐";
    // GetKeyID drops the leading K of a list key, in either case; one character or nothing gives
    // empty.
    QTest::newRow("list key") << "GetKeyID"
                              << "K20240101-12000001"
                              << "20240101-12000001";
    QTest::newRow("lower k") << "GetKeyID"
                             << "kW1"
                             << "W1";
    QTest::newRow("one char") << "GetKeyID"
                              << "K"
                              << "";
    QTest::newRow("empty") << "GetKeyID"
                           << ""
                           << "";
}

void TestDbAccess::replaceQuoteAndKeyId()
{
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, output);
    // The row's function name picks which of the two is called.
    QCOMPARE(function == QLatin1String("ReplaceQuote") ? DbValues::ReplaceQuote(input) : NewID::GetKeyID(input),
             output);
}

void TestDbAccess::deleteByKeyWithQuote()
{
    createWareTable();
    MessageRecorder rec;
    // The key containing a quote is matched exactly, and the answer is the number of rows deleted.
    QCOMPARE(DeleteByKey(QStringLiteral("TstWare"), QStringLiteral("WareID"), QStringLiteral("O'Neil")), 1);
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("3"));
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare where WareID='O''Neil'")), QStringLiteral("0"));
    // No matching row: nothing deleted, no error.
    QCOMPARE(DeleteByKey(QStringLiteral("TstWare"), QStringLiteral("WareID"), QStringLiteral("nothing")), 0);
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("3"));
    QVERIFY(rec.shown.isEmpty());
}

// A statement that cannot run is an error for the caller to show, never a
// quiet 0 that reads like "nothing to delete"; the delete shows no box itself.
void TestDbAccess::deleteByKeyMissingTable()
{
    MessageRecorder rec;
    QVERIFY_THROWS_EXCEPTION(Failure::Raised,
                             DeleteByKey(QStringLiteral("NoSuchTable"), QStringLiteral("ID"), QStringLiteral("x")));
    createWareTable();
    QVERIFY_THROWS_EXCEPTION(
        Failure::Raised, DeleteByKey(QStringLiteral("TstWare"), QStringLiteral("NoSuchColumn"), QStringLiteral("x")));
    // failWriteAt(1) makes the next write fail with DbError::FaultNumber.
    failWriteAt(1);
    try {
        DeleteByKey(QStringLiteral("TstWare"), QStringLiteral("WareID"), QStringLiteral("W1"));
        QFAIL("the failed delete answered");
    } catch (const Failure::Raised &e) {
        QCOMPARE(e.failure().number(), DbError::FaultNumber);
    }
    // Off again, so the check below reads normally.
    failWriteAt(0);
    // All four rows are still there: the failed delete removed nothing.
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("4"));
    QVERIFY(rec.shown.isEmpty());
}

void TestDbAccess::getFirstValue()
{
    createWareTable();
    MessageRecorder rec;
    // 'w1' finds W1 because WareID compares without case.
    QCOMPARE(queryValue(QStringLiteral("select WareName from TstWare where WareID=?"), {QStringLiteral("w1")}),
             QStringLiteral("啤酒"));
    // No matching row gives an empty string, not an error.
    QCOMPARE(queryValue(QStringLiteral("select WareName from TstWare where WareID='none'")), QString());
    QVERIFY(rec.shown.isEmpty());
    // The reader raises and shows nothing; the window's side shows the box.
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, queryValue(QStringLiteral("select x from NoSuchTable")));
    QVERIFY(rec.shown.isEmpty());
    // runRead answers false when the body raised, and shows the box itself.
    QVERIFY(!ErrorTrap::runRead([] { queryValue(QStringLiteral("select x from NoSuchTable")); }));
    QCOMPARE(rec.shown.size(), 1);
    // The box names the procedure and the module the reader reports under.
    QCOMPARE(rec.shown.at(0).text,
             QStringLiteral("Error 1 (数据库语句执行出错：no such table: NoSuchTable) in procedure GetFirstValue of "
                            "Module ZRmdDbAccess"));
}

// A failed query behaves like a failed queryValue: it raises and shows nothing, and the box comes
// only from ErrorTrap, with its own procedure name.
void TestDbAccess::getRecordSetError()
{
    MessageRecorder rec;
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, query(QStringLiteral("select * from NoSuchTable")));
    QVERIFY(rec.shown.isEmpty());
    QVERIFY(!ErrorTrap::runRead([] { query(QStringLiteral("select * from NoSuchTable")); }));
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(rec.shown.at(0).text,
             QStringLiteral("Error 1 (数据库语句执行出错：no such table: NoSuchTable) in procedure GetRecordSet of "
                            "Module ZRmdDbAccess"));
    // The error box has no icon, a single Ok button and the program's title.
    QCOMPARE(rec.shown.at(0).icon, QMessageBox::NoIcon);
    QCOMPARE(rec.shown.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(rec.shown.at(0).caption, AppState::AppTitle);
}

void TestDbAccess::recordSetNavigationAndFilter()
{
    createWareTable();
    RecordSet rs = query(QStringLiteral("select * from TstWare order by WareID"));
    // recordCount and fieldCount are known at once; 'warename' finds column 1 without case.
    QCOMPARE(rs.recordCount(), 4);
    QCOMPARE(rs.fieldCount(), 3);
    QCOMPARE(rs.fieldIndex(QStringLiteral("warename")), 1);
    QCOMPARE(rs.fieldKind(2), FieldKind::Currency);
    // A fresh record set stands on its first row: "O'Neil" sorts before "W1".
    QCOMPARE(rs.text("WareID"), QStringLiteral("O'Neil"));
    QStringList ids;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        ids << rs.text("wareid");
    QCOMPARE(ids, QStringList({"O'Neil", "W1", "W2", "W4"}));
    rs.moveLast();
    QCOMPARE(rs.text("WareID"), QStringLiteral("W4"));
    rs.movePrevious();
    QCOMPARE(rs.text("WareID"), QStringLiteral("W2"));
    rs.moveFirst();
    // Stepping back from the first row leaves the set at bof.
    rs.movePrevious();
    QVERIFY(rs.bof());

    // Only prices below 8 are kept: W2 at 5 and W4 at 3. O'Neil at exactly 8 and W1 at 12.5 go.
    rs.setFilter([](const RecordSet &r) { return r.figure("Price").value < Money::fromYuan(8); });
    // The filter changes recordCount and moves the current row to the first kept row.
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.text("WareID"), QStringLiteral("W2"));
    // valueAt counts rows within the filtered set: row 1, column 0 is W4.
    QCOMPARE(rs.valueAt(1, 0).toString(), QStringLiteral("W4"));
    // A filter that keeps nothing leaves an empty set at eof, reading empty text.
    rs.setFilter([](const RecordSet &) { return false; });
    QVERIFY(rs.isEmpty());
    QVERIFY(rs.eof());
    QCOMPARE(rs.text("WareID"), QString());

    // A query with no rows is still valid and still knows its three columns.
    RecordSet none = query(QStringLiteral("select * from TstWare where 1=0"));
    QVERIFY(none.isValid());
    QVERIFY(none.isEmpty());
    QVERIFY(none.eof());
    QCOMPARE(none.fieldCount(), 3);
}

void TestDbAccess::executeSqlRaises()
{
    MessageRecorder rec;
    try {
        ExecuteSQL(QStringLiteral("update NoSuchTable set a=1"));
        QFAIL("no error raised");
    } catch (const Failure::Raised &e) {
        // Number 1 with the engine's words after a fixed prefix is how a statement the engine
        // rejects is reported.
        QCOMPARE(e.failure().number(), 1);
        QCOMPARE(e.failure().description(), QStringLiteral("数据库语句执行出错：no such table: NoSuchTable"));
    }
    createWareTable();
    // A duplicate key raises too; nothing is shown in either case.
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, ExecuteSQL(QStringLiteral("insert into TstWare values ('W1','dup',1)")));
    QVERIFY(rec.shown.isEmpty());
}

// Each common failure of the engine, made for real, as the window's box
// shows it: a Chinese sentence first, the engine's detail after it.
void TestDbAccess::waitForTheLockShowsTheWaitCursor_data()
{
    // holdMs is how long the other writer keeps the lock; timeoutMs is this connection's busy
    // wait; begins is whether BeginTrans should succeed.
    QTest::addColumn<int>("holdMs"); // 0: nobody else writes
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("begins");
    QTest::newRow("free: no wait, no cursor") << 0 << 300 << true;
    QTest::newRow("other writer ends within the wait") << 150 << 5000 << true;
    // A 1500 ms hold outlasts a 200 ms wait, so the begin fails.
    QTest::newRow("other writer outlasts the wait") << 1500 << 200 << false;
}

// A save that has to wait for another station's write lock shows the wait
// cursor while it waits, and takes it down whether the lock came or not.
void TestDbAccess::waitForTheLockShowsTheWaitCursor()
{
    QFETCH(int, holdMs);
    QFETCH(int, timeoutMs);
    QFETCH(bool, begins);
    createWareTable();
    QSqlDatabase db = DbConnection::DbConnection();
    // The row's wait is set on the program's own connection.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(timeoutMs)));
    QList<Qt::CursorShape> whileWaiting;
    // The observer is called while the connection waits for the lock; it records the cursor
    // showing then.
    DbConnection::setBusyWaitObserver([&] {
        const QCursor *c = QGuiApplication::overrideCursor();
        whileWaiting << (c ? c->shape() : Qt::ArrowCursor);
    });
    std::unique_ptr<OtherWriter> other;
    // OtherWriter's constructor returns only once it holds the lock, so the begin below really
    // meets it.
    if (holdMs > 0)
        other = std::make_unique<OtherWriter>(db.databaseName(), holdMs);
    QElapsedTimer clock;
    clock.start();
    bool began = false;
    int code = 0;
    try {
        // Only the wait matters, so a successful begin is rolled back at once.
        DbConnection::BeginTrans();
        began = true;
        DbConnection::RollbackTrans();
    } catch (const Failure::Raised &e) {
        code = e.failure().number();
    }
    const qint64 waited = clock.elapsed();
    // Joins the other writer after the time is taken, so its remaining hold is not counted.
    other.reset();
    DbConnection::setBusyWaitObserver({});
    QCOMPARE(began, begins);
    if (holdMs == 0)
        QVERIFY(whileWaiting.isEmpty());
    else
        QCOMPARE(whileWaiting, QList<Qt::CursorShape>{Qt::WaitCursor});
    if (!begins) {
        // 5 is SQLite's busy code.
        QCOMPARE(code, 5);
        // The begin gave up only after waiting the whole timeout.
        QVERIFY2(waited >= timeoutMs, qPrintable(QString::number(waited)));
    }
    // The wait cursor is gone whether the lock came or not.
    QVERIFY(!QGuiApplication::overrideCursor());
    // Other statements keep the plain timeout.
    QCOMPARE(queryValue(QStringLiteral("PRAGMA busy_timeout")), QString::number(timeoutMs));
}

void TestDbAccess::engineErrorsReadChinese_data()
{
    // kind selects how the failure is made; box is the whole text expected in the window's box.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box");
    // 1555 and 1299 are SQLite's extended codes for a primary key and a not-null constraint.
    QTest::newRow("duplicate key") << "duplicate"
                                   << "Error 1555 (数据重复，已有相同编号的记录) in procedure "
                                      "SaveData of Form frmProbe";
    QTest::newRow("no such table") << "table"
                                   << "Error 1 (数据库语句执行出错：no such table: NoSuchTable) in procedure SaveData "
                                      "of Form frmProbe";
    QTest::newRow("disk full") << "full"
                               << "Error 13 (磁盘已满，数据没有写入) in procedure SaveData "
                                  "of Form frmProbe";
    QTest::newRow("read-only") << "readonly"
                               << "Error 8 (数据库文件是只读的，不能写入) in "
                                  "procedure SaveData of Form frmProbe";
    QTest::newRow("another station writing")
        << "busy"
        << "Error 5 (另一个站点正在保存数据，请稍后重试) in procedure SaveData of Form frmProbe";
    QTest::newRow("not null") << "notnull"
                              << "Error 1299 (必填的数据为空) in procedure "
                                 "SaveData of Form frmProbe";
}

void TestDbAccess::engineErrorsReadChinese()
{
    QFETCH(QString, kind);
    QFETCH(QString, box);
    createWareTable();
    QSqlDatabase db = DbConnection::DbConnection();
    QSqlQuery setup(db);
    std::unique_ptr<QSqlDatabase> other;
    // A new row, W9, which only fails when the kind's setup makes it fail.
    QString sql = QStringLiteral("insert into TstWare values ('W9','茶',1)");
    if (kind == QLatin1String("duplicate")) {
        // 'w1' duplicates W1 under the key's NOCASE collation.
        sql = QStringLiteral("insert into TstWare values ('w1','茶',1)");
    } else if (kind == QLatin1String("table")) {
        sql = QStringLiteral("update NoSuchTable set a=1");
    } else if (kind == QLatin1String("full")) {
        // The page limit is set to the current page count, so the file cannot grow.
        QVERIFY(setup.exec(QStringLiteral("PRAGMA page_count")) && setup.next());
        const int pages = setup.value(0).toInt();
        QVERIFY(setup.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        // A 200000-byte zeroblob needs new pages, so the insert fails as a full disk.
        sql = QStringLiteral("insert into TstWare values ('W9', zeroblob(200000), 1)");
    } else if (kind == QLatin1String("readonly")) {
        // query_only turns every write on this connection into a read-only failure.
        QVERIFY(setup.exec(QStringLiteral("PRAGMA query_only = 1")));
    } else if (kind == QLatin1String("busy")) {
        // A 50 ms wait makes our write give up quickly against the other connection's lock.
        QVERIFY(setup.exec(QStringLiteral("PRAGMA busy_timeout = 50")));
        other = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other"));
        other->setDatabaseName(db.databaseName());
        QVERIFY(other->open());
        QSqlQuery hold(*other);
        // The query object ends with this block, but the connection's transaction stays open and
        // keeps the lock until the ROLLBACK below.
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
    } else if (kind == QLatin1String("notnull")) {
        ExecuteSQL(QStringLiteral("create table TstNeed (ID text primary key, Name text not null)"));
        sql = QStringLiteral("insert into TstNeed (ID) values ('a')");
    }
    MessageRecorder rec;
    try {
        ExecuteSQL(sql);
        QFAIL("no error raised");
    } catch (const Failure::Raised &e) {
        // ErrorTrap::show builds the box from the number, the description, the procedure and the
        // form, as a window's handler would.
        ErrorTrap::show(Failure::error(e.failure().number(), e.failure().description(), QStringLiteral("SaveData"),
                                       QStringLiteral("frmProbe"), ErrorText::ErrorPlace::Form));
    }
    // Switched off whatever the row was, so the connection goes back to writing.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 0"));
    if (other) {
        // Releases the other connection's lock, then closes and removes it, with the handle reset
        // before removeDatabase.
        QSqlQuery(*other).exec(QStringLiteral("ROLLBACK"));
        other->close();
        other.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(rec.shown.at(0).text, box);
}

void TestDbAccess::engineTextPerCode_data()
{
    // The extended codes used: 517 busy snapshot, 6 locked, 2067 unique, 275 check, 1811 trigger,
    // 13 full, 11 corrupt, 14 cannot open, 1 statement error, 12 a code with no text of its own.
    QTest::addColumn<int>("code"); // the engine's extended result code
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("shown");
    // When true, the engine's code and words must also be written as a warning.
    QTest::addColumn<bool>("toStandardError"); // the engine's words written there
    // Every failure with a Chinese text shows it alone.
    QTest::newRow("busy") << 5 << "database is locked"
                          << "另一个站点正在保存数据，请稍后重试" << true;
    QTest::newRow("busy, snapshot") << 517 << "database is locked"
                                    << "另一个站点正在保存数据，请稍后重试" << true;
    QTest::newRow("locked table") << 6 << "database table is locked"
                                  << "另一个站点正在保存数据，请稍后重试" << true;
    QTest::newRow("unique") << 2067 << "UNIQUE constraint failed: Member.MemberCode"
                            << "数据重复，已有相同编号的记录" << true;
    QTest::newRow("check constraint") << 275 << "CHECK constraint failed: x"
                                      << "数据超出允许的范围" << true;
    // A trigger's own words, given by whoever wrote it, are kept.
    QTest::newRow("trigger's abort") << 1811 << "不许删除"
                                     << "数据不符合数据库的约束：不许删除" << false;
    QTest::newRow("disk full") << 13 << "database or disk is full"
                               << "磁盘已满，数据没有写入" << true;
    QTest::newRow("damaged file") << 11 << "database disk image is malformed"
                                  << "数据库文件已损坏" << true;
    QTest::newRow("cannot open") << 14 << "unable to open database file"
                                 << "不能打开数据库文件" << true;
    // Words of a lone blank still get the busy text, with no warning.
    QTest::newRow("busy without words") << 5 << " "
                                        << "另一个站点正在保存数据，请稍后重试" << false;
    // No Chinese text names a statement's own fault or an unknown failure:
    // the engine's words are the detail.
    QTest::newRow("no such table") << 1 << "no such table: Nosuch"
                                   << "数据库语句执行出错：no such table: Nosuch" << false;
    QTest::newRow("syntax") << 1 << "near \"selec\": syntax error"
                            << "数据库语句执行出错：near \"selec\": syntax error" << false;
    QTest::newRow("unknown code") << 12 << "unknown operation"
                                  << "数据库出错：unknown operation" << false;
    // With no words, an unknown code shows the bare prefix.
    QTest::newRow("unknown code without words") << 12 << ""
                                                << "数据库出错" << false;
}

void TestDbAccess::engineTextPerCode()
{
    QFETCH(int, code);
    QFETCH(QString, engine);
    QFETCH(QString, shown);
    QFETCH(bool, toStandardError);
    // Registers the exact warning expected; QTest reports a registered message that never came.
    if (toStandardError)
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("database error %1: %2").arg(code).arg(engine.trimmed())));
    QCOMPARE(DbErrorText::describeEngineError(code, engine), shown);
}

void TestDbAccess::insertRowAndUpdateTable()
{
    createWareTable();
    // The set and where clauses share one parameter list, in order: 1.5 goes to the set, 8.0 to
    // the where. Two rows are below 8.
    QCOMPARE(
        UpdateTable(QStringLiteral("TstWare"), QStringLiteral("Price=Price+?"), QStringLiteral("Price<?"), {1.5, 8.0}),
        qint64(2));
    // W2 went from 5 to 6.5.
    QCOMPARE(queryValue(QStringLiteral("select Price from TstWare where WareID='W2'")), QStringLiteral("6.5"));
    // ExecuteSQL answers the number of rows changed.
    QCOMPARE(ExecuteSQL(QStringLiteral("delete from TstWare")), qint64(4));
}

void TestDbAccess::blobToAndFromFile()
{
    createKindsTable();
    ExecuteSQL(QStringLiteral("insert into TstKinds (ID) values ('p')"));
    // 3000 bytes with every byte value in them: i * 7 truncated to a char.
    QByteArray photo(3000, '\0');
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char(i * 7);
    const QString in = m_dir->file(QStringLiteral("in.jpg"));
    const QString out = m_dir->file(QStringLiteral("temp.db"));
    {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(photo);
    }
    {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Old content is written to the target first, so the exact equality below shows the read
        // replaced the file rather than leaving bytes behind.
        f.write("old content that is longer than nothing");
    }
    MessageRecorder rec;
    WriteDataToDB(QStringLiteral("TstKinds"), QStringLiteral("pic"), QStringLiteral("ID"), QStringLiteral("p"), in);
    ReadDataDB(QStringLiteral("TstKinds"), QStringLiteral("pic"), QStringLiteral("ID"), QStringLiteral("p"), out);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), photo);

    // A failure raises under its procedure and shows nothing; the window's
    // box names the procedure as the database module does.
    const auto failure = [](const std::function<void()> &body) {
        try {
            body();
        } catch (const Failure::Raised &e) {
            return e.failure().readProcedure();
        }
        return QStringLiteral("no error");
    };
    // A missing source file fails under WriteDataToDB.
    QCOMPARE(failure([&] {
                 WriteDataToDB(QStringLiteral("TstKinds"), QStringLiteral("pic"), QStringLiteral("ID"),
                               QStringLiteral("p"), m_dir->file(QStringLiteral("missing.jpg")));
             }),
             QStringLiteral("WriteDataToDB"));
    // A key with no row fails under ReadDataDB.
    QCOMPARE(failure([&] {
                 ReadDataDB(QStringLiteral("TstKinds"), QStringLiteral("pic"), QStringLiteral("ID"),
                            QStringLiteral("none"), out);
             }),
             QStringLiteral("ReadDataDB"));
    QVERIFY(rec.shown.isEmpty());
    // Only through ErrorTrap does a box appear: number -1 and the missing key.
    QVERIFY(!ErrorTrap::runRead([&] {
        ReadDataDB(QStringLiteral("TstKinds"), QStringLiteral("pic"), QStringLiteral("ID"), QStringLiteral("none"),
                   out);
    }));
    QCOMPARE(
        rec.texts(),
        QStringList{QStringLiteral("Error -1 (没有找到记录 none) in procedure ReadDataDB of Module ZRmdDbAccess")});
}

void TestDbAccess::failWriteAtCountsOnlyWrites_data()
{
    // failAt N makes the N-th counted write fail, 0 is off, 9 is past the four writes. left is
    // what the table holds at the end.
    QTest::addColumn<int>("failAt");
    QTest::addColumn<QStringList>("left"); // names left in TstWare after the run
    // Off: W1 and W2 at the start, W3 inserted, W2 deleted, W5 replaced in.
    QTest::newRow("off") << 0 << QStringList{"W1", "W3", "W5"};
    // The insert fails, so W3 is missing.
    QTest::newRow("first write: the insert") << 1 << QStringList{"W1", "W5"};
    // The update changes no key, so its failure leaves the same names as off.
    QTest::newRow("second write: the update") << 2 << QStringList{"W1", "W3", "W5"};
    // The delete fails, so W2 stays.
    QTest::newRow("third write: the delete") << 3 << QStringList{"W1", "W2", "W3", "W5"};
    // The replace fails, so W5 is missing.
    QTest::newRow("fourth write: the replace") << 4 << QStringList{"W1", "W3"};
    QTest::newRow("beyond the last write") << 9 << QStringList{"W1", "W3", "W5"};
}

void TestDbAccess::failWriteAtCountsOnlyWrites()
{
    QFETCH(int, failAt);
    QFETCH(QStringList, left);
    ExecuteSQL(QStringLiteral("create table TstWare (WareID TEXT primary key, n INTEGER)"));
    // Setup runs before failWriteAt, so this insert is not among the four counted writes.
    ExecuteSQL(QStringLiteral("insert into TstWare values ('W1', 1), ('W2', 2)"));
    failWriteAt(failAt);
    QStringList failedAt;
    // Each statement runs on its own, so a failure stops only itself;
    // reads and schema statements are not counted.
    const auto step = [&](const std::function<void()> &run) {
        try {
            run();
        } catch (const Failure::Raised &e) {
            QCOMPARE(e.failure().number(), DbError::FaultNumber);
            // writeCount at the failure equals failAt, so the write that failed is counted.
            failedAt << QString::number(writeCount());
        }
    };
    step([] { query(QStringLiteral("select * from TstWare")); });
    step([] { insertRow(QStringLiteral("TstWare"), {{QStringLiteral("WareID"), QStringLiteral("W3")}}); });
    step([] { queryValue(QStringLiteral("select count(*) from TstWare")); });
    step([] { UpdateTable(QStringLiteral("TstWare"), QStringLiteral("n=n+1"), QStringLiteral("1=1")); });
    step([] { DeleteByKey(QStringLiteral("TstWare"), QStringLiteral("WareID"), QStringLiteral("W2")); });
    // The leading blanks and REPLACE still make it a counted write.
    step([] { ExecuteSQL(QStringLiteral("  REPLACE into TstWare values ('W5', 5)")); });
    const int writes = writeCount();
    failWriteAt(0);
    // Four of the six steps are writes; the query and queryValue reads are not.
    QCOMPARE(writes, 4);
    // Exactly one failure, at failAt, when failAt falls within the four writes; none otherwise.
    QCOMPARE(failedAt, failAt >= 1 && failAt <= 4 ? QStringList{QString::number(failAt)} : QStringList());
    RecordSet rs = query(QStringLiteral("select WareID from TstWare order by WareID"));
    QStringList names;
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(0);
    QCOMPARE(names, left);
    // Off again: writes run.
    ExecuteSQL(QStringLiteral("delete from TstWare"));
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("0"));
}

void TestDbAccess::transactions()
{
    createWareTable();
    QVERIFY(!DbConnection::inTransaction());
    DbConnection::BeginTrans();
    QVERIFY(DbConnection::inTransaction());
    // A nested begin raises and leaves the outer transaction running.
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, DbConnection::BeginTrans()); // never nested
    QVERIFY(DbConnection::inTransaction());
    ExecuteSQL(QStringLiteral("delete from TstWare"));
    // The rollback restores all four rows.
    DbConnection::RollbackTrans();
    QVERIFY(!DbConnection::inTransaction());
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("4"));

    DbConnection::BeginTrans();
    ExecuteSQL(QStringLiteral("delete from TstWare where WareID='W1'"));
    DbConnection::CommitTrans();
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("3"));

    // Scope exit without commit rolls back, also when an error escapes.
    try {
        // The second delete raises, the commit is never reached, and leaving the scope rolls the
        // first delete back.
        DbConnection::Transaction t;
        ExecuteSQL(QStringLiteral("delete from TstWare"));
        ExecuteSQL(QStringLiteral("delete from NoSuchTable"));
        t.commit();
    } catch (const Failure::Raised &) {}
    QVERIFY(!DbConnection::inTransaction());
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("3"));
    {
        DbConnection::Transaction t;
        ExecuteSQL(QStringLiteral("delete from TstWare"));
        t.commit();
    }
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("0"));
    // A commit with no transaction open raises.
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, DbConnection::CommitTrans());
    DbConnection::RollbackTrans(); // harmless without a transaction
}

void TestDbAccess::linkCreatesMissingDatabase()
{
    // A folder with no database yet.
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Data/dat.db"));
    DbLinkComponent link;
    // open creates Data/dat.db under the folder.
    QVERIFY2(link.open(folder.path()), qPrintable(link.lastError()));
    QCOMPARE(link.databaseFile(), file);
    QVERIFY(QFile::exists(file));
    {
        QSqlDatabase db = QSqlDatabase::database(link.connectionName(), false);
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        // The file is opened in WAL journal mode with a busy wait of 10000 ms.
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next());
        QCOMPARE(q.value(0).toInt(), 10000);
        QVERIFY(q.exec(QStringLiteral("select count(*) from sqlite_master")) && q.next());
        QFile schema(QStringLiteral(":/db/schema.sql"));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        // Tables exist exactly when the schema resource has statements.
        QCOMPARE(q.value(0).toInt() > 0, !schema.readAll().trimmed().isEmpty());
    }
    // Handing over makes it the program's connection; the old one goes.
    const QString previous = DbConnection::connectionName();
    // setConnection makes the link's connection the program's and removes the previous one from
    // Qt's list.
    DbConnection::setConnection(link.connectionName());
    QVERIFY(!QSqlDatabase::contains(previous));
    QVERIFY(DbConnection::isOpen());
    QCOMPARE(DbConnection::DbConnection().databaseName(), file);
}

// A database made by a version before the kitchen ticket numbers were kept
// per station: the link makes the table as the schema has it, its index
// too, and leaves every row; a database that has it is opened without a
// write, even while another station holds the write lock.
void TestDbAccess::linkAddsTablesAnOlderDatabaseLacks()
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Data/dat.db"));
    {
        DbLinkComponent link;
        QVERIFY2(link.open(folder.path()), qPrintable(link.lastError()));
        // A working database from which the newer table is dropped, with a row that must survive.
        QSqlQuery q(QSqlDatabase::database(link.connectionName(), false));
        QVERIFY(q.exec(QStringLiteral("DROP TABLE KitchenTicketLine")));
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO ExpenseDetail (DetailID, printNo) VALUES ('D1', 'H2_20240301-00001')")));
    }
    // Counts through a separate connection, answering -1 when the file or the statement fails. The
    // handle is released before the connection is removed.
    const auto tableCount = [&](const QString &sql) {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        other.setDatabaseName(file);
        int n = -1;
        if (other.open()) {
            QSqlQuery q(other);
            if (q.exec(sql) && q.next())
                n = q.value(0).toInt();
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        return n;
    };
    const QString made = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'KitchenTicketLine'");
    QCOMPARE(tableCount(made), 0);
    {
        DbLinkComponent link;
        QVERIFY2(link.open(folder.path()), qPrintable(link.lastError()));
    }
    // The table, its lines' index and the printNo index.
    QCOMPARE(tableCount(made), 3);
    // The table is rebuilt with its four columns.
    QCOMPARE(tableCount(QStringLiteral("SELECT count(*) FROM pragma_table_info('KitchenTicketLine')")), 4);
    // The row written before the upgrade is still there.
    QCOMPARE(tableCount(QStringLiteral("SELECT count(*) FROM ExpenseDetail WHERE printNo = 'H2_20240301-00001'")), 1);

    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
    other.setDatabaseName(file);
    QVERIFY(other.open());
    // Another connection holds the write lock through the next open.
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
    QElapsedTimer took;
    took.start();
    {
        DbLinkComponent link;
        // The open would wait up to 3000 ms if it needed to write.
        link.setBusyTimeout(3000);
        QVERIFY2(link.open(folder.path()), qPrintable(link.lastError()));
    }
    // Under 2000 ms shows the open did not wait for the lock, so a database that has the table
    // gets no write.
    QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

void TestDbAccess::linkRemovesHalfMadeDatabase()
{
    QTemporaryDir folder;
    const QString script = QDir(folder.path()).filePath(QStringLiteral("bad.sql"));
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A script whose second statement has a semicolon inside a string and whose third has a
        // misspelt keyword. The error names "tabel" only if the first two ran as whole statements.
        f.write("create table A (x TEXT);\ninsert into A values ('a;b');\ncreate tabel oops (y);\n");
    }
    // Cleared right after the open, before any check, so a failed check cannot leave the bad
    // script in place for later tests.
    DbLinkComponent::setCreationScripts({script});
    DbLinkComponent link;
    const bool opened = link.open(folder.path());
    DbLinkComponent::setCreationScripts({});
    QVERIFY(!opened);
    QVERIFY(link.lastError().contains(QStringLiteral("tabel")));
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Data/dat.db"));
    // Neither the database file nor any of SQLite's side files remain.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QVERIFY2(!QFile::exists(file + QLatin1String(suffix)), suffix);
    // The next attempt builds the real database.
    QVERIFY2(link.open(folder.path()), qPrintable(link.lastError()));
    QVERIFY(QFile::exists(file));
}

void TestDbAccess::linkRefusesGarbage()
{
    createWareTable();
    const QString before = DbConnection::connectionName();
    // A later login finds a damaged file in place of the database.
    QTemporaryDir other;
    QDir(other.path()).mkpath(QStringLiteral("Data"));
    const QString file = QDir(other.path()).filePath(QStringLiteral("Data/dat.db"));
    // About 6000 bytes of text in place of the database.
    const QByteArray garbage = QByteArray("this is not a database at all\n").repeated(200);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    DbLinkComponent link;
    QVERIFY(!link.open(other.path()));
    QVERIFY(!link.lastError().isEmpty());
    // A refused open leaves the link without a connection.
    QVERIFY(link.connectionName().isEmpty());

    QString details;
    openRefused(other.path(), &details);
    if (QTest::currentTestFailed())
        return;
    // Under the fixed text: which file and what is wrong with it.
    QVERIFY2(details.contains(QDir::toNativeSeparators(file)), qPrintable(details));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The refused file is left byte for byte as it was.
    QCOMPARE(f.readAll(), garbage);
    // No WAL file was created beside it.
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    // The previous connection stays and works.
    QCOMPARE(DbConnection::connectionName(), before);
    QVERIFY(DbConnection::isOpen());
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("4"));
}

void TestDbAccess::linkRefusesDamagedDatabase()
{
    // A real database whose pages are overwritten after the header.
    QTemporaryDir other;
    {
        DbLinkComponent link;
        // A real database made by the link itself.
        QVERIFY(link.open(other.path()));
        QSqlDatabase db = QSqlDatabase::database(link.connectionName(), false);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table T (a TEXT)")));
        for (int i = 0; i < 200; ++i)
            q.exec(QStringLiteral("insert into T values ('%1')").arg(QString(200, QLatin1Char('x'))));
        // The checkpoint moves the WAL's pages into the main file, so the overwrite below hits
        // real data.
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const QString file = QDir(other.path()).filePath(QStringLiteral("Data/dat.db"));
    QByteArray bytes;
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The file must be larger than 8192 bytes for the overwrite to fall on data pages.
        QVERIFY(f.size() > 8192);
        f.seek(4096);
        // Bytes 4096 to 12287 are overwritten, keeping the file's start.
        f.write(QByteArray(8192, '\x5a'));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    DbLinkComponent link;
    QVERIFY(!link.open(other.path()));
    QVERIFY(!link.lastError().isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Refusing the damaged file did not change it.
    QCOMPARE(f.readAll(), bytes);
}

void TestDbAccess::storedDateTimes_data()
{
    // Accepted: seconds optional, a 'T' separator, milliseconds, a date alone (read as midnight),
    // blanks around. Rejected: impossible dates and times, letters, other separators, empty.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: not a date-time
    const QDate d(2024, 5, 31);
    QTest::newRow("stored") << "2024-05-31 18:07:33" << QDateTime(d, QTime(18, 7, 33));
    QTest::newRow("midnight") << "2024-05-31 00:00:00" << QDateTime(d, QTime(0, 0));
    QTest::newRow("leap day") << "2024-02-29 23:59:59" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    QTest::newRow("to the minute") << "2024-05-31 18:07" << QDateTime(d, QTime(18, 7));
    QTest::newRow("blanks around") << " 2024-05-31 18:07:33 " << QDateTime(d, QTime(18, 7, 33));
    QTest::newRow("with T") << "2024-05-31T18:07:33" << QDateTime(d, QTime(18, 7, 33));
    QTest::newRow("milliseconds") << "2024-05-31 18:07:33.250" << QDateTime(d, QTime(18, 7, 33, 250));
    QTest::newRow("date only") << "2024-05-31" << QDateTime(d, QTime(0, 0));
    QTest::newRow("no such day") << "2023-02-29 10:00:00" << QDateTime();
    QTest::newRow("hour 24") << "2024-05-31 24:00:00" << QDateTime();
    QTest::newRow("minute 60") << "2024-05-31 10:60:00" << QDateTime();
    QTest::newRow("letters") << "2024-05-3x 10:00:00" << QDateTime();
    QTest::newRow("other separators") << "2024/05/31 10:00:00" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestDbAccess::storedDateTimes()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = fromDbText(text);
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(got, expected);
        // Read as local time.
        QCOMPARE(got.timeSpec(), Qt::LocalTime);
    }
}

void TestDbAccess::fieldsByName()
{
    // Two columns whose names differ only in case, a name that begins with "Check", and a Chinese
    // name.
    RecordSet rs = query(QStringLiteral("select 1 as Amount, 2 as amount, 3 as CheckForm, 4 as \"名称\""));
    rs.moveFirst();
    QCOMPARE(rs.fieldIndex(QStringLiteral("Amount")), 0);
    QCOMPARE(rs.fieldIndex(QStringLiteral("amount")), 0); // the first of equal names
    QCOMPARE(rs.fieldIndex(QStringLiteral("AMOUNT")), 0);
    QCOMPARE(rs.fieldIndex(QStringLiteral("checkform")), 2);
    QCOMPARE(rs.fieldIndex(QStringLiteral("名称")), 3);
    // A name is matched whole, so "Check" does not find CheckForm.
    QCOMPARE(rs.fieldIndex(QStringLiteral("Check")), -1);
    QCOMPARE(rs.fieldIndex(QString()), -1);
    QCOMPARE(rs.value(QStringLiteral("CHECKFORM")).toInt(), 3);
    // A default record set finds nothing.
    QCOMPARE(RecordSet().fieldIndex(QStringLiteral("x")), -1);
}

void TestDbAccess::linkUsesConfiguredFile()
{
    QTemporaryDir folder;
    const QString config = QDir(folder.path()).filePath(QStringLiteral("config.ini"));
    // A database made elsewhere (as the program's own default), then named.
    {
        QTemporaryDir maker;
        {
            DbLinkComponent link;
            QVERIFY2(link.open(maker.path()), qPrintable(link.lastError()));
        }
        QDir(folder.path()).mkpath(QStringLiteral("other"));
        QVERIFY(QFile::copy(QDir(maker.path()).filePath(QStringLiteral("Data/dat.db")),
                            QDir(folder.path()).filePath(QStringLiteral("other/shop.db"))));
    }
    const QString shop = QDir(folder.path()).filePath(QStringLiteral("other/shop.db"));
    // Backslashes as a Windows set-up wrote them separate folders here too.
    for (const QString &setting :
         {QStringLiteral("other/shop.db"), QStringLiteral("other\\shop.db"), QStringLiteral(".\\other\\shop.db")}) {
        QVERIFY(IniFile::WriteIniFile(QStringLiteral("JMVR"), QStringLiteral("DbFile"), setting, config));
        // databaseFileFor resolves the setting without opening anything.
        QCOMPARE(DbLinkComponent::databaseFileFor(folder.path()), shop);
        DbLinkComponent link;
        QVERIFY2(link.open(folder.path()), qPrintable(link.lastError()));
        QCOMPARE(link.databaseFile(), shop);
    }
    QVERIFY(!QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Data/dat.db"))));
    // Only config.ini sits in the program folder itself.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), (QStringList{"config.ini"}));
}

// A configured file that is missing is refused with the open-failure box
// naming it; nothing is created, neither there nor in the program folder.
void TestDbAccess::linkRefusesMissingConfiguredFile()
{
    QTemporaryDir folder;
    const QString config = QDir(folder.path()).filePath(QStringLiteral("config.ini"));
    // A relative path and a drive-letter path, neither of which exists.
    for (const QString &setting : {QStringLiteral("other/shop.db"), QStringLiteral("D:\\venue\\dat.db")}) {
        QVERIFY(IniFile::WriteIniFile(QStringLiteral("JMVR"), QStringLiteral("DbFile"), setting, config));
        // The path the setting resolves to, which the box must name.
        const QString expected = DbLinkComponent::databaseFileFor(folder.path());
        QString details;
        openRefused(folder.path(), &details);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(details.contains(QDir::toNativeSeparators(expected)), qPrintable(details));
        QVERIFY(!QFile::exists(expected));
    }
    // Nothing was created in the program folder but the settings file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"config.ini"}));
    // The set-up window shows this system's separators.
    frmDbLink window(folder.path());
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblFile"))->text(),
             QStringLiteral("数据库文件(空为默认 Data/dat.db):"));
}

// Another program's SQLite file named as the database: refused with the
// open-failure box before anything is written to it (its journal mode too).
void TestDbAccess::linkRefusesForeignDatabase()
{
    QTemporaryDir folder;
    const QString foreign = QDir(folder.path()).filePath(QStringLiteral("crm.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(foreign);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table customers (id INTEGER PRIMARY KEY, name TEXT)")));
        // An unrelated database with its own table and a row.
        QVERIFY(q.exec(QStringLiteral("insert into customers (name) values ('王')")));
        // Tables of the same names as some of ours do not make it ours.
        QVERIFY(q.exec(QStringLiteral("create table Operator (x TEXT)")));
        // The query is released before the close so no statement stays open on the connection.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    // The foreign file's bytes before the attempt.
    const QByteArray before = [&] {
        QFile f(foreign);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The setting names the foreign file as the database.
    QVERIFY(IniFile::WriteIniFile(QStringLiteral("JMVR"), QStringLiteral("DbFile"), QStringLiteral("crm.sqlite"),
                                  QDir(folder.path()).filePath(QStringLiteral("config.ini"))));
    QString details;
    openRefused(folder.path(), &details);
    if (QTest::currentTestFailed())
        return;
    // The details say the file is not this system's database.
    QVERIFY2(details.contains(QStringLiteral("不是本系统的数据库")), qPrintable(details));
    QFile f(foreign);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // No WAL file appeared, so the open did not switch the file's journal mode.
    QVERIFY(!QFile::exists(foreign + QStringLiteral("-wal")));
}

// The live file and SQLite's files beside it are recognised under any name
// a user could pick, so nothing opens them outside SQLite.
void TestDbAccess::databaseFileUnderAnyName_data()
{
    // A file name inside the Data folder, possibly with ".." and ".".
    QTest::addColumn<QString>("name"); // in the Data folder
    QTest::addColumn<QString>("linkTo"); // "hard" or "soft" link to the live file, or nothing
    QTest::addColumn<bool>("isDatabase");
    QTest::newRow("the file") << "dat.db"
                              << "" << true;
    QTest::newRow("its WAL") << "dat.db-wal"
                             << "" << true;
    QTest::newRow("its journal, not there") << "dat.db-journal"
                                            << "" << true;
    QTest::newRow("a hard link") << "copy.db"
                                 << "hard" << true;
    QTest::newRow("a symbolic link") << "other.db"
                                     << "soft" << true;
    QTest::newRow("through the folder's other spelling") << "../Data/./dat.db"
                                                         << "" << true;
    QTest::newRow("another file") << "photo.jpg"
                                  << "" << false;
    QTest::newRow("a name alike") << "dat.db.bak"
                                  << "" << false;
}

void TestDbAccess::databaseFileUnderAnyName()
{
    QFETCH(QString, name);
    QFETCH(QString, linkTo);
    QFETCH(bool, isDatabase);
    // The file under test lives in a ProgramDir of its own.
    ProgramDir dir;
    const QString live = DbConnection::DbConnection().databaseName();
    const QString path = dir.file(QStringLiteral("Data/") + name);
    // ::link makes a POSIX hard link, a second name for the same file.
    if (linkTo == QLatin1String("hard"))
        QCOMPARE(::link(QFile::encodeName(live).constData(), QFile::encodeName(path).constData()), 0);
    else if (linkTo == QLatin1String("soft"))
        QVERIFY(QFile::link(live, path));
    else if (name == QLatin1String("photo.jpg")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(DbConnection::isDatabaseFile(path), isDatabase);
    // An empty path is never a database file.
    QVERIFY(!DbConnection::isDatabaseFile(QString()));
}

void TestDbAccess::linkUnwritableFolder()
{
    {
        // A plain file where the Data folder belongs.
        QTemporaryDir folder;
        // A plain file named Data stops the folder from being made.
        QFile blocker(QDir(folder.path()).filePath(QStringLiteral("Data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DbLinkComponent link;
        QVERIFY(!link.open(folder.path()));
        // The error names the blocking path.
        QVERIFY(link.lastError().contains(QDir::toNativeSeparators(blocker.fileName())));
        QVERIFY(link.connectionName().isEmpty());

        // The login's box: the fixed text, and the folder named under it.
        QString details;
        openRefused(folder.path(), &details);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(details.contains(QDir::toNativeSeparators(blocker.fileName())), qPrintable(details));
    }
    QTemporaryDir folder;
    bool opened = false;
    DbLinkComponent link;
    {
        // WriteLock makes the folder refuse new files for its lifetime.
        const TestSupport::WriteLock lock(folder.path());
        if (!lock.held())
            QSKIP("no way to make a folder refuse new files here");
        // The open runs while the folder refuses new files.
        opened = link.open(folder.path());
    }
    QVERIFY(!opened);
    QVERIFY(link.lastError().contains(QDir::toNativeSeparators(QDir(folder.path()).filePath(QStringLiteral("Data")))));
    // Nothing was created.
    QVERIFY(!QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Data/dat.db"))));

    // An existing database in a folder that takes no new files (the journal
    // goes beside it): refused with the folder named, the file untouched.
    QTemporaryDir other;
    {
        DbLinkComponent first;
        // A working database, closed again at the end of the block.
        QVERIFY(first.open(other.path()));
    }
    const QString data = QDir(other.path()).filePath(QStringLiteral("Data"));
    const QString file = QDir(data).filePath(QStringLiteral("dat.db"));
    // The side files are removed, so the next open must create them beside the file.
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    DbLinkComponent second;
    bool reopened = false;
    {
        const TestSupport::WriteLock lock(data);
        // Here the lock is required, not skipped.
        QVERIFY(lock.held());
        reopened = second.open(other.path());
    }
    QVERIFY(!reopened);
    // The exact error: the folder named, with this system's separators.
    QCOMPARE(second.lastError(), QStringLiteral("文件夹 %1 不能写入").arg(QDir::toNativeSeparators(data)));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file was not touched.
    QCOMPARE(f.readAll(), before);
}

void TestDbAccess::setupWindowSavesChoice()
{
    const QString chosen = m_dir->file(QStringLiteral("elsewhere/venue.db"));
    // Runs instead of the dialog's exec. A dialog without all four controls, or with the wrong
    // name or title, is rejected, so the save below only happens in the expected window.
    Dialogs::setModalHandler([&](QDialog *dialog) {
        auto *txt = dialog->findChild<QLineEdit *>(QStringLiteral("txtFile"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"));
        if (!txt || !ok || !dialog->findChild<QPushButton *>(QStringLiteral("cmdBrowse"))
            || !dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel")))
            return int(QDialog::Rejected);
        if (dialog->objectName() != QLatin1String("frmDbLink") || dialog->windowTitle() != QStringLiteral("数据连接"))
            return int(QDialog::Rejected);
        txt->setText(chosen);
        ok->click();
        // The answer is the dialog's own result after the click.
        return dialog->result();
    });
    // ShowMe answers true when a choice was saved.
    const bool saved = frmDbLink::ShowMe(m_dir->path());
    Dialogs::setModalHandler({});
    QVERIFY(saved);
    // The choice is written as DbFile in section JMVR of config.ini.
    QCOMPARE(IniFile::ReadIniFile(QStringLiteral("JMVR"), QStringLiteral("DbFile"),
                                  m_dir->file(QStringLiteral("config.ini"))),
             chosen);
    QCOMPARE(DbLinkComponent::databaseFileFor(m_dir->path()), chosen);
    // Other settings in the file stay.
    QCOMPARE(IniFile::ReadIniFile(QStringLiteral("JMVR"), QStringLiteral("IsOpenHelp"),
                                  m_dir->file(QStringLiteral("config.ini"))),
             QStringLiteral("Y"));

    // Cancel keeps the choice; an empty choice goes back to the default file.
    Dialogs::setModalHandler([](QDialog *dialog) {
        // Typing then cancelling saves nothing.
        dialog->findChild<QLineEdit *>(QStringLiteral("txtFile"))->setText(QStringLiteral("junk.db"));
        dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        return dialog->result();
    });
    QVERIFY(!frmDbLink::ShowMe(m_dir->path()));
    QCOMPARE(DbLinkComponent::databaseFileFor(m_dir->path()), chosen);
    Dialogs::setModalHandler([](QDialog *dialog) {
        // An empty choice with OK goes back to the default Data/dat.db.
        dialog->findChild<QLineEdit *>(QStringLiteral("txtFile"))->clear();
        dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        return dialog->result();
    });
    QVERIFY(frmDbLink::ShowMe(m_dir->path()));
    Dialogs::setModalHandler({});
    QCOMPARE(DbLinkComponent::databaseFileFor(m_dir->path()), m_dir->file(QStringLiteral("Data/dat.db")));
}

void TestDbAccess::reopenKeepsData()
{
    createWareTable();
    const QString name = DbConnection::connectionName();
    // Closes without removing the connection name.
    DbConnection::disconnectDB();
    QVERIFY(!DbConnection::isOpen());
    // Reopening uses the same name and finds the data.
    QVERIFY(DbLinkComponent::reopenDB());
    QCOMPARE(DbConnection::connectionName(), name);
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare")), QStringLiteral("4"));
    // Reopening while open succeeds too.
    QVERIFY(DbLinkComponent::reopenDB()); // also while open
    QCOMPARE(queryValue(QStringLiteral("select WareName from TstWare where WareID='W2'")), QStringLiteral("可乐"));
    {
        QSqlQuery q(DbConnection::DbConnection());
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
        // synchronous is 2, FULL, on a reopened connection.
        QCOMPARE(q.value(0).toInt(), 2); // FULL
    }
    // A file swapped for junk while closed does not open again.
    const QString file = DbConnection::DbConnection().databaseName();
    // Closed, then the file is replaced by 5000 bytes of junk.
    DbConnection::disconnectDB();
    QFile::remove(file);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'j'));
    }
    // The junk is refused, and the connection stays closed.
    QVERIFY(!DbLinkComponent::reopenDB());
    QVERIFY(!DbConnection::isOpen());
}

void TestDbAccess::waitsForAnotherWriter()
{
    createWareTable();
    const QString file = DbConnection::DbConnection().databaseName();
    {
        // The other writer holds the lock for 600 ms; our insert waits for it instead of failing.
        OtherWriter other(file, 600);
        ExecuteSQL(QStringLiteral("insert into TstWare values ('MINE','mine',2)"));
    }
    // Both our row and the other writer's are stored.
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare where WareID in ('MINE','OTHER')")),
             QStringLiteral("2"));
    // A transaction of ours waits for the lock at its start.
    {
        // The transaction begins while the other writer holds the lock, and waits for it.
        OtherWriter other(file, 300);
        DbConnection::Transaction t;
        ExecuteSQL(QStringLiteral("delete from TstWare where WareID='OTHER'"));
        t.commit();
    }
    // The delete inside the transaction reached the other's row.
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstWare where WareID='OTHER'")), QStringLiteral("0"));
}

void TestDbAccess::givesUpAfterBusyTimeout()
{
    createWareTable();
    // A link of its own with a 150 ms wait, made the program's connection.
    DbLinkComponent link;
    link.setBusyTimeout(150);
    QVERIFY(link.open(m_dir->path()));
    DbConnection::setConnection(link.connectionName());
    const QString file = DbConnection::DbConnection().databaseName();
    // A 1500 ms hold is ten times our wait.
    OtherWriter other(file, 1500);
    try {
        ExecuteSQL(QStringLiteral("insert into TstWare values ('MINE','mine',2)"));
        QFAIL("write went through a held lock");
    } catch (const Failure::Raised &e) {
        QCOMPARE(e.failure().number(), 5); // SQLITE_BUSY
    }
    // A begin against the held lock raises too and leaves no transaction.
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, DbConnection::BeginTrans());
    QVERIFY(!DbConnection::inTransaction());
    // Reopening keeps the connection's own wait.
    QVERIFY(DbLinkComponent::reopenDB());
    QSqlQuery q(DbConnection::DbConnection());
    QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next());
    // The link's 150 ms survives a reopen.
    QCOMPARE(q.value(0).toInt(), 150);
}

namespace {

// Serial numbers of this day start "20240501-" with a five-digit counter.
const QDate SerialDay(2024, 5, 1);

// Another copy of the program on the same program folder, run as a separate
// process: this executable started with "--second-program".
QProcess *startSecondProgram(const QString &mode, const QString &folder, int holdMs = 0)
{
    // Owned by the caller, who wraps it in a unique_ptr.
    auto *p = new QProcess;
    // Separate channels keep printed results on standard output and messages on standard error.
    p->setProcessChannelMode(QProcess::SeparateChannels);
    // The four arguments main expects: the flag, the mode, the folder and holdMs.
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--second-program"), mode, folder, QString::number(holdMs)});
    return p;
}

// Polls every 5 ms; false once ms have passed without the file.
bool waitForFile(const QString &file, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(file)) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Keys made at this second begin "20250304-050607".
const QDateTime KeySecond(QDate(2025, 3, 4), QTime(5, 6, 7));

// A station making keys: each goes into a row of TstKeys at once, every
// other pair of them in one transaction. "keysAt" makes them at KeySecond on
// a stopped clock; "keys" on the real clock, as soon as go.flag appears.
// Prints the keys; a key refused by the table ends it with code 4.
int keyStation(const QString &mode, const QString &folder, int count)
{
    // The process id names the ready flag and fills the station column.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    if (mode == QLatin1String("keysAt")) {
        Clock::set(KeySecond);
    } else {
        // The ready flag tells the first program this station is open and waiting, so both start
        // together on go.flag.
        QFile(QDir(folder).filePath(QStringLiteral("ready-") + pid)).open(QIODevice::WriteOnly);
        if (!waitForFile(QDir(folder).filePath(QStringLiteral("go.flag")), 20000))
            return 5;
    }
    auto insert = [&pid](const QString &key) {
        ExecuteSQL(QStringLiteral("insert into TstKeys (ID, station) values (?, ?)"), {key, pid});
        std::printf("%s\n", qPrintable(key));
    };
    try {
        for (int i = 0; i < count; ++i) {
            // At i = 1, 5, 9, ... two keys go in one transaction. i + 1 < count keeps the pair
            // within count: for 150, the last such i is 145, and 149 is single.
            if (i % 4 == 1 && i + 1 < count) {
                DbConnection::Transaction t;
                insert(NewID::GetNewID());
                insert(NewID::GetNewID());
                t.commit();
                // The pair used two of the count.
                ++i;
            } else {
                insert(NewID::GetNewID());
            }
        }
    } catch (const Failure::Raised &e) {
        std::fprintf(stderr, "refused: %s\n", qPrintable(e.failure().description()));
        return 4;
    }
    // Flushed so the parent reads every key after the process ends.
    std::fflush(stdout);
    return 0;
}

// A station whose clock reads KeySecond plus each of the offsets (seconds) in
// turn takes a key at each and saves a row of TstKeys with it at once.
// Answers the keys; raises DbError when the table refuses one.
QStringList keysOnClock(const QList<int> &offsets, const QString &station)
{
    QStringList keys;
    for (const int offset : offsets) {
        // The clock is set for each key, so each offset is a second of its own.
        Clock::set(KeySecond.addSecs(offset));
        keys << NewID::GetNewID();
        ExecuteSQL(QStringLiteral("insert into TstKeys (ID, station) values (?, ?)"), {keys.last(), station});
    }
    return keys;
}

// "clock:0,0,600": the second program as such a station, a new run. Prints
// its keys; a key refused by the table ends it with code 4.
int clockStation(const QString &mode)
{
    QList<int> offsets;
    // mid(6) skips "clock:". "clock:0,0,600" gives offsets 0, 0 and 600.
    for (const QString &o : mode.mid(6).split(QLatin1Char(','), Qt::SkipEmptyParts))
        offsets << o.toInt();
    try {
        for (const QString &key : keysOnClock(offsets, QStringLiteral("other")))
            std::printf("%s\n", qPrintable(key));
    } catch (const Failure::Raised &e) {
        std::fprintf(stderr, "refused: %s\n", qPrintable(e.failure().description()));
        return 4;
    }
    std::fflush(stdout);
    return 0;
}

// The second program: opens the database as a login does, then either takes
// a counter-sale number ("take") or takes one inside a transaction that it
// holds open for a while ("hold"). Prints the number and the milliseconds
// the number took; flag files tell the first program how far it got.
int secondProgram(const QString &mode, const QString &folder, int holdMs)
{
    // Boxes go to standard error and are answered Ok, so a headless process never waits on one.
    Dialogs::setMessageHandler([](const Dialogs::Shown &s) {
        std::fprintf(stderr, "box: %s %s\n", qPrintable(s.text), qPrintable(s.details));
        return QMessageBox::Ok;
    });
    // The program's folder is set before the open, as a start of the program does.
    AppState::InitAppInfo(folder);
    // Code 3 when the database does not open.
    if (!DbLinkComponent::OpenDB())
        return 3;
    if (mode.startsWith(QLatin1String("keys")) || mode.startsWith(QLatin1String("clock:"))) {
        // Key modes carry their count in holdMs.
        const int code = mode.startsWith(QLatin1String("keys")) ? keyStation(mode, folder, holdMs) : clockStation(mode);
        DbConnection::closeDB();
        return code;
    }
    QElapsedTimer timer;
    QString number;
    if (mode == QLatin1String("hold")) {
        DbConnection::Transaction t;
        // The number is taken inside the transaction, so the lock is held from here to the commit.
        number = SerialNumbers::GetNextNo(QStringLiteral("Out"), QStringLiteral("-"), SerialDay, {});
        // Written after the number, so the flag appearing means the lock is held.
        QFile(QDir(folder).filePath(QStringLiteral("locked.flag"))).open(QIODevice::WriteOnly);
        QThread::msleep(holdMs);
        t.commit();
    } else {
        // Written before the call, so the parent knows the number is about to be taken.
        QFile(QDir(folder).filePath(QStringLiteral("writing.flag"))).open(QIODevice::WriteOnly);
        // Times how long the number waited for the lock.
        timer.start();
        number = SerialNumbers::GetNextNo(QStringLiteral("Out"), QStringLiteral("-"), SerialDay, {});
    }
    // The number, then the milliseconds waited (0 in hold mode).
    std::printf("%s %lld\n", qPrintable(number), static_cast<long long>(timer.isValid() ? timer.elapsed() : 0));
    std::fflush(stdout);
    DbConnection::closeDB();
    return 0;
}

} // namespace

// We hold the write lock (a counter sale under way); the second program's
// number waits for our commit instead of failing, and does not repeat ours.
void TestDbAccess::secondProgramWaitsForUs()
{
    std::unique_ptr<QProcess> other;
    {
        DbConnection::Transaction t;
        // Our transaction takes the day's first number and keeps the lock.
        QCOMPARE(SerialNumbers::GetNextNo(QStringLiteral("Out"), QStringLiteral("-"), SerialDay, {}),
                 QStringLiteral("20240501-00001"));
        other.reset(startSecondProgram(QStringLiteral("take"), m_dir->path()));
        QVERIFY(other->waitForStarted(10000));
        QVERIFY(waitForFile(m_dir->file(QStringLiteral("writing.flag")), 10000));
        // The other process has started its call; 400 ms more means it is waiting when we commit.
        QThread::msleep(400);
        t.commit();
    }
    QVERIFY(other->waitForFinished(20000));
    QCOMPARE(other->exitCode(), 0);
    const QList<QByteArray> out = other->readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(out.size(), 2);
    // The other got the next number after ours, not a repeat and not a failure.
    QCOMPARE(QString::fromLatin1(out.at(0)), QStringLiteral("20240501-00002"));
    // The setting NextNo_Out holds the last number given.
    QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("NextNo_Out")), QStringLiteral("20240501-00002"));
}

// The second program holds the write lock; our next number waits for it.
void TestDbAccess::weWaitForSecondProgram()
{
    std::unique_ptr<QProcess> other(startSecondProgram(QStringLiteral("hold"), m_dir->path(), 700));
    QVERIFY(other->waitForStarted(10000));
    QVERIFY(waitForFile(m_dir->file(QStringLiteral("locked.flag")), 10000));
    MessageRecorder rec;
    // Our call waits for the other's commit.
    const QString mine = SerialNumbers::GetNextNo(QStringLiteral("Out"), QStringLiteral("-"), SerialDay, {});
    QVERIFY(other->waitForFinished(20000));
    QCOMPARE(other->exitCode(), 0);
    QCOMPARE(other->readAllStandardOutput().trimmed().split(' ').value(0), QByteArray("20240501-00001"));
    QCOMPARE(mine, QStringLiteral("20240501-00002"));
    // No box: the wait was not reported as busy.
    QVERIFY(rec.shown.isEmpty());
}

void TestDbAccess::newIdPassesOverAnotherProgramsKeys_data()
{
    QTest::addColumn<int>("theirs");
    QTest::addColumn<QString>("mine");
    // Three keys at KeySecond take 01 to 03, so ours is 04.
    QTest::newRow("three keys") << 3 << "20250304-05060704";
    // A hundred in that second: ours waits for the next second.
    QTest::newRow("all hundred") << 100 << "20250304-05060801";
}

// Another program made keys in this second; our first key of a new run
// passes over them instead of repeating its first one.
void TestDbAccess::newIdPassesOverAnotherProgramsKeys()
{
    QFETCH(int, theirs);
    QFETCH(QString, mine);
    ExecuteSQL(QStringLiteral("create table TstKeys (ID varchar(20) primary key, station TEXT)"));
    // The other process makes theirs keys on the same stopped second.
    std::unique_ptr<QProcess> other(startSecondProgram(QStringLiteral("keysAt"), m_dir->path(), theirs));
    QVERIFY(other->waitForFinished(20000));
    QVERIFY2(other->exitCode() == 0, other->readAllStandardError().constData());
    const QList<QByteArray> keys = other->readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(keys.size(), theirs);
    QCOMPARE(keys.first(), QByteArray("20250304-05060701"));
    // A new run of ours on the same stopped second.
    Clock::set(KeySecond);
    NewID::resetKeyCounter();
    const QString key = NewID::GetNewID();
    QCOMPARE(key, mine);
    // The insert would be refused on a repeated key, since ID is the primary key.
    ExecuteSQL(QStringLiteral("insert into TstKeys (ID, station) values (?, 'me')"), {key});
}

// Two stations on one database file, each making keys and saving rows with
// them as fast as it can, in the same seconds: every row is saved and no key
// is made twice.
void TestDbAccess::twoProgramsMakeKeysInTheSameSeconds()
{
    ExecuteSQL(QStringLiteral("create table TstKeys (ID varchar(20) primary key, station TEXT)"));
    // 150 keys each, more than one second's hundred.
    const int each = 150;
    std::unique_ptr<QProcess> a(startSecondProgram(QStringLiteral("keys"), m_dir->path(), each));
    std::unique_ptr<QProcess> b(startSecondProgram(QStringLiteral("keys"), m_dir->path(), each));
    QVERIFY(a->waitForStarted(10000) && b->waitForStarted(10000));
    const QDir folder(m_dir->path());
    // Waits until both stations have made their ready files.
    QTRY_COMPARE_WITH_TIMEOUT(folder.entryList({"ready-*"}, QDir::Files).size(), 2, 20000);
    // go.flag starts both at once.
    QFile(folder.filePath(QStringLiteral("go.flag"))).open(QIODevice::WriteOnly);
    QVERIFY(a->waitForFinished(60000) && b->waitForFinished(60000));
    QVERIFY2(a->exitCode() == 0, a->readAllStandardError().constData());
    QVERIFY2(b->exitCode() == 0, b->readAllStandardError().constData());
    QSet<QString> seconds[2];
    QSet<QString> all;
    int n = 0;
    for (QProcess *p : {a.get(), b.get()}) {
        const QList<QByteArray> keys = p->readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(keys.size(), each);
        for (const QByteArray &k : keys) {
            const QString key = QString::fromLatin1(k);
            // Every key has a counter from 01 to 100.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}(0[1-9]|[1-9]\\d|100)$")).match(key).hasMatch(),
                     qPrintable(key));
            // The first 15 characters are the key's second.
            seconds[n].insert(key.left(15));
            all.insert(key);
        }
        ++n;
    }
    QCOMPARE(all.size(), 2 * each);
    // Every key made a row.
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstKeys")).toInt(), 2 * each);
    // They did work in the same seconds.
    QVERIFY(seconds[0].intersects(seconds[1]));
}

// Two stations whose clocks are ten minutes apart, each a program of its own.
// The one behind meets the other's seconds ten minutes later: the other's
// keys of those seconds are still noted then, however the notes were tidied
// meanwhile by either clock, and are passed over.
void TestDbAccess::newIdKeysOfStationsWhoseClocksDiffer_data()
{
    QTest::addColumn<bool>("otherFirst");
    QTest::addColumn<QString>("other"); // the second program's clock offsets
    QTest::addColumn<QList<int>>("mine");
    QTest::addColumn<QString>("lastKey"); // of the station that goes second
    // The other station, ahead, takes three keys at X; ours, at X - 10 min,
    // takes one (and tidies the notes), then one when it reaches X.
    QTest::newRow("other clock ahead") << true << "clock:0,0,0" << QList<int>{-600, 0} << "20250304-05060704";
    // Ours, ahead, takes three keys at X + 10 min and one more 200 s later;
    // the other, behind, reaches X + 10 min.
    QTest::newRow("other clock behind") << false << "clock:600" << QList<int>{600, 600, 600, 800}
                                        << "20250304-05160704";
    // A wrong time zone: ours, 8 hours ahead, takes three keys at X + 8 h
    // and works on until X + 16 h; only then does the other reach X + 8 h.
    QTest::newRow("other clock 8 hours behind")
        << false << "clock:28800" << QList<int>{28800, 28800, 28800, 57600} << "20250304-13060704";
}

void TestDbAccess::newIdKeysOfStationsWhoseClocksDiffer()
{
    QFETCH(bool, otherFirst);
    QFETCH(QString, other);
    QFETCH(QList<int>, mine);
    QFETCH(QString, lastKey);
    ExecuteSQL(QStringLiteral("create table TstKeys (ID varchar(20) primary key, station TEXT)"));
    // Our run starts on a fresh counter.
    NewID::resetKeyCounter();
    QStringList myKeys;
    QString refused;
    // Keeps a refusal as text, so the order of the stations can be checked before failing.
    const auto runMine = [&] {
        try {
            myKeys = keysOnClock(mine, QStringLiteral("me"));
        } catch (const Failure::Raised &e) {
            refused = e.failure().description();
        }
    };
    // Ours goes first when the other station's clock is behind.
    if (!otherFirst)
        runMine();
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    std::unique_ptr<QProcess> p(startSecondProgram(other, m_dir->path()));
    QVERIFY(p->waitForFinished(20000));
    QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    const QStringList theirKeys = QString::fromLatin1(p->readAllStandardOutput().trimmed()).split(QLatin1Char('\n'));
    if (otherFirst)
        runMine();
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    // In "other clock ahead", theirs are 01 to 03 at 05:06:07 and ours reaches that second last,
    // taking 04. In "other clock behind", ours took 01 to 03 at 05:16:07 and theirs takes 04.
    QCOMPARE(otherFirst ? myKeys.last() : theirKeys.last(), lastKey);
    // Every key of both stations was saved as a row.
    QCOMPARE(queryValue(QStringLiteral("select count(*) from TstKeys")).toInt(), myKeys.size() + theirKeys.size());
}

// Inside a save the key is noted with the save: a database that cannot note
// it fails the save as its own writes would, and nothing is left; outside a
// save a key still comes.
void TestDbAccess::newIdInsideATransactionFailsWithIt()
{
    // pSetup becomes a view over the kept table; a view without triggers cannot be written in
    // SQLite, so noting a key fails.
    ExecuteSQL(QStringLiteral("alter table pSetup rename to pSetupKept"));
    ExecuteSQL(QStringLiteral("create view pSetup as select * from pSetupKept"));
    {
        DbConnection::Transaction t;
        // The failed key raises inside the save, and the scope's end rolls the save back.
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, NewID::GetNewID());
    }
    QVERIFY(!DbConnection::inTransaction());
    // Outside a transaction a key still comes.
    const QString key = NewID::GetNewID();
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}\\d{2,3}$")).match(key).hasMatch());
    // The table is put back.
    ExecuteSQL(QStringLiteral("drop view pSetup"));
    ExecuteSQL(QStringLiteral("alter table pSetupKept rename to pSetup"));
}

// What memory keeps of a save follows the save's transaction: it happens on
// the commit and never after a rollback, also when the transaction is a
// caller's and the save only joined it.
void TestDbAccess::workAfterCommit()
{
    QStringList done;
    // Outside a transaction the work runs at once.
    DbConnection::afterCommit([&] { done << "alone"; });
    QCOMPARE(done, QStringList{"alone"});
    {
        DbConnection::Transaction t;
        // Inside one it waits for the commit.
        DbConnection::afterCommit([&] { done << "committed"; });
        QCOMPARE(done.size(), 1);
        t.commit();
    }
    QCOMPARE(done, (QStringList{"alone", "committed"}));
    {
        DbConnection::Transaction t;
        // Dropped when the transaction rolls back.
        DbConnection::afterCommit([&] { done << "rolled back"; });
    }
    // Nor on the next transaction's commit.
    {
        DbConnection::Transaction t;
        t.commit();
    }
    QCOMPARE(done, (QStringList{"alone", "committed"}));
}

int main(int argc, char *argv[])
{
    // Five arguments starting with "--second-program" run this process as the second program, with
    // no widgets.
    if (argc == 5 && qstrcmp(argv[1], "--second-program") == 0) {
        QCoreApplication app(argc, argv);
        return secondProgram(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QByteArray(argv[4]).toInt());
    }
    // The tests themselves need QApplication for windows and cursors.
    QApplication app(argc, argv);
    TestDbAccess test;
    // Sets the source path QTest uses to find test data relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbaccess.moc"
