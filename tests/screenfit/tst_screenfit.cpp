// Every window and dialog opens inside a 1024x768 screen and can be made
// that small: a window frame takes about 16 px across and 40 px down.
#include "AppState.h"
#include "ListView.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmAbout.h"
#include "frmBusReorder.h"
#include "frmChangePw.h"
#include "frmChart.h"
#include "frmCheckForm.h"
#include "frmChongzhi.h"
#include "frmChongzhiList.h"
#include "frmCloseHouse.h"
#include "frmDataImport.h"
#include "frmDbLink.h"
#include "frmDetailInfo.h"
#include "frmEditReservation.h"
#include "frmEmployee.h"
#include "frmEmployeeList.h"
#include "frmExpenseAmalgamate.h"
#include "frmExpenseDetail.h"
#include "frmExpenseDetailInfo.h"
#include "frmFind.h"
#include "frmFindIncome.h"
#include "frmHouse.h"
#include "frmHouseAddBat.h"
#include "frmHouseAssort.h"
#include "frmHouseChange.h"
#include "frmLog.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmMember.h"
#include "frmMemberList.h"
#include "frmMemberSetup.h"
#include "frmOpenHouse.h"
#include "frmOperator.h"
#include "frmOption.h"
#include "frmOutSale.h"
#include "frmPayLevel.h"
#include "frmPrintHC.h"
#include "frmReservation.h"
#include "frmSeePrintType.h"
#include "frmSetup.h"
#include "frmSetupMember.h"
#include "frmShouyinInfo.h"
#include "frmSupplier.h"
#include "frmSupplierList.h"
#include "frmUpdate.h"
#include "frmWare.h"
#include "frmWareIn.h"
#include "frmWareInList.h"
#include "frmWareLevel.h"
#include "frmWareLoss.h"
#include "frmWareLossList.h"
#include "frmWareType.h"
#include "frmWarehouseNum.h"
#include "frmZRDisplayCase.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

// The screen the windows open on: 1024x768, when the test runs offscreen.
static const bool SmallScreen = [] {
    // Only an offscreen run is changed. The offscreen platform then reads its screens from the
    // configuration file named by SCREENFIT_SCREEN, which gives the windows the 1024x768 screen;
    // other platforms keep their own screens.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREENFIT_SCREEN);
    // The value exists only so the lambda runs while statics are initialised, ahead of the
    // application object that picks the platform.
    return true;
}();

// Registers the opener type with Qt's metatype system, which QTest::addColumn and QFETCH need in
// order to carry it as row data.
Q_DECLARE_METATYPE(std::function<QWidget *()>)

using Opener = std::function<QWidget *()>;

namespace {

// The largest outer size a window may take once the frame is allowed for: 1024 - 16 = 1008 wide
// and 768 - 40 = 728 high.
const int MaxWidth = 1024 - 16;
const int MaxHeight = 768 - 40;

// Opener for windows built with their default constructor. The window is created only when the row
// runs, not when the row is added.
template<class W>
Opener plain()
{
    return [] { return static_cast<QWidget *>(new W); };
}

// The smallest size the user can drag the window to.
QSize smallest(const QWidget *w)
{
    // Takes the larger value in each dimension. For example, a minimum size of 800x0 and a hint of
    // 640x480 give 800x480.
    return w->minimumSize().expandedTo(w->minimumSizeHint());
}

} // namespace

// ProgramDir and MessageRecorder are created fresh for each test in init and released in cleanup.
class TestScreenFit : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // Records the message boxes shown. windowClosesWithoutTheTitleBar compares its count before
    // and after Escape.
    std::unique_ptr<TestSupport::MessageRecorder> m_boxes;

private slots:
    void init()
    {
        // Each test starts with a new program directory, filled venue data, a session signed in as
        // admin and a new message recorder.
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        TestSupport::fillVenue();
        TestSupport::signIn(QStringLiteral("admin"));
        m_boxes = std::make_unique<TestSupport::MessageRecorder>();
    }
    void cleanup()
    {
        // The main window is unloaded through its own call first; every remaining top-level window
        // is then closed and deleted.
        frmMain::unload();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        // Closing first lets each window run its close handling. The deletions are then forced
        // with DeferredDelete so no window survives into the next test.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The recorder and directory are released in the reverse of the order init created them.
        m_boxes.reset();
        m_dir.reset();
    }

    void windowFitsSmallScreen_data()
    {
        // Windows that have a ShowMe call are opened through it; the others are constructed
        // directly.
        QTest::addColumn<Opener>("open");
        // These rows are shared with windowClosesWithoutTheTitleBar_data, which calls this
        // function.
        QTest::newRow("frmMain") << Opener([] { return static_cast<QWidget *>(frmMain::showMain()); });
        QTest::newRow("frmLogin") << Opener([] { return static_cast<QWidget *>(new frmLogin(false)); });
        QTest::newRow("frmDbLink") << Opener([] { return static_cast<QWidget *>(new frmDbLink(AppState::AppPath)); });
        QTest::newRow("frmZRDisplayCase") << plain<frmZRDisplayCase>();
        QTest::newRow("frmSetup") << plain<frmSetup>();
        QTest::newRow("frmUpdate") << plain<frmUpdate>();
        QTest::newRow("frmFind") << Opener([] { return static_cast<QWidget *>(frmFind::ShowMe(0)); });
        QTest::newRow("frmMemberList") << Opener(
            [] { return static_cast<QWidget *>(new frmMemberList(frmMemberList::Manage)); });
        QTest::newRow("frmReservation") << plain<frmReservation>();
        QTest::newRow("frmFindIncome") << Opener([] { return static_cast<QWidget *>(frmFindIncome::ShowMe(0)); });
        QTest::newRow("frmBusReorder") << Opener([] { return static_cast<QWidget *>(frmBusReorder::ShowMe(0)); });
        QTest::newRow("frmChart") << Opener([] { return static_cast<QWidget *>(frmChart::ShowMe(0)); });
        QTest::newRow("frmShouyinInfo") << Opener([] { return static_cast<QWidget *>(frmShouyinInfo::ShowMe(0)); });
        QTest::newRow("frmChongzhiList") << Opener([] { return static_cast<QWidget *>(frmChongzhiList::ShowMe(0)); });
        QTest::newRow("frmWareInList") << Opener([] { return static_cast<QWidget *>(frmWareInList::ShowMe(0)); });
        QTest::newRow("frmWareLossList") << Opener([] { return static_cast<QWidget *>(frmWareLossList::ShowMe(0)); });
        QTest::newRow("frmWarehouseNum") << Opener([] { return static_cast<QWidget *>(frmWarehouseNum::ShowMe()); });
        QTest::newRow("frmWareLoss") << Opener([] { return static_cast<QWidget *>(frmWareLoss::ShowMe()); });
        QTest::newRow("frmPrintHC") << Opener([] { return static_cast<QWidget *>(frmPrintHC::ShowMe()); });
        QTest::newRow("frmOutSale") << Opener([] { return static_cast<QWidget *>(frmOutSale::ShowMe()); });
        QTest::newRow("frmOption") << Opener([] { return static_cast<QWidget *>(frmOption::ShowMe(0)); });
        QTest::newRow("frmLog") << Opener([] { return static_cast<QWidget *>(frmLog::ShowMe()); });
        QTest::newRow("frmAbout") << plain<frmAbout>();
        QTest::newRow("frmChangePw") << Opener(
            [] { return static_cast<QWidget *>(new frmChangePw(0, QStringLiteral("ph158"))); });
        QTest::newRow("frmSeePrintType") << plain<frmSeePrintType>();
        QTest::newRow("frmEmployee") << plain<frmEmployee>();
        QTest::newRow("frmEmployeeList") << plain<frmEmployeeList>();
        QTest::newRow("frmHouse") << plain<frmHouse>();
        QTest::newRow("frmHouseAddBat") << plain<frmHouseAddBat>();
        QTest::newRow("frmHouseAssort") << plain<frmHouseAssort>();
        QTest::newRow("frmOperator") << plain<frmOperator>();
        QTest::newRow("frmPayLevel") << plain<frmPayLevel>();
        QTest::newRow("frmLogSetup") << plain<frmLogSetup>();
        QTest::newRow("frmCloseHouse") << plain<frmCloseHouse>();
        QTest::newRow("frmEditReservation") << plain<frmEditReservation>();
        QTest::newRow("frmOpenHouse") << plain<frmOpenHouse>();
        QTest::newRow("frmExpenseDetailInfo") << plain<frmExpenseDetailInfo>();
        QTest::newRow("frmExpenseDetail") << plain<frmExpenseDetail>();
        QTest::newRow("frmDetailInfo") << plain<frmDetailInfo>();
        QTest::newRow("frmHouseChange") << plain<frmHouseChange>();
        QTest::newRow("frmExpenseAmalgamate") << plain<frmExpenseAmalgamate>();
        QTest::newRow("frmSetupMember") << plain<frmSetupMember>();
        QTest::newRow("frmMemberSetup") << plain<frmMemberSetup>();
        QTest::newRow("frmMember") << plain<frmMember>();
        QTest::newRow("frmChongzhi") << plain<frmChongzhi>();
        QTest::newRow("frmCheckForm") << plain<frmCheckForm>();
        QTest::newRow("frmDataImport") << plain<frmDataImport>();
        QTest::newRow("frmWareIn") << plain<frmWareIn>();
        QTest::newRow("frmSupplierList") << plain<frmSupplierList>();
        QTest::newRow("frmSupplier") << plain<frmSupplier>();
        QTest::newRow("frmWareLevel") << plain<frmWareLevel>();
        QTest::newRow("frmWare") << plain<frmWare>();
        QTest::newRow("frmWareType") << plain<frmWareType>();
    }

    void windowFitsSmallScreen()
    {
        QFETCH(Opener, open);
        // The QPointer becomes null if the window deletes itself, so later checks test it before
        // use.
        QPointer<QWidget> w = open();
        QVERIFY(w);
        w->show();
        // qWaitForWindowExposed returns false when the window never appears on screen, and the
        // test then stops here.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QSize least = smallest(w);
        // For example, a window whose layout needs 1010 px across fails, because 1010 is over
        // 1008.
        QVERIFY2(least.width() <= MaxWidth && least.height() <= MaxHeight,
                 qPrintable(QStringLiteral("smallest %1x%2").arg(least.width()).arg(least.height())));
        // A maximised window fills the free area; its restored size fits too.
        const QSize opened = w->isMaximized() ? w->normalGeometry().size() : w->size();
        QVERIFY2(opened.width() <= MaxWidth && opened.height() <= MaxHeight,
                 qPrintable(QStringLiteral("opens %1x%2").arg(opened.width()).arg(opened.height())));
        // The frame, title bar included, must lie within the screen's available area as the window
        // opens.
        QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
    }

    // Without the title bar (a window manager that draws none, a window
    // larger than the screen, a newcomer who does not find it) every window
    // still closes: with Escape, and with a button of its own on whatever
    // page it shows. The main window closes only through 退出系统.
    void windowClosesWithoutTheTitleBar_data() { windowFitsSmallScreen_data(); }
    void windowClosesWithoutTheTitleBar()
    {
        QFETCH(Opener, open);
        QPointer<QWidget> w = open();
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // For frmMain, the test only checks that an enabled exit action exists; it never triggers
        // it.
        if (qobject_cast<frmMain *>(w)) {
            // Its exit asks first and ends the program: it is only found here.
            bool exit = false;
            // Any enabled action whose text starts with 退出 counts.
            for (QAction *a : w->findChildren<QAction *>())
                exit = exit || (a->text().startsWith(QStringLiteral("退出")) && a->isEnabled());
            QVERIFY(exit);
            return;
        }
        if (qobject_cast<frmAbout *>(w)) {
            // A box without buttons: a click anywhere on it closes it.
            QTest::mouseClick(w->findChild<QLabel *>(QStringLiteral("imgSoftName")), Qt::LeftButton);
            QVERIFY(!w->isVisible());
        } else {
            // A button on every page of a window of tabs.
            const QList<QTabWidget *> tabs = w->findChildren<QTabWidget *>();
            // Only the first tab widget found is walked. Without one, the loop runs once for the
            // window as it is.
            QTabWidget *pages = tabs.isEmpty() ? nullptr : tabs.first();
            for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
                if (pages)
                    pages->setCurrentIndex(page);
                // Lets the page switch take effect before button visibility is read.
                QCoreApplication::processEvents();
                // The visible captions go into the failure message, to show what the page offers
                // instead.
                QStringList shown;
                for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                    if (b->isVisible())
                        shown << b->text();
                QVERIFY2(!closeButtons(w).isEmpty(),
                         qPrintable(QStringLiteral("no 关闭, 退出 or 取消 shown on page %1 among: %2")
                                        .arg(page)
                                        .arg(shown.join(QLatin1Char('|')))));
            }
            // The button clicked is the first close button on the last page shown.
            QAbstractButton *button = closeButtons(w).first();
            const QString caption = button->text();
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            // !w covers a window that deleted itself on closing.
            QVERIFY2(!w || !w->isVisible(), qPrintable(caption + QStringLiteral(" left the window open")));
        }
        // The window is deleted before reopening, so the Escape check starts from a new instance.
        if (w)
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        w = open();
        QVERIFY(w);
        w->show();
        // Escape must reach this window, so it is activated and awaited before the key is sent.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWidget *focus = QApplication::focusWidget();
        // What opening the window told (the venue's own settings) is not closing's.
        const int opened = m_boxes->shown.size();
        // The key goes to the focused widget when it belongs to this window, and otherwise to the
        // window itself.
        QTest::keyClick(focus && focus->window() == w ? focus : w.data(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY2(!w || !w->isVisible(), "Escape left the window open");
        // No message box may appear because of Escape. On failure, the recorded box texts are
        // listed.
        QVERIFY2(m_boxes->shown.size() == opened, qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    }

    // The money columns of consumption entry, the counter sale and checkout
    // show a price and an amount up to the largest a box takes whole, on the
    // small screen; once a price of 1,000,000 showed as "100000…".
    void moneyColumnsShowTheLargestAmount()
    {
        // One goods whose price and commission are 99,999,999.99, plus bill line D9 of bill E1 for
        // it, so every checked column has a row showing an amount that large.
        TestSupport::newGoods(QStringLiteral("W9"))
            .name(QStringLiteral("至尊套餐"))
            .mnemonic(QStringLiteral("zz"))
            .type(QStringLiteral("T2"))
            .price(99999999.99)
            .commission(99999999.99)
            .make();
        TestSupport::newBillLine(QStringLiteral("E1"), QStringLiteral("W9"), QStringLiteral("D9"))
            .goods(-1, 99999999.99)
            .make();
        QStringList cut;
        QStringList seen;
        // For each column key, a missing column or an empty list is recorded as cut. Otherwise,
        // the widest cell size hint of that column is compared with the column's width.
        const auto check = [&](const QWidget *window, const ListView *list, const QStringList &keys) {
            for (const QString &key : keys) {
                // columnIndex gives a negative value for an unknown key, which counts as missing.
                const int c = list->columnIndex(key);
                const QString where = window->objectName() + QLatin1Char('.') + list->objectName() + QLatin1Char('.')
                    + key;
                if (c < 0 || list->itemCount() == 0) {
                    cut << where + QStringLiteral(" missing");
                    continue;
                }
                // What the cells need, the widest of the rows.
                int needed = 0;
                // The widest size hint over all rows sets what the column needs; a column narrower
                // than that cuts some cell.
                for (int r = 0; r < list->itemCount(); ++r)
                    needed = qMax(needed, list->sizeHintForIndex(list->model()->index(r, c)).width());
                if (needed > list->columnWidth(c))
                    cut << QStringLiteral("%1 %2 of %3").arg(where).arg(list->columnWidth(c)).arg(needed);
                // Only columns actually measured are added to seen.
                seen << where;
            }
        };
        // Each handler runs on the named dialog when it appears, checks it and rejects it so the
        // dialog closes.
        TestSupport::ModalDriver driver;
        driver.on(QStringLiteral("frmExpenseDetail"), [&](QDialog *d) {
            auto *w = static_cast<frmExpenseDetail *>(d);
            check(w, w->lvwWare, {"SalePrice", "Price", "tiCheng"});
            check(w, w->lvwDetail, {"Price", "oughtMoney"});
            TestSupport::shot(w, QStringLiteral("money-columns-detail"));
            d->reject();
        });
        // The handler is registered before the call that shows the dialog.
        frmExpenseDetail::Add(QStringLiteral("E1"));
        driver.on(QStringLiteral("frmCloseHouse"), [&](QDialog *d) {
            auto *w = static_cast<frmCloseHouse *>(d);
            check(w, w->lvwDetail, {"Price", "oughtMoney"});
            TestSupport::shot(w, QStringLiteral("money-columns-checkout"));
            d->reject();
        });
        // Checkout of the same bill E1, on a temporary frmCloseHouse.
        frmCloseHouse().Edit(QStringLiteral("E1"));
        frmOutSale *sale = frmOutSale::ShowMe();
        QVERIFY(QTest::qWaitForWindowExposed(sale));
        // chkAdd is ticked and the mnemonic zz is entered with Return before the sale's lists are
        // measured.
        sale->chkAdd->setChecked(true);
        sale->txtInput->setText(QStringLiteral("zz"));
        QTest::keyClick(sale->txtInput, Qt::Key_Return);
        check(sale, sale->lvwWare, {"SalePrice", "Price"});
        check(sale, sale->lvwDetail, {"Price", "oughtMoney"});
        TestSupport::shot(sale, QStringLiteral("money-columns-outsale"));
        // 3 + 2 columns in the detail window, 2 at checkout and 2 + 2 at the counter sale make 11,
        // so a handler that never ran fails here.
        QCOMPARE(seen.size(), 11);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The totals under a report's lists: on a maximised window every box
    // lies inside the window, nothing of it hidden (no sideways scrolling),
    // and a busy month's amount fits in it.
    void totalsReadableOnSmallScreen_data()
    {
        // The report windows that have total boxes under their lists.
        QTest::addColumn<Opener>("open");
        QTest::newRow("frmFind") << Opener([] { return static_cast<QWidget *>(frmFind::ShowMe(0)); });
        QTest::newRow("frmFindIncome") << Opener([] { return static_cast<QWidget *>(frmFindIncome::ShowMe(0)); });
        QTest::newRow("frmShouyinInfo") << Opener([] { return static_cast<QWidget *>(frmShouyinInfo::ShowMe(0)); });
        QTest::newRow("frmChongzhiList") << Opener([] { return static_cast<QWidget *>(frmChongzhiList::ShowMe(0)); });
    }

    void totalsReadableOnSmallScreen()
    {
        QFETCH(Opener, open);
        QPointer<QWidget> w = open();
        QVERIFY(w);
        // Maximised, because the totals are checked on the full free area of the small screen.
        w->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Pages are found through the tab widget named ctbThis. Without it, the window is checked
        // as a single page.
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("ctbThis"));
        const int pages = tabs ? tabs->count() : 1;
        int checked = 0;
        for (int page = 0; page < pages; ++page) {
            if (tabs)
                tabs->setCurrentIndex(page);
            // The page's totals and those above the pages.
            const QList<QLabel *> boxes = totalBoxes(w);
            // A long amount, 1,234,567.89, is written into every box found on this page before
            // measuring.
            for (QLabel *box : boxes)
                box->setText(QStringLiteral("1,234,567.89"));
            // Layout requests are delivered at once, so the boxes resize for the new text before
            // they are measured.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            TestSupport::shot(w, QStringLiteral("%1-totals-%2").arg(w->objectName()).arg(page));
            for (QLabel *box : boxes) {
                const QString name = box->objectName();
                // The box's rectangle in window coordinates.
                const QRect inWindow(box->mapTo(w, QPoint(0, 0)), box->size());
                QVERIFY2(w->rect().contains(inWindow),
                         qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a window %6 wide")
                                        .arg(name)
                                        .arg(inWindow.x())
                                        .arg(inWindow.y())
                                        .arg(inWindow.width())
                                        .arg(inWindow.height())
                                        .arg(w->width())));
                // visibleRegion equals the whole rect only when no parent edge and no sibling
                // hides any part of the box.
                QVERIFY2(box->visibleRegion() == QRegion(box->rect()),
                         qPrintable(name + QStringLiteral(" partly hidden")));
                // The text must fit the box's inner width, frame excluded.
                QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= box->contentsRect().width(),
                         qPrintable(name + QStringLiteral(" too narrow for its amount")));
                ++checked;
            }
        }
        // A window with no total boxes on any page would otherwise pass without checking anything.
        QVERIFY(checked > 0);
    }

    // The period band on top of each report window: every control lies
    // inside the window, none cut off by the band or squeezed below what its
    // caption needs, as the window opens and at its restored size.
    void periodBandFitsSmallScreen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("frmFind") << Opener([] { return static_cast<QWidget *>(frmFind::ShowMe(0)); });
        QTest::newRow("frmFindIncome") << Opener([] { return static_cast<QWidget *>(frmFindIncome::ShowMe(0)); });
        QTest::newRow("frmChart") << Opener([] { return static_cast<QWidget *>(frmChart::ShowMe(0)); });
        QTest::newRow("frmBusReorder") << Opener([] { return static_cast<QWidget *>(frmBusReorder::ShowMe(0)); });
        QTest::newRow("frmShouyinInfo") << Opener([] { return static_cast<QWidget *>(frmShouyinInfo::ShowMe(0)); });
        QTest::newRow("frmChongzhiList") << Opener([] { return static_cast<QWidget *>(frmChongzhiList::ShowMe(0)); });
        QTest::newRow("frmWareInList") << Opener([] { return static_cast<QWidget *>(frmWareInList::ShowMe(0)); });
        QTest::newRow("frmWareLossList") << Opener([] { return static_cast<QWidget *>(frmWareLossList::ShowMe(0)); });
    }

    void periodBandFitsSmallScreen()
    {
        QFETCH(Opener, open);
        // qobject_cast gives null for a window that is not a PeriodFrame, which fails the next
        // check. picTitle is the band being measured and cmdFind its search button.
        QPointer<PeriodFrame> w = qobject_cast<PeriodFrame *>(open());
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The band is checked first as the window opens and then after showNormal, at the restored
        // size.
        for (const bool restored : {false, true}) {
            if (restored)
                w->showNormal();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            TestSupport::shot(w, QStringLiteral("%1-band-%2").arg(w->objectName()).arg(restored));
            const QList<QWidget *> controls = bandControls(w->picTitle);
            // The search button must be among the controls found, so a band whose controls were
            // all skipped cannot pass.
            QVERIFY(controls.contains(w->cmdFind));
            for (QWidget *control : controls) {
                // cutOff returns an empty string when the control is wholly shown.
                const QString fault = cutOff(control, w);
                QVERIFY2(fault.isEmpty(),
                         qPrintable(QStringLiteral("%1 in a window %2 wide: %3")
                                        .arg(describe(control))
                                        .arg(w->width())
                                        .arg(fault)));
            }
        }
    }

private:
    // The buttons shown that close the window, by their captions.
    static QList<QAbstractButton *> closeButtons(QWidget *w)
    {
        static const QStringList captions = {QStringLiteral("关闭"), QStringLiteral("退出"), QStringLiteral("取消"),
                                             QStringLiteral("退出系统")};
        QList<QAbstractButton *> out;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            QString text = b->text();
            // "关闭 ESC", "取消(&C)": the word before its key.
            text.remove(QLatin1Char('&'));
            // For example, "取消(&C)" loses '&' to become "取消(C)" and keeps the part before '(',
            // giving "取消". "关闭 ESC" keeps the part before the space, giving "关闭".
            text = text.section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), 0, 0);
            // Only visible, enabled buttons count, so a hidden or greyed-out close button does not
            // satisfy a page.
            if (b->isVisible() && b->isEnabled() && captions.contains(text))
                out << b;
        }
        return out;
    }

    // The controls a user sees in the band: buttons, captions, pickers,
    // boxes and lists, not the parts inside a picker or a box.
    static QList<QWidget *> bandControls(QWidget *band)
    {
        QList<QWidget *> out;
        // findChildren searches all descendants of the band, not only its direct children.
        for (QWidget *c : band->findChildren<QWidget *>()) {
            if (!c->isVisible())
                continue;
            QWidget *parent = c->parentWidget();
            // Only the direct parent is checked, which skips widgets built inside a spin box or
            // combo box, such as a spin box's line edit.
            if (qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent))
                continue;
            if (qobject_cast<QAbstractButton *>(c) || qobject_cast<QLabel *>(c) || qobject_cast<QAbstractSpinBox *>(c)
                || qobject_cast<QComboBox *>(c) || qobject_cast<QLineEdit *>(c) || qobject_cast<QListWidget *>(c))
                out << c;
        }
        return out;
    }

    static QString describe(const QWidget *c)
    {
        QString text;
        if (auto *b = qobject_cast<const QAbstractButton *>(c))
            text = b->text();
        else if (auto *l = qobject_cast<const QLabel *>(c))
            text = l->text();
        // Position in the top window's coordinates, for the failure message.
        const QRect r(c->mapTo(c->window(), QPoint(0, 0)), c->size());
        // Class name, object name and caption, then position and size.
        return QStringLiteral("%1 %2 \"%3\" at %4,%5 %6x%7")
            .arg(QString::fromLatin1(c->metaObject()->className()), c->objectName(), text)
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    }

    // Empty when the whole control shows: inside each widget it sits in up
    // to the window (a strip that scrolls hides what lies past its edge),
    // and as large as its caption or contents need.
    static QString cutOff(QWidget *control, QWidget *window)
    {
        QRect r = control->rect();
        // The control's rect is moved into each ancestor's coordinates in turn and must fit inside
        // every holder up to the window. The control must lie inside window, or the walk would run
        // past the top parent. For example, a button at x 900 and 120 wide in a band 1000 wide
        // spans 900 to 1019, so the band does not contain it.
        for (QWidget *p = control; p != window; p = p->parentWidget()) {
            r.translate(p->pos());
            QWidget *holder = p->parentWidget();
            if (!holder->rect().contains(r))
                return QStringLiteral("outside %1 %2")
                    .arg(QString::fromLatin1(holder->metaObject()->className()), holder->objectName());
        }
        // For push buttons, the caption's width must fit the contents area that the style leaves
        // inside the button's frame and margins.
        if (auto *push = qobject_cast<QPushButton *>(control)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            if (push->fontMetrics().horizontalAdvance(push->text()) > room.width())
                return QStringLiteral("caption cut");
            return QString();
        }
        if (auto *label = qobject_cast<QLabel *>(control)) {
            // For labels, the caption's width is compared with the inner rect.
            if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
                return QStringLiteral("caption cut");
            return QString();
        }
        // A size the window set itself is the size it wants.
        if (control->minimumSize() == control->maximumSize())
            return QString();
        // A tick or option has no smaller size than its text and mark.
        const QSize need = qobject_cast<QAbstractButton *>(control) ? control->sizeHint() : control->minimumSizeHint();
        // For example, a spin box 90 wide whose minimumSizeHint is 110x22 reports "squeezed below
        // 110x22".
        if (control->width() < need.width() || control->height() < need.height())
            return QStringLiteral("squeezed below %1x%2").arg(need.width()).arg(need.height());
        return QString();
    }

    // The sunken boxes a total is shown in.
    static QList<QLabel *> totalBoxes(QWidget *in)
    {
        QList<QLabel *> out;
        // Only visible labels with a sunken panel frame count, which picks out the total boxes and
        // leaves out frameless captions.
        for (QLabel *l : in->findChildren<QLabel *>())
            if (l->isVisible() && l->frameShape() == QFrame::Panel && l->frameShadow() == QFrame::Sunken)
                out << l;
        return out;
    }
};

QEL_TEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
