/*
 * Builds and runs the member list dialog: a name and code search over the members, the list of
 * matches, and two tabs with the selected card's top-ups and spending. The constructor lays out
 * the widgets, hides the management buttons in pick mode and wires each button; nothing is read
 * until 查询 runs LoadData. Clicking a row loads its top-ups through LoadChongzhi and empties the
 * spending tab, which LoadChongzhiExpense fills only when that tab is opened while empty. Add,
 * edit, delete and top-up check a right first and reload after success; pick mode keeps the chosen
 * code in m_result and accepts.
 */
#include "frmMemberList.h"
#include "Money.h"
#include "NewID.h"
#include "RecordSet.h"
#include "Result.h"
#include "ScreenFit.h"

#include "DataClearPrompts.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FigureCells.h"
#include "FormControl.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListExport.h"
#include "ListView.h"
#include "MemberCards.h"
#include "MemberQueries.h"
#include "RightCheck.h"
#include "Rights.h"
#include "frmChangePw.h"
#include "frmChongzhi.h"
#include "frmMember.h"
#include "frmSetupMember.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using RightCheck::CheckPuissance;

namespace {

// Every button of the dialog is made here, so each gets the same minimum width of 80.
QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    QPushButton *b = FormParts::button(parent, name, caption);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

void frmMemberList::ShowMe(QWidget *parent)
{
    // The dialog lives on the stack and is destroyed once the modal run returns.
    frmMemberList w(Manage, parent);
    Dialogs::execModal(&w);
}

QString frmMemberList::SelectMember(QWidget *parent)
{
    // The result is read after the modal run ends: only 确定 sets it and 关闭 clears it, so "" means
    // nothing was chosen.
    frmMemberList w(Pick, parent);
    Dialogs::execModal(&w);
    return w.result();
}

frmMemberList::frmMemberList(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("frmMemberList"));
    setWindowTitle(QStringLiteral("会员管理"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("会员姓名"), this));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    search->addWidget(txtName);
    search->addSpacing(12);
    search->addWidget(new QLabel(QStringLiteral("会员编号"), this));
    txtCode = new QLineEdit(this);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    search->addWidget(txtCode);
    cmdFind = makeButton(QStringLiteral("cmdFind"), QStringLiteral("查询"), this);
    search->addWidget(cmdFind);
    search->addStretch(1);

    lvwThis = new FieldList<Column>(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    struct Col
    {
        const char *key;
        const char *caption;
        double twips;
    };
    // Key, caption and width in twips (1440 to the inch); the order must match the Column enum,
    // the formatters passed to showFields and the values given to addRow in LoadData.
    static const Col cols[] = {{"MemberCode", "会员编号", 1440},
                               {"MemberName", "会员姓名", 1440},
                               {"State", "状态", 1000},
                               {"birthday", "生日", 1440},
                               {"Sex", "性别", 800},
                               {"chongzhi", "储值卡", 1440},
                               {"AddDate", "登记时间", 2000},
                               {"SetupName", "会员等级", 1440},
                               {"MemberValue", "积分", 1440},
                               {"sumValue", "累计消费", 1440},
                               {"Discount", "折扣比率", 1440}};
    // Keys are plain ASCII, while captions hold Chinese text and need the UTF-8 conversion.
    for (const Col &c : cols)
        lvwThis->addColumnTwips(QString::fromLatin1(c.key), QString::fromUtf8(c.caption), c.twips);

    ctbRecord = new QTabWidget(this);
    ctbRecord->setObjectName(QStringLiteral("ctbRecord"));
    lvwChongzhi = new ListView(ctbRecord);
    lvwChongzhi->setObjectName(QStringLiteral("lvwChongzhi"));
    lvwExpense = new ListView(ctbRecord);
    lvwExpense->setObjectName(QStringLiteral("lvwExpense"));
    ctbRecord->addTab(lvwChongzhi, QStringLiteral("储卡充值记录"));
    ctbRecord->addTab(lvwExpense, QStringLiteral("储卡消费记录"));

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(lvwThis);
    split->addWidget(ctbRecord);
    // The member list gets three fifths of the extra height and the record tabs two fifths;
    // neither pane can be collapsed away.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);

    auto *buttons = new QVBoxLayout;
    cmdAdd = makeButton(QStringLiteral("cmdAdd"), QStringLiteral("登记"), this);
    cmdEdit = makeButton(QStringLiteral("cmdEdit"), QStringLiteral("修改"), this);
    cmdDelete = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("删除"), this);
    cmdExport = makeButton(QStringLiteral("cmdExport"), QStringLiteral("导出"), this);
    cmdClearPw = makeButton(QStringLiteral("cmdClearPw"), QStringLiteral("清密"), this);
    cmdChangePw = makeButton(QStringLiteral("cmdChangePw"), QStringLiteral("改密"), this);
    cmdChongzhi = makeButton(QStringLiteral("cmdChongzhi"), QStringLiteral("充值"), this);
    cmdSetup = makeButton(QStringLiteral("cmdSetup"), QStringLiteral("设置"), this);
    cmdSetup->setToolTip(QStringLiteral("会员等级设置"));
    cmdOK = makeButton(QStringLiteral("cmdOK"), QStringLiteral("确定"), this);
    cmdClose = makeButton(QStringLiteral("cmdClose"), QStringLiteral("关闭"), this);
    for (QPushButton *b :
         {cmdAdd, cmdEdit, cmdDelete, cmdExport, cmdClearPw, cmdChangePw, cmdChongzhi, cmdSetup, cmdOK, cmdClose})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *body = new QHBoxLayout;
    body->addWidget(split, 1);
    body->addLayout(buttons);
    auto *top = new QVBoxLayout(this);
    top->addLayout(search);
    top->addLayout(body, 1);

    // Init: the mode decides the buttons; nothing is loaded until the search.
    const bool manage = m_mode == Manage;
    // In pick mode only 确定 and 关闭 remain, so nothing can be changed from a pick.
    for (QPushButton *b : {cmdAdd, cmdEdit, cmdDelete, cmdExport, cmdClearPw, cmdChangePw, cmdChongzhi, cmdSetup})
        b->setVisible(manage);
    cmdOK->setVisible(!manage);
    FormHelpers::SetFormIcon(this);
    FormHelpers::installEnterToNext(this);

    connect(cmdFind, &QPushButton::clicked, this, &frmMemberList::LoadData);
    connect(cmdAdd, &QPushButton::clicked, this, &frmMemberList::addMember);
    connect(cmdEdit, &QPushButton::clicked, this, &frmMemberList::editMember);
    connect(cmdDelete, &QPushButton::clicked, this, &frmMemberList::DeleteData);
    connect(cmdExport, &QPushButton::clicked, this, [this] { ListExport::ExportExcel(lvwThis); });
    connect(cmdClearPw, &QPushButton::clicked, this, &frmMemberList::clearPw);
    connect(cmdChangePw, &QPushButton::clicked, this, &frmMemberList::changePw);
    connect(cmdChongzhi, &QPushButton::clicked, this, &frmMemberList::topUp);
    connect(cmdSetup, &QPushButton::clicked, this, &frmMemberList::setupLevels);
    connect(cmdOK, &QPushButton::clicked, this, &frmMemberList::choose);
    // 关闭 answers "" to SelectMember whatever was selected.
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_result.clear();
        reject();
    });
    // A click loads the top-ups of the member now selected; the spending tab waits until it is
    // opened.
    connect(lvwThis, &ListView::clicked, this, [this] { LoadChongzhi(); });
    connect(ctbRecord, &QTabWidget::currentChanged, this, [this](int page) {
        // Page 1 is the spending tab: it is queried only when opened while still empty, so
        // switching tabs back and forth does not query again, and LoadChongzhi empties it for each
        // new member.
        if (page == 1 && lvwExpense->itemCount() == 0)
            LoadChongzhiExpense();
    });

    // Opens at 1060×640, is clamped by ScreenFit, then centred on the available area of the
    // dialog's screen.
    resize(1060, 640);
    ScreenFit::clampToScreen(this);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

QString frmMemberList::selectedCode() const
{
    const int row = lvwThis->selectedRow();
    // Row keys are "K" followed by the member code, set in LoadData; GetKeyID turns the key back
    // into the code every query here takes. No selection answers "", which each action treats as
    // nothing to do.
    return row < 0 ? QString() : NewID::GetKeyID(lvwThis->itemKey(row));
}

namespace {

// A stored date ("yyyy-MM-dd ...") re-written by slicing its text: the list
// may show 100,000 members, and parsing each date costs more than the query.
QString dateText(const QVariant &stored, bool chinese)
{
    if (stored.isNull())
        return QString();
    QString t = stored.toString();
    // Text of at least 10 characters with '-' at positions 4 and 7 is taken as already starting
    // with yyyy-MM-dd; anything else goes through fromDbText and is rewritten, and an unreadable
    // value shows empty.
    const bool plain = t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-');
    if (!plain) {
        const QDateTime dt = fromDbText(t);
        if (!dt.isValid())
            return QString();
        t = dt.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (!chinese)
        return t.left(10);
    // The Chinese form keeps the zero-padded digits, so a month stored as "05" shows as "05月".
    return t.left(4) + QStringLiteral("年") + t.mid(5, 2) + QStringLiteral("月") + t.mid(8, 2) + QStringLiteral("日");
}

} // namespace

void frmMemberList::LoadData()
{
    // If the read fails the lists simply stay cleared.
    lvwThis->clearItems();
    lvwChongzhi->clearItems();
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = MemberQueries::searchMembers(txtName->text(), txtCode->text()); }))
        return;
    // Positions are looked up once by name, so the query's column order does not matter; each row
    // is then read by index.
    const int code = rs.fieldIndex(QStringLiteral("MemberCode"));
    const int name = rs.fieldIndex(QStringLiteral("MemberName"));
    const int state = rs.fieldIndex(QStringLiteral("State"));
    const int birthday = rs.fieldIndex(QStringLiteral("birthday"));
    const int sex = rs.fieldIndex(QStringLiteral("Sex"));
    const int balance = rs.fieldIndex(QStringLiteral("chongzhi"));
    const int addDate = rs.fieldIndex(QStringLiteral("AddDate"));
    const int level = rs.fieldIndex(QStringLiteral("SetupName"));
    const int points = rs.fieldIndex(QStringLiteral("MemberValue"));
    const int sum = rs.fieldIndex(QStringLiteral("sumValue"));
    const int discount = rs.fieldIndex(QStringLiteral("Discount"));
    // The rows hold the stored values; the cells show them as the list
    // always did.
    // A figure SQLite does not read as a number shows as damaged.
    const auto yuan = [](int decimals) {
        return FigureCells::cell([decimals](Money m) { return m.toString(decimals); });
    };
    // One formatter per column in Column order. State 0 shows 可用 and any other number 停用; the
    // birthday shows as yyyy-MM-dd, the register date in the Chinese form, the balance with ￥,
    // grouping and no decimals.
    lvwThis->showFields(
        {{},
         {},
         [](const QVariant &v) { return v.toDouble() == 0 ? QStringLiteral("可用") : QStringLiteral("停用"); },
         [](const QVariant &v) { return dateText(v, false); },
         {},
         FigureCells::cell([](Money m) { return QStringLiteral("￥") + m.toGroupedString(0); }),
         [](const QVariant &v) { return dateText(v, true); },
         {},
         yuan(0),
         yuan(2),
         yuan(2)});
    lvwThis->beginUpdate();
    for (int row = 0; row < rs.recordCount(); ++row) {
        const QString memberCode = rs.valueAt(row, code).toString();
        // Figures are wrapped by FigureCells::value so a stored figure that is no number reaches
        // its cell as damaged; the discount first goes through MemberCards::levelDiscount.
        lvwThis->addRow({memberCode, rs.valueAt(row, name), rs.valueAt(row, state), rs.valueAt(row, birthday),
                         rs.valueAt(row, sex), FigureCells::value(rs.valueAt(row, balance)), rs.valueAt(row, addDate),
                         rs.valueAt(row, level), FigureCells::value(rs.valueAt(row, points)),
                         FigureCells::value(rs.valueAt(row, sum)),
                         FigureCells::value(MemberCards::levelDiscount(rs.valueAt(row, discount)))},
                        QStringLiteral("K") + memberCode);
    }
    lvwThis->endUpdate();
}

void frmMemberList::LoadChongzhi()
{
    // Without a selection the lists keep what they showed.
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    lvwExpense->clearItems();
    // Switching to the top-up tab does not load spending, and since the spending list is left
    // empty, opening that tab later queries the newly selected member's bills.
    ctbRecord->setCurrentIndex(0);
    RecordSet rs;
    if (ErrorTrap::runRead([&] { rs = MemberQueries::memberTopUps(code); }))
        FormControl::LoadListView(rs, lvwChongzhi, this, true);
    lvwExpense->clearItems();
}

void frmMemberList::LoadChongzhiExpense()
{
    // Runs only from the tab switch, for the member selected at that moment.
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    RecordSet rs;
    if (ErrorTrap::runRead([&] { rs = MemberQueries::cardSpending(code); }))
        FormControl::LoadListView(rs, lvwExpense, this, true);
}

void frmMemberList::addMember()
{
    if (!CheckPuissance(Rights::MemberRecords))
        return;
    frmMember editor(this);
    // The search is run again, with the current search boxes, only when the editor reports
    // success.
    if (editor.Add())
        LoadData();
}

void frmMemberList::editMember()
{
    if (!CheckPuissance(Rights::MemberRecords))
        return;
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    frmMember editor(this);
    // The editor gets the member code; the list reloads only when the edit is reported saved.
    if (editor.Edit(code))
        LoadData();
}

void frmMemberList::DeleteData()
{
    if (!CheckPuissance(Rights::MemberRecords))
        return;
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    qint64 bills = 0;
    // If the count cannot be read, bills stays 0 and the member is handled as one without bills.
    ErrorTrap::runRead([&] { bills = MemberQueries::memberBillCount(code); });
    const bool hasBills = bills > 0;
    QString question = hasBills
        ? QStringLiteral("如果您删除此会员的资料，那么此会员的储值卡充值记录也会被删除，此会员的消费单据仍会保留，"
                         "您真打算这样做吗？\n"
                         "提示：如果您打算保留此会员的资料，您可以将其状态设置为“暂停服务”。")
        : QStringLiteral("您真要删除这个数据吗？");
    MemberQueries::MemberRecord member;
    bool found = false;
    // The member is read only for the warning: a non-zero balance adds it, with two decimals, to
    // the question.
    ErrorTrap::runRead([&] { found = MemberQueries::readMember(code, &member); });
    if (found && !member.balance.isZero())
        question += QStringLiteral("\n此会员储值卡余额：￥") + member.balance.toGroupedString(2);
    if (!Dialogs::confirm(question, QMessageBox::Cancel))
        return;
    // With bills the card's top-ups go too; bills themselves always stay.
    const Result<bool> deleted = MemberQueries::deleteMember(code, hasBills);
    if (!deleted) {
        ErrorTrap::show(deleted.failure(), this);
        return;
    }
    LoadData();
}

void frmMemberList::clearPw()
{
    const QString code = selectedCode();
    // The selection is checked before the right, so with nothing selected no right check takes
    // place.
    if (code.isEmpty() || !CheckPuissance(Rights::MemberRecords))
        return;
    DataClearPrompts::ClearPassword(code);
}

void frmMemberList::changePw()
{
    const QString code = selectedCode();
    if (code.isEmpty() || !CheckPuissance(Rights::MemberRecords))
        return;
    frmChangePw::ShowMe(2, code, this);
}

void frmMemberList::topUp()
{
    if (!CheckPuissance(Rights::CardTopUp))
        return;
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    frmChongzhi topUp(this);
    // Only the top-up list reloads; the balance column of the member list keeps its old figure
    // until the next search.
    if (topUp.Add(code))
        LoadChongzhi();
}

void frmMemberList::setupLevels()
{
    if (!CheckPuissance(Rights::MemberLevels))
        return;
    frmSetupMember::ShowMe(this);
}

void frmMemberList::choose()
{
    // Reached only in pick mode, the one mode where 确定 is visible.
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    m_result = code;
    accept();
}
