/*
 * Tests the About box, the bill style preview, and the commands that open these windows and the
 * data windows. Each test works in a ProgramDir made by init and dropped by cleanup. Cleanup also
 * deletes windows kept between tests and clears the main-window commands and the report cache.
 * Pictures are judged by inked, the share of pixels darker than a light grey. Modal windows are
 * answered by a ModalDriver handler registered under the window's object name before the window
 * opens.
 */
#include "AppState.h"
#include "Failure.h"
#include "MainCommands.h"
#include "Report.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmOption.h"
#include "frmSeePrintType.h"
#include "mdThisPrint.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;

namespace {

// Share of the picture that is not white.
double inked(const QImage &picture)
{
    // Converting first gives 32-bit pixels, so each scan line reads as QRgb values whatever the
    // source format.
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        // A pixel counts as ink when its grey level is below 200 out of 255.
        for (int x = 0; x < img.width(); ++x)
            if (qGray(line[x]) < 200)
                ++n;
    }
    // Example: 50 dark pixels in a 100 by 10 picture give 0.05. A null picture gives 0 rather than
    // a division by zero.
    return img.isNull() ? 0 : double(n) / (double(img.width()) * img.height());
}

QPixmap picture(QWidget *w, const char *name)
{
    auto *label = w->findChild<QLabel *>(QLatin1String(name));
    // A missing label gives a null pixmap, which inked reads as having no ink.
    return label ? label->pixmap() : QPixmap();
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void init() { m_dir = std::make_unique<TestSupport::ProgramDir>(); }

    void cleanup()
    {
        // The About box is kept hidden between showings, so it is deleted here for the next test
        // to build afresh.
        delete frmAbout::instance();
        if (frmOption *o = frmOption::instance())
            delete o;
        frmMain::unload();
        MainCommands::clearHandlers();
        Report::clearCache();
        m_dir.reset();
    }

    // The samples are drawn from the bill layouts: ink on paper, the detailed
    // style taller.
    void samplesAreDrawnBills()
    {
        const QImage detailed = mdThisPrint::billSamplePicture(false);
        const QImage concise = mdThisPrint::billSamplePicture(true);
        for (const QImage &img : {detailed, concise}) {
            QVERIFY(!img.isNull());
            // More than one percent of each picture must be ink; if not, the measured share is
            // printed.
            QVERIFY2(inked(img) > 0.01, qPrintable(QString::number(inked(img))));
        }
        QVERIFY(detailed.height() > concise.height());
        QCOMPARE(detailed.width(), concise.width());
        // A missing layout is an error, not a blank picture.
        QVERIFY(QFile::remove(m_dir->file("layouts/" + mdThisPrint::billLayoutName(true, true) + ".json")));
        // The report cache is cleared after the layout file is removed, so the next drawing looks
        // for the file again and raises instead of reusing it.
        Report::clearCache();
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, mdThisPrint::billSamplePicture(true));
    }

    void previewShowsBothStyles()
    {
        frmSeePrintType w;
        QCOMPARE(w.windowTitle(), QStringLiteral("打印样式"));
        QCOMPARE(w.findChild<QLabel *>("Label1_0")->text(), QStringLiteral("详细格式"));
        QCOMPARE(w.findChild<QLabel *>("Label1_1")->text(), QStringLiteral("简洁格式"));
        const QPixmap detailed = picture(&w, "Picture1_0");
        const QPixmap concise = picture(&w, "Picture1_1");
        QVERIFY(inked(detailed.toImage()) > 0.01 && inked(concise.toImage()) > 0.01);
        QVERIFY(detailed.height() > concise.height());
    }

    void previewClosesOnEnterAndEsc_data()
    {
        QTest::addColumn<int>("key");
        // Each key is stored as an int for QFETCH and turned back into a Qt::Key when clicked.
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }

    void previewClosesOnEnterAndEsc()
    {
        QFETCH(int, key);
        frmSeePrintType w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key(key));
        QVERIFY(!w.isVisible());
    }

    void aboutShowsTheBuiltInPicture()
    {
        ModalDriver driver;
        driver.on("frmAbout", [](QDialog *) {});
        frmAbout::ShowMe();
        frmAbout *box = frmAbout::instance();
        QVERIFY(box);
        QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
        // The built-in picture must be mostly ink, over 30 percent.
        QVERIFY(inked(picture(box, "imgSoftName").toImage()) > 0.3);
        QCOMPARE(box->findChild<QLabel *>("lblVer")->text(), AppState::VersionText);
    }

    // The picture beside the program is read once; the box is kept, hidden,
    // and shown again as it was.
    void aboutHidesOnClickAndComesBackAsItWas()
    {
        QImage own(200, 60, QImage::Format_RGB32);
        own.fill(Qt::darkBlue);
        // A dark blue picture of a size of its own shows whether the file beside the program was
        // used rather than the built-in one.
        QVERIFY(own.save(m_dir->file("Image/softname.jpg"), "JPG"));

        ModalDriver driver;
        bool visibleAfterVersionClick = false;
        driver.on("frmAbout", [&](QDialog *d) {
            QTest::mouseClick(d->findChild<QLabel *>("lblVer"), Qt::LeftButton);
            visibleAfterVersionClick = d->isVisible();
            // Clicking the version label leaves the box open; clicking the picture hides it.
            QTest::mouseClick(d->findChild<QLabel *>("imgSoftName"), Qt::LeftButton);
        });
        frmAbout::ShowMe();
        frmAbout *box = frmAbout::instance();
        QVERIFY(visibleAfterVersionClick);
        QVERIFY(!box->isVisible());
        QCOMPARE(picture(box, "imgSoftName").size(), QSize(200, 60));

        QVERIFY(QFile::remove(m_dir->file("Image/softname.jpg")));
        // With the file gone, the second showing is closed by a click near the box's corner. The
        // picture still has the size of the deleted file, so it was read only once.
        driver.on("frmAbout", [](QDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2, 2)); });
        frmAbout::ShowMe();
        // The same box object is shown again, not a new one.
        QCOMPARE(frmAbout::instance(), box);
        QVERIFY(!box->isVisible());
        QCOMPARE(picture(box, "imgSoftName").size(), QSize(200, 60));
        QCOMPARE(driver.shown, (QStringList{"frmAbout", "frmAbout"}));
    }

    // The main window's commands and the options window's cmdSee reach the windows.
    void commandsOpenTheWindows()
    {
        TestSupport::fillVenue();
        TestSupport::signIn("admin");
        MessageRecorder boxes;
        QVERIFY(frmMain::showMain());
        ModalDriver driver;
        // Each window is rejected as soon as it shows, so only the order in which they appeared is
        // checked.
        for (const char *name : {"frmAbout", "frmSetup", "frmUpdate", "frmSeePrintType"})
            driver.on(QLatin1String(name), [](QDialog *d) { d->reject(); });
        QVERIFY(MainCommands::run("ShowAbout"));
        QVERIFY(MainCommands::run("ShowDataSetup"));
        QVERIFY(MainCommands::run("ShowDBSQL"));
        QVERIFY(MainCommands::runWord("showoptionprint"));
        QVERIFY(frmOption::instance());
        // cmdSee in the options window opens the print style preview, the last name expected.
        frmOption::instance()->findChild<QPushButton *>("cmdSee")->click();
        QCOMPARE(driver.shown, (QStringList{"frmAbout", "frmSetup", "frmUpdate", "frmSeePrintType"}));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));

        // Without the rights neither data window opens; the About box needs none.
        driver.shown.clear();
        TestSupport::signIn("trainee");
        MainCommands::run("ShowDataSetup");
        MainCommands::run("ShowDBSQL");
        MainCommands::run("ShowAbout");
        QCOMPARE(driver.shown, QStringList{"frmAbout"});
        // Each of the two refused data windows gives the rights message once, and nothing else
        // opens.
        QCOMPARE(boxes.texts(), QStringList(2, QStringLiteral("您没有操作此项业务的权限！")));
    }
};

QEL_TEST_MAIN(TestAbout)
#include "tst_about.moc"
