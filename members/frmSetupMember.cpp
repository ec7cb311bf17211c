/*
 * Lists the member levels, opens frmMemberSetup to add or edit one, and deletes directly. The list
 * is read when the dialog is built and again after an add or edit the editor reports saved, and
 * after a delete. Each row is keyed "K" plus its SetupID, which GetKeyID turns back into the id
 * the editor and deleteLevel take. All three actions check the member-level right first.
 */
#include "frmSetupMember.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FigureCells.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "MemberCards.h"
#include "MemberQueries.h"
#include "Money.h"
#include "NewID.h"
#include "RecordSet.h"
#include "ReportCells.h"
#include "ReportFormat.h"
#include "Result.h"
#include "RightCheck.h"
#include "Rights.h"
#include "frmMemberSetup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using RightCheck::CheckPuissance;
using namespace MemberQueries;

frmSetupMember::frmSetupMember(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetupMember"));
    setWindowTitle(QStringLiteral("会员设置"));
    setSizeGripEnabled(true);
    lvwMemberSetup = new ListView(this);
    lvwMemberSetup->setObjectName(QStringLiteral("lvwMemberSetup"));
    // Header clicks do not sort, so rows keep the order levelRows returns.
    lvwMemberSetup->setClickSorts(false);
    lvwMemberSetup->addColumnTwips(QStringLiteral("SetupName"), QStringLiteral("等级名称"), 2000);
    lvwMemberSetup->addColumnTwips(QStringLiteral("discount"), QStringLiteral("折扣比率"), 1400);
    lvwMemberSetup->addColumnTwips(QStringLiteral("InitValue"), QStringLiteral("初始积分"), 1440);
    lvwMemberSetup->addColumnTwips(QStringLiteral("StepValue"), QStringLiteral("积分方法"), 1440);
    // The rows hold the figures as read; one stored as no number shows as
    // damaged.
    const auto plain = FigureCells::cell([](Money m) { return ReportCells::numberCell(m.toVariant()); });
    // The name shows as read, the discount with two decimals, the initial points and the step as
    // plain numbers.
    lvwMemberSetup->showFields(
        {{},
         FigureCells::cell([](Money m) { return ReportFormat::apply(m.toVariant(), QStringLiteral("0.00")); }),
         plain,
         plain});
    cmdAdd = FormParts::button(this, QStringLiteral("cmdAdd"), QStringLiteral("新增"));
    cmdEdit = FormParts::button(this, QStringLiteral("cmdEdit"), QStringLiteral("修改"));
    cmdDelete = FormParts::button(this, QStringLiteral("cmdDelete"), QStringLiteral("删除"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdEdit);
    buttons->addWidget(cmdDelete);
    buttons->addStretch(1);
    // Closing needs no title bar.
    cmdClose = FormParts::button(this, QStringLiteral("cmdClose"), QStringLiteral("关闭"));
    buttons->addWidget(cmdClose);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *top = new QHBoxLayout(this);
    top->addWidget(lvwMemberSetup, 1);
    top->addLayout(buttons);
    FormHelpers::SetFormIcon(this);
    connect(cmdAdd, &QPushButton::clicked, this, &frmSetupMember::addLevel);
    connect(cmdEdit, &QPushButton::clicked, this, &frmSetupMember::editLevel);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSetupMember::deleteLevel);
    resize(620, 360);
    // Loaded in the constructor, so ShowMe opens with the list filled.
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
        lvwMemberSetup->addRow({rs.text(QStringLiteral("SetupName")),
                                FigureCells::value(MemberCards::levelDiscount(rs.value(QStringLiteral("discount")))),
                                FigureCells::value(rs.value(QStringLiteral("InitValue"))),
                                FigureCells::value(rs.value(QStringLiteral("StepValue")))},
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
    // Without a selection nothing happens.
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
    // Deleted at once; a level members still name stays, so no card loses
    // its discount.
    Result<void> deleted;
    // If the call cannot run, the list is simply reloaded; a refusal from deleteLevel is shown and
    // the list kept as it was.
    if (!ErrorTrap::runRead([&] { deleted = MemberQueries::deleteLevel(NewID::GetKeyID(key)); })) {
        LoadData();
        return;
    }
    if (!deleted) {
        ErrorTrap::show(deleted.failure(), this);
        return;
    }
    LoadData();
}
