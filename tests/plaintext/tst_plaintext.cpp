#include "AppState.h"
#include "Board.h"
#include "ConfigIni.h"
#include "Controls.h"
#include "DbAccess.h"
#include "ListView.h"
#include "PrintCapture.h"
#include "RealBoxes.h"
#include "RoomBoard.h"
#include "RoomBoardList.h"
#include "RowBuilders.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmChongzhi.h"
#include "frmCloseHouse.h"
#include "frmExpenseDetail.h"
#include "frmExpenseDetailInfo.h"
#include "frmMain.h"
#include "frmMember.h"
#include "frmMemberList.h"
#include "frmOpenHouse.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;
using TestSupport::child;
using TestSupport::shownText;

namespace {

const QDateTime Now0(QDate(2024, 5, 31), QTime(14, 5, 59));
// Markup a cashier may type or a record may hold; the picture it names lies
// in the program folder, where the program runs.
const QString Typed = QStringLiteral("<b>x</b><img src=\"pic.png\">");
// The same for boxes that take fewer characters (a member's name, a marker).
const QString TypedShort = QStringLiteral("<b>x</b>");
// A goods name stored with markup.
const QString GoodsName = QStringLiteral("<u>啤酒</u>");

// One place that shows a stored or typed text: what it showed, and what
// it should have shown.
struct Place
{
    QString where;
    QString shown;
    QString expected;
};

QString wrongPlaces(const QList<Place> &places)
{
    QStringList wrong;
    for (const Place &p : places)
        if (p.shown != p.expected)
            wrong << QStringLiteral("%1: shown \"%2\", typed \"%3\"").arg(p.where, p.shown, p.expected);
    return wrong.join(QLatin1Char('\n'));
}

// A tab's or button's text as drawn: "&&" shows one ampersand, a single one
// underlines the next letter and is not shown.
QString drawnCaption(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

// The tooltip the board shows with the mouse resting on a room, as drawn.
QString boardTooltip(frmMain *m, int row)
{
    QAbstractItemView *view = nullptr;
    for (QAbstractItemView *v : m->board->lvwThis->findChildren<QAbstractItemView *>())
        if (v->isVisible())
            view = v;
    if (!view)
        return QStringLiteral("(no view shown)");
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QHelpEvent rest(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view->viewport(), &rest);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            return shownText(qobject_cast<QLabel *>(w));
    return QStringLiteral("(no tooltip)");
}

// A printout's letters in the order they were drawn: a text wrapped in a
// narrow column stays whole.
QString pdfLetters(const TestSupport::PrintCapture &print, const QString &report)
{
    for (const ReportJob &job : print.jobs)
        if (job.report == report)
            return TestSupport::squeezed(TestSupport::runTool("pdftotext", {"-raw", job.pdfFile, "-"}));
    return QStringLiteral("(%1 not printed)").arg(report);
}

// A printout shows the text (with the caption or neighbour printed next to
// it) when its letters hold it.
Place printed(const QString &where, const QString &letters, const QString &text)
{
    return {where, letters.contains(TestSupport::squeezed(text)) ? text : letters, text};
}

} // namespace

class TestPlainText : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    std::unique_ptr<TestSupport::PrintCapture> m_print;
    frmMain *m = nullptr;
    QString m_startDir;

private slots:
    void init()
    {
        m_board = std::make_unique<TestSupport::Board>(Now0);
        m_print = std::make_unique<TestSupport::PrintCapture>();
        using namespace TestSupport;
        // Names stored with markup, as an import or another window leaves them.
        newPricePlan("P1").name(Typed).buyOut().slot(1, 0, 24, 300).make();
        newRoomType("A1").name("K&TV").plan("P1").make();
        newRoom("t1").code(Typed).type("A1").waiter("e1").make();
        newRoom("t2").code("B202").type("A1").inUse("E2").make();
        newBill("E2").room("t2").openedAt(Now0.addSecs(-3600)).plan("P1", 0).make();
        ExecuteSQL("insert into Employee (EmployeeID, Employeecode, EmployeeName, state) values ('e1', '01', ?, 0)",
                   {Typed});
        newGoodsType("T1").name("酒水").station(1).make();
        newGoods("W1").name(GoodsName).mnemonic("pj").price(12).cost(4).type("T1").code("001").stock(100).make();
        DbAccess::insertRow("MemberSetup",
                            {{"SetupID", "L1"}, {"SetupName", Typed}, {"discount", 0.9}, {"StepValue", 10}});
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_board->dir().file("pic.png")));
        m_startDir = QDir::currentPath();
        QDir::setCurrent(m_board->dir().path());

        // The operator signed in bears a typed name too.
        QVERIFY(m_board->prepare());
        AppState::ThisOperatorName = Typed;
        m = frmMain::showMain();
        QVERIFY(m);
        SystemInfo::setSetupValue({});
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsUseHC = true;
            s.station(1).enabled = true;
            s.station(1).copies = 1;
            s.station(1).printer = QStringLiteral("Kitchen");
            s.PrintChongzhi = true;
        });
        SystemInfo::ThisCompanyName = Typed;
        SettingsStore::SaveSetupValue("Printer", "Receipt");
        SettingsStore::SaveSetupValue("IsPrintThis", "1");
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "1");
        m_print->jobs.clear();
    }

    void cleanup()
    {
        QDir::setCurrent(m_startDir);
        m = nullptr;
        m_board.reset();
        m_print.reset();
    }

    // A room opened with a typed remark, a line with a typed remark, and the
    // records' names (room, plan, waiter, goods, room type, operator): every
    // place of the room's road shows them as typed, markup and all.
    void roomRoadShowsTextAsTyped()
    {
        TestSupport::ModalDriver driver;
        QList<Place> places;
        driver.on("frmOpenHouse", [&](QDialog *d) {
            auto *w = qobject_cast<frmOpenHouse *>(d);
            TestSupport::clickAndType(w->txtMarkerCode, TypedShort);
            QTest::mouseClick(w->txtDesc->viewport(), Qt::LeftButton);
            QTest::keyClicks(w->txtDesc, Typed);
            w->chkPrint->setChecked(false);
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
        });
        QVERIFY(m_board->select(Typed));
        m->action("mnuOpOpen")->trigger();
        QCOMPARE(driver.shown, QStringList{"frmOpenHouse"});
        const QString bill = queryValue("select ExpenseID from Expense where theid='t1'");
        QVERIFY(!bill.isEmpty());
        QCOMPARE(queryValue("select Description from Expense where ExpenseID=?", {bill}), Typed);

        QVERIFY(m_board->select(Typed));
        RoomBoard *b = m->board;
        places << Place{"board: room", shownText(b->lblHouse), "K&TV " + Typed}
               << Place{"board: plan", shownText(b->lblPayLevelName), Typed}
               << Place{"board: waiter", shownText(b->lblEmployee), Typed}
               << Place{"board: remark", shownText(b->lblDesc), Typed}
               << Place{"board: room type tab", drawnCaption(b->CTabThis->tabText(0)), "K&TV"}
               << Place{"board: room's tooltip", boardTooltip(m, m_board->row(Typed)), Typed + "  使用"}
               << Place{"status bar: operator", shownText(m->sbrOperatorName), "操作员：" + Typed};

        // F3: a line of the typed goods, with a typed remark.
        driver.on("frmExpenseDetail", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetail *>(d);
            places << Place{"consumption: room", shownText(w->lblTheCode), "包厢号: " + Typed}
                   << Place{"consumption: waiter", shownText(w->lblEmployee), Typed};
            TestSupport::clickAndType(w->txtInput, "pj");
            QTest::keyClick(w->txtInput, Qt::Key_Return);
            QCOMPARE(w->lvwDetail->itemCount(), 1);
            TestSupport::clickRow(w->lvwDetail, 0);
            QTest::mouseClick(w->cmdDescription, Qt::LeftButton);
            places << Place{"consumption: goods in the bill's list",
                            w->lvwDetail->text(0, BillLineLists::LineField::Name), GoodsName};
            QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        });
        driver.on("frmExpenseDetailInfo", [](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetailInfo *>(d);
            QLineEdit *box = w->cmbInfo->lineEdit();
            TestSupport::clickAndType(box, Typed);
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
        });
        m->action("mnuOpExpense")->trigger();
        QCOMPARE(driver.unanswered, QStringList());
        QCOMPARE(queryValue("select Description from ExpenseDetail where ExpenseID=?", {bill}), Typed);
        const QString kitchen = pdfLetters(*m_print, "DRExpenseThisHC");
        places << printed("kitchen ticket: room", kitchen, "包号" + Typed)
               << printed("kitchen ticket: goods, quantity, remark", kitchen, GoodsName + "1" + Typed)
               << printed("consumption ticket: goods", pdfLetters(*m_print, "DRExpenseThis"), "金额" + GoodsName);

        // F4: the checkout window.
        driver.on("frmCloseHouse", [&](QDialog *d) {
            auto *w = qobject_cast<frmCloseHouse *>(d);
            places << Place{"checkout: room", shownText(w->lblHouse), Typed}
                   << Place{"checkout: plan", shownText(w->lblPayLevelName), Typed}
                   << Place{"checkout: room type", shownText(w->lblAssortName), "K&TV"}
                   << Place{"checkout: marker", shownText(w->lblMarkerCode), TypedShort}
                   << Place{"checkout: remark", shownText(w->lblDesc), Typed};
            w->reject();
        });
        QVERIFY(m_board->select(Typed));
        m->action("mnuOpEnd")->trigger();
        QVERIFY(driver.shown.contains("frmCloseHouse"));
        QVERIFY2(wrongPlaces(places).isEmpty(), qPrintable(wrongPlaces(places)));
    }

    // A member whose name is typed with markup, of a level named so: the
    // member list, the checkout's member panel, the top-up window, its
    // receipt (with the venue's and the operator's names) and the box that
    // names the member show the names as typed.
    void memberShowsAsTyped()
    {
        TestSupport::ModalDriver driver;
        QList<Place> places;
        driver.on("frmMember", [](QDialog *d) {
            TestSupport::clickAndType(child<QLineEdit>(d, "txtMemberCode"), "M9");
            TestSupport::clickAndType(child<QLineEdit>(d, "txtMemberName"), TypedShort);
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
        });
        {
            frmMember editor;
            QVERIFY(editor.Add());
        }
        QCOMPARE(queryValue("select MemberName from Member where MemberCode='M9'"), TypedShort);

        driver.on("frmMemberList", [&](QDialog *d) {
            QTest::mouseClick(child<QPushButton>(d, "cmdFind"), Qt::LeftButton);
            auto *list = child<ListView>(d, "lvwThis");
            const int name = list->columnIndex("MemberName");
            const int level = list->columnIndex("SetupName");
            places << Place{"member list: name", list->itemCount() == 1 ? list->text(0, name) : QString(), TypedShort}
                   << Place{"member list: level", list->itemCount() == 1 ? list->text(0, level) : QString(), Typed};
            d->reject();
        });
        frmMemberList::ShowMe();

        driver.on("frmCloseHouse", [&](QDialog *d) {
            auto *w = qobject_cast<frmCloseHouse *>(d);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            auto *code = child<QLineEdit>(w, "txtCustomerCode");
            TestSupport::clickAndType(code, "M9");
            QTest::keyClick(code, Qt::Key_Return);
            places << Place{"checkout: member", child<QLineEdit>(w, "txtMemberName")->text(), TypedShort}
                   << Place{"checkout: member's level", shownText(child<QLabel>(w, "lblSetupName")), Typed};
            w->reject();
        });
        {
            frmCloseHouse w;
            w.Edit("E2");
        }

        driver.on("frmChongzhi", [&](QDialog *d) {
            places << Place{"top-up: member", child<QLineEdit>(d, "txtMemberName")->text(), TypedShort};
            TestSupport::clickAndType(child<QLineEdit>(d, "txtFactPay"), "100");
            TestSupport::clickAndType(child<QLineEdit>(d, "txtThisMemoney"), "100");
            QTest::mouseClick(child<QPushButton>(d, "cmdSave"), Qt::LeftButton);
        });
        {
            frmChongzhi topUp;
            QVERIFY(topUp.Add("M9"));
        }
        const QString receipt = pdfLetters(*m_print, "DRChongzhi");
        places << printed("top-up receipt: venue", receipt, Typed + "储值卡充值单")
               << printed("top-up receipt: member", receipt, "姓名" + TypedShort)
               << printed("top-up receipt: operator", receipt, "操作员" + Typed);

        // A balance damaged outside the program: the real box names the member.
        ExecuteSQL("update Member set chongzhi='abc' where MemberCode='M9'");
        RealBoxes boxes;
        driver.on("frmChongzhi", [&](QDialog *d) {
            TestSupport::clickAndType(child<QLineEdit>(d, "txtFactPay"), "100");
            TestSupport::clickAndType(child<QLineEdit>(d, "txtThisMemoney"), "100");
            QTest::mouseClick(child<QPushButton>(d, "cmdSave"), Qt::LeftButton);
            d->reject();
        });
        {
            frmChongzhi topUp;
            QVERIFY(!topUp.Add("M9"));
        }
        const QString told = "会员 M9（" + TypedShort
            + "）的“储值”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。";
        QCOMPARE(boxes.texts, QStringList{told});
        places << Place{"box: damaged balance", boxes.shown.value(0), told};
        QVERIFY2(wrongPlaces(places).isEmpty(), qPrintable(wrongPlaces(places)));
    }
};

QEL_TEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
