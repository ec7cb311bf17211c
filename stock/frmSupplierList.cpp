/*
 * Shows the suppliers in a modal window with two button panels. run shows either the management
 * panel (add, edit, delete, export, close) or the selection panel (OK, close), reloads the list
 * and opens the window. In selection mode OK stores the selected row's key in m_chosen, which
 * SelectSupplier returns once the modal loop ends. Add, edit and delete each first check the
 * SuppliersAndStaff right, then open frmSupplier or call SupplierQueries. They reload the list
 * only when something changed.
 */
#include "frmSupplierList.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "NewID.h"
#include "RecordSet.h"
#include "RightCheck.h"
#include "Rights.h"
#include "SupplierQueries.h"
#include "frmSupplier.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

QString frmSupplierList::inUseText()
{
    return QStringLiteral("不能删除此数据，因为已有此供应商的进货数据！");
}

frmSupplierList::frmSupplierList(QWidget *parent) : ListWindowBase(parent)
{
    setObjectName(QStringLiteral("frmSupplierList"));
    setWindowTitle(QStringLiteral("供应商资料管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    lvwThis = new ListView(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    addList(lvwThis);

    fraManage = new QWidget(this);
    fraManage->setObjectName(QStringLiteral("fraManage"));
    cmdAdd = FormParts::button(fraManage, QStringLiteral("cmdAdd"), QStringLiteral("新增"));
    cmdEdit = FormParts::button(fraManage, QStringLiteral("cmdEdit"), QStringLiteral("修改"));
    cmdDel = FormParts::button(fraManage, QStringLiteral("cmdDel"), QStringLiteral("删除"));
    cmdOutExcel = FormParts::button(fraManage, QStringLiteral("cmdOutExcel"), QStringLiteral("导出"));
    cmdOutExcel->setToolTip(QStringLiteral("导出到Excel"));
    // The list closes with 关闭 (or Escape) in both modes, not only by its
    // title bar.
    cmdClose = FormParts::button(fraManage, QStringLiteral("cmdClose"), QStringLiteral("关闭"));
    auto *ml = new QVBoxLayout(fraManage);
    ml->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {cmdAdd, cmdEdit, cmdDel, cmdOutExcel})
        ml->addWidget(b);
    ml->addStretch();
    ml->addWidget(cmdClose);

    fraSelect = new QWidget(this);
    fraSelect->setObjectName(QStringLiteral("fraSelect"));
    OKButton = FormParts::button(fraSelect, QStringLiteral("OKButton"), QStringLiteral("确定"));
    CancelButton = FormParts::button(fraSelect, QStringLiteral("CancelButton"), QStringLiteral("关闭"));
    auto *sl = new QVBoxLayout(fraSelect);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(OKButton);
    sl->addWidget(CancelButton);
    sl->addStretch();

    auto *side = new QVBoxLayout;
    side->addWidget(fraManage);
    side->addWidget(fraSelect);
    auto *main = new QHBoxLayout(this);
    main->addWidget(lvwThis, 1);
    main->addLayout(side);
    resize(720, 420);

    connect(cmdAdd, &QPushButton::clicked, this, &frmSupplierList::addSupplier);
    connect(cmdEdit, &QPushButton::clicked, this, &frmSupplierList::editSupplier);
    connect(cmdDel, &QPushButton::clicked, this, &frmSupplierList::deleteSupplier);
    connect(cmdOutExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    // OK with no row selected does nothing and leaves the window open.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (lvwThis->selectedRow() < 0)
            return;
        // The list item's key is turned back into the supplier ID before it is handed out.
        m_chosen = NewID::GetKeyID(lvwThis->selectedKey());
        accept();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Closing from the selection panel clears any choice, so SelectSupplier returns "".
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        m_chosen.clear();
        reject();
    });
    FormHelpers::SetFormIcon(this);
}

void frmSupplierList::run(bool selecting)
{
    m_selecting = selecting;
    // Cleared on every run, so a choice from an earlier selection never carries into the next one.
    m_chosen.clear();
    fraManage->setVisible(!selecting);
    fraSelect->setVisible(selecting);
    lvwThis->setHeaderArrow(0, QStringLiteral("Ascending"));
    LoadList();
    // The window is centred on the primary screen's available area. When there is no screen it
    // keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Dialogs::execModal(this);
}

void frmSupplierList::ShowMe()
{
    run(false);
}

QString frmSupplierList::SelectSupplier()
{
    run(true);
    return m_chosen;
}

void frmSupplierList::LoadList()
{
    RecordSet rs;
    // The list is cleared even when the read fails, so a failed read shows an empty list rather
    // than stale rows.
    const bool read = ErrorTrap::runRead([&] { rs = SupplierQueries::supplierList(); });
    lvwThis->clearItems();
    if (read)
        fillList(lvwThis, rs, true);
    // The sort arrow on the first column is set again after the list is refilled.
    lvwThis->setHeaderArrow(0, QStringLiteral("Ascending"));
}

void frmSupplierList::addSupplier()
{
    if (!RightCheck::CheckPuissance(Rights::SuppliersAndStaff))
        return;
    // The editor is built on the stack for each click, and the list reloads only when it reports a
    // stored row.
    if (frmSupplier(this).Add())
        LoadList();
}

void frmSupplierList::editSupplier()
{
    if (!RightCheck::CheckPuissance(Rights::SuppliersAndStaff))
        return;
    if (lvwThis->selectedRow() < 0)
        return;
    // Edits the selected row by its supplier ID. The list reloads only when the editor reports a
    // save.
    if (frmSupplier(this).Edit(NewID::GetKeyID(lvwThis->selectedKey())))
        LoadList();
}

void frmSupplierList::deleteSupplier()
{
    if (!RightCheck::CheckPuissance(Rights::SuppliersAndStaff))
        return;
    if (lvwThis->selectedRow() < 0)
        return;
    if (!Dialogs::confirm(QStringLiteral("您真要删除这个数据吗？"), QMessageBox::Cancel))
        return;
    bool deleted = false;
    // A query that throws ends the action without reloading the list.
    if (!ErrorTrap::runRead(
            [&] { deleted = SupplierQueries::deleteSupplier(NewID::GetKeyID(lvwThis->selectedKey())); }))
        return;
    // false from deleteSupplier means the row was kept because purchase records use this supplier.
    // That is shown as information, not as an error.
    if (deleted)
        LoadList();
    else
        ErrorTrap::show(Failure::refusal(inUseText(), Failure::Icon::Information), this);
}
