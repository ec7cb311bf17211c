/*
 * Edits one operator record, its login details, allowances, state and remark, together with the
 * rights ticked in a list. The static Add and Edit build the form for one call and hand it to
 * EditorBase, whose hooks this class overrides: initEditor resets the boxes, LoadData shows a
 * stored record, CheckData validates, storeData writes through AdminQueries, and afterFailedStore
 * re-reads what changed elsewhere. m_loaded and m_loadedRights keep the row and the grants both as
 * read and as shown, so the update can tell this form's changes from other stations'. In edit mode
 * a stored password is never shown: placeholder stars stand for it, and m_passwordEdited decides
 * whether the save keeps it.
 */
#include "frmOperator.h"

#include "AdminQueries.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListExport.h"
#include "ListView.h"
#include "Money.h"
#include "NewID.h"
#include "Password.h"
#include "RecordSet.h"
#include "Rights.h"
#include "Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace {
const QString FormName = QStringLiteral("frmOperator");
// Stands for a stored password; the password itself never reaches a box.
const QString Placeholder = QStringLiteral("**********");
} // namespace

bool frmOperator::Add(QWidget *parent)
{
    // The form exists only for this call; the qualified call is needed because this static Add
    // hides EditorBase::Add of the same name.
    frmOperator w(parent);
    return w.EditorBase::Add();
}

bool frmOperator::Edit(const QString &operatorID, QWidget *parent)
{
    frmOperator w(parent);
    return w.EditorBase::Edit(operatorID);
}

frmOperator::frmOperator(QWidget *parent) : EditorBase(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("操作员"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(frame);
    txtOperatorName = FormParts::lineEdit(frame, QStringLiteral("txtOperatorName"), 10);
    txtLoginName = FormParts::lineEdit(frame, QStringLiteral("txtLoginName"), 10);
    txtPW = FormParts::lineEdit(frame, QStringLiteral("txtPW"), 10);
    txtPw1 = FormParts::lineEdit(frame, QStringLiteral("txtPw1"), 10);
    // textEdited fires only on user input, not on setText, so filling in the placeholder never
    // counts as an edit; eventFilter watches these two boxes for clicks.
    for (QLineEdit *e : {txtPW, txtPw1}) {
        FormParts::hideAsPassword(e);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, e] { passwordEdited(e); });
    }
    txtCloseTimeSet = FormParts::lineEdit(frame, QStringLiteral("txtCloseTimeSet"), 10);
    txtDiscount = FormParts::lineEdit(frame, QStringLiteral("txtDiscount"), 10);
    for (QLineEdit *e : {txtCloseTimeSet, txtDiscount})
        e->setAlignment(Qt::AlignRight);
    cmbState = new QComboBox(frame);
    cmbState->setObjectName(QStringLiteral("cmbState"));
    cmbState->addItems({QStringLiteral("可用"), QStringLiteral("停用")});
    txtDesc = FormParts::remarkBox(frame, QStringLiteral("txtDesc"), 50);
    // Each pair becomes one grid row, label in column 0 and widget in column 1, so the eight pairs
    // fill rows 0 to 7.
    const QList<QPair<QString, QWidget *>> rows{
        {QStringLiteral("用户姓名"), txtOperatorName},
        {QStringLiteral("登录名"), txtLoginName},
        {QStringLiteral("登录密码"), txtPW},
        {QStringLiteral("重复密码"), txtPw1},
        {QStringLiteral("允许优惠时间（分钟）"), txtCloseTimeSet},
        {QStringLiteral("允许优惠总金额（元）"), txtDiscount},
        {QStringLiteral("当前状态"), cmbState},
        {QStringLiteral("备注"), txtDesc},
    };
    for (int i = 0; i < rows.size(); ++i) {
        g->addWidget(new QLabel(rows[i].first, frame), i, 0, Qt::AlignLeft | Qt::AlignTop);
        g->addWidget(rows[i].second, i, 1);
    }
    // The stretch goes on row 8, the one after the last field, so the fields stay packed at the
    // top of a taller frame.
    g->setRowStretch(rows.size(), 1);
    body->addWidget(frame);

    auto *right = new QVBoxLayout;
    lvwSysPuissance = new ListView(this);
    lvwSysPuissance->setObjectName(QStringLiteral("lvwSysPuissance"));
    lvwSysPuissance->addColumnTwips(QStringLiteral("name"), QStringLiteral("权限名称"), 2000);
    lvwSysPuissance->addColumnTwips(QStringLiteral("desc"), QStringLiteral("备注"), 1500);
    lvwSysPuissance->setCheckBoxes(true);
    lvwSysPuissance->setMinimumWidth(300);
    right->addWidget(lvwSysPuissance, 1);
    chkAll = new QCheckBox(QStringLiteral("全选"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    connect(chkAll, &QCheckBox::clicked, this, [this](bool on) { ListExport::CheckAll(lvwSysPuissance, on); });
    right->addWidget(chkAll);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    const auto [ok, cancel, buttonRow] = FormParts::okCancelRow(this, FormParts::EnterKey::Ignored);
    root->addLayout(buttonRow);
    connectButtons(ok, cancel);
    resize(720, 420);
}

void frmOperator::initEditor()
{
    FormHelpers::SetFormIcon(this);
    // Defaults for a new operator: state 可用 (index 0), 0 minutes and 10 yuan of allowance.
    cmbState->setCurrentIndex(0);
    txtCloseTimeSet->setText(QStringLiteral("0"));
    txtDiscount->setText(QStringLiteral("10"));
    lvwSysPuissance->clearItems();
    // Both flags start false, so gather treats the password boxes as not yet shown or typed.
    m_passwordEdited = false;
    m_placeholderShown = false;
    // When editing, LoadData fills the rights list with each grant ticked; only adding lists the
    // bare catalogue here, all rows unticked.
    if (!isAdding())
        return;
    RecordSet rs;
    ErrorTrap::runRead([&] { rs = AdminQueries::rightsCatalogue(); });
    // Each row key is "K" plus the right ID; NewID::GetKeyID turns the key back into the code, and
    // CheckData looks rows up by the same prefix.
    for (rs.moveFirst(); rs.isValid() && !rs.eof(); rs.moveNext())
        lvwSysPuissance->addItem({rs.text(QStringLiteral("sysPuissanceName")), rs.text(QStringLiteral("Description"))},
                                 QStringLiteral("K") + rs.text(QStringLiteral("SysPuissanceID")));
}

void frmOperator::showPlaceholder()
{
    // The flags are set after the texts, because a later keystroke in either box must clear the
    // stars first.
    txtPW->setText(Placeholder);
    txtPw1->setText(Placeholder);
    m_passwordEdited = false;
    m_placeholderShown = true;
}

void frmOperator::passwordEdited(QLineEdit *box)
{
    m_passwordEdited = true;
    // std::exchange returns the old flag and clears it, so only the first edit after the
    // placeholder goes on to clear the other box; later edits only mark the password as edited.
    if (!std::exchange(m_placeholderShown, false))
        return;
    // A new password is typed twice: the other box's stars go too.
    QLineEdit *other = box == txtPW ? txtPw1 : txtPW;
    // Example: the user types into txtPW while txtPw1 still holds the stars; txtPw1 is emptied so
    // CheckData compares the new password with what is typed again, not with the stars.
    if (other->text() == Placeholder)
        other->clear();
}

bool frmOperator::eventFilter(QObject *watched, QEvent *event)
{
    // The placeholder fills the box to its limit: a click into it selects it
    // whole, as Tab does, so the first key typed replaces it.
    auto *box = qobject_cast<QLineEdit *>(watched);
    const QEvent::Type type = event->type();
    // Applies only while the placeholder is shown, and only to an enabled password box; returning
    // true swallows the press, so QLineEdit does not drop the selection and place a cursor.
    if (m_placeholderShown && box && (box == txtPW || box == txtPw1)
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && box->isEnabled()) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        return true;
    }
    return EditorBase::eventFilter(watched, event);
}

Result<EditorBase::Load> frmOperator::LoadData(const QString &key)
{
    m_loaded = {}; // a record that fails to load refuses to save over anything
    // The rights pair is reset too, so a failed load leaves nothing to compare against.
    m_loadedRights = {};
    RecordSet rs;
    // A failed read and a missing row both report Gone.
    if (!ErrorTrap::runRead([&] { rs = AdminQueries::operatorRow(key); }) || rs.isEmpty())
        return Load::Gone;
    rs.moveFirst();
    // These names are lower case for showColumn, which reads the record under its own spelling of
    // each column.
    for (const QString &column :
         {QStringLiteral("operatorname"), QStringLiteral("loginname"), QStringLiteral("description"),
          QStringLiteral("discount"), QStringLiteral("closetimeset"), QStringLiteral("state")})
        showColumn(column, rs);
    showPlaceholder();

    RecordSet rights;
    ErrorTrap::runRead([&] { rights = AdminQueries::operatorRights(key); });
    for (rights.moveFirst(); rights.isValid() && !rights.eof(); rights.moveNext()) {
        const int row = lvwSysPuissance->addItem(
            {rights.text(QStringLiteral("sysPuissanceName")), rights.text(QStringLiteral("Description"))},
            QStringLiteral("K") + rights.text(QStringLiteral("SysPuissanceID")));
        // Only an isHave of exactly 1 ticks the row; any other value leaves it unticked.
        lvwSysPuissance->setChecked(row, rights.number(QStringLiteral("isHave")) == 1);
    }
    // The built-in admin record, matched case-insensitively, keeps its login name and state
    // locked.
    const bool admin = key.compare(AdminQueries::AdminID, Qt::CaseInsensitive) == 0;
    txtLoginName->setEnabled(!admin);
    cmbState->setEnabled(!admin);
    const QVariantMap stored = EditedRow::values(rs);
    // Built right after showing, while m_passwordEdited is false, so gather keeps the password and
    // leaves its hash empty; the stored pw is handed in for it.
    m_loaded = {stored, AdminQueries::operatorValues(gather(), stored.value(QStringLiteral("pw")))};
    // Grants as stored and ticks as shown form the pair updateOperator compares when it saves.
    ErrorTrap::runRead([&] { m_loadedRights.stored = AdminQueries::grantedRights(key); });
    m_loadedRights.shown = shownRights();
    return Load::Shown;
}

void frmOperator::showColumn(const QString &column, const RecordSet &rs)
{
    // An unknown column name matches no branch and changes nothing.
    if (column == QLatin1String("operatorname"))
        txtOperatorName->setText(rs.text(QStringLiteral("operatorname")));
    else if (column == QLatin1String("loginname"))
        txtLoginName->setText(rs.text(QStringLiteral("LoginName")));
    else if (column == QLatin1String("description"))
        txtDesc->setPlainText(rs.text(QStringLiteral("Description")));
    else if (column == QLatin1String("discount")) // whole yuan, halves away from zero
        txtDiscount->setText(QString::number(std::round(rs.number(QStringLiteral("discount"))), 'f', 0));
    else if (column == QLatin1String("closetimeset"))
        txtCloseTimeSet->setText(QString::number(rs.number(QStringLiteral("Closetimeset"))));
    else if (column == QLatin1String("state"))
        cmbState->setCurrentIndex(rs.integer(QStringLiteral("State")) == 1 ? 1 : 0);
}

void frmOperator::afterFailedStore()
{
    // A new record has no stored row to re-read.
    if (isAdding())
        return;
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = AdminQueries::operatorRow(key()); }) || rs.isEmpty())
        return;
    rs.moveFirst();
    const QVariantMap now = EditedRow::values(rs);
    // Compares the row as read at load with the row as stored now, so only other stations' changes
    // are redrawn.
    const QStringList changed = EditedRow::changedColumns(m_loaded.stored, now);
    for (const QString &column : changed)
        showColumn(column, rs);
    // Recomputed after the changed columns are redrawn, so shown matches what the boxes hold now.
    const QVariantMap shown = AdminQueries::operatorValues(gather(), now.value(QStringLiteral("pw")));
    for (const QString &column : changed) {
        m_loaded.stored.insert(column, now.value(column));
        // A password typed here stays typed; the stored one is what it replaces.
        if (column != QLatin1String("pw") || !m_passwordEdited)
            m_loaded.shown.insert(column, shown.value(column));
    }
    // So are the rights: one granted or revoked elsewhere shows ticked as
    // stored, the ticks changed here stay.
    QVariantMap granted;
    // If the rights cannot be read, the changed fields already redrawn stay as they are.
    if (!ErrorTrap::runRead([&] { granted = AdminQueries::grantedRights(key()); }))
        return;
    for (int row = 0; row < lvwSysPuissance->itemCount(); ++row) {
        const QString code = NewID::GetKeyID(lvwSysPuissance->itemKey(row));
        const bool is = granted.value(code).toBool();
        // Example: a right granted elsewhere since loading (stored false, now true) gets ticked
        // and both maps record true; a right whose grant did not change keeps the user's tick.
        if (is == m_loadedRights.stored.value(code).toBool())
            continue;
        lvwSysPuissance->setChecked(row, is);
        m_loadedRights.stored.insert(code, is);
        m_loadedRights.shown.insert(code, is);
    }
}

QVariantMap frmOperator::shownRights() const
{
    QVariantMap out;
    for (int row = 0; row < lvwSysPuissance->itemCount(); ++row)
        out.insert(NewID::GetKeyID(lvwSysPuissance->itemKey(row)), lvwSysPuissance->isChecked(row));
    return out;
}

bool frmOperator::CheckData()
{
    // Trimming makes a name of spaces count as empty.
    if (txtOperatorName->text().trimmed().isEmpty())
        return failCheck(txtOperatorName, QStringLiteral("请输入用户名称！"));
    if (txtLoginName->text().trimmed().isEmpty())
        return failCheck(txtLoginName, QStringLiteral("请输入操作员的登录姓名！"));
    // Raw texts are compared; two untouched placeholders match, so an edit that leaves the
    // password alone passes.
    if (txtPW->text() != txtPw1->text())
        return failCheck(txtPW, QStringLiteral("您输入的登录密码和重复输入的密码不一样，请重新输入！"));
    using Utils::RangeRead;
    // Only the range is checked here; gather reads the numbers again through Utils::val.
    double unused = 0;
    // The bound in yuan is the largest raw money entry divided by the money scale.
    const double mostYuan = double(Money::MaxEntryRaw) / Money::Scale;
    switch (Utils::readNumberInRange(txtDiscount->text(), -mostYuan, mostYuan, unused)) {
    case RangeRead::Ok:
        break;
    case RangeRead::NotNumber:
        return failCheck(txtDiscount, QStringLiteral("请输入允许优惠的总金额（元）！"));
    case RangeRead::OutOfRange:
        return failCheck(txtDiscount, Money::entryRangeText());
    }
    // Minutes a checkout time may move: a year is far more than any shift.
    switch (Utils::readNumberInRange(txtCloseTimeSet->text(), -525600, 525600, unused)) {
    case RangeRead::Ok:
        break;
    case RangeRead::NotNumber:
        return failCheck(txtCloseTimeSet, QStringLiteral("请输入允许优惠的时间（分钟）！"));
    case RangeRead::OutOfRange:
        return failCheck(txtCloseTimeSet, QStringLiteral("允许优惠的时间超出范围，最多525600分钟！"));
    }
    // Login ADMIN in any letter case must keep the right to manage operators ticked.
    if (txtLoginName->text().toUpper() == QLatin1String("ADMIN")) {
        const int row = lvwSysPuissance->findKey(QStringLiteral("K") + Rights::Operators);
        if (row < 0 || !lvwSysPuissance->isChecked(row)) {
            // failCheck's result is not returned here, so the offending row can still be selected
            // before returning false.
            failCheck(lvwSysPuissance, QStringLiteral("您必须为“admin即“系统管理员”设置管理操作员的权限！"));
            if (row >= 0)
                lvwSysPuissance->selectRow(row);
            return false;
        }
    }
    bool taken = false;
    // If the read fails, taken stays false and the check passes.
    ErrorTrap::runRead([&] { taken = AdminQueries::loginNameTaken(txtLoginName->text(), key()); });
    if (taken)
        return failCheck(txtLoginName, QStringLiteral("登录名已被其他操作员使用，请重新输入！"));
    return true;
}

AdminQueries::OperatorValues frmOperator::gather() const
{
    AdminQueries::OperatorValues v;
    v.name = txtOperatorName->text();
    v.loginName = txtLoginName->text();
    v.description = txtDesc->toPlainText();
    // A new operator always gets a hash; an edited one gets a hash only after a password box was
    // typed into. An empty password is stored as an empty string rather than a hash of nothing.
    v.keepPassword = !isAdding() && !m_passwordEdited;
    if (!v.keepPassword)
        v.passwordHash = txtPW->text().isEmpty() ? QStringLiteral("") : Password::makeHash(txtPW->text());
    v.discount = Utils::val(txtDiscount->text());
    v.closeTimeSet = Utils::val(txtCloseTimeSet->text());
    // Index 1 is 停用 and is stored as 1; index 0 is stored as 0.
    v.state = cmbState->currentIndex() == 1 ? 1 : 0;
    // Every row goes in, ticked or not, as code, name and tick.
    for (int row = 0; row < lvwSysPuissance->itemCount(); ++row)
        v.rights.append({NewID::GetKeyID(lvwSysPuissance->itemKey(row)), lvwSysPuissance->text(row, 0),
                         lvwSysPuissance->isChecked(row)});
    return v;
}

Result<QString> frmOperator::storeData()
{
    if (isAdding())
        return AdminQueries::addOperator(gather());
    // The update gets both loaded pairs so it can compare what the form started from with what is
    // stored.
    return AdminQueries::updateOperator(key(), gather(), m_loaded, m_loadedRights);
}
