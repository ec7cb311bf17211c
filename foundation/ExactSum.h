#pragma once

#include <QString>
#include <QStringList>

// Money and quantities are REAL columns with four decimals. Added up as
// doubles a long column drifts off its last decimal (and, far enough, a cent);
// each value taken as a whole number of ten-thousandths first adds up exactly.
namespace ExactSum {

// SQL for the exact sum of expr in ten-thousandths (read it with fromRaw).
inline QString exactSumRawSql(const QString &expr)
{
    return QStringLiteral("sum(round((%1)*10000))").arg(expr);
}

// SQL for the exact sum of expr as a number, for rows read by field name;
// NULL over no rows, as SUM.
inline QString exactSumSql(const QString &expr)
{
    return QStringLiteral("(%1/10000.0)").arg(exactSumRawSql(expr));
}

// SQL true where expr holds no number SQLite reads: a text other than a blank
// one (a blank holds no figure, as NULL holds none), a blob, or infinity.
inline QString notNumberSql(const QString &expr)
{
    return QStringLiteral("(typeof(%1) = 'blob' OR (typeof(%1) = 'text' AND trim(%1, ' ' || char(9, 10, 11, 12, "
                          "13, 160, 12288)) <> '') OR abs(%1) = 9e999)")
        .arg(expr);
}

// SQL for how many values of expr are stored as no number SQLite reads (a
// text or a blob in these REAL columns, or infinity): what StoredFigure::read
// calls damaged. A sum over such a value adds what SQLite makes of its text,
// so a total is made only where this counts 0.
inline QString notNumberCountSql(const QString &expr)
{
    return QStringLiteral("sum(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(notNumberSql(expr));
}

// SQL for the least `key` among the rows where one of `exprs` is stored as
// no number (as notNumberCountSql counts them); NULL where none is.
inline QString firstNotNumberSql(const QStringList &exprs, const QString &key)
{
    QStringList tests;
    for (const QString &e : exprs)
        tests << notNumberSql(e);
    return QStringLiteral("min(CASE WHEN %1 THEN %2 END)").arg(tests.join(QStringLiteral(" OR ")), key);
}

} // namespace ExactSum
