/*
 * Builds the stored-value card top-up editor on EditorBase: the member code, the read-only name
 * and balance, the received and credited amounts, a remark and a print option. A member is chosen
 * through lookup, which keeps the found code and name in m_code and m_name. CheckData looks the
 * member up again when the code box was changed without Enter, then checks both amounts with
 * Money::readEntry. storeData sends the top-up to MemberCards::addTopUp and copies the figures the
 * save returned into the m_saved… fields. afterStore's receipt prints those figures, not what the
 * boxes show.
 */
#include "frmChongzhi.h"

#include "AppState.h"
#include "Clock.h"
#include "DbError.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "MemberCards.h"
#include "Money.h"
#include "NotedFailures.h"
#include "Printers.h"
#include "Report.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "Utils.h"
#include "mdThisPrint.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmChongzhi::frmChongzhi(QWidget *parent) : EditorBase(parent)
{
    setObjectName(QStringLiteral("frmChongzhi"));
    setWindowTitle(QStringLiteral("储值卡充值"));
    // Nobody left to top up: a plain box, and the dialog closes.
    setVanishedIcon(Failure::Icon::None);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    txtMemberCode = FormParts::lineEdit(this, QStringLiteral("txtMemberCode"), 10);
    txtMemberName = FormParts::lineEdit(this, QStringLiteral("txtMemberName"), 0);
    txtchongzhi = FormParts::lineEdit(this, QStringLiteral("txtchongzhi"), 0);
    // Name and balance are display boxes filled by lookup; the tab order below skips them.
    for (QLineEdit *shown : {txtMemberName, txtchongzhi}) {
        shown->setReadOnly(true);
        shown->setEnabled(false);
    }
    txtFactPay = FormParts::lineEdit(this, QStringLiteral("txtFactPay"), 10);
    txtThisMemoney = FormParts::lineEdit(this, QStringLiteral("txtThisMemoney"), 10);
    txtDesc = FormParts::lineEdit(this, QStringLiteral("txtDesc"), 10);
    chkPrint = new QCheckBox(QStringLiteral("打印单据"), this);
    chkPrint->setObjectName(QStringLiteral("chkPrint"));
    cmdSave = FormParts::button(this, QStringLiteral("cmdSave"), QStringLiteral("保存"));
    cmdCancel = FormParts::button(this, QStringLiteral("cmdCancel"), QStringLiteral("取消"));

    auto *band = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(FormHelpers::GetControlPicture(objectName(), QStringLiteral("picTitle"), QStringLiteral("1"))
                           .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *title = new QLabel(QStringLiteral("会员储值卡充值"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    band->addWidget(picture);
    band->addWidget(title, 1);

    auto *grid = new QGridLayout;
    int row = 0;
    for (auto [label, field] : std::initializer_list<std::pair<const char *, QWidget *>>{{"会员编号", txtMemberCode},
                                                                                         {"会员姓名", txtMemberName},
                                                                                         {"储卡余额", txtchongzhi},
                                                                                         {"实收金额", txtFactPay},
                                                                                         {"充值金额", txtThisMemoney},
                                                                                         {"备注说明", txtDesc}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(chkPrint, row, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(band);
    top->addLayout(grid);
    top->addLayout(buttons);

    // The tab order puts 打印单据 between the credited amount and the remark.
    setTabOrder(txtMemberCode, txtFactPay);
    setTabOrder(txtFactPay, txtThisMemoney);
    setTabOrder(txtThisMemoney, chkPrint);
    setTabOrder(chkPrint, txtDesc);
    setTabOrder(txtDesc, cmdSave);
    setTabOrder(cmdSave, cmdCancel);

    connectButtons(cmdSave, cmdCancel);
    // Only Enter in the code box looks the member up; leaving the box by Tab does not, and
    // CheckData makes up for that.
    connect(txtMemberCode, &QLineEdit::returnPressed, this, &frmChongzhi::lookupMember);
    for (QLineEdit *e : {txtFactPay, txtThisMemoney, txtDesc})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // Once left, an amount shows the figure 保存 takes (600.555 shows
    // 600.56, "1,100" 1100); what a save refuses stays as typed.
    for (QLineEdit *e : {txtFactPay, txtThisMemoney})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            Money amount;
            if (Money::readEntry(e->text(), amount) == Money::Read::Ok)
                e->setText(amount.toFen().toCompactString(2));
        });
    FormHelpers::enterMovesOn({chkPrint});
    // The size is fixed at the layout's natural size, widened to at least 340 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

bool frmChongzhi::Add(const QString &memberCode)
{
    // The code is kept before EditorBase::Add, because initEditor reads m_passedCode back.
    m_passedCode = memberCode;
    return EditorBase::Add();
}

void frmChongzhi::initEditor()
{
    FormHelpers::SetFormIcon(this);
    m_code.clear();
    txtMemberCode->setText(m_passedCode);
    // A passed code locks the code box; with no code passed, the cashier types one.
    txtMemberCode->setReadOnly(!m_passedCode.isEmpty());
    chkPrint->setChecked(SystemInfo::SetupValue().PrintChongzhi);
    for (QLineEdit *e : {txtMemberName, txtchongzhi, txtFactPay, txtThisMemoney, txtDesc})
        e->clear();
    if (!m_passedCode.isEmpty()) {
        // m_code was just cleared, so lookup takes the passed code from the box.
        lookup();
        // The locked box shows no code that cannot be topped up.
        if (m_code.isEmpty())
            txtMemberCode->clear();
    }
    if (m_code.isEmpty()) {
        txtMemberCode->setFocus();
    } else {
        txtFactPay->setFocus();
        txtFactPay->selectAll();
    }
}

void frmChongzhi::lookupMember()
{
    // Clearing m_code makes lookup use the code typed in the box instead of the member chosen
    // before.
    m_code.clear();
    lookup();
}

void frmChongzhi::lookup(bool keepAmounts)
{
    // With keepAmounts, the typed amounts and the remark survive. Name and balance are always
    // cleared first, so a refused lookup leaves them empty.
    for (QLineEdit *e : {txtMemberName, txtchongzhi, txtFactPay, txtThisMemoney, txtDesc})
        if (!keepAmounts || e == txtMemberName || e == txtchongzhi)
            e->clear();
    // m_code, when set, takes priority over the box. It is cleared at once, so any refusal below
    // leaves no member chosen.
    const QString code = m_code.isEmpty() ? txtMemberCode->text() : m_code;
    m_code.clear();
    MemberCards::Member member;
    NotedFailures::Collector reads;
    try {
        member = MemberCards::read(code);
    } catch (const Failure::Raised &e) {
        // Only database failures are handled here; any other Failure::Raised goes on to the
        // caller.
        if (!DbError::isDatabase(e))
            throw;
        // Only the query's own box tells it; no member is chosen.
        ErrorTrap::showNotedFailures();
        FormHelpers::SelectControl(txtMemberCode);
        return;
    }
    if (!member.found) {
        ErrorTrap::show(Failure::refusal(QStringLiteral("没找到这个会员！请检查您输入的会员编号是否正确！"))
                            .focusOn(txtMemberCode));
        return;
    }
    if (member.state == MemberCards::Stopped) {
        ErrorTrap::show(Failure::refusal(MemberCards::TopUpStoppedText).focusOn(txtMemberCode));
        return;
    }
    // m_code and m_name are set only after the found and stopped checks pass; storeData credits
    // this code and the receipt prints this name.
    m_code = member.code;
    m_name = member.name;
    txtMemberCode->setText(member.code);
    txtMemberName->setText(member.name);
    // A balance stored as no number shows so; the save refuses to touch it.
    txtchongzhi->setText(member.balanceDamaged ? StoredFigure::mark() : member.balance.toString(0));
}

bool frmChongzhi::CheckData()
{
    // A code typed over the chosen member without Enter: the top-up goes to
    // the code shown, looked up now, never to the member chosen before.
    if (!m_code.isEmpty() && txtMemberCode->text() != m_code) {
        m_code.clear();
        lookup(true);
        if (m_code.isEmpty())
            return false;
    }
    if (m_code.isEmpty())
        return failCheck(txtMemberCode, QStringLiteral("请输入正确的会员编号！"));
    // The amount boxes take the focus with the typed text as it stands.
    const auto amountRefused = [this](QLineEdit *box, const QString &notNumber) {
        Money m;
        const Money::Read read = Money::readEntry(box->text(), m);
        if (read == Money::Read::Ok)
            return false;
        // A NotNumber result gets the box's own prompt; any other refusal gets the common range
        // text.
        showFailure(Failure::refusal(read == Money::Read::NotNumber ? notNumber : Money::entryRangeText(),
                                     Failure::Icon::Information)
                        .focusOn(box)
                        .unselected());
        return true;
    };
    if (amountRefused(txtFactPay, QStringLiteral("请输入实收金额！")))
        return false;
    if (amountRefused(txtThisMemoney, QStringLiteral("请输入充值金额！")))
        return false;
    return true;
}

Result<QString> frmChongzhi::storeData()
{
    MemberCards::TopUp topUp;
    topUp.code = m_code;
    // Both read through the box's range in CheckData.
    Money::readEntry(txtThisMemoney->text(), topUp.credited);
    Money::readEntry(txtFactPay->text(), topUp.received);
    topUp.description = txtDesc->text();
    topUp.operatorName = AppState::ThisOperatorName;
    topUp.time = Clock::now();
    // A failed save returns its failure unchanged, and none of the m_saved… fields is touched.
    const Result<MemberCards::TopUpDone> toppedUp = MemberCards::addTopUp(topUp);
    if (!toppedUp)
        return toppedUp.failure();
    const MemberCards::TopUpDone &done = *toppedUp;
    if (done.topUpID.isEmpty())
        return QString(); // nobody left to top up: the dialog closes
    // The receipt prints what was stored, the balance as the save left it.
    m_newBalance = done.balance;
    m_savedTime = topUp.time;
    m_savedCode = m_code;
    m_savedName = m_name;
    // The received and credited figures come from the save's result, not from the boxes.
    m_savedReceived = done.received;
    m_savedCredited = done.credited;
    return done.topUpID;
}

QString frmChongzhi::vanishedText() const
{
    return QStringLiteral("充值失败，没找个此会员的资料！请核对此会员数据是否已被清除！");
}

void frmChongzhi::afterStore()
{
    // The receipt prints only when 打印单据 is ticked; initEditor sets its starting state from
    // SetupValue().PrintChongzhi.
    if (chkPrint->isChecked())
        PrintReceipt();
}

void frmChongzhi::PrintReceipt()
{
    // A receipt that fails is told once the printer is back; the top-up stays.
    const Result<void> printed = attempt([this] {
        const QString s4 = QStringLiteral("Section4");
        const QString s2 = QStringLiteral("Section2");
        Report report = Report::load(QStringLiteral("DRChongzhi"));
        // The report is filled from ReportData, and the label captions below are set on its
        // Section4 and Section2.
        report.setDataSource(ReportData());
        report.setLabelCaption(s4, QStringLiteral("lblCompanyName"), SystemInfo::ThisCompanyName);
        report.setLabelCaption(s4, QStringLiteral("lblAddress"), SystemInfo::ThisCompanyAddress);
        report.setLabelCaption(s4, QStringLiteral("lblPhone"), SystemInfo::ThisCompanyPhone);
        report.setLabelCaption(s2, QStringLiteral("lblOperatorTime"),
                               m_savedTime.toString(QStringLiteral("yyyy-MM-dd  HH:mm")));
        report.setLabelCaption(s2, QStringLiteral("lblOperatorName"), AppState::ThisOperatorName);
        report.setLabelCaption(s2, QStringLiteral("lblFactPay"), m_savedReceived.toGroupedString(2));
        report.setLabelCaption(s2, QStringLiteral("lblThisMemoney"), m_savedCredited.toGroupedString(2));
        report.setLabelCaption(s2, QStringLiteral("lblChongzhi"), m_newBalance.toGroupedString(2));
        // The member credited, whatever the boxes show by now.
        report.setLabelCaption(s2, QStringLiteral("lblMemberName"), m_savedName);
        report.setLabelCaption(s2, QStringLiteral("lblMemberCode"), m_savedCode);
        Printers::print({report, QString(), 1});
    });
    // The box names the receipt and appends the failure's description after it, and it shows no
    // icon.
    if (!printed)
        ErrorTrap::show(
            Failure::refusal(mdThisPrint::savedNotPrintedText(QStringLiteral("充值已完成"),
                                                              mdThisPrint::TopUpReceiptName + QStringLiteral("：")
                                                                  + printed.failure().description()),
                             Failure::Icon::None));
}
