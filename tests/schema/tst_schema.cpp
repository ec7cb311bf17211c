/*
 * Loads the embedded schema and delivered scripts into a new in-memory SQLite database before each
 * test, then checks the result with plain SQL. initTestCase reads both scripts once from the
 * resources. init drops the named connection, opens a fresh one and runs the schema and then the
 * delivered rows in one transaction, so every test function and every data row starts from the
 * same state. exec runs whole scripts through sqlite3_exec on the driver's own handle. scalar
 * reads the first column of the first row through a prepared Qt query with positional binds. Each
 * _data function supplies rows that its matching test function runs once each.
 */
#include "EngineMain.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sqlite3.h>

// Loads the embedded schema and delivered rows into a fresh in-memory
// database, the way the program builds Data/dat.db, and checks what the
// rest of the program relies on: tables, declared kinds, defaults, keys,
// case-insensitive texts and the delivered catalogue and administrator.
class tst_Schema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void tablesExist_data();
    void tablesExist();
    void declaredTypes_data();
    void declaredTypes();
    void defaultsApplyOnInsert_data();
    void defaultsApplyOnInsert();
    void deliveredIsInsertsOnly();
    void roomCodeIsUnique();
    void keysRefuseDuplicatesRegardlessOfCase_data();
    void keysRefuseDuplicatesRegardlessOfCase();
    void textKeysKeepLeadingZeros();
    void loginNameIgnoresCase();
    void administrator();
    void catalogueOfRights();
    void adminHoldsEveryRight();
    void threeAndFourCharacterCodesAreDistinct();
    void grantIsUniquePerOperatorAndRight();
    void relativeUpdatesOnNewRowsStartFromZero_data();
    void relativeUpdatesOnNewRowsStartFromZero();
    void payAfterListConfiguration();
    void everyConfiguredListReadsChinese();
    void databaseVersion();

private:
    static QString script(const QString &name);
    // Runs every statement of sql on the raw SQLite handle and reports whether all of them
    // succeeded. When error is given, it receives SQLite's message, or an empty string on success.
    bool exec(const QString &sql, QString *error = nullptr);
    // Returns the first column of the first row. It returns an invalid, null QVariant when the
    // query fails or yields no row, which is why tests use isNull to detect a missing row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    QSqlDatabase db() const { return QSqlDatabase::database(m_conn); }
    // The sqlite3 connection behind the Qt connection, or nullptr when the driver does not expose
    // one.
    sqlite3 *handle() const;

    // Name under which every test's database is registered; init replaces the connection of this
    // name each time.
    QString m_conn = QStringLiteral("tst_schema");
    // Script texts read once in initTestCase and replayed by init for every test.
    QString m_schema;
    QString m_delivered;
};

QString tst_Schema::script(const QString &name)
{
    // The scripts come from Qt resources under the db prefix. A script that cannot be opened
    // yields an empty string, which initTestCase rejects.
    QFile f(QStringLiteral(":/db/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

sqlite3 *tst_Schema::handle() const
{
    // The QSQLITE driver hands out its connection as a QVariant holding a sqlite3 pointer. The
    // type name is checked before the variant's data is read as that pointer.
    const QVariant v = db().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // v.data() points at the stored pointer, so it is read as a pointer to a sqlite3 pointer and
    // dereferenced once.
    return *static_cast<sqlite3 *const *>(v.data());
}

bool tst_Schema::exec(const QString &sql, QString *error)
{
    char *msg = nullptr;
    // sqlite3_exec runs the statements of the text one after another and stops at the first that
    // fails, so a script of many commands goes through in one call, which a single QSqlQuery would
    // not do. With no callback, result rows are discarded, so a select only proves that it ran.
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (error)
        *error = msg ? QString::fromUtf8(msg) : QString();
    // SQLite allocates msg and it must be released with sqlite3_free. Freeing a null pointer does
    // nothing, so this also runs on success.
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

QVariant tst_Schema::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db());
    // A prepare error surfaces through exec below, which then logs the statement and the error
    // text.
    q.prepare(sql);
    // Values bind in order to the ? placeholders, so params must list them in the order they
    // appear in sql.
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    // Only the first row is read; any later rows are ignored.
    return q.next() ? q.value(0) : QVariant();
}

void tst_Schema::initTestCase()
{
    m_schema = script(QStringLiteral("schema.sql"));
    m_delivered = script(QStringLiteral("delivered.sql"));
    // A failing initTestCase stops the whole class in QTest, so a script missing from the
    // resources ends the run here instead of in every test.
    QVERIFY2(!m_schema.isEmpty(), "schema.sql is not embedded in the foundation library");
    QVERIFY2(!m_delivered.isEmpty(), "delivered.sql is not embedded in the foundation library");
}

void tst_Schema::cleanupTestCase()
{
    // Drops the registered connection once all tests have run.
    QSqlDatabase::removeDatabase(m_conn);
}

// Every test starts from a freshly created database.
void tst_Schema::init()
{
    // The previous test's connection is closed and removed first. Each new ":memory:" connection
    // is a separate, empty database, so no rows carry over between tests.
    if (QSqlDatabase::contains(m_conn)) {
        QSqlDatabase::database(m_conn).close();
        QSqlDatabase::removeDatabase(m_conn);
    }
    // handle() must work after opening, because exec, and so the script loading below, depends on
    // it.
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conn);
    d.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(d.open());
    QVERIFY(handle());
    QString error;
    // The "\n;" after each script ends a trailing statement even when the script's last line is a
    // "--" comment with no newline. The empty statement it may add is skipped by sqlite3_exec.
    QVERIFY2(
        exec(QStringLiteral("BEGIN;") + m_schema + QStringLiteral("\n;") + m_delivered + QStringLiteral("\n;COMMIT;"),
             &error),
        qPrintable(error));
}

void tst_Schema::tablesExist_data()
{
    QTest::addColumn<QString>("table");
    // Names as the program writes them; the check below matches them regardless of case.
    for (const char *t :
         {"Expense",          "ExpenseDetail", "Outsale",  "OutsaleDetail",  "Reservation",   "The",
          "TheAssort",        "PayLevel",      "Operator", "Puissance",      "SysPuissance",  "Employee",
          "CompanyInfo",      "Ware",          "WareType", "WareLevel",      "WareIn",        "WareInList",
          "WareLoss",         "WareLossList",  "Supplier", "Temp1",          "Member",        "MemberSetup",
          "chongzhi",         "Shouyininfo",   "s_log",    "XK_FormControl", "sys_AutoInput", "pSetup",
          "KitchenTicketLine"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void tst_Schema::tablesExist()
{
    QFETCH(QString, table);
    // The program spells table names in several letter cases.
    QCOMPARE(scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=? collate nocase"),
                    {table})
                 .toInt(),
             1);
    // Querying the upper-cased name, for example CHONGZHI for chongzhi, shows that SQLite resolves
    // table names regardless of case. exec discards the rows, so an empty table still passes.
    QVERIFY(exec(QStringLiteral("select * from ") + table.toUpper()));
}

void tst_Schema::declaredTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");

    struct Row
    {
        const char *table, *column, *type;
    };
    const Row rows[] = {
        // bill money and times
        {"Expense", "ExpenseID", "TEXT"},
        {"Expense", "OpenTime", "DATETIME"},
        {"Expense", "CloseTime", "DATETIME"},
        {"Expense", "State", "INTEGER"},
        {"Expense", "StartMoney", "CURRENCY"},
        {"Expense", "oldMoney", "CURRENCY"},
        {"Expense", "theMoney", "CURRENCY"},
        {"Expense", "ExpenseMoney", "CURRENCY"},
        {"Expense", "oughtMoney", "CURRENCY"},
        {"Expense", "NoMoney", "CURRENCY"},
        {"Expense", "freepay", "CURRENCY"},
        {"Expense", "factpay", "CURRENCY"},
        {"Expense", "CashPay", "CURRENCY"},
        {"Expense", "chongzhipay", "CURRENCY"},
        {"Expense", "Income", "CURRENCY"},
        {"Expense", "VoucherState", "INTEGER"},
        {"Expense", "CheckForm", "TEXT"},
        {"ExpenseDetail", "num", "DOUBLE"},
        {"ExpenseDetail", "Price", "CURRENCY"},
        {"ExpenseDetail", "oughtMoney", "CURRENCY"},
        {"ExpenseDetail", "TiChengMoney", "CURRENCY"},
        {"ExpenseDetail", "ExpenseTime", "DATETIME"},
        {"ExpenseDetail", "isFree", "SMALLINT"},
        {"ExpenseDetail", "isPrint5", "SMALLINT"},
        {"ExpenseDetail", "isDel", "SMALLINT"},
        {"Outsale", "OpenTime", "DATETIME"},
        {"Outsale", "factpay", "CURRENCY"},
        {"OutsaleDetail", "num", "DOUBLE"},
        {"OutsaleDetail", "ExpenseTime", "DATETIME"},
        {"OutsaleDetail", "printNo", "TEXT"},
        {"Reservation", "startTime", "DATETIME"},
        {"Reservation", "endtime", "DATETIME"},
        {"Reservation", "state", "INTEGER"},
        {"The", "State", "SMALLINT"},
        {"The", "Other1", "TEXT"},
        {"PayLevel", "Price1", "CURRENCY"},
        {"PayLevel", "MinMoneyA4", "CURRENCY"},
        {"PayLevel", "Unit", "SMALLINT"},
        {"PayLevel", "AfterTime", "SMALLINT"},
        {"PayLevel", "MinMoney", "CURRENCY"},
        // operators: allowances are single precision, the password a hash text
        {"Operator", "pw", "TEXT"},
        {"Operator", "discount", "SINGLE"},
        {"Operator", "Closetimeset", "SINGLE"},
        {"Operator", "State", "SMALLINT"},
        {"Puissance", "isHave", "SMALLINT"},
        {"SysPuissance", "orderby", "INTEGER"},
        {"Employee", "EmployeeBorn", "DATETIME"},
        {"Employee", "ThisPhoto", "BLOB"},
        {"Ware", "Price", "CURRENCY"},
        {"Ware", "ProcurePrice", "CURRENCY"},
        {"Ware", "tiCheng", "CURRENCY"},
        {"Ware", "nownum", "DOUBLE"},
        {"WareType", "isDoDiscount", "SMALLINT"},
        {"WareLevel", "Discount1", "DOUBLE"},
        {"WareIn", "InTime", "DATETIME"},
        {"WareIn", "sumMoney", "CURRENCY"},
        {"WareInList", "theMoney", "CURRENCY"},
        {"WareLossList", "theMoney", "CURRENCY"},
        {"Member", "pw", "TEXT"},
        {"Member", "chongzhi", "CURRENCY"},
        {"Member", "sumValue", "CURRENCY"},
        {"Member", "birthday", "DATETIME"},
        {"Member", "ThisPhoto", "BLOB"},
        {"MemberSetup", "discount", "DOUBLE"},
        {"chongzhi", "thismemoney", "CURRENCY"},
        {"chongzhi", "OperatorTime", "DATETIME"},
        {"Shouyininfo", "theDate", "DATETIME"},
        {"Shouyininfo", "theMoney", "CURRENCY"},
        {"s_log", "Logdate", "DATETIME"},
        {"XK_FormControl", "ColOrder", "INTEGER"},
        {"sys_AutoInput", "thisValue", "TEXT"},
        {"pSetup", "setupvalue", "TEXT"},
    };
    // Row names come out as table.column, for example "Expense.oldMoney", which QTest prints for a
    // failing row.
    for (const Row &r : rows)
        QTest::addRow("%s.%s", r.table, r.column) << r.table << r.column << r.type;
}

void tst_Schema::declaredTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("pragma table_info(") + table + QStringLiteral(")")));
    QString found;
    while (q.next()) {
        // Column names are matched regardless of case, as SQLite itself matches them.
        if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
            found = q.value(2).toString();
    }
    // found stays empty both when the column is absent and when it has no declared type; either
    // case fails here.
    QVERIFY2(!found.isEmpty(), qPrintable(table + "." + column + " is missing"));
    // Only the found text is upper-cased, so a column declared as "currency" still matches
    // CURRENCY.
    QCOMPARE(found.toUpper(), type);
}

void tst_Schema::defaultsApplyOnInsert_data()
{
    // Each row inserts only key columns and then reads a column it left out, so the value read can
    // only come from that column's DEFAULT.
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QVariant>("expected");

    // The same key values recur across rows because each row runs on its own fresh database.
    QTest::newRow("ExpenseDetail.isDel") << "insert into ExpenseDetail(DetailID, ExpenseID) values ('d1', 'e1')"
                                         << "select isDel from ExpenseDetail where DetailID='d1'" << QVariant(0);
    QTest::newRow("OutsaleDetail.isDel") << "insert into OutsaleDetail(DetailID, ExpenseID) values ('d1', 'o1')"
                                         << "select isDel from OutsaleDetail where DetailID='d1'" << QVariant(0);
    QTest::newRow("Reservation.state") << "insert into Reservation(ReservationID, CustomerName) values ('r1', 'x')"
                                       << "select state from Reservation" << QVariant(0);
    QTest::newRow("Expense.oldMoney") << "insert into Expense(ExpenseID, State) values ('e1', 1)"
                                      << "select oldMoney from Expense" << QVariant(0);
    QTest::newRow("The.State") << "insert into The(theid, theCode) values ('t1', '101')"
                               << "select State from The" << QVariant(0);
    // Expects an empty text, not Null. The test's Null check rejects a missing default, and an
    // empty string then compares equal to QString().
    QTest::newRow("The.ExpenseID empty text") << "insert into The(theid, theCode) values ('t1', '101')"
                                              << "select ExpenseID from The" << QVariant(QString());
    QTest::newRow("Ware.nownum") << "insert into Ware(WareID, WareName) values ('w1', 'tea')"
                                 << "select nownum from Ware" << QVariant(0);
    QTest::newRow("Member.chongzhi") << "insert into Member(MemberCode, MemberName) values ('m1', 'a')"
                                     << "select chongzhi from Member" << QVariant(0);
    // An inserted column configuration comes out with IsShow 'Y' when the insert does not set it.
    QTest::newRow("XK_FormControl.IsShow shows new columns")
        << "insert into XK_FormControl(FormControlName, colname, coltitle, ColWidth, ColOrder) "
           "values ('frmX-lvwThis', 'a', 'a', 1000, 1)"
        << "select IsShow from XK_FormControl where FormControlName='frmX-lvwThis'" << QVariant("Y");
}

void tst_Schema::defaultsApplyOnInsert()
{
    QFETCH(QString, insert);
    QFETCH(QString, read);
    QFETCH(QVariant, expected);
    QString error;
    QVERIFY2(exec(insert, &error), qPrintable(error));
    const QVariant v = scalar(read);
    // Null means the column got no default, since the insert never set it.
    QVERIFY2(!v.isNull(), "default not applied (Null)");
    // Numbers compare as doubles, so a default stored as integer 0 or as real 0.0 both equal 0.
    // Text defaults compare as strings.
    if (expected.typeId() == QMetaType::QString)
        QCOMPARE(v.toString(), expected.toString());
    else
        QCOMPARE(v.toDouble(), expected.toDouble());
}

// The delivered script must only add rows: it runs after the schema in one
// transaction and is kept by the data clearing.
void tst_Schema::deliveredIsInsertsOnly()
{
    // The script is walked one statement at a time with sqlite3_prepare_v2, which sets next to the
    // text after the statement it compiled. Statements are only compiled, never run, so they do
    // not collide with the rows init already inserted.
    const QByteArray sql = m_delivered.toUtf8();
    const char *tail = sql.constData();
    int statements = 0;
    while (tail && *tail) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        // Compiling an INSERT needs its table and columns, which init's schema has already
        // created. A failure here therefore also flags an insert into an unknown table or column.
        QCOMPARE(sqlite3_prepare_v2(handle(), tail, -1, &stmt, &next), SQLITE_OK);
        // stmt stays null when the remaining text holds only whitespace or comments. The loop then
        // advances to next and ends at the terminating zero.
        if (stmt) {
            const QString text = QString::fromUtf8(sqlite3_sql(stmt)).trimmed();
            // Comments before a statement belong to its text.
            QString body = text;
            // Each leading "--" line is cut up to and including its newline, so "-- rights\nINSERT
            // ..." becomes "INSERT ...".
            while (body.startsWith(QLatin1String("--")))
                body = body.mid(body.indexOf(QLatin1Char('\n')) + 1).trimmed();
            QVERIFY2(body.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive), qPrintable(body));
            sqlite3_finalize(stmt);
            ++statements;
        }
        tail = next;
    }
    // At least four statements are required, so an empty or truncated script does not pass
    // vacuously.
    QVERIFY(statements >= 4);
}

void tst_Schema::roomCodeIsUnique()
{
    // A same-case duplicate is refused with SQLite's UNIQUE constraint message, checked below.
    QVERIFY(exec("insert into The(theid, theCode) values ('t1', 'A01')"));
    QString error;
    QVERIFY(!exec("insert into The(theid, theCode) values ('t2', 'A01')", &error));
    QVERIFY2(error.contains("UNIQUE", Qt::CaseInsensitive), qPrintable(error));
    // Rooms are looked up without regard to case, so "a01" is the same room.
    QVERIFY(!exec("insert into The(theid, theCode) values ('t3', 'a01')"));
    // A different code still inserts, so the refusals above come from the repeated code, not from
    // the table refusing rows.
    QVERIFY(exec("insert into The(theid, theCode) values ('t4', 'A02')"));
    // The column is spelled TheCode here, and SQL identifiers ignore case. Binding "a01" finds the
    // room stored as 'A01', so comparisons on this column ignore case too.
    QCOMPARE(scalar("select theid from The where TheCode=?", {"a01"}).toString(), QString("t1"));
}

void tst_Schema::keysRefuseDuplicatesRegardlessOfCase_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Each pair inserts a key and then the same key in other letter case. The goods row is the
    // exception: both keys there are identical, so it checks plain uniqueness.
    QTest::newRow("member code") << "insert into Member(MemberCode) values ('VIP01')"
                                 << "insert into Member(MemberCode) values ('vip01')";
    QTest::newRow("goods type code") << "insert into WareType(WareTypeID) values ('DRINK')"
                                     << "insert into WareType(WareTypeID) values ('drink')";
    QTest::newRow("goods key (import)") << "insert into Ware(WareID) values ('W1')"
                                        << "insert into Ware(WareID) values ('W1')";
    QTest::newRow("setting key") << "insert into pSetup(setupname, setupvalue) values ('NextNo_Out', '1')"
                                 << "insert into pSetup(setupname, setupvalue) values ('nextno_out', '2')";
}

void tst_Schema::keysRefuseDuplicatesRegardlessOfCase()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The first insert, with every other column left out, must succeed on its own, so the second
    // is refused against a valid existing row.
    QVERIFY(exec(first));
    QVERIFY(!exec(second));
}

// Codes typed by users are texts: a code that looks like a number must come
// back exactly as typed.
void tst_Schema::textKeysKeepLeadingZeros()
{
    QSqlQuery q(db());
    // Values are bound as QString, so they reach SQLite as text. A column with NUMERIC or INTEGER
    // affinity would store '007' as the integer 7 and read back "7"; TEXT affinity keeps "007".
    QVERIFY(q.prepare("insert into Member(MemberCode, sms) values (?, ?)"));
    q.addBindValue(QString("007"));
    q.addBindValue(QString("0138"));
    QVERIFY(q.exec());
    // Here the code is a quoted literal, and the same affinity rule applies without binding.
    QVERIFY(exec("insert into The(theid, theCode) values ('t1', '0101')"));
    QCOMPARE(scalar("select MemberCode from Member").toString(), QString("007"));
    QCOMPARE(scalar("select sms from Member").toString(), QString("0138"));
    QCOMPARE(scalar("select theCode from The").toString(), QString("0101"));
}

void tst_Schema::loginNameIgnoresCase()
{
    // The literal 'ADMIN' and the bound 'Admin' both find the stored 'admin', which requires a
    // case-insensitive collation on LoginName.
    QCOMPARE(scalar("select OperatorID from Operator where LoginName='ADMIN'").toString(), QString("ph158"));
    QCOMPARE(scalar("select OperatorID from Operator where LoginName=?", {"Admin"}).toString(), QString("ph158"));
    // The password column is compared exactly.
    QVERIFY(exec("update Operator set pw='Secret' where OperatorID='ph158'"));
    // 'Secret' is stored and 'secret' is searched, so no row matches; scalar returns its invalid
    // QVariant and isNull holds.
    QVERIFY(scalar("select OperatorID from Operator where pw='secret'").isNull());
}

void tst_Schema::administrator()
{
    QSqlQuery q(db());
    // The columns are read by position below, in the order listed here.
    QVERIFY(q.exec("select OperatorID, operatorname, LoginName, pw, State, discount, Closetimeset "
                   "from Operator"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("ph158"));
    QCOMPARE(q.value(1).toString(), QString::fromUtf8("系统管理员"));
    QCOMPARE(q.value(2).toString(), QString("admin"));
    QCOMPARE(q.value(3).toString(), QString()); // no password until one is set
    // The password is an empty text, not Null. toString alone would not tell the two apart.
    QVERIFY(!q.value(3).isNull());
    QCOMPARE(q.value(4).toInt(), 0); // active: the login refuses only State 1
    // The allowances only need to be positive; their exact values are not fixed here.
    QVERIFY(q.value(5).toDouble() > 0);
    QVERIFY(q.value(6).toDouble() > 0);
    QVERIFY(!q.next()); // the only delivered operator
}

void tst_Schema::catalogueOfRights()
{
    // The list is in text order, for example "C043" before "C26" and "S01" before "S010". The
    // orderby values must rank the codes the same way for the ordered comparison below to pass.
    const QStringList expected = {"C001", "C002", "C003", "C004", "C005", "C006", "C007", "C008", "C010",
                                  "C011", "C012", "C013", "C015", "C020", "C025", "C027", "C028", "C030",
                                  "C040", "C043", "C26",  "C30",  "D001", "D002", "D003", "D004", "D005",
                                  "D006", "D007", "D008", "D010", "D015", "D020", "F001", "F002", "F003",
                                  "F010", "F012", "F015", "F020", "S01",  "S010", "S011", "S02",  "S050"};
    // Guards the literal list itself against a code being dropped or added by mistake.
    QCOMPARE(expected.size(), 45);
    QSqlQuery q(db());
    QVERIFY(q.exec("select SysPuissanceID, sysPuissanceName from SysPuissance order by orderby"));
    QStringList codes;
    while (q.next()) {
        codes << q.value(0).toString();
        // Every right needs a non-blank name; a failing row reports its code.
        QVERIFY2(!q.value(1).toString().trimmed().isEmpty(), qPrintable(q.value(0).toString()));
    }
    QCOMPARE(codes, expected);
    // Each right has its own place in the editor's list.
    QCOMPARE(scalar("select count(distinct orderby) from SysPuissance").toInt(), 45);
}

void tst_Schema::adminHoldsEveryRight()
{
    // Counts the rights for which ph158 has no grant with isHave=1. Zero means the administrator
    // holds all of them.
    QCOMPARE(scalar("select count(*) from SysPuissance s where not exists (select 1 from Puissance p "
                    "where p.OperatorID='ph158' and p.SysPuissanceID=s.SysPuissanceID and p.isHave=1)")
                 .toInt(),
             0);
    // Each of the 45 rights already has its own ph158 row, so a total of 45 rows leaves no room
    // for grants to anyone else or for duplicates.
    QCOMPARE(scalar("select count(*) from Puissance").toInt(), 45);
    // The right check's own query shape.
    QCOMPARE(scalar("select isHave from Puissance where OperatorID=? And sysPuissanceID=?", {"ph158", "S01"}).toInt(),
             1);
}

void tst_Schema::threeAndFourCharacterCodesAreDistinct()
{
    // Pairs of codes that differ only in length or a zero. Each code may occur at most once; a
    // code absent from the catalogue counts 0 and still passes.
    for (const auto &pair :
         {std::pair<const char *, const char *>{"C030", "C30"}, {"S01", "S010"}, {"S02", "S020"}, {"C026", "C26"}}) {
        const int a = scalar("select count(*) from SysPuissance where SysPuissanceID=?", {pair.first}).toInt();
        const int b = scalar("select count(*) from SysPuissance where SysPuissanceID=?", {pair.second}).toInt();
        QVERIFY2(a <= 1 && b <= 1, pair.first);
    }
    // The two look-alike codes carry different names, so each is a right of its own.
    QCOMPARE(scalar("select sysPuissanceName from SysPuissance where SysPuissanceID='C030'").toString(),
             QString::fromUtf8("商品报溢报损"));
    QCOMPARE(scalar("select sysPuissanceName from SysPuissance where SysPuissanceID='C30'").toString(),
             QString::fromUtf8("库存情况"));
    // Withdrawing one must leave the other granted.
    QVERIFY(exec("update Puissance set isHave=0 where OperatorID='ph158' and SysPuissanceID='C30'"));
    // After C30 is withdrawn, C030 still reads 1, so the grant lookup matches codes exactly.
    QCOMPARE(scalar("select isHave from Puissance where OperatorID='ph158' and SysPuissanceID='C030'").toInt(), 1);
}

void tst_Schema::grantIsUniquePerOperatorAndRight()
{
    // ph158 already holds D001 from the delivered rows, so a second grant of the same pair is
    // refused.
    QVERIFY(!exec("insert into Puissance(OperatorID, SysPuissanceID, isHave) values ('ph158', 'D001', 0)"));
    // No operator op2 is delivered, yet its grant of the same right inserts. Uniqueness here
    // covers the pair of operator and right only.
    QVERIFY(exec("insert into Puissance(OperatorID, SysPuissanceID, isHave) values ('op2', 'D001', 0)"));
}

void tst_Schema::relativeUpdatesOnNewRowsStartFromZero_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("read");
    // expected is a double because each check reads one numeric expression.
    QTest::addColumn<double>("expected");
    // With a default of 0, the sale gives 0 - 2 = -2. Without a default the column would be Null,
    // and Null - 2 stays Null.
    QTest::newRow("stock lowered by a sale") << "insert into Ware(WareID, WareName) values ('w1', 'tea')"
                                             << "update Ware set nownum = nownum - 2 where WareID='w1'"
                                             << "select nownum from Ware" << -2.0;
    QTest::newRow("card topped up") << "insert into Member(MemberCode) values ('m1')"
                                    << "update Member set chongzhi = chongzhi + 100.5 where MemberCode='m1'"
                                    << "select chongzhi from Member" << 100.5;
    // Both columns start from 0, so one checkout gives (0 + 3) + (0 + 30) = 33. A Null in either
    // column would make the sum Null.
    QTest::newRow("points and spending at checkout")
        << "insert into Member(MemberCode) values ('m1')"
        << "update Member set MemberValue = MemberValue + 3, sumValue = sumValue + 30 where MemberCode='m1'"
        << "select MemberValue + sumValue from Member" << 33.0;
}

void tst_Schema::relativeUpdatesOnNewRowsStartFromZero()
{
    QFETCH(QString, insert);
    QFETCH(QString, update);
    QFETCH(QString, read);
    QFETCH(double, expected);
    QVERIFY(exec(insert));
    QVERIFY(exec(update));
    const QVariant v = scalar(read);
    // Null would mean a column had no default and the relative update left it Null.
    QVERIFY(!v.isNull());
    QCOMPARE(v.toDouble(), expected);
}

// Bills on account: the item key comes from the first configured column, and
// the list's total adds up the second shown column.
void tst_Schema::payAfterListConfiguration()
{
    QSqlQuery q(db());
    // Rows come in ColOrder, the order of the list's columns.
    QVERIFY(q.exec("select colname, IsShow from XK_FormControl "
                   "where FormControlName='frmCloseHouse-lvwPayAfter' order by ColOrder"));
    QStringList shown;
    QString first;
    QSqlRecord fields = db().record("Expense");
    while (q.next()) {
        // first takes the column with the lowest ColOrder, whether it is shown or not.
        if (first.isEmpty())
            first = q.value(0).toString();
        // Any IsShow other than 'N', in either case, counts as shown. A column hidden with 'N'
        // takes no place among the shown ones.
        if (q.value(1).toString().compare("N", Qt::CaseInsensitive) != 0)
            shown << q.value(0).toString();
        // Every configured column must be a field of Expense. QSqlRecord::indexOf returns -1 for
        // an unknown name.
        QVERIFY2(fields.indexOf(q.value(0).toString()) >= 0, qPrintable(q.value(0).toString()));
    }
    QCOMPARE(first, QString("ExpenseID"));
    QVERIFY(shown.size() >= 2);
    // For example, the columns ExpenseID, a hidden one and oughtMoney give the shown list
    // ExpenseID, oughtMoney, and index 1 is oughtMoney. The read below takes only the lowest
    // ColOrder, because scalar stops at the first row.
    QCOMPARE(shown.at(1), QString("oughtMoney"));

    // The options window's room types are keyed by AssortID.
    QCOMPARE(scalar("select colname from XK_FormControl where FormControlName='frmOption-lvwHouseAssort' "
                    "order by ColOrder")
                 .toString(),
             QString("AssortID"));
}

// Every list the windows fill through a column configuration arrives with
// one: a list without it would show the field names as titles.
void tst_Schema::everyConfiguredListReadsChinese()
{
    // Sorted to match the query's order by FormControlName, so the comparison below catches both
    // extra and missing configurations.
    const QStringList used{
        "frmCloseHouse-lvwPayAfter",     "frmEmployeeList-lvwThis",  "frmLog-lvwThis",
        "frmMemberList-lvwChongzhi",     "frmMemberList-lvwExpense", "frmOption-lvwHouseAssort",
        "frmSupplierList-lvwThis",       "frmWareInList-lvwList",    "frmWareInList-lvwThis",
        "frmWareInList-lvwWareinList",   "frmWareLossList-lvwList",  "frmWareLossList-lvwThis",
        "frmWareLossList-lvwWareinList",
    };
    QSqlQuery q(db());
    QVERIFY(q.exec("select distinct FormControlName from XK_FormControl order by FormControlName"));
    QStringList delivered;
    while (q.next())
        delivered << q.value(0).toString();
    // Both lists must match entry for entry.
    QCOMPARE(delivered, used);
    // Names people read as they are.
    const QStringList latin{"QQ", "MSN"};
    // Matches any character of the CJK Unified Ideographs block, U+4E00 to U+9FFF.
    const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // Only columns not hidden with 'N' are checked. Their titles must contain such a character or
    // be one of the listed exceptions.
    QVERIFY(q.exec("select FormControlName, colname, coltitle, ColWidth from XK_FormControl "
                   "where upper(IsShow) <> 'N'"));
    int shown = 0;
    while (q.next()) {
        ++shown;
        const QString where = q.value(0).toString() + "." + q.value(1).toString();
        const QString title = q.value(2).toString();
        QVERIFY2(chinese.match(title).hasMatch() || latin.contains(title), qPrintable(where + " " + title));
        // Each shown column must also be at least 600 wide, in the units ColWidth is stored in.
        QVERIFY2(q.value(3).toDouble() >= 600, qPrintable(where));
    }
    // More shown columns than lists, so the loop cannot pass with nothing checked or with only one
    // column per list.
    QVERIFY(shown > used.size());
}

void tst_Schema::databaseVersion()
{
    // The version text is compared exactly.
    QCOMPARE(scalar("select setupvalue from pSetup where setupname='dbver'").toString(), QString("1.0"));
    // The log is kept by days, 30, until the retention window says otherwise.
    QCOMPARE(scalar("select setupvalue from pSetup where setupname='LogType'").toString(), QString("0"));
    QCOMPARE(scalar("select setupvalue from pSetup where setupname='LogSaveNumber'").toString(), QString("30"));
    // Exactly three settings are delivered, so any extra setting row in the script fails here.
    QCOMPARE(scalar("select count(*) from pSetup").toInt(), 3);
}

QEL_ENGINE_TEST_MAIN(tst_Schema)
#include "tst_schema.moc"
