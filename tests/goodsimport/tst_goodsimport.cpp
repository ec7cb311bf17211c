#include "AppState.h"
#include "DbAccess.h"
#include "Dialogs.h"
#include "ListView.h"
#include "Money.h"
#include "RecordSet.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "XlsSheet.h"
#include "frmDataImport.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace DbAccess;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::ProgramDir;

namespace {

QString fixture(const QString &name)
{
    return TestSupport::sourceDir() + QStringLiteral("/tests/goodsimport/") + name;
}

QStringList logRows()
{
    QStringList rows;
    RecordSet rs = query(QStringLiteral("SELECT * FROM s_log ORDER BY rowid"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows << rs.text(QStringLiteral("theDoName")) + QLatin1Char('|') + rs.text(QStringLiteral("Dotype"))
                + QLatin1Char('|') + rs.text(QStringLiteral("dook")) + QLatin1Char('|')
                + rs.text(QStringLiteral("theContent"));
    return rows;
}

// Imports the workbook's first sheet through the window's buttons; answers
// whether the window says something was imported, and its report.
bool importAll(const QString &file, QString *report)
{
    ModalDriver driver;
    driver.on(QStringLiteral("frmDataImport"), [&](QDialog *d) {
        auto *w = static_cast<frmDataImport *>(d);
        w->txtFileName->setText(fixture(file));
        w->cmdShowData->click();
        w->cmdDo->click();
        *report = w->txtDoInfo->toPlainText();
        d->reject();
    });
    return frmDataImport().Add();
}

} // namespace

class TestGoodsImport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        AppState::ThisOperatorName = QStringLiteral("管理员");
    }
    void cleanup() { m_dir.reset(); }

    void readsSheetCellsAsFieldTexts()
    {
        const XlsSheet sheet = *readXlsSheet(fixture(QStringLiteral("goods.xls")), QStringLiteral("sheet1"));
        QCOMPARE(sheet.headings, frmDataImport::headings());
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(sheet.rows.at(0),
                 (QStringList{"W001", "青岛啤酒", "瓶", "qdpj", "12.5", "酒水", "T01", "24", "6", "4.2"}));
        // A price column holding letters is a text column; an empty cell of
        // a numeric column reads "0".
        QCOMPARE(sheet.rows.at(1).at(4), QStringLiteral("abc"));
        QCOMPARE(sheet.rows.at(2).at(4), QStringLiteral("5"));
        QCOMPARE(sheet.rows.at(1).at(7), QStringLiteral("0"));
        QCOMPARE(sheet.emptyCells.at(1).at(7), true);
        QCOMPARE(sheet.emptyCells.at(1).at(6), false);

        // Blank rows are left out but counted: the rows keep their sheet numbers.
        const XlsSheet gaps = *readXlsSheet(fixture(QStringLiteral("blank_rows.xls")), QStringLiteral("Sheet1"));
        QCOMPARE(gaps.sheetRows, (QVector<int>{2, 4, 5}));
        QCOMPARE(gaps.rows.at(1).at(0), QStringLiteral("0")); // an empty cell of a numeric column
        QCOMPARE(gaps.emptyCells.at(1).at(0), true);

        // What cannot be read says why, a file that is no workbook as a refusal.
        const auto failure = [](const QString &file, const QString &name) {
            const Result<XlsSheet> read = readXlsSheet(fixture(file), name);
            if (read)
                return QStringLiteral("read");
            return read.failure().isRefusal() ? QStringLiteral("not a workbook") : read.failure().description();
        };
        QCOMPARE(failure(QStringLiteral("goods.xls"), QStringLiteral("Sheet9")),
                 QStringLiteral("找不到工作表“Sheet9”"));
        QCOMPARE(failure(QStringLiteral("make_goods_xls.py"), QStringLiteral("Sheet1")),
                 QStringLiteral("not a workbook"));
    }

    // A row without a key is refused by its sheet row, as an existing key
    // is; the rows before it stay, their empty text cells stored as empty text.
    void importRefusesRowWithoutKey()
    {
        MessageRecorder boxes;
        ModalDriver driver;
        QString report;
        driver.on(QStringLiteral("frmDataImport"), [&](QDialog *d) {
            auto *w = static_cast<frmDataImport *>(d);
            w->txtFileName->setText(fixture(QStringLiteral("no_key.xls")));
            w->cmdShowData->click();
            QCOMPARE(w->lvwThis->itemCount(), 3);
            w->cmdDo->click();
            report = w->txtDoInfo->toPlainText();
            d->reject();
        });
        QVERIFY(frmDataImport().Add());
        QCOMPARE(report,
                 QStringLiteral("成功导入了 1 行数据\n\n请检查商品编号是否已存在，金额或数字值是否正确！\n"
                                "发生错误：5\n错误描述：第 3 行：商品编号为空\n\n"
                                "编号为 W101 的商品导入成功！\n"));
        QCOMPARE(queryValue(QStringLiteral("SELECT group_concat(WareID || '|' || typeof(Mnemonics) || '|' || "
                                           "typeof(WareTypeID), ';') FROM Ware")),
                 QStringLiteral("W101|text|text"));
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ware WHERE Mnemonics = '' AND WareTypeID = ''")),
                 QStringLiteral("1"));
    }

    // Blank sheet rows are dropped from the preview but still counted, so a
    // refusal names the row the sheet shows; an empty key cell is refused
    // also in a column of numbers, where the preview shows it as "0".
    void refusalNamesTheSheetRow_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("first"); // price/stock/cost of the first key stored
        QTest::newRow("numeric key column, one key empty") << "Sheet1"
                                                           << "第 4 行：商品编号为空"
                                                           << "101"
                                                           << "3/12.0/1.5";
        QTest::newRow("key repeated after a blank row") << "Sheet2"
                                                        << "第 5 行：商品编号 W201 已存在"
                                                        << "W201,W202"
                                                        << "3/12.0/1.5";
        // 99999999.99 is the most an amount takes; a price or cost past it
        // could be neither sold nor booked.
        QTest::newRow("price past the range") << "Sheet3"
                                              << "第 4 行：单价 123456789012.50：金额超出范围，最大为99999999.99！"
                                              << "W301"
                                              << "99999999.99/1.0/99999999.99";
        QTest::newRow("cost past the range") << "Sheet4"
                                             << "第 4 行：成本价 123456789012.50：金额超出范围，最大为99999999.99！"
                                             << "W401"
                                             << "3/12.0/1.5";
        // Text cells: "1,100" is a thousand and a hundred, "1,5" neither 1 nor 0.
        QTest::newRow("figures with separators") << "Sheet5"
                                                 << "第 4 行：单价 1,5：数字有误"
                                                 << "W501"
                                                 << "1100/1200.0/1050.5";
    }
    void refusalNamesTheSheetRow()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        QFETCH(QString, first);
        MessageRecorder boxes;
        ModalDriver driver;
        QString report;
        QStringList keys;
        driver.on(QStringLiteral("frmDataImport"), [&](QDialog *d) {
            auto *w = static_cast<frmDataImport *>(d);
            w->txtFileName->setText(fixture(QStringLiteral("blank_rows.xls")));
            w->txtSheetName->setText(sheet);
            w->cmdShowData->click();
            for (int row = 0; row < w->lvwThis->itemCount(); ++row)
                keys << w->lvwThis->text(row, 0);
            w->cmdDo->click();
            report = w->txtDoInfo->toPlainText();
            d->reject();
        });
        frmDataImport().Add();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(keys.size(), 3); // the blank row is not previewed
        QVERIFY2(report.contains(QStringLiteral("\n错误描述：") + refusal + QStringLiteral("\n")), qPrintable(report));
        QCOMPARE(queryValue(QStringLiteral("SELECT group_concat(WareID, ',') FROM (SELECT WareID FROM Ware ORDER BY "
                                           "WareID)")),
                 stored);
        QCOMPARE(queryValue(QStringLiteral("SELECT Price || '/' || nownum || '/' || ProcurePrice FROM Ware "
                                           "WHERE WareID = ?"),
                            {stored.section(',', 0, 0)}),
                 first);
    }

    // Prices are stored to the fen, as the goods editor stores them (6.665
    // halves up as written, not as its binary neighbour); a price past the
    // range is named to the fen, not as the cell's binary value
    // (123456789.9899999946).
    void pricesToTheFen()
    {
        MessageRecorder boxes;
        QString report;
        QVERIFY(importAll(QStringLiteral("prices.xls"), &report));
        QVERIFY2(report.contains(
                     QStringLiteral("\n错误描述：第 3 行：单价 123456789.99：金额超出范围，最大为99999999.99！\n")),
                 qPrintable(report));
        QCOMPARE(
            queryValue(QStringLiteral("SELECT group_concat(WareID || '|' || Price || '|' || ProcurePrice) FROM Ware")),
            QStringLiteral("W501|6.67|4.44"));
    }

    // The key look-up of a row cannot be read: its box is shown, and the
    // row is told refused as one whose key could not be checked.
    void importStopsWhereTheKeyCannotBeRead()
    {
        MessageRecorder boxes;
        ModalDriver driver;
        QString report;
        driver.on(QStringLiteral("frmDataImport"), [&](QDialog *d) {
            auto *w = static_cast<frmDataImport *>(d);
            w->txtFileName->setText(fixture(QStringLiteral("no_key.xls")));
            w->cmdShowData->click();
            DbAccess::failReadAt(1);
            w->cmdDo->click();
            DbAccess::failReadAt(0);
            report = w->txtDoInfo->toPlainText();
            d->reject();
        });
        QVERIFY(!frmDataImport().Add()); // nothing imported
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Error 9999 (injected fault at read 1) in procedure "
                                            "GetRecordSet of Module ZRmdDbAccess")});
        QCOMPARE(report,
                 QStringLiteral("成功导入了 0 行数据\n\n请检查商品编号是否已存在，金额或数字值是否正确！\n"
                                "发生错误：5\n错误描述：第 2 行：读取商品资料失败\n\n"));
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ware")), QStringLiteral("0"));
    }

    // A file that is not a workbook: a plain message, no reader's name or code.
    void notAWorkbookSaidPlainly()
    {
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmDataImport"), [&](QDialog *d) {
            auto *w = static_cast<frmDataImport *>(d);
            w->txtFileName->setText(fixture(QStringLiteral("make_goods_xls.py")));
            w->cmdShowData->click();
            d->reject();
        });
        frmDataImport().Add();
        QCOMPARE(
            boxes.texts(),
            QStringList{QStringLiteral("此文件不是Excel工作簿（.xls格式），不能读取。请选择用Excel保存的.xls文件。")});
        QCOMPARE(boxes.shown.first().icon, QMessageBox::Warning);
    }

    // The file dialog starts in the program's Other folder.
    void openFileStartsInOther()
    {
        QDir(AppState::appFile(QStringLiteral("Other"))).removeRecursively(); // as in a folder copied without it
        QString folder;
        Dialogs::setModalHandler([&](QDialog *d) {
            if (auto *files = qobject_cast<QFileDialog *>(d)) {
                folder = files->directory().absolutePath();
                return int(QDialog::Rejected);
            }
            auto *w = static_cast<frmDataImport *>(d);
            w->findChild<QPushButton *>(QStringLiteral("cmdOpenFile"))->click();
            return int(QDialog::Rejected);
        });
        frmDataImport().Add();
        Dialogs::setModalHandler({});
        QCOMPARE(folder, QDir(AppState::appFile(QStringLiteral("Other"))).absolutePath());
    }

    void importStopsAtDuplicateThirdRow()
    {
        TestSupport::newGoods(QStringLiteral("W003")).name(QStringLiteral("旧矿泉水")).make();
        MessageRecorder boxes;
        ModalDriver driver;
        QString count, report, secondReport;
        bool doEnabled = false;
        driver.on(QStringLiteral("frmDataImport"), [&](QDialog *d) {
            auto *w = static_cast<frmDataImport *>(d);
            QVERIFY(!w->cmdDo->isEnabled());
            QCOMPARE(w->txtSheetName->text(), QStringLiteral("Sheet1"));
            w->txtFileName->setText(fixture(QStringLiteral("goods.xls")));
            w->cmdShowData->click();
            count = w->lblRowCount->text();
            doEnabled = w->cmdDo->isEnabled();
            QCOMPARE(w->lvwThis->itemCount(), 3);
            w->cmdDo->click();
            report = w->txtDoInfo->toPlainText();
            w->cmdDo->click(); // the same preview again: its first key exists now
            secondReport = w->txtDoInfo->toPlainText();
            d->reject();
        });
        QVERIFY(frmDataImport().Add());
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(count, QStringLiteral("共有 3 行数据"));
        QVERIFY(doEnabled);
        QVERIFY(report.startsWith(
            QStringLiteral("成功导入了 2 行数据\n\n请检查商品编号是否已存在，金额或数字值是否正确！\n发生错误：")));
        QVERIFY2(report.contains(QStringLiteral("\n错误描述：第 4 行：商品编号 W003 已存在\n")), qPrintable(report));
        QVERIFY(report.endsWith(QStringLiteral("\n\n编号为 W001 的商品导入成功！\n编号为 W002 的商品导入成功！\n")));
        QVERIFY(secondReport.startsWith(QStringLiteral("成功导入了 0 行数据\n\n")));

        RecordSet rs = query(QStringLiteral("SELECT * FROM Ware ORDER BY WareID"));
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.text(QStringLiteral("WareName")) + rs.text(QStringLiteral("wareUnit"))
                     + rs.text(QStringLiteral("Mnemonics")) + rs.text(QStringLiteral("WareTypeID")),
                 QStringLiteral("青岛啤酒瓶qdpjT01"));
        QCOMPARE(rs.figure(QStringLiteral("Price")).value, Money::fromText(QStringLiteral("12.5")));
        QCOMPARE(rs.number(QStringLiteral("nownum")), 24.0);
        QCOMPARE(rs.number(QStringLiteral("minnum")), 6.0);
        QCOMPARE(rs.figure(QStringLiteral("ProcurePrice")).value, Money::fromText(QStringLiteral("4.2")));
        rs.moveNext();
        QCOMPARE(rs.figure(QStringLiteral("Price")).value, Money()); // letters read 0
        QCOMPARE(rs.number(QStringLiteral("nownum")), 0.0); // empty stock cell
        rs.moveNext();
        QCOMPARE(rs.text(QStringLiteral("WareName")), QStringLiteral("旧矿泉水")); // never updated

        QCOMPARE(logRows(),
                 (QStringList{"商品及服务|新增|成功|准备导入商品数据共计 3 条，实际导入 2 条。",
                              "商品及服务|新增|失败|准备导入商品数据共计 3 条，未成功！"}));
    }

    void wholeImportLogsSuccess()
    {
        MessageRecorder boxes;
        QString report;
        QVERIFY(importAll(QStringLiteral("goods.xls"), &report));
        QVERIFY(report.startsWith(QStringLiteral("成功导入了 3 行数据\n\n编号为 W001 的商品导入成功！\n")));
        QCOMPARE(logRows(), QStringList{QStringLiteral("商品及服务|新增|成功|成功导入商品数据共计 3 条。")});
    }

    void previewFailuresLeaveNoImport()
    {
        MessageRecorder boxes;
        ModalDriver driver;
        QStringList states;
        auto state = [](frmDataImport *w) {
            return QStringLiteral("%1 rows, import %2")
                .arg(w->lvwThis->itemCount())
                .arg(w->cmdDo->isEnabled() ? "on" : "off");
        };
        driver.on(QStringLiteral("frmDataImport"), [&](QDialog *d) {
            auto *w = static_cast<frmDataImport *>(d);
            w->txtFileName->setText(fixture(QStringLiteral("headings_only.xls")));
            w->cmdShowData->click();
            states << state(w) + QLatin1Char(' ') + w->lblRowCount->text();
            w->txtFileName->setText(fixture(QStringLiteral("goods.xls")));
            w->cmdShowData->click();
            states << state(w);
            // A missing file leaves the preview as it is.
            w->txtFileName->setText(QStringLiteral("/nowhere/goods.xls"));
            w->cmdShowData->click();
            states << state(w);
            // A sheet that cannot be read clears the preview and its import.
            w->txtFileName->setText(fixture(QStringLiteral("goods.xls")));
            w->txtSheetName->setText(QStringLiteral("Sheet2"));
            w->cmdShowData->click();
            states << state(w);
            d->reject();
        });
        QVERIFY(!frmDataImport().Add());
        QCOMPARE(states,
                 (QStringList{"0 rows, import off 共有 0 行数据", "3 rows, import on", "3 rows, import on",
                              "0 rows, import off"}));
        QCOMPARE(boxes.texts().size(), 2);
        QCOMPARE(boxes.texts().at(0), QStringLiteral("没找到/nowhere/goods.xls文件，请检查此文件是否存在！"));
        QVERIFY(boxes.texts().at(1).startsWith(QStringLiteral("显示数据过程中出错！\n错误信息： ")));
        QVERIFY(boxes.texts().at(1).endsWith(QStringLiteral(") in procedure cmdShowData_Click of Form frmDataImport")));
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ware")), QStringLiteral("0"));
    }

private:
    std::unique_ptr<ProgramDir> m_dir;
};

QEL_TEST_MAIN(TestGoodsImport)
#include "tst_goodsimport.moc"
