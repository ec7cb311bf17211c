/*
 * Builds the checkout tab, which holds a drop list for the checkout window's default input field
 * and a hidden lock-time box, and saves both together from its confirm button. load fills the two
 * boxes and then records what was loaded with keepLoaded. showStored and shownText read or reshow
 * one key at a time, and the shared helpers use them after a save. A save first checks the
 * OtherSettings right and the lock-time range. It then writes through SettingsQueries. On success
 * the loaded record moves on to what was written. A refusal hands the comparison to followRefusal.
 */
#include "OptionPageCheckout.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "NotedFailures.h"
#include "OptionPageParts.h"
#include "OptionRules.h"
#include "RightCheck.h"
#include "Rights.h"
#include "SettingsQueries.h"
#include "SystemInfo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OptionPageParts;

OptionPageCheckout::OptionPageCheckout(QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("结帐窗口"), this);
    auto *h = new QHBoxLayout(box);
    h->addWidget(new QLabel(QStringLiteral("默认输入位置"), box));
    cmbCloseHouseCur = dropList(QStringLiteral("cmbCloseHouseCur"), box);
    cmbCloseHouseCur->addItems({QStringLiteral("会员编号"), QStringLiteral("实收现金")});
    cmbCloseHouseCur->setCurrentIndex(0);
    h->addWidget(cmbCloseHouseCur);
    // Carries the stored lock time back on each save; not changed here.
    txtLockTime = edit(QStringLiteral("txtLockTime"), QStringLiteral("0"), box);
    txtLockTime->setVisible(false);
    auto *ok = button(QStringLiteral("cmdSaveCZ"), QStringLiteral("确认"), box);
    h->addWidget(ok);
    h->addStretch(1);
    v->addWidget(box);
    v->addStretch(1);
    connect(ok, &QPushButton::clicked, this, &OptionPageCheckout::saveCheckoutDefaults);
}

void OptionPageCheckout::load()
{
    // The index comes from the stored HClose text through OptionRules::closeHouseIndex, the same
    // mapping that showStored uses.
    step([this] { cmbCloseHouseCur->setCurrentIndex(OptionRules::closeHouseIndex(stored(Settings::Id::HClose))); });
    step([this] { showStored(Settings::Id::LockTime); });
    // This must come after both boxes are filled, because it records their texts as the loaded
    // state.
    step([this] { keepLoaded(); });
}

void OptionPageCheckout::showStored(Settings::Id id)
{
    if (id == Settings::Id::HClose) {
        cmbCloseHouseCur->setCurrentIndex(OptionRules::closeHouseIndex(stored(Settings::Id::HClose)));
    } else if (id == Settings::Id::LockTime) {
        // When the reload fails nothing changes: the box and m_lockTimeDamaged keep their previous
        // values.
        if (const Result<SettingsQueries::StoredLockTime> lock = SettingsQueries::reloadLockTime()) {
            m_lockTimeDamaged = lock->damaged;
            txtLockTime->setText(lock->box);
        }
    }
}

QString OptionPageCheckout::shownText(Settings::Id id) const
{
    // The lock time is compared in its stored form, so the box text goes through
    // OptionRules::lockTimeStored, just as keepLoaded records it.
    return id == Settings::Id::HClose ? hCloseShown() : OptionRules::lockTimeStored(txtLockTime->text());
}

// A save then writes only what was changed on the page.
void OptionPageCheckout::keepLoaded()
{
    m_loaded.page = Module;
    m_loaded.keys = {
        {Settings::Id::HClose, {stored(Settings::Id::HClose), hCloseShown(), QStringLiteral("默认输入位置")}},
        {Settings::Id::LockTime,
         {stored(Settings::Id::LockTime), OptionRules::lockTimeStored(txtLockTime->text()),
          QStringLiteral("锁定时间")}},
    };
}

QString OptionPageCheckout::hCloseShown() const
{
    // With no item selected, currentIndex is -1, and qMax turns that into "0", the first entry
    // (会员编号).
    return QString::number(qMax(0, cmbCloseHouseCur->currentIndex()));
}

void OptionPageCheckout::saveCheckoutDefaults()
{
    if (!RightCheck::CheckPuissance(Rights::OtherSettings))
        return;
    // This runs before anything is written: a lock time out of range stops the save with an
    // information box and leaves the store untouched.
    if (!OptionRules::fitsShort(txtLockTime->text())) {
        ErrorTrap::show(Failure::refusal(OptionRules::LockTimeRangeText, Failure::Icon::Information), this);
        return;
    }
    // A lock time stored as no number is not carried back as 0.
    const Result<void> saved = SettingsQueries::saveCheckoutDefaults(hCloseShown(), txtLockTime->text(),
                                                                     m_lockTimeDamaged, m_loaded);
    // These let the shared helpers reshow and read single keys of this page without knowing its
    // boxes.
    const auto show = [this](Settings::Id id) { showStored(id); };
    const auto shown = [this](Settings::Id id) { return shownText(id); };
    if (saved) {
        // The keys written start from what was written; the others still
        // from what their boxes show.
        keepSaved(m_loaded, shown);
        return;
    }
    if (saved.failure().isRefusal()) {
        // Changed at another station since the page loaded: that box shows
        // what is stored, the other keeps what was chosen here.
        ErrorTrap::show(saved.failure(), this);
        NotedFailures::Gathering reads;
        followRefusal(m_loaded, show, shown);
        ErrorTrap::showNotedFailures();
        return;
    }
    // Any failure other than a refusal is shown as an error with code 0, tagged with
    // cmdSaveCZ_Click and the form's name.
    ErrorTrap::show(Failure::error(0, saved.failure().description(), QStringLiteral("cmdSaveCZ_Click"), FormName));
}
