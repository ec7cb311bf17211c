/*
 * Edits one member level (name, discount factor, initial points, points step and note) within the
 * EditorBase add and edit cycle. LoadData reads the level, shows each column through showColumn
 * and keeps in m_loaded the row as read and the boxes as shown; storeData passes m_loaded to
 * updateLevel, which can answer Gone. CheckData refuses an untouched damaged figure, an empty
 * name, non-numbers, out-of-range numbers and a discount factor outside (0, MaxDiscountFactor].
 * After a failed save, afterFailedStore reads the row again and shows what was changed on it.
 */
#include "frmMemberSetup.h"

#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "MemberQueries.h"
#include "ReportFormat.h"
#include "SalePrice.h"
#include "Utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MemberQueries;

frmMemberSetup::frmMemberSetup(QWidget *parent) : EditorBase(parent)
{
    setObjectName(QStringLiteral("frmMemberSetup"));
    setWindowTitle(QStringLiteral("会员设置"));
    // No resize handle: the size is fixed below from the size hint, at least 400 wide.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    txtSetupName = FormParts::lineEdit(this, QStringLiteral("txtSetupName"), 20);
    txtDiscount = FormParts::lineEdit(this, QStringLiteral("txtDiscount"), 10);
    txtInitValue = FormParts::lineEdit(this, QStringLiteral("txtInitValue"), 10);
    txtStepValue = FormParts::lineEdit(this, QStringLiteral("txtStepValue"), 10);
    txtDesc = FormParts::lineEdit(this, QStringLiteral("txtDesc"), 50);
    cmdOK = FormParts::button(this, QStringLiteral("cmdOK"), QStringLiteral("确定"));
    cmdCancel = FormParts::button(this, QStringLiteral("cmdCancel"), QStringLiteral("取消"));

    auto *picture = new QLabel(this);
    // The picture is looked up by form and control name, then scaled to fit 48×48 keeping its
    // aspect.
    picture->setPixmap(FormHelpers::GetControlPicture(objectName(), QStringLiteral("picLeft"), QStringLiteral("1"))
                           .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignTop);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("等级名称"), this), 0, 0);
    grid->addWidget(txtSetupName, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("折扣比率"), this), 1, 0);
    grid->addWidget(txtDiscount, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("初始积分"), this), 2, 0);
    grid->addWidget(txtInitValue, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("积分方法"), this), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("每消费"), this), 3, 1);
    grid->addWidget(txtStepValue, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("元积一分"), this), 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("备注"), this), 4, 0);
    grid->addWidget(txtDesc, 4, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *right = new QVBoxLayout;
    right->addLayout(grid);
    right->addStretch(1);
    right->addLayout(buttons);
    auto *top = new QHBoxLayout(this);
    top->addWidget(picture);
    top->addLayout(right, 1);
    connectButtons(cmdOK, cmdCancel);
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

void frmMemberSetup::initEditor()
{
    FormHelpers::SetFormIcon(this);
    // Clearing the figure marks means a damaged figure from a level shown before cannot block this
    // save.
    m_figures.clear();
    txtSetupName->clear();
    // Add-mode defaults: factor 1, no initial points and a step of 0.
    txtDiscount->setText(QStringLiteral("1"));
    txtInitValue->setText(QStringLiteral("0"));
    txtStepValue->setText(QStringLiteral("0"));
    txtDesc->clear();
}

Result<EditorBase::Load> frmMemberSetup::LoadData(const QString &key)
{
    m_loaded = {}; // a record that fails to load refuses to save over anything
    MemberLevel level;
    bool found = false;
    // A failed read and a missing level both answer Gone.
    if (!ErrorTrap::runRead([&] { found = readLevel(key, &level); }) || !found)
        return Load::Gone;
    m_figures.clear();
    m_loadedRow = QStringLiteral("会员等级 ") + level.name;
    // The columns are the keys of levelValues, the same lower-case names showColumn matches; a key
    // it does not know shows nothing.
    for (const QString &column : levelValues(level).keys())
        showColumn(column, level);
    // Built after the boxes are filled, so the shown state is what gather reads back from them,
    // formatting included.
    m_loaded = {level.stored, levelValues(gather())};
    return Load::Shown;
}

void frmMemberSetup::showColumn(const QString &column, const MemberLevel &level)
{
    if (column == QLatin1String("setupname"))
        txtSetupName->setText(level.name);
    else if (column == QLatin1String("initvalue"))
        m_figures.show(txtInitValue, level.storedInitValue, ReportFormat::plainText(QVariant(level.initValue)),
                       QStringLiteral("初始积分"));
    else if (column == QLatin1String("discount"))
        m_figures.show(txtDiscount, level.storedDiscount,
                       ReportFormat::apply(QVariant(level.discount), QStringLiteral("0.00")),
                       QStringLiteral("折扣比率"));
    else if (column == QLatin1String("stepvalue"))
        m_figures.show(txtStepValue, level.storedStepValue,
                       ReportFormat::apply(QVariant(level.stepValue), QStringLiteral("0")), QStringLiteral("积分方法"));
    else if (column == QLatin1String("description"))
        txtDesc->setText(level.description);
}

void frmMemberSetup::afterFailedStore()
{
    // When adding there is no stored row to compare with.
    if (isAdding())
        return;
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    MemberLevel now;
    bool found = false;
    if (!ErrorTrap::runRead([&] { found = readLevel(key(), &now); }) || !found)
        return;
    EditedRow::showStored(
        m_loaded, now.stored, [&](const QString &column) { showColumn(column, now); },
        [&] { return levelValues(gather()); });
}

bool frmMemberSetup::CheckData()
{
    using Utils::isNumeric;
    // Saving would write over a stored figure nobody could read.
    if (QLineEdit *damaged = m_figures.untouchedDamaged())
        return failCheck(damaged, m_figures.refusalText(m_loadedRow, damaged), QMessageBox::Warning);
    if (txtSetupName->text().trimmed().isEmpty())
        return failCheck(txtSetupName, QStringLiteral("请输入分类名称！"));
    if (!isNumeric(txtInitValue->text()))
        return failCheck(txtInitValue, QStringLiteral("请输入初始积分！"));
    if (!isNumeric(txtStepValue->text()))
        return failCheck(txtStepValue, QStringLiteral("请输入积分方法！"));
    if (!isNumeric(txtDiscount->text()))
        return failCheck(txtDiscount, QStringLiteral("请输入折扣！"));
    // Points and factors are stored as numbers; "1e400" would be stored as infinity.
    for (QLineEdit *box : {txtInitValue, txtStepValue, txtDiscount}) {
        double unused = 0;
        // Only the range is decided here; the value itself is read again by val in gather.
        if (Utils::readNumberInRange(box->text(), -MaxLevelNumber, MaxLevelNumber, unused)
            == Utils::RangeRead::OutOfRange)
            return failCheck(box, LevelNumberRangeText);
    }
    // A factor of 0 or below would make every bill of the level free or
    // negative, one above 1 (9 typed for 9折) multiply it.
    const double discount = Utils::val(txtDiscount->text());
    if (discount <= 0 || discount > SalePrice::MaxDiscountFactor)
        return failCheck(txtDiscount, SalePrice::DiscountFactorRangeText);
    return true;
}

MemberLevel frmMemberSetup::gather() const
{
    using Utils::val;
    MemberLevel level;
    // A new level starts with an empty id.
    level.setupID = isAdding() ? QString() : key();
    level.name = txtSetupName->text();
    level.initValue = val(txtInitValue->text());
    level.discount = val(txtDiscount->text());
    level.stepValue = val(txtStepValue->text());
    level.description = txtDesc->text();
    return level;
}

Result<QString> frmMemberSetup::storeData()
{
    MemberLevel level = gather();
    if (isAdding()) {
        // The key answered is the id that saveLevel leaves in level.
        saveLevel(level);
        return level.setupID;
    }
    const Result<EditedRow::Outcome> updated = updateLevel(level, m_loaded);
    if (!updated)
        return updated.failure();
    // A level deleted meanwhile answers "" instead of its id.
    return *updated == EditedRow::Outcome::Gone ? QString() : level.setupID;
}
