/*
 * Edits a room type: a name and the pay level its rooms are billed by. initEditor fills the plan
 * combo with items keyed by "K" plus the pay level id, and leaves none selected. LoadData shows a
 * stored row and records m_loaded, the row as read and its values as shown, which saveHouseAssort
 * receives with the new values. After a failed save of an existing row, afterFailedStore reloads
 * the row and shows what changed elsewhere through the same showColumn and shownValues.
 */
#include "frmHouseAssort.h"

#include "Dialogs.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "NewID.h"
#include "RecordSet.h"
#include "SettingsQueries.h"
#include "Utils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString FormName = QStringLiteral("frmHouseAssort");
}

bool frmHouseAssort::Add(QWidget *parent)
{
    frmHouseAssort w(parent);
    return w.EditorBase::Add();
}

bool frmHouseAssort::Edit(const QString &assortID, QWidget *parent)
{
    frmHouseAssort w(parent);
    return w.EditorBase::Edit(assortID);
}

frmHouseAssort::frmHouseAssort(QWidget *parent) : EditorBase(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("包厢分类"));
    // Only the context help button is taken off the default dialog flags.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *root = new QVBoxLayout(this);
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(frame);
    txtAssortName = FormParts::lineEdit(frame, QStringLiteral("txtAssortName"), 10);
    imgcmbAssort = new QComboBox(frame);
    imgcmbAssort->setObjectName(QStringLiteral("imgcmbAssort"));
    imgcmbAssort->setMinimumWidth(180);
    g->addWidget(new QLabel(QStringLiteral("分类名称"), frame), 0, 0);
    g->addWidget(txtAssortName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("计费标准"), frame), 1, 0);
    g->addWidget(imgcmbAssort, 1, 1);
    root->addWidget(frame);
    const auto [ok, cancel, buttonRow] = FormParts::okCancelRow(this, FormParts::EnterKey::Ignored);
    root->addLayout(buttonRow);
    connectButtons(ok, cancel);
}

void frmHouseAssort::initEditor()
{
    imgcmbAssort->clear();
    RecordSet plans;
    // A failed read leaves plans empty, so the combo stays empty and CheckData refuses any save.
    ErrorTrap::runRead([&] { plans = SettingsQueries::payLevels(); });
    for (plans.moveFirst(); plans.isValid() && !plans.eof(); plans.moveNext())
        imgcmbAssort->addItem(plans.text(QStringLiteral("PayLevelName")),
                              QStringLiteral("K") + plans.text(QStringLiteral("PayLevelID")));
    // No plan is chosen until a row is loaded or the user picks one.
    imgcmbAssort->setCurrentIndex(-1);
    FormHelpers::SetFormIcon(this);
}

Result<EditorBase::Load> frmHouseAssort::LoadData(const QString &key)
{
    RecordSet rs;
    // A failed read is reported as an error before m_loaded is touched.
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::houseAssort(key); }))
        return Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("包厢分类不能读取"));
    m_loaded = {}; // a record that fails to load refuses to save over anything
    if (rs.isEmpty())
        return Load::Gone;
    // Only the first row is used.
    rs.moveFirst();
    const QVariantMap stored = EditedRow::values(rs);
    showColumn(QStringLiteral("assortname"), stored);
    // The name is shown first; only the plan can fail to show, so only its result is kept.
    const bool planListed = showColumn(QStringLiteral("paylevelid"), stored);
    m_loaded = {stored, shownValues()};
    // A deleted plan: the name shows and no plan is chosen; the plan chosen
    // then is a change, written while the row still names the deleted one.
    if (!planListed) {
        m_loaded.shown.insert(QStringLiteral("paylevelid"), stored.value(QStringLiteral("paylevelid")));
        // The error comes after the name and m_loaded are set, so the row still shows.
        return Failure::error(35601, QStringLiteral("找不到元素"));
    }
    return Load::Shown;
}

bool frmHouseAssort::showColumn(const QString &column, const QVariantMap &stored)
{
    const QString text = stored.value(column).toString();
    if (column == QLatin1String("assortname")) {
        txtAssortName->setText(text);
        return true;
    }
    // Columns of the stored map outside these two are ignored and count as shown.
    if (column != QLatin1String("paylevelid"))
        return true; // not the editor's
    // Plan ids are looked up by an uppercase K prefix: paylevelid "7" looks for "K7". When no item
    // has it, index -1 clears the selection, and CheckData then asks for a plan.
    const int i = imgcmbAssort->findData(QStringLiteral("K") + text);
    imgcmbAssort->setCurrentIndex(i);
    return i >= 0;
}

QVariantMap frmHouseAssort::shownValues() const
{
    return SettingsQueries::houseAssortValues(txtAssortName->text(),
                                              NewID::GetKeyID(imgcmbAssort->currentData().toString()));
}

void frmHouseAssort::afterFailedStore()
{
    if (isAdding())
        return;
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    RecordSet rs;
    // If the row cannot be read or is gone, the form keeps what was typed.
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::houseAssort(key()); }) || rs.isEmpty())
        return;
    rs.moveFirst();
    const QVariantMap now = EditedRow::values(rs);
    EditedRow::showStored(
        m_loaded, now, [&](const QString &column) { showColumn(column, now); }, [&] { return shownValues(); });
}

bool frmHouseAssort::CheckData()
{
    // A name of only spaces is refused as empty.
    if (txtAssortName->text().trimmed().isEmpty())
        return failCheck(txtAssortName, QStringLiteral("请输入分类名称！"));
    if (imgcmbAssort->currentIndex() < 0)
        return failCheck(imgcmbAssort, QStringLiteral("请选择包厢所属分类！"));
    return true;
}

Result<QString> frmHouseAssort::storeData()
{
    // The typed values go in with m_loaded, which stays default when nothing was loaded.
    return SettingsQueries::saveHouseAssort(key(), txtAssortName->text(),
                                            NewID::GetKeyID(imgcmbAssort->currentData().toString()), m_loaded);
}
