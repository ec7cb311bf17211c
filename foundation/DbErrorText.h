#pragma once

#include <QString>

class QSqlError;

namespace DbErrorText {

// The description a box shows for an engine failure: a Chinese sentence
// alone for the engine's common failures (busy, disk full, read-only,
// damaged file, constraint), whose engine text goes to standard error; a
// statement's own fault (syntax, a missing table or column) and an unknown
// code keep the engine's text after a general sentence, as no Chinese text
// names that detail. `code` is the engine's extended result code.
QString describeEngineError(int code, const QString &engineText);

// The engine's code of a failed statement (0 when it gives none) and the
// text its box shows.
int sqlErrorNumber(const QSqlError &error);
QString sqlErrorDescription(const QSqlError &error);

} // namespace DbErrorText
