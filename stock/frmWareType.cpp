/*
 * Edits one goods type through the EditorBase cycle: initEditor sets up the boxes, LoadData fills
 * them from the stored row, CheckData and storeData save, and afterFailedStore shows what another
 * station wrote in the meantime. gather turns the boxes into a record. m_loaded keeps the row as
 * read together with the values as shown, which the update and showStored compare against. The
 * five kitchen-station boxes follow the kitchen-printing setting that kitchenOn reads: while it is
 * off they are disabled and unticked, and their stored flags are left alone on update.
 */
#include "frmWareType.h"

#include "DbError.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormParts.h"
#include "SystemInfo.h"
#include "WareQueries.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox *makeCheck(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

frmWareType::frmWareType(QWidget *parent) : EditorBase(parent)
{
    FormParts::prepareDialog(this, QStringLiteral("frmWareType"), QStringLiteral("商品分类"));

    txtWareTypeID = new QLineEdit(this);
    txtWareTypeID->setObjectName(QStringLiteral("txtWareTypeID"));
    txtWareTypeID->setMaxLength(20);
    txtWareTypeName = new QLineEdit(this);
    txtWareTypeName->setObjectName(QStringLiteral("txtWareTypeName"));
    txtWareTypeName->setMaxLength(10);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("分类编号"), this), 0, 0);
    fields->addWidget(txtWareTypeID, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("分类名称"), this), 1, 0);
    fields->addWidget(txtWareTypeName, 1, 1);

    auto *discount = new QGroupBox(QStringLiteral("折扣设置"), this);
    chkisDoDiscount = makeCheck(discount, "chkisDoDiscount", QStringLiteral("允许分时段折扣"));
    chkIsNoMember = makeCheck(discount, "chkIsNoMember", QStringLiteral("不参与会员折扣"));
    auto *dl = new QVBoxLayout(discount);
    dl->addWidget(chkisDoDiscount);
    dl->addWidget(chkIsNoMember);

    auto *kitchen = new QGroupBox(QStringLiteral("后厨打印"), this);
    chkhc = makeCheck(kitchen, "chkhc", QStringLiteral("使用后厨打印机1"));
    chkbt = makeCheck(kitchen, "chkbt", QStringLiteral("使用后厨打印机2"));
    chkhc3 = makeCheck(kitchen, "chkhc3", QStringLiteral("使用后厨打印机3"));
    chkhc4 = makeCheck(kitchen, "chkhc4", QStringLiteral("使用后厨打印机4"));
    chkhc5 = makeCheck(kitchen, "chkhc5", QStringLiteral("使用后厨打印机5"));
    auto *kl = new QGridLayout(kitchen);
    // The stations fill a two-column grid: index i goes to row i / 2, column i % 2, so station 4
    // lands at row 2, column 0.
    for (int i = 0; i < 5; ++i)
        kl->addWidget(station(i), i / 2, i % 2);

    const FormParts::OkCancel okCancel = FormParts::okCancelRow(this, FormParts::EnterKey::FocusedButton);
    OKButton = okCancel.ok;
    CancelButton = okCancel.cancel;
    QHBoxLayout *buttons = okCancel.row;

    auto *main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addWidget(discount);
    main->addWidget(kitchen);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connectButtons(OKButton, CancelButton);
}

QCheckBox *frmWareType::station(int i) const
{
    // Valid only for i from 0 to 4. Station 0 is chkhc and station 1 is chkbt.
    QCheckBox *const boxes[5] = {chkhc, chkbt, chkhc3, chkhc4, chkhc5};
    return boxes[i];
}

bool frmWareType::kitchenOn() const
{
    // Asked on each call rather than kept by the editor.
    return SystemInfo::SetupValue().IsUseHC;
}

void frmWareType::initEditor()
{
    // The key is typed only for a new type. When editing, gather takes the key the editor was
    // opened with.
    txtWareTypeID->setEnabled(isAdding());
    for (int i = 0; i < 5; ++i) {
        station(i)->setEnabled(kitchenOn());
        station(i)->setChecked(false);
    }
}

Result<EditorBase::Load> frmWareType::LoadData(const QString &key)
{
    m_loaded = {}; // a record that fails to load refuses to save over anything
    WareQueries::WareTypeRecord t;
    bool found = false;
    // A read that fails and a read that finds no row both leave the editor reporting the type as
    // gone, with m_loaded still empty.
    if (!ErrorTrap::runRead([&] { found = WareQueries::readWareType(key, &t); }) || !found)
        return Load::Gone;
    txtWareTypeID->setText(t.id);
    for (const QString &column : WareQueries::wareTypeValues(t).keys())
        showColumn(column, t);
    // The shown values are read back from the boxes after filling them. So while kitchen printing
    // is off, every station counts as unticked, the way the boxes look.
    m_loaded = {t.stored, WareQueries::wareTypeValues(gather())};
    return Load::Shown;
}

void frmWareType::showColumn(const QString &column, const WareQueries::WareTypeRecord &t)
{
    if (column == QLatin1String("waretypename"))
        txtWareTypeName->setText(t.name);
    else if (column == QLatin1String("isdodiscount"))
        chkisDoDiscount->setChecked(t.isDoDiscount);
    else if (column == QLatin1String("isnomember"))
        chkIsNoMember->setChecked(t.isNomember);
    // While kitchen printing is off the station boxes stay unticked.
    const char *const stations[5] = {"ishc", "isbt", "ishc3", "ishc4", "ishc5"};
    // kitchenOn is part of the loop condition. With printing off, no station column matches, and
    // each box keeps the unticked state initEditor gave it.
    for (int i = 0; i < 5 && kitchenOn(); ++i)
        if (column == QLatin1String(stations[i]))
            station(i)->setChecked(t.stations[size_t(i)]);
}

WareQueries::WareTypeRecord frmWareType::gather() const
{
    WareQueries::WareTypeRecord t;
    // An edited type keeps the key from key(), whatever the disabled box holds.
    t.id = isAdding() ? txtWareTypeID->text() : key();
    t.name = txtWareTypeName->text();
    t.isDoDiscount = chkisDoDiscount->isChecked();
    t.isNomember = chkIsNoMember->isChecked();
    for (int i = 0; i < 5; ++i)
        t.stations[size_t(i)] = station(i)->isChecked();
    return t;
}

void frmWareType::afterFailedStore()
{
    // A new type has no stored row to compare with, so nothing is shown again.
    if (isAdding())
        return;
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    WareQueries::WareTypeRecord now;
    bool found = false;
    if (!ErrorTrap::runRead([&] { found = WareQueries::readWareType(key(), &now); }) || !found)
        return;
    EditedRow::showStored(
        m_loaded, now.stored, [&](const QString &column) { showColumn(column, now); },
        [&] { return WareQueries::wareTypeValues(gather()); });
}

bool frmWareType::CheckData()
{
    // Both checks trim, so a key or name of spaces only is refused. gather still stores the text
    // untrimmed.
    if (txtWareTypeID->text().trimmed().isEmpty())
        return failCheck(txtWareTypeID, QStringLiteral("请输入分类编号！"));
    if (txtWareTypeName->text().trimmed().isEmpty())
        return failCheck(txtWareTypeName, QStringLiteral("请输入分类名称！"));
    return true;
}

Result<QString> frmWareType::storeData()
{
    const WareQueries::WareTypeRecord t = gather();
    // A key that exists already is told in the cashier's words alone; any
    // other failure as it is.
    const auto keyTaken = [](const Failure &f) {
        return DbError::isKeyTaken(f) ? Failure::refusal(QStringLiteral("您输入的分类编号已存在，请重新输入！")) : f;
    };
    if (isAdding()) {
        const Result<void> added = WareQueries::insertWareType(t);
        if (!added)
            return keyTaken(added.failure());
        return t.id;
    }
    // With kitchen printing off the boxes were never filled: the stored
    // station flags stay as they are.
    const Result<EditedRow::Outcome> updated = WareQueries::updateWareType(t, !kitchenOn(), m_loaded);
    // The update compares against m_loaded, the row as loaded and as shown. A refusal from it is
    // passed on as is; any other failure goes through keyTaken.
    if (!updated)
        return updated.failure().isRefusal() ? updated.failure() : keyTaken(updated.failure());
    // A row that is gone in the meantime gives an empty key instead of the type's key.
    return *updated == EditedRow::Outcome::Gone ? QString() : t.id;
}
