#include "AppState.h"
#include "Board.h"
#include "Controls.h"
#include "DbAccess.h"
#include "MainCommands.h"
#include "Rights.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmEditReservation.h"
#include "frmExpenseAmalgamate.h"
#include "frmMain.h"
#include "frmReservation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;

namespace {

const QDateTime Now0(QDate(2024, 5, 31), QTime(14, 5, 59));
const QString Changed = QStringLiteral("这个包厢的状态已被其他用户改变，请刷新后再试！");
const QString NoRight = QStringLiteral("您没有操作此项业务的权限！");

QString roomState(const QString &theID)
{
    return queryValue("select State || '/' || coalesce(ExpenseID, '') from The where theid=?", {theID});
}

// The small venue at Now0 with 103 back in service: on tab 小包 101 idle,
// 102 in use (E1), 103 idle; on tab 大包 201 held by V1 (周先生), 202
// locked, 203 idle.
void fixture()
{
    TestSupport::fillVenue(Now0);
    ExecuteSQL("update The set State=0 where theid='R3'");
}

frmEditReservation *editor(QDialog *d)
{
    auto *w = qobject_cast<frmEditReservation *>(d);
    Q_ASSERT(w);
    return w;
}

} // namespace

class TestReservationBoard : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    frmMain *m = nullptr;

    int rowOf(const QString &code) const { return m_board->row(code); }
    BoardItem itemOf(const QString &code) const { return m_board->item(code); }

    QString itemText(const QString &code) const
    {
        const BoardItem i = itemOf(code);
        return i.iconKey + "/" + i.stateText + "/" + i.idText + "/" + i.tag;
    }

    QString selectedCode() const
    {
        const BoardItem *i = m->board->selectedHouse();
        return i ? i->text : QString();
    }

    // A click on the room's icon on the board, on the tab shown.
    void clickRoom(const QString &code)
    {
        const int row = rowOf(code);
        QVERIFY2(row >= 0, qPrintable(code));
        QListView *v = m->board->lvwThis->iconView();
        const QRect r = v->visualRect(m->board->lvwThis->model()->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }

    void selectRoom(const QString &code) { QVERIFY2(m_board->select(code), qPrintable(code)); }

private slots:
    void init()
    {
        m_board = std::make_unique<TestSupport::Board>(Now0);
        fixture();
        m = m_board->show();
        QVERIFY(m);
    }

    void cleanup()
    {
        m = nullptr;
        m_board.reset();
    }

    // 顾客预订 opens the editor on the selected room. Held at once, the item
    // shows the hold; saved without it, or cancelled, nothing changes; a hold
    // on another room of the tab shows from the list's reload, and the
    // selected room is not marked. Meanwhile the refresh timer rebuilds the
    // board with a new room before it; the item is found again by its key.
    void doReservation_data()
    {
        QTest::addColumn<QString>("room"); // chosen in the editor ("" cancels)
        QTest::addColumn<bool>("hold");
        QTest::addColumn<QString>("selected"); // 103's item afterwards; K is the new key
        QTest::addColumn<QString>("other"); // 101's
        QTest::newRow("held now") << "R3" << true << "Reservation/预定/K/K"
                                  << "Common/空闲//";
        QTest::newRow("saved without hold") << "R3" << false << "Common/空闲//"
                                            << "Common/空闲//";
        QTest::newRow("cancelled") << "" << false << "Common/空闲//"
                                   << "Common/空闲//";
        QTest::newRow("another room held") << "R1" << true << "Common/空闲//"
                                           << "Reservation/预定/K/K";
    }

    void doReservation()
    {
        QFETCH(QString, room);
        QFETCH(bool, hold);
        QFETCH(QString, selected);
        QFETCH(QString, other);
        selectRoom("103");
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            QCOMPARE(w->imgcmbHouse->currentText(), QStringLiteral("103"));
            QVERIFY(!w->chkIsNow->isChecked());
            // Another station adds a room that sorts first; the refresh
            // timer rebuilds the list, every item moving down a row.
            TestSupport::newRoom("R0").code("100").type("A1").make();
            m->board->RefreshNow();
            QCOMPARE(rowOf("100"), 0);
            if (room.isEmpty())
                return;
            w->imgcmbHouse->setCurrentIndex(w->imgcmbHouse->findData("K" + room));
            w->chkIsNow->setChecked(hold);
            w->OKButton->click();
        });
        QVERIFY(MainCommands::run("DoReservation"));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        const QString key = queryValue("select ReservationID from Reservation where ReservationID <> 'V1'");
        QCOMPARE(key.isEmpty(), room.isEmpty());
        QCOMPARE(itemText("103"), QString(selected).replace("K", key));
        QCOMPARE(itemText("101"), QString(other).replace("K", key));
        if (hold)
            QCOMPARE(roomState(room), "3/" + key);
        if (hold && room == "R3") {
            QCOMPARE(selectedCode(), QStringLiteral("103"));
            QVERIFY(m->action("mnuReservationView")->isEnabled());
            QVERIFY(!m->action("mnuReservation")->isEnabled());
        }
    }

    // The start-page word reaches the same command past the enabling: on a
    // room in use the editor refuses to hold it.
    void doReservationOnRoomInUse()
    {
        selectRoom("102");
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            QCOMPARE(w->imgcmbHouse->currentText(), QStringLiteral("102"));
            w->chkIsNow->setChecked(true);
            w->OKButton->click();
        });
        QVERIFY(MainCommands::runWord("doreservation"));
        QCOMPARE(driver.shown, QStringList{"frmEditReservation"});
        QCOMPARE(rec.texts(), QStringList{frmEditReservation::RoomTakenText});
        QCOMPARE(roomState("R2"), QStringLiteral("1/E1"));
        QCOMPARE(itemText("102"), QStringLiteral("Use/使用/E1/E1"));
    }

    // 取消预订 frees the room only: the reservation and the room's key of it
    // stay. A room changed meanwhile by another station is refused and the
    // board reloaded.
    void cancelReservation_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("item");
        QTest::newRow("held") << ""
                              << "0/V1"
                              << "Common/空闲/V1/V1";
        QTest::newRow("opened meanwhile") << "update The set State=1, ExpenseID='E1' where theid='R4'"
                                          << "1/E1"
                                          << "Use/使用/E1/E1";
        QTest::newRow("freed meanwhile") << "update The set State=0 where theid='R4'"
                                         << "0/V1"
                                         << "Common/空闲/V1/V1";
    }

    void cancelReservation()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, state);
        QFETCH(QString, item);
        selectRoom("201");
        if (!meanwhile.isEmpty())
            ExecuteSQL(meanwhile);
        MessageRecorder rec;
        QVERIFY(MainCommands::run("CancelReservation"));
        QCOMPARE(rec.texts(), meanwhile.isEmpty() ? QStringList() : QStringList{Changed});
        QCOMPARE(roomState("R4"), state);
        QCOMPARE(itemText("201"), item);
        QCOMPARE(queryValue("select state from Reservation where ReservationID='V1'"), QStringLiteral("0"));
    }

    // A reservation cancelled or deleted in 预订管理 no longer holds its
    // room: once the list is closed the board shows 201 idle, with no key of
    // a reservation that is gone.
    void endedInTheListFreesTheRoom_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("取消预订") << "cmdReservationCancel";
        QTest::newRow("删除预订") << "cmdReservationDel";
    }

    void endedInTheListFreesTheRoom()
    {
        QFETCH(QString, button);
        m->board->CTabThis->setCurrentIndex(1);
        QCOMPARE(itemText("201"), QStringLiteral("Reservation/预定/V1/V1"));
        MessageRecorder rec;
        ModalDriver driver;
        driver.on("frmReservation", [&](QDialog *d) {
            auto *w = qobject_cast<frmReservation *>(d);
            QVERIFY(w);
            TestSupport::clickRow(w->lvwThis, 0);
            QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
            QCOMPARE(w->lvwThis->itemCount(), 0);
        });
        QVERIFY(MainCommands::runToolbarKey("Reservation"));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        m->board->CTabThis->setCurrentIndex(1);
        QCOMPARE(itemText("201"), QStringLiteral("Common/空闲//"));
        QCOMPARE(roomState("R4"), QStringLiteral("0/"));
    }

    // Each reservation command checks its right before anything else.
    void rightMissing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("right");
        QTest::newRow("new") << "DoReservation" << QString(Rights::Reservations);
        QTest::newRow("cancel") << "CancelReservation" << QString(Rights::Reservations);
        QTest::newRow("view") << "ViewReservation" << QString(Rights::ViewReservations);
    }

    void rightMissing()
    {
        QFETCH(QString, command);
        QFETCH(QString, right);
        selectRoom("201");
        ExecuteSQL("update Puissance set isHave=0 where SysPuissanceID=?", {right});
        ModalDriver driver;
        MessageRecorder rec;
        QVERIFY(MainCommands::run(command));
        QCOMPARE(rec.texts(), QStringList{NoRight});
        QVERIFY(driver.shown.isEmpty());
        QCOMPARE(roomState("R4"), QStringLiteral("3/V1"));
    }

    // 查看预订 shows the room's reservation and changes nothing.
    void viewReservation()
    {
        selectRoom("201");
        ModalDriver driver;
        driver.on("frmEditReservation", [](QDialog *d) {
            frmEditReservation *w = editor(d);
            QCOMPARE(w->formMode(), frmEditReservation::FormMode::View);
            QCOMPARE(w->txtCustomerName->text(), QStringLiteral("周先生"));
        });
        QVERIFY(MainCommands::run("ViewReservation"));
        QCOMPARE(driver.shown, QStringList{"frmEditReservation"});
        QVERIFY(driver.unanswered.isEmpty());
        QCOMPARE(itemText("201"), QStringLiteral("Reservation/预定/V1/V1"));
    }

    // The list opens without a right and, closed, brings the board back to
    // its first tab and first room, also when nothing changed in it.
    void showReservationList()
    {
        ExecuteSQL("update Puissance set isHave=0");
        m->board->CTabThis->setCurrentIndex(1);
        QCOMPARE(selectedCode(), QStringLiteral("201"));
        ModalDriver driver;
        driver.on("frmReservation", [](QDialog *d) {
            auto *w = qobject_cast<frmReservation *>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("预订管理"));
            QVERIFY(!w->chkShowOld->isChecked());
        });
        QVERIFY(MainCommands::runToolbarKey("Reservation"));
        QCOMPARE(driver.shown, QStringList{"frmReservation"});
        QCOMPARE(m->board->CTabThis->currentIndex(), 0);
        QCOMPARE(selectedCode(), QStringLiteral("101"));
    }

    // 并台 and closing the reservation list bring the board back to its first
    // tab with its first room selected, wherever the cashier had clicked.
    void rebuiltOnTheFirstRoom_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("clicked");
        QTest::newRow("list, a later room of the first tab") << "ShowReservationList" << 0 << "103";
        QTest::newRow("list, another tab") << "ShowReservationList" << 1 << "203";
        QTest::newRow("merge, a later room of the first tab") << "DoExpenseAmalgamate" << 0 << "103";
        QTest::newRow("merge, another tab") << "DoExpenseAmalgamate" << 1 << "203";
    }

    void rebuiltOnTheFirstRoom()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        QFETCH(QString, clicked);
        // A second bill in use, for the merge: 103 into 102.
        ExecuteSQL("update The set State=1, ExpenseID='E4' where theid='R3'");
        TestSupport::newBill("E4")
            .room("R3")
            .openedAt(QDateTime(QDate(2024, 5, 31), QTime(13, 0)))
            .plan("P1", 1)
            .make();
        m->board->RefreshBoard(0);
        m->board->CTabThis->setCurrentIndex(tab);
        clickRoom(clicked);
        QCOMPARE(selectedCode(), clicked);

        ModalDriver driver;
        bool merged = false;
        driver.on("frmReservation", [](QDialog *) {});
        driver.on("frmExpenseAmalgamate", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseAmalgamate *>(d);
            w->txt1->setText("103");
            w->txt2->setText("102");
            w->OKButton->click();
            merged = !w->isVisible();
        });
        MessageRecorder rec;
        MainCommands::run(command);
        QCOMPARE(driver.shown.size(), 1);
        if (command == "DoExpenseAmalgamate") {
            QVERIFY2(merged, qPrintable(rec.texts().join('|')));
            QCOMPARE(roomState("R3"), QStringLiteral("0/"));
        }
        QCOMPARE(m->board->CTabThis->currentIndex(), 0);
        QCOMPARE(selectedCode(), QStringLiteral("101"));
        QCOMPARE(m->board->lvwThis->selectedRow(), 0);
    }
};

QEL_TEST_MAIN(TestReservationBoard)
#include "tst_reservationboard.moc"
