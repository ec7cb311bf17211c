#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

// Rules of the room editors without their widgets: the checks of a room and
// of a range of rooms, and the codes a range gives.
namespace HouseRules {

// One limit for both windows: the room editor's code box takes every code a
// range makes, the longest prefix followed by the longest number ("0-32768").
constexpr int MarkerLength = 10;
constexpr int CodeLength = 20;
static_assert(MarkerLength + 7 <= CodeLength, "a range's code must fit the room editor's box");

// A failed check is a refusal in an information box, the control to mend
// named by its object name and its text selected.

// The room editor's checks: a code that is not blank, a room type.
Result<void> checkRoom(const QString &code, bool typeChosen);

// The batch window's five checks, in their order.
Result<void> checkBatch(const QString &first, const QString &last, bool typeChosen);

// The whole numbers of a range (halves to even); false when either lies
// outside -32768..32767.
bool batchRange(const QString &first, const QString &last, int *from, int *to);

// One room code of a range: the prefix as typed, then the number with a "0"
// before numbers below 10 (1 -> "01", 10 -> "10").
QString batchCode(const QString &prefix, int number);

// Every code of a range, ascending.
QStringList batchCodes(const QString &prefix, int from, int to);

// The message of a room that could not be written (duplicate code above all).
inline const QString DuplicateMessage = QStringLiteral("请检查您输入的手牌编号是否已存在，或输入其它编号。");

} // namespace HouseRules
