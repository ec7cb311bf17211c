/*
 * Edits one hour-slot discount plan. The four end-hour lists are linked: choosing an end for a
 * slot sets the next slot's start and refills that slot's list through chain, which recurses down
 * to the fourth slot. m_busy stops the lists' own change signals from restarting the chain while
 * code is filling them. LoadData shows a stored plan through showSlots and showDiscount, keeping
 * in m_loaded the row as read and the values as shown. CheckData refuses bad values, and storeData
 * saves against m_loaded and logs the change. afterFailedStore logs the failure and takes in what
 * another station changed meanwhile.
 */
#include "frmWareLevel.h"

#include "AppState.h"
#include "Clock.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "FormParts.h"
#include "OperationLog.h"
#include "SalePrice.h"
#include "Utils.h"
#include "WareQueries.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using Utils::val;

namespace {

// The module and action of every log row this editor writes, for successful and failed saves
// alike.
const QString LogModule = QStringLiteral("营业设置");
const QString LogAction = QStringLiteral("商品折扣时段设置");

} // namespace

frmWareLevel::frmWareLevel(QWidget *parent) : EditorBase(parent)
{
    FormParts::prepareDialog(this, QStringLiteral("frmWareLevel"), QStringLiteral("折扣时段"));

    auto *banner = new QLabel(QStringLiteral("如果在商品中设置了“启用全场商品折扣”，则本设置不再生效。"), this);
    banner->setObjectName(QStringLiteral("lblBanner"));
    banner->setWordWrap(true);
    banner->setStyleSheet(QStringLiteral("color: blue;"));

    txtWareLevelName = new QLineEdit(this);
    txtWareLevelName->setObjectName(QStringLiteral("txtWareLevelName"));
    txtWareLevelName->setMaxLength(10);
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setFixedHeight(60);
    FormParts::limitLength(txtDesc, 50);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("设置名称"), this), 0, 0);
    top->addWidget(txtWareLevelName, 0, 1);

    auto *frame = new QGroupBox(QStringLiteral("时段设置"), this);
    auto *fg = new QGridLayout(frame);
    // Each slot's start box is disabled and begins at 0, because starts are set by the chain, not
    // typed. Each discount begins at 1.
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        txtStart[k] = new QLineEdit(QStringLiteral("0"), frame);
        txtStart[k]->setObjectName(QStringLiteral("txtStart") + n);
        txtStart[k]->setEnabled(false);
        txtStart[k]->setFixedWidth(40);
        cmbEnd[k] = new QComboBox(frame);
        cmbEnd[k]->setObjectName(QStringLiteral("cmbEnd") + n);
        cmbEnd[k]->setEditable(false);
        cmbEnd[k]->setMinimumWidth(60);
        txtDiscount[k] = new QLineEdit(QStringLiteral("1"), frame);
        txtDiscount[k]->setObjectName(QStringLiteral("txtDiscount") + n);
        txtDiscount[k]->setFixedWidth(60);
        int c = 0;
        fg->addWidget(new QLabel(QStringLiteral("时段") + n, frame), k, c++);
        fg->addWidget(txtStart[k], k, c++);
        fg->addWidget(new QLabel(QStringLiteral("点"), frame), k, c++);
        fg->addWidget(new QLabel(QStringLiteral("到"), frame), k, c++);
        fg->addWidget(cmbEnd[k], k, c++);
        fg->addWidget(new QLabel(QStringLiteral("点"), frame), k, c++);
        fg->addWidget(new QLabel(QStringLiteral("折扣"), frame), k, c++);
        fg->addWidget(txtDiscount[k], k, c++);
        // Every end list reports a new choice to endChosen with its own slot index.
        connect(cmbEnd[k], &QComboBox::currentIndexChanged, this, [this, k] { endChosen(k); });
    }

    const FormParts::OkCancel okCancel = FormParts::okCancelRow(this, FormParts::EnterKey::FocusedButton);
    OKButton = okCancel.ok;
    CancelButton = okCancel.cancel;
    QHBoxLayout *buttons = okCancel.row;

    auto *main = new QVBoxLayout(this);
    main->addWidget(banner);
    main->addLayout(top);
    main->addWidget(frame);
    main->addWidget(new QLabel(QStringLiteral("备注"), this));
    main->addWidget(txtDesc);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connectButtons(OKButton, CancelButton);
}

// chain changes the current index of the later lists, which fires their signals. Without this
// guard, each of those signals would start a nested chain while the lists are still being filled.
void frmWareLevel::endChosen(int k)
{
    if (m_busy)
        return;
    m_busy = true;
    chain(k);
    m_busy = false;
}

// Example: slot 1 ends at 8. Slot 2 then starts at 8, and its list gets the hours 9 to 24, each
// chosen in turn. After the last pass, slot 2 runs 8 to 24, slots 3 and 4 start at 24, and both of
// their lists are empty, so those slots are out of use.
void frmWareLevel::chain(int k)
{
    // Slot 4 opens nothing after it; nor does a list without a choice.
    if (k >= 3 || cmbEnd[k]->currentIndex() < 0)
        return;
    const int hour = int(val(cmbEnd[k]->currentText()));
    txtStart[k + 1]->setText(QString::number(hour));
    for (int j = k + 1; j < 4; ++j)
        cmbEnd[j]->clear();
    // Each hour is offered and chosen in turn, so the last one, 24, stays
    // chosen and every later slot ends up as the chain leaves it.
    for (int h = hour + 1; h <= 24; ++h) {
        cmbEnd[k + 1]->addItem(QString::number(h));
        cmbEnd[k + 1]->setCurrentIndex(cmbEnd[k + 1]->count() - 1);
        chain(k + 1);
    }
}

// Chooses a stored hour with m_busy set, so endChosen does not react, and then runs the chain
// once. It fails when the list lacks the hour. For example, if slot 1 ends at 10, slot 2 is
// offered only 11 to 24, so a stored end of 8 is refused.
Result<void> frmWareLevel::selectHour(int k, int hour)
{
    const int i = cmbEnd[k]->findText(QString::number(hour));
    if (i < 0)
        return Failure::error(ErrorText::GeneralErrorNumber,
                              QStringLiteral("时段%1的结束时间 %2 不在可选范围内").arg(k + 1).arg(hour));
    m_busy = true;
    cmbEnd[k]->setCurrentIndex(i);
    m_busy = false;
    chain(k);
    return {};
}

void frmWareLevel::initEditor()
{
    // Guards the clearing of the lists. Only list 1 is filled, offering 1 to 24 with nothing
    // chosen; the other lists stay empty until slot 1's end is picked.
    m_busy = true;
    for (int k = 0; k < 4; ++k) {
        cmbEnd[k]->clear();
        txtStart[k]->setText(QStringLiteral("0"));
        txtDiscount[k]->setText(QStringLiteral("1"));
    }
    for (int h = 1; h <= 24; ++h)
        cmbEnd[0]->addItem(QString::number(h));
    cmbEnd[0]->setCurrentIndex(-1);
    m_busy = false;
    txtWareLevelName->clear();
    txtDesc->clear();
}

Result<EditorBase::Load> frmWareLevel::LoadData(const QString &key)
{
    WareQueries::WareLevelRecord l;
    bool found = false;
    // Cleared before the read, so nothing from a previously loaded plan carries over.
    m_figures.clear();
    m_loaded = {};
    // No plan yet (or none read): a new one, refused by a plan stored meanwhile.
    if (!ErrorTrap::runRead([&] { found = WareQueries::readWareLevel(key, &l); }) || !found) {
        m_loaded.shown = WareQueries::wareLevelValues(gather());
        return Load::Shown;
    }
    txtWareLevelName->setText(l.name);
    // An end hour the list does not offer stops the loading where it is.
    const Result<void> shown = showSlots(l);
    // m_loaded is set before the failure return, so a plan shown only in part still has its stored
    // row recorded.
    m_loaded = {l.stored, WareQueries::wareLevelValues(gather())};
    if (!shown)
        return shown.failure();
    m_loadedRow = QStringLiteral("商品折扣时段 ") + l.name;
    for (int k = 0; k < 4; ++k)
        showDiscount(k, l);
    txtDesc->setPlainText(l.description);
    // Taken again once the discounts and the description are shown, so that shown values match the
    // full form.
    m_loaded.shown = WareQueries::wareLevelValues(gather());
    return Load::Shown;
}

// Each selectHour reruns the chain, which refills the later lists before their own stored end is
// chosen. The stored start of slot 2 is always written over what the chain set; those of slots 3
// and 4 are written only when they are not zero. A slot whose stored end is 0 keeps the state the
// chain left it in.
Result<void> frmWareLevel::showSlots(const WareQueries::WareLevelRecord &l)
{
    for (int k = 1; k < 4; ++k)
        cmbEnd[k]->clear();
    if (const Result<void> shown = selectHour(0, l.ends[0]); !shown)
        return shown;
    txtStart[1]->setText(QString::number(l.starts[1]));
    for (int k = 1; k < 4; ++k) {
        if (k > 1 && l.starts[k] != 0)
            txtStart[k]->setText(QString::number(l.starts[k]));
        if (l.ends[k] == 0)
            continue;
        if (const Result<void> shown = selectHour(k, l.ends[k]); !shown)
            return shown;
    }
    return {};
}

void frmWareLevel::showDiscount(int k, const WareQueries::WareLevelRecord &l)
{
    // Goes through m_figures so that a stored discount which is not a number is tracked. Shown
    // with two decimals, so 0.9 appears as "0.90".
    m_figures.show(txtDiscount[k], l.storedDiscounts[size_t(k)], QString::number(l.discounts[k], 'f', 2),
                   QStringLiteral("时段%1折扣").arg(k + 1));
}

WareQueries::WareLevelRecord frmWareLevel::gather() const
{
    WareQueries::WareLevelRecord l;
    l.id = key();
    l.name = txtWareLevelName->text();
    for (int k = 0; k < 4; ++k) {
        l.starts[k] = int(val(txtStart[k]->text()));
        // A list with nothing chosen gives an end of 0, which marks the slot as out of use.
        l.ends[k] = cmbEnd[k]->currentIndex() >= 0 ? int(val(cmbEnd[k]->currentText())) : 0;
        l.discounts[k] = val(txtDiscount[k]->text());
    }
    // The description is stored trimmed.
    l.description = txtDesc->toPlainText().trimmed();
    return l;
}

bool frmWareLevel::CheckData()
{
    // Every slot's discount is written: never one nobody gave over a stored one.
    if (QLineEdit *damaged = m_figures.untouchedDamaged())
        return failCheck(damaged, m_figures.refusalText(m_loadedRow, damaged), QMessageBox::Warning);
    // Checked in this order: untouched damaged discounts, name, slot 1's end, a slot ending at 24,
    // then each discount.
    if (txtWareLevelName->text().trimmed().isEmpty())
        return failCheck(txtWareLevelName, QStringLiteral("请时段名称！"));
    if (val(cmbEnd[0]->currentText()) == 0)
        return failCheck(cmbEnd[0], QStringLiteral("请选择时段1结束时间！"));
    bool ends24 = false;
    // Any list with 24 chosen is enough, whichever slot it belongs to.
    for (QComboBox *c : cmbEnd)
        ends24 = ends24 || (c->currentIndex() >= 0 && val(c->currentText()) == 24);
    if (!ends24)
        return failCheck(cmbEnd[0], QStringLiteral("必须设置一个时段的结束时间为24点！"));
    const QString positive = QStringLiteral("折扣只能输入大于0的数字！");
    constexpr double most = SalePrice::MaxPriceFactor;
    for (int k = 0; k < 4; ++k) {
        // The sale windows multiply every price of the type by it.
        QLineEdit *box = txtDiscount[k];
        if (cmbEnd[k]->currentIndex() < 0) {
            // Out of use it prices nothing, but is stored all the same.
            if (Utils::isMisgrouped(box->text()))
                return failCheck(box, QStringLiteral("折扣只能输入数字！"));
            const double stored = val(box->text());
            if (!std::isfinite(stored) || std::fabs(stored) > most)
                return failCheck(box, SalePrice::PriceFactorRangeText);
            // An out-of-use slot may hold zero or a negative figure, as long as it is a number
            // within the factor range.
            continue;
        }
        double factor = 0;
        // A slot in use must hold a number within the range and above 0. For example, "0" is
        // refused with the positive-number text.
        switch (Utils::readNumberInRange(box->text(), -most, most, factor)) {
        case Utils::RangeRead::Ok:
            if (factor <= 0)
                return failCheck(box, positive);
            break;
        case Utils::RangeRead::NotNumber:
            return failCheck(box, positive);
        case Utils::RangeRead::OutOfRange:
            return failCheck(box, SalePrice::PriceFactorRangeText);
        }
    }
    return true;
}

// Covers all four slots, unused ones included, whose end text is empty. Example:
// "0-8折扣：0.90，8-24折扣：1.00，…", joined by a full-width comma.
QString frmWareLevel::slotText() const
{
    QStringList parts;
    for (int k = 0; k < 4; ++k)
        parts << txtStart[k]->text() + QStringLiteral("-") + cmbEnd[k]->currentText() + QStringLiteral("折扣：")
                + txtDiscount[k]->text();
    return parts.join(QStringLiteral("，"));
}

Result<QString> frmWareLevel::storeData()
{
    m_composed.clear();
    const WareQueries::WareLevelRecord l = gather();
    // The save is made against m_loaded, the row as loaded and its values as shown.
    const Result<EditedRow::Outcome> saved = WareQueries::saveWareLevel(l, m_loaded);
    if (!saved)
        return saved.failure();
    m_composed = slotText();
    // A save that changed nothing is no edit to log.
    if (*saved == EditedRow::Outcome::Saved)
        OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, LogModule, LogAction, OperationLog::LogChange,
                               true, QStringLiteral("修改为：") + m_composed);
    // The plan's key is returned as the stored key.
    return l.id;
}

void frmWareLevel::afterFailedStore()
{
    // The failure is logged after the rollback, so the row stays.
    OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, LogModule, LogAction, OperationLog::LogChange,
                           false, QStringLiteral("修改为：") + m_composed);
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    WareQueries::WareLevelRecord now;
    bool found = false;
    // If the read fails or the row is gone, the boxes and m_loaded stay as they were.
    if (!ErrorTrap::runRead([&] { found = WareQueries::readWareLevel(key(), &now); }) || !found)
        return;
    // Only columns another station changed since the load are taken in; every other box keeps what
    // was typed.
    const QStringList changed = EditedRow::changedColumns(m_loaded.stored, now.stored);
    bool slotsChanged = false;
    for (const QString &column : changed) {
        if (column == QLatin1String("warelevelname"))
            txtWareLevelName->setText(now.name);
        else if (column == QLatin1String("description"))
            txtDesc->setPlainText(now.description);
        else if (column.startsWith(QLatin1String("discount")))
            showDiscount(column.right(1).toInt() - 1, now);
        else
            slotsChanged = slotsChanged || column.startsWith(QLatin1String("start"))
                || column.startsWith(QLatin1String("end"));
    }
    // The slots follow one another: changed there, they show as stored.
    if (slotsChanged)
        ErrorTrap::run(QStringLiteral("SaveData"), objectName(), [&] { return showSlots(now); });
    const QVariantMap shown = WareQueries::wareLevelValues(gather());
    // m_loaded takes the stored values of the changed columns and the values now shown, so the
    // next save compares against the row as it stands.
    EditedRow::takeStored(m_loaded, changed, now.stored, shown);
    m_loadedRow = QStringLiteral("商品折扣时段 ") + now.name;
}
