#include "frmSetupMember.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "MemberQueries.h"
#include "NewID.h"
#include "Puissance.h"
#include "RecordSet.h"
#include "ReportCells.h"
#include "ReportFormat.h"
#include "RightCheck.h"
#include "Rights.h"
#include "Utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using RightCheck::CheckPuissance;
using namespace MemberQueries;

namespace {

QString numberText(double value, const QString &format)
{
    return ReportFormat::apply(QVariant(value), format);
}

} // namespace

// ---- Level list ------------------------------------------------------------

frmSetupMember::frmSetupMember(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetupMember"));
    setWindowTitle(QStringLiteral("会员设置"));
    setSizeGripEnabled(true);
    lvwMemberSetup = new ListView(this);
    lvwMemberSetup->setObjectName(QStringLiteral("lvwMemberSetup"));
    lvwMemberSetup->setClickSorts(false);
    lvwMemberSetup->addColumnTwips(QStringLiteral("SetupName"), QStringLiteral("等级名称"), 2000);
    lvwMemberSetup->addColumnTwips(QStringLiteral("discount"), QStringLiteral("折扣比率"), 1400);
    lvwMemberSetup->addColumnTwips(QStringLiteral("InitValue"), QStringLiteral("初始积分"), 1440);
    lvwMemberSetup->addColumnTwips(QStringLiteral("StepValue"), QStringLiteral("积分方法"), 1440);
    // The rows hold the discount and the points as read.
    lvwMemberSetup->showFields({{},
                                [](const QVariant &v) { return numberText(v.toDouble(), QStringLiteral("0.00")); },
                                ReportCells::numberCell,
                                ReportCells::numberCell});
    cmdAdd = FormParts::button(this, QStringLiteral("cmdAdd"), QStringLiteral("新增"));
    cmdEdit = FormParts::button(this, QStringLiteral("cmdEdit"), QStringLiteral("修改"));
    cmdDelete = FormParts::button(this, QStringLiteral("cmdDelete"), QStringLiteral("删除"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdEdit);
    buttons->addWidget(cmdDelete);
    buttons->addStretch(1);
    auto *top = new QHBoxLayout(this);
    top->addWidget(lvwMemberSetup, 1);
    top->addLayout(buttons);
    FormHelpers::SetFormIcon(this);
    connect(cmdAdd, &QPushButton::clicked, this, &frmSetupMember::addLevel);
    connect(cmdEdit, &QPushButton::clicked, this, &frmSetupMember::editLevel);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSetupMember::deleteLevel);
    resize(620, 360);
    LoadData();
}

void frmSetupMember::ShowMe(QWidget *parent)
{
    frmSetupMember w(parent);
    Dialogs::execModal(&w);
}

void frmSetupMember::LoadData()
{
    lvwMemberSetup->clearItems();
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = levelRows(); }))
        return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        lvwMemberSetup->addRow({rs.text(QStringLiteral("SetupName")), rs.number(QStringLiteral("discount")),
                                rs.value(QStringLiteral("InitValue")), rs.value(QStringLiteral("StepValue"))},
                               QStringLiteral("K") + rs.text(QStringLiteral("SetupID")));
}

void frmSetupMember::addLevel()
{
    if (!CheckPuissance(Rights::MemberLevels))
        return;
    frmMemberSetup editor(this);
    if (editor.Add())
        LoadData();
}

void frmSetupMember::editLevel()
{
    if (!CheckPuissance(Rights::MemberLevels))
        return;
    const QString key = lvwMemberSetup->selectedKey();
    if (key.isEmpty())
        return;
    frmMemberSetup editor(this);
    if (editor.Edit(NewID::GetKeyID(key)))
        LoadData();
}

void frmSetupMember::deleteLevel()
{
    if (!CheckPuissance(Rights::MemberLevels))
        return;
    const QString key = lvwMemberSetup->selectedKey();
    if (key.isEmpty())
        return;
    if (!Dialogs::confirm(QStringLiteral("您真要删除这个数据吗？"), QMessageBox::Cancel))
        return;
    // A level members still name stays, so no card loses its discount.
    DeleteResult deleted = DeleteResult::Failed;
    if (!ErrorTrap::runRead([&] { deleted = MemberQueries::deleteLevel(NewID::GetKeyID(key)); })) {
        LoadData();
        return;
    }
    if (deleted != DeleteResult::Deleted) {
        Dialogs::information(QStringLiteral("不能删除此数据，因为它已经使用！"));
        return;
    }
    LoadData();
}

// ---- Level editor ----------------------------------------------------------

frmMemberSetup::frmMemberSetup(QWidget *parent) : EditorBase(parent)
{
    setObjectName(QStringLiteral("frmMemberSetup"));
    setWindowTitle(QStringLiteral("会员设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    txtSetupName = FormParts::lineEdit(this, QStringLiteral("txtSetupName"), 20);
    txtDiscount = FormParts::lineEdit(this, QStringLiteral("txtDiscount"), 10);
    txtInitValue = FormParts::lineEdit(this, QStringLiteral("txtInitValue"), 10);
    txtStepValue = FormParts::lineEdit(this, QStringLiteral("txtStepValue"), 10);
    txtDesc = FormParts::lineEdit(this, QStringLiteral("txtDesc"), 50);
    cmdOK = FormParts::button(this, QStringLiteral("cmdOK"), QStringLiteral("确定"));
    cmdCancel = FormParts::button(this, QStringLiteral("cmdCancel"), QStringLiteral("取消"));

    auto *picture = new QLabel(this);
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
    txtSetupName->clear();
    txtDiscount->setText(QStringLiteral("1"));
    txtInitValue->setText(QStringLiteral("0"));
    txtStepValue->setText(QStringLiteral("0"));
    txtDesc->clear();
}

Result<bool> frmMemberSetup::LoadData(const QString &key)
{
    MemberLevel level;
    bool found = false;
    if (!ErrorTrap::runRead([&] { found = readLevel(key, &level); }) || !found)
        return false;
    txtSetupName->setText(level.name);
    txtInitValue->setText(ReportFormat::plainText(QVariant(level.initValue)));
    txtDiscount->setText(numberText(level.discount, QStringLiteral("0.00")));
    txtStepValue->setText(numberText(level.stepValue, QStringLiteral("0")));
    txtDesc->setText(level.description);
    return true;
}

bool frmMemberSetup::CheckData()
{
    using Utils::isNumeric;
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
        if (Utils::readNumberInRange(box->text(), -MaxLevelNumber, MaxLevelNumber, unused)
            == Utils::RangeRead::OutOfRange)
            return failCheck(box, LevelNumberRangeText);
    }
    // A factor of 0 or below would make every bill of the level free or negative.
    if (Utils::val(txtDiscount->text()) <= 0)
        return failCheck(txtDiscount, QStringLiteral("折扣比率必须大于0！"));
    return true;
}

Result<QString> frmMemberSetup::storeData()
{
    using Utils::val;
    MemberLevel level;
    level.setupID = isAdding() ? QString() : key();
    level.name = txtSetupName->text();
    level.initValue = val(txtInitValue->text());
    level.discount = val(txtDiscount->text());
    level.stepValue = val(txtStepValue->text());
    level.description = txtDesc->text();
    if (!saveLevel(level))
        return QString();
    return level.setupID;
}
