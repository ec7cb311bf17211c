#pragma once

#include <QString>

class QSqlError;

namespace DbErrorText {

// The description a box shows for an engine failure: a Chinese sentence for
// the engine's common failures (busy, disk full, read-only, damaged file,
// constraint), followed by the engine's own text where it names the detail
// (the table or the column). `code` is the engine's extended result code.
QString describeEngineError(int code, const QString &engineText);

// The engine's code of a failed statement (0 when it gives none) and the
// text its box shows.
int sqlErrorNumber(const QSqlError &error);
QString sqlErrorDescription(const QSqlError &error);

} // namespace DbErrorText
