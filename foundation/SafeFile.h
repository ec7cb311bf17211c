#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here, so that a full disk, a
// quota or a failing device never leaves a cut or empty file in place of a
// good one.
namespace SafeFile {

// What write does when fileName is a symbolic link: a settings file the
// user keeps elsewhere is written where the link leads; a file the program
// makes anew (an export, a scratch file) replaces the link itself, so no
// file of someone else's is ever written through it.
enum class AtLink { Follow, Replace };

// Writes bytes to a new file beside fileName (under its partial name,
// below), checks every write, syncs it to the disk and only then renames it
// over fileName (a link as atLink says). On any failure
// the old file stays as it was, the new one is removed and the reason comes
// back in Chinese. An existing file that may not be written is refused as
// well. A new file gets the usual permissions, a replaced one keeps its own.
// Partial files of fileName that a killed program left go first.
Result<void> write(const QString &fileName, const QByteArray &bytes, AtLink atLink = AtLink::Follow);

// Creates path as a new file for writing that nobody else has: whatever
// lies under that name (a file, a link, which is never followed) is removed
// first, and the file is made exclusively, so a link put there in between
// fails rather than leads elsewhere. The descriptor, or -1 with errno set.
int createNew(const QString &path, int mode = 0600);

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

// A template (for QTemporaryDir or QTemporaryFile) in the system's
// temporary folder: "<program>-<process id>-XXXXXX" and suffix. A killed
// run's leftovers are then known as its own by their name.
QString tempTemplate(const QString &suffix = QString());
// Removes what tempTemplate named in the temporary folder for a process
// that no longer runs (an export or a print killed midway): only this
// user's, only names of that form, never a running copy's.
void removeStaleTemp();

// The reason in Chinese for a system error number (errno) of a file step:
// reasonText for a write, readReasonText for a read.
QString reasonText(int error);
QString readReasonText(int error);

// Test hook: from the nth write on (1 the next one) every write fails after
// its bytes went to the new file, as on a disk that is full when they are
// flushed. 0 turns it off.
void failWriteAt(int n);
// Writes made (or failed) since the last failWriteAt.
int writeCount();

} // namespace SafeFile
