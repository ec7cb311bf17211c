#include "AppState.h"
#include "Board.h"
#include "Clock.h"
#include "ConfigIni.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "GoodsPicker.h"
#include "ListView.h"
#include "MainCommands.h"
#include "Money.h"
#include "NotedFailures.h"
#include "OutSaleQueries.h"
#include "PrintCapture.h"
#include "RealBoxes.h"
#include "Report.h"
#include "RowBuilders.h"
#include "SeparatedFigures.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmDetailInfo.h"
#include "frmMain.h"
#include "frmOutSale.h"
#include "mdThisPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;

namespace {

const QDateTime Now0(QDate(2024, 5, 31), QTime(14, 5, 59));
const QStringList SaleTables = {"Outsale", "OutsaleDetail", "KitchenTicketLine", "Ware", "pSetup", "s_log"};

QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

QString stock(const QString &wareID)
{
    return value("SELECT nownum FROM Ware WHERE WareID = ?", {wareID});
}

// The sale's amount due, discount, settled and cash, as "due/off/settled/cash".
QString savedAmounts(const QString &saleID)
{
    return value("SELECT ExpenseMoney || '/' || NoMoney || '/' || factpay || '/' || CashPay FROM Outsale "
                 "WHERE ExpenseID = ?",
                 {saleID});
}

// The operation log's line of the counter sale.
QString saleLog()
{
    return value("SELECT theContent FROM s_log WHERE theModel = '外卖'");
}

QString todaysNumber(int n)
{
    return Now0.date().toString("yyyyMMdd") + QStringLiteral("-%1").arg(n, 5, 10, QLatin1Char('0'));
}

// The rows of a table as "col=value" lists, ordered by key, for exact checks.
QStringList lineRows(const QString &saleID)
{
    QStringList out;
    QSqlQuery q(DbConnection::DbConnection());
    q.prepare("SELECT wareID, num, Price, oughtMoney, ExpenseMoney, isFree, COALESCE(Description, '<null>'), "
              "operatorname, theCode, thisCode = ExpenseID, ExpenseTime, COALESCE(thePrice, '<null>'), "
              "COALESCE(Income, '<null>'), isPrint1, isPrint2 FROM OutsaleDetail WHERE ExpenseID = ? "
              "ORDER BY rowid");
    q.addBindValue(saleID);
    q.exec();
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 15; ++c)
            cells << q.value(c).toString();
        out << cells.join('|');
    }
    return out;
}

// Writes done outside the write counter, so a fault sweep can put the
// tables back between its runs.
void rawExec(const QString &sql)
{
    QSqlQuery q(DbConnection::DbConnection());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

} // namespace

class TestOutSale : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    std::unique_ptr<TestSupport::PrintCapture> m_print;
    frmMain *m = nullptr;

    // Two beers (the kitchen's) and a fruit plate (the bar's, whose queue
    // fails), paid 100 and checked out with F4: the receipt and the
    // kitchen's ticket went out, the bar's did not, and nothing is saved.
    frmOutSale *saleWhoseBarTicketFailed()
    {
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.station(2).enabled = true;
            s.station(2).copies = 1;
            s.station(2).printer = QStringLiteral("Bar");
        });
        m_print->failOn({QStringLiteral("Bar")});
        frmOutSale *w = openFromToolbar();
        if (!w)
            return nullptr;
        sell(w, "pj 2");
        sell(w, "gp 1");
        pay(w, "100");
        QTest::keyClick(w, Qt::Key_F4);
        return w;
    }

    frmOutSale *openFromToolbar()
    {
        if (!MainCommands::runToolbarKey("OutSale"))
            return nullptr;
        frmOutSale *w = frmOutSale::instance();
        if (w) {
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w))
                return nullptr;
        }
        return w;
    }

    static void enter(QLineEdit *box, const QString &text)
    {
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Quick entry with auto-add: "pj 2" adds two beers; a gift ticks 赠送 first.
    static void sell(frmOutSale *w, const QString &input, bool gift = false)
    {
        w->chkAdd->setChecked(true);
        w->chkFree->setChecked(gift);
        enter(w->txtInput, input);
    }

    static void pay(frmOutSale *w, const QString &cash) { w->txtFactPay->setText(cash); }

    QStringList jobReports() const { return m_print->reports(); }

private slots:
    void init()
    {
        m_board = std::make_unique<TestSupport::Board>(Now0);
        m_print = std::make_unique<TestSupport::PrintCapture>();
        QVERIFY(m_board->prepare());
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "1"));
        TestSupport::fillVenue(Now0);
        // Sale prices are the list prices here; the price rule has its own tests.
        ExecuteSQL("UPDATE WareType SET isDoDiscount = 0");
        ExecuteSQL("UPDATE WareType SET isBT = 1 WHERE WareTypeID = 'T2'");
        TestSupport::signIn("admin");
        AppState::ThisOperatorDiscount = 1000;
        Clock::set(Now0);
        m = frmMain::showMain();
        QVERIFY(m);
        SystemInfo::setSetupValue({});
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsUseWareHouse = true;
            s.IsUseHC = true;
            s.station(1).enabled = true;
            s.station(1).copies = 1;
            s.station(1).printer = QStringLiteral("Kitchen");
        });
        SystemInfo::ThisCompanyName = QStringLiteral("青禾KTV");
        SettingsStore::SaveSetupValue("Printer", "Receipt");
        SettingsStore::SaveSetupValue("PayMoneyFormat", "0");
        SettingsStore::SaveSetupValue("PrintOutSale", "1");
        m_print->jobs.clear();
    }

    void cleanup()
    {
        DbAccess::failWriteAt(0);
        frmMain::unload();
        SystemInfo::setSetupValue({});
        m = nullptr;
        m_print.reset();
        m_board.reset();
    }

    // ---- lines and totals in the window ----------------------------------------

    // Steps: "+code qty" adds (a trailing " free" as a gift), "-row" deletes
    // the row, "cost W1 7" changes a goods' cost price meanwhile.
    void runningTotals_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("thisSum");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("due");
        QTest::newRow("two beers") << QStringList{"+pj 2"} << "本次消费: 20.00"
                                   << "8"
                                   << "20";
        QTest::newRow("a gift costs, charges nothing") << QStringList{"+pj 1 free"} << "本次消费: 0.00"
                                                       << "4"
                                                       << "0";
        QTest::newRow("goods taken back") << QStringList{"+pj -1"} << "本次消费: -10.00"
                                          << "-4"
                                          << "-10";
        QTest::newRow("half a fruit plate") << QStringList{"+gp 0.5"} << "本次消费: 19.00"
                                            << "7.5"
                                            << "19";
        QTest::newRow("add and delete") << QStringList{"+pj 2", "+kl 1", "-0"} << "本次消费: 5.00"
                                        << "2"
                                        << "5";
        QTest::newRow("only line deleted") << QStringList{"+kl 3", "-0"} << "本次消费: 0.00"
                                           << "0"
                                           << "0";
        // The line takes back the cost it was added with, not today's.
        QTest::newRow("cost changed meanwhile") << QStringList{"+pj 2", "cost W1 7", "+kl 1", "-0"} << "本次消费: 5.00"
                                                << "2"
                                                << "5";
        QTest::newRow("new cost for a new line") << QStringList{"+pj 1", "cost W1 7", "+pj 1"} << "本次消费: 20.00"
                                                 << "11"
                                                 << "20";
    }
    void runningTotals()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, thisSum);
        QFETCH(QString, cost);
        QFETCH(QString, due);
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        for (const QString &step : steps) {
            if (step.startsWith('+')) {
                QString input = step.mid(1);
                const bool gift = input.endsWith(" free");
                if (gift)
                    input.chop(5);
                sell(w, input, gift);
            } else if (step.startsWith('-')) {
                w->lvwDetail->selectRow(step.mid(1).toInt());
                w->cmdDel->click();
            } else {
                const QStringList p = step.split(' ');
                ExecuteSQL("UPDATE Ware SET ProcurePrice = ? WHERE WareID = ?", {p[2].toDouble(), p[1]});
            }
        }
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(w->lblThisSum->text(), thisSum);
        QCOMPARE(w->runningCost().toCompactString(4), cost);
        QCOMPARE(w->txtExpenseMoney->text(), due);
        QCOMPARE(w->txtOughtMoney->text(), due);
    }

    // A line as the list shows it; a gift is marked and charges nothing.
    void linesShowTheirFields()
    {
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "PJ 0.5");
        sell(w, "kl", true);
        QCOMPARE(w->lvwDetail->itemCount(), 2);
        QCOMPARE(w->lvwDetail->texts(0), (QStringList{"啤酒", "0.5", "10.00", "5.00", "", ""}));
        QCOMPARE(w->lvwDetail->texts(1), (QStringList{"可乐", "1", "5.00", "0.00", "是", ""}));
        QVERIFY(w->lvwDetail->itemKey(0).startsWith('K'));
        // The entry is back at its start after each line.
        QCOMPARE(w->txtNum->text(), QStringLiteral("1"));
        QVERIFY(w->txtInput->text().isEmpty());
        QVERIFY(!w->chkFree->isChecked());
    }

    void quantityChecks_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "x"
                                      << "请输入消费数量！";
        QTest::newRow("empty") << ""
                               << "请输入消费数量！";
        QTest::newRow("zero") << "0"
                              << "消费数量不能输入0，请重新输入！";
        QTest::newRow("inf") << "inf"
                             << "请输入消费数量！";
        QTest::newRow("full-width past a line") << QStringLiteral("１２３４５６") << "数量超出范围，每行最多99999！";
        // A line holds at most 99,999 units either way.
        QTest::newRow("13-digit barcode") << "6901234567892"
                                          << "数量超出范围，每行最多99999！";
        QTest::newRow("14 nines") << "99999999999999"
                                  << "数量超出范围，每行最多99999！";
        QTest::newRow("1e14") << "1e14"
                              << "数量超出范围，每行最多99999！";
        QTest::newRow("returning too many") << "-100000"
                                            << "数量超出范围，每行最多99999！";
        QTest::newRow("20 digits") << "12345678901234567890"
                                   << "数量超出范围，每行最多99999！";
    }
    void quantityChecks()
    {
        QFETCH(QString, num);
        QFETCH(QString, message);
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->lvwWare->selectRow(0);
        w->txtNum->setText(num);
        w->cmdAdd->click();
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(w->lvwDetail->itemCount(), 0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtNum));
    }

    // Quick entry without auto-add: the quantity goes to its box, Enter there adds.
    void quickEntryWithoutAutoAdd()
    {
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->chkAdd->click(); // off, remembered
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsAutoAddMode), QStringLiteral("0"));
        QVERIFY(!w->chkAdd->isChecked());
        enter(w->txtInput, "kl 2");
        QCOMPARE(w->txtNum->text(), QStringLiteral("2"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtNum));
        QCOMPARE(w->lvwDetail->itemCount(), 0);
        QTest::keyClick(w->txtNum, Qt::Key_Return);
        QCOMPARE(w->lvwDetail->itemCount(), 1);
        QCOMPARE(w->lvwDetail->text(0, frmOutSale::Column::Num), QStringLiteral("2"));
        enter(w->txtInput, "zz");
        QCOMPARE(rec.texts(), QStringList{"没找到助记符为“zz”的商品或服务！"});
        enter(w->txtInput, "kl x");
        QCOMPARE(rec.texts().last(), QStringLiteral("您输入kl数量有误，请重新输入！"));
        QCOMPARE(w->lvwDetail->itemCount(), 1);
    }

    // The counter sale's goods views: no commission, the list price in the tree.
    void goodsViews()
    {
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        QCOMPARE(w->lvwWare->columnCount(), 4);
        QCOMPARE(w->lvwWare->texts(0), (QStringList{"pj", "啤酒", "10.00", "10.00"}));
        QCOMPARE(w->tvWare->topLevelItemCount(), 2);
        QTreeWidgetItem *drinks = w->tvWare->topLevelItem(1); // 酒水 after 小吃? by name
        if (drinks->text(0) != QStringLiteral("酒水"))
            drinks = w->tvWare->topLevelItem(0);
        QCOMPARE(drinks->child(0)->text(0), QStringLiteral("啤酒   10.00   (10.00)"));
        // A double-click on a type folder adds nothing; on goods it adds one.
        w->ctabThis->setCurrentIndex(1);
        w->tvWare->setCurrentItem(drinks);
        emit w->tvWare->itemDoubleClicked(drinks, 0);
        QCOMPARE(w->lvwDetail->itemCount(), 0);
        w->tvWare->setCurrentItem(drinks->child(1));
        emit w->tvWare->itemDoubleClicked(drinks->child(1), 0);
        QCOMPARE(w->lvwDetail->texts(0).mid(0, 2), (QStringList{"可乐", "1"}));
    }

    // A failed type read leaves the views empty; a failed goods read still
    // shows the type folders. Either shows the read's box once.
    void goodsReadFailures_data()
    {
        QTest::addColumn<int>("failedRead");
        QTest::addColumn<int>("folders");
        QTest::newRow("types") << 1 << 0;
        QTest::newRow("goods") << 2 << 2;
    }
    void goodsReadFailures()
    {
        QFETCH(int, failedRead);
        QFETCH(int, folders);
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        TestSupport::MessageRecorder boxes;
        DbAccess::failReadAt(failedRead);
        w->LoadWares();
        DbAccess::failReadAt(0);
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains("GetRecordSet of Module ZRmdDbAccess"),
                 qPrintable(boxes.texts().first()));
        QCOMPARE(w->tvWare->topLevelItemCount(), folders);
        QCOMPARE(w->lvwWare->itemCount(), 0);
    }

    // "+" needs the goods right; with it the goods editor opens.
    void newGoodsNeedsTheRight()
    {
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        TestSupport::signIn("trainee");
        w->cmdWareAdd->click();
        QCOMPARE(rec.texts(), QStringList{"您没有操作此项业务的权限！"});
        QVERIFY(driver.shown.isEmpty());
        TestSupport::signIn("admin");
        TestSupport::newGoods("W9").code("009").name("瓜子").mnemonic("gz").price(6).make();
        w->cmdWareAdd->click();
        QCOMPARE(driver.shown, QStringList{"frmWare"});
        // The lists are filled again afterwards.
        QCOMPARE(w->lvwWare->itemCount(), 4);
    }

    // ---- remarks ---------------------------------------------------------------

    void remarkThroughThePicker()
    {
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->cmdDescription->click();
        QCOMPARE(rec.texts(), QStringList{"请先选择消费项目！"});
        sell(w, "pj");
        w->lvwDetail->selectRow(0);
        driver.on("frmDetailInfo", [](QDialog *d) {
            auto *p = qobject_cast<frmDetailInfo *>(d);
            p->cmbInfo->setEditText(QStringLiteral(" 少冰 "));
            p->OKButton->click();
        });
        w->cmdDescription->click();
        QCOMPARE(w->lvwDetail->text(0, frmOutSale::Column::Remark), QStringLiteral("少冰"));
        // Cancelled, the remark stays.
        driver.on("frmDetailInfo", [](QDialog *d) {
            auto *p = qobject_cast<frmDetailInfo *>(d);
            p->cmbInfo->setEditText(QStringLiteral("常温"));
            p->CancelButton->click();
        });
        w->cmdDescription->click();
        QCOMPARE(w->lvwDetail->text(0, frmOutSale::Column::Remark), QStringLiteral("少冰"));
    }

    // ---- payment -----------------------------------------------------------------

    void paymentCascade()
    {
        SettingsStore::SaveSetupValue("PayMoneyFormat", "0");
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("10.00")); // a fresh window
        sell(w, "pj 2");
        sell(w, "gp 0.15"); // 5.70
        QCOMPARE(w->txtExpenseMoney->text(), QStringLiteral("25.7"));
        QCOMPARE(w->txtOughtMoney->text(), QStringLiteral("25.7"));
        QCOMPARE(w->txtNoMoney->text(), QStringLiteral("0"));
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("10.00"));
        QCOMPARE(w->txtFactPay->text(), QStringLiteral("0"));
        QCOMPARE(w->txtTemp->text(), QStringLiteral("-25.70"));
        QCOMPARE(w->txtTemp->palette().color(QPalette::Text), QColor(Qt::red));

        w->txtOughtMoney->setText("20");
        QCOMPARE(w->txtNoMoney->text(), QStringLiteral("5.7"));
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("7.78"));
        w->txtFactPay->setText("50");
        QCOMPARE(w->txtTemp->text(), QStringLiteral("30.00"));
        QCOMPARE(w->txtTemp->palette().color(QPalette::Text), QColor(Qt::blue));
        w->txtFactPay->setText("20");
        QCOMPARE(w->txtTemp->text(), QStringLiteral("0.00"));
        QCOMPARE(w->txtTemp->palette().color(QPalette::Text), QColor(Qt::blue));
        // A new settlement starts the cash again.
        w->txtOughtMoney->setText("30");
        QCOMPARE(w->txtNoMoney->text(), QStringLiteral("-4.3"));
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("11.67"));
        QCOMPARE(w->txtFactPay->text(), QStringLiteral("0"));
        w->txtOughtMoney->setText("abc");
        QCOMPARE(w->txtNoMoney->text(), QStringLiteral("25.7"));
        // Only gifts: nothing due, the rate reads 10.
        w->lvwDetail->selectRow(0);
        w->cmdDel->click();
        w->lvwDetail->selectRow(0);
        w->cmdDel->click();
        QCOMPARE(w->txtExpenseMoney->text(), QStringLiteral("0"));
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("10"));
    }

    void allowanceWarning_data()
    {
        QTest::addColumn<double>("allowance");
        QTest::addColumn<QString>("settle");
        QTest::addColumn<bool>("warned");
        QTest::newRow("within") << 5.0 << "16" << false;
        QTest::newRow("exactly the allowance") << 5.0 << "15" << false;
        QTest::newRow("beyond") << 5.0 << "14.99" << true;
        QTest::newRow("text reads 0") << 5.0 << "abc" << true;
        QTest::newRow("above the amount due") << 0.0 << "30" << false;
    }
    void allowanceWarning()
    {
        QFETCH(double, allowance);
        QFETCH(QString, settle);
        QFETCH(bool, warned);
        TestSupport::MessageRecorder rec;
        AppState::ThisOperatorDiscount = allowance;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2");
        w->txtOughtMoney->setFocus();
        w->txtOughtMoney->setText(settle);
        w->txtFactPay->setFocus(Qt::TabFocusReason);
        // Leaving the box with focus events is not certain offscreen: run the check as leaving does.
        if (rec.texts().isEmpty()) {
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(w->txtOughtMoney, &leave);
        }
        const QStringList expected = warned ? QStringList{"对不起，您优惠的金额超过了您的权限！请重新输入结算金额。"}
                                            : QStringList();
        QCOMPARE(rec.texts(), expected);
        if (warned)
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtOughtMoney));
        // A warning only: the sale still goes through.
        w->txtFactPay->setText("100");
        QVERIFY(w->SaveData());
        QCOMPARE(value("SELECT factpay FROM Outsale WHERE ExpenseID = ?", {todaysNumber(1)}).toDouble(),
                 Money::fromText(settle).toDouble());
    }

    // After the allowance warning the cashier is back in 结算 with its text
    // selected: the next amount typed replaces it, whether or not the window
    // system hands the activation back.
    void allowanceWarningSelectsTheSettlement_data()
    {
        QTest::addColumn<bool>("handBack");
        QTest::newRow("activation handed back") << true;
        QTest::newRow("no activation back") << false;
    }
    void allowanceWarningSelectsTheSettlement()
    {
        QFETCH(bool, handBack);
        AppState::ThisOperatorDiscount = 5;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2");
        RealBoxes boxes;
        boxes.handBack = handBack;
        QTest::keyClick(w->focusWidget(), Qt::Key_F9);
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->txtOughtMoney));
        QTest::keyClicks(w->focusWidget(), "10");
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(boxes.texts, QStringList{"对不起，您优惠的金额超过了您的权限！请重新输入结算金额。"});
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->txtOughtMoney));
        QCOMPARE(w->txtOughtMoney->selectedText(), QStringLiteral("10"));
        QTest::keyClicks(w->focusWidget(), "18");
        QCOMPARE(w->txtOughtMoney->text(), QStringLiteral("18"));
        QCOMPARE(w->txtNoMoney->text(), QStringLiteral("2"));
    }

    // A code typed wrong is told in an information box. A code not found
    // leaves the cashier in the input with it selected to type over; a bad
    // quantity leaves the input as typed and the goods list on the goods found.
    void quickEntryRefusalsLeaveTheInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("selected");
        QTest::newRow("code not found") << "zz"
                                        << "没找到助记符为“zz”的商品或服务！"
                                        << "txtInput"
                                        << "zz";
        QTest::newRow("bad quantity") << "kl x"
                                      << "您输入kl数量有误，请重新输入！"
                                      << "lvwWare" << QString();
    }
    void quickEntryRefusalsLeaveTheInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, selected);
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->chkAdd->setChecked(true);
        w->txtInput->setFocus();
        RealBoxes boxes;
        QTest::keyClicks(w->txtInput, input);
        QTest::keyClick(w->txtInput, Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        QVERIFY(w->focusWidget());
        QCOMPARE(w->focusWidget()->objectName(), focus);
        QCOMPARE(w->txtInput->text(), input);
        QCOMPARE(w->txtInput->selectedText(), selected);
        if (focus == QLatin1String("lvwWare"))
            QCOMPARE(w->lvwWare->text(w->lvwWare->selectedRow(), GoodsPicker::Column::Mnemonic),
                     QStringLiteral("kl")); // its mnemonic
        QCOMPARE(w->lvwDetail->itemCount(), 0);
    }

    // Enter on the focused 结帐 button checks out, as Space does.
    void enterOnTheFocusedButton()
    {
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2");
        pay(w, "20");
        w->OKButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->OKButton, Qt::Key_Return);
        QCOMPARE(w->lastSaleID(), todaysNumber(1));
        QCOMPARE(value("SELECT factpay FROM Outsale WHERE ExpenseID = ?", {todaysNumber(1)}), QStringLiteral("20"));
    }

    // 打印单据 is this sale's choice: ticking it leaves the venue's setting,
    // which only a newly opened window reads.
    void printChoiceLeavesTheSetting()
    {
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        QVERIFY(w->chkPrint->isChecked());
        QTest::mouseClick(w->chkPrint, Qt::LeftButton, {}, QPoint(5, w->chkPrint->height() / 2));
        QVERIFY(!w->chkPrint->isChecked());
        QCOMPARE(SettingsStore::GetSetupValue("PrintOutSale"), QStringLiteral("1"));
        sell(w, "pj 2");
        pay(w, "20");
        QVERIFY(w->SaveData());
        QVERIFY(!w->chkPrint->isChecked());
        QCOMPARE(jobReports().filter("OutSale").size(), 0);
    }

    // The cash refusals write nothing and put the focus on 现金.
    void cashRefused_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "您输入的顾客支付金额有误，请重新输入！";
        QTest::newRow("short") << "19"
                               << "实收金额不能小于结算金额，请检查输入是否正确！";
    }
    void cashRefused()
    {
        QFETCH(QString, cash);
        QFETCH(QString, message);
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2");
        pay(w, cash);
        w->OKButton->click();
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtFactPay));
        QCOMPARE(value("SELECT COUNT(*) FROM Outsale"), QStringLiteral("1")); // the venue's own
        QCOMPARE(w->lvwDetail->itemCount(), 1);
        QVERIFY(!w->result());
    }

    // A line, or a sale, past what an amount box takes is refused when the
    // line is added: 洋酒 at 99,999,999.99, typed in as a cashier types it.
    // 93 lines of "yj 99999" once wrapped the sale round to a negative total.
    void salesPastTheBoxRefused_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("refused");
        QTest::addColumn<QString>("due");
        QTest::newRow("a line past the box") << QStringList{"yj 99999", "yj 99999", "yj 99999"} << 0 << 3 << "";
        QTest::newRow("the most a sale takes") << QStringList{"yj 1"} << 1 << 0 << "99999999.99";
        QTest::newRow("a beer past the most") << QStringList{"yj 1", "pj 1"} << 1 << 1 << "99999999.99";
        QTest::newRow("a beer back makes room") << QStringList{"yj 1", "pj -1", "pj 1"} << 3 << 0 << "99999999.99";
        QTest::newRow("taken back past the most") << QStringList{"yj -1", "pj -1"} << 1 << 1 << "-99999999.99";
    }
    void salesPastTheBoxRefused()
    {
        QFETCH(QStringList, inputs);
        QFETCH(int, lines);
        QFETCH(int, refused);
        QFETCH(QString, due);
        TestSupport::newGoods("W9")
            .code("009")
            .name("洋酒")
            .mnemonic("yj")
            .type("T1")
            .price(99999999.99)
            .cost(1)
            .make();
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->chkPrint->setChecked(false);
        w->chkAdd->setChecked(true);
        for (const QString &input : inputs) {
            w->txtInput->selectAll();
            QTest::keyClicks(w->txtInput, input);
            QTest::keyClick(w->txtInput, Qt::Key_Return);
        }
        QCOMPARE(rec.texts(), QStringList(refused, QStringLiteral("金额超出范围，最大为99999999.99！")));
        QCOMPARE(w->lvwDetail->itemCount(), lines);
        QCOMPARE(w->txtExpenseMoney->text(), due);
        // What was taken checks out as shown, and nothing more.
        pay(w, due.startsWith('-') || due.isEmpty() ? "0" : due);
        QTest::keyClick(w, Qt::Key_F4);
        QCOMPARE(rec.texts().size(), refused);
        QCOMPARE(value("SELECT ExpenseMoney || '/' || factpay || '/' || CashPay FROM Outsale WHERE ExpenseID = ?",
                       {todaysNumber(1)}),
                 due.isEmpty() ? QStringLiteral("0/0/0") : due + '/' + due + '/' + due);
        QCOMPARE(value("SELECT COUNT(*) FROM OutsaleDetail WHERE ExpenseID = ?", {todaysNumber(1)}),
                 QString::number(lines));
    }

    // 结算 and 现金 past what the box takes are refused at check-out with the
    // range message, never read as 0, and nothing is written.
    void amountsPastTheBoxRefused_data()
    {
        QTest::addColumn<QString>("settle"); // empty: left as the amount due
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("focus");
        QTest::newRow("结算 1e15") << "1e15"
                                   << "0"
                                   << "txtOughtMoney";
        QTest::newRow("结算 20 digits") << "99999999999999999999"
                                        << "0"
                                        << "txtOughtMoney";
        QTest::newRow("结算 12345e13") << "12345e13"
                                       << "0"
                                       << "txtOughtMoney";
        QTest::newRow("both a yuan past the box, 现金 told first") << "100000000"
                                                                   << "100000000"
                                                                   << "txtFactPay";
        QTest::newRow("现金 1e15") << ""
                                   << "1e15"
                                   << "txtFactPay";
        QTest::newRow("现金 20 digits") << ""
                                        << "99999999999999999999"
                                        << "txtFactPay";
    }
    void amountsPastTheBoxRefused()
    {
        QFETCH(QString, settle);
        QFETCH(QString, cash);
        QFETCH(QString, focus);
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 3");
        if (!settle.isEmpty()) {
            QTest::mouseClick(w->txtOughtMoney, Qt::LeftButton);
            w->txtOughtMoney->selectAll();
            QTest::keyClicks(w->txtOughtMoney, settle);
            // Nothing is worked from a figure the box cannot take.
            QCOMPARE(w->txtNoMoney->text(), QString());
            QCOMPARE(w->txtDiscount->text(), QString());
        }
        QTest::mouseClick(w->txtFactPay, Qt::LeftButton);
        w->txtFactPay->selectAll();
        QTest::keyClicks(w->txtFactPay, cash);
        QTest::keyClick(w, Qt::Key_F4);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("金额超出范围，最大为99999999.99！")});
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(value("SELECT COUNT(*) FROM Outsale"), QStringLiteral("1")); // the venue's own
        QCOMPARE(w->lvwDetail->itemCount(), 1);
        QVERIFY(!w->result());
    }

    // A typed 结算 is one figure to the fen: shown, stored, printed and logged.
    // Due 21, 结算 20.555: 20.56 settled, 0.44 off, 21 in cash gives 0.44 back.
    void typedSettlementToTheFen()
    {
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2.1");
        QCOMPARE(w->txtExpenseMoney->text(), QStringLiteral("21"));
        QTest::mouseClick(w->txtOughtMoney, Qt::LeftButton);
        w->txtOughtMoney->selectAll();
        QTest::keyClicks(w->txtOughtMoney, "20.555");
        QCOMPARE(w->txtOughtMoney->text(), QStringLiteral("20.555")); // the cashier's keys stay while typing
        QCOMPARE(w->txtNoMoney->text(), QStringLiteral("0.44"));
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("9.79"));
        QTest::keyClick(w->txtOughtMoney, Qt::Key_Return); // on to 现金
        QCOMPARE(w->txtOughtMoney->text(), QStringLiteral("20.56"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtFactPay));
        w->txtFactPay->selectAll();
        QTest::keyClicks(w->txtFactPay, "21");
        QCOMPARE(w->txtTemp->text(), QStringLiteral("0.44"));
        QTest::keyClick(w, Qt::Key_F4);
        QCOMPARE(rec.texts(), QStringList());
        const QString id = todaysNumber(1);
        QCOMPARE(savedAmounts(id), QStringLiteral("21/0.44/20.56/20.56"));
        QCOMPARE(saleLog(), QStringLiteral("单号：") + id + QStringLiteral(" 结算金额：20.56"));
        const QString receipt = TestSupport::squeezed(TestSupport::pdfText(m_print->jobs[0].pdfFile));
        QVERIFY2(receipt.contains("20.56") && !receipt.contains("20.555"), qPrintable(receipt));
    }

    // A Chinese input method in full-width mode types ３０: 30 is settled,
    // saved and logged, never 0 with the sale logged as "３０".
    // Due 30.34 (3.034 beers at 10), 结算 30: 0.34 off; 50 in cash gives 20 back.
    void fullWidthSettlement()
    {
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 3.034");
        QCOMPARE(w->txtExpenseMoney->text(), QStringLiteral("30.34"));
        TestSupport::clickAndType(w->txtOughtMoney, QString());
        TestSupport::typeCommitted(w->txtOughtMoney, QStringLiteral("３０"));
        QCOMPARE(w->txtNoMoney->text(), QStringLiteral("0.34"));
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("9.89"));
        TestSupport::clickAndType(w->txtFactPay, QString());
        TestSupport::typeCommitted(w->txtFactPay, QStringLiteral("５０"));
        QCOMPARE(w->txtTemp->text(), QStringLiteral("20.00"));
        QTest::keyClick(w, Qt::Key_F4);
        QCOMPARE(rec.texts(), QStringList());
        const QString id = todaysNumber(1);
        QCOMPARE(savedAmounts(id), QStringLiteral("30.34/0.34/30/30"));
        QCOMPARE(saleLog(), QStringLiteral("单号：") + id + QStringLiteral(" 结算金额：30"));
    }

    // "1,100" pasted into 结算 once stayed on the screen while 1 was saved,
    // and "1,200" in 现金 was refused. Figures grouped by thousands are the
    // whole figure, shown as saved once the box is left; grouped otherwise,
    // the box refuses them. 116.68 beers at 10 = 1166.80, due 1166 (the
    // whole yuan below); they cost 466.72.
    void separatedFigures_data()
    {
        TestSupport::addSeparatedFigureRows("1166/66/1100/1100 633.28", "1166/65.5/1100.5/1100.5 633.78");
    }
    void separatedFigures()
    {
        QFETCH(QString, how);
        QFETCH(QString, settle);
        QFETCH(QString, cash);
        QFETCH(QStringList, shown);
        QFETCH(QString, refusal);
        QFETCH(QString, saved);
        SettingsStore::SaveSetupValue("PayMoneyFormat", "1");
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 116.68");
        QCOMPARE(w->txtExpenseMoney->text(), QStringLiteral("1166"));
        const auto fill = [&](QLineEdit *box, const QString &text) {
            if (how == "paste") {
                TestSupport::clickAndPaste(box, text);
            } else if (how == "keys") {
                TestSupport::clickAndType(box, text);
            } else {
                TestSupport::clickAndType(box, QString());
                TestSupport::typeCommitted(box, text);
            }
            QTest::keyClick(box, Qt::Key_Return); // on to the next box
        };
        fill(w->txtOughtMoney, settle);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtFactPay));
        QStringList seen{w->txtOughtMoney->text(), w->txtNoMoney->text(), w->txtDiscount->text()};
        fill(w->txtFactPay, cash);
        seen << w->txtFactPay->text() << w->txtTemp->text();
        QCOMPARE(seen, shown);
        QTest::keyClick(w, Qt::Key_F4);
        if (!refusal.isEmpty()) {
            QCOMPARE(rec.texts(), QStringList{refusal});
            QWidget *at = refusal.contains(QStringLiteral("结算")) ? w->txtOughtMoney : w->txtFactPay;
            QCOMPARE(QApplication::focusWidget(), at);
            QCOMPARE(value("SELECT COUNT(*) FROM Outsale"), QStringLiteral("1")); // the venue's own
            QCOMPARE(w->lvwDetail->itemCount(), 1);
            return;
        }
        QCOMPARE(rec.texts(), QStringList());
        const QString id = todaysNumber(1);
        QCOMPARE(savedAmounts(id) + ' ' + value("SELECT Income FROM Outsale WHERE ExpenseID = ?", {id}), saved);
        QCOMPARE(saleLog(), QStringLiteral("单号：") + id + QStringLiteral(" 结算金额：") + shown.first());
    }

    // A 结算 below 0 pays money out: refused at 结算 on a sale that takes
    // nothing back; a sale of goods taken back pays their money out.
    void settleBelowZero_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("settle");
        QTest::addColumn<bool>("refused");
        QTest::newRow("due 10, -5") << "pj 1"
                                    << "-5" << true;
        QTest::newRow("due 10, full-width －５") << "pj 1" << QStringLiteral("－５") << true;
        QTest::newRow("nothing due, -0.01") << "pj 0.0001"
                                            << "-0.01" << true;
        QTest::newRow("a beer taken back") << "pj -1"
                                           << "-10" << false;
    }
    void settleBelowZero()
    {
        QFETCH(QString, input);
        QFETCH(QString, settle);
        QFETCH(bool, refused);
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, input);
        TestSupport::clickAndType(w->txtOughtMoney, QString());
        TestSupport::typeCommitted(w->txtOughtMoney, settle);
        TestSupport::clickAndType(w->txtFactPay, "0");
        QTest::keyClick(w, Qt::Key_F4);
        if (refused) {
            QCOMPARE(rec.texts(), QStringList{"结算金额不能小于0，请重新输入！"});
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtOughtMoney));
            QCOMPARE(value("SELECT COUNT(*) FROM Outsale"), QStringLiteral("1")); // the venue's own
            QCOMPARE(w->lvwDetail->itemCount(), 1);
            return;
        }
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(value("SELECT factpay || '/' || CashPay FROM Outsale WHERE ExpenseID = ?", {todaysNumber(1)}),
                 QStringLiteral("-10/-10"));
    }

    // ---- check-out ------------------------------------------------------------------

    // As a cashier: from the toolbar, two beers, a gift cola, a fruit plate
    // taken back and a remark; paid in cash; the receipt and the kitchen
    // tickets printed; every row as written; the window ready for the next sale.
    void saleFromTheToolbar()
    {
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("外卖"));
        QVERIFY(w->chkPrint->isChecked());
        QVERIFY(w->chkAdd->isChecked());
        sell(w, "pj 2");
        sell(w, "kl", true);
        sell(w, "gp -1");
        w->lvwDetail->selectRow(0);
        driver.on("frmDetailInfo", [](QDialog *d) {
            auto *p = qobject_cast<frmDetailInfo *>(d);
            p->cmbInfo->setEditText(QStringLiteral("少冰"));
            p->OKButton->click();
        });
        w->cmdDescription->click();
        QCOMPARE(w->txtExpenseMoney->text(), QStringLiteral("-18"));
        w->txtOughtMoney->setText("-20");
        w->txtDesc->setText("打包带走");
        pay(w, "0");
        QCOMPARE(w->txtTemp->text(), QStringLiteral("20.00"));
        w->OKButton->click();
        QCOMPARE(rec.texts(), QStringList());

        const QString id = todaysNumber(1);
        QCOMPARE(w->lastSaleID(), id);
        QVERIFY(w->result());
        QStringList header;
        QSqlQuery q(DbConnection::DbConnection());
        QVERIFY(q.exec("SELECT OpenTime, CloseTime, Description, openOperator, CloseOperator, State, VoucherState, "
                       "ExpenseMoney, oughtMoney, NoMoney, factpay, CashPay, Income, COALESCE(CheckForm, '<null>') "
                       "FROM Outsale WHERE ExpenseID = '"
                       + id + "'"));
        QVERIFY(q.next());
        for (int c = 0; c < 14; ++c)
            header << q.value(c).toString();
        const QString op = AppState::ThisOperatorName;
        // Income: settled less the cost of 2 beers, a cola and a plate back (8 + 2 - 15).
        QCOMPARE(header,
                 (QStringList{"2024-05-31 14:05:00", "2024-05-31 14:05:00", "打包带走", op, op, "0", "0", "-18", "-18",
                              "2", "-20", "-20", "-15", "<null>"}));
        QCOMPARE(lineRows(id),
                 (QStringList{
                     "W1|2|10|20|20|0|少冰|" + op + "|外卖|1|2024-05-31 14:05:59|10|12|1|0",
                     "W2|1|5|0|5|1|<null>|" + op + "|外卖|1|2024-05-31 14:05:59|5|3|1|0",
                     "W3|-1|38|-38|-38|0|<null>|" + op + "|外卖|1|2024-05-31 14:05:59|38|-23|0|1",
                 }));
        QCOMPARE(stock("W1"), QStringLiteral("22"));
        QCOMPARE(stock("W2"), QStringLiteral("47"));
        QCOMPARE(stock("W3"), QStringLiteral("1"));
        QCOMPARE(saleLog(), QStringLiteral("单号：") + id + QStringLiteral(" 结算金额：-20"));

        // The receipt, then station 1's ticket with beer and cola; station 2 is not in use.
        QCOMPARE(jobReports(), (QStringList{"DROutSale@Receipt", "DRExpenseThisHC@Kitchen"}));
        const QString receipt = TestSupport::squeezed(TestSupport::pdfText(m_print->jobs[0].pdfFile));
        for (const QString &part :
             {QStringLiteral("青禾KTV"), id, QStringLiteral("啤酒"), QStringLiteral("果盘"), QStringLiteral("-20.00")})
            QVERIFY2(receipt.contains(TestSupport::squeezed(part)), qPrintable(receipt));
        const QString ticket = TestSupport::squeezed(TestSupport::pdfText(m_print->jobs[1].pdfFile));
        QVERIFY2(ticket.contains("收银员") && ticket.contains("啤酒") && ticket.contains("少冰")
                     && !ticket.contains("果盘"),
                 qPrintable(ticket));
        QVERIFY(!value("SELECT printNo FROM OutsaleDetail WHERE wareID = 'W1'").isEmpty());

        // Cleared for the next sale; print and auto-add stay ticked.
        QCOMPARE(w->lvwDetail->itemCount(), 0);
        QVERIFY(w->lblThisSum->text().isEmpty());
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("10.00"));
        for (QLineEdit *e :
             {w->txtExpenseMoney, w->txtNoMoney, w->txtOughtMoney, w->txtFactPay, w->txtTemp, w->txtDesc})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QVERIFY(w->chkPrint->isChecked());
        QVERIFY(w->chkAdd->isChecked());
        QCOMPARE(w->runningCost(), Money());

        // The next sale takes the next number of the day; an empty one is allowed.
        m_print->jobs.clear();
        pay(w, "0");
        w->OKButton->click();
        QCOMPARE(w->lastSaleID(), todaysNumber(2));
        QCOMPARE(value("SELECT ExpenseMoney || '/' || factpay || '/' || Income FROM Outsale WHERE ExpenseID = ?",
                       {todaysNumber(2)}),
                 QStringLiteral("0/0/0"));
        QCOMPARE(value("SELECT COUNT(*) FROM OutsaleDetail WHERE ExpenseID = ?", {todaysNumber(2)}),
                 QStringLiteral("0"));
        QCOMPARE(jobReports(), QStringList{"DROutSale@Receipt"});
    }

    // A header click sorts the lines; the totals and the rows written stay.
    void sortedLinesSaveTheSame()
    {
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->chkPrint->setChecked(false);
        sell(w, "kl 3");
        sell(w, "pj 1");
        sell(w, "gp 1", true);
        w->lvwDetail->sortByClickedColumn(int(frmOutSale::Column::Due));
        QCOMPARE(w->lvwDetail->text(0, frmOutSale::Column::Name), QStringLiteral("果盘"));
        QCOMPARE(w->lblThisSum->text(), QStringLiteral("本次消费: 25.00"));
        QCOMPARE(w->runningCost(), Money::fromYuan(25));
        pay(w, "25");
        QVERIFY(w->SaveData());
        QCOMPARE(value("SELECT group_concat(wareID || ':' || num || ':' || oughtMoney, ' ') FROM "
                       "(SELECT * FROM OutsaleDetail WHERE ExpenseID = ? ORDER BY wareID)",
                       {todaysNumber(1)}),
                 QStringLiteral("W1:1.0:10 W2:3.0:15 W3:1.0:0"));
        QCOMPARE(value("SELECT Income FROM Outsale WHERE ExpenseID = ?", {todaysNumber(1)}), QStringLiteral("0"));
    }

    // Stock and kitchen printing off: Ware untouched, no flags, no ticket.
    void stockAndKitchenOff()
    {
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsUseWareHouse = false;
            s.IsUseHC = false;
        });
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->chkPrint->setChecked(false);
        sell(w, "pj 2");
        pay(w, "20");
        QVERIFY(w->SaveData());
        QCOMPARE(stock("W1"), QStringLiteral("24"));
        QCOMPARE(value("SELECT COALESCE(isPrint1, 'none') FROM OutsaleDetail WHERE wareID = 'W1'"),
                 QStringLiteral("none"));
        QVERIFY(m_print->jobs.isEmpty());
    }

    // A kitchen ticket that fails undoes the whole sale after the receipt
    // printed; the box comes after the rollback, says that the sale was not
    // saved and that its receipt is out, and the lines stay for the next
    // try, which saves it under the receipt's number without printing the
    // receipt again.
    void kitchenTicketFailureRollsBack()
    {
        QStringList inTransaction;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &shown) {
            inTransaction << QString::number(DbConnection::inTransaction()) + shown.text;
            return shown.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
        });
        const QStringList tables = {"Outsale", "OutsaleDetail", "Ware", "s_log"};
        const TestSupport::TableSnapshot before(tables);
        // The receipt prints; the printer breaks before the kitchen ticket.
        bool broken = false;
        m_print->afterJob = [&](const ReportJob &job) {
            if (job.report == QLatin1String("DROutSale"))
                broken = m_print->breakOutput();
        };
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2");
        pay(w, "20");
        QVERIFY(!w->SaveData());
        QVERIFY(broken);
        QCOMPARE(jobReports().first(), QStringLiteral("DROutSale@Receipt"));
        QVERIFY(QFile::exists(m_print->jobs.first().pdfFile));
        QCOMPARE(inTransaction.size(), 1);
        QVERIFY2(inTransaction[0].startsWith("0Error ") && inTransaction[0].contains("后厨单")
                     && inTransaction[0].endsWith(") in procedure SaveData of Form frmOutSale\n"
                                                  "这笔外卖没有保存，所售商品和收款仍在窗口中，可以再次结帐。\n"
                                                  "已经打印出去的单据：\n"
                                                  "外卖结帐单 20240531-00001\n"
                                                  "再次结帐时不会重复打印这些单据，除非您选择重新打印。"),
                 qPrintable(inTransaction[0]));
        QVERIFY(!w->result());
        QCOMPARE(w->lvwDetail->itemCount(), 1);
        QCOMPARE(w->txtFactPay->text(), QStringLiteral("20"));
        const TestSupport::TableSnapshot after(tables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
        // The receipt's number stays taken; the ticket's never reached paper.
        QCOMPARE(SettingsStore::GetSetupValue("NextNo_Out"), todaysNumber(1));
        QCOMPARE(SettingsStore::GetSetupValue("NextNo_Pr1"), QString());

        // The printer mended, the same click checks the waiting sale out
        // once the cashier has said the receipt need not print again.
        m_print->afterJob = {};
        m_print->mend();
        m_print->jobs.clear();
        inTransaction.clear();
        QTest::mouseClick(w->OKButton, Qt::LeftButton);
        QCOMPARE(inTransaction,
                 QStringList{"0这笔外卖上次结帐没有完成，但以下单据已经打印出去：\n"
                             "外卖结帐单 20240531-00001\n"
                             "要把这些单据再打印一次吗？"});
        QVERIFY(w->result());
        QCOMPARE(jobReports(), QStringList{"DRExpenseThisHC@Kitchen"});
        QCOMPARE(value("SELECT COUNT(*) FROM OutsaleDetail WHERE ExpenseID = ?", {todaysNumber(1)}),
                 QStringLiteral("1"));
        QCOMPARE(w->lvwDetail->itemCount(), 0);
    }

    // The bar's printer breaks after the receipt and the kitchen's ticket went
    // out: the sale is undone, but the numbers on paper are never given
    // again, the box names what went out, and the next try asks before it
    // prints those again (no unless the cashier says so), under the sale
    // number the papers carry.
    // Papers went out for a sale that is not in the books: closing the
    // window asks first (default no), however it is closed.
    void closingAfterPapersWentOutAsks_data()
    {
        QTest::addColumn<bool>("escape"); // else 取消 clicked
        QTest::addColumn<bool>("close"); // the answer
        QTest::newRow("Esc, kept open") << true << false;
        QTest::newRow("取消, closed") << false << true;
    }
    void closingAfterPapersWentOutAsks()
    {
        QFETCH(bool, escape);
        QFETCH(bool, close);
        TestSupport::MessageRecorder boxes;
        frmOutSale *w = saleWhoseBarTicketFailed();
        QVERIFY(w);
        QVERIFY(!w->result());
        boxes.clear();
        boxes.answers << (close ? QMessageBox::Yes : QMessageBox::No);
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        QCOMPARE(boxes.texts(),
                 QStringList{"这笔外卖还没有结帐，但以下单据已经打印出去：\n"
                             "外卖结帐单 20240531-00001\n"
                             "后厨单 H1_20240531-00001（后厨打印机1已收到这笔外卖）\n"
                             "关闭窗口后这笔外卖不会入帐。确定要关闭吗？"});
        QCOMPARE(boxes.shown[0].defaultButton, QMessageBox::No);
        QCOMPARE(w->isVisible(), !close);
        if (!close)
            QCOMPARE(w->lvwDetail->itemCount(), 2);
    }

    // The main window unloading every window (exit, a new sign-in) asks
    // nothing it could not honour: the window closes, and the cashier is
    // told which papers of the unsaved sale went out.
    void unloadingAfterPapersWentOutTells()
    {
        TestSupport::MessageRecorder boxes;
        frmOutSale *w = saleWhoseBarTicketFailed();
        QVERIFY(w);
        QVERIFY(!w->result());
        boxes.clear();
        m->UnloadOtherForms();
        QVERIFY(!w->isVisible());
        QCOMPARE(boxes.texts(),
                 QStringList{"这笔外卖还没有结帐，但以下单据已经打印出去：\n"
                             "外卖结帐单 20240531-00001\n"
                             "后厨单 H1_20240531-00001（后厨打印机1已收到这笔外卖）\n"
                             "窗口已关闭，这笔外卖没有入帐。"});
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Warning);
    }

    // A window with nothing sent closes without a question.
    void closingWithNothingSentAsksNothing()
    {
        TestSupport::MessageRecorder boxes;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2");
        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY(!w->isVisible());
    }

    void ticketsThatWentOutAreNotPrintedTwice_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("not again") << false;
        QTest::newRow("printed again") << true;
    }
    void ticketsThatWentOutAreNotPrintedTwice()
    {
        QFETCH(bool, again);
        TestSupport::MessageRecorder boxes;
        frmOutSale *w = saleWhoseBarTicketFailed();
        QVERIFY(w);
        QVERIFY(!w->result());
        QCOMPARE(jobReports(), (QStringList{"DROutSale@Receipt", "DRExpenseThisHC@Kitchen"}));
        QCOMPARE(m_print->jobs[1].caption, QStringLiteral("H1_20240531-00001"));
        QCOMPARE(boxes.shown.size(), 1);
        const QString told = boxes.shown[0].text;
        QVERIFY2(told.startsWith("Error ")
                     && told.contains(QStringLiteral("后厨单 H2_20240531-00001（后厨打印机2）：打印机“Bar”没有响应。"))
                     && told.endsWith(QStringLiteral("in procedure SaveData of Form frmOutSale\n"
                                                     "这笔外卖没有保存，所售商品和收款仍在窗口中，可以再次结帐。\n"
                                                     "已经打印出去的单据：\n"
                                                     "外卖结帐单 20240531-00001\n"
                                                     "后厨单 H1_20240531-00001（后厨打印机1已收到这笔外卖）\n"
                                                     "再次结帐时不会重复打印这些单据，除非您选择重新打印。")),
                 qPrintable(told));
        QCOMPARE(value("SELECT COUNT(*) FROM Outsale WHERE ExpenseID = ?", {todaysNumber(1)}), QStringLiteral("0"));
        QCOMPARE(value("SELECT COUNT(*) FROM OutsaleDetail WHERE ExpenseID = ?", {todaysNumber(1)}),
                 QStringLiteral("0"));
        QCOMPARE(w->lvwDetail->itemCount(), 2);

        // The next room batch takes station 1's next number, not the one on
        // the kitchen's ticket; station 2's ticket never went out.
        QCOMPARE(mdThisPrint::NewPrintNo(mdThisPrint::Batch::roomBill(QStringLiteral("B1")), 1),
                 QStringLiteral("H1_20240531-00002"));
        QCOMPARE(mdThisPrint::NewPrintNo(mdThisPrint::Batch::roomBill(QStringLiteral("B1")), 2),
                 QStringLiteral("H2_20240531-00001"));

        boxes.clear();
        m_print->jobs.clear();
        m_print->failOn({});
        boxes.answers << (again ? QMessageBox::Yes : QMessageBox::No);
        QTest::keyClick(w, Qt::Key_F4);
        QVERIFY(w->result());
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text,
                 QStringLiteral("这笔外卖上次结帐没有完成，但以下单据已经打印出去：\n"
                                "外卖结帐单 20240531-00001\n"
                                "后厨单 H1_20240531-00001（后厨打印机1已收到这笔外卖）\n"
                                "要把这些单据再打印一次吗？"));
        QCOMPARE(boxes.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(boxes.shown[0].defaultButton, QMessageBox::No);
        // The papers' sale number is the sale's.
        QCOMPARE(w->lastSaleID(), todaysNumber(1));
        QCOMPARE(value("SELECT factpay FROM Outsale WHERE ExpenseID = ?", {todaysNumber(1)}), QStringLiteral("58"));
        const QString numbers = value("SELECT group_concat(wareID || ':' || printNo, ' ') FROM "
                                      "(SELECT * FROM OutsaleDetail WHERE ExpenseID = ? ORDER BY wareID)",
                                      {todaysNumber(1)});
        if (again) {
            // The kitchen's copy carries the number it has, marked 补.
            QCOMPARE(jobReports(),
                     (QStringList{"DROutSale@Receipt", "DRExpenseThisHC@Kitchen", "DRExpenseThisHC@Bar"}));
            QCOMPARE(m_print->jobs[1].caption, QStringLiteral("H1_20240531-00001"));
            QVERIFY(TestSupport::squeezed(TestSupport::pdfText(m_print->jobs[1].pdfFile)).contains("补"));
            QCOMPARE(numbers, QStringLiteral("W1:H1_20240531-00001 W3:H2_20240531-00002"));
        } else {
            QCOMPARE(jobReports(), QStringList{"DRExpenseThisHC@Bar"});
            QCOMPARE(m_print->jobs[0].caption, QStringLiteral("H2_20240531-00002"));
            QCOMPARE(numbers, QStringLiteral("W1:H1_20240531-00001 W3:H2_20240531-00002"));
        }
        QCOMPARE(w->lvwDetail->itemCount(), 0);

        // The next sale starts afresh: nothing asked, everything printed.
        boxes.clear();
        m_print->jobs.clear();
        sell(w, "pj 1");
        pay(w, "10");
        QTest::keyClick(w, Qt::Key_F4);
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(w->lastSaleID(), todaysNumber(2));
        QCOMPARE(jobReports(), (QStringList{"DROutSale@Receipt", "DRExpenseThisHC@Kitchen"}));
    }

    // The kitchen's beer went out, the bar's fruit did not; the cashier
    // takes the beer off and checks out again: the sale is saved without it,
    // and the box after the commit says the kitchen holds a ticket for it,
    // though the kitchen has nothing else in the sale.
    void lineTakenOffIsToldWhenItsStationHasNothingLeft()
    {
        TestSupport::MessageRecorder boxes;
        frmOutSale *w = saleWhoseBarTicketFailed();
        QVERIFY(w);
        QVERIFY(!w->result());
        QCOMPARE(m_print->jobs[1].caption, QStringLiteral("H1_20240531-00001"));
        m_print->failOn({});
        m_print->jobs.clear();
        boxes.clear();
        w->lvwDetail->selectRow(0);
        QCOMPARE(w->lvwDetail->text(0, frmOutSale::Column::Name), QStringLiteral("啤酒"));
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        QCOMPARE(w->lvwDetail->itemCount(), 1);
        pay(w, "100");
        boxes.answers << QMessageBox::No;
        QTest::keyClick(w, Qt::Key_F4);
        QVERIFY(w->result());
        QCOMPARE(jobReports(), (QStringList{"DROutSale@Receipt", "DRExpenseThisHC@Bar"}));
        QCOMPARE(m_print->jobs[1].caption, QStringLiteral("H2_20240531-00001"));
        QCOMPARE(boxes.shown.size(), 2);
        QVERIFY(boxes.shown[0].text.endsWith(QStringLiteral("要把这些单据再打印一次吗？")));
        QCOMPARE(boxes.shown[1].text,
                 QStringLiteral("以下商品已经从这笔外卖中去掉，但厨房已收到列有它们的后厨单，请告诉厨房不要再做：\n"
                                "后厨单 H1_20240531-00001：啤酒 2"));
        QCOMPARE(value("SELECT group_concat(wareID || ':' || printNo, ' ') FROM OutsaleDetail WHERE ExpenseID = ?",
                       {todaysNumber(1)}),
                 QStringLiteral("W3:H2_20240531-00001"));
    }

    // A remark set after the kitchen's ticket went out: the retry prints the
    // line anew and tells it as changed, naming both tickets, not as taken off.
    void remarkChangedAfterTheTicketIsToldAsChanged()
    {
        TestSupport::MessageRecorder boxes;
        TestSupport::ModalDriver driver;
        frmOutSale *w = saleWhoseBarTicketFailed();
        QVERIFY(w);
        QVERIFY(!w->result());
        m_print->failOn({});
        m_print->jobs.clear();
        boxes.clear();
        w->lvwDetail->selectRow(0);
        driver.on("frmDetailInfo", [](QDialog *d) {
            auto *p = qobject_cast<frmDetailInfo *>(d);
            p->cmbInfo->setEditText(QStringLiteral("常温"));
            QTest::mouseClick(p->OKButton, Qt::LeftButton);
        });
        QTest::mouseClick(w->cmdDescription, Qt::LeftButton);
        QCOMPARE(w->lvwDetail->text(0, frmOutSale::Column::Remark), QStringLiteral("常温"));
        boxes.answers << QMessageBox::No;
        QTest::keyClick(w, Qt::Key_F4);
        QVERIFY(w->result());
        QCOMPARE(jobReports(), (QStringList{"DRExpenseThisHC@Kitchen", "DRExpenseThisHC@Bar"}));
        QCOMPARE(m_print->jobs[0].caption, QStringLiteral("H1_20240531-00002"));
        QVERIFY(TestSupport::squeezed(TestSupport::pdfText(m_print->jobs[0].pdfFile)).contains("啤酒2常温"));
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown[1].text,
                 QStringLiteral("以下商品在后厨单打印出去以后改过，请告诉厨房按新的后厨单做，不要按旧单做：\n"
                                "后厨单 H1_20240531-00001：啤酒 2 改为 啤酒 2 常温（后厨单 H1_20240531-00002）"));
    }

    // The receipt's second copy refused: the sale is done and its receipt
    // printed; one box after the commit tells the missing copy, none says
    // the receipt did not print.
    void receiptMissingItsSecondCopyIsToldOnce()
    {
        QStringList shown;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            shown << QString::number(DbConnection::inTransaction()) + s.text;
            return QMessageBox::Ok;
        });
        SettingsStore::SaveSetupValue("OutSaleNum", "2");
        m_print->afterJob = [&](const ReportJob &job) {
            if (job.report == QLatin1String("DROutSale"))
                m_print->failOn({QStringLiteral("Receipt")});
        };
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2");
        pay(w, "20");
        QTest::keyClick(w, Qt::Key_F4);
        m_print->afterJob = {};
        QVERIFY(w->result());
        QCOMPARE(jobReports(), (QStringList{"DROutSale@Receipt", "DRExpenseThisHC@Kitchen"}));
        QCOMPARE(
            shown,
            QStringList{"0外卖结帐单 20240531-00001已经打印，但只打印了 1 份，少了 1 份：打印机“Receipt”没有响应。"});
        Dialogs::setMessageHandler({});
    }

    // A receipt that fails does not stop the sale; its box follows the commit.
    // A station without its printer is told after the commit as well.
    void printProblemsAreToldAfterTheCommit()
    {
        QStringList shown;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            shown << QString::number(DbConnection::inTransaction()) + s.text;
            return QMessageBox::Ok;
        });
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.station(1).printer.clear(); });
        QVERIFY(m_print->breakOutput());
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2");
        pay(w, "20");
        QVERIFY(w->SaveData());
        QCOMPARE(value("SELECT COUNT(*) FROM OutsaleDetail WHERE ExpenseID = ?", {todaysNumber(1)}),
                 QStringLiteral("1"));
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].startsWith(QStringLiteral("0错误信息: 外卖收银已完成，但单据没有打印："))
                     && shown[0].contains("外卖结帐打印时出错！"),
                 qPrintable(shown[0]));
        QCOMPARE(shown[1], QStringLiteral("0未找到后厨打印机1，请在“营业设置”中重新设置后厨打印机1！"));
    }

    // The day's counters lost or damaged after a sale: the next sale and its
    // kitchen ticket take the next numbers of the day, never the ones in use.
    void damagedCounterNeverRepeatsANumber_data()
    {
        QTest::addColumn<QString>("counter"); // "<none>": the row is deleted
        QTest::newRow("row deleted") << "<none>";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("counter not a number") << "20240531-0000x";
        QTest::newRow("empty") << "";
        QTest::newRow("set back to 0") << "20240531-00000";
    }

    void damagedCounterNeverRepeatsANumber()
    {
        QFETCH(QString, counter);
        TestSupport::MessageRecorder rec;
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->chkPrint->setChecked(false);
        sell(w, "pj 1");
        pay(w, "10");
        QVERIFY(w->SaveData());
        QCOMPARE(w->lastSaleID(), todaysNumber(1));
        for (const QString &key : {QStringLiteral("NextNo_Out"), QStringLiteral("NextNo_Pr1")}) {
            if (counter == QLatin1String("<none>"))
                ExecuteSQL("DELETE FROM pSetup WHERE setupname = ?", {key});
            else
                QVERIFY(SettingsStore::SaveSetupValue(key, counter));
        }
        sell(w, "pj 1");
        pay(w, "10");
        QVERIFY(w->SaveData());
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(w->lastSaleID(), todaysNumber(2));
        QCOMPARE(value("SELECT group_concat(ExpenseID || ':' || printNo, ' ') FROM "
                       "(SELECT * FROM OutsaleDetail ORDER BY ExpenseID)"),
                 todaysNumber(1) + ":H1_" + todaysNumber(1) + " " + todaysNumber(2) + ":H1_" + todaysNumber(2));
        QCOMPARE(SettingsStore::GetSetupValue("NextNo_Out"), todaysNumber(2));
        QCOMPARE(SettingsStore::GetSetupValue("NextNo_Pr1"), todaysNumber(2));
    }

    // A receipt printer that fails keeps no order from the kitchen: the sale
    // is saved, its kitchen ticket prints and keeps its number, and the box
    // names the document that did not print.
    void receiptFailureStillPrintsTheKitchenTicket()
    {
        QStringList shown;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            shown << s.text;
            return QMessageBox::Ok;
        });
        m_print->failOn({QStringLiteral("Receipt")});
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj 2");
        pay(w, "20");
        QVERIFY(w->SaveData());
        QCOMPARE(jobReports(), QStringList{"DRExpenseThisHC@Kitchen"});
        QCOMPARE(m_print->jobs[0].caption, QStringLiteral("H1_20240531-00001"));
        QCOMPARE(value("SELECT printNo FROM OutsaleDetail WHERE ExpenseID = ?", {todaysNumber(1)}),
                 QStringLiteral("H1_20240531-00001"));
        QCOMPARE(SettingsStore::GetSetupValue("NextNo_Pr1"), QStringLiteral("20240531-00001"));
        QCOMPARE(shown,
                 QStringList{QStringLiteral("错误信息: 外卖收银已完成，但单据没有打印：外卖结帐单：打印机“Receipt”"
                                            "没有响应。\n错误描述: 外卖结帐打印时出错！")});
    }

    // A fault at each write of the check-out leaves nothing of the sale, except
    // where the sale goes on by design: a counter that cannot be raised still
    // gives the day's number (the next one passes over it where it landed), a
    // ticket's counter likewise, and a log row is only dropped.
    void faultAtEveryWrite()
    {
        for (const QString &t : SaleTables)
            rawExec(QStringLiteral("CREATE TEMP TABLE snap_%1 AS SELECT * FROM %1").arg(t));
        const auto restore = [] {
            for (const QString &t : SaleTables) {
                rawExec(QStringLiteral("DELETE FROM main.%1").arg(t));
                rawExec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM snap_%1").arg(t));
            }
        };
        QStringList shown;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            shown << s.text;
            return QMessageBox::Ok;
        });
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->chkPrint->setChecked(false);
        QStringList wentThrough;
        int run = 0;
        const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults(SaleTables, [&] {
            ++run;
            shown.clear();
            sell(w, "pj 2");
            sell(w, "gp 1");
            pay(w, "100");
            const bool saved = w->SaveData();
            if (saved) {
                const QString id = w->lastSaleID();
                const bool logged = !saleLog().isEmpty();
                const bool numbered = id == todaysNumber(1);
                const QString printNo = value("SELECT printNo FROM OutsaleDetail WHERE wareID = 'W1'");
                wentThrough << QStringLiteral("%1:%2%3%4")
                                   .arg(run)
                                   .arg(numbered ? "" : "key ")
                                   .arg(printNo == "H1_" + todaysNumber(1) ? "" : "ticket-key ")
                                   .arg(logged ? "logged" : "no-log");
                restore();
                QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
            } else {
                QCOMPARE(shown.size(), 1);
                QVERIFY2(shown[0].contains("SaveData of Form frmOutSale"), qPrintable(shown[0]));
                // The lines wait for the next try; clear them for the next run.
                w->ClearForm();
            }
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        // The day's first number (update, then insert), header, stock and line
        // twice, the station's first number (update, insert), its stamp on the
        // line and its station's number kept for the line, log.
        QCOMPARE(sweep.faults, 12);
        QCOMPARE(wentThrough, (QStringList{"1:logged", "2:logged", "8:logged", "9:logged", "12:no-log", "13:logged"}));
    }

    // A query that fails inside the save (a goods row, a type, a number)
    // shows its box only after the rollback, before the save's own box, and
    // leaves nothing; a failed read before or after the transaction tells
    // its box at once. No box ever shows while the write lock is held, also
    // when the receipt and the kitchen ticket print inside the save.
    void failedReadInsideTheSave_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("typeUnread"); // look out for the saves whose goods-type read failed
        QTest::newRow("no prints") << false << false;
        QTest::newRow("receipt and kitchen") << true << false;
        QTest::newRow("goods type of a kitchen line unread") << true << true;
    }
    void failedReadInsideTheSave()
    {
        QFETCH(bool, print);
        QFETCH(bool, typeUnread);
        if (print)
            TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
        for (const QString &t : SaleTables)
            rawExec(QStringLiteral("CREATE TEMP TABLE snap_%1 AS SELECT * FROM %1").arg(t));
        const auto restore = [] {
            for (const QString &t : SaleTables) {
                rawExec(QStringLiteral("DELETE FROM main.%1").arg(t));
                rawExec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM snap_%1").arg(t));
            }
        };
        QStringList shown;
        QStringList inTransaction;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            shown << s.text;
            if (DbConnection::inTransaction())
                inTransaction << s.text;
            return QMessageBox::Ok;
        });
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->chkPrint->setChecked(print);
        const TestSupport::TableSnapshot before(SaleTables);
        int rolledBack = 0;
        int typeReadsFailed = 0;
        for (int n = 1;; ++n) {
            shown.clear();
            m_print->jobs.clear();
            sell(w, "pj 2");
            sell(w, "gp 1");
            pay(w, "100");
            DbAccess::failReadAt(n);
            const bool saved = w->SaveData();
            const bool reached = DbAccess::readCount() >= n;
            DbAccess::failReadAt(0);
            QVERIFY2(inTransaction.isEmpty(), qPrintable(QString::number(n) + ": " + inTransaction.join('\n')));
            if (!reached) {
                QVERIFY(saved);
                break;
            }
            if (saved) {
                // A print's failed read is told after the commit, its box first.
                if (!shown.isEmpty())
                    QVERIFY2(shown[0].startsWith("Error 9999 "), qPrintable(shown.join('|')));
                // Such a line is kept, only without its stations; the read's
                // box is the one thing told.
                const QString sale = w->lastSaleID();
                const auto saleLines = [&](const QString &where) {
                    return value("SELECT COUNT(*) FROM OutsaleDetail WHERE ExpenseID = ?" + where, {sale}).toInt();
                };
                if (typeUnread && saleLines(" AND isPrint1 IS NULL") > 0) {
                    ++typeReadsFailed;
                    QCOMPARE(saleLines(" AND isPrint1 IS NULL"), 1);
                    QCOMPARE(saleLines(QString()), 2);
                    QCOMPARE(value("SELECT COUNT(*) FROM Outsale WHERE ExpenseID = ?", {sale}), QStringLiteral("1"));
                    QCOMPARE(shown.size(), 1);
                }
                restore();
                continue;
            }
            ++rolledBack;
            if (print && shown.size() == 3) // a kitchen read: its box, then the ticket's error
                shown.removeAt(1);
            QCOMPARE(shown.size(), 2);
            QVERIFY2(shown[0].startsWith("Error 9999 "), qPrintable(shown[0]));
            QVERIFY2(shown[1].contains("SaveData of Form frmOutSale"), qPrintable(shown[1]));
            // A receipt that went out keeps its sale number taken; nothing else stays.
            if (jobReports().contains(QStringLiteral("DROutSale@Receipt"))) {
                QCOMPARE(SettingsStore::GetSetupValue("NextNo_Out"), todaysNumber(1));
                rawExec("DELETE FROM pSetup WHERE setupname = 'NextNo_Out'");
                rawExec("INSERT INTO pSetup SELECT * FROM snap_pSetup WHERE setupname = 'NextNo_Out'");
            }
            const TestSupport::TableSnapshot after(SaleTables);
            QVERIFY2(after == before, qPrintable(QString::number(n) + ": " + before.differences(after)));
            w->ClearForm();
        }
        // At least the stock reads of both lines undo the sale.
        QVERIFY2(rolledBack >= 2, qPrintable(QString::number(rolledBack)));
        if (typeUnread)
            QCOMPARE(typeReadsFailed, 2); // one per line
    }

    // Two reads fail in one save: the first line's goods type (its stations)
    // and then the kitchen ticket's lines, which undoes the sale. Both boxes
    // come after the rollback, in the order the reads failed, then the
    // save's own box; none while the write lock is held.
    void twoFailedReadsAreToldAfterTheRollback()
    {
        QStringList shown;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            shown << QString::number(DbConnection::inTransaction()) + s.text;
            return QMessageBox::Ok;
        });
        const TestSupport::TableSnapshot before(SaleTables);
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        w->chkPrint->setChecked(false);
        sell(w, "pj 2");
        sell(w, "gp 1");
        pay(w, "100");
        // The ticket's query names this column; the stations' read takes them all.
        rawExec("ALTER TABLE WareType DROP COLUMN isHC5");
        DbAccess::failReadAt(2); // the first line's goods type, after the day's numbers
        QTest::mouseClick(w->OKButton, Qt::LeftButton);
        DbAccess::failReadAt(0);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0],
                 QStringLiteral("0Error 9999 (injected fault at read 2) in procedure GetRecordSet of Module "
                                "ZRmdDbAccess"));
        QVERIFY2(shown[1].startsWith("0Error ") && shown[1].contains("isHC5")
                     && shown[1].endsWith("in procedure GetRecordSet of Module ZRmdDbAccess"),
                 qPrintable(shown[1]));
        QVERIFY2(shown[2].startsWith("0Error ") && shown[2].contains("无法读取后厨打印的消费项目")
                     && shown[2].contains("in procedure SaveData of Form frmOutSale\n这笔外卖没有保存"),
                 qPrintable(shown[2]));
        QVERIFY(!w->result());
        QCOMPARE(w->lvwDetail->itemCount(), 2);
        const TestSupport::TableSnapshot after(SaleTables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
    }

    // The save itself shows nothing: the goods type a line's stations come
    // from cannot be read, and the failure comes back with the saved sale.
    void saveHandsBackAnUnreadGoodsType()
    {
        TestSupport::MessageRecorder boxes;
        OutSaleQueries::SaveRequest request;
        CounterSales::Sale &sale = request.sale;
        sale.time = Now0;
        sale.operatorName = QStringLiteral("收银员");
        sale.due = sale.settle = sale.cashPay = sale.income = Money::fromYuan(10);
        CounterSales::Line line;
        line.wareID = QStringLiteral("W1");
        line.num = Quantity::fromWhole(1);
        line.price = line.amount = Money::fromYuan(10);
        int unflagged = 0;
        for (int n = 1;; ++n) {
            line.detailID = QStringLiteral("L%1").arg(n);
            sale.lines = {line};
            DbAccess::failReadAt(n);
            NotedFailures::Collector reads;
            const Result<OutSaleQueries::Sold> result = OutSaleQueries::save(request);
            const std::vector<Failure> failedReads = NotedFailures::take();
            const bool reached = DbAccess::readCount() >= n;
            DbAccess::failReadAt(0);
            if (!reached)
                break;
            if (result
                && value("SELECT COUNT(*) FROM OutsaleDetail WHERE DetailID = ? AND isPrint1 IS NULL", {line.detailID})
                    == QLatin1String("1")) {
                ++unflagged;
                QCOMPARE(failedReads.size(), size_t(1));
                QCOMPARE(failedReads[0].number(), DbError::FaultNumber);
                QVERIFY(result->receiptError.isEmpty());
            }
        }
        QCOMPARE(unflagged, 1);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    }

    // ---- keys and instances ------------------------------------------------------------

    void keys()
    {
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        const auto focused = [] { return QApplication::focusWidget(); };
        QTest::keyClick(w->txtDesc, Qt::Key_F2);
        QCOMPARE(focused(), static_cast<QWidget *>(w->txtInput));
        QTest::keyClick(w->txtInput, Qt::Key_F3);
        QCOMPARE(focused(), static_cast<QWidget *>(w->txtNum));
        w->lvwWare->selectRow(1);
        w->txtNum->setText("3");
        QTest::keyClick(w->txtNum, Qt::Key_F5);
        QCOMPARE(w->lvwDetail->itemCount(), 1);
        QCOMPARE(w->lvwDetail->text(0, frmOutSale::Column::Num), QStringLiteral("3"));
        QTest::keyClick(w->txtInput, Qt::Key_F9);
        QCOMPARE(focused(), static_cast<QWidget *>(w->txtOughtMoney));
        w->txtInput->setFocus();
        QTest::keyClick(w->txtInput, Qt::Key_Asterisk, Qt::KeypadModifier);
        QCOMPARE(focused(), static_cast<QWidget *>(w->txtOughtMoney));
        QVERIFY(!w->txtInput->text().contains('*'));
        // The ordinary * is typed.
        QTest::keyClick(w->txtInput, Qt::Key_Asterisk);
        QCOMPARE(w->txtInput->text(), QStringLiteral("*"));
        // Enter walks the payment boxes.
        QTest::keyClick(w->txtOughtMoney, Qt::Key_Return);
        QCOMPARE(focused(), static_cast<QWidget *>(w->txtFactPay));
        QTest::keyClick(w->txtFactPay, Qt::Key_Return);
        QCOMPARE(focused(), static_cast<QWidget *>(w->txtTemp));
        // Delete in the lines takes the selected line back.
        w->lvwDetail->selectRow(0);
        QTest::keyClick(w->lvwDetail, Qt::Key_Delete);
        QCOMPARE(w->lvwDetail->itemCount(), 0);
        // F4 checks out.
        w->txtFactPay->setText("0");
        QTest::keyClick(w->txtFactPay, Qt::Key_F4);
        QCOMPARE(w->lastSaleID(), todaysNumber(1));
    }

    // One modeless window: asking again brings the open one to the front.
    void oneInstance()
    {
        frmOutSale *w = openFromToolbar();
        QVERIFY(w);
        sell(w, "pj");
        QVERIFY(MainCommands::runWord("outsale"));
        QCOMPARE(frmOutSale::instance(), w);
        QCOMPARE(w->lvwDetail->itemCount(), 1);
        w->CancelButton->click();
        QTRY_VERIFY(!frmOutSale::instance());
        // Without D015 the command is refused.
        TestSupport::MessageRecorder rec;
        TestSupport::signIn("trainee");
        MainCommands::runToolbarKey("OutSale");
        QVERIFY(!frmOutSale::instance());
        QCOMPARE(rec.texts(), QStringList{"您没有操作此项业务的权限！"});
    }

    // The modal form answers whether its last act was a check-out.
    void modalAdd_data()
    {
        QTest::addColumn<bool>("checkOut");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("result");
        QTest::newRow("check-out, then closed") << true << false << true;
        QTest::newRow("check-out, then 取消") << true << true << false;
        QTest::newRow("closed at once") << false << false << false;
    }
    void modalAdd()
    {
        QFETCH(bool, checkOut);
        QFETCH(bool, cancel);
        QFETCH(bool, result);
        TestSupport::ModalDriver driver;
        driver.on("frmOutSale", [&](QDialog *d) {
            auto *w = qobject_cast<frmOutSale *>(d);
            if (checkOut) {
                sell(w, "kl");
                pay(w, "5");
                w->OKButton->click();
            }
            if (cancel)
                w->CancelButton->click();
            else
                w->close();
        });
        QCOMPARE(frmOutSale::Add(QStringLiteral("E1")), result);
        QCOMPARE(driver.shown, QStringList{"frmOutSale"});
        QCOMPARE(value("SELECT COUNT(*) FROM Outsale"), checkOut ? QStringLiteral("2") : QStringLiteral("1"));
    }
};

QEL_TEST_MAIN(TestOutSale)
#include "tst_outsale.moc"
