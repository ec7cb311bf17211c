#pragma once

#include "Result.h"

#include <QString>
#include <vector>

// Every key of config.ini, declared once: its section, its stored name, what
// a missing or empty key reads as, and how its text is read. Windows and
// start-up read and write config.ini through this table, never by key text;
// IniFile below it knows only the file's format. Nothing is cached: a change
// made by hand is seen at the next read.
namespace ConfigIni {

// How a stored text is read.
enum class Kind {
    Trimmed, // the text without the blanks around it
    Lines, // a text of several lines; each line break is stored as "|"
    Flag, // on when the number the text starts with is exactly 1; written "1"/"0"
    ExactFlag, // on only for the text "1"
    YesNo, // on for "Y"; written "Y"/"N"
    Number, // the number the text starts with
};

enum class Id {
    IsShowDBLink, // the login window shows its data-link button
    IsTopRun, // a run has ended through the main window's confirmed exit
    WebTop, // the start page: "index.htm" or another page's address
    ThisTopWeb, // the main window's first page: 0 start page, 1 room board, 2 memo
    IsAutoAddMode, // quick-entry mode of the sale windows
    IsOpenHelp, // dynamic help on when the main window starts
    Remind, // the memo page
    // The toolbar is always shown, so nothing reads it; the exit still writes
    // "Y" so the file keeps the key venues' files have always carried.
    IsShowToolbar,
    DbFile, // the database file the login opens, when not the program folder's own
};

struct Key
{
    Id id;
    const char *section;
    const char *name;
    const char *missing; // what a missing or empty key reads as
    Kind kind;
};

// Every key, in the table's order.
std::vector<Key> keys();
const Key &key(Id id);

// The dynamic-help texts: one key per window or control ("main-lvwthis").
extern const char *const HelpSection;

// config.ini in the program folder.
QString file();

// Readings of config.ini in the program folder.
QString text(Id id);
bool isOn(Id id);
double number(Id id);
// Writes the value as the key's kind stores it; when config.ini could not be
// written, error 75 "config.ini 写入失败：<key>（<reason>）".
constexpr int WriteFailedNumber = 75;
Result<void> save(Id id, const QString &value);
Result<void> saveFlag(Id id, bool on);
// The same where only whether it was written matters.
bool write(Id id, const QString &value);
bool writeFlag(Id id, bool on);

// The same for the config.ini of another program folder (the login's data link).
QString text(Id id, const QString &fileName);
bool write(Id id, const QString &value, const QString &fileName, QString *why = nullptr);

// The stored help text of a window or control ("" when there is none).
QString helpText(const QString &key);

} // namespace ConfigIni
