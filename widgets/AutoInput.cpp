/*
 * Keeps remembered input texts in sys_AutoInput and lists them in combos. Adding is one guarded
 * insert that answers false on failure without a box. Loading reads through ErrorTrap::runRead and
 * answers false if the read fails. Deleting shows a box when it fails. All three match a text
 * under its kind by exact, binary comparison.
 */
#include "AutoInput.h"

#include "DbAccess.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "NewID.h"
#include "RecordSet.h"
#include "Result.h"

#include <QComboBox>

namespace AutoInput {

bool AddAutoInput(const QString &kind, const QString &text)
{
    // One statement, so no read of its own can show a box. Texts compare
    // exactly: "Less Sugar" and "less sugar" are two remarks.
    try {
        // The insert runs only when no row of this kind and text exists, so a repeat adds nothing
        // and still answers true; each new row gets a fresh NewID key.
        DbAccess::insertRowWhere(QStringLiteral("sys_AutoInput"),
                                 {{QStringLiteral("autoinputID"), NewID::GetNewID()},
                                  {QStringLiteral("autoInputType"), kind},
                                  {QStringLiteral("thisValue"), text}},
                                 QStringLiteral("not exists (select 1 from sys_AutoInput where autoInputType = ? "
                                                "and thisValue = ? collate binary)"),
                                 {kind, text});
        return true;
    } catch (const Failure::Raised &) {
        return false;
    }
}

bool LoadAutoInput(const QString &kind, QComboBox *combo)
{
    if (!combo)
        return false;
    // The typed text of an editable combo stays as it is.
    const QString typed = combo->isEditable() ? combo->currentText() : QString();
    // clear() also empties an editable combo's edit text, hence the typed text taken above.
    combo->clear();
    RecordSet rs;
    // If the read fails, the combo stays empty and the answer is false.
    if (!ErrorTrap::runRead([&] {
            rs = DbAccess::query(QStringLiteral("select thisValue from sys_AutoInput where autoInputType = ?"), {kind});
        }))
        return false;
    QStringList texts;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        texts << rs.value(0).toString();
    combo->addItems(texts);
    if (combo->isEditable())
        combo->setEditText(typed);
    return true;
}

bool DeleteAutoInput(const QString &kind, const QString &text)
{
    // An empty kind or text answers false at once: no query, no box.
    if (kind.isEmpty() || text.isEmpty())
        return false;
    const Result<void> deleted = attempt([&] {
        DbAccess::ExecuteSQL(
            QStringLiteral("delete from sys_AutoInput where autoInputType = ? and thisValue = ? collate binary"),
            {kind, text});
    });
    if (!deleted)
        ErrorTrap::show(deleted.failure().inContext(QStringLiteral("删除失败，请稍候再试！")));
    return bool(deleted);
}

} // namespace AutoInput
