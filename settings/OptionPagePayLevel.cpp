/*
 * The price-plan tab of the options window: a list of pay levels with add, edit and delete
 * buttons, and a panel for how the checkout amount is rounded and for a venue-wide discount. Every
 * button first checks the PricePlans right. Add and edit open frmPayLevel over the window and
 * reload the list only when it returns true. load() fills the panel in separate steps, then
 * records each setting's stored and shown text in m_loaded through keepLoaded(). saveDiscount()
 * writes against m_loaded, so a key changed at another station since the load is refused;
 * afterwards keepSaved or followRefusal moves the starting points on.
 */
#include "OptionPagePayLevel.h"

#include "AppState.h"
#include "Clock.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FigureCells.h"
#include "ListView.h"
#include "Money.h"
#include "NotedFailures.h"
#include "OperationLog.h"
#include "OptionPageParts.h"
#include "OptionRules.h"
#include "PayLevelRules.h"
#include "RecordSet.h"
#include "RightCheck.h"
#include "Rights.h"
#include "SettingsQueries.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "Utils.h"
#include "frmPayLevel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace OptionPageParts;

OptionPagePayLevel::OptionPagePayLevel(QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    lvwPayLevel = list(QStringLiteral("lvwPayLevel"), this);
    auto *add = button(QStringLiteral("cmdPayLevelAdd"), QStringLiteral("新增"), this);
    auto *editB = button(QStringLiteral("cmdPayLevelEdit"), QStringLiteral("修改"), this);
    auto *del = button(QStringLiteral("cmdPayLevelDel"), QStringLiteral("删除"), this);
    v->addWidget(listWithButtons(this, lvwPayLevel, {add, editB, del}), 1);

    auto *panel = new QGroupBox(this);
    auto *g = new QGridLayout(panel);
    g->addWidget(new QLabel(QStringLiteral("结帐金额:"), panel), 0, 0);
    const QString captions[] = {QStringLiteral("保留小数"), QStringLiteral("保留取整"), QStringLiteral("四舍五入")};
    auto *group = new QButtonGroup(panel);
    // The group gives each radio its index 0 to 2, the same index payMoneyFormatIndex returns and,
    // as text, the format that discountShown gives.
    for (int i = 0; i < 3; ++i) {
        optPayMoneyFormat[i] = new QRadioButton(captions[i], panel);
        optPayMoneyFormat[i]->setObjectName(QStringLiteral("optPayMoneyFormat_%1").arg(i));
        group->addButton(optPayMoneyFormat[i], i);
        g->addWidget(optPayMoneyFormat[i], 0, 1 + i);
    }
    // One radio stays checked before load() runs, and also if its step fails.
    optPayMoneyFormat[0]->setChecked(true);
    g->addWidget(new QLabel(QStringLiteral("全场折扣:"), panel), 1, 0);
    ChkAllDiscount = check(QStringLiteral("ChkAllDiscount"), QStringLiteral("启用"), panel);
    g->addWidget(ChkAllDiscount, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("折扣比率"), panel), 1, 2, Qt::AlignRight);
    // The factor box starts at "1" until load() puts the stored factor in.
    txtAllDiscount = edit(QStringLiteral("txtAllDiscount"), QStringLiteral("1"), panel, 80);
    g->addWidget(txtAllDiscount, 1, 3);
    auto *ok = button(QStringLiteral("cmdAllDiscount"), QStringLiteral("确认"), panel);
    g->addWidget(ok, 1, 4);
    g->setColumnStretch(5, 1);
    v->addWidget(panel);

    // The editors open over the whole options window.
    connect(add, &QPushButton::clicked, this, [this] {
        if (!RightCheck::CheckPuissance(Rights::PricePlans))
            return;
        if (frmPayLevel::Add(window()))
            LoadPayLevelList();
    });
    connect(editB, &QPushButton::clicked, this, [this] {
        if (!RightCheck::CheckPuissance(Rights::PricePlans))
            return;
        const QString key = keyOf(lvwPayLevel);
        // With no row selected the key is empty and no editor opens.
        if (!key.isEmpty() && frmPayLevel::Edit(key, window()))
            LoadPayLevelList();
    });
    connect(del, &QPushButton::clicked, this, [this] {
        if (RightCheck::CheckPuissance(Rights::PricePlans))
            DeletePayLevel();
    });
    connect(ok, &QPushButton::clicked, this, &OptionPagePayLevel::saveDiscount);
}

void OptionPagePayLevel::load()
{
    step([this] {
        // The stored text is mapped to the radio to check. A store that cannot be read fails only
        // this step and leaves the checked radio as it was.
        const int i = OptionRules::payMoneyFormatIndex(stored(Settings::Id::PayMoneyFormat));
        optPayMoneyFormat[i]->setChecked(true);
    });
    // The checkbox takes IsAllDiscount from these running values, not from the store.
    const SystemInfo::SetupValueRecord &current = SystemInfo::SetupValue();
    // A factor stored as no number shows so; the save asks for a figure.
    step([this, &current] {
        // The running factor shows with two decimals, so 0.9 shows as "0.90". m_figures shows the
        // damaged look instead when the stored text is no number.
        m_figures.show(txtAllDiscount, StoredFigure::readSetting(stored(Settings::Id::AllDiscount)),
                       QString::number(current.AllDiscount, 'f', 2), QStringLiteral("全场折扣"));
    });
    ChkAllDiscount->setChecked(current.IsAllDiscount);
    // keepLoaded reads all three keys from the store. A read that fails throws before the keys are
    // replaced, so m_loaded keeps what it held before.
    step([this] { keepLoaded(); });
}

OptionPagePayLevel::Discount OptionPagePayLevel::discountShown() const
{
    const QString text = txtAllDiscount->text();
    Discount d;
    // The second radio gives "1" and the third "2"; any other state, including the first radio,
    // gives "0".
    d.format = optPayMoneyFormat[1]->isChecked() ? QStringLiteral("1")
        : optPayMoneyFormat[2]->isChecked()      ? QStringLiteral("2")
                                                 : QStringLiteral("0");
    d.flag = Settings::flagText(ChkAllDiscount->isChecked());
    // With the discount off an unusable factor (the fresh "0.00") is not
    // stored; the one stored before stays for the day it is switched on.
    d.factor = OptionRules::discountFactorValid(text) ? OptionRules::discountFactorText(text) : QString();
    return d;
}

void OptionPagePayLevel::showStored(Settings::Id id)
{
    if (id == Settings::Id::PayMoneyFormat) {
        // Only the three keys that keepLoaded records are handled; any other id changes nothing.
        optPayMoneyFormat[OptionRules::payMoneyFormatIndex(stored(id))]->setChecked(true);
    } else if (id == Settings::Id::IsAllDiscount) {
        ChkAllDiscount->setChecked(storedFlag(id));
    } else if (id == Settings::Id::AllDiscount) {
        const StoredFigure factor = StoredFigure::readSetting(stored(id));
        m_figures.show(txtAllDiscount, factor, QString::number(factor.value.toDouble(), 'f', 2),
                       QStringLiteral("全场折扣"));
    }
}

QString OptionPagePayLevel::shownText(Settings::Id id) const
{
    const Discount d = discountShown();
    // Any id other than the format and the flag gives the factor text.
    return id == Settings::Id::PayMoneyFormat ? d.format : id == Settings::Id::IsAllDiscount ? d.flag : d.factor;
}

// A save then writes only what was changed on the page.
void OptionPagePayLevel::keepLoaded()
{
    const Discount d = discountShown();
    m_loaded.page = Module;
    // Each key keeps its stored text, the text its box gives now and its caption. These are the
    // only keys this page saves.
    m_loaded.keys = {
        {Settings::Id::PayMoneyFormat, {stored(Settings::Id::PayMoneyFormat), d.format, QStringLiteral("结帐金额")}},
        {Settings::Id::IsAllDiscount, {stored(Settings::Id::IsAllDiscount), d.flag, QStringLiteral("全场折扣")}},
        {Settings::Id::AllDiscount, {stored(Settings::Id::AllDiscount), d.factor, QStringLiteral("折扣比率")}},
    };
}

void OptionPagePayLevel::LoadPayLevelList()
{
    ListView *l = lvwPayLevel;
    l->clearItems();
    // Columns are added only on the first load; later loads just clear and refill the rows.
    if (l->columnCount() == 0) {
        l->addColumnTwips(QStringLiteral("PayLevelName"), QStringLiteral("计费名称"), 1440);
        // A width of 0 twips keeps the least-charge column out of sight while its value stays in
        // each row. 1440 twips is one inch.
        l->addColumnTwips(QStringLiteral("minMoney"), QStringLiteral("最低消费"), 0);
        l->addColumnTwips(QStringLiteral("payType"), QStringLiteral("默认计费方式"), 1200);
        for (int i = 1; i <= 4; ++i)
            l->addColumnTwips(QStringLiteral("slot%1").arg(i), QStringLiteral("时段%1").arg(i), 3500);
        l->setHeaderArrow(0, QStringLiteral("Ascending"));
        // The rows hold the least charge (or the damaged mark) and the way
        // of charging as read.
        l->showFields({{},
                       FigureCells::cell([](Money m) { return Utils::plainNumberText(m.toDouble()); }),
                       [](const QVariant &v) {
                           // Only payType 1 reads as charging by time; every other value reads as
                           // a fixed rate.
                           return v.toLongLong() == 1 ? QStringLiteral("按时间计费") : QStringLiteral("固定费率");
                       }});
    }
    RecordSet rs;
    // A failed read shows its box through runRead and leaves the list empty, since it was cleared
    // above.
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::payLevels(); }))
        return;
    l->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QVector<QVariant> t{rs.text(QStringLiteral("PayLevelName")),
                            FigureCells::value(rs.value(QStringLiteral("minMoney"))),
                            rs.integer(QStringLiteral("payType"))};
        for (int i = 1; i <= 4; ++i) {
            const QString n = QString::number(i);
            // A slot shows only while every slot before it ends before 24.
            if (i > 1 && rs.text(QStringLiteral("end") + QString::number(i - 1)) == QLatin1String("24"))
                break;
            t << PayLevelRules::slotSummary(rs.text(QStringLiteral("start") + n), rs.text(QStringLiteral("end") + n),
                                            StoredFigure::read(rs.value(QStringLiteral("MinMoneyA") + n)),
                                            StoredFigure::read(rs.value(QStringLiteral("Price") + n)));
        }
        // The item key is "K" followed by PayLevelID; keyOf later passes it through
        // NewID::GetKeyID.
        l->addRow(t, QStringLiteral("K") + rs.text(QStringLiteral("PayLevelID")));
    }
    l->endUpdate();
}

void OptionPagePayLevel::DeletePayLevel()
{
    // When the delete fails, deleteSelected shows its box and the list is not reloaded.
    deleteSelected(lvwPayLevel, SettingsQueries::deletePayLevel, [this] { LoadPayLevelList(); });
}

void OptionPagePayLevel::saveDiscount()
{
    if (!RightCheck::CheckPuissance(Rights::PricePlans))
        return;
    const QString text = txtAllDiscount->text();
    const bool on = ChkAllDiscount->isChecked();
    // A non-empty problem stops the save before anything is written. Whether the discount is
    // switched on is part of the check.
    const QString problem = OptionRules::discountFactorProblem(text, on);
    if (!problem.isEmpty()) {
        ErrorTrap::show(Failure::refusal(problem), this);
        return;
    }
    const Discount d = discountShown();
    // This text goes to the save and to the log. For example, a factor of "0.90" gives
    // 启用全场折扣为：0.90.
    const QString content = on ? QStringLiteral("启用全场折扣为：") + d.factor : QStringLiteral("取消全场折扣");
    // m_loaded lets the save write only the keys changed here, and refuse one whose stored text no
    // longer matches what the page loaded.
    const Result<void> saved = SettingsQueries::saveDiscount(d.format, on, d.factor, content, m_loaded);
    const auto show = [this](Settings::Id id) { showStored(id); };
    const auto shown = [this](Settings::Id id) { return shownText(id); };
    if (saved) {
        // The keys written start from what was written; the others still
        // from what their boxes show.
        OptionPageParts::keepSaved(m_loaded, shown);
        return;
    }
    if (saved.failure().isRefusal()) {
        // Changed at another station since the page loaded: that box shows
        // what is stored, the typing in the others stays.
        ErrorTrap::show(saved.failure(), this);
        // Read failures during followRefusal are gathered here, then shown together by
        // showNotedFailures.
        NotedFailures::Gathering reads;
        OptionPageParts::followRefusal(m_loaded, show, shown);
        ErrorTrap::showNotedFailures();
        return;
    }
    // Any failure that is not a refusal is shown as an error and written to the operation log with
    // the same content text.
    ErrorTrap::show(Failure::error(0, saved.failure().description(), QStringLiteral("cmdAllDiscount_Click"), FormName));
    OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, Module, QStringLiteral("商品及服务设置"),
                           OperationLog::LogChange, false, content);
}
