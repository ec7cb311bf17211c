/*
 * Builds the operator tab: a list of login names and operator names with add, edit and delete
 * buttons. Add and edit call hooks from OptionHooks, which may be empty. Each click first checks
 * the Operators right and reloads the list when the editor returns true. Deleting goes through
 * deleteSelected with SettingsQueries::deleteOperator, except for the row whose login name is
 * admin in any letter case, which is refused with a message.
 */
#include "OptionPageOperator.h"

#include "ErrorTrap.h"
#include "Failure.h"
#include "ListView.h"
#include "OptionHooks.h"
#include "OptionPageParts.h"
#include "RecordSet.h"
#include "RightCheck.h"
#include "Rights.h"
#include "SettingsQueries.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace OptionPageParts;

OptionPageOperator::OptionPageOperator(QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    // The list is indexed by the Column enum. Its order, LoginName = 0 and OperatorName = 1,
    // matches the order in which LoadOperatorList adds the columns.
    lvwOperator = new FieldList<Column>(this);
    setUpList(lvwOperator, QStringLiteral("lvwOperator"));
    auto *add = button(QStringLiteral("cmdOperatorAdd"), QStringLiteral("新增"), this);
    auto *editB = button(QStringLiteral("cmdOperatorEdit"), QStringLiteral("修改"), this);
    auto *del = button(QStringLiteral("cmdOperatorDel"), QStringLiteral("删除"), this);
    v->addWidget(listWithButtons(this, lvwOperator, {add, editB, del}, QStringLiteral("操作员及权限")), 1);

    // The operator editor comes with the administration windows (hooks) and
    // opens over the whole options window.
    connect(add, &QPushButton::clicked, this, [this] {
        // The hook is tested before it is called, because calling an empty std::function throws
        // bad_function_call. With no hook, the click ends after the right check.
        if (RightCheck::CheckPuissance(Rights::Operators) && OptionHooks::OperatorAdd
            && OptionHooks::OperatorAdd(window()))
            LoadOperatorList();
    });
    connect(editB, &QPushButton::clicked, this, [this] {
        if (!RightCheck::CheckPuissance(Rights::Operators))
            return;
        const QString key = keyOf(lvwOperator);
        // The editor opens only for a selected row and a non-empty hook, and the list is reloaded
        // only when the editor returns true.
        if (!key.isEmpty() && OptionHooks::OperatorEdit && OptionHooks::OperatorEdit(window(), key))
            LoadOperatorList();
    });
    connect(del, &QPushButton::clicked, this, [this] {
        if (RightCheck::CheckPuissance(Rights::Operators))
            DeleteOperator();
    });
}

void OptionPageOperator::LoadOperatorList()
{
    FieldList<Column> *l = lvwOperator;
    l->clearItems();
    // The columns are added on the first load only, 2000 twips each; later loads keep them and
    // clear only the rows.
    if (l->columnCount() == 0) {
        l->addColumnTwips(QStringLiteral("LoginName"), QStringLiteral("登录名"), 2000);
        l->addColumnTwips(QStringLiteral("operatorname"), QStringLiteral("姓名"), 2000);
        l->setHeaderArrow(Column::LoginName, QStringLiteral("Ascending"));
    }
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = SettingsQueries::operators(); }))
        return;
    l->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        l->addItem(QStringList{rs.text(QStringLiteral("LoginName")), rs.text(QStringLiteral("operatorname"))},
                   QStringLiteral("K") + rs.text(QStringLiteral("OperatorID")));
    l->endUpdate();
}

void OptionPageOperator::DeleteOperator()
{
    const int row = lvwOperator->selectedRow();
    // A row of -1 means nothing is selected, and then nothing happens.
    if (row < 0)
        return;
    // The login-name cell is lowercased before the comparison, so "Admin" and "ADMIN" are refused
    // just as "admin" is.
    if (lvwOperator->text(row, Column::LoginName).toLower() == QLatin1String("admin")) {
        ErrorTrap::show(
            Failure::refusal(QStringLiteral("您不能删除系统管理员这个用户！")).titled(QStringLiteral("系统提示")),
            this);
        return;
    }
    // Any other operator is deleted through the shared helper, and the list is then reloaded from
    // the store.
    deleteSelected(lvwOperator, SettingsQueries::deleteOperator, [this] { LoadOperatorList(); });
}
