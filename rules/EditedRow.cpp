/*
 * Writes one edited row back only where it still holds what the editor loaded. values() snapshots
 * a read by lower-case column name, and same() compares two values with every null equal. update()
 * reads the row again inside a JoinedTransaction and decides for each field whether to write, skip
 * or refuse. It then sends one UPDATE whose WHERE clause repeats the values just read.
 * changedColumns, takeStored and showStored serve the step after a refused save: they move the
 * fields another station changed into Loaded, so the next save starts from them.
 */
#include "EditedRow.h"

#include "DbAccess.h"
#include "DbError.h"
#include "Failure.h"
#include "JoinedTransaction.h"

using namespace DbAccess;

namespace EditedRow {

namespace {

// An invalid QVariant (such as a key missing from a map) and a null of any type both count as no
// value.
bool isNullish(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

QVariantMap values(const RecordSet &rs)
{
    QVariantMap out;
    // Names are lowered so that update's lookups by Field::column.toLower() match; two columns
    // whose names differ only in case keep the later one's value.
    for (int i = 0; i < rs.fieldCount(); ++i)
        out.insert(rs.fieldName(i).toLower(), rs.value(i));
    return out;
}

bool same(const QVariant &a, const QVariant &b)
{
    // Null against null is the same, but null against any value, even the empty text, differs;
    // otherwise plain QVariant equality decides.
    if (isNullish(a) || isNullish(b))
        return isNullish(a) && isNullish(b);
    return a == b;
}

QString toldAsText(const QVariant &value)
{
    const QString text = isNullish(value) ? QString() : value.toString();
    // A null and the empty text both read "（空）".
    return text.isEmpty() ? QStringLiteral("（空）") : text;
}

void takeStored(Loaded &loaded, const QStringList &changed, const QVariantMap &stored, const QVariantMap &shown)
{
    for (const QString &column : changed) {
        loaded.stored.insert(column, stored.value(column));
        loaded.shown.insert(column, shown.value(column));
    }
}

void showStored(Loaded &loaded, const QVariantMap &stored, const std::function<void(const QString &column)> &show,
                const std::function<QVariantMap()> &shown)
{
    // For example, loaded points 10 and stored points now 15 give ["points"]: that box is shown as
    // stored, then both maps take the new values.
    const QStringList changed = changedColumns(loaded.stored, stored);
    if (changed.isEmpty())
        return;
    for (const QString &column : changed)
        show(column);
    // shown() is called once, after every show, so it reports the boxes as they now read.
    takeStored(loaded, changed, stored, shown());
}

QString notLoadedText()
{
    return QStringLiteral("这条记录在本窗口打开时没有读取完整，本次没有保存！请关闭本窗口后重新打开。");
}

QString changedText(const QString &row, const QString &caption, const QString &now)
{
    return QStringLiteral("%1的“%2”在本窗口打开后已被其他站点改为“%3”，本次没有保存！请核对后再保存。")
        .arg(row, caption, now);
}

QStringList changedColumns(const QVariantMap &before, const QVariantMap &after)
{
    QStringList out;
    // Only keys of `after` are checked, so a column present only in `before` is never reported.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!same(before.value(it.key()), it.value()))
            out << it.key();
    }
    return out;
}

Result<Outcome> update(const Row &row, const QVector<Field> &fields, const Loaded &loaded, const QVariantMap &now)
{
    JoinedTransaction transaction;
    // The key is bound; the table and key column are put into the text as given.
    const RecordSet current = query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(row.table, row.keyColumn),
                                    Params{row.key});
    if (current.isEmpty())
        return Outcome::Gone;
    // An editor whose load failed half-way shows boxes that are not the
    // record: nothing it holds can be compared, so nothing is written.
    if (loaded.stored.isEmpty())
        return Failure::refusal(notLoadedText());
    const QVariantMap stored = values(current);
    // The refusal tells the value the row holds now, through the field's own told when set, and
    // puts the focus on its box.
    const auto refusal = [&](const Field &f, const QVariant &is) {
        return Failure::refusal(changedText(row.caption, f.caption, f.told ? f.told(is) : toldAsText(is)))
            .focusOn(f.box);
    };
    // Any edit here to a field of the whole refuses the save if any field was changed elsewhere,
    // even a different one: slot 1 edited here and slot 2 changed elsewhere refuses on slot 2.
    if (row.whole) {
        bool editedHere = false;
        for (const Field &f : fields)
            editedHere = editedHere || !same(loaded.shown.value(f.column.toLower()), now.value(f.column.toLower()));
        for (const Field &f : fields) {
            const QVariant is = stored.value(f.column.toLower());
            if (editedHere && !same(loaded.stored.value(f.column.toLower()), is))
                return refusal(f, is);
        }
    }
    QStringList sets;
    Params params;
    QStringList expected;
    Params expectedParams;
    bool saved = false;
    for (const Field &f : fields) {
        const QString column = f.column.toLower();
        const QVariant was = loaded.stored.value(column);
        const QVariant is = stored.value(column);
        // Shown "A", now "A": skipped, or rewritten when rewriteShown and the row still holds the
        // loaded value (saved stays false). Shown "A", now "B": skipped if the row holds "B",
        // refused if it holds something other than what was loaded, otherwise written.
        if (same(loaded.shown.value(column), now.value(column))) {
            // Left as shown: whatever the row holds stays.
            if (!f.rewriteShown || !same(was, is))
                continue;
        } else if (same(is, now.value(column))) {
            continue; // the other station stored the same
        } else if (!same(was, is)) {
            return refusal(f, is);
        } else {
            saved = true;
        }
        sets << f.column + QStringLiteral(" = ?");
        params << now.value(column);
        // IS rather than = so that a null read also matches a null in the row.
        expected << f.column + QStringLiteral(" IS ?");
        expectedParams << is;
    }
    if (!sets.isEmpty()) {
        // The row was just read under the write lock; the condition states it
        // all the same.
        const qint64 written = ExecuteSQL(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4")
                .arg(row.table, sets.join(QStringLiteral(", ")), row.keyColumn, expected.join(QStringLiteral(" AND "))),
            params + Params{row.key} + expectedParams);
        // Any count other than one raises DbError instead of returning a refusal, leaving the
        // transaction uncommitted.
        if (written != 1)
            throw DbError::failed(-1, QStringLiteral("%1已被其他电脑同时修改，请重新打开后再保存").arg(row.caption));
    }
    transaction.commit();
    // A write that only rewrote shown figures answers Unchanged.
    return saved ? Outcome::Saved : Outcome::Unchanged;
}

} // namespace EditedRow
