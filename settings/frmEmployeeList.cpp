/*
 * Shows the staff list in a modal, resizable window. ShowMe loads the rows through
 * EmployeeQueries::employeeList, centres the window and runs it. Add, edit and delete each check
 * Rights::SuppliersAndStaff first; add and edit open frmEmployee and reload the list only when it
 * reports a save. Delete calls EmployeeQueries::deleteEmployee directly. Export and the
 * column-setup context menu go through ListWindowBase helpers without a rights check.
 */
#include "frmEmployeeList.h"

#include "Dialogs.h"
#include "EmployeeQueries.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "NewID.h"
#include "RecordSet.h"
#include "Result.h"
#include "RightCheck.h"
#include "Rights.h"
#include "frmEmployee.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmEmployeeList::frmEmployeeList(QWidget *parent) : ListWindowBase(parent)
{
    setObjectName(QStringLiteral("frmEmployeeList"));
    setWindowTitle(QStringLiteral("员工管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    // The list is registered with ListWindowBase before the buttons exist, so the base class's
    // list helpers can work on it.
    lvwThis = new ListView(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    addList(lvwThis);
    // Sorted on the first shown column from the start; a header click re-sorts.
    lvwThis->setSortColumn(0, Qt::AscendingOrder);
    lvwThis->setSorted(true);
    cmdAdd = FormParts::button(this, QStringLiteral("cmdAdd"), QStringLiteral("新增"));
    cmdEdit = FormParts::button(this, QStringLiteral("cmdEdit"), QStringLiteral("修改"));
    cmdDel = FormParts::button(this, QStringLiteral("cmdDel"), QStringLiteral("删除"));
    cmdOutExcel = FormParts::button(this, QStringLiteral("cmdOutExcel"), QStringLiteral("导出"));
    cmdOutExcel->setToolTip(QStringLiteral("导出到Excel"));
    // Closes with 关闭 as with Escape, not only by its title bar.
    cmdClose = FormParts::button(this, QStringLiteral("cmdClose"), QStringLiteral("关闭"));
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {cmdAdd, cmdEdit, cmdDel, cmdOutExcel})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(cmdClose);
    auto *root = new QHBoxLayout(this);
    root->addWidget(lvwThis, 1);
    root->addLayout(side);

    mnuSetup = new QMenu(this);
    mnuSetup->setObjectName(QStringLiteral("mnuSetup"));
    QAction *columns = mnuSetup->addAction(QStringLiteral("显示栏目"));
    columns->setObjectName(QStringLiteral("mnuShowCase"));
    // The new columns show from the next load.
    connect(columns, &QAction::triggered, this, [this] { editColumns(lvwThis); });
    lvwThis->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvwThis, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &) { mnuSetup->popup(QCursor::pos()); });

    connect(cmdAdd, &QPushButton::clicked, this, &frmEmployeeList::addEmployee);
    connect(cmdEdit, &QPushButton::clicked, this, &frmEmployeeList::editEmployee);
    connect(cmdDel, &QPushButton::clicked, this, &frmEmployeeList::deleteEmployee);
    connect(cmdOutExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    FormHelpers::SetFormIcon(this);
    resize(760, 440);
}

void frmEmployeeList::ShowMe()
{
    // Loading happens before the window is shown. A failure is reported under the step name "Init"
    // and this window's object name, and the window still opens with whatever the list holds.
    ErrorTrap::run(QStringLiteral("Init"), objectName(), [this] { LoadList(); });
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Dialogs::execModal(this);
}

void frmEmployeeList::LoadList()
{
    RecordSet rs;
    // The list is cleared even when the read fails, so no stale rows remain. The header arrow is
    // always reset to column 0 ascending, matching the sort set in the constructor.
    const bool read = ErrorTrap::runRead([&] { rs = EmployeeQueries::employeeList(); });
    lvwThis->clearItems();
    if (read)
        fillList(lvwThis, rs, true);
    lvwThis->setHeaderArrow(0, QStringLiteral("Ascending"));
}

void frmEmployeeList::addEmployee()
{
    if (!RightCheck::CheckPuissance(Rights::SuppliersAndStaff))
        return;
    // The list is reloaded only when the editor reports a save. A cancelled editor leaves the list
    // untouched.
    if (frmEmployee::Add(this))
        LoadList();
}

void frmEmployeeList::editEmployee()
{
    if (!RightCheck::CheckPuissance(Rights::SuppliersAndStaff))
        return;
    // With no selected row, the button does nothing and shows no message.
    if (lvwThis->selectedRow() < 0)
        return;
    if (frmEmployee::Edit(NewID::GetKeyID(lvwThis->selectedKey()), this))
        LoadList();
}

void frmEmployeeList::deleteEmployee()
{
    if (!RightCheck::CheckPuissance(Rights::SuppliersAndStaff))
        return;
    if (lvwThis->selectedRow() < 0)
        return;
    // A check that cannot be read shows its box; the list is read again.
    Result<void> deleted;
    // The key of the selected row is passed through NewID::GetKeyID before the query. The same
    // conversion is used by editEmployee.
    ErrorTrap::runRead([&] { deleted = EmployeeQueries::deleteEmployee(NewID::GetKeyID(lvwThis->selectedKey())); });
    // A successful delete reloads the list. A refusal or error from the query is shown over this
    // window, and the list stays as it was.
    if (deleted)
        LoadList();
    else
        ErrorTrap::show(deleted.failure(), this);
}
