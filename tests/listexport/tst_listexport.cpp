/*
 * Checks that list exports write what a ListView shows: an xlsx workbook, read back through
 * TestSupport::zipMember and matched by regular expressions, and a tab-separated UTF-8 Temp.txt.
 * initTestCase swaps the file opener for a lambda that records each path in m_opened and returns
 * m_openAnswer, so no program is started and a refused open can be staged; init resets both before
 * each test function. Message boxes are caught by TestSupport::MessageRecorder, and write failures
 * are staged with SafeFile::failWriteAt. One ProgramDir serves the whole case, so the Export
 * folder and its files carry over from one test function to the next.
 */
#include "Clock.h"
#include "DbAccess.h"
#include "FormControl.h"
#include "ListExport.h"
#include "ListExporter.h"
#include "ListView.h"
#include "SafeFile.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

// Each private slot is a test function run in declaration order, with init before every one; a
// slot ending in _data supplies rows to the function of the same name without the suffix.
class TestListExport : public QObject
{
    Q_OBJECT

private:
    // Program folder whose Export subfolder receives every export; made once in initTestCase and
    // dropped in cleanupTestCase.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // Paths handed to the recording file opener, in order; comparing it with QStringList{path}
    // proves the export asked for exactly one open, of the file it returned.
    QStringList m_opened;
    // Return value of the recording opener; false stages a file no program could open, which the
    // exports report in a message box while keeping the file.
    bool m_openAnswer = true;

    // A window's list with 名称 | 金额 | a hidden zero-wide key column, sorted by amount.
    static void fillList(ListView *list)
    {
        // Widths are given as pixels converted from twips, so the exporter sees 1000 and 1050
        // twips only up to pixel rounding; both must still give a sheet width of 10.
        list->addColumn(QStringLiteral("WareName"), QStringLiteral("名称"), Twips::twipsToPixels(1000));
        list->addColumn(QStringLiteral("Price"), QStringLiteral("金额"), Twips::twipsToPixels(1050));
        // The zero-wide key column is still exported: it gets a header, cells and a sheet width of
        // 5.
        list->addColumn(QStringLiteral("WareID"), QStringLiteral("编号"), 0);
        list->addItem(QStringList{QStringLiteral("茶"), QStringLiteral("12.00"), QStringLiteral("W1")});
        // Ampersand and angle brackets check that the shared-strings XML escapes text, as the
        // expected &amp;, &lt; and &gt; show.
        list->addItem(QStringList{QStringLiteral("Beer & <ale>"), QStringLiteral("8.50"), QStringLiteral("W2")});
        // No amount here: the empty cell is left out of the sheet, and as the empty text it sorts
        // first by amount.
        list->addItem(QStringList{QStringLiteral("空"), QString(), QStringLiteral("W3")});
    }

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>(false);
        // The lambda captures this; cleanupTestCase clears the hook before the test object goes
        // away, so no export can call it afterwards.
        ListExport::setFileOpener([this](const QString &path) {
            m_opened << path;
            return m_openAnswer;
        });
    }
    void cleanupTestCase()
    {
        ListExport::setFileOpener({});
        m_dir.reset();
    }
    void init()
    {
        // Reset per test function, so a test that made opens fail cannot change the next one.
        m_opened.clear();
        m_openAnswer = true;
    }

    // The rows fix how ListExporter::columnWidth turns twips into a sheet width: whole hundreds
    // with the rest dropped (1099.9 gives 10), while 0 and 0.5 give 5 and 99 gives 0, so only
    // those near-zero widths take the value 5.
    void excelWidths_data()
    {
        QTest::addColumn<double>("twips");
        QTest::addColumn<int>("width");
        QTest::newRow("1000") << 1000.0 << 10;
        QTest::newRow("1050") << 1050.0 << 10;
        QTest::newRow("1099.9") << 1099.9 << 10;
        QTest::newRow("0") << 0.0 << 5;
        QTest::newRow("0.5") << 0.5 << 5;
        QTest::newRow("99") << 99.0 << 0;
    }
    void excelWidths()
    {
        QFETCH(double, twips);
        QFETCH(int, width);
        QCOMPARE(ListExporter::columnWidth(twips), width);
    }

    // Widths set in twips reach the sheet exactly, whatever the pixel rounding
    // at the screen's DPI (2000 twips are 133.33 pixels at 96 DPI).
    void excelWidthsFromListColumns_data()
    {
        QTest::addColumn<double>("twips");
        QTest::addColumn<int>("width");
        QTest::newRow("1000") << 1000.0 << 10;
        QTest::newRow("1050") << 1050.0 << 10;
        QTest::newRow("2000") << 2000.0 << 20;
        QTest::newRow("1999") << 1999.0 << 19;
        QTest::newRow("3100") << 3100.0 << 31;
        QTest::newRow("0") << 0.0 << 5;
    }
    // addColumnTwips keeps the twips as given, checked first, so the sheet width follows them
    // without a pass through pixels; the captured width is read as a double and cut to int, so
    // 1999 twips must land at 19 or more but below 20.
    void excelWidthsFromListColumns()
    {
        QFETCH(double, twips);
        QFETCH(int, width);
        ListView list;
        list.addColumnTwips(QStringLiteral("a"), QStringLiteral("A"), twips);
        QCOMPARE(list.columnWidthTwips(0), twips);
        const QString path = ListExport::ExportExcel(&list);
        QVERIFY(!path.isEmpty());
        const QString sheet = TestSupport::zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // Matches only the first column's col element; its width may carry decimals.
        const QRegularExpression col(QStringLiteral("<col min=\"1\" max=\"1\" width=\"([0-9.]+)\""));
        const QRegularExpressionMatch m = col.match(sheet);
        QVERIFY2(m.hasMatch(), qPrintable(sheet));
        QCOMPARE(int(m.captured(1).toDouble()), width);

        // A column the user resized counts by its pixels.
        list.setColumnWidth(0, Twips::twipsToPixels(4000));
        // A width set in pixels is read back by converting those pixels to twips, so the expected
        // value is 4000 twips after a round trip through pixels, not 4000 itself.
        QCOMPARE(list.columnWidthTwips(0), Twips::pixelsToTwips(Twips::twipsToPixels(4000)));
    }

    void excelHoldsTheListAsShown()
    {
        QWidget window;
        // The object name frmWareInList leads to the workbook prefix WareInList- checked below.
        window.setObjectName(QStringLiteral("frmWareInList"));
        ListView list(&window);
        fillList(&list);
        ListExport::SortListView(&list, 1); // 金额 ascending: "", 12.00, 8.50 as text

        QDir(m_dir->file(QStringLiteral("Export"))).removeRecursively(); // made again when missing
        const QString path = ListExport::ExportExcel(&list);
        QVERIFY(!path.isEmpty());
        QVERIFY(path.startsWith(m_dir->file(QStringLiteral("Export/WareInList-"))));
        QVERIFY(path.endsWith(QStringLiteral(".xlsx")));
        // Exactly one open request, for the path the export returned.
        QCOMPARE(m_opened, QStringList{path});

        const QString strings = TestSupport::zipMember(path, QStringLiteral("xl/sharedStrings.xml"));
        const QString sheet = TestSupport::zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(!sheet.isEmpty(), "unzip gave no sheet");

        // Shared strings in order of first writing: the header row, then the items in list order.
        QStringList shared;
        // Captures each t element's text in document order, so a string's index in this list is
        // the number a cell with t="s" stores.
        const QRegularExpression si(QStringLiteral("<t[^>]*>([^<]*)</t>"));
        for (auto it = si.globalMatch(strings); it.hasNext();)
            shared << it.next().captured(1);
        // Amounts are numbers, so they are not among them.
        QCOMPARE(shared, (QStringList{"名称", "金额", "编号", "空", "W3", "茶", "W1", "Beer &amp; &lt;ale&gt;", "W2"}));

        // Cells: row 1 bold (style 1), three columns; rows 2..4 in list order.
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>")));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"C1\" s=\"1\" t=\"s\"><v>2</v></c>")));
        // A2 is the first data row; its name 空 is shared string 3, since the three captions take 0
        // to 2.
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"A2\" t=\"s\"><v>3</v></c>")));
        QVERIFY(!sheet.contains(QStringLiteral("r=\"B2\""))); // empty cell left blank
        // Amounts become numbers without trailing zeros, 12.00 stored as 12, and carry style 2,
        // which shows their decimals.
        QVERIFY2(sheet.contains(QStringLiteral("<c r=\"B3\" s=\"2\"><v>12</v></c>")), qPrintable(sheet));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"B4\" s=\"2\"><v>8.5</v></c>")));
        // Row 4 is the Beer row, last in the text sort; its key W2 is shared string 8.
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"C4\" t=\"s\"><v>8</v></c>")));
        // Three items give rows 2 to 4 and no more.
        QVERIFY(!sheet.contains(QStringLiteral("r=\"A5\"")));
        // Column widths from the headers: 1000 and 1050 twips give 10, a zero-wide one 5.
        const QString cols = sheet.section(QStringLiteral("<cols>"), 1).section(QStringLiteral("</cols>"), 0, 0);
        QVERIFY2(cols.count(QStringLiteral("<col ")) == 3, qPrintable(cols));
        QVERIFY(cols.contains(QStringLiteral("min=\"3\" max=\"3\" width=\"5")));

        // Two exports in one second get different files.
        const QString second = ListExport::ExportExcel(&list);
        QVERIFY(!second.isEmpty());
        QVERIFY(second != path);
    }

    // A column of numbers reaches the sheet as numbers a spreadsheet can sum,
    // shown with the list's decimals; codes and texts with units stay text.
    void excelWritesNumbersAsNumbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("firstValue"); // empty: written as text
        QTest::addColumn<QString>("format");
        // Two decimals in every cell give format 0.00 and store 12.00 as 12.
        QTest::newRow("money") << "Price" << QStringList{"12.00", "8.50"} << "12"
                               << "0.00";
        // Grouped amounts lose their commas as numbers, 1,234.50 stored as 1234.5, and keep the
        // grouping through #,##0.00.
        QTest::newRow("thousands") << "oughtMoney" << QStringList{"1,234.50", "-3.00"} << "1234.5"
                                   << "#,##0.00";
        // An empty cell among whole numbers does not stop the column being numeric; the format
        // then has no decimals.
        QTest::newRow("whole numbers") << "num" << QStringList{"3", "", "120"} << "3"
                                       << "0";
        QTest::newRow("negative money") << "Price" << QStringList{"-0.50"} << "-0.5"
                                        << "0.00";
        // From here the cells are all digits yet must stay text: a leading zero, or a key such as
        // MemberCode, Tel, Mnemonics, IDCard or chongzhiIDCare, as the expected t="s" shows.
        QTest::newRow("leading zero codes") << "WareName" << QStringList{"001", "002"} << ""
                                            << "";
        QTest::newRow("key names a code") << "MemberCode" << QStringList{"1001", "1002"} << ""
                                          << "";
        QTest::newRow("phone") << "Tel" << QStringList{"13800138000"} << ""
                               << "";
        QTest::newRow("mnemonic of digits") << "Mnemonics" << QStringList{"101", "102"} << ""
                                            << "";
        QTest::newRow("identity card") << "IDCard" << QStringList{"110101199003074512"} << ""
                                       << "";
        QTest::newRow("the card a bill was paid with") << "chongzhiIDCare" << QStringList{"1001"} << ""
                                                       << "";
        // CardPay holds amounts and is written as numbers although its key contains Card.
        QTest::newRow("a card's part of the bills") << "CardPay" << QStringList{"12.00", "8.50"} << "12"
                                                    << "0.00";
        // A unit after a number makes the column text even though another cell is a plain 3.
        QTest::newRow("units") << "hours" << QStringList{"12小时", "3"} << ""
                               << "";
        // One word among the amounts turns the whole column to text, A2's 12.00 included.
        QTest::newRow("a word among amounts") << "Price" << QStringList{"12.00", "免单"} << ""
                                              << "";
    }
    void excelWritesNumbersAsNumbers()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, cells);
        QFETCH(QString, firstValue);
        QFETCH(QString, format);
        ListView list;
        list.addColumn(key, QStringLiteral("列"));
        for (const QString &cell : cells)
            list.addItem(QStringList{cell});
        const QString path = ListExport::ExportExcel(&list);
        QVERIFY(!path.isEmpty());
        const QString sheet = TestSupport::zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QString styles = TestSupport::zipMember(path, QStringLiteral("xl/styles.xml"));
        // Captures A2's attributes and value; with a single column, A2 is the first row under the
        // header.
        const QRegularExpression a2(QStringLiteral("<c r=\"A2\"([^>]*)><v>([^<]*)</v></c>"));
        const QRegularExpressionMatch m = a2.match(sheet);
        QVERIFY2(m.hasMatch(), qPrintable(sheet));
        if (firstValue.isEmpty()) {
            // Text cells are shared strings marked t="s"; their value is an index and is not
            // compared here.
            QVERIFY2(m.captured(1).contains(QStringLiteral("t=\"s\"")), qPrintable(m.captured(0)));
        } else {
            // A number cell carries no t attribute at all.
            QVERIFY2(!m.captured(1).contains(QStringLiteral("t=")), qPrintable(m.captured(0)));
            QCOMPARE(m.captured(2), firstValue);
            // The cell's style shows the number as the list did (a built-in
            // format by its id, another listed by its code).
            const QRegularExpressionMatch style = QRegularExpression(QStringLiteral("s=\"(\\d+)\""))
                                                      .match(m.captured(1));
            QVERIFY2(style.hasMatch(), qPrintable(m.captured(0)));
            // The part of styles.xml between <cellXfs and </cellXfs>, whose xf elements are
            // counted by the cell's s index in the order they appear.
            const QString xfs = styles.section(QStringLiteral("<cellXfs"), 1)
                                    .section(QStringLiteral("</cellXfs>"), 0, 0);
            QStringList numFmtIds;
            const QRegularExpression xf(QStringLiteral("<xf numFmtId=\"(\\d+)\""));
            for (auto it = xf.globalMatch(xfs); it.hasNext();)
                numFmtIds << it.next().captured(1);
            const int s = style.captured(1).toInt();
            QVERIFY2(s < numFmtIds.size(), qPrintable(xfs));
            // The numFmtIds the spreadsheet format defines as built in for these four codes; a
            // workbook uses them without listing a numFmt element.
            const QHash<QString, QString> builtIn{{"1", "0"}, {"2", "0.00"}, {"3", "#,##0"}, {"4", "#,##0.00"}};
            QString code = builtIn.value(numFmtIds.at(s));
            if (code.isEmpty()) {
                // An id that is not built in must be listed in styles.xml with its formatCode.
                const QRegularExpression listed(
                    QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(numFmtIds.at(s)));
                code = listed.match(styles).captured(1);
            }
            QCOMPARE(code, format);
        }
    }

    // A code stays text even when its rows hold it as a number (a code of
    // digits the database keeps as an integer).
    void excelKeepsCodesHeldAsNumbersText()
    {
        ListView list;
        list.addColumn(QStringLiteral("MemberCode"), QStringLiteral("会员编号"));
        // Rows given as typed integers, not texts, so the cells alone would look like a column of
        // numbers.
        list.addRow({QVariant(qint64(1001))});
        list.addRow({QVariant(qint64(1002))});
        const QString path = ListExport::ExportExcel(&list);
        QVERIFY(!path.isEmpty());
        const QString sheet = TestSupport::zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<c r=\"A2\"([^>]*)><v>([^<]*)</v></c>"))
                                              .match(sheet);
        QVERIFY2(m.hasMatch(), qPrintable(sheet));
        // t="s" proves the integers were still written as text.
        QVERIFY2(m.captured(1).contains(QStringLiteral("t=\"s\"")), qPrintable(m.captured(0)));
    }

    void excelNotOpenedTellsWhereItIs()
    {
        ListView list;
        fillList(&list);
        TestSupport::MessageRecorder messages;
        // The opener fails, yet the workbook stays on disk and a single message gives its native
        // path.
        m_openAnswer = false;
        const QString path = ListExport::ExportExcel(&list);
        QVERIFY(QFile::exists(path));
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.shown.first().text.contains(QStringLiteral("已导出到 ") + QDir::toNativeSeparators(path)),
                 qPrintable(messages.shown.first().text));
    }

    void textFileHoldsTabSeparatedRows()
    {
        ListView list;
        list.addColumn(QStringLiteral("n"), QStringLiteral("名称"));
        list.addColumn(QStringLiteral("m"), QStringLiteral("金额"));
        list.addItem(QStringList{QStringLiteral("茶"), QStringLiteral("12.00")});
        list.addItem(QStringList{QStringLiteral("酒")});
        const QString path = ListExport::ExportText(&list);
        // The text export goes to the fixed Export/Temp.txt, the path textExportFile also returns.
        QCOMPARE(path, m_dir->file(QStringLiteral("Export/Temp.txt")));
        QCOMPARE(m_opened, QStringList{path});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each caption is followed by a tab, so the header line ends in one; item cells are joined
        // by tabs, the second item, given one text, ends in an empty second cell, and every line
        // ends in CRLF.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("名称\t金额\t\r\n茶\t12.00\r\n酒\t\r\n"));

        // Each export replaces the file.
        list.clearItems();
        // With no items only the header remains, which shows the file is rewritten rather than
        // appended to.
        ListExport::ExportText(&list);
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("名称\t金额\t\r\n"));
    }

    void failuresAreReported()
    {
        ListView list;
        fillList(&list);
        TestSupport::MessageRecorder messages;

        // No program to open the file: the file stays and a box says so.
        m_openAnswer = false;
        // The text file stays on disk though no program opened it.
        const QString path = ListExport::ExportText(&list);
        QVERIFY(QFile::exists(path));
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.shown.first().text.contains(QStringLiteral("没有找到可以打开它的程序")));

        // Export folder cannot be made: a box, no file, nothing opened.
        messages.clear();
        m_openAnswer = true;
        m_opened.clear();
        QDir(m_dir->file(QStringLiteral("Export"))).removeRecursively();
        // A plain file named Export stands where the folder must go, so neither export can make
        // its folder.
        QFile blocker(m_dir->file(QStringLiteral("Export")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Both exports fail with an empty path and one box each, the first Critical and the second
        // about the failed write; the empty m_opened shows nothing was opened.
        QCOMPARE(ListExport::ExportText(&list), QString());
        QCOMPARE(ListExport::ExportExcel(&list), QString());
        QCOMPARE(messages.shown.size(), 2);
        QCOMPARE(messages.shown.at(0).icon, QMessageBox::Critical);
        QVERIFY(messages.shown.at(1).text.contains(QStringLiteral("写入失败")));
        QVERIFY(m_opened.isEmpty());
        // Removing the blocker lets later test functions make the Export folder again.
        QFile::remove(m_dir->file(QStringLiteral("Export")));
    }

    // An export the disk refuses when its bytes are flushed: the box says it
    // was not written, the last Temp.txt stays whole, no cut workbook is left
    // and nothing is opened.
    void exportsOnAFullDisk()
    {
        ListView list;
        fillList(&list);
        // Path of Temp.txt, read before and after to prove a failed export leaves it as it was.
        const QString temp = ListExport::textExportFile();
        // A good export first, so Temp.txt holds known bytes to compare.
        QVERIFY(!ListExport::ExportText(&list).isEmpty());
        QFile f(temp);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // A new row makes the failing exports' content differ from what is on disk.
        list.addItem(QStringList{QStringLiteral("新行"), QStringLiteral("1.00"), QStringLiteral("W9")});
        const QDir exports(m_dir->file(QStringLiteral("Export")));
        // Hidden files are listed too, so a leftover temporary file from a failed write would show
        // up.
        const QStringList filesBefore = exports.entryList(QDir::Files | QDir::Hidden);
        m_opened.clear();
        TestSupport::MessageRecorder messages;
        // Both exports run under the staged write failure; it is reset with 0 before any check,
        // because a failing check returns at once and would leave it staged for later tests.
        SafeFile::failWriteAt(1);
        const QString text = ListExport::ExportText(&list);
        const QString book = ListExport::ExportExcel(&list);
        SafeFile::failWriteAt(0);
        QCOMPARE(text, QString());
        QCOMPARE(book, QString());
        QVERIFY(m_opened.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // The same files as before: no partial workbook and no leftover file.
        QCOMPARE(exports.entryList(QDir::Files | QDir::Hidden), filesBefore);
        QCOMPARE(messages.shown.size(), 2);
        for (const auto &shown : messages.shown) {
            QCOMPARE(shown.icon, QMessageBox::Critical);
            QVERIFY2(shown.text.contains(QStringLiteral("写入失败！\n磁盘空间不足")), qPrintable(shown.text));
        }
    }

    // A link lying under the name an export takes is never written through:
    // the export replaces it, and the file it leads to (or would make) stays
    // as it was.
    void linksInTheWayAreReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("victimExists");
        QTest::newRow("text export, link to a file") << "text" << true;
        QTest::newRow("text export, link to no file yet") << "text" << false;
        QTest::newRow("workbook, link to no file yet") << "book" << false;
    }
    void linksInTheWayAreReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(bool, victimExists);
        // The guard restores the real clock however the function leaves, a failing check included.
        const auto realTime = qScopeGuard([] { Clock::reset(); });
        // A fixed clock makes the workbook's name, which carries the time, known in advance.
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(23, 0, 7)));
        QWidget window;
        window.setObjectName(QStringLiteral("frmWareInList"));
        ListView list(&window);
        fillList(&list);
        QVERIFY(QDir().mkpath(m_dir->file(QStringLiteral("Export"))));
        const QString victim = m_dir->file(QStringLiteral("victim.txt"));
        // Every row starts without the victim; only the first row creates it with content.
        QFile::remove(victim);
        if (victimExists) {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's own");
        }
        const QString name = kind == "text" ? ListExport::textExportFile()
                                            : m_dir->file(QStringLiteral("Export/WareInList-20240506-230007.xlsx"));
        // QFile::link does not replace an existing file, so the name is cleared first.
        QFile::remove(name);
        QVERIFY(QFile::link(victim, name));
        const QString path = kind == "text" ? ListExport::ExportText(&list) : ListExport::ExportExcel(&list);
        QCOMPARE(path, name);
        // The export replaced the link with a real file of its own instead of writing through it.
        QVERIFY(!QFileInfo(name).isSymLink());
        QVERIFY(QFileInfo(name).size() > 0);
        // With no victim at the start, the export must not have made one by following the link.
        QCOMPARE(QFileInfo::exists(victim), victimExists);
        if (victimExists) {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("the user's own"));
        }
        // Removed so the next data row can lay its own link under the name.
        QFile::remove(name);
    }
};

QEL_TEST_MAIN(TestListExport)
#include "tst_listexport.moc"
