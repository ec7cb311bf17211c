#include "PeriodFrame.h"
#include "TestMain.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

namespace {

// A fresh Debian install runs in C.UTF-8; the program must not show its
// English names there. Set before the application exists.
const bool g_plainLocale = [] {
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LANGUAGE");
    return true;
}();

class frmPicker : public PeriodFrame
{
public:
    explicit frmPicker(const Frame &frame) : PeriodFrame(frame) {}
    void FindData() override {}
    ListView *listToExport() override { return nullptr; }
};

PeriodFrame::Frame pickerFrame()
{
    PeriodFrame::Frame s;
    s.name = QStringLiteral("frmPicker");
    s.title = QStringLiteral("日期");
    s.states = PeriodFrame::StateList::Bills;
    s.maximised = false;
    return s;
}

} // namespace

class TestChineseLocale : public QObject
{
    Q_OBJECT

private slots:
    // The pickers' calendar, as the cashier opens it on a C.UTF-8 machine.
    void calendarIsChineseAndStartsOnSunday()
    {
        QVERIFY(g_plainLocale);
        frmPicker w(pickerFrame());
        auto *edit = w.findChild<QDateTimeEdit *>(QStringLiteral("dtpStart"));
        QVERIFY(edit);
        edit->setDate(QDate(2026, 12, 15));
        QCalendarWidget *calendar = edit->calendarWidget();
        QVERIFY(calendar);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);

        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("十二月"));

        auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        QAbstractItemModel *model = days->model();
        // Row 0 holds the day names (column 0 is the week number when shown).
        const int first = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
        QCOMPARE(model->data(model->index(0, first)).toString(), QStringLiteral("周日"));
        QCOMPARE(model->data(model->index(0, first + 1)).toString(), QStringLiteral("周一"));
    }
};

QEL_TEST_MAIN(TestChineseLocale)
#include "tst_chineselocale.moc"
