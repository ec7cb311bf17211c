/*
 * Lists the card top-ups of a chosen period and totals their received and credited amounts. The
 * constructor builds the window on PeriodFrame with a 充值 band button, two total labels and a
 * seven-column list. FindData resets the totals and rows, reads the period's top-ups through
 * MemberQueries and fills the list, while two FigureTotal accumulators add each row's amounts. The
 * 充值 button checks the CardTopUp right, then opens a frmChongzhi and calls Add with an empty code,
 * so the member is typed in the dialog. The two ShowMe overloads hand creation to
 * PeriodFrame::Show or SingleInstance::show.
 */
#include "frmChongzhiList.h"
#include "Money.h"
#include "RecordSet.h"
#include "ScreenFit.h"
#include "StoredFigure.h"

#include "ErrorTrap.h"
#include "FigureCells.h"
#include "FigureTotal.h"
#include "ListView.h"
#include "MemberQueries.h"
#include "RightCheck.h"
#include "Rights.h"
#include "frmChongzhi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Settings for the period window: its name and title, direct Excel export, a title band, and not
// opened maximised.
PeriodFrame::Frame historyFrame()
{
    PeriodFrame::Frame s;
    s.name = QStringLiteral("frmChongzhiList");
    s.title = QStringLiteral("储值卡充值记录");
    s.exportKind = PeriodFrame::Export::ExcelDirect;
    s.titleBand = true;
    s.maximised = false;
    return s;
}

// "MM-dd HH:mm" of a stored time, sliced from its text.
QString shortTime(const QVariant &stored)
{
    QString t = stored.toString();
    // Text laid out as yyyy-MM-dd HH:mm... is sliced directly; anything shorter than 16
    // characters, or without '-' at index 4, is parsed with fromDbText instead.
    if (t.size() < 16 || t.at(4) != QLatin1Char('-')) {
        const QDateTime dt = fromDbText(t);
        // An unparseable time yields an empty string rather than raw text in the cell.
        return dt.isValid() ? dt.toString(QStringLiteral("MM-dd HH:mm")) : QString();
    }
    // Characters 5 to 15 of yyyy-MM-dd HH:mm:ss are exactly the 11 characters MM-dd HH:mm.
    return t.mid(5, 11);
}

} // namespace

frmChongzhiList::frmChongzhiList(QWidget *parent) : PeriodFrame(historyFrame(), parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    cmdChongzhi = new QPushButton(QStringLiteral("充值"));
    cmdChongzhi->setObjectName(QStringLiteral("cmdChongzhi"));
    addBandButton(cmdChongzhi);

    auto *totals = new QHBoxLayout;
    txtFactPay = addTotalBox(totals, QStringLiteral("实收金额"), QStringLiteral("txtFactPay"));
    txtThisMemoney = addTotalBox(totals, QStringLiteral("充值金额"), QStringLiteral("txtThisMemoney"));
    totals->addStretch(1);
    body()->addLayout(totals);

    lvwThis = new ListView(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    const char *const captions[] = {"充值时间", "会员编号", "会员姓名", "实收金额", "充值金额", "操作员", "备注说明"};
    const char *const keys[] = {"OperatorTime", "MemberCode",   "membername", "factpay",
                                "thismemoney",  "operatorname", "Description"};
    // Seven columns, 1600 twips each; the keys and captions arrays, the showFields list and the
    // values passed to addRow must all keep the same count and order.
    for (int i = 0; i < 7; ++i)
        lvwThis->addColumnTwips(QString::fromLatin1(keys[i]), QString::fromUtf8(captions[i]), 1600);
    // The rows hold the time and the amounts; whole yuan are shown.
    const ListCellFormat yuan = FigureCells::cell([](Money m) { return m.toString(0); });
    // Only the time column (through shortTime) and the two amount columns (whole yuan) get a
    // formatter; the other cells are shown as read.
    lvwThis->showFields({shortTime, {}, {}, yuan, yuan, {}, {}});
    prepareList(lvwThis, true);
    body()->addWidget(lvwThis, 1);
    txtFactPay->setText(QStringLiteral("0"));
    txtThisMemoney->setText(QStringLiteral("0"));

    connect(cmdChongzhi, &QPushButton::clicked, this, [this] {
        // The right is checked on each click, so no dialog opens without it.
        if (!RightCheck::CheckPuissance(Rights::CardTopUp))
            return;
        // The dialog lives on the stack, so it exists only until Add returns.
        frmChongzhi topUp(this);
        topUp.Add(QString());
    });
    resize(1180, 560);
    ScreenFit::clampToScreen(this);
}

frmChongzhiList *frmChongzhiList::ShowMe(int period, QWidget *parent)
{
    return PeriodFrame::Show<frmChongzhiList>(period, parent);
}

frmChongzhiList *frmChongzhiList::ShowMe(QWidget *parent)
{
    return SingleInstance::show<frmChongzhiList>([parent] { return new frmChongzhiList(parent); });
}

void frmChongzhiList::FindData()
{
    // Totals and rows are cleared before the read, so a failed read leaves an empty list with zero
    // totals instead of the previous period's figures.
    txtFactPay->setText(QStringLiteral("0"));
    txtThisMemoney->setText(QStringLiteral("0"));
    lvwThis->clearItems();
    RecordSet rs;
    if (!ErrorTrap::runRead(
            [&] { rs = MemberQueries::topUpHistory(periodCondition(QStringLiteral("chongzhi.OperatorTime"))); }))
        return;
    // Column positions are looked up once by name, so the loop reads each cell by index.
    const int id = rs.fieldIndex(QStringLiteral("chongzhiid"));
    const int time = rs.fieldIndex(QStringLiteral("OperatorTime"));
    const int code = rs.fieldIndex(QStringLiteral("MemberCode"));
    const int name = rs.fieldIndex(QStringLiteral("membername"));
    const int factpay = rs.fieldIndex(QStringLiteral("factpay"));
    const int credited = rs.fieldIndex(QStringLiteral("thismemoney"));
    const int op = rs.fieldIndex(QStringLiteral("operatorname"));
    const int desc = rs.fieldIndex(QStringLiteral("Description"));
    // Each amount through the one reader: a damaged one shows the mark in
    // its row, and its total names the row instead of leaving it out.
    FigureTotal received;
    FigureTotal toCard;
    lvwThis->beginUpdate();
    for (qint64 row = 0; row < rs.recordCount(); ++row) {
        const QVariant when = rs.valueAt(int(row), time);
        const QVariant member = rs.valueAt(int(row), code);
        // The row's label is built from the short time and the member code, giving text of the
        // form "MM-dd HH:mm 会员 <code> 充值".
        const auto rowName = [&] { return QStringLiteral("%1 会员 %2 充值").arg(shortTime(when), member.toString()); };
        const StoredFigure f = received.add(rs.valueAt(int(row), factpay), rowName, "实收金额");
        const StoredFigure c = toCard.add(rs.valueAt(int(row), credited), rowName, "充值金额");
        // Each row's key is "K" plus its chongzhiid, so id 42 becomes "K42".
        lvwThis->addRow({when, member, rs.valueAt(int(row), name), FigureCells::value(f), FigureCells::value(c),
                         rs.valueAt(int(row), op), rs.valueAt(int(row), desc)},
                        QStringLiteral("K") + rs.valueAt(int(row), id).toString());
    }
    lvwThis->endUpdate();
    const auto whole = [](Money m) { return m.toString(0); };
    // Both totals use the same whole-yuan formatting as the amount cells.
    txtFactPay->setText(received.text(whole));
    txtThisMemoney->setText(toCard.text(whole));
}
