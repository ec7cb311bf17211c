#include "DbConnection.h"
#pragma once

#include <optional>

// The caller's transaction, or one of our own for a write of several
// statements: commit() commits only our own; leaving the scope without it
// rolls our own back and leaves the caller's to the caller.
class JoinedTransaction
{
public:
    JoinedTransaction()
    {
        if (!DbConnection::inTransaction())
            m_own.emplace();
    }
    void commit()
    {
        if (m_own)
            m_own->commit();
    }

private:
    std::optional<DbConnection::Transaction> m_own;
};
