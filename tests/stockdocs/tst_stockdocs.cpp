#include "AppState.h"
#include "Controls.h"
#include "CounterSales.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ListView.h"
#include "Money.h"
#include "RealBoxes.h"
#include "RecordSet.h"
#include "RowBuilders.h"
#include "SingleInstance.h"
#include "StockDocQueries.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmWareIn.h"
#include "frmWareInList.h"
#include "frmWareLoss.h"
#include "frmWareLossList.h"
#include "frmWarehouseNum.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace DbAccess;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::ProgramDir;

namespace {

// Seeds one goods row through the newGoods builder, with the name built from the id. nownum is the
// opening stock and cost is the procurement price that stockAndCost reads back. The defaults are a
// sale price of 10, a minimum of 0 and the type T1 that init creates.
void addWare(const QString &id, const QString &mnemonic, double nownum, double cost, double price = 10,
             double minnum = 0, const QString &type = QStringLiteral("T1"))
{
    TestSupport::newGoods(id)
        .name(QStringLiteral("商品") + id)
        .mnemonic(mnemonic)
        .unit(QStringLiteral("瓶"))
        .price(price)
        .cost(cost)
        .stock(nownum)
        .minStock(minnum)
        .type(type)
        .make();
}

// Inserts the supplier row directly, so the stock-in window's supplier box can pick it by name.
// Tests that add no supplier leave nothing to select.
void addSupplier(const QString &id, const QString &name)
{
    ExecuteSQL(QStringLiteral("INSERT INTO Supplier (SupplierID, SupplierName) VALUES (?, ?)"), {id, name});
}

QString stockAndCost(const QString &id)
{
    RecordSet rs = query(QStringLiteral("SELECT nownum, ProcurePrice FROM Ware WHERE WareID = ?"), {id});
    // The stored stock goes through StoredFigure and is rebuilt as a Quantity from the figure's
    // raw value, so it prints in quantity form, with no fixed decimals.
    return Quantity::fromRaw(StoredFigure::read(rs.value(QStringLiteral("nownum"))).value.raw()).toString()
        + QLatin1Char('@') + rs.figure(QStringLiteral("ProcurePrice")).value.toString(2);
}

// Returns the count as text. Concatenating two counts therefore gives "00" exactly when both
// tables are empty.
QString count(const QString &table)
{
    return queryValue(QStringLiteral("SELECT count(*) FROM ") + table);
}

// Enters one line of a stock document as the user does.
void enterLine(StockDocWindow *w, const QString &mnemonic, const QString &num, const QString &money = QString())
{
    // Return in the mnemonic box runs the goods lookup, which fills the name, the unit and
    // currentWareID before the quantity is set.
    w->txtMnemonics->setText(mnemonic);
    QTest::keyClick(w->txtMnemonics, Qt::Key_Return);
    w->txtNum->setText(num);
    // A null money leaves the amount box untouched; the loss window needs this because it prices
    // lines from the goods. Passing an empty but non-null string would clear the box instead.
    if (!money.isNull())
        w->txtTheMoney->setText(money);
}

// Types into a box with real keys, the old text replaced.
void typeKeys(QLineEdit *box, const QString &text)
{
    // Selecting everything first makes the typed keys replace the old text. Real key events also
    // reach any handlers that react to edits.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// A stored amount with all four decimals ("7.0368").
QString money4(const QString &sql)
{
    // Prints the first column of every row to four decimals and joins them with commas. An empty
    // result gives "", which the tests use to mean that nothing was saved.
    QStringList out;
    RecordSet rs = query(sql);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << StoredFigure::read(rs.value(0)).value.toString(4);
    return out.join(QLatin1Char(','));
}

QStringList columnTexts(ListView *list, const QString &key)
{
    QStringList out;
    // Columns are found by key, so the result does not depend on the column order in the view.
    const int c = list->columnIndex(key);
    for (int r = 0; r < list->itemCount(); ++r)
        out << list->text(r, c);
    return out;
}

QStringList sorted(QStringList texts)
{
    // The browser's row order is not under test, so lists are sorted before they are compared.
    texts.sort();
    return texts;
}

// The browser's period: that one day.
void onDay(PeriodFrame *w, const QDate &day)
{
    // The end is the following midnight, so the period covers the whole day and documents dated at
    // 00:00 fall inside it.
    w->dtpStart->setDateTime(QDateTime(day, QTime(0, 0)));
    w->dtpEnd->setDateTime(QDateTime(day.addDays(1), QTime(0, 0)));
}

// Joins each row's cells with '|'. A blank cell shows as two bars in a row, as the empty line
// description does in "商品A|6|5.00|30.00||S1|青岛供应站".
QStringList rowTexts(ListView *list)
{
    QStringList rows;
    for (int r = 0; r < list->itemCount(); ++r)
        rows << list->texts(r).join(QLatin1Char('|'));
    return rows;
}

} // namespace

class TestStockDocs : public QObject
{
    Q_OBJECT

private slots:
    // Order matters here: the settings are reset to their defaults before stock keeping is
    // switched on, and tests that need it off override it again. The operator name set here is
    // what the stock-in document stores as its creator. T1 is the type that addWare uses by
    // default.
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        SystemInfo::setSetupValue({});
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
        AppState::ThisOperatorName = QStringLiteral("管理员");
        TestSupport::newGoodsType(QStringLiteral("T1")).name(QStringLiteral("酒水")).make();
    }
    void cleanup()
    {
        // A failed check or comparison leaves its modeless window open: the
        // next test gets a fresh one.
        if (frmWareLoss *w = SingleInstance::instance<frmWareLoss>())
            w->close();
        // frmWarehouseNum is a single-instance modeless window like frmWareLoss, so it is closed
        // here for the same reason.
        if (frmWarehouseNum *w = SingleInstance::instance<frmWarehouseNum>())
            w->close();
        // Windows that delete themselves on close are destroyed here, while the program dir still
        // exists, before m_dir is released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_dir.reset();
    }

    // priceText(num, money) is static, so these rows test it without a window. 10 / 3 = 3.333
    // shows as 3.33, and 30 / 6 as 5.00.
    void unitPriceShown_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("price");
        QTest::newRow("3 for 10") << "3"
                                  << "10"
                                  << "3.33";
        QTest::newRow("6 for 30") << "6"
                                  << "30"
                                  << "5.00";
        // A zero or empty quantity gives "0" rather than a division.
        QTest::newRow("quantity 0") << "0"
                                    << "10"
                                    << "0";
        QTest::newRow("no quantity") << ""
                                     << "10"
                                     << "0";
        // 0.1 / 8 = 0.0125, shown as 0.01.
        QTest::newRow("half cent up") << "8"
                                      << "0.1"
                                      << "0.01";
        // Only the leading number of "4abc" is taken: 10 / 4 = 2.50.
        QTest::newRow("leading number") << "4abc"
                                        << "10"
                                        << "2.50";
    }
    void unitPriceShown()
    {
        QFETCH(QString, num);
        QFETCH(QString, money);
        QFETCH(QString, price);
        QCOMPARE(frmWareIn::priceText(num, money), price);
    }

    // Saves one stock-in with two ordinary lines and one return line, switching the supplier
    // between lines. It then checks the window's rows, the total, the weighted cost and the stored
    // header and lines.
    void stockInOfSeveralLinesWithReturn()
    {
        addSupplier(QStringLiteral("S1"), QStringLiteral("青岛供应站"));
        addSupplier(QStringLiteral("S2"), QStringLiteral("百货批发"));
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 4, 5);
        addWare(QStringLiteral("B"), QStringLiteral("bb"), 3, 2);
        MessageRecorder boxes;
        ModalDriver driver;
        QStringList lines;
        QString total;
        // This callback runs while Add() has the dialog open modally. The rows and total are
        // copied into locals because the window is gone once Add returns.
        driver.on(QStringLiteral("frmWareIn"), [&](QDialog *d) {
            auto *w = static_cast<frmWareIn *>(d);
            w->dtpInTime->setDate(QDate(2026, 3, 9));
            w->txtTheCode->setText(QStringLiteral("NO-1"));
            w->txtTheJB->setText(QStringLiteral("小王"));
            // The supplier is chosen by its display name; the row then shows both the id and the
            // name.
            w->imgcmbSupplier->setCurrentIndex(w->imgcmbSupplier->findText(QStringLiteral("青岛供应站")));
            enterLine(w, QStringLiteral("aa"), QStringLiteral("6"), QStringLiteral("30"));
            // 30 / 6 = 5.00 is shown before the line is added.
            QCOMPARE(w->txtPrice->text(), QStringLiteral("5.00"));
            QCOMPARE(w->txtWareName->text(), QStringLiteral("商品A"));
            w->cmdAdd->click();
            enterLine(w, QStringLiteral("aa"), QStringLiteral("2"), QStringLiteral("16"));
            w->cmdAdd->click();
            // Each line keeps the supplier that was current when it was added. The header takes
            // whichever supplier is selected at save time, which is why it stores S2.
            w->imgcmbSupplier->setCurrentIndex(w->imgcmbSupplier->findText(QStringLiteral("百货批发")));
            enterLine(w, QStringLiteral("bb"), QStringLiteral("1"), QStringLiteral("2.5"));
            w->txtWareDesc->setText(QStringLiteral("破损退回"));
            // The return button adds the line with its quantity and amount negated: 1 for 2.5
            // becomes -1 and -2.50.
            w->cmdWareOut->click();
            lines = rowTexts(w->lvwThis);
            total = w->txtSumMoney->text();
            // After a line is added, both the mnemonic and the current goods are cleared, so the
            // next line needs a new lookup.
            QVERIFY(w->txtMnemonics->text().isEmpty());
            QVERIFY(w->currentWareID().isEmpty());
            w->OKButton->click();
        });
        // Add returns true only when the dialog was accepted through OK and saved.
        QVERIFY(frmWareIn().Add());
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(lines,
                 (QStringList{"商品A|6|5.00|30.00||S1|青岛供应站", "商品A|2|8.00|16.00||S1|青岛供应站",
                              "商品B|-1|2.50|-2.50|破损退回|S2|百货批发"}));
        // 30 + 16 - 2.5 = 43.5. The box shows the total without trailing zeros.
        QCOMPARE(total, QStringLiteral("43.5"));
        // 4 at 5 plus 6 for 30: 10 at 5; plus 2 for 16: 12 at 5.5.
        QCOMPARE(stockAndCost(QStringLiteral("A")), QStringLiteral("12@5.50"));
        // 3 at 2 less 1 for 2.5: 2 at 1.75.
        QCOMPARE(stockAndCost(QStringLiteral("B")), QStringLiteral("2@1.75"));
        RecordSet doc = query(QStringLiteral("SELECT * FROM WareIn"));
        QCOMPARE(doc.recordCount(), 1);
        QCOMPARE(doc.text(QStringLiteral("InTime")), QStringLiteral("2026-03-09 00:00:00"));
        // Confirms that the header supplier is the one selected at save time, not the one on the
        // first line.
        QCOMPARE(doc.text(QStringLiteral("SupplierID")), QStringLiteral("S2")); // the box at the save
        QCOMPARE(doc.figure(QStringLiteral("sumMoney")).value, Money::fromText(QStringLiteral("43.5")));
        QCOMPARE(doc.text(QStringLiteral("theCode")) + doc.text(QStringLiteral("thejb"))
                     + doc.text(QStringLiteral("createname")),
                 QStringLiteral("NO-1小王管理员"));
        RecordSet rows = query(QStringLiteral("SELECT * FROM WareInList WHERE wareID = 'B'"));
        // The return line is stored with a negative quantity and amount. Its price stays positive.
        QCOMPARE(rows.number(QStringLiteral("num")), -1.0);
        QCOMPARE(rows.figure(QStringLiteral("Price")).value, Money::fromText(QStringLiteral("2.5")));
        QCOMPARE(rows.figure(QStringLiteral("theMoney")).value, Money::fromText(QStringLiteral("-2.5")));
        QCOMPARE(rows.text(QStringLiteral("SupplierID")), QStringLiteral("S2"));
        // Every line points at the single header through WareInID.
        QCOMPARE(rows.text(QStringLiteral("WareInID")), doc.text(QStringLiteral("WareInID")));
    }

    // Price and amount are kept to the fen (halves away from zero) as the
    // lines show them: the stored lines, the total, the weighted cost and the
    // browser all agree with the window. 10.1234 / 3 = 3.3745 gives 3.37 and
    // 10.12; 20.5555 / 7 = 2.9365 gives 2.94 and 20.56; the return of 3 for 2
    // 0.67 and -2.00. Total 10.12 + 20.56 - 2.00 = 28.68 (30.68 before the
    // return). Cost of P: stock 1 at 0.36, 7 for 20.56: (20.56 + 0.36) / 8 =
    // 2.615, 2.62 (from 20.5555 it would be 2.6144, 2.61). K: stock 3 at 1,
    // 3 for 10.12: 13.12 / 6 = 2.19; less 3 for 2: (13.14 - 2) / 3 = 3.71.
    void stockInToTheFen()
    {
        addSupplier(QStringLiteral("S1"), QStringLiteral("供应站"));
        addWare(QStringLiteral("K"), QStringLiteral("kl"), 3, 1);
        addWare(QStringLiteral("P"), QStringLiteral("pj"), 1, 0.36);
        MessageRecorder boxes;
        ModalDriver driver;
        QStringList prices, lines, totals;
        driver.on(QStringLiteral("frmWareIn"), [&](QDialog *d) {
            auto *w = static_cast<frmWareIn *>(d);
            w->dtpInTime->setDate(QDate(2026, 3, 9));
            // Each entry is one line as typed. isReturn picks the return button instead of the add
            // button.
            const struct
            {
                const char *mnemonic, *num, *money;
                bool isReturn;
            } typed[] = {{"kl", "3", "10.1234", false}, {"pj", "7", "20.5555", false}, {"kl", "3", "2", true}};
            for (const auto &t : typed) {
                // Every field is entered with real keys and Return, as a user would, so the
                // rounding seen is the window's own.
                typeKeys(w->txtMnemonics, QString::fromLatin1(t.mnemonic));
                QTest::keyClick(w->txtMnemonics, Qt::Key_Return);
                typeKeys(w->txtNum, QString::fromLatin1(t.num));
                QTest::keyClick(w->txtNum, Qt::Key_Return);
                typeKeys(w->txtTheMoney, QString::fromLatin1(t.money));
                // The price is read before the click, while the line is still in the entry boxes.
                prices << w->txtPrice->text();
                QTest::mouseClick(t.isReturn ? w->cmdWareOut : w->cmdAdd, Qt::LeftButton);
                // The running total is taken after each click: 10.12, then 30.68, then 28.68.
                totals << w->txtSumMoney->text();
            }
            lines = rowTexts(w->lvwThis);
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
        });
        QVERIFY(frmWareIn().Add());
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(prices, (QStringList{"3.37", "2.94", "0.67"}));
        QCOMPARE(lines,
                 (QStringList{"商品K|3|3.37|10.12||S1|供应站", "商品P|7|2.94|20.56||S1|供应站",
                              "商品K|-3|0.67|-2.00||S1|供应站"}));
        QCOMPARE(totals, (QStringList{"10.12", "30.68", "28.68"}));
        // rowid follows insertion order, so the stored lines come back in the order they were
        // typed.
        QCOMPARE(money4(QStringLiteral("SELECT Price FROM WareInList ORDER BY rowid")),
                 QStringLiteral("3.3700,2.9400,0.6700"));
        QCOMPARE(money4(QStringLiteral("SELECT theMoney FROM WareInList ORDER BY rowid")),
                 QStringLiteral("10.1200,20.5600,-2.0000"));
        QCOMPARE(money4(QStringLiteral("SELECT sumMoney FROM WareIn")), QStringLiteral("28.6800"));
        QCOMPARE(stockAndCost(QStringLiteral("P")), QStringLiteral("8@2.62"));
        QCOMPARE(stockAndCost(QStringLiteral("K")), QStringLiteral("3@3.71"));

        // The browser lists the document as the window showed it.
        frmWareInList *list = frmWareInList::ShowMe();
        onDay(list, QDate(2026, 3, 9));
        // Tab 1 lists the lines. The browser prints -2.00 as "-2", while the window printed -2.00.
        list->tabThis->setCurrentIndex(1);
        QTest::mouseClick(list->cmdFind, Qt::LeftButton);
        QCOMPARE(sorted(columnTexts(list->lvwWareinList, QStringLiteral("Price"))),
                 (QStringList{"0.67", "2.94", "3.37"}));
        QCOMPARE(sorted(columnTexts(list->lvwWareinList, QStringLiteral("theMoney"))),
                 (QStringList{"-2", "10.12", "20.56"}));
        QCOMPARE(list->txtListMoney->text(), QStringLiteral("28.68"));
        // Tab 2 totals each goods. K's quantity is 3 - 3 = 0 and its amount 10.12 - 2.00 = 8.12; P
        // has 7 and 20.56.
        list->tabThis->setCurrentIndex(2);
        QTest::mouseClick(list->cmdFind, Qt::LeftButton);
        QCOMPARE(rowTexts(list->lvwWareInSum), (QStringList{"商品K|瓶|0.00|8.12", "商品P|瓶|7.00|20.56"}));
        QCOMPARE(list->txtSumMoney->text(), QStringLiteral("28.68"));
        list->close();
    }

    // A total typed over the computed one is what the document stores; one
    // that is no amount, or past what a box takes, is refused at OK.
    void stockInTypedTotal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // The stored column is the header total to four decimals. An empty value means no WareIn
        // row was written.
        QTest::newRow("typed total") << "12.5"
                                     << ""
                                     << "12.5000";
        // 12.345 rounds up to 12.35, while 12.3449 rounds down to 12.34: only the third decimal
        // decides, with no rounding in two steps.
        QTest::newRow("to the fen, half away from zero") << "12.345"
                                                         << ""
                                                         << "12.3500";
        QTest::newRow("to the fen, down") << "12.3449"
                                          << ""
                                          << "12.3400";
        // Emptying the box stores a total of 0 and is not refused.
        QTest::newRow("emptied") << ""
                                 << ""
                                 << "0.0000";
        // 1e15 is past the range an amount box takes, so it gets the range message. Letters and
        // inf are not amounts at all and get the enter-a-total message.
        QTest::newRow("1e15") << "1e15"
                              << "金额超出范围，最大为99999999.99！"
                              << "";
        QTest::newRow("letters") << "12abc"
                                 << "请输入合计金额！"
                                 << "";
        QTest::newRow("inf") << "inf"
                             << "请输入合计金额！"
                             << "";
    }
    void stockInTypedTotal()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        addSupplier(QStringLiteral("S1"), QStringLiteral("供应站"));
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 0, 0);
        MessageRecorder boxes;
        frmWareIn w;
        w.show();
        enterLine(&w, QStringLiteral("aa"), QStringLiteral("3"), QStringLiteral("7.0368"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        typeKeys(w.txtSumMoney, typed);
        // With nothing to type, the old total is still selected, so Delete empties it.
        if (typed.isEmpty())
            QTest::keyClick(w.txtSumMoney, Qt::Key_Delete);
        QTest::mouseClick(w.OKButton, Qt::LeftButton);
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // result() is true only when OK accepted the dialog, which happens only when no message
        // was shown.
        QCOMPARE(w.result(), message.isEmpty());
        QCOMPARE(money4(QStringLiteral("SELECT sumMoney FROM WareIn")), stored);
        if (!message.isEmpty())
            QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.txtSumMoney));
    }

    // Each refusal of a stock-in, its box closed with the mouse, leaves the
    // focus in the box to mend with its text selected, so typing replaces it.
    void stockInRefusalSelectsTheBoxToMend_data()
    {
        // The columns say how far each row gets: an empty num stops after the lookup, and an empty
        // sum stops before OK.
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<QString>("num"); // "": no line added
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("sum"); // "": not saved
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("unknown goods") << "zz"
                                       << ""
                                       << ""
                                       << ""
                                       << "没找到您输入的商品或服务，请检查输入是否正确！"
                                       << "txtMnemonics";
        QTest::newRow("quantity letters") << "aa"
                                          << "x"
                                          << "5"
                                          << ""
                                          << "请输入商品数量！"
                                          << "txtNum";
        QTest::newRow("amount letters") << "aa"
                                        << "3"
                                        << "y"
                                        << ""
                                        << "请输入商品金额！"
                                        << "txtTheMoney";
        QTest::newRow("total letters") << "aa"
                                       << "3"
                                       << "5"
                                       << "abc"
                                       << "请输入合计金额！"
                                       << "txtSumMoney";
    }
    void stockInRefusalSelectsTheBoxToMend()
    {
        QFETCH(QString, mnemonic);
        QFETCH(QString, num);
        QFETCH(QString, money);
        QFETCH(QString, sum);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        addSupplier(QStringLiteral("S1"), QStringLiteral("供应站"));
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 0, 0);
        // Real message boxes are shown and closed, so the focus and selection left behind are the
        // window's own.
        RealBoxes boxes;
        frmWareIn w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TestSupport::clickAndType(w.txtMnemonics, mnemonic);
        QTest::keyClick(w.txtMnemonics, Qt::Key_Return);
        // The wait lets the box and the events queued after it run before the next step.
        QTest::qWait(100);
        QString typed = mnemonic;
        if (!num.isEmpty()) {
            TestSupport::clickAndType(w.txtNum, num);
            TestSupport::clickAndType(w.txtTheMoney, money);
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            QTest::qWait(100);
            // The text expected to be selected is whichever of the quantity or amount was refused.
            typed = focus == "txtNum" ? num : money;
        }
        if (!sum.isEmpty()) {
            TestSupport::clickAndType(w.txtSumMoney, sum);
            QTest::mouseClick(w.OKButton, Qt::LeftButton);
            QTest::qWait(100);
            typed = sum;
        }
        QCOMPARE(boxes.texts, QStringList{message});
        // Every refusal here uses the information icon.
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        auto *box = qobject_cast<QLineEdit *>(w.focusWidget());
        QVERIFY(box);
        QCOMPARE(box->objectName(), focus);
        // The selected text must be exactly what was typed, so the next keys replace it.
        QCOMPARE(box->selectedText(), typed);
        QVERIFY(!w.result());
    }

    // Each row fails one check while passing the ones before it, which shows the order: supplier
    // first, then goods, quantity and amount, with their ranges.
    void stockInLineChecksInOrder_data()
    {
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The goods here are valid, so the supplier check has to come first.
        QTest::newRow("no supplier") << false << "aa"
                                     << "1"
                                     << "1"
                                     << "请选择供应商！"
                                     << "imgcmbSupplier";
        QTest::newRow("no goods") << true << ""
                                  << "1"
                                  << "1"
                                  << "请输入商品助记符！"
                                  << "txtMnemonics";
        QTest::newRow("quantity letters") << true << "aa"
                                          << "x"
                                          << "1"
                                          << "请输入商品数量！"
                                          << "txtNum";
        QTest::newRow("quantity empty") << true << "aa"
                                        << ""
                                        << "1"
                                        << "请输入商品数量！"
                                        << "txtNum";
        QTest::newRow("amount letters") << true << "aa"
                                        << "1"
                                        << "1y"
                                        << "请输入商品金额！"
                                        << "txtTheMoney";
        // A 13-digit barcode typed as a quantity is past the 99999 a line takes.
        QTest::newRow("quantity past a line") << true << "aa"
                                              << "6901234567892"
                                              << "1"
                                              << "数量超出范围，每行最多99999！"
                                              << "txtNum";
        // inf is treated as no quantity rather than as out of range.
        QTest::newRow("quantity inf") << true << "aa"
                                      << "inf"
                                      << "1"
                                      << "请输入商品数量！"
                                      << "txtNum";
        QTest::newRow("amount 1e14") << true << "aa"
                                     << "1"
                                     << "1e14"
                                     << "金额超出范围，最大为99999999.99！"
                                     << "txtTheMoney";
        QTest::newRow("amount 20 digits") << true << "aa"
                                          << "1"
                                          << "99999999999999999999"
                                          << "金额超出范围，最大为99999999.99！"
                                          << "txtTheMoney";
        // Full-width digits are read as a number, and that number is past the amount box's
        // maximum.
        QTest::newRow("amount full-width past the box")
            << true << "aa"
            << "1" << QStringLiteral("１２３４５６７８９") << "金额超出范围，最大为99999999.99！"
            << "txtTheMoney";
        // A zero quantity and a zero amount are accepted. Focus goes back to the mnemonic box for
        // the next line.
        QTest::newRow("zero passes") << true << "aa"
                                     << "0"
                                     << "0"
                                     << ""
                                     << "txtMnemonics";
    }
    void stockInLineChecksInOrder()
    {
        QFETCH(bool, supplier);
        QFETCH(QString, mnemonic);
        QFETCH(QString, num);
        QFETCH(QString, money);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        if (supplier)
            addSupplier(QStringLiteral("S1"), QStringLiteral("供应站"));
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 0, 0);
        MessageRecorder boxes;
        frmWareIn w;
        w.show();
        w.activateWindow();
        // With no mnemonic there is no lookup, so only the quantity and amount are set; the comma
        // operator keeps that on one line.
        if (!mnemonic.isEmpty())
            enterLine(&w, mnemonic, num, money);
        else
            w.txtNum->setText(num), w.txtTheMoney->setText(money);
        QCOMPARE(w.AddLine(false), message.isEmpty());
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w.focusWidget() ? w.focusWidget()->objectName() : QString(), focus);
        // A line is added only when every check passes.
        QCOMPARE(w.lvwThis->itemCount(), message.isEmpty() ? 1 : 0);
    }

    void enterMovesThroughTheStockInBoxes()
    {
        addSupplier(QStringLiteral("S1"), QStringLiteral("供应站"));
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 0, 0);
        MessageRecorder boxes;
        frmWareIn w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Puts focus in the box, presses Return, and returns the name of the widget that has focus
        // afterwards, or an empty string if none.
        auto enterIn = [&w](QWidget *box) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Return);
            return w.focusWidget() ? w.focusWidget()->objectName() : QString();
        };
        // Return moves on from the document code to the handler box.
        QCOMPARE(enterIn(w.txtTheCode), QStringLiteral("txtTheJB"));
        // From the document description, Return moves on to the mnemonic box.
        QCOMPARE(enterIn(w.txttheDesc), QStringLiteral("txtMnemonics"));
        w.txtMnemonics->setText(QStringLiteral("aa"));
        QCOMPARE(enterIn(w.txtMnemonics), QStringLiteral("txtNum")); // found, on to the quantity
        QCOMPARE(enterIn(w.txtNum), QStringLiteral("txtTheMoney"));
        // The amount skips the supplier, which mostly stays as it is.
        QCOMPARE(enterIn(w.txtTheMoney), QStringLiteral("txtWareDesc"));
        // Return in the supplier box also moves on to the line description.
        QCOMPARE(enterIn(w.imgcmbSupplier), QStringLiteral("txtWareDesc"));
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!w.result()); // Enter never saved the document

        // Leaving the mnemonic box looks the goods up as Enter does.
        w.txtMnemonics->setFocus();
        QTest::keyClicks(w.txtMnemonics, QStringLiteral("zz"));
        // Typing a new mnemonic forgets the goods found before, even before any lookup runs.
        QVERIFY(w.currentWareID().isEmpty());
        w.txtNum->setFocus();
        // Moving focus away starts the lookup. QTRY waits because the box appears after the focus
        // change.
        QTRY_COMPARE(boxes.texts(), QStringList{QStringLiteral("没找到您输入的商品或服务，请检查输入是否正确！")});
        // After the not-found box, focus is put back in the mnemonic box.
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.txtMnemonics));
        w.txtMnemonics->setText(QStringLiteral("aa"));
        w.txtNum->setFocus();
        QTRY_COMPARE(w.currentWareID(), QStringLiteral("A"));
        QCOMPARE(w.txtWareUnit->text(), QStringLiteral("瓶"));
    }

    // Leaving the mnemonic box with a code no goods has: after the box the
    // code is selected, so the next one typed replaces it.
    void unknownMnemonicLeftByTabIsSelected()
    {
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 0, 0);
        RealBoxes boxes;
        frmWareIn w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TestSupport::clickAndType(w.txtMnemonics, QStringLiteral("zz"));
        QTest::keyClick(w.txtMnemonics, Qt::Key_Tab);
        // The wait lets the not-found box be shown and closed.
        QTest::qWait(200);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("没找到您输入的商品或服务，请检查输入是否正确！")});
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.txtMnemonics));
        QCOMPARE(w.txtMnemonics->selectedText(), QStringLiteral("zz"));
        QTest::keyClicks(w.focusWidget(), QStringLiteral("aa"));
        QCOMPARE(w.txtMnemonics->text(), QStringLiteral("aa"));
        QTest::keyClick(w.txtMnemonics, Qt::Key_Return);
        QCOMPARE(w.currentWareID(), QStringLiteral("A"));
        // The lookup of "aa" after the mend shows no further box.
        QCOMPARE(boxes.texts.size(), 1);
    }

    // Closing the window with a code no goods has is no lookup: no box, and
    // the window closes.
    void unknownMnemonicDoesNotHoldTheWindowOpen_data()
    {
        // byEscape chooses between the Esc key and the cancel button as the way to close.
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("取消") << false;
    }
    void unknownMnemonicDoesNotHoldTheWindowOpen()
    {
        QFETCH(bool, byEscape);
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 0, 0);
        RealBoxes boxes;
        frmWareIn w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TestSupport::clickAndType(w.txtMnemonics, QStringLiteral("zz"));
        if (byEscape)
            QTest::keyClick(w.txtMnemonics, Qt::Key_Escape);
        else
            QTest::mouseClick(w.CancelButton, Qt::LeftButton);
        QTest::qWait(200);
        // Neither way of closing shows the not-found box, and the window ends hidden and not
        // accepted.
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(!w.isVisible());
        QVERIFY(!w.result());
    }

    void unknownMnemonicForgetsTheGoods()
    {
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 0, 0);
        MessageRecorder boxes;
        frmWareIn w;
        // The window is never shown; the lookup is run directly through Return and
        // FindWareByMnemonics.
        enterLine(&w, QStringLiteral("aa"), QStringLiteral("1"));
        QCOMPARE(w.currentWareID(), QStringLiteral("A"));
        w.txtMnemonics->setText(QStringLiteral("zz"));
        // A failed lookup returns false and clears the goods found before, including its name box.
        QVERIFY(!w.FindWareByMnemonics(true));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("没找到您输入的商品或服务，请检查输入是否正确！")});
        QVERIFY(w.currentWareID().isEmpty());
        QVERIFY(w.txtWareName->text().isEmpty());
    }

    // Calls saveWareIn directly with a header and three lines, no window involved. The sweep makes
    // writes to the three tables fail and runs the save under those faults. Its problems list must
    // come back empty, and it must have hit at least seven faults.
    void stockInFailingAtAnyWriteLeavesEverything()
    {
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 4, 5);
        addWare(QStringLiteral("B"), QStringLiteral("bb"), 3, 2);
        StockDocQueries::Header h;
        h.date = QDate(2026, 3, 9);
        h.supplierID = QStringLiteral("S1");
        QVector<StockDocQueries::Line> lines;
        int n = 0;
        // Each tuple is goods, quantity and amount. The return line carries its sign in both the
        // quantity and the amount.
        for (const auto &[ware, num, money] :
             {std::tuple{"A", "6", "30"}, std::tuple{"B", "-1", "-2.5"}, std::tuple{"A", "2", "16"}}) {
            StockDocQueries::Line l;
            // Line ids are L1, L2 and L3, in order.
            l.id = QStringLiteral("L%1").arg(++n);
            l.wareID = QString::fromLatin1(ware);
            l.num = Quantity::fromText(QString::fromLatin1(num));
            l.money = Money::fromText(QString::fromLatin1(money));
            l.supplierID = QStringLiteral("S1");
            lines << l;
        }
        const auto sweep = TestSupport::sweepWriteFaults(
            {QStringLiteral("WareIn"), QStringLiteral("WareInList"), QStringLiteral("Ware")},
            [&] { (void)StockDocQueries::saveWareIn(h, lines, true); });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join(QLatin1Char('\n'))));
        QVERIFY(sweep.faults >= 7); // the header, three lines and three goods updates
        // The end state shows A took both of its lines exactly once: 4 at 5, plus 6 for 30, plus 2
        // for 16, gives 12 at 5.50. Failed attempts left nothing behind.
        QCOMPARE(stockAndCost(QStringLiteral("A")), QStringLiteral("12@5.50"));
    }

    void stockInOfVanishedGoodsIsRolledBackAndKept()
    {
        addSupplier(QStringLiteral("S1"), QStringLiteral("供应站"));
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 4, 5);
        addWare(QStringLiteral("B"), QStringLiteral("bb"), 3, 2);
        MessageRecorder boxes;
        frmWareIn w;
        enterLine(&w, QStringLiteral("aa"), QStringLiteral("6"), QStringLiteral("30"));
        QVERIFY(w.AddLine(false));
        enterLine(&w, QStringLiteral("bb"), QStringLiteral("1"), QStringLiteral("1"));
        QVERIFY(w.AddLine(false));
        // Deleting B after its line was added makes the save fail partway through.
        ExecuteSQL(QStringLiteral("DELETE FROM Ware WHERE WareID = 'B'"));
        QVERIFY(!w.SaveData());
        QVERIFY(!w.result());
        QCOMPARE(boxes.texts().size(), 1);
        // One error box is shown, starting with the error-information prefix.
        QVERIFY(boxes.texts().at(0).startsWith(QStringLiteral("错误信息: ")));
        // The lines stay in the window so the user can mend them and save again.
        QCOMPARE(w.lvwThis->itemCount(), 2);
        QCOMPARE(count(QStringLiteral("WareIn")) + count(QStringLiteral("WareInList")), QStringLiteral("00"));
        // A's line came before B's, yet A's stock and cost are unchanged: the whole save was
        // rolled back.
        QCOMPARE(stockAndCost(QStringLiteral("A")), QStringLiteral("4@5.00"));
        // No transaction is left open after the failure.
        QVERIFY(!DbConnection::inTransaction());
    }

    void stockInWithStockKeepingOffOrWithoutLines()
    {
        // With stock keeping off, the document and its lines are stored but Ware is not touched,
        // so A stays 4 at 5.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = false; });
        addSupplier(QStringLiteral("S1"), QStringLiteral("供应站"));
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 4, 5);
        MessageRecorder boxes;
        {
            frmWareIn w;
            enterLine(&w, QStringLiteral("aa"), QStringLiteral("6"), QStringLiteral("30"));
            QVERIFY(w.AddLine(false));
            QVERIFY(w.SaveData());
        }
        QCOMPARE(stockAndCost(QStringLiteral("A")), QStringLiteral("4@5.00"));
        QCOMPARE(count(QStringLiteral("WareInList")), QStringLiteral("1"));
        {
            frmWareIn w;
            // A document with no lines but a typed total is also saved.
            w.txtSumMoney->setText(QStringLiteral("12.5"));
            QVERIFY(w.SaveData());
        }
        // The two headers together give 30 + 12.5 = 42.5.
        QCOMPARE(queryValue(QStringLiteral("SELECT sum(sumMoney) FROM WareIn")), QStringLiteral("42.5"));
        QVERIFY(boxes.shown.isEmpty());
    }

    void stockInWithoutSupplierIsNotSaved()
    {
        // No supplier exists, so none can be selected. The save is refused with one box and writes
        // no header.
        MessageRecorder boxes;
        frmWareIn w;
        QVERIFY(!w.SaveData());
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(count(QStringLiteral("WareIn")), QStringLiteral("0"));
    }

    void overflowAndLoss_data()
    {
        // keeping is an int that goes into the IsUseWareHouse setting: 1 for on, 0 for off.
        QTest::addColumn<int>("keeping");
        QTest::newRow("stock keeping on") << 1;
        QTest::newRow("stock keeping off") << 0;
    }
    void overflowAndLoss()
    {
        QFETCH(int, keeping);
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = keeping; });
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 10, 3, 8);
        addWare(QStringLiteral("B"), QStringLiteral("bb"), 5, 1, 2.345);
        MessageRecorder boxes;
        // The loss window is modeless, and ShowMe returns the same instance when asked again.
        frmWareLoss *w = frmWareLoss::ShowMe();
        QVERIFY(!w->isModal());
        QCOMPARE(frmWareLoss::ShowMe(), w); // one window
        w->dtpInTime->setDate(QDate(2026, 3, 9));
        // With no amount typed, each line is priced at the goods' sale price: 3 x 8 = 24.
        enterLine(w, QStringLiteral("aa"), QStringLiteral("3"));
        QVERIFY(w->AddLine());
        enterLine(w, QStringLiteral("aa"), QStringLiteral("-2"));
        QVERIFY(w->AddLine());
        // A zero quantity is accepted. B's price of 2.345 shows as 2.35.
        enterLine(w, QStringLiteral("bb"), QStringLiteral("0"));
        QVERIFY(w->AddLine());
        QCOMPARE(rowTexts(w->lvwThis),
                 (QStringList{"商品A|3|8.00|24.00|", "商品A|-2|8.00|-16.00|", "商品B|0|2.35|0.00|"}));
        // QPointer becomes null once the window is deleted, and the flush of deferred deletes
        // below makes that happen.
        QPointer<frmWareLoss> open(w);
        QVERIFY(w->SaveData());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(open.isNull()); // closed on save
        // With stock keeping on, A is 10 + 3 - 2 = 11; with it off, A stays 10. The cost is
        // unchanged either way.
        QCOMPARE(stockAndCost(QStringLiteral("A")), keeping ? QStringLiteral("11@3.00") : QStringLiteral("10@3.00"));
        // B's only line has a quantity of 0, so its stock stays 5 in both cases.
        QCOMPARE(stockAndCost(QStringLiteral("B")), QStringLiteral("5@1.00"));
        QCOMPARE(count(QStringLiteral("WareLoss")), QStringLiteral("1"));
        // group_concat prints the stored amounts, so 24.00 comes back as "24".
        QCOMPARE(queryValue(QStringLiteral("SELECT group_concat(theMoney, ',') FROM WareLossList")),
                 QStringLiteral("24,-16,0"));
        QCOMPARE(queryValue(QStringLiteral("SELECT InTime FROM WareLoss")), QStringLiteral("2026-03-09 00:00:00"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // A loss or overflow line takes the sale price to the fen, as the goods
    // list shows it (rows from before prices were kept to the fen hold more
    // decimals), and values the line at quantity x that price, to the fen,
    // halves away from zero, so the line agrees with itself: -4 x 2.62
    // (2.6233 stored) gives -10.48, not -10.49; 3 x 1.33 (1.3332) gives 3.99;
    // 0.5 x 2.01 (2.0099) = 1.005 gives 1.01; -1 x 0.13 (0.125) gives -0.13.
    void lossLineToTheFen()
    {
        addWare(QStringLiteral("B"), QStringLiteral("bb"), 10, 1, 2.6233);
        addWare(QStringLiteral("C"), QStringLiteral("cc"), 10, 1, 1.3332);
        addWare(QStringLiteral("D"), QStringLiteral("dd"), 10, 1, 2.0099);
        addWare(QStringLiteral("E"), QStringLiteral("ee"), 10, 1, 0.125);
        MessageRecorder boxes;
        frmWareLoss *w = frmWareLoss::ShowMe();
        w->dtpInTime->setDate(QDate(2026, 3, 9));
        for (const auto &[mnemonic, num] :
             {std::pair{"bb", "-4"}, std::pair{"cc", "3"}, std::pair{"dd", "0.5"}, std::pair{"ee", "-1"}}) {
            typeKeys(w->txtMnemonics, QString::fromLatin1(mnemonic));
            QTest::keyClick(w->txtMnemonics, Qt::Key_Return);
            typeKeys(w->txtNum, QString::fromLatin1(num));
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        }
        QCOMPARE(rowTexts(w->lvwThis),
                 (QStringList{"商品B|-4|2.62|-10.48|", "商品C|3|1.33|3.99|", "商品D|0.5|2.01|1.01|",
                              "商品E|-1|0.13|-0.13|"}));
        QTest::mouseClick(w->OKButton, Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(money4(QStringLiteral("SELECT Price FROM WareLossList ORDER BY rowid")),
                 QStringLiteral("2.6200,1.3300,2.0100,0.1300"));
        QCOMPARE(money4(QStringLiteral("SELECT theMoney FROM WareLossList ORDER BY rowid")),
                 QStringLiteral("-10.4800,3.9900,1.0100,-0.1300"));
        // B is 10 - 4 = 6. D is 10 + 0.5 = 10.5, which shows the quantity keeps its fraction.
        // Costs are untouched.
        QCOMPARE(stockAndCost(QStringLiteral("B")), QStringLiteral("6@1.00"));
        QCOMPARE(stockAndCost(QStringLiteral("D")), QStringLiteral("10.5@1.00"));

        frmWareLossList *list = frmWareLossList::ShowMe();
        onDay(list, QDate(2026, 3, 9));
        list->tabThis->setCurrentIndex(1);
        QTest::mouseClick(list->cmdFind, Qt::LeftButton);
        QCOMPARE(sorted(columnTexts(list->lvwWareinList, QStringLiteral("theMoney"))),
                 (QStringList{"-0.13", "-10.48", "1.01", "3.99"}));
        list->tabThis->setCurrentIndex(2);
        QTest::mouseClick(list->cmdFind, Qt::LeftButton);
        // The summary tab prints quantities with two decimals, so -4 shows as "-4.00".
        QCOMPARE(
            rowTexts(list->lvwWareInSum),
            (QStringList{"商品B|瓶|-4.00|-10.48", "商品C|瓶|3.00|3.99", "商品D|瓶|0.50|1.01", "商品E|瓶|-1.00|-0.13"}));
        list->close();
    }

    // A line amount past what an amount box takes is refused with the range
    // message, as on a stock-in line; so is one past what Money holds (a sale
    // price a damaged row made huge), never wrapped.
    void lossLineAmountPastTheLimitIsRefused_data()
    {
        // 2 x 99999999.99 = 199999999.98, which is past the box. 99999 x 1e12 is about 1e17, which
        // is past what Money holds.
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("num");
        QTest::newRow("2 x 99999999.99") << 99999999.99 << "2";
        QTest::newRow("99999 x 1e12") << 1e12 << "99999";
    }
    void lossLineAmountPastTheLimitIsRefused()
    {
        QFETCH(double, price);
        QFETCH(QString, num);
        addWare(QStringLiteral("H"), QStringLiteral("hh"), 10, 1, price);
        MessageRecorder boxes;
        frmWareLoss *w = frmWareLoss::ShowMe();
        typeKeys(w->txtMnemonics, QStringLiteral("hh"));
        QTest::keyClick(w->txtMnemonics, Qt::Key_Return);
        typeKeys(w->txtNum, num);
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        // Both cases get the same range text that amount entry uses.
        QCOMPARE(boxes.texts(), QStringList{Money::entryRangeText()});
        QCOMPARE(w->lvwThis->itemCount(), 0);
        // Focus goes back to the quantity, the one field the user typed on this window.
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->txtNum));
        w->close();
    }

    void lossLineQuantityMustFitALine_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("message");
        // A 13-digit number and 1e400 both get the range message, not the no-quantity one.
        QTest::newRow("13-digit barcode") << "6901234567892"
                                          << "数量超出范围，每行最多99999！";
        QTest::newRow("1e400") << "1e400"
                               << "数量超出范围，每行最多99999！";
        // A comma grouping thousands is read, and 100000 is past 99999. "1,00" is not read as a
        // number at all.
        QTest::newRow("100,000") << "100,000"
                                 << "数量超出范围，每行最多99999！";
        QTest::newRow("1,00") << "1,00"
                              << "请输入商品数量！";
    }
    void lossLineQuantityMustFitALine()
    {
        QFETCH(QString, num);
        QFETCH(QString, message);
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 10, 3, 8);
        MessageRecorder boxes;
        frmWareLoss *w = frmWareLoss::ShowMe();
        enterLine(w, QStringLiteral("aa"), num);
        QVERIFY(!w->AddLine());
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(w->lvwThis->itemCount(), 0);
        w->close();
    }

    // A loss line whose amount no amount box takes, added with a click: the
    // quantity is selected to be typed again.
    void lossAmountPastTheBoxSelectsTheQuantity()
    {
        // Sale price 99999999 x quantity 2 = 199999998, which is past the 99999999.99 an amount
        // box takes.
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 10, 3, 99999999);
        RealBoxes boxes;
        frmWareLoss *w = frmWareLoss::ShowMe();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        TestSupport::clickAndType(w->txtMnemonics, QStringLiteral("aa"));
        QTest::keyClick(w->txtMnemonics, Qt::Key_Return);
        TestSupport::clickAndType(w->txtNum, QStringLiteral("2"));
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(boxes.texts, QStringList{Money::entryRangeText()});
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->txtNum));
        // The quantity is left selected, so retyping it replaces the 2.
        QCOMPARE(w->txtNum->selectedText(), QStringLiteral("2"));
        QCOMPARE(w->lvwThis->itemCount(), 0);
        w->close();
    }

    void lossLineNeedsTheGoodsOfTheTextShown()
    {
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 10, 3, 8);
        addWare(QStringLiteral("B"), QStringLiteral("bb"), 10, 3, 8);
        MessageRecorder boxes;
        frmWareLoss *w = frmWareLoss::ShowMe();
        enterLine(w, QStringLiteral("aa"), QStringLiteral("1"));
        // A new mnemonic typed without Enter: the goods found before are forgotten.
        QTest::keyClicks(w->txtMnemonics, QStringLiteral("b"));
        QVERIFY(!w->AddLine());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请输入商品助记符！")});
        QCOMPARE(w->lvwThis->itemCount(), 0);
        w->close();
    }

    // The two lines, +5 and -5, cancel out. A stock of 10 at the end therefore shows that no
    // half-applied write remains: a lone +5 would leave 15.
    void lossSaveFailingAtAnyWriteLeavesEverything()
    {
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 10, 3, 8);
        StockDocQueries::Header h;
        h.date = QDate(2026, 3, 9);
        QVector<StockDocQueries::Line> lines(2);
        lines[0].id = QStringLiteral("L1");
        lines[0].wareID = QStringLiteral("A");
        lines[0].num = Quantity::fromWhole(5);
        lines[1].id = QStringLiteral("L2");
        lines[1].wareID = QStringLiteral("A");
        lines[1].num = Quantity::fromWhole(-5);
        const auto sweep = TestSupport::sweepWriteFaults(
            {QStringLiteral("WareLoss"), QStringLiteral("WareLossList"), QStringLiteral("Ware")},
            [&] { (void)StockDocQueries::saveWareLoss(h, lines, true); });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join(QLatin1Char('\n'))));
        // Faults must be hit at least five times across the three tables.
        QVERIFY(sweep.faults >= 5);
        QCOMPARE(stockAndCost(QStringLiteral("A")), QStringLiteral("10@3.00"));
    }

    void stockListShortageAndColours()
    {
        // Each tuple is id, stock and minimum. All goods get type T1 and no mnemonic.
        const QList<std::tuple<const char *, double, double>> goods = {
            {"A", 3, 5}, {"B", 5, 5}, {"C", 7, 5}, {"D", 2.5, 3}, {"E", 3.5, 3}};
        for (const auto &[id, now, min] : goods)
            addWare(QString::fromLatin1(id), QString(), now, 0, 1, min);
        frmWarehouseNum *w = frmWarehouseNum::ShowMe();
        // Only the T1 type exists here, so the type list has one row and all five goods appear
        // under it.
        QCOMPARE(w->lvwWareType->itemCount(), 1);
        QCOMPARE(w->lvwThis->itemCount(), 5);
        QStringList cells;
        for (int r = 0; r < w->lvwThis->itemCount(); ++r)
            cells << QStringLiteral("%1:%2/%3/%4/%5")
                         .arg(w->lvwThis->text(r, frmWarehouseNum::Column::Name),
                              w->lvwThis->text(r, frmWarehouseNum::Column::Min),
                              w->lvwThis->text(r, frmWarehouseNum::Column::Now),
                              w->lvwThis->text(r, frmWarehouseNum::Column::Short),
                              w->lvwThis->cellForeground(r, frmWarehouseNum::Column::Name) == QColor(Qt::red)
                                  ? "red"
                                  : "normal");
        // Cells are right-aligned to a width of eight. A's stock of 3 against a minimum of 5 is 2
        // short and shows red. D's stock of 2.5 shows as 2, its shortage shows as 1, and it is
        // red. E's stock of 3.5 shows as 4 and is not short.
        QCOMPARE(cells,
                 (QStringList{"商品A:       5/       3/       2/red", "商品B:       5/       5/       0/normal",
                              "商品C:       5/       7/       0/normal", "商品D:       3/       2/       1/red",
                              "商品E:       3/       4/       0/normal"}));
        w->close();
    }

    // A counter sale saved while the list is open shows after a click on
    // the goods type, the type already selected included.
    void stockListShowsASaleAfterAClickOnTheSelectedType()
    {
        // A second type exists so the test can move away from T1 and back.
        TestSupport::newGoodsType(QStringLiteral("T2")).name(QStringLiteral("小吃")).make();
        addWare(QStringLiteral("A"), QString(), 12, 0, 5);
        frmWarehouseNum *w = frmWarehouseNum::ShowMe();
        QCOMPARE(w->lvwWareType->selectedRow(), 0);
        QCOMPARE(w->lvwThis->text(0, frmWarehouseNum::Column::Now), QStringLiteral("      12"));

        CounterSales::Sale sale;
        sale.saleID = QStringLiteral("S1");
        sale.time = QDateTime::currentDateTime();
        // The sale of one A at 5 is written straight through CounterSales::write, outside the list
        // window.
        sale.due = sale.settle = sale.cashPay = sale.income = Money::fromYuan(5);
        CounterSales::Line line;
        line.detailID = QStringLiteral("S1-1");
        line.wareID = QStringLiteral("A");
        line.num = Quantity::fromWhole(1);
        line.price = line.amount = Money::fromYuan(5);
        sale.lines << line;
        CounterSales::write(sale);
        // The sale lowers the stored stock from 12 to 11. The list still shows 12 until it
        // reloads.
        QCOMPARE(stockAndCost(QStringLiteral("A")), QStringLiteral("11@0.00"));

        // Clicking the type that is already selected reloads the goods, and the list now shows 11.
        TestSupport::clickRow(w->lvwWareType, 0);
        QCOMPARE(w->lvwWareType->selectedRow(), 0);
        QCOMPARE(w->lvwThis->text(0, frmWarehouseNum::Column::Now), QStringLiteral("      11"));
        // Another type and back still load as before.
        TestSupport::clickRow(w->lvwWareType, 1);
        // T2 has no goods, so its list is empty. Clicking T1 again shows A once more.
        QCOMPARE(w->lvwThis->itemCount(), 0);
        TestSupport::clickRow(w->lvwWareType, 0);
        QCOMPARE(w->lvwThis->itemCount(), 1);
        w->close();
    }

    // A minimum or a stock stored as no number SQLite reads shows as damaged,
    // and so does the shortage worked from it, never a number some reader
    // makes of its text; a good figure shows as always.
    void stockListShowsDamagedQuantities_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        // Goods A is seeded with a stock of 3 and a minimum of 5, so a good row shows a minimum of
        // 5, a stock of 3, a shortage of 2 and red.
        QTest::addColumn<QString>("cells"); // 最低库存/现存量/应补充量/colour of the name
        const QString d = QStringLiteral("数据已损坏");
        for (const char *spelling : {"５", "1,000", "12abc"}) {
            const QString s = QString::fromUtf8(spelling);
            // Each bad spelling is stored as text, first in the minimum and then in the stock.
            // Either way, the shortage shows as damaged too.
            QTest::addRow("minimum %s", spelling) << "minnum" << QVariant(s) << d + "/       3/" + d + "/normal";
            QTest::addRow("stock %s", spelling) << "nownum" << QVariant(s) << "       5/" + d + "/" + d + "/normal";
        }
        // An infinite stock counts as damaged as well.
        QTest::newRow("stock infinity") << "nownum" << QVariant(qInf()) << "       5/" + d + "/" + d + "/normal";
        QTest::newRow("a good stock") << "nownum" << QVariant(1000) << "       5/    1000/       0/normal";
        // A stock stored as the text "2" is still read as a number: 5 - 2 = 3 short, shown in red.
        QTest::newRow("a good stock as text") << "nownum" << QVariant("2") << "       5/       2/       3/red";
        // A NULL minimum shows as 0, so a stock of 3 is not short.
        QTest::newRow("no minimum") << "minnum" << QVariant() << "       0/       3/       0/normal";
    }
    void stockListShowsDamagedQuantities()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, cells);
        addWare(QStringLiteral("A"), QString(), 3, 0, 1, 5);
        // The column name comes from the test data. The value is bound, so it is stored with its
        // own SQLite type.
        ExecuteSQL(QStringLiteral("UPDATE Ware SET %1 = ? WHERE WareID = 'A'").arg(column), {stored});
        frmWarehouseNum *w = frmWarehouseNum::ShowMe();
        QCOMPARE(w->lvwThis->itemCount(), 1);
        using C = frmWarehouseNum::Column;
        QCOMPARE(QStringList({w->lvwThis->text(0, C::Min), w->lvwThis->text(0, C::Now), w->lvwThis->text(0, C::Short),
                              w->lvwThis->cellForeground(0, C::Name) == QColor(Qt::red) ? "red" : "normal"})
                     .join(QLatin1Char('/')),
                 cells);
        w->close();
    }

    // A recount over a stock stored as no number SQLite reads refuses,
    // naming the goods and the field, and writes no stock of the type; a
    // damaged minimum, which it does not write, is no reason to refuse.
    // The recount replaces a stock stored as no number with the one the
    // movements give, and the list shows it; a damaged minimum stays.
    void recountMendsADamagedStock_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        // Damaged stocks must be replaced. A damaged minimum must survive the recount untouched.
        for (const char *spelling : {"５", "1,000", "12abc"})
            QTest::addRow("stock %s", spelling) << "nownum" << QVariant(QString::fromUtf8(spelling));
        QTest::newRow("minimum 1,000") << "minnum" << QVariant("1,000");
    }
    void recountMendsADamagedStock()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        // A never moved, so the recount sets it to 0 no matter what was stored.
        addWare(QStringLiteral("A"), QString(), 7, 0); // never moved: recounts to 0
        addWare(QStringLiteral("B"), QString(), 9, 0);
        // B's recount comes from its one stock-in line of 4; its opening stock of 9 is ignored.
        TestSupport::newStockInLine(QString(), QStringLiteral("B")).goods(4, 0).make();
        ExecuteSQL(QStringLiteral("UPDATE Ware SET %1 = ? WHERE WareID = 'A'").arg(column), {stored});
        frmWarehouseNum *w = frmWarehouseNum::ShowMe();
        MessageRecorder boxes;
        QTest::mouseClick(w->cmdCalc, Qt::LeftButton);
        // The recount shows no box, even with damage present.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
        // quote() shows the new stock stored as a real number, not as text.
        QCOMPARE(queryValue(QStringLiteral("SELECT quote(nownum) FROM Ware WHERE WareID = 'A'")),
                 QStringLiteral("0.0"));
        QCOMPARE(stockAndCost(QStringLiteral("B")), QStringLiteral("4@0.00"));
        QCOMPARE(w->lvwThis->text(0, frmWarehouseNum::Column::Now).trimmed(), QStringLiteral("0"));
        // A damaged minimum is kept exactly as it was stored.
        if (column == QStringLiteral("minnum"))
            QCOMPARE(queryValue(QStringLiteral("SELECT minnum FROM Ware WHERE WareID = 'A'")), QStringLiteral("1,000"));
        w->close();
    }

    void recountFromEveryMovement()
    {
        // A's recount: stock-ins 10 - 2 = 8, loss lines +1 - 3 gives 6, bill line D1 takes 4 to
        // leave 2, and the counter-sale line takes 1, leaving 1. The deleted bill line D2 is not
        // counted.
        addWare(QStringLiteral("A"), QStringLiteral("aa"), 50, 0);
        addWare(QStringLiteral("B"), QStringLiteral("bb"), 7, 0); // an opening stock never moved
        // A stock of 0.4 recounts to 0, because C has no movements.
        addWare(QStringLiteral("C"), QStringLiteral("cc"), 0.4, 0); // shows 0 but is not 0
        // X belongs to type T2, so a recount of the selected T1 leaves its 9 alone.
        addWare(QStringLiteral("X"), QStringLiteral("xx"), 9, 0, 1, 0, QStringLiteral("T2"));
        for (const double num : {10.0, -2.0})
            TestSupport::newStockInLine(QString(), QStringLiteral("A")).goods(num, 0).make();
        for (const double num : {1.0, -3.0})
            TestSupport::newStockLossLine(QString(), QStringLiteral("A")).goods(num, 0).make();
        TestSupport::newBillLine(QString(), QStringLiteral("A"), QStringLiteral("D1")).goods(4, 0).make();
        TestSupport::newBillLine(QString(), QStringLiteral("A"), QStringLiteral("D2")).goods(2, 0).deleted().make();
        TestSupport::newBillLine(QString(), QStringLiteral("A"), QStringLiteral("O1")).counterSale().goods(1, 0).make();
        frmWarehouseNum *w = frmWarehouseNum::ShowMe();
        w->cmdCalc->click();
        QCOMPARE(stockAndCost(QStringLiteral("A")), QStringLiteral("1@0.00"));
        QCOMPARE(stockAndCost(QStringLiteral("B")), QStringLiteral("0@0.00"));
        QCOMPARE(stockAndCost(QStringLiteral("C")), QStringLiteral("0@0.00"));
        QCOMPARE(stockAndCost(QStringLiteral("X")), QStringLiteral("9@0.00")); // another type
        // The list shows A's recounted stock, right-aligned as usual.
        QCOMPARE(w->lvwThis->text(0, frmWarehouseNum::Column::Now), QStringLiteral("       1"));
        w->close();
    }

private:
    // Holds the program dir for one test. init creates it and cleanup releases it.
    std::unique_ptr<ProgramDir> m_dir;
};

// QEL_TEST_MAIN supplies the test program's entry point for this class.
QEL_TEST_MAIN(TestStockDocs)
#include "tst_stockdocs.moc"
