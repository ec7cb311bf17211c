/*
 * Tests RoomBoard in two ways: data-driven checks that showInfo fills the twelve panel labels from
 * a RoomInfo::Info, and GUI checks that clicks, double clicks and the search box only emit
 * signals. The GUI tests build their rows through the TestSupport builders inside a ProgramDir.
 * They pin Clock to Now, load the board with RefreshBoard, and click at the points roomAt finds.
 * room and withBill build Info values directly, and shown reads the labels back in Labels order,
 * so one QCOMPARE covers the whole panel.
 */
#include "Clock.h"
#include "DbAccess.h"
#include "Money.h"
#include "RoomBoard.h"
#include "RoomInfo.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

// Lets QTest::addColumn and QFETCH carry RoomInfo::Info values through the data rows.
Q_DECLARE_METATYPE(RoomInfo::Info)

namespace {

// The fixed "now", used both as Info.asOf and through Clock::set. Its 20 seconds matter: +20 s is
// 18:00:40, still the same minute, while +40 s is 18:01:00, the next minute.
const QDateTime Now(QDate(2024, 5, 31), QTime(18, 0, 20));

// A found room with no bill. The default title matches the in-use room A102 built by twoRooms.
RoomInfo::Info room(const QString &title = QStringLiteral("大包厢 A102"))
{
    RoomInfo::Info info;
    info.roomFound = true;
    info.title = title;
    info.planName = QStringLiteral("标准计时");
    info.asOf = Now;
    return info;
}

// Every bill opens at 15:55 on Now's date, and goods and charge are whole yuan. A nullopt charge
// leaves roomCharge unset, which is the case the panel shows as not computable.
RoomInfo::Info withBill(bool byTime, bool useMin, qint64 goods, std::optional<qint64> charge)
{
    RoomInfo::Info info = room();
    RoomInfo::OpenBill b;
    b.openTime = QDateTime(Now.date(), QTime(15, 55));
    b.employeeName = QStringLiteral("小王");
    b.customerNum = QStringLiteral("6");
    b.description = QStringLiteral("生日聚会");
    b.byTime = byTime;
    b.useMinMoney = useMin;
    b.goodsMoney = Money::fromYuan(goods);
    if (charge)
        b.roomCharge = Money::fromYuan(*charge);
    info.bill = b;
    return info;
}

// The panel's labels in this order.
const char *const Labels[] = {"lblHouse",      "lblPayLevelName", "lblPayLevelType", "lblIsUseMinMoney",
                              "lblOpentime",   "lblExpendtime",   "lblEmployee",     "lblCustomerNum",
                              "lblHouseMoney", "lblExpenseMoney", "lblOughtMoney",   "lblDesc"};

// Reads each label by object name, in the order of Labels, so a mismatch shows as one list diff
// against the expected texts.
QStringList shown(const RoomBoard &board)
{
    QStringList texts;
    for (const char *name : Labels)
        texts << board.findChild<QLabel *>(QLatin1String(name))->text();
    return texts;
}

// One room type with an idle room and a room in use.
void twoRooms()
{
    using namespace TestSupport;
    // One plan charged by time. The signal test below expects an hour of it to cost 60.
    newPricePlan("P1").name("标准计时").byTime().slot(1, 0, 24, 60).unit(60).set("AfterTime", 0).make();
    newRoomType("A1").name("大包厢").plan("P1").make();
    newRoom("t1").code("A101").type("A1").make();
    // A102 is the only room in use, held by bill E1; A101 stays idle.
    newRoom("t2").code("A102").type("A1").inUse("E1").make();
    // E1 opens an hour before Now, so once Clock is pinned the stay is exactly one hour, with no
    // minimum spend.
    newBill("E1").room("t2").openedAt(Now.addSecs(-3600)).plan("P1", 1).useMinimum(false).make();
}

// Finds a room by its item text and returns the centre of its cell in the icon view, in viewport
// coordinates. A missing room gives (-1, -1), which hits no item.
QPoint roomAt(const RoomBoard &board, const QString &code)
{
    for (int i = 0; i < board.lvwThis->itemCount(); ++i)
        if (board.lvwThis->item(i).text == code)
            return board.lvwThis->iconView()->visualRect(board.lvwThis->model()->index(i, 0)).center();
    return QPoint(-1, -1);
}

} // namespace

// QTest runs the private slots in declared order, and each _data slot feeds the slot of the same
// name without the suffix.
class tst_RoomBoard : public QObject
{
    Q_OBJECT
private slots:
    void panelShowsTheInfo_data();
    void panelShowsTheInfo();
    void asksTheWindowThroughSignals();
    void roomOpenedAheadShowsItsChargeUnknown_data();
    void roomOpenedAheadShowsItsChargeUnknown();
};

void tst_RoomBoard::panelShowsTheInfo_data()
{
    QTest::addColumn<RoomInfo::Info>("info");
    QTest::addColumn<QStringList>("texts");

    // The three money labels show this zero text even when there is no bill, or no room at all.
    const QString zero = QStringLiteral("￥0.00");
    QTest::newRow("idle room") << room(QStringLiteral("大包厢 A101"))
                               << QStringList{"大包厢 A101", "标准计时", "", "", "", "", "", "", zero, zero, zero, ""};
    // A default Info with roomFound false blanks every text label.
    QTest::newRow("room not found") << RoomInfo::Info()
                                    << QStringList{"", "", "", "", "", "", "", "", zero, zero, zero, ""};
    // 15:55 to 18:00:20 is 2 hours 5 minutes; 180 room and 110 goods make 290.
    QTest::newRow("in use by time") << withBill(true, false, 110, 180)
                                    << QStringList{
                                           "大包厢 A102", "标准计时", "按时间计费", "不使用",   "2024年05月31日 15:55",
                                           "2小时5分钟",  "小王",     "6",          "￥180.00", "￥110.00",
                                           "￥290.00",    "生日聚会"};
    // A fixed-rate stay: a charge of 200 plus no goods makes 200.
    QTest::newRow("buy-out with minimum spend")
        << withBill(false, true, 0, 200)
        << QStringList{"大包厢 A102", "标准计时", "固定费率", "使用",     "2024年05月31日 15:55",
                       "2小时5分钟",  "小王",     "6",        "￥200.00", "￥0.00",
                       "￥200.00",    "生日聚会"};
    // A charge that cannot be computed is not shown as money, nor is the sum.
    QTest::newRow("charge unknown") << withBill(true, false, 62, std::nullopt)
                                    << QStringList{
                                           "大包厢 A102", "标准计时", "按时间计费", "不使用",   "2024年05月31日 15:55",
                                           "2小时5分钟",  "小王",     "6",          "无法计算", "￥62.00",
                                           "无法计算",    "生日聚会"};
}

void tst_RoomBoard::panelShowsTheInfo()
{
    QFETCH(RoomInfo::Info, info);
    QFETCH(QStringList, texts);

    // Declared before the board, so the program directory exists for the board's whole lifetime.
    TestSupport::ProgramDir dir;
    RoomBoard board;
    // Whatever the panel showed before goes: a full bill first.
    board.showInfo(withBill(false, true, 999, 999));
    // The earlier full bill makes this call prove that every label is overwritten, including the
    // ones that become empty.
    board.showInfo(info);
    QCOMPARE(shown(board), texts);
}

// The board runs no command: a click tells the room's state, a double click
// asks for the room's default command, the search box's * asks for checkout.
void tst_RoomBoard::asksTheWindowThroughSignals()
{
    TestSupport::ProgramDir dir;
    twoRooms();
    // Elapsed time and the room charge are computed against Now, not the wall clock; the clock is
    // reset at the end.
    Clock::set([] { return Now; });
    // Records messages that would be shown to the user; the test ends by requiring none.
    TestSupport::MessageRecorder rec;
    RoomBoard board;
    board.resize(900, 600);
    board.show();
    // Waits until the window is exposed, so that visualRect and the mouse events land on laid-out
    // items.
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QSignalSpy chosen(&board, &RoomBoard::roomChosen);
    QSignalSpy commands(&board, &RoomBoard::commandRequested);
    QSignalSpy checkout(&board, &RoomBoard::checkoutRequested);
    // Loads the rooms built by twoRooms; both must appear as items.
    QVERIFY(board.RefreshBoard(0));
    QCOMPARE(board.lvwThis->itemCount(), 2);

    // Item views take mouse input on their viewport, so every click is sent there.
    QWidget *rooms = board.lvwThis->iconView()->viewport();
    QTest::mouseClick(rooms, Qt::LeftButton, {}, roomAt(board, "A102"));
    // A click reports the room's state as the signal's first argument: "Use" for the occupied
    // A102.
    QCOMPARE(chosen.last().at(0).toString(), QStringLiteral("Use"));
    // An hour at 60: the panel shows the room's information value.
    QCOMPARE(board.lblHouseMoney->text(), QStringLiteral("￥60.00"));
    // A double click asks for the state's default command: adding goods for a room in use, opening
    // for an idle room.
    QTest::mouseDClick(rooms, Qt::LeftButton, {}, roomAt(board, "A102"));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.last().at(0).toString(), QStringLiteral("DoAddExpense"));

    QTest::mouseClick(rooms, Qt::LeftButton, {}, roomAt(board, "A101"));
    QCOMPARE(chosen.last().at(0).toString(), QStringLiteral("Common"));
    QTest::mouseDClick(rooms, Qt::LeftButton, {}, roomAt(board, "A101"));
    QCOMPARE(commands.last().at(0).toString(), QStringLiteral("DoOpenHouse"));

    board.txtFindHouse->setFocus();
    // Typing the code selects A102. The keypad asterisk then asks for checkout of that selection,
    // as the next two checks confirm.
    QTest::keyClicks(board.txtFindHouse, "A102");
    QTest::keyClick(board.txtFindHouse, Qt::Key_Asterisk, Qt::KeypadModifier);
    QCOMPARE(checkout.size(), 1);
    QCOMPARE(board.selectedHouse()->text, QStringLiteral("A102"));
    QVERIFY(rec.shown.isEmpty());
    Clock::reset();
}

void tst_RoomBoard::roomOpenedAheadShowsItsChargeUnknown_data()
{
    QTest::addColumn<int>("openedAfter"); // seconds after now the bill was opened
    QTest::addColumn<QStringList>("texts"); // 消费时间, 包厢金额, 消费金额, 金额合计
    // Opened by a station whose clock runs three hours ahead, with 10 of
    // goods: the stay and everything holding its charge are unknown.
    QTest::newRow("three hours ahead") << 3 * 3600 << QStringList{"未知", "未知", "￥10.00", "未知"};
    // 40 s after 18:00:20 is 18:01:00, a later minute than Now, so this opening is also in the
    // future.
    QTest::newRow("in the next minute") << 40 << QStringList{"未知", "未知", "￥10.00", "未知"};
    // Opened in this very minute: no time yet, charged from nothing.
    QTest::newRow("in this minute") << 20 << QStringList{"0小时0分钟", "￥0.00", "￥10.00", "￥10.00"};
}

void tst_RoomBoard::roomOpenedAheadShowsItsChargeUnknown()
{
    QFETCH(int, openedAfter);
    QFETCH(QStringList, texts);
    TestSupport::ProgramDir dir;
    twoRooms();
    // One unit of goods W1 at 10 on bill E1, which gives the 10 of goods shown in every row.
    TestSupport::newGoods("W1").name("可乐").price(10).make();
    TestSupport::newBillLine("E1", "W1", "D1").goods(1, 10).make();
    // The builder opened E1 an hour back; this moves the open time to the row's offset, in the
    // same text form the query reads.
    DbAccess::ExecuteSQL("UPDATE Expense SET OpenTime = ? WHERE ExpenseID = 'E1'",
                         {Now.addSecs(openedAfter).toString("yyyy-MM-dd HH:mm:ss")});
    Clock::set([] { return Now; });
    TestSupport::MessageRecorder rec;
    RoomBoard board;
    board.resize(900, 600);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QVERIFY(board.RefreshBoard(0));
    // Clicking A102 loads its bill and charge into the panel before the labels are read.
    QTest::mouseClick(board.lvwThis->iconView()->viewport(), Qt::LeftButton, {}, roomAt(board, "A102"));
    QStringList shownTexts;
    for (const char *name : {"lblExpendtime", "lblHouseMoney", "lblExpenseMoney", "lblOughtMoney"})
        shownTexts << board.findChild<QLabel *>(QLatin1String(name))->text();
    QCOMPARE(shownTexts, texts);
    QVERIFY(rec.shown.isEmpty());
    Clock::reset();
}

QEL_TEST_MAIN(tst_RoomBoard)
#include "tst_roomboard.moc"
