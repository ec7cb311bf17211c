/*
 * Reconciles the current cashier's unreconciled room bills and counter sales. LoadData lists them
 * on two tabs and totals their paid, cash and coupon amounts. cmdOK_Click then marks every listed
 * row as checked and records one reconciliation of the paid total in a single transaction. The ids
 * kept by LoadData are what cmdOK_Click marks, so the two must run in that order, and a count of
 * marked rows that falls short reloads the lists. A damaged stored figure blanks all three totals
 * and blocks the reconciliation.
 */
#include "frmCheckForm.h"

#include "AppState.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbValues.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FigureCells.h"
#include "FigureTotal.h"
#include "FormControl.h"
#include "FormHelpers.h"
#include "ListExport.h"
#include "ListView.h"
#include "Money.h"
#include "PeriodFrame.h"
#include "ReportCells.h"
#include "ReportQueries.h"
#include "StoredFigure.h"
#include "Utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ReportCells;

namespace {

// The second line of each error box shown when the reconciliation does not go through.
const QString CheckFailed = QStringLiteral("对帐时出错，请稍后再试！");

// The closing-time columns of the two lists.
constexpr int BillCloseColumn = 2;
constexpr int SaleCloseColumn = 1;

// A list of one day's bills shows the time of day; one spanning several
// days shows the date too ("12-14 23:50").
void showCloseDay(ListView *list, int column, bool severalDays)
{
    // Sets the format of just that one column. For example, one bill closed at 23:50 and another
    // at 00:10 the next day need the date to tell them apart.
    list->setColumnFormat(column, column, severalDays ? minuteCell : clockCell);
}

} // namespace

// The argument is not used; the result is true only when a reconciliation was recorded.
bool frmCheckForm::Edit(const QString &)
{
    frmCheckForm w;
    w.LoadData();
    Dialogs::execModal(&w);
    return w.m_result;
}

frmCheckForm::frmCheckForm(QWidget *parent) : ListWindowBase(parent)
{
    setObjectName(QStringLiteral("frmCheckForm"));
    setWindowTitle(QStringLiteral("收银员对帐"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    FormHelpers::SetFormIcon(this);

    auto *v = new QVBoxLayout(this);
    auto *band = new QGridLayout;
    // Each total is a caption and a read-only box that takes no focus, laid out in pairs of grid
    // columns: total n sits at columns 2n and 2n+1.
    auto field = [&](int col, const QString &caption, const char *name, bool right) {
        band->addWidget(new QLabel(caption, this), 0, 2 * col);
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        if (right)
            box->setAlignment(Qt::AlignRight);
        band->addWidget(box, 0, 2 * col + 1);
        return box;
    };
    txtShouyin = field(0, QStringLiteral("收银员"), "txtShouyin", false);
    txtFactPay = field(1, QStringLiteral("实收合计"), "txtFactPay", true);
    txtCashPay = field(2, QStringLiteral("实收现金"), "txtCashPay", true);
    txtFreePay = field(3, QStringLiteral("赠券合计"), "txtFreePay", true);
    v->addLayout(band);

    ctbThis = new QTabWidget(this);
    ctbThis->setObjectName(QStringLiteral("ctbThis"));
    lvwExpense = new ListView;
    lvwExpense->setObjectName(QStringLiteral("lvwExpense"));
    PeriodFrame::addColumns(lvwExpense,
                            {{"ExpenseID", "消费单号", 1800},
                             {"markerCode", "手工单号", 1440},
                             {"CloseTime", "结帐时间", 1500},
                             {"factpay", "实收合计", 1800},
                             {"CashPay", "实收现金", 1440},
                             {"freepay", "赠券支付", 1440}});
    lvwExpense->showFields({plainCell, plainCell, clockCell, fixed2Cell, fixed2Cell, fixed2Cell});
    lvwExpense->setKeyField(0, QStringLiteral("K"));
    addList(lvwExpense);
    ctbThis->addTab(lvwExpense, QStringLiteral("包厢情况"));
    lvwOutsale = new ListView;
    lvwOutsale->setObjectName(QStringLiteral("lvwOutsale"));
    PeriodFrame::addColumns(lvwOutsale,
                            {{"ExpenseID", "消费单号", 1800},
                             {"CloseTime", "结帐时间", 1500},
                             {"factpay", "实收合计", 1800},
                             {"CashPay", "实收现金", 1440}});
    lvwOutsale->showFields({plainCell, clockCell, fixed2Cell, fixed2Cell});
    lvwOutsale->setKeyField(0, QStringLiteral("K"));
    addList(lvwOutsale);
    // Both lists start with an ascending arrow on the id column.
    for (ListView *list : {lvwExpense, lvwOutsale})
        list->setHeaderArrow(0, QStringLiteral("Ascending"));
    ctbThis->addTab(lvwOutsale, QStringLiteral("外卖情况"));
    v->addWidget(ctbThis, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("对帐"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("关闭"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // 关闭 and Esc close without writing.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_result = false;
        reject();
    });
    // The fixed size is given in twips and converted to pixels.
    setFixedSize(Twips::twipsToPixels(10200), Twips::twipsToPixels(6600));
}

ListView *frmCheckForm::exportList() const
{
    // Tab 1 is the sales tab; any other index exports the bills.
    return ctbThis->currentIndex() == 1 ? lvwOutsale : lvwExpense;
}

void frmCheckForm::LoadData()
{
    ErrorTrap::run(QStringLiteral("LoadData"), objectName(), [this] {
        // The cashier is taken at load time, and cmdOK_Click marks rows under this name.
        m_cashier = AppState::ThisOperatorName;
        txtShouyin->setText(m_cashier);
        txtFactPay->clear();
        lvwExpense->clearItems();
        lvwOutsale->clearItems();
        // The ids and damage of an earlier load are dropped, so a reload after a refused
        // reconciliation starts afresh.
        m_bills.clear();
        m_sales.clear();
        m_damaged.reset();
        // The three totals run over both lists: the paid and cash totals add the counter sales to
        // the bills, and the coupon total covers the bills only.
        FigureTotal fact, cash, coupon;
        // A row's money as the list holds it: the Money, or the mark.
        const auto cell = [](const StoredFigure &f) { return FigureCells::value(f); };
        // The days each list's closing times fall on: the time of day alone
        // names a bill only while they are all of one day.
        QSet<QDate> billDays;
        QSet<QDate> saleDays;
        lvwExpense->beginUpdate();
        bool ok = ErrorTrap::runRead([&] {
            ReportQueries::uncheckedBills(m_cashier, [&](const QSqlQuery &q) {
                using namespace ReportQueries;
                const QString id = q.value(CbExpenseID).toString();
                const auto row = [&] { return QStringLiteral("消费单 ") + id; };
                // Each add returns the figure it read, money or damaged; the row lambda supplies
                // the bill's name for a damaged figure.
                const StoredFigure f = fact.add(q.value(CbFactPay), row, "实收合计");
                const StoredFigure c = cash.add(q.value(CbCashPay), row, "实收现金");
                const StoredFigure p = coupon.add(q.value(CbFreePay), row, "赠券支付");
                lvwExpense->addRow({id, q.value(CbMarkerCode), q.value(CbCloseTime), cell(f), cell(c), cell(p)});
                // CloseTime comes back as database text and is parsed here only for its date.
                billDays.insert(fromDbText(q.value(CbCloseTime).toString()).date());
                m_bills << id;
            });
        });
        lvwExpense->endUpdate();
        showCloseDay(lvwExpense, BillCloseColumn, billDays.size() > 1);
        // One damaged figure leaves no total: each says which row to mend.
        const auto showTotals = [&] {
            // Every total takes the damage of all three totals, so a damaged coupon figure alone
            // still blanks the paid total that cmdOK_Click checks.
            for (FigureTotal *t : {&fact, &cash, &coupon})
                for (const FigureTotal *other : {&fact, &cash, &coupon})
                    t->takeDamage(*other);
            txtFactPay->setText(fact.text(fixed2));
            txtCashPay->setText(cash.text(fixed2));
            txtFreePay->setText(coupon.text(fixed2));
            // Only the paid total and its failure are kept for the reconciliation record.
            m_factPay = fact.value();
            m_damaged = fact.failure();
        };
        // Calling it after the bills means that if the sales query fails, the bill totals are
        // already on screen; it runs again once the sales are in.
        showTotals();
        // A failed read is thrown into ErrorTrap::run as a general error; the rows read so far
        // stay listed.
        if (!ok)
            throw Failure::Raised(Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("查询没有结果")));

        lvwOutsale->beginUpdate();
        ok = ErrorTrap::runRead([&] {
            ReportQueries::uncheckedSales(m_cashier, [&](const QSqlQuery &q) {
                using namespace ReportQueries;
                const QString id = q.value(CsExpenseID).toString();
                const auto row = [&] { return QStringLiteral("外卖单 ") + id; };
                const StoredFigure f = fact.add(q.value(CsFactPay), row, "实收合计");
                const StoredFigure c = cash.add(q.value(CsCashPay), row, "实收现金");
                lvwOutsale->addRow({id, q.value(CsCloseTime), cell(f), cell(c)});
                saleDays.insert(fromDbText(q.value(CsCloseTime).toString()).date());
                m_sales << id;
            });
        });
        lvwOutsale->endUpdate();
        showCloseDay(lvwOutsale, SaleCloseColumn, saleDays.size() > 1);
        // Counter sales carry no coupon.
        showTotals();
        if (!ok)
            throw Failure::Raised(Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("查询没有结果")));
    });
    ListExport::FitLastColumn(lvwExpense);
    ListExport::FitLastColumn(lvwOutsale);
}

void frmCheckForm::cmdOK_Click()
{
    // Marks exactly the rows listed, each only while still unreconciled; a
    // row another station changed since leaves the whole reconciliation
    // undone rather than recording money that was not marked.
    // No reconciliation records a total made of a damaged figure.
    if (m_damaged) {
        m_result = false;
        ErrorTrap::show(*m_damaged, this);
        return;
    }
    // Done records the reconciliation and closes the dialog; Changed leaves the transaction
    // uncommitted and reloads; Failed keeps the lists and shows the error text.
    enum class Outcome { Done, Changed, Failed };
    Outcome outcome = Outcome::Done;
    QString failure;
    try {
        DbConnection::Transaction t;
        int marked = 0;
        // Each markChecked counts 1 when it marks its row. For example, 3 bills and 2 sales
        // listed, with one already reconciled by another station, give 4, not 5, and so
        // Outcome::Changed.
        for (const QString &id : m_bills)
            marked += ReportQueries::markChecked(false, id, m_cashier) ? 1 : 0;
        for (const QString &id : m_sales)
            marked += ReportQueries::markChecked(true, id, m_cashier) ? 1 : 0;
        if (marked != m_bills.size() + m_sales.size()) {
            outcome = Outcome::Changed;
        } else {
            // The record holds the paid total of the listed rows and the clock's current time, and
            // one commit covers it together with the marks.
            ReportQueries::addReconciliation(m_cashier, m_factPay, Clock::now());
            t.commit();
        }
    } catch (...) {
        outcome = Outcome::Failed;
        // The description of whatever was thrown becomes the first line of the error box.
        failure = Failure::caught().description();
    }
    // The transaction is over before any box shows.
    switch (outcome) {
    case Outcome::Done:
        m_result = true;
        Dialogs::information(QStringLiteral("完成对帐工作！"));
        accept();
        break;
    case Outcome::Changed:
        m_result = false;
        ErrorTrap::show(Failure::errorBox(QStringLiteral("帐单在列出之后已被改动"), CheckFailed), this);
        // Reloading lists the rows still unreconciled, so the next 对帐 marks the current set.
        LoadData();
        break;
    case Outcome::Failed:
        m_result = false;
        ErrorTrap::show(Failure::errorBox(failure, CheckFailed), this);
        break;
    }
}
