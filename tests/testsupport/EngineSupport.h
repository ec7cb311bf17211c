#pragma once

#include "ConfigIni.h"
#include "Result.h"
#include "SystemInfo.h"

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// The test help that needs no widget: what the engine's own tests link
// (qel_add_test ENGINE); TestSupport.h adds the window helpers.
namespace TestSupport {

// Every row of the named tables as text, to compare a database before and
// after something that must change nothing.
class TableSnapshot
{
public:
    explicit TableSnapshot(const QStringList &tables);
    bool operator==(const TableSnapshot &other) const { return m_rows == other.m_rows; }
    bool operator!=(const TableSnapshot &other) const { return !(*this == other); }
    // The tables that differ, with a row present on one side only, for messages.
    QString differences(const TableSnapshot &other) const;

private:
    QMap<QString, QStringList> m_rows;
};

// Runs save once with each of its write statements failing in turn (the
// first, then the second, ...) and checks after every failed run that the
// tables hold what they held before and no transaction is left open; stops
// at the first run whose save writes fewer statements than the fault's place
// (the save then went through whole).
struct FaultSweep
{
    int faults = 0; // failed runs checked
    QStringList problems; // one line per run that left something behind
    int savedAt = 0; // with lastWriteMayFail: the run whose failed last write let the save through
};
struct FaultSweepOptions
{
    // Run after every failed run: what it got wrong beyond the tables, such
    // as values held in memory (a window's fields, the settings copy) that
    // changed although the rows did not, or the save's own answer; empty
    // when nothing.
    std::function<QString()> failedRunCheck;
    // The save's last write is an operation-log row whose failure must not
    // stop the save: the run with that write failing may go through, and it
    // ends the sweep (the save cannot run again from the state before).
    bool lastWriteMayFail = false;
};
FaultSweep sweepWriteFaults(const QStringList &tables, const std::function<void()> &save,
                            const FaultSweepOptions &options = {});

// A temporary program folder (AppPath set to it) holding a fresh database
// created from the schema and opened as the current connection.
class ProgramDir
{
public:
    explicit ProgramDir(bool openDatabase = true);
    ~ProgramDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

// What reaches the windows' box from the engine while it lives: each
// failure no collector held, handed to NotedFailures' presenter (the engine's
// only way to a box), as its box's text.
class PresentedFailures
{
public:
    PresentedFailures();
    ~PresentedFailures();
    PresentedFailures(const PresentedFailures &) = delete;
    PresentedFailures &operator=(const PresentedFailures &) = delete;
    QStringList texts;
};

// Changes the current settings as a committed save of the options would.
template<typename Change>
void changeSettings(Change change)
{
    SystemInfo::SetupValueRecord next = SystemInfo::SetupValue();
    change(next);
    SystemInfo::setSetupValue(next);
}

// A key of config.ini in the program folder exactly as the file holds it
// ("" when missing): what a save wrote, before any reading of its kind.
QString storedConfig(ConfigIni::Id id);

// The text of result's failure, for a test's message or comparison; empty
// when it succeeded, which has no failure to read.
template<typename T>
QString whyFailed(const Result<T> &result)
{
    return result ? QString() : result.failure().text();
}

// The repository's source folder (for layouts and resources in tests).
QString sourceDir();
// Copies the files under a folder, with its subfolders, into another
// (made when missing); files already there stay.
void copyTree(const QString &from, const QString &to);

// Runs a tool and answers its standard output ("" when it hangs or fails to start).
QString runTool(const QString &tool, const QStringList &args);
// Writes text to root/file, making its folders; false when it cannot.
bool writeTreeFile(const QString &root, const QString &file, const QString &text);
// A check script's verdict on a tree: its exit code (-1 when it did not end
// normally within a minute) and everything it printed.
struct ScriptRun
{
    int code = -1;
    QString output;
};
// Runs scripts/<script> of the source folder on the tree at root.
ScriptRun runCheckScript(const QString &script, const QString &root);
// A file of the small tree a check script is tried on.
struct TreeFile
{
    QString path;
    QString text;
};
// Writes files in order (a later one replaces an earlier one of its path)
// into a new folder, runs scripts/<script> on it and checks the current
// row's verdict: its columns "code" (the exit code) and "says" (a piece of
// what the script printed).
void verifyScriptVerdict(const QString &script, const QList<TreeFile> &files);
// The columns of a verdict table on one file: "file" (its path in the tree),
// "text", "code" and "says".
void addOneFileVerdictColumns();
// verifyScriptVerdict on the row's file, written after the files besides.
void verifyOneFileVerdict(const QString &script, const QList<TreeFile> &besides = {});
// Runs scripts/<script> on the program's own sources, which must pass it.
void verifyProgramPasses(const QString &script);
// Sends every later print job to a PDF folder that cannot be made (it would
// lie below a plain file made in folder), so each job fails. False when the
// file could not be made.
bool failPrintJobs(const QString &folder);
// The text of a PDF as pdftotext -layout reads it.
QString pdfText(const QString &file);
// The text of one member of a zip file (an .xlsx workbook's sheet, say), as
// unzip -p reads it; empty when it cannot be read.
QString zipMember(const QString &file, const QString &member);
// The text without any blanks: pdftotext drops or adds blanks between CJK characters.
QString squeezed(QString text);

// The id of a program that ran and ended (reaped): what a crashed run
// leaves on its files. -1 when no process could be made.
qint64 endedProcessId();

// A program running while it lives (a sleep), killed at the end: the id a
// running copy leaves on its files.
class RunningProcess
{
public:
    RunningProcess();
    ~RunningProcess();
    RunningProcess(const RunningProcess &) = delete;
    RunningProcess &operator=(const RunningProcess &) = delete;
    bool started() const;
    qint64 id() const;

private:
    QProcess m_process;
};

// Runs statements as another station would, on a connection of its own to
// the current database file; false (with the statement's error as a
// warning) when one fails.
bool atAnotherStation(const QStringList &statements);

} // namespace TestSupport
