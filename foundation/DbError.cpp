#include "DbError.h"

DbError::DbError(int number, const QString &description, const QString &procedure)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description),
      m_procedure(procedure)
{}

DamagedFigure::DamagedFigure(const QString &row, const QString &field)
    : DbError(
        -1, QStringLiteral("%1的“%2”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。").arg(row, field))
{}
