#include "DbErrorText.h"
#include "DbError.h"

#include <QSqlError>
#include <QtGlobal>

namespace DbErrorText {

namespace {

// The Chinese sentence for a failure the user can act on; empty for a
// statement's own fault (syntax, a missing table) and an unknown code, whose
// engine text is the only detail there is.
QString sentenceFor(int code)
{
    switch (code) {
    case 2067: // unique
    case 1555: // primary key
        return QStringLiteral("数据重复，已有相同编号的记录");
    case 1299:
        return QStringLiteral("必填的数据为空");
    case 787:
        return QStringLiteral("数据仍被其他记录使用或引用的记录不存在");
    case 275:
        return QStringLiteral("数据超出允许的范围");
    default:
        break;
    }
    switch (code & 0xff) {
    case 1:
        return QString();
    case 3:
        return QStringLiteral("没有访问数据库文件的权限");
    case 4:
    case 9:
        return QStringLiteral("数据库操作被中止");
    case 5:
    case 6:
        return QStringLiteral("另一个站点正在保存数据，请稍后重试");
    case 7:
        return QStringLiteral("内存不足");
    case 8:
        return QStringLiteral("数据库文件是只读的，不能写入");
    case 10:
        return QStringLiteral("读写数据库文件时出错");
    case 11:
        return QStringLiteral("数据库文件已损坏");
    case 13:
        return QStringLiteral("磁盘已满，数据没有写入");
    case 14:
        return QStringLiteral("不能打开数据库文件");
    case 17:
        return QStringLiteral("数据库结构已改变，请重试");
    case 18:
        return QStringLiteral("数据太大，不能保存");
    case 19:
        return QStringLiteral("数据不符合数据库的约束");
    case 20:
        return QStringLiteral("数据类型不符");
    case 26:
        return QStringLiteral("不是数据库文件或文件已损坏");
    default:
        return QString();
    }
}

} // namespace

QString describeEngineError(int code, const QString &engineText)
{
    const QString sentence = sentenceFor(code);
    const QString detail = engineText.trimmed();
    // A trigger's RAISE speaks the words its author gave it: they stay.
    if (code == 1811 && !detail.isEmpty())
        return sentence + QStringLiteral("：") + detail;
    if (!sentence.isEmpty()) {
        // The box speaks Chinese alone; the engine's words stay for support.
        if (!detail.isEmpty())
            qWarning("database error %d: %s", code, qPrintable(detail));
        return sentence;
    }
    const QString general = (code & 0xff) == 1 ? QStringLiteral("数据库语句执行出错") : QStringLiteral("数据库出错");
    return detail.isEmpty() ? general : general + QStringLiteral("：") + detail;
}

int sqlErrorNumber(const QSqlError &e)
{
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    return ok ? n : 0;
}

QString sqlErrorDescription(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    const QString text = db.isEmpty() ? e.driverText().trimmed() : db;
    // The test hook's fault keeps its own words.
    if (sqlErrorNumber(e) == DbError::FaultNumber)
        return text;
    return describeEngineError(sqlErrorNumber(e), text);
}

} // namespace DbErrorText
