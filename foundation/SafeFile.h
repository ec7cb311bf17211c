#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here, so that a full disk, a
// quota or a failing device never leaves a cut or empty file in place of a
// good one.
namespace SafeFile {

// Writes bytes to a new file beside fileName (under its partial name,
// below), checks every write, syncs it to the disk and only then renames it
// over fileName (a link is followed and its target replaced). On any failure
// the old file stays as it was, the new one is removed and the reason comes
// back in Chinese. An existing file that may not be written is refused as
// well. A new file gets the usual permissions, a replaced one keeps its own.
// Partial files of fileName that a killed program left go first.
Result<void> write(const QString &fileName, const QByteArray &bytes);

// The name a file is written under until it is complete:
// "<file>.qinghe-part-<process id>", a name no other program makes, so
// cleaning up after a killed program never takes anyone else's file.
inline constexpr char PartialTag[] = "qinghe-part";
QString partialName(const QString &file);
// Removes the files of folder named "<name>.<tag>-<process id>" (and
// SQLite's companions of such a file) whose process no longer runs:
// partial files of a program that was killed. A file a running copy may be
// writing stays. With forName, only those of that one name.
void removeStale(const QString &folder, const QString &tag = QLatin1String(PartialTag),
                 const QString &forName = QString());

// The reason in Chinese for a system error number (errno) of a file step.
QString reasonText(int error);

// Test hook: from the nth write on (1 the next one) every write fails after
// its bytes went to the new file, as on a disk that is full when they are
// flushed. 0 turns it off.
void failWriteAt(int n);
// Writes made (or failed) since the last failWriteAt.
int writeCount();

} // namespace SafeFile
