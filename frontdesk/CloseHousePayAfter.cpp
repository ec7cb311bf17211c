/*
 * Lets the checkout window list the bills put on account, filtered by the signer text, show their
 * total, and turn a list row back into its bill key. The constructor builds the search row, the
 * configured list and the total label. It also gives the list a context menu that opens the column
 * editor for that list. listBills reads through ErrorTrap, loads the rows with the list's signals
 * blocked, then totals the amount field; clearBills empties both. billOfRow passes a row's item
 * key through NewID::GetKeyID.
 */
#include "CloseHousePayAfter.h"

#include "CheckoutQueries.h"
#include "ErrorTrap.h"
#include "FormControl.h"
#include "ListView.h"
#include "NewID.h"
#include "RecordSet.h"
#include "frmZRDisplayCase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

CloseHousePayAfter::CloseHousePayAfter(QWidget *parent) : QGroupBox(QStringLiteral("挂帐单据"), parent)
{
    setObjectName(QStringLiteral("fraPayAfter"));
    txtjzrInfo = new QLineEdit(this);
    txtjzrInfo->setObjectName(QStringLiteral("txtjzrInfo"));
    cmdFindjzrinfo = new QPushButton(QStringLiteral("查找"), this);
    cmdFindjzrinfo->setObjectName(QStringLiteral("cmdFindjzrinfo"));
    lvwPayAfter = new ConfiguredList<CheckoutQueries::OnAccountField>(this);
    lvwPayAfter->setObjectName(QStringLiteral("lvwPayAfter"));
    // Without the custom policy the customContextMenuRequested connection below would never fire.
    lvwPayAfter->setContextMenuPolicy(Qt::CustomContextMenu);
    lblSumGZ = new QLabel(QStringLiteral("0.00"), this);
    lblSumGZ->setObjectName(QStringLiteral("lblSumGZ"));
    lblSumGZ->setMinimumWidth(90);
    auto *pv = new QVBoxLayout(this);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("结帐人"), this));
    search->addWidget(txtjzrInfo, 1);
    search->addWidget(cmdFindjzrinfo);
    pv->addLayout(search);
    pv->addWidget(lvwPayAfter, 1);
    auto *sum = new QHBoxLayout;
    sum->addStretch();
    sum->addWidget(new QLabel(QStringLiteral("合计："), this));
    sum->addWidget(lblSumGZ);
    pv->addLayout(sum);

    connect(lvwPayAfter, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *columns = menu.addAction(QStringLiteral("设置栏目..."));
        // Only choosing the one action opens the column editor; dismissing the menu does nothing.
        if (menu.exec(lvwPayAfter->mapToGlobal(at)) == columns)
            frmZRDisplayCase::editColumns(QStringLiteral("frmCloseHouse-lvwPayAfter"), window());
    });
}

void CloseHousePayAfter::clearBills()
{
    // Clearing leaves an empty label, not the "0.00" it shows at construction.
    lblSumGZ->clear();
    lvwPayAfter->clearItems();
}

void CloseHousePayAfter::listBills()
{
    RecordSet bills;
    // A failed read or an empty result leaves the list as it was, and the total below is still
    // summed from those rows.
    ErrorTrap::runRead([&] { bills = CheckoutQueries::onAccountBills(txtjzrInfo->text()); });
    if (bills.isValid() && !bills.isEmpty()) {
        // Blocking signals keeps the reload and the deselection from reaching selection listeners.
        QSignalBlocker block(lvwPayAfter);
        FormControl::LoadListView(bills, lvwPayAfter, window(), true);
        // Leaves no row selected after the reload.
        lvwPayAfter->selectRow(-1);
    }
    // By the amount's field: the column editor may move or hide its column.
    // A bill's amount stored as no number makes no total: its row is named.
    lblSumGZ->setText(
        FormControl::sumColumnMoney(CheckoutQueries::OnAccountField::OughtMoney, lvwPayAfter, [](const QString &bill) {
            // Names the offending bill when its amount cannot be summed.
            return QStringLiteral("消费单 ") + bill;
        }).text([](Money total) { return total.toString(2); }));
}

QString CloseHousePayAfter::billOfRow(int row) const
{
    return NewID::GetKeyID(lvwPayAfter->itemKey(row));
}
