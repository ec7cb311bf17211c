/*
 * Runs the business options window: at most one modeless instance whose six tabs are each a
 * separate page class. Init loads every page once, LoadOption calls the page loads in order, and
 * LoadHouseList and LoadWareList forward reloads to the house and goods pages. Saving covers only
 * the 其它设置 page: SaveOption checks the right and the input, writes through SettingsQueries, lets
 * the page keep the saved values, logs the outcome and closes.
 */
#include "frmOption.h"

#include "AppState.h"
#include "Clock.h"
#include "Dialogs.h"
#include "DynamicHelp.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "NotedFailures.h"
#include "OperationLog.h"
#include "OptionPageCheckout.h"
#include "OptionPageHouse.h"
#include "OptionPageOperator.h"
#include "OptionPageOther.h"
#include "OptionPageParts.h"
#include "OptionPagePayLevel.h"
#include "OptionPageWare.h"
#include "OptionRules.h"
#include "RightCheck.h"
#include "Rights.h"
#include "SettingsQueries.h"
#include "SingleInstance.h"
#include "SystemInfo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

using namespace OptionPageParts;

// ---- Showing ----------------------------------------------------------------

frmOption *frmOption::ShowMe(int tab, QWidget *parent)
{
    // The factory builds and loads the window; the second lambda runs with the window to pick the
    // tab.
    return SingleInstance::show<frmOption>(
        [parent] {
            auto *w = new frmOption(parent);
            w->Init();
            return w;
        },
        [tab](frmOption *w) {
            // A tab outside 0 to count-1, e.g. -1 or 6, leaves the current tab.
            if (tab >= 0 && tab < w->ctbThis->count())
                w->ctbThis->setCurrentIndex(tab);
        });
}

frmOption *frmOption::instance()
{
    return SingleInstance::instance<frmOption>();
}

void frmOption::setPrinterSource(std::function<QStringList()> source)
{
    OptionPageOther::setPrinterSource(std::move(source));
}

frmOption::~frmOption() = default;

frmOption::frmOption(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("营业设置"));
    // Closing destroys the window, so the next ShowMe builds and loads a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *root = new QVBoxLayout(this);
    ctbThis = new QTabWidget(this);
    ctbThis->setObjectName(QStringLiteral("ctbThis"));
    root->addWidget(ctbThis);
    payLevelPage = new OptionPagePayLevel(ctbThis);
    housePage = new OptionPageHouse(ctbThis);
    warePage = new OptionPageWare(ctbThis);
    operatorPage = new OptionPageOperator(ctbThis);
    checkoutPage = new OptionPageCheckout(ctbThis);
    otherPage = new OptionPageOther(ctbThis);
    const std::pair<QWidget *, QString> pages[] = {
        {payLevelPage, QStringLiteral("计费标准")}, {housePage, QStringLiteral("包厢桌号")},
        {warePage, QStringLiteral("商品服务")},     {operatorPage, QStringLiteral("操作员权限")},
        {checkoutPage, QStringLiteral("操作设置")}, {otherPage, QStringLiteral("其它设置")}};
    // The six pages get the object names ctbThisPage_0 to ctbThisPage_5 in tab order.
    for (int i = 0; i < 6; ++i) {
        pages[i].first->setObjectName(QStringLiteral("ctbThisPage_%1").arg(i));
        ctbThis->addTab(pages[i].first, pages[i].second);
    }
    // Only the 其它设置 page has save and cancel signals; the other pages are not wired here.
    connect(otherPage, &OptionPageOther::saveClicked, this, &frmOption::SaveOption);
    connect(otherPage, &OptionPageOther::cancelClicked, this, &QWidget::close);
    // Under every tab, since only 其它设置 has 确认/取消 of its own.
    cmdClose = FormParts::button(this, QStringLiteral("cmdClose"), QStringLiteral("关闭"));
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(cmdClose);
    root->addLayout(closeRow);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    resize(920, 640);
}

void frmOption::keyPressEvent(QKeyEvent *event)
{
    // A window, not a dialog: Escape closes it as it closes the dialogs.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmOption::LoadHouseList()
{
    housePage->LoadHouseList();
}

void frmOption::LoadWareList(const QString &wareTypeID)
{
    warePage->LoadWareList(wareTypeID);
}

// ---- Loading ----------------------------------------------------------------

void frmOption::Init()
{
    ErrorTrap::run(QStringLiteral("Init"), FormName, [this] {
        FormHelpers::SetFormIcon(this);
        LoadOption();
        DynamicHelp::ShowHelp(FormName);
    });
}

// Each page's stored values first, then the lists; a failing step is
// skipped and the next one runs. What could not be read is told in one box
// once the window is filled.
void frmOption::LoadOption()
{
    NotedFailures::Gathering reads;
    // These three page loads run directly; each list load after them goes through step.
    otherPage->load();
    payLevelPage->load();
    checkoutPage->load();
    step([this] { housePage->LoadHouseAssortList(); });
    step([this] { housePage->LoadHouseList(); });
    step([this] { warePage->LoadWareTypeList(); });
    step([this] { warePage->LoadWareList(QString()); });
    step([this] { payLevelPage->LoadPayLevelList(); });
    step([this] { operatorPage->LoadOperatorList(); });
    ErrorTrap::showNotedFailures();
}

// ---- Saving -----------------------------------------------------------------

namespace {

// How a save that failed is told, after the rollback: a refusal (the
// warehouse switch refused) as it is; the venue row that could not be read
// (the read's box, then this); any other error by its description.
Failure saveFailure(const Failure &e)
{
    // A refusal is shown as it is; a failed read of the venue row is reported after the read's own
    // message.
    if (e.isRefusal())
        return e;
    if (e.isRead())
        return Failure::refusal(QStringLiteral("单位信息不能读取"), Failure::Icon::Critical).after(e);
    return Failure::refusal(e.description(), Failure::Icon::Critical);
}

} // namespace

void frmOption::SaveOption()
{
    // A missing right or a bad print entry returns before anything is written or logged.
    if (!RightCheck::CheckPuissance(Rights::OtherSettings))
        return;
    if (!otherPage->CheckPrintInput())
        return;

    const SettingsQueries::OtherSettings v = otherPage->values();
    // The save receives what the page loaded besides the current values, so it can tell a change
    // made here from one made elsewhere.
    if (const Result<void> saved = SettingsQueries::saveOtherSettings(v, otherPage->loaded(), otherPage->loadedVenue());
        !saved) {
        ErrorTrap::show(saveFailure(saved.failure()), this);
        // Only a refusal makes the page show what changed elsewhere; either way the failure is
        // logged and the window stays open.
        if (saved.failure().isRefusal())
            otherPage->showChangedElsewhere();
        OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, Module, QStringLiteral("其它设置"),
                               OperationLog::LogChange, false, QString());
        return;
    }

    // Runs only after the database save succeeded: the page keeps the saved values, then writes
    // its settings kept outside the database, before the log and close.
    otherPage->keepSaved();
    otherPage->saveOutsideDatabase();

    OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, Module, QStringLiteral("其它设置"),
                           OperationLog::LogChange, true, QString());
    close();
}
