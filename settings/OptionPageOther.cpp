/*
 * Builds the business-settings tab: the venue's name, address and phone, the bill printing
 * options, five kitchen printer stations, and per-machine choices such as the start page and
 * autorun. load fills the boxes from three sources: the running SystemInfo values, the store and
 * config.ini. It then ends with keepLoaded, which pairs each key's stored text with what the boxes
 * give. A save needs CheckPrintInput to pass before values() is taken. In values(), a count that
 * m_figures still holds as untouched is carried as nullopt and left out of the texts.
 * showChangedElsewhere reshows only the keys whose stored text moved since they were loaded.
 * saveOutsideDatabase writes the autorun switch and config.ini apart from the database.
 */
#include "OptionPageOther.h"

#include "AppState.h"
#include "AutoRun.h"
#include "ConfigIni.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FormHelpers.h"
#include "NotedFailures.h"
#include "OptionHooks.h"
#include "OptionPageParts.h"
#include "OptionRules.h"
#include "Result.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using namespace OptionPageParts;

namespace {

// This is empty by default, so the printer names come from QPrinterInfo. It is file-wide, so
// setPrinterSource changes it for every instance of the page.
std::function<QStringList()> g_printerSource;

QStringList installedPrinters()
{
    if (g_printerSource)
        return g_printerSource();
    return QPrinterInfo::availablePrinterNames();
}

} // namespace

void OptionPageOther::setPrinterSource(std::function<QStringList()> source)
{
    // The new source takes effect at the next load, because installedPrinters is called only
    // there.
    g_printerSource = std::move(source);
}

OptionPageOther::OptionPageOther(QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);

    auto *venue = new QGroupBox(QStringLiteral("单位信息"), this);
    auto *gv = new QGridLayout(venue);
    txtCompanyName = edit(QStringLiteral("txtCompanyName"), QString(), venue);
    txtCompanyAddress = edit(QStringLiteral("txtCompanyAddress"), QString(), venue);
    txtPhone = edit(QStringLiteral("txtPhone"), QString(), venue);
    gv->addWidget(new QLabel(QStringLiteral("单位名称"), venue), 0, 0);
    gv->addWidget(txtCompanyName, 0, 1);
    gv->addWidget(new QLabel(QStringLiteral("单位电话"), venue), 0, 2);
    gv->addWidget(txtPhone, 0, 3);
    gv->addWidget(new QLabel(QStringLiteral("单位地址"), venue), 1, 0);
    // The address spans grid columns 1 to 3, under both the company name and the phone.
    gv->addWidget(txtCompanyAddress, 1, 1, 1, 3);
    v->addWidget(venue);

    auto *print = new QGroupBox(QStringLiteral("打印设置"), this);
    auto *gp = new QGridLayout(print);
    // row grows by one for each print line, so each block below takes the next grid row.
    int row = 0;
    {
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("打印机"), print));
        cmbPrinter = dropList(QStringLiteral("cmbPrinter"), print);
        cmbPrinter->setMinimumWidth(200);
        h->addWidget(cmbPrinter);
        h->addSpacing(20);
        h->addWidget(new QLabel(QStringLiteral("打印样式"), print));
        cmbIndustryCategory = dropList(QStringLiteral("cmbIndustryCategory"), print);
        cmbIndustryCategory->addItems({QStringLiteral("详细格式"), QStringLiteral("简洁格式")});
        h->addWidget(cmbIndustryCategory);
        auto *see = button(QStringLiteral("cmdSee"), QStringLiteral(".."), print);
        see->setToolTip(QStringLiteral("查看格式"));
        see->setFixedWidth(32);
        // The preview of the two bill styles comes with the administration windows.
        connect(see, &QPushButton::clicked, this, [this] {
            if (OptionHooks::SeePrintType)
                OptionHooks::SeePrintType(window());
        });
        h->addWidget(see);
        h->addStretch(1);
        // The printer line spans both grid columns. Each later line puts its caption in column 0
        // and its boxes in column 1.
        gp->addLayout(h, row++, 0, 1, 2);
    }
    {
        gp->addWidget(new QLabel(QStringLiteral("单据打印"), print), row, 0);
        auto *h = new QHBoxLayout;
        chkPrintStartBill = check(QStringLiteral("chkPrintStartBill"), QStringLiteral("打印开单单据"), print);
        chkPrintOutSale = check(QStringLiteral("chkPrintOutSale"), QStringLiteral("打印外卖单据"), print);
        txtOutSaleNum = edit(QStringLiteral("txtOutSaleNum"), QStringLiteral("1"), print, 40);
        chkPrintChongzhi = check(QStringLiteral("chkPrintChongzhi"), QStringLiteral("打印储卡充值单据"), print);
        h->addWidget(chkPrintStartBill);
        h->addWidget(chkPrintOutSale);
        h->addWidget(txtOutSaleNum);
        h->addWidget(new QLabel(QStringLiteral("份"), print));
        h->addWidget(chkPrintChongzhi);
        h->addStretch(1);
        gp->addLayout(h, row++, 1);
    }
    {
        gp->addWidget(new QLabel(QStringLiteral("结帐打印"), print), row, 0);
        auto *h = new QHBoxLayout;
        chkPrintEndBill = check(QStringLiteral("chkPrintEndBill"), QStringLiteral("打印结帐单据"), print);
        lblEndBillNum = label(QStringLiteral("打印"), print, QStringLiteral("lblEndBillNum"));
        txtEndBillNum = edit(QStringLiteral("txtEndBillNum"), QStringLiteral("1"), print, 40);
        lblYM = label(QStringLiteral("页眉文字"), print, QStringLiteral("lblYM"));
        txtYM = edit(QStringLiteral("txtYM"), QString(), print);
        h->addWidget(chkPrintEndBill);
        h->addWidget(lblEndBillNum);
        h->addWidget(txtEndBillNum);
        h->addWidget(new QLabel(QStringLiteral("份"), print));
        h->addSpacing(12);
        h->addWidget(lblYM);
        h->addWidget(txtYM, 1);
        gp->addLayout(h, row++, 1);
    }
    {
        gp->addWidget(new QLabel(QStringLiteral("清单打印"), print), row, 0);
        chkPrintExpenseEndBill = check(QStringLiteral("chkPrintExpenseEndBill"),
                                       QStringLiteral("打印后不允许删除已消费项目"), print);
        gp->addWidget(chkPrintExpenseEndBill, row++, 1);
    }
    {
        gp->addWidget(new QLabel(QStringLiteral("后厨打印"), print), row, 0);
        chkIsUseHC = check(QStringLiteral("chkIsUseHC"), QStringLiteral("使用后厨打印"), print);
        gp->addWidget(chkIsUseHC, row++, 1);
        fraHC = new QFrame(print);
        fraHC->setObjectName(QStringLiteral("fraHC"));
        fraHC->setFrameShape(QFrame::StyledPanel);
        auto *gh = new QGridLayout(fraHC);
        // Both arrays are indexed by station minus one. Together with OptionRules::stationKeys,
        // they give each station control its objectName.
        const char *labelNames[] = {"lblHC", "lblBT", "lblHC3", "lblHC4", "lblHC5"};
        const char *copyLabels[] = {"lblhcNum", "lblbtNum", "lblhcNum3", "lblhcNum4", "lblhcNum5"};
        for (int i = 0; i < 5; ++i) {
            const OptionRules::StationKeys &k = OptionRules::stationKeys(i + 1);
            StationRow &s = stations[i];
            s.label = label(QStringLiteral("后厨打印机%1").arg(i + 1), fraHC, QString::fromLatin1(labelNames[i]));
            s.enable = check(QString::fromLatin1(k.enableBox), QStringLiteral("启用"), fraHC);
            s.printer = dropList(QString::fromLatin1(k.printerList), fraHC);
            s.printer->setMinimumWidth(200);
            s.copiesLabel = label(QStringLiteral("打印份数"), fraHC, QString::fromLatin1(copyLabels[i]));
            s.copies = edit(QString::fromLatin1(k.copiesBox), QStringLiteral("1"), fraHC, 40);
            // The stations fill three rows in two blocks of five columns. Station 1 (i = 0) goes
            // to row 0, column 0, station 3 (i = 2) to row 2, column 0, station 4 (i = 3) to row
            // 0, column 5, and station 5 (i = 4) to row 1, column 5.
            const int r = i % 3, c = (i / 3) * 5;
            gh->addWidget(s.label, r, c);
            gh->addWidget(s.enable, r, c + 1);
            gh->addWidget(s.printer, r, c + 2);
            gh->addWidget(s.copiesLabel, r, c + 3);
            gh->addWidget(s.copies, r, c + 4);
            // i is captured by value, so each enable box updates only its own station. The call
            // after it sets the initial enabled state before any load.
            connect(s.enable, &QCheckBox::toggled, this, [this, i] { applyStationEnabling(i + 1); });
            applyStationEnabling(i + 1);
        }
        gp->addWidget(fraHC, row++, 0, 1, 2);
    }
    v->addWidget(print);

    auto *other = new QGroupBox(QStringLiteral("其它设置"), this);
    auto *ho = new QHBoxLayout(other);
    chkDBBackup = check(QStringLiteral("chkDBBackup"), QStringLiteral("退出时备份数据"), other);
    chkUseWarehouse = check(QStringLiteral("chkUseWarehouse"), QStringLiteral("使用库存管理"), other);
    chkUseWarehouse->setToolTip(
        QStringLiteral("如果选择此项系统将根据进货和销售情况") + QLatin1Char('\n')
        + QStringLiteral("统计库存数据，自动计算进货成本等。如果不选择，则系统不显示当前库存数据，"
                         "成本价则使用用户输入")
        + QLatin1Char('\n') + QStringLiteral("的成本价。"));
    chkIsAutoRun = check(QStringLiteral("chkIsAutoRun"), QStringLiteral("开机后自动运行"), other);
    cmbTopWeb = dropList(QStringLiteral("cmbTopWeb"), other);
    cmbTopWeb->addItems({QStringLiteral("系统导航"), QStringLiteral("日常营业")});
    ho->addWidget(chkDBBackup);
    ho->addWidget(chkUseWarehouse);
    ho->addWidget(chkIsAutoRun);
    ho->addSpacing(12);
    ho->addWidget(new QLabel(QStringLiteral("系统首页"), other));
    ho->addWidget(cmbTopWeb);
    ho->addStretch(1);
    v->addWidget(other);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *save = button(QStringLiteral("cmdSave"), QStringLiteral("确认"), this);
    auto *cancel = button(QStringLiteral("cmdCancel"), QStringLiteral("取消"), this);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    v->addStretch(1);

    connect(chkPrintEndBill, &QCheckBox::toggled, this, [this] { applyEndBillEnabling(); });
    connect(chkIsUseHC, &QCheckBox::toggled, this, [this] { SetKitchenPrintEnabled(); });
    // Both calls set the dependent boxes for the starting unchecked state, and the toggled
    // connections keep them in step afterwards.
    applyEndBillEnabling();
    SetKitchenPrintEnabled();
    // The window runs the save and closes itself after it.
    connect(save, &QPushButton::clicked, this, &OptionPageOther::saveClicked);
    connect(cancel, &QPushButton::clicked, this, &OptionPageOther::cancelClicked);
}

void OptionPageOther::applyEndBillEnabling()
{
    const bool on = chkPrintEndBill->isChecked();
    // The casts give the braced list the single element type QWidget*, which the range-for needs
    // to deduce it.
    for (QWidget *w : {static_cast<QWidget *>(lblEndBillNum), static_cast<QWidget *>(txtEndBillNum),
                       static_cast<QWidget *>(lblYM), static_cast<QWidget *>(txtYM)})
        w->setEnabled(on);
}

void OptionPageOther::SetKitchenPrintEnabled()
{
    const bool on = chkIsUseHC->isChecked();
    // Disabling fraHC also disables every control inside it. The station labels follow only this
    // switch, because applyStationEnabling leaves them alone.
    fraHC->setEnabled(on);
    for (StationRow &s : stations)
        s.label->setEnabled(on);
}

void OptionPageOther::applyStationEnabling(int station)
{
    // station is 1-based, so stations[0] holds station 1.
    StationRow &s = stations[station - 1];
    const bool on = s.enable->isChecked();
    s.printer->setEnabled(on);
    s.copiesLabel->setEnabled(on);
    s.copies->setEnabled(on);
}

void OptionPageOther::load()
{
    // The start page is kept per machine in config.ini.
    step([this] {
        const double v = ConfigIni::number(ConfigIni::Id::ThisTopWeb);
        // 2 is the memo page, which this list does not offer: it shows the start page.
        cmbTopWeb->setCurrentIndex(v == 1 ? 1 : 0);
    });
    // The steps below that capture current read this single record of running values, not the
    // store.
    const SystemInfo::SetupValueRecord &current = SystemInfo::SetupValue();
    step([this] { chkIsAutoRun->setChecked(AutoRun::isProgramAutoRun()); });
    step([this] {
        txtCompanyName->setText(SystemInfo::ThisCompanyName);
        txtCompanyAddress->setText(SystemInfo::ThisCompanyAddress);
        txtPhone->setText(SystemInfo::ThisCompanyPhone);
    });
    step([this, &current] {
        chkPrintStartBill->setChecked(current.PrintStartBill);
        chkPrintEndBill->setChecked(current.PrintEndBill);
        chkPrintChongzhi->setChecked(current.PrintChongzhi);
    });
    step([this] {
        chkPrintOutSale->setChecked(storedFlag(Settings::Id::PrintOutSale));
        chkPrintExpenseEndBill->setChecked(storedFlag(Settings::Id::PrintExpenseEndBill));
    });
    step([this] { txtYM->setText(stored(Settings::Id::PrinterYM)); });
    step([this] {
        const QStringList printers = installedPrinters();
        // Every list gets the same names. The stations' selections are made later from the running
        // values, in write order.
        for (QComboBox *c : {cmbPrinter, stations[0].printer, stations[2].printer, stations[3].printer,
                             stations[4].printer, stations[1].printer})
            c->addItems(printers);
    });
    // This must follow the filling above, because selectPrinter looks the name up among the list's
    // items.
    step([this] { selectPrinter(cmbPrinter, stored(Settings::Id::Printer)); });
    step([this] {
        const QString s = stored(Settings::Id::EndBillNum);
        // The box shows OptionRules::endBillNumText of the stored text, while
        // StoredFigure::readSetting gets the raw stored text for m_figures.
        showCount(txtEndBillNum, s, OptionRules::endBillNumText(s), QStringLiteral("结帐单据打印份数"));
    });
    step([this] {
        const QString s = stored(Settings::Id::OutSaleNum);
        showCount(txtOutSaleNum, s, OptionRules::numberText(s), QStringLiteral("外卖单据打印份数"));
    });
    step([this, &current] {
        // SetKitchenPrintEnabled is called directly because setChecked emits toggled only when the
        // state actually changes.
        chkIsUseHC->setChecked(current.IsUseHC);
        SetKitchenPrintEnabled();
    });
    // There is one step per station, in OptionRules' write order. Each step captures its station
    // number by value.
    for (const OptionRules::StationKeys &k : OptionRules::StationsInWriteOrder)
        step([this, &current, n = k.station] {
            const SystemInfo::KitchenStation &from = current.station(n);
            StationRow &s = stations[n - 1];
            s.enable->setChecked(from.enabled);
            applyStationEnabling(n);
            // The box shows the running copy count, while m_figures is given the stored text of
            // that station's copies key.
            showCount(s.copies, stored(Settings::stationIds(n).copies), QString::number(from.copies),
                      QStringLiteral("后厨打印机%1打印份数").arg(n));
            selectPrinter(s.printer, from.printer);
        });
    step([this] {
        // The style list is cleared before it is refilled, so a repeated load does not append the
        // two styles again after the ones the constructor added.
        cmbIndustryCategory->clear();
        cmbIndustryCategory->addItems({QStringLiteral("详细格式"), QStringLiteral("简洁格式")});
        cmbIndustryCategory->setCurrentIndex(
            OptionRules::industryCategoryIndex(stored(Settings::Id::IndustryCategory)));
    });
    step([this, &current] { chkDBBackup->setChecked(current.IsDBBackup); });
    step([this, &current] { chkUseWarehouse->setChecked(current.IsUseWareHouse); });
    // keepLoaded runs last, after every box holds its loaded value.
    keepLoaded();
}

// Pairs each settings key with the control that shows it and the caption used in messages. The 13
// fixed keys plus three for each of the five stations make 28 entries.
QList<OptionPageOther::KeyBox> OptionPageOther::keyBoxes() const
{
    using Settings::Id;
    QList<KeyBox> boxes{
        {Id::PrintStartBill, chkPrintStartBill, chkPrintStartBill->text()},
        {Id::PrintEndBill, chkPrintEndBill, chkPrintEndBill->text()},
        {Id::PrintChongzhi, chkPrintChongzhi, chkPrintChongzhi->text()},
        {Id::PrintOutSale, chkPrintOutSale, chkPrintOutSale->text()},
        {Id::PrintExpenseEndBill, chkPrintExpenseEndBill, chkPrintExpenseEndBill->text()},
        {Id::Printer, cmbPrinter, QStringLiteral("打印机")},
        {Id::PrinterYM, txtYM, QStringLiteral("页眉文字")},
        {Id::IsUseHC, chkIsUseHC, chkIsUseHC->text()},
        {Id::EndBillNum, txtEndBillNum, QStringLiteral("结帐单据打印份数")},
        {Id::OutSaleNum, txtOutSaleNum, QStringLiteral("外卖单据打印份数")},
        {Id::IndustryCategory, cmbIndustryCategory, QStringLiteral("打印样式")},
        {Id::IsUseWareHouse, chkUseWarehouse, chkUseWarehouse->text()},
        {Id::IsDBBackup, chkDBBackup, chkDBBackup->text()},
    };
    for (int n = 1; n <= 5; ++n) {
        const StationRow &s = stations[n - 1];
        const QString name = QStringLiteral("后厨打印机%1").arg(n);
        boxes.append({Settings::stationIds(n).enabled, s.enable, name + QStringLiteral("启用")});
        boxes.append({Settings::stationIds(n).printer, s.printer, name});
        boxes.append({Settings::stationIds(n).copies, s.copies, name + QStringLiteral("打印份数")});
    }
    return boxes;
}

// Turns values() into each key's text: flags go through Settings::flagText, the style becomes its
// index number, and a count appears only when it is to be written.
QMap<Settings::Id, QString> OptionPageOther::shownTexts() const
{
    using Settings::Id;
    const SettingsQueries::OtherSettings v = values();
    QMap<Id, QString> texts{
        {Id::PrintStartBill, Settings::flagText(v.printStartBill)},
        {Id::PrintEndBill, Settings::flagText(v.printEndBill)},
        {Id::PrintChongzhi, Settings::flagText(v.printChongzhi)},
        {Id::PrintOutSale, Settings::flagText(v.printOutSale)},
        {Id::PrintExpenseEndBill, Settings::flagText(v.printExpenseEndBill)},
        {Id::Printer, v.printer},
        {Id::PrinterYM, v.printerYM},
        {Id::IsUseHC, Settings::flagText(v.useKitchen)},
        {Id::IndustryCategory, QString::number(v.industryCategory)},
        {Id::IsUseWareHouse, Settings::flagText(v.useWareHouse)},
        {Id::IsDBBackup, Settings::flagText(v.dbBackup)},
    };
    // A count kept as stored is not written, so it needs no text.
    if (v.endBillNum)
        texts.insert(Id::EndBillNum, *v.endBillNum);
    if (v.outSaleNum)
        texts.insert(Id::OutSaleNum, *v.outSaleNum);
    // v.stations is in write order, so the keys come from each entry's station number, not from
    // its position.
    for (const SettingsQueries::StationValues &s : v.stations) {
        texts.insert(Settings::stationIds(s.station).enabled, Settings::flagText(s.enabled));
        texts.insert(Settings::stationIds(s.station).printer, s.printer);
        if (s.copies)
            texts.insert(Settings::stationIds(s.station).copies, *s.copies);
    }
    return texts;
}

// Several boxes load from the running settings; what a save compares with is
// the store, so that is what is kept as loaded. A key the store would not
// give (its read already told) is written as shown, as it always was.
void OptionPageOther::keepLoaded()
{
    const QMap<Settings::Id, QString> shown = shownTexts();
    m_loaded.page = QStringLiteral("营业设置");
    m_loaded.keys.clear();
    for (const KeyBox &k : keyBoxes()) {
        bool ok = false;
        const QString now = Settings::text(k.id, &ok);
        // A key is kept only when its stored text could be read and the page gives a text for it,
        // so an untouched count stays out of m_loaded.
        if (ok && shown.contains(k.id))
            m_loaded.keys.insert(k.id, {now, shown.value(k.id), k.caption});
    }
    m_loadedVenue.clear();
    // The venue fields are recorded only when the stored venue can be read; otherwise
    // m_loadedVenue stays empty.
    if (const auto venue = SettingsQueries::storedVenue())
        for (const VenueBox &b : venueBoxes())
            m_loadedVenue.insert(b.field, {venue->value(b.field), b.box->text(), b.caption});
}

void OptionPageOther::keepSaved()
{
    const QMap<Settings::Id, QString> shown = shownTexts();
    // The shown texts are computed once, before the shared helper asks for them key by key.
    OptionPageParts::keepSaved(m_loaded, [&shown](Settings::Id id) { return shown.value(id); });
    for (const VenueBox &b : venueBoxes()) {
        const auto it = m_loadedVenue.find(b.field);
        // A venue field whose box differs from what was recorded is taken as written: both its
        // stored and shown texts become the box text.
        if (it != m_loadedVenue.end() && b.box->text() != it->shown)
            it->stored = it->shown = b.box->text();
    }
}

QList<OptionPageOther::VenueBox> OptionPageOther::venueBoxes() const
{
    return {{QStringLiteral("CompanyName"), txtCompanyName, QStringLiteral("单位名称")},
            {QStringLiteral("companyaddress"), txtCompanyAddress, QStringLiteral("单位地址")},
            {QStringLiteral("phone"), txtPhone, QStringLiteral("单位电话")}};
}

void OptionPageOther::showStored(const KeyBox &k)
{
    const QString text = stored(k.id);
    // The order of these tests matters. cmbIndustryCategory is tested before the general combo-box
    // case, which would otherwise treat it as a printer list. The last branch takes every
    // remaining line edit, txtOutSaleNum and the station copies, as a count.
    if (auto *box = qobject_cast<QCheckBox *>(k.box))
        box->setChecked(storedFlag(k.id));
    else if (k.box == cmbIndustryCategory)
        cmbIndustryCategory->setCurrentIndex(OptionRules::industryCategoryIndex(text));
    else if (auto *list = qobject_cast<QComboBox *>(k.box))
        selectPrinter(list, text);
    else if (k.box == txtYM)
        txtYM->setText(text);
    else if (k.box == txtEndBillNum)
        showCount(txtEndBillNum, text, OptionRules::endBillNumText(text), k.caption);
    else
        showCount(static_cast<QLineEdit *>(k.box), text, OptionRules::numberText(text), k.caption);
}

void OptionPageOther::showChangedElsewhere()
{
    // The Gathering object stays alive through all the reads below, and showNotedFailures runs
    // only after them.
    NotedFailures::Gathering reads;
    for (const KeyBox &k : keyBoxes()) {
        const auto it = m_loaded.keys.find(k.id);
        if (it == m_loaded.keys.end())
            continue;
        step([&] {
            const QString now = stored(k.id);
            // A key whose stored text has not moved since it was recorded keeps whatever the user
            // set in its box.
            if (now == it->stored)
                return;
            showStored(k);
            it->stored = now;
            // After the box is reshown, the recorded shown text is rebuilt from the boxes so the
            // next save compares against it.
            it->shown = shownTexts().value(k.id);
        });
    }
    if (const auto venue = SettingsQueries::storedVenue())
        for (const VenueBox &b : venueBoxes()) {
            const auto it = m_loadedVenue.find(b.field);
            // The venue fields follow the same rule: only a field whose stored value moved since
            // it was recorded is reshown and recorded again.
            if (it == m_loadedVenue.end() || venue->value(b.field) == it->stored)
                continue;
            b.box->setText(venue->value(b.field));
            it->stored = it->shown = b.box->text();
        }
    ErrorTrap::showNotedFailures();
}

void OptionPageOther::showCount(QLineEdit *box, const QString &stored, const QString &text, const QString &caption)
{
    m_figures.show(box, StoredFigure::readSetting(stored), text, caption);
}

std::optional<QString> OptionPageOther::countToSave(const QLineEdit *box) const
{
    if (m_figures.untouched(box))
        return std::nullopt;
    return OptionRules::numberText(box->text());
}

void OptionPageOther::selectPrinter(QComboBox *l, const QString &name)
{
    if (l->count() == 0) {
        // With no printers installed, the list stays unselected, whatever name is stored.
        l->setCurrentIndex(-1);
        return;
    }
    // An empty name picks the first printer. A name not in the list makes findText return -1,
    // which leaves no selection, so values() then saves an empty printer.
    l->setCurrentIndex(name.isEmpty() ? 0 : l->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool OptionPageOther::CheckPrintInput()
{
    QList<QLineEdit *> counts{txtEndBillNum, txtOutSaleNum};
    // The station copies join these checks only when kitchen printing is on.
    if (chkIsUseHC->isChecked())
        for (const StationRow &s : stations)
            counts << s.copies;
    // A count stored as no number is not written over with one nobody gave.
    // One whose box is off stays as stored.
    for (QLineEdit *box : counts) {
        if (!m_figures.untouched(box) || !box->isEnabled())
            continue;
        // The first such box stops the check, and the refusal text from m_figures puts the focus
        // on it.
        ErrorTrap::show(Failure::refusal(m_figures.refusalText(QStringLiteral("营业设置"), box)).focusOn(box), this);
        return false;
    }
    // Untouched counts drop out of the later checks, because their text is not a number to test.
    counts.erase(
        std::remove_if(counts.begin(), counts.end(), [this](QLineEdit *box) { return m_figures.untouched(box); }),
        counts.end());
    // "1,5" copies would be corrected to 1 below, as if nothing were typed.
    for (QLineEdit *box : counts) {
        if (!Utils::isMisgrouped(box->text()))
            continue;
        ErrorTrap::show(
            Failure::refusal(QStringLiteral("打印份数只能输入数字！"), Failure::Icon::Information).focusOn(box), this);
        return false;
    }
    OptionRules::PrintInput in;
    in.endBillNum = txtEndBillNum->text();
    in.outSaleNum = txtOutSaleNum->text();
    in.useKitchen = chkIsUseHC->isChecked();
    // Station i in the input is stations[i], which is station i + 1, with whether a printer is
    // selected.
    for (int i = 0; i < 5; ++i)
        in.stations[i] = {stations[i].enable->isChecked(), stations[i].copies->text(),
                          stations[i].printer->currentIndex() >= 0};
    // checkPrintInput may correct the count texts held in in. It returns the 1-based number of the
    // failing station, or 0 when every station passes.
    const int failing = OptionRules::checkPrintInput(in);
    // Corrections stay in the boxes even when the check fails; a count kept
    // as stored stays empty.
    const auto correct = [this](QLineEdit *box, const QString &text) {
        if (!m_figures.untouched(box))
            box->setText(text);
    };
    correct(txtEndBillNum, in.endBillNum);
    correct(txtOutSaleNum, in.outSaleNum);
    for (int i = 0; i < 5; ++i)
        correct(stations[i].copies, in.stations[i].copies);
    if (failing != 0) {
        // The refusal focuses the failing station's printer list; for example, failing 2 focuses
        // stations[1].printer.
        ErrorTrap::show(Failure::refusal(OptionRules::stationMessage(failing), Failure::Icon::Information)
                            .focusOn(stations[failing - 1].printer)
                            .unselected(),
                        this);
        return false;
    }
    // A count the next start cannot load would stop that load with an
    // overflow box and leave the setting at 0.
    for (QLineEdit *box : counts) {
        // The range test runs on the corrected texts, and only for counts that will be written.
        if (OptionRules::fitsShort(box->text()))
            continue;
        ErrorTrap::show(Failure::refusal(OptionRules::CopiesRangeText, Failure::Icon::Information).focusOn(box), this);
        return false;
    }
    return true;
}

SettingsQueries::OtherSettings OptionPageOther::values() const
{
    SettingsQueries::OtherSettings v;
    v.companyName = txtCompanyName->text();
    v.companyAddress = txtCompanyAddress->text();
    v.companyPhone = txtPhone->text();
    v.printStartBill = chkPrintStartBill->isChecked();
    v.printEndBill = chkPrintEndBill->isChecked();
    v.printChongzhi = chkPrintChongzhi->isChecked();
    v.printOutSale = chkPrintOutSale->isChecked();
    v.printExpenseEndBill = chkPrintExpenseEndBill->isChecked();
    v.printer = cmbPrinter->currentIndex() >= 0 ? cmbPrinter->currentText() : QString();
    v.printerYM = txtYM->text();
    v.useKitchen = chkIsUseHC->isChecked();
    for (int i = 0; i < 5; ++i) {
        // Entry i follows OptionRules' write order, so its controls are found as stations[station
        // - 1], not stations[i].
        const int station = OptionRules::StationsInWriteOrder[i].station;
        const StationRow &s = stations[station - 1];
        v.stations[i] = {station, s.enable->isChecked(),
                         s.printer->currentIndex() >= 0 ? s.printer->currentText() : QString(), countToSave(s.copies)};
    }
    v.endBillNum = countToSave(txtEndBillNum);
    v.outSaleNum = countToSave(txtOutSaleNum);
    // qMax turns no selection (-1) into 0, the first style (详细格式).
    v.industryCategory = qMax(0, cmbIndustryCategory->currentIndex());
    v.useWareHouse = chkUseWarehouse->isChecked();
    v.dbBackup = chkDBBackup->isChecked();
    return v;
}

void OptionPageOther::saveOutsideDatabase()
{
    // completeBaseName drops only the last suffix; for example, "pos.app.exe" gives "pos.app".
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // A switch that cannot be written tells its reason; the rest still saves.
    const Result<void> autoRun = AutoRun::setProgramAutoRun(AppState::AppPath + QLatin1Char('/') + program,
                                                            chkIsAutoRun->isChecked());
    if (!autoRun)
        ErrorTrap::show(autoRun.failure());
    // The start page is written as its index text; no selection (-1) becomes "0".
    if (!ConfigIni::write(ConfigIni::Id::ThisTopWeb, QString::number(qMax(0, cmbTopWeb->currentIndex()))))
        ErrorTrap::show(Failure::refusal(QStringLiteral("系统首页的设置没有保存：config.ini 不能写入。")), this);
}
