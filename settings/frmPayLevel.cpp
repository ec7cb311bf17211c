/*
 * Edits one charge plan: a name, a remark, minutes before charging starts, SlotCount day slots,
 * and a fixed-rate page A or a time-based page B with its unit and rounding option. The slot hours
 * live in m_slots, which PayLevelRules builds and changes (newSlots, showStored, chooseEnd) and
 * showSlots copies into the start boxes and end combos. entries gathers all boxes into an Input,
 * check validates it, and toRow turns it into the row that SettingsQueries writes. m_payType
 * follows the tab only when the user turns it; m_checkTurnsPage marks turns made by the code.
 * m_loaded and m_figures keep the row as read, for change checks and for amounts stored damaged.
 */
#include "frmPayLevel.h"

#include "AppState.h"
#include "Clock.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "OperationLog.h"
#include "OptionRules.h"
#include "SettingsQueries.h"
#include "Utils.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace PayLevelRules;

namespace {
const QString FormName = QStringLiteral("frmPayLevel");

// Every amount box starts at "0", right-aligned; a maxLength of 0 keeps QLineEdit's own length
// limit.
QLineEdit *amountBox(const QString &name, QWidget *parent, int maxLength = 0)
{
    auto *e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(70);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}
} // namespace

bool frmPayLevel::Add(QWidget *parent)
{
    // As in the operator editor, the qualified call reaches EditorBase's Add, which this static
    // Add hides.
    frmPayLevel w(parent);
    return w.EditorBase::Add();
}

bool frmPayLevel::Edit(const QString &payLevelID, QWidget *parent)
{
    frmPayLevel w(parent);
    return w.EditorBase::Edit(payLevelID);
}

frmPayLevel::frmPayLevel(QWidget *parent) : EditorBase(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("计费标准"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *root = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    txtPayLevelName = new QLineEdit(this);
    txtPayLevelName->setObjectName(QStringLiteral("txtPayLevelName"));
    txtPayLevelName->setMaxLength(10);
    txtDesc = new QLineEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setMaxLength(50);
    // New plans start charging 5 minutes after the bill opens.
    txtAfterTime = new QLineEdit(QStringLiteral("5"), this);
    txtAfterTime->setObjectName(QStringLiteral("txtAfterTime"));
    txtAfterTime->setMaxLength(10);
    txtAfterTime->setFixedWidth(60);
    head->addWidget(new QLabel(QStringLiteral("计费名称"), this), 0, 0);
    head->addWidget(txtPayLevelName, 0, 1);
    auto *after = new QHBoxLayout;
    after->addWidget(new QLabel(QStringLiteral("开单"), this));
    after->addWidget(txtAfterTime);
    after->addWidget(new QLabel(QStringLiteral("分钟后开始计费"), this));
    after->addStretch(1);
    head->addLayout(after, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("计费说明"), this), 1, 0);
    head->addWidget(txtDesc, 1, 1, 1, 2);
    root->addLayout(head);

    root->addWidget(new QLabel(QStringLiteral("请选择包厢或手牌的计费方式："), this));
    auto *a = new QLabel(
        QStringLiteral("A 固定费率：包厢不按时间计费，只收取固定费用。当超过买断时间后，系统将按时间进行计费。"), this);
    a->setWordWrap(true);
    root->addWidget(a);
    root->addWidget(new QLabel(QStringLiteral("B 按时间收费：按包厢的使用时间长短计算费用。"), this));

    auto *body = new QHBoxLayout;
    // The slot rows, beside both pages.
    auto *fraTime = new QGroupBox(QStringLiteral("时段"), this);
    fraTime->setObjectName(QStringLiteral("fraTime"));
    auto *gt = new QGridLayout(fraTime);
    m_slotGrid = gt;
    for (int i = 0; i < SlotCount; ++i) {
        txtStart[i] = new QLineEdit(QStringLiteral("0"), fraTime);
        txtStart[i]->setObjectName(QStringLiteral("txtStart%1").arg(i + 1));
        // Start hours are read-only: showSlots sets them from m_slots, and only the end combos
        // take a choice.
        txtStart[i]->setReadOnly(true);
        txtStart[i]->setFixedWidth(40);
        txtStart[i]->setStyleSheet(QStringLiteral("background: palette(window);"));
        cmbEnd[i] = new QComboBox(fraTime);
        cmbEnd[i]->setObjectName(QStringLiteral("cmbEnd%1").arg(i + 1));
        cmbEnd[i]->setFixedWidth(60);
        gt->addWidget(new QLabel(QStringLiteral("时段%1").arg(i + 1), fraTime), i, 0);
        gt->addWidget(txtStart[i], i, 1);
        gt->addWidget(new QLabel(QStringLiteral("---"), fraTime), i, 2);
        gt->addWidget(cmbEnd[i], i, 3);
        gt->addWidget(new QLabel(QStringLiteral("点"), fraTime), i, 4);
        const int slot = i + 1;
        // activated fires only on a user's choice, and the lambda passes the 1-based slot number
        // to endChosen.
        connect(cmbEnd[i], qOverload<int>(&QComboBox::activated), this,
                [this, slot](int index) { endChosen(slot, index); });
    }
    gt->setRowStretch(SlotCount, 1);
    body->addWidget(fraTime);

    ctbThis = new QTabWidget(this);
    ctbThis->setObjectName(QStringLiteral("ctbThis"));
    auto *pageA = new QWidget(ctbThis);
    auto *pageB = new QWidget(ctbThis);
    ctbThis->addTab(pageA, QStringLiteral("&A 固定费率"));
    ctbThis->addTab(pageB, QStringLiteral("&B 按时间收费"));
    {
        auto *v = new QVBoxLayout(pageA);
        auto *frame = new QGroupBox(QStringLiteral("时段设置"), pageA);
        auto *g = new QGridLayout(frame);
        for (int i = 0; i < SlotCount; ++i) {
            txtPriceA[i] = amountBox(QStringLiteral("txtPriceA%1").arg(i + 1), frame);
            txtMinMoneyA[i] = amountBox(QStringLiteral("txtMinMoneyA%1").arg(i + 1), frame, 5);
            g->addWidget(new QLabel(QStringLiteral("买断"), frame), i, 0);
            g->addWidget(txtPriceA[i], i, 1);
            g->addWidget(new QLabel(QStringLiteral("小时"), frame), i, 2);
            g->addWidget(new QLabel(QStringLiteral("买断价格"), frame), i, 3);
            g->addWidget(txtMinMoneyA[i], i, 4);
            g->addWidget(new QLabel(QStringLiteral("元"), frame), i, 5);
        }
        g->setColumnStretch(6, 1);
        v->addWidget(frame);
        v->addStretch(1);
    }
    {
        auto *v = new QVBoxLayout(pageB);
        auto *frame = new QGroupBox(QStringLiteral("时段设置"), pageB);
        auto *g = new QGridLayout(frame);
        for (int i = 0; i < SlotCount; ++i) {
            txtPrice[i] = amountBox(QStringLiteral("txtPrice%1").arg(i + 1), frame);
            txtMinMoney[i] = amountBox(QStringLiteral("txtMinMoney%1").arg(i + 1), frame, 5);
            g->addWidget(txtPrice[i], i, 0);
            g->addWidget(new QLabel(QStringLiteral("元/小时"), frame), i, 1);
            g->addWidget(new QLabel(QStringLiteral("最低消费"), frame), i, 2);
            g->addWidget(txtMinMoney[i], i, 3);
            g->addWidget(new QLabel(QStringLiteral("元"), frame), i, 4);
        }
        g->setColumnStretch(5, 1);
        v->addWidget(frame);
        auto *unit = new QHBoxLayout;
        unit->addWidget(new QLabel(QStringLiteral("计费单位"), pageB));
        txtUnit = new QLineEdit(QStringLiteral("10"), pageB);
        txtUnit->setObjectName(QStringLiteral("txtUnit"));
        txtUnit->setMaxLength(10);
        txtUnit->setFixedWidth(60);
        unit->addWidget(txtUnit);
        unit->addWidget(new QLabel(QStringLiteral("分钟"), pageB));
        unit->addStretch(1);
        v->addLayout(unit);
        auto *rule = new QGroupBox(QStringLiteral("不足一个计费单位时"), pageB);
        auto *h = new QHBoxLayout(rule);
        const QString captions[] = {QStringLiteral("不计费"), QStringLiteral("算一个计费单位"),
                                    QStringLiteral("按实际时间计费")};
        auto *group = new QButtonGroup(rule);
        // The ids 0 to 2 are the option indexes, so idClicked passes the same number that entries
        // stores as notOne.
        for (int i = 0; i < 3; ++i) {
            optNotOne[i] = new QRadioButton(captions[i], rule);
            optNotOne[i]->setObjectName(QStringLiteral("optNotOne_%1").arg(i));
            group->addButton(optNotOne[i], i);
        }
        lblPrivilegeTime1 = new QLabel(QStringLiteral("优惠"), rule);
        lblPrivilegeTime1->setObjectName(QStringLiteral("lblPrivilegeTime1"));
        txtPrivilegeTime = new QLineEdit(QStringLiteral("0"), rule);
        txtPrivilegeTime->setObjectName(QStringLiteral("txtPrivilegeTime"));
        txtPrivilegeTime->setMaxLength(10);
        txtPrivilegeTime->setFixedWidth(50);
        lblPrivilegeTime2 = new QLabel(QStringLiteral("分钟"), rule);
        lblPrivilegeTime2->setObjectName(QStringLiteral("lblPrivilegeTime2"));
        h->addWidget(optNotOne[0]);
        h->addWidget(optNotOne[1]);
        h->addWidget(lblPrivilegeTime1);
        h->addWidget(txtPrivilegeTime);
        h->addWidget(lblPrivilegeTime2);
        h->addWidget(optNotOne[2]);
        h->addStretch(1);
        v->addWidget(rule);
        v->addStretch(1);
        connect(group, &QButtonGroup::idClicked, this, &frmPayLevel::notOneClicked);
        optNotOne[0]->setChecked(true);
        // idClicked is not emitted by setChecked, so the privilege-time box is set for option 0 by
        // a direct call.
        notOneClicked(0);
    }
    connect(ctbThis, &QTabWidget::currentChanged, this, [this](int page) {
        // Turns made by CheckData and afterFailedStore are flagged and leave m_payType; ShowData's
        // turn is not flagged, so a loaded plan sets it.
        if (!m_checkTurnsPage)
            m_payType = page;
        // Realigned on every turn because only the shown page's rows are measured.
        alignSlotRows();
    });
    body->addWidget(ctbThis, 1);
    root->addLayout(body);

    const auto [ok, cancel, buttonRow] = FormParts::okCancelRow(this, FormParts::EnterKey::Ignored);
    root->addLayout(buttonRow);
    connectButtons(ok, cancel);
}

void frmPayLevel::showEvent(QShowEvent *event)
{
    EditorBase::showEvent(event);
    // alignSlotRows returns while the form is hidden, so the first alignment must wait until it is
    // shown.
    alignSlotRows();
}

// Each slot row sits level with the same slot's row on the pages.
void frmPayLevel::alignSlotRows()
{
    if (!isVisible())
        return;
    layout()->activate();
    // Measured on the page shown: a hidden page is not laid out.
    QLineEdit *const *rows = ctbThis->currentIndex() == 1 ? txtPrice : txtPriceA;
    // Example: page rows at y 100 and 130 give a pitch of 30; with 22-pixel start boxes the grid
    // spacing becomes 8.
    const int pageTop = rows[0]->mapTo(this, QPoint(0, 0)).y();
    const int pitch = rows[1]->mapTo(this, QPoint(0, 0)).y() - pageTop;
    const int boxHeight = txtStart[0]->height();
    // Rows that leave no gap for a start box cannot be matched, so the grid stays as it is.
    if (pitch <= boxHeight)
        return;
    m_slotGrid->setVerticalSpacing(pitch - boxHeight);
    const int target = pageTop + (rows[0]->height() - boxHeight) / 2;
    const int now = txtStart[0]->mapTo(this, QPoint(0, 0)).y();
    QMargins m = m_slotGrid->contentsMargins();
    // Shifts the first start box to the middle of the first page row, never with a negative
    // margin.
    m.setTop(qMax(0, m.top() + target - now));
    m_slotGrid->setContentsMargins(m);
    // Activated again so the new spacing and margin take effect before the next measurement.
    layout()->activate();
}

void frmPayLevel::initEditor()
{
    FormHelpers::SetFormIcon(this);
    // A new plan starts from fresh slots; LoadData replaces them through ShowData when editing.
    m_slots = newSlots();
    showSlots();
}

Result<EditorBase::Load> frmPayLevel::LoadData(const QString &key)
{
    m_loaded = {}; // a record that fails to load refuses to save over anything
    RecordSet rs;
    // A failed read is an error, while a missing row reports Gone.
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::payLevel(key); }))
        return Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("计费标准不能读取"));
    if (rs.isEmpty())
        return Load::Gone;
    rs.moveFirst();
    if (const Result<void> shown = ShowData(rs); !shown)
        return shown.failure();
    // shown is built from the boxes just filled, so a re-save with nothing typed compares equal.
    m_loaded = {EditedRow::values(rs), SettingsQueries::payLevelValues(toRow(entries()))};
    return Load::Shown;
}

Result<void> frmPayLevel::ShowData(const RecordSet &rs)
{
    txtPayLevelName->setText(rs.text(QStringLiteral("PayLevelName")));
    txtDesc->setText(rs.text(QStringLiteral("Description")));
    // payType 1 shows page B; every other value shows page A.
    ctbThis->setCurrentIndex(rs.integer(QStringLiteral("payType")) == 1 ? 1 : 0);

    int start[SlotCount], end[SlotCount];
    for (int i = 0; i < SlotCount; ++i) {
        start[i] = int(rs.integer(QStringLiteral("start%1").arg(i + 1)));
        end[i] = int(rs.integer(QStringLiteral("end%1").arg(i + 1)));
    }
    // The boxes show the slots even when the stored hours are refused, and only then is the
    // failure returned.
    const bool slotsOk = showStored(m_slots, start, end);
    showSlots();
    // A value the boxes cannot take stops the showing where it is.
    if (!slotsOk)
        return Failure::error(380, QStringLiteral("无效的属性值。"));

    // Amounts as stored: a re-save must not change a plan without a word,
    // nor write over one stored as no number.
    m_figures.clear();
    m_loadedRow = QStringLiteral("计费标准 ") + rs.text(QStringLiteral("PayLevelName"));
    // Each amount is shown with its caption through m_figures, which also keeps the stored value
    // for CheckData.
    const auto showAmount = [&](QLineEdit *box, const QString &column, const QString &caption) {
        const StoredFigure stored = StoredFigure::read(rs.value(column));
        m_figures.show(box, stored, amountText(rs.number(column)), caption);
    };
    for (int i = 0; i < SlotCount; ++i) {
        const QString n = QString::number(i + 1);
        const QString slot = QStringLiteral("时段") + n;
        showAmount(txtPrice[i], QStringLiteral("Price") + n, slot + QStringLiteral("每小时价格"));
        showAmount(txtMinMoney[i], QStringLiteral("MinMoney") + n, slot + QStringLiteral("最低消费"));
        showAmount(txtPriceA[i], QStringLiteral("Pricea") + n, slot + QStringLiteral("买断小时"));
        showAmount(txtMinMoneyA[i], QStringLiteral("MinMoneyA") + n, slot + QStringLiteral("买断价格"));
    }
    // Nor the minutes before charging starts: the charge takes none from
    // one stored damaged.
    m_figures.show(txtAfterTime, StoredFigure::read(rs.value(QStringLiteral("AfterTime"))),
                   OptionRules::numberText(rs.text(QStringLiteral("AfterTime"))), QStringLiteral("开始计费时间"));
    txtUnit->setText(rs.text(QStringLiteral("Unit")));
    const qint64 notOne = OptionRules::wholeNumber(rs.text(QStringLiteral("NotOne")));
    // NotOne indexes optNotOne, so anything outside 0 to 2 fails before the index is used.
    if (notOne < 0 || notOne > 2)
        return Failure::error(380, QStringLiteral("无效的属性值。"));
    optNotOne[notOne]->setChecked(true);
    notOneClicked(int(notOne));
    txtPrivilegeTime->setText(OptionRules::numberText(rs.text(QStringLiteral("PrivilegeTime"))));
    return {};
}

void frmPayLevel::showSlots()
{
    for (int i = 0; i < SlotCount; ++i) {
        txtStart[i]->setText(m_slots.start[i]);
        QComboBox *c = cmbEnd[i];
        // Blocked so rebuilding the items sends no signals.
        QSignalBlocker block(c);
        c->clear();
        for (int h : m_slots.endItems[i])
            c->addItem(QString::number(h), h);
        // An end of 0 shows no selection; any other hour selects the item holding that hour.
        c->setCurrentIndex(m_slots.endChosen[i] == 0 ? -1 : c->findData(m_slots.endChosen[i]));
    }
}

void frmPayLevel::endChosen(int slot, int index)
{
    // An index with no item data, such as -1, skips chooseEnd, but the slots are still redrawn.
    const QVariant hour = cmbEnd[slot - 1]->itemData(index);
    if (hour.isValid())
        chooseEnd(m_slots, slot, hour.toInt());
    showSlots();
}

void frmPayLevel::notOneClicked(int index)
{
    // Only option 1, 算一个计费单位, enables the privilege-time box and its labels.
    const bool on = index == 1;
    txtPrivilegeTime->setEnabled(on);
    lblPrivilegeTime1->setEnabled(on);
    lblPrivilegeTime2->setEnabled(on);
}

Input frmPayLevel::entries() const
{
    Input in;
    in.name = txtPayLevelName->text();
    in.description = txtDesc->text();
    in.afterTime = txtAfterTime->text();
    // The way of charging is m_payType, not the current tab, since checks may turn the page.
    in.page = m_payType;
    in.daySlots = m_slots;
    for (int i = 0; i < SlotCount; ++i) {
        in.priceA[i] = txtPriceA[i]->text();
        in.minMoneyA[i] = txtMinMoneyA[i]->text();
        in.price[i] = txtPrice[i]->text();
        in.minMoney[i] = txtMinMoney[i]->text();
    }
    in.unit = txtUnit->text();
    // The buttons share one group, so the last checked index is the only one.
    for (int i = 0; i < 3; ++i)
        if (optNotOne[i]->isChecked())
            in.notOne = i;
    in.privilegeTime = txtPrivilegeTime->text();
    return in;
}

bool frmPayLevel::CheckData()
{
    // Saving would write over a stored amount nobody could read. Its page
    // comes forward without changing the plan's way of charging.
    if (QLineEdit *damaged = m_figures.untouchedDamaged()) {
        // The flag keeps the page turned by failCheck from changing m_payType; the Warning icon
        // marks the refusal.
        m_checkTurnsPage = true;
        const bool refused = !failCheck(damaged, m_figures.refusalText(m_loadedRow, damaged), QMessageBox::Warning);
        m_checkTurnsPage = false;
        return !refused;
    }
    const auto refused = check(entries());
    if (!refused)
        return true;
    // A page of -1 leaves the tab as it is.
    if (refused->page >= 0) {
        m_checkTurnsPage = true;
        ctbThis->setCurrentIndex(refused->page);
        m_checkTurnsPage = false;
    }
    const Failure &failure = refused->failure;
    // The box is found by the object name the failure names as its focus.
    QWidget *field = findChild<QWidget *>(failure.focusName());
    const bool shown = field && field->isVisibleTo(this);
    // A box on the page not shown cannot take the focus and stays as it is,
    // its text selected; the failure's focus would bring its page forward,
    // which these checks leave.
    showFailure(shown ? failure : failure.focusOn(QString()));
    if (field && !shown && failure.selectsFocus())
        FormHelpers::SelectControl(field);
    return false;
}

Result<QString> frmPayLevel::storeData()
{
    // Set first so afterStore logs both an add and an update that writes.
    m_wrote = true;
    if (isAdding())
        return SettingsQueries::addPayLevel(toRow(entries()));
    const QVariantMap values = SettingsQueries::payLevelValues(toRow(entries()));
    // The boxes are compared with how they were shown at load; any difference writes with m_loaded
    // for the comparison with the stored row.
    if (!EditedRow::changedColumns(m_loaded.shown, values).isEmpty())
        return SettingsQueries::updatePayLevel(key(), toRow(entries()), m_loaded);
    // Nothing changed here: nothing to write, and no save to log.
    m_wrote = false;
    return key();
}

void frmPayLevel::writeLog(bool succeeded)
{
    OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, QStringLiteral("营业设置"),
                           QStringLiteral("计费标准设置"), OperationLog::LogChange, succeeded,
                           QStringLiteral("编辑计费标准 ") + txtPayLevelName->text());
}

void frmPayLevel::afterFailedStore()
{
    // A failed store is logged whether adding or editing.
    writeLog(false);
    if (isAdding())
        return;
    // The fields another station changed meanwhile show as they are stored
    // now (the slots' hours go together), and are what the next save starts
    // from; the rest keeps what was typed, so a second 确定 saves it.
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::payLevel(key()); }) || rs.isEmpty())
        return;
    rs.moveFirst();
    const QVariantMap now = EditedRow::values(rs);
    const QStringList changed = EditedRow::changedColumns(m_loaded.stored, now);
    // With nothing changed elsewhere, the boxes keep exactly what was typed.
    if (changed.isEmpty())
        return;
    // Typed values and the shown page are taken before ShowData overwrites every box.
    const Input typed = entries();
    const int shownPage = ctbThis->currentIndex();
    if (!ShowData(rs))
        return;
    // changed holds lower-case column names, so each name is lowered before the lookup.
    const auto kept = [&](const QString &column) { return !changed.contains(column.toLower()); };
    const auto keep = [&](QLineEdit *box, const QString &column, const QString &text) {
        if (kept(column))
            box->setText(text);
    };
    keep(txtPayLevelName, QStringLiteral("paylevelname"), typed.name);
    keep(txtDesc, QStringLiteral("description"), typed.description);
    keep(txtAfterTime, QStringLiteral("aftertime"), typed.afterTime);
    keep(txtUnit, QStringLiteral("unit"), typed.unit);
    keep(txtPrivilegeTime, QStringLiteral("privilegetime"), typed.privilegeTime);
    if (kept(QStringLiteral("notone"))) {
        optNotOne[typed.notOne]->setChecked(true);
        notOneClicked(typed.notOne);
    }
    // The typed way of charging and its page come back as a flagged turn, so the turn does not
    // reset m_payType.
    if (kept(QStringLiteral("paytype"))) {
        m_checkTurnsPage = true;
        ctbThis->setCurrentIndex(shownPage);
        m_checkTurnsPage = false;
        m_payType = typed.page;
    }
    // Slots go all or nothing: if any start or end changed elsewhere, all slots show the stored
    // hours.
    bool slotsKept = true;
    for (int i = 0; i < SlotCount; ++i) {
        const QString n = QString::number(i + 1);
        slotsKept = slotsKept && kept(QStringLiteral("start") + n) && kept(QStringLiteral("end") + n);
        keep(txtPrice[i], QStringLiteral("price") + n, typed.price[i]);
        keep(txtMinMoney[i], QStringLiteral("minmoney") + n, typed.minMoney[i]);
        keep(txtPriceA[i], QStringLiteral("pricea") + n, typed.priceA[i]);
        keep(txtMinMoneyA[i], QStringLiteral("minmoneya") + n, typed.minMoneyA[i]);
    }
    QStringList restarted = changed;
    // Example: only end2 changed elsewhere, so every start and end column restarts from the stored
    // row, not only end2.
    if (slotsKept) {
        m_slots = typed.daySlots;
        showSlots();
    } else {
        for (int i = 0; i < SlotCount; ++i)
            restarted << QStringLiteral("start%1").arg(i + 1) << QStringLiteral("end%1").arg(i + 1);
    }
    // Recomputed from the boxes as they are now, so the next save compares against them.
    const QVariantMap shown = SettingsQueries::payLevelValues(toRow(entries()));
    for (const QString &column : restarted) {
        m_loaded.stored.insert(column, now.value(column));
        m_loaded.shown.insert(column, shown.value(column));
    }
}

void frmPayLevel::afterStore()
{
    // An edit with nothing to write leaves m_wrote false and is not logged.
    if (m_wrote)
        writeLog(true);
}
