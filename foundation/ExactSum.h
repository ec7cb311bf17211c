#pragma once

#include <QString>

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

} // namespace ExactSum
