#include "AppState.h"
#include "CheckoutFixture.h"
#include "CloseHouseMember.h"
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

using namespace DbAccess;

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
    SystemInfo::setSetupValue({});
    AppState::ThisOperatorID = "ph158";
    AppState::ThisOperatorName = "收银甲";
    AppState::ThisOperatorDiscount = 100;
    AppState::ThisOperatorCloseTimeSet = 15;
    // Bill E1 of room 101 opened an hour ago: 100 due, 30 of it in goods
    // members pay in full. Member M1 张三 (gold 0.8) holds 100 on the card.
    TestSupport::fillCheckout(QDateTime::currentDateTime().addSecs(-3600));

    TestSupport::MessageRecorder boxes;
    TestSupport::ModalDriver driver;
    driver.on("frmMemberList", [](QDialog *d) {
        auto *list = static_cast<frmMemberList *>(d);
        list->txtName->setText("张");
        list->cmdFind->click();
        QCOMPARE(list->lvwThis->itemCount(), 1);
        list->lvwThis->selectRow(0);
        list->cmdOK->click();
    });
    driver.on("frmCloseHouse", [](QDialog *d) {
        auto *w = static_cast<frmCloseHouse *>(d);
        w->memberPanel->cmdSelect->click();
        QCOMPARE(w->memberPanel->txtCustomerCode->text(), QString("M1"));
        QCOMPARE(w->memberPanel->txtMemberName->text(), QString("张三"));
        QCOMPARE(w->txtOughtMoney->text(), QString("86")); // 0.8 x (100 - 30) + 30
        w->memberPanel->txtpw->setText("123");
        w->passwordEntered();
        w->txtChongzhiD->setText("70");
        w->txtFactPay->setText("16");
        w->chkPrint->setChecked(false);
        w->OKButton->click();
    });
    frmCloseHouse checkout;
    QVERIFY2(checkout.Edit("E1"), qPrintable(boxes.texts().join(" | ")));
    QCOMPARE(driver.shown, QStringList({"frmCloseHouse", "frmMemberList"}));
    QCOMPARE(queryValue("SELECT chongzhi FROM Member WHERE MemberCode='M1'").toDouble(), 30.0);

    // The member list: the card's spending page shows the bill with its card part.
    frmMemberList list(frmMemberList::Manage);
    list.cmdFind->click();
    list.lvwThis->selectRow(list.lvwThis->findKey("KM1"));
    list.LoadChongzhi();
    QCOMPARE(list.lvwExpense->itemCount(), 0);
    list.ctbRecord->setCurrentIndex(1);
    QCOMPARE(list.lvwExpense->itemCount(), 1);
    QCOMPARE(list.lvwExpense->text(0, list.lvwExpense->columnIndex("ExpenseID")), QString("E1"));
    QCOMPARE(list.lvwExpense->text(0, list.lvwExpense->columnIndex("chongzhipay")), QString("70"));
    QCOMPARE(list.lvwExpense->text(0, list.lvwExpense->columnIndex("CashPay")), QString("16"));
    QCOMPARE(list.lvwExpense->columnCaption(list.lvwExpense->columnIndex("chongzhipay")), QString("储卡支付"));
    // The other member's page stays empty.
    list.lvwThis->selectRow(list.lvwThis->findKey("KM4"));
    list.LoadChongzhi();
    list.ctbRecord->setCurrentIndex(1);
    QCOMPARE(list.lvwExpense->itemCount(), 0);
}

QEL_TEST_MAIN(TestMemberPay)
#include "tst_memberpay.moc"
