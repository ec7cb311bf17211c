#include "OperationLog.h"

#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Failure.h"
#include "NewID.h"
#include "Period.h"
#include "RecordSet.h"
#include "Settings.h"
#include "Utils.h"

#include <QTime>

namespace OperationLog {

QString logKindText(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("新增");
    case 2:
        return QStringLiteral("修改");
    case 3:
        return QStringLiteral("删除");
    default:
        return QStringLiteral("其它");
    }
}

QString logResultText(bool succeeded)
{
    return succeeded ? QStringLiteral("成功") : QStringLiteral("失败");
}

void addLogRow(const QDateTime &time, const QString &operatorName, const QString &module, const QString &action,
               int kind, bool succeeded, const QString &content)
{
    if (!DbConnection::isOpen())
        throw DbError::failed(-1, QStringLiteral("数据库没有打开"));
    // The log keeps minutes only.
    const QDateTime minute = Period::toMinute(time);
    // A text left out is stored as empty text like any other, never NULL.
    auto text = [](const QString &t) { return t.isNull() ? QStringLiteral("") : t; };
    DbAccess::ExecuteSQL(
        QStringLiteral("insert into s_log (logid, Logdate, theOperator, theModel, theDoName, Dotype, dook, "
                       "theContent) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {NewID::GetNewID(), toDbText(minute), text(operatorName), text(module), text(action), logKindText(kind),
         logResultText(succeeded), text(content)});
}

void WriteLog(const QDateTime &time, const QString &operatorName, const QString &module, const QString &action,
              int kind, bool succeeded, const QString &content)
{
    try {
        if (!DbConnection::isOpen())
            return;
        addLogRow(time, operatorName, module, action, kind, succeeded, content);
    } catch (...) {
        // A log row never stops the action that wrote it.
    }
}

namespace {
QDateTime g_runStart;
}

void setRunStart(const QDateTime &time)
{
    g_runStart = time;
}

QDateTime runStart()
{
    return g_runStart;
}

qint64 pruneLog(bool byRows, const QString &logSaveNumber, const QDateTime &now, const QDateTime &runStart)
{
    using DbAccess::ExecuteSQL;
    // Nothing stored keeps 0; a value that cannot be read keeps everything:
    // a damaged setting must never empty the log.
    const QString stored = logSaveNumber.trimmed();
    qint64 keep = 0;
    if (!stored.isEmpty()) {
        if (Settings::isDamaged(stored))
            return 0;
        try {
            keep = qMax<qint64>(0, Utils::cLng(Utils::val(stored)));
        } catch (const Failure::Raised &) {
            return 0;
        }
    }
    // Rows are logged to the minute: this run's first row carries the minute
    // the run began in.
    QString runFrom;
    if (runStart.isValid())
        runFrom = toDbText(Period::toMinute(runStart));
    if (byRows) {
        RecordSet rs = DbAccess::query(QStringLiteral("select count(*) as c from s_log"));
        rs.moveFirst();
        const qint64 c = rs.isEmpty() ? 0 : rs.integer(QStringLiteral("c"));
        if (c - keep <= 0)
            return 0;
        if (runFrom.isEmpty())
            return ExecuteSQL(QStringLiteral("delete from s_log where logID in (select logID from s_log "
                                             "order by logdate asc, logID asc limit ?)"),
                              {c - keep});
        return ExecuteSQL(QStringLiteral("delete from s_log where logID in (select logID from s_log "
                                         "where logDate < ? order by logdate asc, logID asc limit ?)"),
                          {runFrom, c - keep});
    }
    const QDate cutDay = now.date().addDays(-keep);
    // More days than the calendar reaches back keep everything.
    if (!cutDay.isValid() || cutDay.year() < 1900)
        return 0;
    QString cut = toDbText(QDateTime(cutDay, QTime(0, 0)));
    if (!runFrom.isEmpty() && runFrom < cut)
        cut = runFrom;
    return ExecuteSQL(QStringLiteral("delete from s_log where logDate < ?"), {cut});
}

Result<void> pruneBySettings(const QDateTime &now, const QDateTime &runStart)
{
    bool typeRead = false;
    bool numberRead = false;
    const bool byRows = Settings::logKeptByRows(&typeRead);
    const QString logSaveNumber = Settings::logSaveNumber(&numberRead);
    if (!typeRead || !numberRead)
        return Failure::error(RetentionUnreadNumber, RetentionUnreadText);
    try {
        pruneLog(byRows, logSaveNumber, now, runStart);
    } catch (...) {
        const Failure failed = Failure::caught();
        if (failed.isRead())
            return Failure::error(PruneCountUnreadNumber, PruneCountUnreadText).after(failed);
        // Whatever else failed is told as an error of the prune, by its number.
        return Failure::error(failed.number(), failed.description());
    }
    return {};
}

} // namespace OperationLog
