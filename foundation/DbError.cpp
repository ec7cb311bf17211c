#include "DbError.h"

DbError::DbError(int number, const QString &description, const QString &procedure)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description),
      m_procedure(procedure)
{}
