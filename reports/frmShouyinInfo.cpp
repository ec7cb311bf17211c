/*
 * Lists the cashier reconciliations of the chosen period in one list, kept to cashiers matching
 * the text typed in the band, and sums their amounts into a total label. The constructor places
 * the cashier box, the list and the total box on the PeriodFrame that historyFrame describes.
 * FindData clears both, reads the rows through ReportQueries::reconciliations and adds each amount
 * to a FigureTotal as it arrives. It writes the total only when the whole read succeeded.
 */
#include "frmShouyinInfo.h"
#include "Money.h"
#include "WaitCursor.h"

#include "ErrorTrap.h"
#include "FigureCells.h"
#include "FigureTotal.h"
#include "ListView.h"
#include "ReportCells.h"
#include "ReportQueries.h"
#include "StoredFigure.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The frame settings: not maximised, export to Excel and then text, pushButtonDays off, and its
// own captions for the period and its two ends.
PeriodFrame::Frame historyFrame()
{
    PeriodFrame::Frame s;
    s.name = QStringLiteral("frmShouyinInfo");
    s.title = QStringLiteral("收银对帐记录");
    s.periodLabel = QStringLiteral("查询方案:");
    s.pushButtonDays = false;
    s.startCaption = QStringLiteral("开始时间:");
    s.endCaption = QStringLiteral("结束时间:");
    s.exportKind = PeriodFrame::Export::ExcelThenText;
    s.maximised = false;
    return s;
}

} // namespace

frmShouyinInfo *frmShouyinInfo::ShowMe(int period, QWidget *parent)
{
    return Show<frmShouyinInfo>(period, parent);
}

frmShouyinInfo *frmShouyinInfo::instance()
{
    return SingleInstance::instance<frmShouyinInfo>();
}

frmShouyinInfo::frmShouyinInfo(QWidget *parent) : PeriodFrame(historyFrame(), parent)
{
    // The cashier label and box go in at positions 0 and 1, ahead of whatever the band extras
    // already hold.
    bandExtras()->insertWidget(0, new QLabel(QStringLiteral("收银员:")));
    txtShouyin = new QLineEdit;
    txtShouyin->setObjectName(QStringLiteral("txtShouyin"));
    txtShouyin->setMaximumWidth(160);
    bandExtras()->insertWidget(1, txtShouyin);

    lvwThis = new ListView(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    addColumns(lvwThis,
               {{"theDate", "结帐时间", 2000},
                {"ShouyinName", "收银员", 1500},
                {"theMoney", "金额", 2800},
                {"blank", "", 1440}});
    lvwThis->showFields({ReportCells::minuteCell, ReportCells::plainCell, ReportCells::fixed2Cell});
    prepareList(lvwThis, true);
    body()->addWidget(lvwThis, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    lblMoney = addTotalBox(bar, QStringLiteral("实收金额:"), QStringLiteral("lblMoney"), 2000);
    body()->addLayout(bar);

    resize(860, 560);
    // Centres the window on the primary screen's available area. With no primary screen it stays
    // where it was placed.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmShouyinInfo::FindData()
{
    // A year of bills takes a while to read.
    const WaitCursor busy;
    // Clearing first means a failed read leaves a blank total rather than the previous query's.
    lblMoney->clear();
    lvwThis->clearItems();
    FigureTotal total;
    lvwThis->beginUpdate();
    // runRead answers false when the read failed. Rows added before the failure stay listed, but
    // the total is then left blank.
    const bool ok = ErrorTrap::runRead([&] {
        ReportQueries::reconciliations(
            periodCondition(QStringLiteral("theDate")), txtShouyin->text(), [&](const QSqlQuery &q) {
                using namespace ReportQueries;
                // The row's description is passed as a function, so its text is built only if
                // total.add uses it.
                const auto row = [&] {
                    return QStringLiteral("%1 %2 的对帐")
                        .arg(q.value(HiShouyinName).toString(), q.value(HiTheDate).toString());
                };
                const StoredFigure m = total.add(q.value(HiTheMoney), row, "金额");
                // The money cell shows the figure as total.add read it. Each row's key is "K"
                // followed by the row's ID.
                lvwThis->addRow({q.value(HiTheDate), q.value(HiShouyinName), FigureCells::value(m)},
                                QStringLiteral("K") + q.value(HiTheID).toString());
            });
    });
    // Runs whether or not the read succeeded, so the list never stays in update mode.
    lvwThis->endUpdate();
    if (ok)
        lblMoney->setText(total.text(ReportCells::groupedCurrency2));
}
