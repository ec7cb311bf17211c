#include "AppState.h"
#include "Clock.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ErrorTrap.h"
#include "ListView.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmEditReservation.h"
#include "frmMain.h"
#include "frmReservation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;

namespace {

const QDateTime Now0(QDate(2024, 5, 31), QTime(14, 5, 59));
const QString Taken = QStringLiteral("您现在要预留的手牌已被占用或停用，请重新选择手牌！");
const QString Gone = QStringLiteral("没有找到这包厢，请检查这个包厢是否被别人删除了！");
const QString NotFound = QStringLiteral("未找到预定数据，请检查此数据是否已删除！");
const QString NoRight = QStringLiteral("您没有操作此项业务的权限！");

QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

QString roomState(const QString &theID)
{
    return value("select State || '/' || coalesce(ExpenseID, '') from The where theid=?", {theID});
}

int reservations()
{
    return value("select count(*) from Reservation").toInt();
}

// The small venue at Now0 (14:05:59): type A1 小包 with 101 idle, 102 in
// use (E1), 103 stopped; type A2 大包 with 201 held by V1 (周先生, arriving
// 14:35:59, held to 17:05:59), 202 locked until 13:00 (run out), 203 idle.
void fixture()
{
    TestSupport::fillVenue(Now0);
    ExecuteSQL("update The set Other1='2024-05-31 13:00' where theid='R5'");
}

frmEditReservation *editor(QDialog *d)
{
    auto *w = qobject_cast<frmEditReservation *>(d);
    Q_ASSERT(w);
    return w;
}

// Chooses the room's type, then the room.
void chooseRoom(frmEditReservation *w, const QString &roomKey)
{
    const QString typeKey = value("select AssortID from The where theid=?", {roomKey});
    w->imgcmbAssort->setCurrentIndex(w->imgcmbAssort->findData("K" + typeKey));
    w->imgcmbHouse->setCurrentIndex(w->imgcmbHouse->findData("K" + roomKey));
}

QStringList comboTexts(const QComboBox *c)
{
    QStringList texts;
    for (int i = 0; i < c->count(); ++i)
        texts << c->itemText(i);
    return texts;
}

} // namespace

class TestReservation : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    QDateTime m_now = Now0;

private slots:
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        fixture();
        AppState::ThisOperatorID = QStringLiteral("ph158");
        AppState::ThisOperatorName = QStringLiteral("管理员");
        m_now = Now0;
        Clock::set([this] { return m_now; });
    }

    void cleanup()
    {
        Clock::reset();
        Dialogs::setMessageHandler({});
        m_dir.reset();
    }

    // A new reservation with a room preset: its type and room chosen, the
    // type's rooms only, both times at the current minute, 是 as passed in.
    // The arrival moves the hold-until time an hour later; not the reverse.
    void prepared()
    {
        ModalDriver driver;
        bool checked = false;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            QCOMPARE(w->windowTitle(), QStringLiteral("预订"));
            QVERIFY(w->OKButton->isVisibleTo(w));
            QCOMPARE(w->imgcmbAssort->currentText(), QStringLiteral("大包"));
            QCOMPARE(comboTexts(w->imgcmbHouse), (QStringList{"201", "202", "203"}));
            QCOMPARE(w->imgcmbHouse->currentText(), QStringLiteral("203"));
            const QDateTime minute(Now0.date(), QTime(14, 5));
            QCOMPARE(w->dtpStartTime->dateTime(), minute);
            QCOMPARE(w->dtpEndTime->dateTime(), minute);
            QCOMPARE(w->txtCustomerNum->text(), QStringLiteral("1"));
            QVERIFY(w->chkIsNow->isChecked());

            w->dtpEndTime->setDateTime(minute.addSecs(600));
            QCOMPARE(w->dtpStartTime->dateTime(), minute);
            w->dtpStartTime->setDateTime(minute.addSecs(1800));
            QCOMPARE(w->dtpEndTime->dateTime(), minute.addSecs(1800 + 3600));

            // Another type lists its own rooms, the first chosen.
            w->imgcmbAssort->setCurrentIndex(w->imgcmbAssort->findData("KA1"));
            QCOMPARE(comboTexts(w->imgcmbHouse), (QStringList{"101", "102", "103"}));
            QCOMPARE(w->imgcmbHouse->currentText(), QStringLiteral("101"));
            checked = true;
        });
        bool isNow = true;
        QVERIFY(frmEditReservation::Add(isNow, "R6").isEmpty());
        QVERIFY(checked);
        QVERIFY(isNow); // nothing saved: as passed in
    }

    // The five checks in order, each with its box and focus; what passes is saved.
    void checks_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<bool>("noType");
        QTest::addColumn<bool>("noRoom");
        QTest::addColumn<int>("startMinutes"); // from the current minute
        QTest::addColumn<int>("endMinutes"); // from the arrival
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString numText = "顾客人数只能输入数字，请重新输入！";
        QTest::newRow("empty persons") << "" << true << true << -60 << -1 << numText << "txtCustomerNum";
        QTest::newRow("letters") << "abc" << false << false << 0 << 0 << numText << "txtCustomerNum";
        QTest::newRow("no type") << "2" << true << true << -60 << 0 << "请选择包厢的类型！"
                                 << "imgcmbAssort";
        QTest::newRow("no room") << "2" << false << true << -60 << 0 << "请选择要预订的包厢！"
                                 << "imgcmbHouse";
        QTest::newRow("arrival a minute ago")
            << "2" << false << false << -1 << 60 << "您输入的预抵时间在当前时间以前，请检查输入是否有误！"
            << "dtpStartTime";
        QTest::newRow("hold ends before arrival")
            << "2" << false << false << 30 << -1 << "保留时间不能在预抵时间之前，请重新输入！"
            << "dtpEndTime";
        QTest::newRow("this minute, zero persons") << "0" << false << false << 0 << 0 << ""
                                                   << "";
        QTest::newRow("negative persons") << "-2" << false << false << 5 << 0 << ""
                                          << "";
        QTest::newRow("fraction of persons") << " 2.5 " << false << false << 5 << 90 << ""
                                             << "";
    }

    void checks()
    {
        QFETCH(QString, num);
        QFETCH(bool, noType);
        QFETCH(bool, noRoom);
        QFETCH(int, startMinutes);
        QFETCH(int, endMinutes);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ModalDriver driver;
        MessageRecorder rec;
        QString focused;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            w->txtCustomerNum->setText(num);
            if (noType)
                w->imgcmbAssort->setCurrentIndex(-1);
            if (noRoom)
                w->imgcmbHouse->setCurrentIndex(-1);
            const QDateTime start = QDateTime(Now0.date(), QTime(14, 5)).addSecs(startMinutes * 60);
            w->dtpStartTime->setDateTime(start);
            w->dtpEndTime->setDateTime(start.addSecs(endMinutes * 60));
            w->OKButton->click();
            if (d->focusWidget())
                focused = d->focusWidget()->objectName();
        });
        bool isNow = false;
        const QString key = frmEditReservation::Add(isNow, "R1");
        if (message.isEmpty()) {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            QVERIFY(!key.isEmpty());
            QCOMPARE(value("select CustomerNum from Reservation where ReservationID=?", {key}).toDouble(),
                     num.trimmed().toDouble());
            return;
        }
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(rec.shown.first().icon, QMessageBox::Information);
        QCOMPARE(focused, focus);
        QVERIFY(key.isEmpty());
        QCOMPARE(reservations(), 1);
    }

    // A save writes every field, and with 是 holds the chosen room in the
    // same transaction; Add hands back the key, the hold and the room.
    void addSaves_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::newRow("without hold") << false;
        QTest::newRow("held now") << true;
    }

    void addSaves()
    {
        QFETCH(bool, hold);
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            w->txtCustomerName->setText("关羽");
            w->txtCustomerPhone->setText("13912345678");
            w->txtCustomerNum->setText("4");
            w->chkIsNow->setChecked(hold);
            w->dtpStartTime->setDateTime(QDateTime(Now0.date(), QTime(20, 30)));
            w->txtDesc->setPlainText("靠窗");
            w->OKButton->click();
        });
        bool isNow = false;
        QString heldRoom;
        const QString key = frmEditReservation::Add(isNow, "R1", &heldRoom);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QVERIFY(!key.isEmpty());
        QCOMPARE(isNow, hold);
        QCOMPARE(heldRoom, hold ? QStringLiteral("R1") : QString());
        QCOMPARE(value("select CustomerName || '|' || CustomerPhone || '|' || CustomerNum || '|' || HouseAssortID "
                       "|| '|' || HouseID || '|' || startTime || '|' || endtime || '|' || Description || '|' || "
                       "ReservationTime || '|' || operatorname || '|' || state from Reservation "
                       "where ReservationID=?",
                       {key}),
                 QStringLiteral("关羽|13912345678|4|A1|R1|2024-05-31 20:30:00|2024-05-31 21:30:00|靠窗|"
                                "2024-05-31 14:05:00|管理员|0"));
        QCOMPARE(roomState("R1"), hold ? "3/" + key : QStringLiteral("0/"));
    }

    // Holding a room that is not idle, or that another station took or
    // deleted while the editor was open, is refused and rolls the whole save
    // back; the editor stays open and the same reservation saves unheld.
    void holdRefused_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stateAfter");
        QTest::newRow("in use") << "R2"
                                << "" << Taken << "1/E1";
        QTest::newRow("held by another") << "R4"
                                         << "" << Taken << "3/V1";
        QTest::newRow("stopped") << "R3"
                                 << "" << Taken << "2/";
        QTest::newRow("lock run out") << "R5"
                                      << "" << Taken << "4/";
        QTest::newRow("opened by another station")
            << "R1"
            << "update The set State=1, ExpenseID='E9' where theid='R1'" << Taken << "1/E9";
        QTest::newRow("deleted by another station") << "R1"
                                                    << "delete from The where theid='R1'" << Gone << "";
    }

    void holdRefused()
    {
        QFETCH(QString, room);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        QFETCH(QString, stateAfter);
        ModalDriver driver;
        MessageRecorder rec;
        QString savedUnheld;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            w->chkIsNow->setChecked(true);
            if (!meanwhile.isEmpty())
                ExecuteSQL(meanwhile);
            w->OKButton->click();
            QCOMPARE(rec.texts(), QStringList{message});
            QCOMPARE(rec.shown.first().icon, message == Taken ? QMessageBox::Information : QMessageBox::Warning);
            QVERIFY(w->isVisible());
            QCOMPARE(reservations(), 1);
            QVERIFY(!DbConnection::inTransaction());
            if (message == Taken)
                QCOMPARE(d->focusWidget(), w->imgcmbHouse);
            // Unticked, the same reservation saves and leaves the room alone.
            w->chkIsNow->setChecked(false);
            w->OKButton->click();
            savedUnheld = "done";
        });
        bool isNow = false;
        const QString key = frmEditReservation::Add(isNow, room);
        QCOMPARE(savedUnheld, QStringLiteral("done"));
        QVERIFY(!key.isEmpty());
        QVERIFY(!isNow);
        QCOMPARE(reservations(), 2);
        QCOMPARE(roomState(room), stateAfter);
    }

    // A reservation that holds its room opens with 是 ticked and fixed; moved,
    // it gives its old room back and holds the new one in the same save, or
    // is refused whole when the new room cannot be held. One whose hold was
    // freed opens unticked whatever the last use left, and holds a room only
    // when ticked.
    void editHeld_data()
    {
        QTest::addColumn<bool>("held"); // V1 holds 201 when the editor opens
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("oldRoom"); // 201 afterwards
        QTest::addColumn<QString>("newRoom"); // the chosen room afterwards
        QTest::addColumn<bool>("refused");
        QTest::newRow("held, moved: the hold moves") << true << "R6" << false << "0/"
                                                     << "3/V1" << false;
        QTest::newRow("held, same room") << true << "R4" << false << "3/V1"
                                         << "3/V1" << false;
        QTest::newRow("held, moved onto a room in use") << true << "R2" << false << "3/V1"
                                                        << "1/E1" << true;
        QTest::newRow("held, moved onto a stopped room") << true << "R3" << false << "3/V1"
                                                         << "2/" << true;
        QTest::newRow("freed, moved unticked") << false << "R6" << false << "0/V1"
                                               << "0/" << false;
        QTest::newRow("freed, moved and ticked") << false << "R6" << true << "0/V1"
                                                 << "3/V1" << false;
        QTest::newRow("freed, same room ticked") << false << "R4" << true << "3/V1"
                                                 << "3/V1" << false;
    }

    void editHeld()
    {
        QFETCH(bool, held);
        QFETCH(QString, room);
        QFETCH(bool, tick);
        QFETCH(QString, oldRoom);
        QFETCH(QString, newRoom);
        QFETCH(bool, refused);
        if (!held) // freed on the board: the room keeps the reservation's key
            ExecuteSQL("update The set State=0 where theid='R4'");
        {
            // A previous add left 是 ticked.
            ModalDriver driver;
            driver.on("frmEditReservation", [](QDialog *) {});
            bool isNow = true;
            frmEditReservation::Add(isNow, "R6");
        }
        ModalDriver driver;
        MessageRecorder rec;
        QString focused;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            QCOMPARE(w->chkIsNow->isChecked(), held);
            QCOMPARE(w->chkIsNow->isEnabled(), !held);
            QCOMPARE(w->txtCustomerName->text(), QStringLiteral("周先生"));
            QCOMPARE(w->txtCustomerNum->text(), QStringLiteral("6"));
            QCOMPARE(w->imgcmbHouse->currentText(), QStringLiteral("201"));
            QCOMPARE(w->dtpStartTime->dateTime(), QDateTime(Now0.date(), QTime(14, 35)));
            QCOMPARE(w->dtpEndTime->dateTime(), QDateTime(Now0.date(), QTime(17, 5)));
            QCOMPARE(w->txtDesc->toPlainText(), QStringLiteral("生日"));
            chooseRoom(w, room);
            if (!held)
                w->chkIsNow->setChecked(tick);
            w->txtCustomerName->setText("张飞");
            w->OKButton->click();
            if (refused) {
                QVERIFY(w->isVisible());
                QVERIFY(!DbConnection::inTransaction());
                if (d->focusWidget())
                    focused = d->focusWidget()->objectName();
            }
        });
        const QString key = frmEditReservation::Edit("V1");
        QCOMPARE(key, refused ? QString() : QStringLiteral("V1"));
        QCOMPARE(rec.texts(), refused ? QStringList{Taken} : QStringList());
        if (refused)
            QCOMPARE(focused, QStringLiteral("imgcmbHouse"));
        QCOMPARE(roomState("R4"), oldRoom);
        QCOMPARE(roomState(room), newRoom);
        QCOMPARE(value("select HouseID || CustomerName from Reservation where ReservationID='V1'"),
                 refused ? QStringLiteral("R4周先生") : room + "张飞");
    }

    // A read that fails while the editor loads: its box, then the "Init"
    // box, and the editor closes unshown with nothing saved. Each read of
    // add (room preset), edit and view fails in turn.
    void loadFailureCloses_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("add") << "add";
        QTest::newRow("edit") << "edit";
        QTest::newRow("view") << "view";
    }

    void loadFailureCloses()
    {
        QFETCH(QString, mode);
        const TestSupport::TableSnapshot before({"Reservation", "The"});
        int faults = 0;
        for (int n = 1; n < 20; ++n) {
            ModalDriver driver;
            MessageRecorder rec;
            driver.on("frmEditReservation", [](QDialog *) {});
            DbAccess::failReadAt(n);
            bool isNow = false;
            QString answer;
            if (mode == "add")
                answer = frmEditReservation::Add(isNow, "R1");
            else if (mode == "edit")
                answer = frmEditReservation::Edit("V1");
            else
                frmEditReservation::view("V1");
            DbAccess::failReadAt(0);
            if (rec.shown.isEmpty()) {
                QCOMPARE(driver.shown, QStringList{"frmEditReservation"}); // every read done: shown
                break;
            }
            ++faults;
            QVERIFY2(driver.shown.isEmpty(), qPrintable(QString("read %1").arg(n)));
            QCOMPARE(rec.shown.size(), 2);
            QVERIFY2(rec.texts().last().endsWith("in procedure Init of Form frmEditReservation"),
                     qPrintable(rec.texts().join('|')));
            QVERIFY(answer.isEmpty());
        }
        // Room types, the preset room and the rooms of its type; or room
        // types, rooms, the reservation, the rooms of its type and its
        // room's state.
        QCOMPARE(faults, mode == "add" ? 3 : 5);
        QVERIFY(TestSupport::TableSnapshot({"Reservation", "The"}) == before);
    }

    // Every write of a save failing in turn leaves nothing behind: an add
    // that holds its room, an edit that moves a hold.
    void writeFaults_data()
    {
        QTest::addColumn<QString>("editKey");
        QTest::newRow("add held") << "";
        QTest::newRow("edit moving the hold") << "V1";
    }

    void writeFaults()
    {
        QFETCH(QString, editKey);
        MessageRecorder rec;
        const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults({"Reservation", "The"}, [&] {
            ModalDriver driver;
            driver.on("frmEditReservation", [](QDialog *d) {
                frmEditReservation *w = editor(d);
                chooseRoom(w, "R6");
                w->chkIsNow->setChecked(true);
                w->OKButton->click();
            });
            bool isNow = false;
            if (editKey.isEmpty())
                frmEditReservation::Add(isNow, "R1");
            else
                frmEditReservation::Edit(editKey);
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        // An add: the row and the hold; an edit: the changed fields, the
        // save's time and operator, the old room given back, the new held.
        QCOMPARE(sweep.faults, editKey.isEmpty() ? 2 : 4);
        // Each failure said so once, as the error box of the save.
        QCOMPARE(rec.shown.size(), sweep.faults);
        QVERIFY(rec.texts().first().contains("SaveData"));
        // The last, whole run saved.
        QCOMPARE(roomState("R6").left(2), QStringLiteral("3/"));
    }

    // A reservation deleted meanwhile: edit says so at load and stays open;
    // its save closes the editor with nothing written.
    // Cancelled in the list of another station while the editor shows it:
    // the save neither rewrites it nor holds a room for it.
    void cancelledElsewhereWhileEdited()
    {
        ExecuteSQL("update The set State=0 where theid='R4'");
        ModalDriver driver;
        MessageRecorder rec;
        bool stayedOpen = false;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            QVERIFY(w->chkIsNow->isEnabled());
            QTest::mouseClick(w->chkIsNow, Qt::LeftButton, {}, QPoint(4, w->chkIsNow->height() / 2));
            QVERIFY(w->chkIsNow->isChecked());
            w->txtCustomerName->selectAll();
            QTest::keyClicks(w->txtCustomerName, "Zhang");
            QVERIFY(TestSupport::atAnotherStation({"update Reservation set state=-1 where ReservationID='V1'"}));
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
            stayedOpen = w->isVisible();
        });
        QVERIFY(frmEditReservation::Edit("V1").isEmpty());
        QVERIFY(stayedOpen);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("这个预定已在其他站点取消，没有保存！")});
        QCOMPARE(roomState("R4"), QStringLiteral("0/V1"));
        QCOMPARE(value("select state || CustomerName from Reservation where ReservationID='V1'"),
                 QStringLiteral("-1周先生"));
    }

    // 修改预订 writes only what was changed in it: a field another station
    // changed meanwhile stays as stored there, one changed at both refuses
    // the save naming it, the typing kept and the box showing the stored
    // value, so the next 确定 saves against the row as now stored.
    void changedAtAnotherStation_data()
    {
        QTest::addColumn<QString>("elsewhere"); // statements, ';' between
        QTest::addColumn<QString>("refusal"); // empty: saved at once
        QTest::addColumn<QString>("shown"); // 顾客人数 after the refusal
        QTest::addColumn<QString>("saved"); // a condition on V1 after the last 确定
        QTest::addColumn<QString>("rooms"); // R4 and R6 afterwards
        QTest::newRow("phone elsewhere")
            << "update Reservation set CustomerPhone='13900000000' where ReservationID='V1'"
            << ""
            << ""
            << "CustomerPhone='13900000000' AND CustomerNum=8 AND CustomerName='Zhang' AND operatorname='管理员'"
            << "3/V1 0/";
        QTest::newRow("guests at both")
            << "update Reservation set CustomerNum=4 where ReservationID='V1'"
            << "预订（周先生）的“顾客人数”在本窗口打开后已被其他站点改为“4”，本次没有保存！请核对后再保存。"
            << "4"
            << "CustomerPhone='13800000000' AND CustomerNum=4 AND CustomerName='Zhang' AND operatorname='管理员'"
            << "3/V1 0/";
        QTest::newRow("moved to 203 elsewhere") << "update Reservation set HouseID='R6' where ReservationID='V1';"
                                                   "update The set State=0, ExpenseID='' where theid='R4';"
                                                   "update The set State=3, ExpenseID='V1' where theid='R6'"
                                                << ""
                                                << ""
                                                << "HouseID='R6' AND CustomerNum=8 AND CustomerName='Zhang'"
                                                << "0/ 3/V1";
        QTest::newRow("remark elsewhere")
            << "update Reservation set Description='改到晚上' where ReservationID='V1'"
            << ""
            << ""
            << "Description='改到晚上' AND CustomerNum=8 AND CustomerName='Zhang' AND startTime='2024-05-31 14:35:59'"
            << "3/V1 0/";
    }

    void changedAtAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        QFETCH(QString, rooms);
        const QString row = "select quote(CustomerName)||quote(CustomerPhone)||quote(CustomerNum)||quote(HouseID)"
                            "||quote(operatorname) from Reservation where ReservationID='V1'";
        ModalDriver driver;
        MessageRecorder rec;
        QString storedBefore, storedAfterRefusal, focused, shownAfter, nameAfter;
        QStringList refusals;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            QVERIFY(TestSupport::atAnotherStation(elsewhere.split(';')));
            storedBefore = value(row);
            TestSupport::clickAndType(w->txtCustomerName, "Zhang");
            TestSupport::clickAndType(w->txtCustomerNum, "8");
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
            if (refusal.isEmpty())
                return;
            refusals = rec.texts();
            storedAfterRefusal = value(row);
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            shownAfter = w->txtCustomerNum->text();
            nameAfter = w->txtCustomerName->text();
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
        });
        QCOMPARE(frmEditReservation::Edit("V1"), QStringLiteral("V1"));
        if (!refusal.isEmpty()) {
            QCOMPARE(refusals, QStringList{refusal});
            QCOMPARE(storedAfterRefusal, storedBefore);
            QCOMPARE(focused, QStringLiteral("txtCustomerNum"));
            QCOMPARE(shownAfter, shown);
            QCOMPARE(nameAfter, QStringLiteral("Zhang"));
        } else {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        }
        QVERIFY2(value("select count(*) from Reservation where ReservationID='V1' and " + saved) == "1",
                 qPrintable(value(row)));
        QCOMPARE(roomState("R4") + " " + roomState("R6"), rooms);
    }

    void editVanished()
    {
        ModalDriver driver;
        MessageRecorder rec;
        bool stayedOpen = false;
        driver.on("frmEditReservation", [&](QDialog *d) {
            stayedOpen = d->isVisible();
            QCOMPARE(rec.texts(), QStringList{NotFound});
            editor(d)->OKButton->click();
        });
        ExecuteSQL("delete from Reservation where ReservationID='V1'");
        QVERIFY(frmEditReservation::Edit("V1").isEmpty());
        QVERIFY(stayedOpen);
        QCOMPARE(rec.texts(), (QStringList{NotFound, NotFound}));
        QCOMPARE(reservations(), 0);

        // Deleted while the editor is open.
        fixture2();
        rec.clear();
        driver.on("frmEditReservation", [&](QDialog *d) {
            ExecuteSQL("delete from Reservation where ReservationID='V5'");
            editor(d)->OKButton->click();
            QVERIFY(!d->isVisible());
        });
        QVERIFY(frmEditReservation::Edit("V5").isEmpty());
        QCOMPARE(rec.texts(), QStringList{NotFound});
        QCOMPARE(reservations(), 0);
    }

    // View shows the reservation without OK and writes nothing.
    void view()
    {
        const TestSupport::TableSnapshot before({"Reservation", "The"});
        ModalDriver driver;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            QVERIFY(!w->OKButton->isVisibleTo(w));
            QVERIFY(w->chkIsNow->isChecked()); // V1 holds its room
            QCOMPARE(w->txtCustomerPhone->text(), QStringLiteral("13800000000"));
            QCOMPARE(w->imgcmbAssort->currentText(), QStringLiteral("大包"));
            QCOMPARE(w->imgcmbHouse->currentText(), QStringLiteral("201"));
        });
        frmEditReservation::view("V1");
        QCOMPARE(driver.shown, QStringList{"frmEditReservation"});
        QVERIFY(TestSupport::TableSnapshot({"Reservation", "The"}) == before);
    }

    // A cancelled reservation opened from a room still held by it says so.
    void viewCancelled()
    {
        ExecuteSQL("update Reservation set state=-1 where ReservationID='V1'");
        MessageRecorder rec;
        ModalDriver driver;
        driver.on("frmEditReservation", [&](QDialog *d) {
            QCOMPARE(rec.texts(), QStringList{frmEditReservation::CancelledShownText});
            QCOMPARE(editor(d)->txtCustomerName->text(), QStringLiteral("周先生"));
        });
        frmEditReservation::view("V1");
        QCOMPARE(driver.shown, QStringList{"frmEditReservation"});
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("这个预定已经取消！")});
    }

    // The room type or room of a reservation deleted since: left unchosen, so
    // a save asks for one instead of moving the reservation elsewhere.
    void roomGoneSinceSaved()
    {
        ExecuteSQL("update Reservation set HouseAssortID='AX' where ReservationID='V1'");
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEditReservation", [&](QDialog *d) {
            frmEditReservation *w = editor(d);
            QCOMPARE(w->imgcmbAssort->currentIndex(), -1);
            QCOMPARE(w->imgcmbHouse->currentIndex(), -1);
            w->OKButton->click();
        });
        QVERIFY(frmEditReservation::Edit("V1").isEmpty());
        QCOMPARE(rec.texts(), QStringList{"请选择包厢的类型！"});
    }

    // The list that cannot be read at load: its box, then the "Init" box,
    // and the window closes unshown.
    void listLoadFailureCloses()
    {
        ModalDriver driver;
        MessageRecorder rec;
        frmReservation w;
        DbAccess::failReadAt(1);
        w.ShowMe();
        DbAccess::failReadAt(0);
        QVERIFY(driver.shown.isEmpty());
        QCOMPARE(rec.shown.size(), 2);
        QVERIFY2(rec.texts().last().endsWith("in procedure Init of Form frmReservation"),
                 qPrintable(rec.texts().join('|')));

        rec.clear();
        w.ShowMe();
        QCOMPARE(driver.shown, QStringList{"frmReservation"});
        QVERIFY(rec.shown.isEmpty());
    }

    // Hours to arrival count clock hours; bold from 0 to under 12. Past
    // arrivals only on demand, cancelled ones never.
    void listHours_data()
    {
        QTest::addColumn<bool>("showOld");
        QTest::addColumn<QStringList>("rows"); // hours text and bold, by arrival
        QTest::newRow("upcoming") << false << QStringList{"0小时*", "1小时*", "11小时*", "12小时", "20小时"};
        QTest::newRow("with the old ones")
            << true << QStringList{"-1小时", "0小时*", "0小时*", "1小时*", "11小时*", "12小时", "20小时"};
    }

    void listHours()
    {
        QFETCH(bool, showOld);
        QFETCH(QStringList, rows);
        ExecuteSQL("delete from Reservation");
        m_now = QDateTime(QDate(2024, 5, 31), QTime(10, 50, 30));
        int n = 0;
        for (const char *at :
             {"2024-05-31 09:59:00", "2024-05-31 10:49:00", "2024-05-31 10:55:00", "2024-05-31 11:20:00",
              "2024-05-31 21:59:00", "2024-05-31 22:00:00", "2024-06-01 06:10:00"})
            ExecuteSQL("insert into Reservation (ReservationID, startTime) values (?, ?)",
                       {QString("V%1").arg(++n), QString::fromLatin1(at)});
        ExecuteSQL("insert into Reservation (ReservationID, startTime, state) values "
                   "('X1', '2024-05-31 11:00:00', -1)");
        frmReservation w;
        w.chkShowOld->setChecked(showOld);
        w.LoadList();
        QStringList shown;
        for (int i = 0; i < w.lvwThis->itemCount(); ++i)
            shown << w.lvwThis->text(i, 0) + (w.lvwThis->cellBold(i, 0) ? "*" : "");
        QCOMPARE(shown, rows);

        // Sorted by the header, the hours go by their number ("1小时" before
        // "11小时"), first down, then up.
        QStringList byNumber;
        for (const QString &r : std::as_const(rows))
            byNumber << QString(r).remove('*');
        std::reverse(byNumber.begin(), byNumber.end());
        for (int click = 0; click < 2; ++click) {
            emit w.lvwThis->header()->sectionClicked(0);
            QStringList sorted;
            for (int i = 0; i < w.lvwThis->itemCount(); ++i)
                sorted << w.lvwThis->text(i, 0);
            QCOMPARE(sorted, byNumber);
            std::reverse(byNumber.begin(), byNumber.end());
        }
    }

    // The eleven columns in order, filled from the row, its room type and room.
    void listColumns()
    {
        frmReservation w;
        w.chkShowOld->setChecked(true);
        w.LoadList();
        QStringList headers;
        for (int c = 0; c < w.lvwThis->columnCount(); ++c)
            headers << w.lvwThis->columnCaption(c);
        QCOMPARE(headers,
                 (QStringList{"距离时间", "预订时间", "预订人", "联系电话", "顾客人数", "预抵时间", "保留时间",
                              "包厢类型", "手牌编号", "登记人", "备注"}));
        QCOMPARE(w.lvwThis->itemCount(), 1);
        QCOMPARE(w.lvwThis->itemKey(0), QStringLiteral("KV1"));
        QCOMPARE(w.lvwThis->texts(0),
                 (QStringList{"0小时", "2024-05-30 14:05", "周先生", "13800000000", "6", "2024-05-31 14:35",
                              "2024-05-31 17:05", "大包", "201", "收银员", "生日"}));
    }

    // Cancel and delete ask nothing and free the room the reservation held;
    // without a selection they do nothing, without the right only the refusal shows,
    // and a failed write shows the error itself and keeps the list.
    void cancelAndDelete_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after"); // the row afterwards: state, or "" when deleted
        QTest::addColumn<QString>("failedWrite"); // the box of a failed write
        QTest::newRow("cancel") << "cmdReservationCancel"
                                << "-1"
                                << "Error 9999 (injected fault at write 1) in procedure cmdReservationCancel_Click of "
                                   "Form frmReservation";
        QTest::newRow("delete") << "cmdReservationDel"
                                << ""
                                << "Error 9999 (injected fault at write 1) in procedure cmdReservationDel_Click of "
                                   "Form frmReservation";
    }

    void cancelAndDelete()
    {
        QFETCH(QString, button);
        QFETCH(QString, after);
        QFETCH(QString, failedWrite);
        frmReservation w;
        w.LoadList();
        auto *b = w.findChild<QPushButton *>(button);
        QVERIFY(b);
        MessageRecorder rec;

        w.lvwThis->selectRow(-1);
        b->click();
        QCOMPARE(value("select state from Reservation where ReservationID='V1'"), QStringLiteral("0"));

        ExecuteSQL("update Puissance set isHave=0 where SysPuissanceID='C010'");
        w.lvwThis->selectRow(0);
        b->click();
        QCOMPARE(rec.texts(), QStringList{NoRight});
        QCOMPARE(value("select state from Reservation where ReservationID='V1'"), QStringLiteral("0"));
        ExecuteSQL("update Puissance set isHave=1 where SysPuissanceID='C010'");

        rec.clear();
        DbAccess::failWriteAt(1);
        b->click();
        DbAccess::failWriteAt(0);
        QCOMPARE(rec.texts(), QStringList{failedWrite});
        QCOMPARE(w.lvwThis->itemCount(), 1);

        rec.clear();
        w.lvwThis->selectRow(0);
        b->click();
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(value("select state from Reservation where ReservationID='V1'"), after);
        QCOMPARE(w.lvwThis->itemCount(), 0);
        QCOMPARE(roomState("R4"), QStringLiteral("0/"));
    }

    // A reservation cancelled or deleted in 预订管理 gives back the room it
    // holds in the same transaction (the board then shows it idle, never
    // held by a reservation that is gone); a room held for another
    // reservation, or one opened since, is left as it is.
    void cancelOrDeleteFreesItsRoom_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("meanwhile"); // done to room 201 before the click
        QTest::addColumn<QString>("room"); // 201 afterwards
        QTest::addColumn<QString>("row"); // V1 afterwards: state, or "" when deleted
        const QString other = "update The set ExpenseID='V9' where theid='R4'";
        const QString opened = "update The set State=1, ExpenseID='E7' where theid='R4'";
        QTest::newRow("cancel, held by it") << "cmdReservationCancel"
                                            << ""
                                            << "0/"
                                            << "-1";
        QTest::newRow("delete, held by it") << "cmdReservationDel"
                                            << ""
                                            << "0/"
                                            << "";
        QTest::newRow("cancel, held for another") << "cmdReservationCancel" << other << "3/V9"
                                                  << "-1";
        QTest::newRow("delete, held for another") << "cmdReservationDel" << other << "3/V9"
                                                  << "";
        QTest::newRow("cancel, opened since") << "cmdReservationCancel" << opened << "1/E7"
                                              << "-1";
    }

    void cancelOrDeleteFreesItsRoom()
    {
        QFETCH(QString, button);
        QFETCH(QString, meanwhile);
        QFETCH(QString, room);
        QFETCH(QString, row);
        frmReservation w;
        w.LoadList();
        TestSupport::clickRow(w.lvwThis, 0);
        if (!meanwhile.isEmpty())
            QVERIFY(TestSupport::atAnotherStation({meanwhile}));
        MessageRecorder rec;
        QTest::mouseClick(w.findChild<QPushButton *>(button), Qt::LeftButton);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(roomState("R4"), room);
        QCOMPARE(value("select state from Reservation where ReservationID='V1'"), row);
        QCOMPARE(w.lvwThis->itemCount(), 0);
    }

    // Each write of a cancel or delete failing in turn leaves the
    // reservation and its room as they were.
    void cancelOrDeleteWriteFaults_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("cancel") << "cmdReservationCancel";
        QTest::newRow("delete") << "cmdReservationDel";
    }

    void cancelOrDeleteWriteFaults()
    {
        QFETCH(QString, button);
        MessageRecorder rec;
        const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults({"Reservation", "The"}, [&] {
            frmReservation w;
            w.LoadList();
            TestSupport::clickRow(w.lvwThis, 0);
            QTest::mouseClick(w.findChild<QPushButton *>(button), Qt::LeftButton);
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        QCOMPARE(sweep.faults, 2);
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(roomState("R4"), QStringLiteral("0/"));
        QCOMPARE(reservations(), button == "cmdReservationDel" ? 0 : 1);
    }

    // A delete or cancel that fails is told as the error it is, not as a
    // reservation in use; only a row that was no longer there to change
    // keeps the in-use text. Either way the row and the list stay as they
    // were.
    void deleteFailureOrNothingDeleted_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("writeFails"); // else the row is deleted elsewhere first
        QTest::addColumn<QString>("box");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("rows"); // reservations still waiting afterwards
        QTest::newRow("write fails")
            << "cmdReservationDel" << true
            << "Error 9999 (injected fault at write 1) in procedure cmdReservationDel_Click of Form frmReservation"
            << QMessageBox::NoIcon << "1";
        QTest::newRow("deleted elsewhere")
            << "cmdReservationDel" << false << frmReservation::InUseText << QMessageBox::Information << "0";
        QTest::newRow("cancel write fails")
            << "cmdReservationCancel" << true
            << "Error 9999 (injected fault at write 1) in procedure cmdReservationCancel_Click of Form frmReservation"
            << QMessageBox::NoIcon << "1";
        QTest::newRow("cancel deleted elsewhere")
            << "cmdReservationCancel" << false << frmReservation::InUseText << QMessageBox::Information << "0";
    }

    void deleteFailureOrNothingDeleted()
    {
        QFETCH(QString, button);
        QFETCH(bool, writeFails);
        QFETCH(QString, box);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QString, rows);
        frmReservation w;
        w.LoadList();
        TestSupport::clickRow(w.lvwThis, 0);
        QCOMPARE(w.lvwThis->selectedRow(), 0);
        MessageRecorder rec;
        const int escaped = ErrorTrap::escapedCount();
        if (!writeFails)
            ExecuteSQL("delete from Reservation where ReservationID='V1'");
        auto *b = w.findChild<QPushButton *>(button);
        QVERIFY(b);
        DbAccess::failWriteAt(writeFails ? 1 : 0);
        QTest::mouseClick(b, Qt::LeftButton);
        DbAccess::failWriteAt(0);
        QCOMPARE(rec.texts(), QStringList{box});
        QCOMPARE(rec.shown.first().icon, icon);
        QCOMPARE(value("select count(*) from Reservation where state = 0"), rows);
        QCOMPARE(w.lvwThis->itemCount(), 1);
        QCOMPARE(ErrorTrap::escapedCount(), escaped);
    }

    // New and edit go through the editor and reload the list after a save only.
    void newAndEdit()
    {
        frmReservation w;
        w.LoadList();
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEditReservation", [](QDialog *d) {
            frmEditReservation *w = editor(d);
            QCOMPARE(w->formMode(), frmEditReservation::FormMode::Add);
            QVERIFY(!w->chkIsNow->isChecked());
            w->txtCustomerName->setText("赵云");
            w->OKButton->click();
        });
        w.cmdNew->click();
        QCOMPARE(w.lvwThis->itemCount(), 2);
        QCOMPARE(w.lvwThis->text(0, 2), QStringLiteral("赵云"));

        driver.on("frmEditReservation", [](QDialog *d) { editor(d)->CancelButton->click(); });
        ExecuteSQL("update Reservation set CustomerName='改' where CustomerName='赵云'");
        w.lvwThis->selectRow(1);
        w.cmdReservationEdit->click();
        QCOMPARE(w.lvwThis->text(0, 2), QStringLiteral("赵云")); // not reloaded

        driver.on("frmEditReservation", [](QDialog *d) {
            frmEditReservation *w = editor(d);
            QCOMPARE(w->formMode(), frmEditReservation::FormMode::Edit);
            QCOMPARE(w->txtCustomerName->text(), QStringLiteral("周先生"));
            w->txtCustomerName->setText("黄忠");
            w->OKButton->click();
        });
        w.lvwThis->selectRow(1);
        w.cmdReservationEdit->click();
        QCOMPARE(w.lvwThis->text(0, 2), QStringLiteral("改"));
        QCOMPARE(w.lvwThis->text(1, 2), QStringLiteral("黄忠"));
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(driver.unanswered.isEmpty());
    }

private:
    void fixture2()
    {
        ExecuteSQL("insert into Reservation (ReservationID, startTime, endtime, HouseAssortID, HouseID, CustomerNum) "
                   "values ('V5', '2024-05-31 19:00:00', '2024-05-31 20:00:00', 'A1', 'R1', 2)");
    }
};

QEL_TEST_MAIN(TestReservation)
#include "tst_reservation.moc"
