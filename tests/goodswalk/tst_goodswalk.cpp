/*
 * Walks a manager through stock keeping in the running program, driving real windows, then checks
 * the results both on screen and in the database. Each modal window is answered by a ModalDriver
 * handler keyed by its form name. The driver records which forms it answered in its shown list and
 * which forms had no handler in its unanswered list. Non-modal windows come from
 * MainCommands::runWord and are fetched through frmOption::instance or SingleInstance. Every test
 * gets a fresh ProgramDir and operator globals, and cleanup undoes the main window, the command
 * handlers and the cached setup before dropping the directory.
 */
#include "AppState.h"
#include "Bills.h"
#include "DbAccess.h"
#include "ListView.h"
#include "MainCommands.h"
#include "PrintCapture.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmDataImport.h"
#include "frmExpenseDetail.h"
#include "frmMain.h"
#include "frmOption.h"
#include "frmSupplier.h"
#include "frmSupplierList.h"
#include "frmWare.h"
#include "frmWareIn.h"
#include "frmWareInList.h"
#include "frmWareLevel.h"
#include "frmWareLoss.h"
#include "frmWareLossList.h"
#include "frmWareType.h"
#include "frmWarehouseNum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace DbAccess;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::shot;

// A manager's afternoon with stock keeping on: a goods type and an item, a
// supplier, a stock-in, two sold on a room's bill, and the stock list.
class TestGoodsWalk : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets its own program folder and database; the operator name set here is the one
    // the bill below records as its opener.
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        AppState::ThisOperatorID = QStringLiteral("ph158");
        AppState::ThisOperatorName = QStringLiteral("管理员");
    }
    // The directory is released last, after the main window, the command handlers and the cached
    // setup record are cleared, so the next test starts from none of this one's state.
    void cleanup()
    {
        frmMain::unload();
        MainCommands::clearHandlers();
        SystemInfo::setSetupValue({});
        m_dir.reset();
    }

    void managerTakesStockInAndSeesItAfterASale()
    {
        // The setting is saved before the main window is shown; the comparison after it checks
        // that the setup the program holds has stock keeping on.
        QVERIFY(SettingsStore::SaveSetupValue(QStringLiteral("IsUseWareHouse"), QStringLiteral("1")));
        MessageRecorder boxes;
        frmMain *main = frmMain::showMain();
        QVERIFY(main);
        QCOMPARE(SystemInfo::SetupValue().IsUseWareHouse, true);

        // Each handler answers its form whenever that form opens modally; a later on() for the
        // same name, as for frmWare further down, serves the later openings.
        ModalDriver driver;
        driver.on(QStringLiteral("frmWareType"), [](QDialog *d) {
            auto *w = static_cast<frmWareType *>(d);
            w->txtWareTypeID->setText(QStringLiteral("JS"));
            w->txtWareTypeName->setText(QStringLiteral("酒水"));
            shot(w, QStringLiteral("frmWareType"));
            w->OKButton->click();
        });
        driver.on(QStringLiteral("frmWare"), [](QDialog *d) {
            auto *w = static_cast<frmWare *>(d);
            w->txtWareName->setText(QStringLiteral("青岛啤酒"));
            w->txtMnemonics->setText(QStringLiteral("qd"));
            w->txtWareUnit->setText(QStringLiteral("瓶"));
            w->txtPrice->setText(QStringLiteral("12"));
            w->txtMinNum->setText(QStringLiteral("30"));
            shot(w, QStringLiteral("frmWare"));
            w->OKButton->click();
            // Cancel after OK closes the goods window the handler is answering.
            w->CancelButton->click();
        });

        // An evening discount for the type, and two more goods from a workbook.
        driver.on(QStringLiteral("frmWareLevel"), [](QDialog *d) {
            auto *w = static_cast<frmWareLevel *>(d);
            w->txtWareLevelName->setText(QStringLiteral("夜场八折"));
            // The first time period is set to end at 18, and the second period, the evening, gets
            // the 0.8 discount.
            w->cmbEnd[0]->setCurrentText(QStringLiteral("18"));
            w->txtDiscount[1]->setText(QStringLiteral("0.8"));
            shot(w, QStringLiteral("frmWareLevel"));
            w->OKButton->click();
        });
        driver.on(QStringLiteral("frmDataImport"), [](QDialog *d) {
            auto *w = static_cast<frmDataImport *>(d);
            w->txtFileName->setText(TestSupport::sourceDir() + QStringLiteral("/tests/goodsimport/goods.xls"));
            w->cmdShowData->click();
            w->cmdDo->click();
            shot(w, QStringLiteral("frmDataImport"));
            d->reject();
        });
        // All four from the goods page of the options window.
        QStringList listed;
        QVERIFY(MainCommands::runWord(QStringLiteral("showoptionware")));
        frmOption *options = frmOption::instance();
        QVERIFY(options);
        auto *typeList = options->findChild<ListView *>(QStringLiteral("lvwWareType"));
        auto *wareList = options->findChild<ListView *>(QStringLiteral("lvwWare"));
        options->findChild<QPushButton *>(QStringLiteral("cmdWareTypeAdd"))->click();
        // Counts after each button: one type, one item, then 1 + the 3 rows of goods.xls = 4
        // items.
        listed << QString::number(typeList->itemCount());
        options->findChild<QPushButton *>(QStringLiteral("cmdWareAdd"))->click();
        listed << QString::number(wareList->itemCount());
        // The discount window works on the selected type; its level is stored under the type's ID,
        // JS, as the query below checks.
        typeList->selectRow(0);
        options->findChild<QPushButton *>(QStringLiteral("cmdWareLevel"))->click();
        options->findChild<QPushButton *>(QStringLiteral("cmdDataImportWare"))->click();
        listed << QString::number(wareList->itemCount());
        shot(options, QStringLiteral("frmOption"));
        options->close();
        // An unanswered form would have stopped the walk at a window no handler filled in.
        QVERIFY2(driver.unanswered.isEmpty(), qPrintable(driver.unanswered.join(',')));
        QCOMPARE(driver.shown, (QStringList{"frmWareType", "frmWare", "frmWareLevel", "frmDataImport"}));
        QCOMPARE(listed, (QStringList{"1", "1", "4"}));
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ware")), QStringLiteral("4"));
        QCOMPARE(queryValue(QStringLiteral("SELECT WareLevelName FROM WareLevel WHERE WareLevelID = 'JS'")),
                 QStringLiteral("夜场八折"));

        // The supplier, from the main window's command.
        driver.on(QStringLiteral("frmSupplierList"), [](QDialog *d) {
            auto *w = static_cast<frmSupplierList *>(d);
            w->cmdAdd->click();
            shot(w, QStringLiteral("frmSupplierList"));
            d->reject();
        });
        driver.on(QStringLiteral("frmSupplier"), [](QDialog *d) {
            auto *w = static_cast<frmSupplier *>(d);
            w->field(QStringLiteral("SupplierName"))->setText(QStringLiteral("青岛啤酒经销部"));
            shot(w, QStringLiteral("frmSupplier"));
            w->OKButton->click();
        });
        QVERIFY(MainCommands::runWord(QStringLiteral("supplier")));

        // Stock-in of two cases, 24 bottles for 96 yuan.
        driver.on(QStringLiteral("frmWareIn"), [](QDialog *d) {
            auto *w = static_cast<frmWareIn *>(d);
            // The supplier just added is already chosen in the stock-in window.
            QCOMPARE(w->imgcmbSupplier->currentText(), QStringLiteral("青岛啤酒经销部"));
            w->txtTheJB->setText(QStringLiteral("老张"));
            w->txtMnemonics->setText(QStringLiteral("qd"));
            // Return in the mnemonic field looks up the goods item by "qd" before the quantity and
            // money are entered.
            QTest::keyClick(w->txtMnemonics, Qt::Key_Return);
            w->txtNum->setText(QStringLiteral("24"));
            // 96 yuan for 24 bottles gives the cost of 4 per bottle that the query on ProcurePrice
            // finds later; the goods window never set a cost.
            w->txtTheMoney->setText(QStringLiteral("96"));
            w->cmdAdd->click();
            shot(w, QStringLiteral("frmWareIn"));
            w->OKButton->click();
        });
        QVERIFY(MainCommands::runWord(QStringLiteral("warein")));
        QVERIFY2(driver.unanswered.isEmpty(), qPrintable(driver.unanswered.join(',')));

        // Two sold on a room's bill.
        const QString wareID = queryValue(QStringLiteral("SELECT WareID FROM Ware WHERE Mnemonics = 'qd'"));
        Bills::Opening o;
        o.theID = QStringLiteral("R1");
        o.openTime = QDateTime::currentDateTime();
        o.openOperator = AppState::ThisOperatorName;
        const QString bill = Bills::open(o);
        TestSupport::PrintCapture print;
        driver.on(QStringLiteral("frmExpenseDetail"), [](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetail *>(d);
            // The lookup gives a non-negative index when "qd" is on the list; SaveData then puts 2
            // bottles on the bill.
            QVERIFY(w->FindWareByMnemonic(QStringLiteral("qd")) >= 0);
            w->txtNum->setText(QStringLiteral("2"));
            QVERIFY(w->SaveData());
            // A goods item not on the list yet is made on the spot with "+".
            w->cmdWareAdd->click();
            QVERIFY(w->FindWareByMnemonic(QStringLiteral("hsm")) >= 0);
            shot(w, QStringLiteral("frmExpenseDetail"));
            // Printing for this sale is switched off before the window closes.
            w->chkPrintThis->setChecked(false);
            w->CloseAndPrint();
        });
        driver.on(QStringLiteral("frmWare"), [](QDialog *d) {
            auto *w = static_cast<frmWare *>(d);
            w->txtWareName->setText(QStringLiteral("花生米"));
            w->txtMnemonics->setText(QStringLiteral("hsm"));
            w->txtPrice->setText(QStringLiteral("8"));
            w->OKButton->click();
            w->CancelButton->click();
        });
        QVERIFY(frmExpenseDetail::Add(bill));
        qunsetenv("PRINT_TO_PDF_DIR");
        QVERIFY2(driver.unanswered.isEmpty(), qPrintable(driver.unanswered.join(',')));

        QVERIFY(MainCommands::runWord(QStringLiteral("showwarehousenum")));
        frmWarehouseNum *stock = SingleInstance::instance<frmWarehouseNum>();
        QVERIFY(stock);
        // The beer bought and sold, and the peanuts made during the sale.
        QCOMPARE(stock->lvwThis->itemCount(), 2);
        // Rows of the stock list are keyed by "K" followed by the WareID.
        const int beer = stock->lvwThis->findKey(QStringLiteral("K") + wareID);
        QVERIFY(beer >= 0);
        // The columns hold name, type, minimum 30, stock 24 − 2 = 22, and 30 − 22 = 8. The numbers
        // are right-aligned to eight characters, and the name is red because the stock is under
        // the minimum.
        QCOMPARE(stock->lvwThis->texts(beer), (QStringList{"青岛啤酒", "酒水", "      30", "      22", "       8"}));
        QCOMPARE(stock->lvwThis->cellForeground(beer, frmWarehouseNum::Column::Name), QColor(Qt::red));
        // With exactly two rows at index 0 and 1, 1 − beer is the other row.
        QCOMPARE(stock->lvwThis->texts(1 - beer).at(0), QStringLiteral("花生米"));
        // The recount finds the same from the movements.
        stock->cmdCalc->click();
        QCOMPARE(
            stock->lvwThis->text(stock->lvwThis->findKey(QStringLiteral("K") + wareID), frmWarehouseNum::Column::Now),
            QStringLiteral("      22"));
        shot(stock, QStringLiteral("frmWarehouseNum"));
        QCOMPARE(queryValue(QStringLiteral("SELECT ProcurePrice FROM Ware WHERE WareID = ?"), {wareID}),
                 QStringLiteral("4"));

        // The day's stock-in in its browser, found by 查询 on today's range.
        QVERIFY(MainCommands::runWord(QStringLiteral("wareinlist")));
        frmWareInList *inList = SingleInstance::instance<frmWareInList>();
        QVERIFY(inList);
        // The browser opens empty; 查询 with its default range of today finds the one stock-in, and
        // selecting that stock-in lists its single line.
        QCOMPARE(inList->lvwThis->itemCount(), 0);
        inList->cmdFind->click();
        QCOMPARE(inList->lvwThis->itemCount(), 1);
        inList->lvwThis->selectRow(0);
        QCOMPARE(inList->lvwList->itemCount(), 1);
        shot(inList, QStringLiteral("frmWareInList"));
        inList->close();
        QVERIFY(MainCommands::runWord(QStringLiteral("warelosslist")));
        QVERIFY(SingleInstance::instance<frmWareLossList>());
        SingleInstance::instance<frmWareLossList>()->close();

        QVERIFY(MainCommands::runWord(QStringLiteral("wareloss")));
        frmWareLoss *loss = SingleInstance::instance<frmWareLoss>();
        // The loss window opens as a visible non-modal window, not through the driver.
        QVERIFY(loss && loss->isVisible() && !loss->isModal());
        shot(loss, QStringLiteral("frmWareLoss"));
        loss->close();
        stock->close();
        // No message box appeared anywhere in the walk up to here.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));

        // With stock keeping off the stock-in and the stock list say so.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = false; });
        // Both commands still return true but show StockOffMessage instead of a window, so two
        // boxes appear and no second stock-in is made.
        QVERIFY(MainCommands::runWord(QStringLiteral("warein")));
        QVERIFY(MainCommands::runWord(QStringLiteral("showwarehousenum")));
        QCOMPARE(boxes.texts(), QStringList(2, MainCommands::StockOffMessage));
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM WareIn")), QStringLiteral("1"));
    }

private:
    // Per-test program folder, created in init and released in cleanup.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

QEL_TEST_MAIN(TestGoodsWalk)
#include "tst_goodswalk.moc"
