/*
 * Edits one goods item: name, unit, type, prices and stock figures. Each type combo item carries
 * itemKey(typeID) as its data, and gather turns the current data back into an ID with
 * NewID::GetKeyID. stockOn is read from SystemInfo on each call. It decides which stock boxes are
 * visible, and which figures are only shown through FigureBoxes::showOnly rather than tracked by
 * m_figures, whose untouched damaged boxes CheckData refuses. LoadData shows every column through
 * showColumn and records m_loaded. storeData inserts, or updates against m_loaded, and
 * afterFailedStore rereads and refreshes the changed columns. clearForNext resets the boxes
 * between adds.
 */
#include "frmWare.h"

#include "ErrorTrap.h"
#include "FormControl.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "Money.h"
#include "NewID.h"
#include "RecordSet.h"
#include "SystemInfo.h"
#include "Utils.h"
#include "WareQueries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using Utils::isNumeric;

namespace {

QString itemKey(const QString &id)
{
    // For example, type ID "12" becomes the combo data "K12". Both lookups and gather rely on this
    // same form.
    return QStringLiteral("K") + id;
}

} // namespace

frmWare::frmWare(QWidget *parent) : EditorBase(parent)
{
    FormParts::prepareDialog(this, QStringLiteral("frmWare"), QStringLiteral("商品及服务"));

    txtWareName = FormParts::lineEdit(this, "txtWareName", 10);
    txtMnemonics = FormParts::lineEdit(this, "txtMnemonics", 20);
    txtWareUnit = FormParts::lineEdit(this, "txtWareUnit", 10);
    txtWareUnit->setToolTip(QStringLiteral("如：杯、箱、盘"));
    imgcmbWareType = new QComboBox(this);
    imgcmbWareType->setObjectName(QStringLiteral("imgcmbWareType"));
    txtPrice = FormParts::lineEdit(this, "txtPrice", 10);
    txtProcurePrice = FormParts::lineEdit(this, "txtProcurePrice", 10);
    txtTicheng = FormParts::lineEdit(this, "txtTicheng", 10);
    txtNowNum = FormParts::lineEdit(this, "txtNowNum", 0);
    // Current stock is shown but never typed here.
    txtNowNum->setEnabled(false);
    txtMinNum = FormParts::lineEdit(this, "txtMinNum", 0);
    lblNowNum = new QLabel(QStringLiteral("当前库存"), this);
    lblNowNum->setObjectName(QStringLiteral("lblNowNum"));
    lblMinNum = new QLabel(QStringLiteral("最低库存"), this);
    lblMinNum->setObjectName(QStringLiteral("lblMinNum"));
    chkClear = new QCheckBox(QStringLiteral("清空输入项"), this);
    chkClear->setObjectName(QStringLiteral("chkClear"));
    chkClear->setChecked(true);

    auto *g = new QGridLayout;
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    g->addWidget(label("品项名称"), 0, 0);
    g->addWidget(txtWareName, 0, 1);
    g->addWidget(label("助记符"), 0, 2);
    g->addWidget(txtMnemonics, 0, 3);
    g->addWidget(label("单位"), 1, 0);
    g->addWidget(txtWareUnit, 1, 1);
    g->addWidget(label("所属分类"), 1, 2);
    g->addWidget(imgcmbWareType, 1, 3);
    g->addWidget(label("单价"), 2, 0);
    g->addWidget(txtPrice, 2, 1);
    g->addWidget(label("单位成本"), 2, 2);
    g->addWidget(txtProcurePrice, 2, 3);
    g->addWidget(label("员工提成"), 3, 0);
    g->addWidget(txtTicheng, 3, 1);
    g->addWidget(lblNowNum, 4, 0);
    g->addWidget(txtNowNum, 4, 1);
    g->addWidget(lblMinNum, 4, 2);
    g->addWidget(txtMinNum, 4, 3);
    g->setColumnMinimumWidth(1, 140);
    g->setColumnMinimumWidth(3, 140);

    const FormParts::OkCancel okCancel = FormParts::okCancelRow(this, FormParts::EnterKey::FocusedButton, chkClear);
    OKButton = okCancel.ok;
    CancelButton = okCancel.cancel;
    QHBoxLayout *buttons = okCancel.row;

    auto *main = new QVBoxLayout(this);
    main->addLayout(g);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    setAddLoop(true);
    connectButtons(OKButton, CancelButton);
    FormHelpers::fillOnFocus(txtMnemonics, [this] { return Utils::GetPinyin(txtWareName->text()); });
}

bool frmWare::Add(const QString &parentTypeID)
{
    // Remembered so ClearData preselects this type for each new item added in this showing.
    m_parentType = parentTypeID;
    return EditorBase::Add();
}

QString frmWare::missingTypeText(const QString &typeID)
{
    return QStringLiteral("%1（分类已不存在）").arg(typeID);
}

bool frmWare::stockOn() const
{
    // Read on every call, so a changed setting takes effect at the next initEditor or check.
    return SystemInfo::SetupValue().IsUseWareHouse;
}

void frmWare::initEditor()
{
    imgcmbWareType->clear();
    RecordSet types;
    ErrorTrap::runRead([&] { types = WareQueries::wareTypes(); });
    // If the type read fails the combo stays empty, and CheckData then refuses with "请选择品项所属分类！".
    for (types.moveFirst(); !types.eof(); types.moveNext())
        imgcmbWareType->addItem(types.text(QStringLiteral("wareTypeName")),
                                itemKey(types.text(QStringLiteral("WareTypeID"))));
    imgcmbWareType->setCurrentIndex(imgcmbWareType->count() > 0 ? 0 : -1);

    const bool stock = stockOn();
    // The cost box is editable only while stock keeping is off. Otherwise the cost comes from
    // stock-ins.
    txtProcurePrice->setEnabled(!stock);
    for (QWidget *w : {static_cast<QWidget *>(lblNowNum), static_cast<QWidget *>(txtNowNum),
                       static_cast<QWidget *>(lblMinNum), static_cast<QWidget *>(txtMinNum)})
        w->setVisible(stock);
    if (isAdding())
        ClearData(false);
}

void frmWare::ClearData(bool all)
{
    // Price, cost and the other amount always reset to "0". Name, mnemonics, unit and minimum
    // stock reset only when all is true, so with chkClear unchecked the next item keeps them.
    txtPrice->setText(QStringLiteral("0"));
    txtProcurePrice->setText(QStringLiteral("0"));
    txtTicheng->setText(QStringLiteral("0"));
    if (all) {
        txtWareName->clear();
        txtMnemonics->clear();
        txtWareUnit->clear();
        txtMinNum->setText(QStringLiteral("0"));
    }
    // The remembered type is preselected when it is present. If it is not found, the current
    // selection stays.
    if (imgcmbWareType->count() > 0 && !m_parentType.trimmed().isEmpty()) {
        const int i = imgcmbWareType->findData(itemKey(m_parentType));
        if (i >= 0)
            imgcmbWareType->setCurrentIndex(i);
    }
}

Result<EditorBase::Load> frmWare::LoadData(const QString &key)
{
    m_loaded = {}; // a record that fails to load refuses to save over anything
    WareQueries::WareRecord w;
    bool found = false;
    if (!ErrorTrap::runRead([&] { found = WareQueries::readWare(key, &w); }) || !found)
        return Load::Gone;
    // Cleared before showing, so m_figures tracks only this record's boxes.
    m_figures.clear();
    m_loadedRow = QStringLiteral("商品 %1（%2）").arg(w.id, w.name);
    for (const QString &column : WareQueries::wareValues(w).keys())
        showColumn(column, w);
    // Current stock is shown explicitly as well, in addition to the columns listed by wareValues.
    showColumn(QStringLiteral("nownum"), w);
    // Set only while stock keeping is off and the stored minimum stock is damaged. gather passes
    // it on as keepMinNum, for edits only.
    m_keepMinNum = !stockOn() && w.storedMinNum.damaged;
    // The second half comes from gather after all boxes are filled, so it matches what the editor
    // shows.
    m_loaded = {w.stored, WareQueries::wareValues(gather())};
    return Load::Shown;
}

void frmWare::showColumn(const QString &column, const WareQueries::WareRecord &w)
{
    if (column == QLatin1String("warename")) {
        txtWareName->setText(w.name);
    } else if (column == QLatin1String("mnemonics")) {
        txtMnemonics->setText(w.mnemonics);
    } else if (column == QLatin1String("wareunit")) {
        txtWareUnit->setText(w.unit);
    } else if (column == QLatin1String("price")) {
        m_figures.show(txtPrice, w.storedPrice, FormControl::plainNumberText(w.price), QStringLiteral("单价"));
    } else if (column == QLatin1String("procureprice")) {
        // While stock keeping is on the cost is the stock-in's, never saved here.
        if (stockOn())
            FigureBoxes::showOnly(txtProcurePrice, w.storedCost, FormControl::plainNumberText(w.procurePrice));
        else
            m_figures.show(txtProcurePrice, w.storedCost, FormControl::plainNumberText(w.procurePrice),
                           QStringLiteral("单位成本"));
    } else if (column == QLatin1String("nownum")) {
        FigureBoxes::showOnly(txtNowNum, w.storedNowNum, w.nowNum.toString());
    } else if (column == QLatin1String("minnum")) {
        if (stockOn())
            m_figures.show(txtMinNum, w.storedMinNum, w.minNum.toString(), QStringLiteral("最低库存"));
        else
            FigureBoxes::showOnly(txtMinNum, w.storedMinNum, w.minNum.toString());
    } else if (column == QLatin1String("ticheng")) {
        m_figures.show(txtTicheng, w.storedTiCheng, FormControl::plainNumberText(w.tiCheng),
                       QStringLiteral("员工提成"));
    } else if (column == QLatin1String("waretypeid")) {
        // A type missing from the combo gets an extra item, so the stored ID is kept on save
        // unless the user picks another type.
        int i = imgcmbWareType->findData(itemKey(w.typeID));
        if (i < 0) {
            // The type is gone: say so and keep it unless another is chosen.
            imgcmbWareType->addItem(missingTypeText(w.typeID), itemKey(w.typeID));
            i = imgcmbWareType->count() - 1;
        }
        imgcmbWareType->setCurrentIndex(i);
    }
}

void frmWare::afterFailedStore()
{
    if (isAdding())
        return;
    // What another station changed meanwhile (a stock-in's stock and cost
    // included) is shown as it is stored now, and is what the next save
    // starts from; the rest keeps what was typed.
    WareQueries::WareRecord now;
    bool found = false;
    if (!ErrorTrap::runRead([&] { found = WareQueries::readWare(key(), &now); }) || !found)
        return;
    EditedRow::showStored(
        m_loaded, now.stored, [&](const QString &column) { showColumn(column, now); },
        [&] { return WareQueries::wareValues(gather()); });
}

namespace {
// The largest minimum stock accepted, matching the 999999999 in the refusal text.
constexpr double MaxMinStock = 999999999;
} // namespace

bool frmWare::CheckData()
{
    // Saving would write over a stored figure nobody could read.
    if (QLineEdit *damaged = m_figures.untouchedDamaged())
        return failCheck(damaged, m_figures.refusalText(m_loadedRow, damaged), QMessageBox::Warning);
    if (txtWareName->text().trimmed().isEmpty())
        return failCheck(txtWareName, QStringLiteral("请输入品项名称！"));
    // A price whose value reads as 0 is refused.
    if (Utils::val(txtPrice->text()) == 0)
        return failCheck(txtPrice, QStringLiteral("请输入品项单价！"));
    // While stock keeping is on the cost is not this editor's to save.
    if (!stockOn() && !isNumeric(txtProcurePrice->text()))
        return failCheck(txtProcurePrice, QStringLiteral("品项成本只能输入数字！"));
    if (!isNumeric(txtTicheng->text()))
        return failCheck(txtTicheng, QStringLiteral("员工提成只能输入数字！"));
    // A price past what an amount box takes would read as 0, or overflow a line.
    for (QLineEdit *box : {txtPrice, txtProcurePrice, txtTicheng}) {
        const double v = Utils::val(box->text());
        if (!std::isfinite(v) || std::fabs(v) * Money::Scale > double(Money::MaxEntryRaw))
            return failCheck(box, Money::entryRangeText());
    }
    // Prices are kept to the fen: one under half a fen would be stored as 0.
    if (Money::fromText(txtPrice->text()).toFen().isZero())
        return failCheck(txtPrice, QStringLiteral("请输入品项单价！"));
    // The minimum stock takes the number its text starts with (none is 0);
    // one past what a stock count holds would be stored as 0, and "1,5" as
    // either 1 or 0.
    if (Utils::isMisgrouped(txtMinNum->text()))
        return failCheck(txtMinNum, QStringLiteral("最低库存只能输入数字！"));
    const double minNum = Utils::val(txtMinNum->text());
    if (!std::isfinite(minNum) || std::fabs(minNum) > MaxMinStock)
        return failCheck(txtMinNum, QStringLiteral("最低库存超出范围，最多999999999！"));
    // No current type means the combo is empty, so saving is refused.
    if (imgcmbWareType->currentIndex() < 0)
        return failCheck(imgcmbWareType, QStringLiteral("请选择品项所属分类！"));
    return true;
}

WareQueries::WareRecord frmWare::gather() const
{
    WareQueries::WareRecord w;
    // While adding, each call draws a fresh ID. storeData therefore calls gather once and returns
    // that same w.id.
    w.id = isAdding() ? NewID::GetNewID() : key();
    w.name = txtWareName->text();
    w.mnemonics = txtMnemonics->text();
    w.unit = txtWareUnit->text();
    w.price = Money::fromText(txtPrice->text()).toFen();
    w.procurePrice = Money::fromText(txtProcurePrice->text()).toFen();
    w.minNum = Quantity::fromText(txtMinNum->text());
    w.tiCheng = Money::fromText(txtTicheng->text()).toFen();
    w.typeID = NewID::GetKeyID(imgcmbWareType->currentData().toString());
    // The keep flag applies only to edits; a new item always takes its minimum stock from the box.
    w.keepMinNum = !isAdding() && m_keepMinNum;
    return w;
}

Result<QString> frmWare::storeData()
{
    const WareQueries::WareRecord w = gather();
    if (isAdding()) {
        WareQueries::insertWare(w);
        return w.id;
    }
    // While stock keeping is on the cost belongs to the stock-in.
    const Result<EditedRow::Outcome> updated = WareQueries::updateWare(w, stockOn(), m_loaded);
    if (!updated)
        return updated.failure();
    // An update that finds the item gone returns an empty key instead of its ID.
    return *updated == EditedRow::Outcome::Gone ? QString() : w.id;
}

void frmWare::clearForNext()
{
    // chkClear decides whether the name, unit and minimum stock are cleared for the next item or
    // kept.
    ClearData(chkClear->isChecked());
    // Focus returns to the name box, ready for the next item.
    FormHelpers::SelectControl(txtWareName);
}
