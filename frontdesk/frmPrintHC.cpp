/*
 * Builds the kitchen-ticket reprint window at fixed twip positions and fills its list from two
 * reads of PrintHCQueries::tickets: room-bill tickets first, then counter-sale ones, each row
 * tagged by kind. Searching reloads the whole list before filtering, so every search narrows a
 * fresh two-hour list rather than the rows a previous search kept. Reprint reads the selected
 * row's tag and its hidden batch code to choose the batch for mdThisPrint::PrintHC. It then shows
 * the station warnings and any thrown failure together in one box.
 */
#include "frmPrintHC.h"

#include "Clock.h"
#include "ErrorTrap.h"
#include "FormControl.h"
#include "FormHelpers.h"
#include "ListExport.h"
#include "ListView.h"
#include "NotedFailures.h"
#include "Period.h"
#include "PrintHCQueries.h"
#include "Printers.h"
#include "RecordSet.h"
#include "SingleInstance.h"
#include "Utils.h"
#include "mdThisPrint.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using Twips::twipsToPixels;

namespace {

// Each of the four values is converted from twips to pixels on its own; every geometry below is
// written in twips.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace

frmPrintHC *frmPrintHC::ShowMe(QWidget *parent)
{
    // The factory runs only when no window exists, and LoadList runs only there, so bringing an
    // open window forward keeps the list it has.
    return SingleInstance::show<frmPrintHC>([parent] {
        auto *window = new frmPrintHC(parent);
        window->LoadList();
        return window;
    });
}

frmPrintHC *frmPrintHC::instance()
{
    return SingleInstance::instance<frmPrintHC>();
}

frmPrintHC::frmPrintHC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintHC"));
    setWindowTitle(QStringLiteral("补打后厨单据"));
    // Closing, by 关闭, Esc or the title bar, deletes the window rather than hiding it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    FormHelpers::SetFormIcon(this);

    Label1 = new QLabel(QStringLiteral("票据号"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(210, 180, 735, 225));

    txtThis = new QLineEdit(this);
    txtThis->setObjectName(QStringLiteral("txtThis"));
    txtThis->setGeometry(twipsRect(990, 120, 2175, 315));

    Command1 = new QPushButton(QStringLiteral("查找"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(3240, 120, 915, 345));
    // None of the buttons is auto-default, so Enter never clicks one; keyPressEvent swallows Enter
    // everywhere except the search box.
    Command1->setAutoDefault(false);

    OKButton = new QPushButton(QStringLiteral("补打"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(twipsRect(4830, 120, 1065, 345));
    OKButton->setAutoDefault(false);

    CancelButton = new QPushButton(QStringLiteral("关闭"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(twipsRect(6030, 120, 1065, 345));
    CancelButton->setAutoDefault(false);

    lvwThis = new FieldList<Column>(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    lvwThis->setGeometry(twipsRect(120, 630, 6945, 3585));
    lvwThis->setClickSorts(false);
    lvwThis->clearSortArrows();
    lvwThis->addColumn(QStringLiteral("printNo"), QStringLiteral("后厨单号"), twipsToPixels(1800));
    lvwThis->addColumn(QStringLiteral("theCode"), QStringLiteral("包厢号"), twipsToPixels(1200));
    lvwThis->addColumn(QStringLiteral("ExpenseID"), QStringLiteral("账单号"), twipsToPixels(1800));
    lvwThis->addColumn(QStringLiteral("ExpenseTime"), QStringLiteral("消费时间"), twipsToPixels(1700));
    // The batch code gets width 0 and is hidden below; it is carried in each row only so that
    // reprint can name the batch.
    lvwThis->addColumn(QStringLiteral("thisCode"), QStringLiteral("本次消费号"), 0);
    // The rows hold the line's time; the day and minute are shown.
    lvwThis->showFields({{}, {}, {}, [](const QVariant &v) {
                             const QDateTime t = v.toDateTime();
                             return t.isValid() ? t.toString(QStringLiteral("dd日 HH:mm")) : QString();
                         }});
    lvwThis->setColumnHidden(Column::ThisCode, true);

    // Enter in the search box searches; it must not reach a default button.
    connect(txtThis, &QLineEdit::returnPressed, this, &frmPrintHC::FindSlip);
    connect(Command1, &QPushButton::clicked, this, &frmPrintHC::FindSlip);
    connect(OKButton, &QPushButton::clicked, this, &frmPrintHC::reprint);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);

    // The size is fixed first, so that centring on the primary screen's free area uses the final
    // rect.
    setFixedSize(twipsToPixels(7215), twipsToPixels(4395));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmPrintHC::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc goes through 关闭's own click, the same path as the button.
        CancelButton->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter outside the search box does nothing (no default button).
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmPrintHC::addTickets(bool isOutsale, const QDateTime &since)
{
    RecordSet rs;
    // A failed read adds no rows of this kind; rows of the other kind that were already added stay
    // in the list.
    if (!ErrorTrap::runRead([&] { rs = PrintHCQueries::tickets(isOutsale, since); }))
        return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QDateTime t = rs.dateTime(QStringLiteral("ExpenseTime"));
        const int row = lvwThis->addRow({rs.text(QStringLiteral("printNo")), rs.text(QStringLiteral("theCode")),
                                         rs.text(QStringLiteral("ExpenseID")), t.isValid() ? QVariant(t) : QVariant(),
                                         rs.text(QStringLiteral("thisCode"))});
        // Reprint reads this tag back: 1 marks a counter sale and 0 a room bill.
        lvwThis->setItemTag(row, isOutsale ? 1 : 0);
    }
}

void frmPrintHC::LoadList()
{
    // The list is cleared and both reads are filled inside one begin/end update pair.
    lvwThis->beginUpdate();
    lvwThis->clearItems();
    // Two hours back, cut to the minute.
    const QDateTime start = Period::toMinute(Clock::now().addSecs(-2 * 3600));
    addTickets(false, start);
    addTickets(true, start);
    lvwThis->endUpdate();
}

void frmPrintHC::FindSlip()
{
    // With an empty search box, only the reload takes effect.
    LoadList();
    const QString text = txtThis->text().trimmed();
    if (text.isEmpty())
        return;
    ListExport::FilterListView(lvwThis, text);
}

void frmPrintHC::reprint()
{
    const int row = lvwThis->selectedRow();
    if (row < 0) {
        ErrorTrap::show(Failure::refusal(QStringLiteral("请选择要补打的票据！")), this);
        return;
    }
    // The tag's text goes through Utils::val: 1 picks the counter-sale batch, and any other value
    // picks the room-bill batch.
    const bool isOutsale = Utils::val(lvwThis->itemTag(row).toString()) == 1;
    const QString thisCode = lvwThis->text(row, Column::ThisCode);
    std::vector<Failure> warnings;
    NotedFailures::Collector reads;
    std::exception_ptr error;
    try {
        // Whatever is thrown is kept instead of leaving this method, so the warnings collected up
        // to that point can still be shown with it.
        mdThisPrint::PrintHC(isOutsale ? mdThisPrint::Batch::counterSale(thisCode)
                                       : mdThisPrint::Batch::roomBill(thisCode),
                             true, warnings);
    } catch (...) {
        error = std::current_exception();
    }
    // The stations' warnings come before what stopped the reprint.
    if (error)
        ErrorTrap::show(Failure::caught(error).inContext(mdThisPrint::ExpenseThisErrorContext).after(warnings), this);
    else
        ErrorTrap::show(warnings, this);
}
