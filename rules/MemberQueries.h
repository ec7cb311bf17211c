#pragma once

#include "DbAccess.h"
#include "EditedRow.h"
#include "Money.h"
#include "PeriodRules.h"
#include "RecordSet.h"
#include "Result.h"
#include "StoredFigure.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

// What the member windows read and write of levels, member cards and their
// top-ups. Balances, points bookings, passwords and top-ups themselves are
// written by the member-card writer in services; this file only keeps the
// rows the member windows own (levels, the member's own data, deletes).
// Every value from the user reaches SQL as a bound value. Writers and
// readers raise DbError on failure and show no box; a failed read names its
// procedure, for the window to show (ErrorTrap::runRead).
namespace MemberQueries {

// ---- Levels ----------------------------------------------------------------

// The largest points value or factor a level or a card takes, either way:
// points and factors are stored as numbers, and "1e400" would be infinity.
constexpr double MaxLevelNumber = 999999999;
inline const QString LevelNumberRangeText = QStringLiteral("数值超出范围，最多999999999！");

struct MemberLevel
{
    QString setupID;
    QString name;
    double discount = 1;
    double initValue = 0;
    double stepValue = 0;
    QString description;
    // Reading: the figures as stored (a damaged one reads 0 above).
    StoredFigure storedDiscount, storedInitValue, storedStepValue;
    // Reading: the row as stored, column by column (what an edit starts from).
    QVariantMap stored;
};

// Every level, in the order the database keeps them.
RecordSet levelRows();
// One level; false when it does not exist.
bool readLevel(const QString &setupID, MemberLevel *out);
// Adds (empty setupID: a new key is made and written back) or updates a
// level. False when an update finds the level gone. Raises DbError.
bool saveLevel(MemberLevel &level);
// What the level editor writes, by lower-case column (EditedRow).
QVariantMap levelValues(const MemberLevel &level);
// Updates the level of level.setupID: only the fields that differ from what
// the edit started from, each only while the row still holds what was read
// there (a factor or points rule left as shown is written as shown then);
// one changed here that another station changed meanwhile refuses the save
// (EditedRow::changedText, focus on its box), nothing written. Raises DbError.
Result<EditedRow::Outcome> updateLevel(const MemberLevel &level, const EditedRow::Loaded &loaded);
// Number of member cards naming the level.
qint64 levelUseCount(const QString &setupID);

// Deletes a level no member names (checked in the same transaction); a
// level already gone counts as deleted. Refused (DeleteRefusal::inUse) while
// named and when the delete fails; a check that cannot be read raises DbError
// naming its procedure.
Result<void> deleteLevel(const QString &setupID);

// ---- Member cards ----------------------------------------------------------

enum class PhotoChange { Keep, Clear, Store };

struct MemberRecord
{
    QString code;
    QString name;
    QString sex = QStringLiteral("男");
    QDate birthday; // null: none
    QString nationality;
    QString idCard;
    QString phone;
    QString movephone;
    QString fax;
    QString postcode;
    QString email;
    QString comName;
    QString comAddress;
    QString comPostcode;
    QString theFunction;
    QString address;
    QString sms;
    QString setupID;
    int state = 0;
    double memberValue = 0;
    // Reading: the points as stored (damaged: memberValue is 0).
    StoredFigure points;
    QString description;
    QDate addDate;
    // Read only here; the card writer keeps these.
    Money balance;
    Money sumValue;
    // Reading: the stored photo (empty when none). Saving: what to do with it.
    QByteArray photo;
    PhotoChange photoChange = PhotoChange::Keep;
    // Reading: the row as stored, column by column (what an edit starts from).
    QVariantMap stored;
};

// One member by code (compared as the database compares codes); false when
// there is none.
bool readMember(const QString &code, MemberRecord *out);

// What the member editor writes, by lower-case column (EditedRow): a photo
// kept as it is takes keptPhoto.
QVariantMap memberValues(const MemberRecord &member, const QVariant &keptPhoto);
// What an edit of a member read by readMember starts from, the editor's
// boxes showing it as read.
EditedRow::Loaded loadedFrom(const MemberRecord &read);

// Missing: the member edited is gone, nothing written.
enum class SaveMemberResult { Saved, Missing };
// Adds a member (editedCode empty) or updates the member stored under
// editedCode. An update writes only the fields that differ from what the
// edit started from (loaded: the row as read and the values shown of it),
// each only while the row still holds what was read there: a field changed
// here that another station changed meanwhile (a checkout's points, a
// stopped card) refuses the save (EditedRow::changedText, focus on its box),
// nothing written. A code changed in edit mode is carried, in the same
// transaction, to the member's top-ups and to the bills that name it, so no
// record is left pointing at the old code. A code that no member has but
// top-ups or bills still carry (a deleted member's) is refused
// (codeCarriedText, the focus on txtMemberCode): the new member would take
// over that history. The log row of the save is written in the transaction
// too; an update that changes nothing writes nothing, no log row either. A
// statement that fails (a code already taken among them) is answered
// as its error; nothing is stored then.
Result<SaveMemberResult> saveMember(const MemberRecord &member, const QString &editedCode,
                                    const EditedRow::Loaded &loaded = {});
QString codeCarriedText(const QString &code);

// The search of the member list: name and code each narrow by "contains"
// when not blank after trimming (the text as typed; % and _ keep their LIKE
// meaning). Rows carry the level's SetupName and Discount, ordered by code.
RecordSet searchMembers(const QString &name, const QString &code);
// Builds the same statement and its values (for the benchmark's bare query).
QString searchStatement(const QString &name, const QString &code, DbAccess::Params *params);

// Bills that name the member as their customer.
qint64 memberBillCount(const QString &code);
// Deletes the member, and with withTopUps its top-ups first, in one
// transaction. Bills are never touched. False when the member row was
// already gone (nothing is deleted then); a delete the database refuses is
// refused (DeleteRefusal::inUse), nothing deleted.
Result<bool> deleteMember(const QString &code, bool withTopUps);

// The card's top-ups, newest first; the bills the card paid for.
RecordSet memberTopUps(const QString &code);
RecordSet cardSpending(const QString &code);

// ---- Top-up history --------------------------------------------------------

// Top-ups of a period (a condition on chongzhi.OperatorTime) with the
// member's name, newest first; a top-up whose member is gone has none.
RecordSet topUpHistory(const PeriodRules::SqlCondition &period);

} // namespace MemberQueries
