#include "TestSupport.h"

#include "AppState.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ListView.h"
#include "NewID.h"
#include "RecordSet.h"
#include "SettingsStore.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace TestSupport {

MessageRecorder::MessageRecorder()
{
    Dialogs::setMessageHandler([this](const Dialogs::Shown &s) {
        shown.append(s);
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (s.buttons & QMessageBox::Ok)
            return QMessageBox::Ok;
        if (s.buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        return QMessageBox::Ok;
    });
}

MessageRecorder::~MessageRecorder()
{
    Dialogs::setMessageHandler({});
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        out << s.text;
    return out;
}

ModalDriver::ModalDriver()
{
    Dialogs::setModalHandler([this](QDialog *dialog) {
        const QString name = dialog->objectName();
        shown << name;
        QList<Action> &queue = m_actions[name];
        if (queue.isEmpty()) {
            unanswered << name;
            dialog->reject();
            return int(QDialog::Rejected);
        }
        const Action action = queue.takeFirst();
        dialog->setResult(QDialog::Rejected);
        action(dialog);
        if (dialog->isVisible())
            dialog->reject();
        return dialog->result();
    });
}

ModalDriver::~ModalDriver()
{
    Dialogs::setModalHandler({});
}

void ModalDriver::on(const QString &objectName, Action action)
{
    m_actions[objectName].append(std::move(action));
}

TableSnapshot::TableSnapshot(const QStringList &tables)
{
    for (const QString &table : tables) {
        // The keys taken lately are bookkeeping that any key made changes.
        RecordSet rs = table.compare(QLatin1String("pSetup"), Qt::CaseInsensitive) == 0
            ? DbAccess::query(QStringLiteral("select * from pSetup where setupname not like ?"),
                              {NewID::KeysTakenKey + QLatin1Char('%')})
            : DbAccess::query(QStringLiteral("select * from ") + table);
        QStringList rows;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.valueAt(r, c);
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        m_rows.insert(table, rows);
    }
}

QString TableSnapshot::differences(const TableSnapshot &other) const
{
    QStringList out;
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) {
        const QStringList theirs = other.m_rows.value(it.key());
        if (theirs == it.value())
            continue;
        QStringList onlyHere, onlyThere;
        for (const QString &row : it.value())
            if (!theirs.contains(row))
                onlyHere << row;
        for (const QString &row : theirs)
            if (!it.value().contains(row))
                onlyThere << row;
        out << QStringLiteral("%1: -[%2] +[%3]")
                   .arg(it.key(), onlyHere.join(QStringLiteral("; ")), onlyThere.join(QStringLiteral("; ")));
    }
    return out.join(QLatin1Char('\n'));
}

FaultSweep sweepWriteFaults(const QStringList &tables, const std::function<void()> &save,
                            const FaultSweepOptions &options)
{
    FaultSweep sweep;
    const TableSnapshot before(tables);
    for (int n = 1;; ++n) {
        DbAccess::failWriteAt(n);
        try {
            save();
        } catch (...) {
            // A save that lets the error out still must leave nothing behind.
        }
        const int writes = DbAccess::writeCount();
        DbAccess::failWriteAt(0);
        if (writes < n)
            break;
        if (DbConnection::inTransaction()) {
            sweep.problems << QStringLiteral("write %1 failed: a transaction was left open").arg(n);
            DbConnection::RollbackTrans();
        }
        const TableSnapshot after(tables);
        // Nothing ran after the failed write: it was the last, the log row.
        if (after != before && options.lastWriteMayFail && writes == n) {
            sweep.savedAt = n;
            break;
        }
        ++sweep.faults;
        if (after != before)
            sweep.problems << QStringLiteral("write %1 failed: %2").arg(n).arg(before.differences(after));
        if (options.failedRunCheck) {
            const QString changed = options.failedRunCheck();
            if (!changed.isEmpty())
                sweep.problems << QStringLiteral("write %1 failed: %2").arg(n).arg(changed);
        }
    }
    return sweep;
}

ProgramDir::ProgramDir(bool openDatabase)
{
    // Without its folder the database would be made in the current folder
    // and meet the next run there.
    if (!m_dir.isValid())
        qFatal("no folder for the test's program folder: %s", qPrintable(m_dir.errorString()));
    QDir dir(m_dir.path());
    for (const char *sub : {"Data", "Image", "webface", "help", "layouts", "DBBackup", "Export", "Other"})
        dir.mkpath(QString::fromLatin1(sub));
    const QString src = sourceDir();
    QFile::copy(src + "/resources/config.ini", dir.filePath("config.ini"));
    QFile::setPermissions(dir.filePath("config.ini"), QFile::ReadOwner | QFile::WriteOwner);
    QDir layouts(src + "/layouts");
    for (const QString &f : layouts.entryList(QDir::Files))
        QFile::copy(layouts.filePath(f), dir.filePath("layouts/" + f));
    AppState::InitAppInfo(m_dir.path());
    if (openDatabase && !DbConnection::OpenDB())
        qFatal("test database could not be opened");
}

ProgramDir::~ProgramDir()
{
    DbConnection::closeDB();
}

QString ProgramDir::file(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

QString sourceDir()
{
    const QByteArray env = qgetenv("QEL_SOURCE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(QEL_SOURCE_DIR_FALLBACK);
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(f);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(f, target);
    }
}

QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(2000);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString &file)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

QString zipMember(const QString &file, const QString &member)
{
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
}

QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

QList<QStringList> listRows(const ListView *list)
{
    QList<QStringList> out;
    for (int r = 0; r < list->itemCount(); ++r)
        out << list->texts(r);
    return out;
}

QStringList listColumn(const ListView *list, int column)
{
    QStringList out;
    for (int r = 0; r < list->itemCount(); ++r)
        out << list->text(r, column);
    return out;
}

QStringList listKeys(const ListView *list)
{
    QStringList out;
    for (int r = 0; r < list->itemCount(); ++r)
        out << list->itemKey(r);
    return out;
}

QStringList listKeySet(const ListView *list)
{
    QStringList out = listKeys(list);
    out.sort();
    return out;
}

bool failPrintJobs(const QString &folder)
{
    QFile blocker(QDir(folder).filePath(QStringLiteral("blocker")));
    if (!blocker.open(QIODevice::WriteOnly))
        return false;
    blocker.close();
    qputenv("PRINT_TO_PDF_DIR", (blocker.fileName() + QStringLiteral("/out")).toUtf8());
    return true;
}

void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QEL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace TestSupport
