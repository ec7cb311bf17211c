/*
 * Edits one supplier row through text boxes built from the rows() table. Each FieldSpec becomes a
 * QLineEdit kept in m_fields under its column name, and filling, reading and refreshing the boxes
 * all go through that map. LoadData fills the boxes from SupplierQueries::readSupplier and records
 * in m_loaded both the stored row and the values as the boxes show them. storeData inserts with a
 * new ID when adding, or updates against m_loaded when editing. After a failed store,
 * afterFailedStore rereads the row and refreshes only the columns that changed in storage.
 */
#include "frmSupplier.h"

#include "ErrorTrap.h"
#include "FormParts.h"
#include "NewID.h"
#include "SupplierQueries.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct FieldSpec
{
    // The Supplier column name. It is also the m_fields key and the suffix of the box's object
    // name, e.g. "txtSupplierName".
    const char *column;
    const char *label;
    int maxLength;
};

// Rows of the editor, each a list of fields; a row of one field spans the width.
const QVector<QVector<FieldSpec>> &rows()
{
    static const QVector<QVector<FieldSpec>> rows = {
        {{"SupplierName", "名称", 30}},
        {{"Address", "地址", 30}},
        {{"WEb", "网址", 30}},
        {{"phone", "电话", 15}, {"tax", "传真", 10}},
        {{"email", "邮箱", 15}, {"QQ", "QQ", 15}, {"msn", "MSN", 15}},
        {{"linkmanname", "联系人", 10}, {"movephone", "手机", 15}},
        {{"PrincipalName", "负责人", 10}, {"Principalphone", "电话", 15}, {"Principalmovephone", "手机", 15}},
        {{"thememo", "说明", 50}},
    };
    return rows;
}

} // namespace

frmSupplier::frmSupplier(QWidget *parent) : EditorBase(parent)
{
    FormParts::prepareDialog(this, QStringLiteral("frmSupplier"), QStringLiteral("供应商管理"));

    // Three label/box pairs make the widest row: six grid columns.
    auto *g = new QGridLayout;
    int r = 0;
    for (const auto &row : rows()) {
        // The six grid columns are split evenly among the row's fields. One field spans 6, two
        // fields span 3 each, three fields span 2 each. A row of four fields would get span 1 each
        // and leave two columns empty.
        const int span = 6 / row.size();
        int c = 0;
        for (const FieldSpec &f : row) {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("txt") + QString::fromLatin1(f.column));
            edit->setMaxLength(f.maxLength);
            // Single-field rows get a wide box, since they span the whole grid.
            edit->setMinimumWidth(row.size() == 1 ? 420 : 110);
            m_fields.insert(QString::fromLatin1(f.column), edit);
            auto *hl = new QHBoxLayout;
            auto *label = new QLabel(QString::fromUtf8(f.label), this);
            label->setMinimumWidth(45);
            hl->addWidget(label);
            hl->addWidget(edit, 1);
            g->addLayout(hl, r, c, 1, span);
            c += span;
        }
        ++r;
    }

    const FormParts::OkCancel okCancel = FormParts::okCancelRow(this, FormParts::EnterKey::FocusedButton);
    OKButton = okCancel.ok;
    CancelButton = okCancel.cancel;
    QHBoxLayout *buttons = okCancel.row;

    auto *main = new QVBoxLayout(this);
    main->addLayout(g);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    connectButtons(OKButton, CancelButton);
}

void frmSupplier::initEditor()
{
    for (QLineEdit *e : std::as_const(m_fields))
        e->clear();
    if (isAdding())
        field(QStringLiteral("WEb"))->setText(QStringLiteral("http://"));
}

Result<EditorBase::Load> frmSupplier::LoadData(const QString &key)
{
    // m_loaded is emptied first, so a load that fails leaves nothing stale to compare a later save
    // against.
    m_loaded = {};
    QVariantMap values, stored;
    bool found = false;
    // A read that throws and a read that finds no row both end as Gone.
    if (!ErrorTrap::runRead([&] { found = SupplierQueries::readSupplier(key, &values, &stored); }) || !found)
        return Load::Gone;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        it.value()->setText(values.value(it.key()).toString());
    // The second half is computed from the boxes after filling, so it matches exactly what the
    // user starts editing from.
    m_loaded = {stored, SupplierQueries::supplierValues(shownValues())};
    return Load::Shown;
}

QVariantMap frmSupplier::shownValues() const
{
    QVariantMap values;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        values.insert(it.key(), it.value()->text());
    return values;
}

void frmSupplier::afterFailedStore()
{
    if (isAdding())
        return;
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    QVariantMap values, stored;
    bool found = false;
    if (!ErrorTrap::runRead([&] { found = SupplierQueries::readSupplier(key(), &values, &stored); }) || !found)
        return;
    EditedRow::showStored(
        m_loaded, stored,
        [&](const QString &column) {
            for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
                // Keys are compared in lower case, so a lower-case column name such as "web" still
                // finds the box keyed "WEb".
                if (it.key().toLower() == column)
                    it.value()->setText(values.value(it.key()).toString());
            }
        },
        [&] { return SupplierQueries::supplierValues(shownValues()); });
}

bool frmSupplier::CheckData()
{
    // The name is the only required field; the other boxes may stay empty.
    if (field(QStringLiteral("SupplierName"))->text().trimmed().isEmpty())
        return failCheck(field(QStringLiteral("SupplierName")), QStringLiteral("请输入供应商名称！"));
    return true;
}

Result<QString> frmSupplier::storeData()
{
    const QVariantMap values = shownValues();
    if (isAdding()) {
        // A fresh ID is drawn only when adding, and it is returned as the new row's key.
        const QString id = NewID::GetNewID();
        SupplierQueries::insertSupplier(id, values);
        return id;
    }
    const Result<EditedRow::Outcome> updated = SupplierQueries::updateSupplier(key(), values, m_loaded);
    if (!updated)
        return updated.failure();
    // An update that finds the row gone returns an empty key instead of the supplier's.
    return *updated == EditedRow::Outcome::Gone ? QString() : key();
}
