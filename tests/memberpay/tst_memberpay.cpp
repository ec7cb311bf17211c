#include "AppState.h"
#include "DbAccess.h"
#include "ListView.h"
#include "MemberCards.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmCloseHouse.h"
#include "frmMemberList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace ZRmdDbAccess;

// A member picked in checkout pays part of the bill with the card; the
// member list then shows that bill on the card's spending page.
class TestMemberPay : public QObject
{
    Q_OBJECT

private slots:
    void cardPaymentThroughThePicker();
};

void TestMemberPay::cardPaymentThroughThePicker()
{
    TestSupport::ProgramDir dir;
    mdThis::SetSetupValue({});
    mdPuissance::ThisOperatorID = "ph158";
    mdPuissance::ThisOperatorName = "收银甲";
    mdPuissance::ThisOperatorDiscount = 100;
    mdPuissance::ThisOperatorCloseTimeSet = 15;
    // Room 101 in use, a buy-out plan of 40 for the day and 60 of goods: 100 due.
    InsertRow("PayLevel",
              {{"PayLevelID", "P1"},
               {"PayLevelName", "买断"},
               {"payType", 0},
               {"start1", 0},
               {"end1", 24},
               {"Pricea1", 24},
               {"MinMoneyA1", 40},
               {"Unit", 60},
               {"AfterTime", 0}});
    InsertRow("TheAssort", {{"AssortID", "A1"}, {"AssortName", "小包"}, {"PayLevelID", "P1"}});
    InsertRow("The", {{"theid", "R1"}, {"theCode", "101"}, {"AssortID", "A1"}, {"State", 1}, {"ExpenseID", "E1"}});
    InsertRow("WareType", {{"WareTypeID", "T1"}, {"isNomember", 0}});
    InsertRow("Ware",
              {{"WareID", "W1"}, {"WareName", "啤酒"}, {"WareTypeID", "T1"}, {"Price", 12}, {"ProcurePrice", 4}});
    const QString opened = toDbText(QDateTime::currentDateTime().addSecs(-3600));
    InsertRow("Expense",
              {{"ExpenseID", "E1"},
               {"theid", "R1"},
               {"State", 1},
               {"OpenTime", opened},
               {"PayLevelID", "P1"},
               {"payLevelType", 0},
               {"CustomerNum", 2}});
    InsertRow("ExpenseDetail",
              {{"DetailID", "D1"},
               {"ExpenseID", "E1"},
               {"wareID", "W1"},
               {"num", 5},
               {"Price", 12},
               {"ExpenseMoney", 60},
               {"oughtMoney", 60},
               {"Income", 40},
               {"ExpenseTime", opened}});
    InsertRow("MemberSetup", {{"SetupID", "L1"}, {"SetupName", "银卡"}, {"discount", 0.9}, {"StepValue", 10}});
    InsertRow("Member", {{"MemberCode", "V01"}, {"MemberName", "张三"}, {"SetupID", "L1"}, {"chongzhi", 50}});
    InsertRow("Member", {{"MemberCode", "V02"}, {"MemberName", "李四"}, {"SetupID", "L1"}, {"chongzhi", 500}});
    QVERIFY(MemberCards::SetPassword("V02", "8888"));

    TestSupport::MessageRecorder boxes;
    TestSupport::ModalDriver driver;
    driver.on("frmMemberList", [](QDialog *d) {
        auto *list = static_cast<frmMemberList *>(d);
        list->txtName->setText("李");
        list->cmdFind->click();
        QCOMPARE(list->lvwThis->itemCount(), 1);
        list->lvwThis->selectRow(0);
        list->cmdOK->click();
    });
    driver.on("frmCloseHouse", [](QDialog *d) {
        auto *w = static_cast<frmCloseHouse *>(d);
        w->cmdSelect->click();
        QCOMPARE(w->txtCustomerCode->text(), QString("V02"));
        QCOMPARE(w->txtMemberName->text(), QString("李四"));
        QCOMPARE(w->txtOughtMoney->text(), QString("90")); // 0.9 x 100
        w->txtpw->setText("8888");
        w->PasswordEntered();
        w->txtChongzhiD->setText("70");
        w->txtFactPay->setText("20");
        w->chkPrint->setChecked(false);
        w->OKButton->click();
    });
    frmCloseHouse checkout;
    QVERIFY2(checkout.Edit("E1"), qPrintable(boxes.texts().join(" | ")));
    QCOMPARE(driver.shown, QStringList({"frmCloseHouse", "frmMemberList"}));
    QCOMPARE(GetFirstValue("SELECT chongzhi FROM Member WHERE MemberCode='V02'").toDouble(), 430.0);

    // The member list: the card's spending page shows the bill with its card part.
    frmMemberList list(frmMemberList::Manage);
    list.cmdFind->click();
    list.lvwThis->selectRow(list.lvwThis->findKey("KV02"));
    list.LoadChongzhi();
    QCOMPARE(list.lvwExpense->itemCount(), 0);
    list.ctbRecord->setCurrentIndex(1);
    QCOMPARE(list.lvwExpense->itemCount(), 1);
    QCOMPARE(list.lvwExpense->text(0, list.lvwExpense->columnIndex("ExpenseID")), QString("E1"));
    QCOMPARE(list.lvwExpense->text(0, list.lvwExpense->columnIndex("chongzhipay")), QString("70"));
    QCOMPARE(list.lvwExpense->text(0, list.lvwExpense->columnIndex("CashPay")), QString("20"));
    QCOMPARE(list.lvwExpense->columnCaption(list.lvwExpense->columnIndex("chongzhipay")), QString("储卡支付"));
    // The other member's page stays empty.
    list.lvwThis->selectRow(list.lvwThis->findKey("KV01"));
    list.LoadChongzhi();
    list.ctbRecord->setCurrentIndex(1);
    QCOMPARE(list.lvwExpense->itemCount(), 0);
}

QEL_TEST_MAIN(TestMemberPay)
#include "tst_memberpay.moc"
