#pragma once

#include "RecordSet.h"
#include "Result.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

// One stored row an editor writes back. Another station may change the row
// while the editor is open (a checkout adds points, a stock-in sets the cost,
// another editor saves), so the editor keeps what it started from and the
// save writes only the fields changed in the editor, each only while the row
// still holds what was loaded there: a change made elsewhere is never
// written over, and one the editor did not touch stays.
namespace EditedRow {

// What an editor started from: the row's values as loaded (by column, names
// in lower case) and the values its boxes gave of them as shown.
struct Loaded
{
    QVariantMap stored;
    QVariantMap shown;
};

// One field the editor writes.
struct Field
{
    QString column;
    QString caption; // its name in a refusal ("会员积分")
    QString box; // the control to mend
    // How a stored value is told in a refusal; its text (or "（空）") when unset.
    std::function<QString(const QVariant &)> told;
    // A box that shows its figure rounded (a factor as 0.00) writes it back so
    // even when left as shown, but only while the row still holds what was
    // loaded there.
    bool rewriteShown = false;
};

struct Row
{
    QString table;
    QString keyColumn;
    QString key;
    QString caption; // names the record in a refusal: "会员 A01（张三）"
    // The fields make one whole (a price plan's slots): a save that changes
    // any of them is refused while another station changed any of them.
    bool whole = false;
};

// The current row's values by lower-case column name, to keep as loaded.
QVariantMap values(const RecordSet &rs);

// What a save of the row did.
enum class Outcome {
    Saved, // a field changed in the editor is written
    Unchanged, // none changed in the editor needed writing (a rounded figure left as shown may be written back)
    Gone, // the row no longer exists: nothing written
};

// Whether two stored values are the same (nulls of any type are).
bool same(const QVariant &a, const QVariant &b);

// Writes `now`'s value of each field whose value differs from what the
// editor showed (loaded.shown). Reads the row again first, inside the
// caller's transaction or one of its own (both take the write lock at once,
// so nothing changes between the read and the write). A field changed here
// that the row no longer holds as loaded refuses the save, nothing written:
// changedText naming the record, the field and what it holds now, the focus
// on its box. Raises DbError.
Result<Outcome> update(const Row &row, const QVector<Field> &fields, const Loaded &loaded, const QVariantMap &now);

// The columns whose stored value differs between two reads of the row.
QStringList changedColumns(const QVariantMap &before, const QVariantMap &after);

// After a refused save the fields another station changed (`changed`) show
// as stored: they become what the next save starts from, stored and shown.
void takeStored(Loaded &loaded, const QStringList &changed, const QVariantMap &stored, const QVariantMap &shown);

// The whole step after a refused save: each field another station changed
// since the load is shown as stored (show), and it and what the boxes then
// give of it (shown) become the starting point of the next save.
void showStored(Loaded &loaded, const QVariantMap &stored, const std::function<void(const QString &column)> &show,
                const std::function<QVariantMap()> &shown);

QString changedText(const QString &row, const QString &caption, const QString &now);
// The refusal of a save whose editor did not load the record whole.
QString notLoadedText();
// A stored value as a refusal tells it by default.
QString toldAsText(const QVariant &value);

} // namespace EditedRow
