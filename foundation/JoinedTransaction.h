#include "DbConnection.h"
#pragma once

#include <optional>

// The caller's transaction, or one of our own for a write of several
// statements: commit() commits only our own. Leaving the scope without it
// undoes what was written inside it, in our own transaction by rolling it
// back, in the caller's by rolling back to the savepoint set on joining, so
// a refusal never leaves half of its writes for the caller to commit.
class JoinedTransaction
{
public:
    JoinedTransaction()
    {
        if (DbConnection::inTransaction())
            m_joined.emplace();
        else
            m_own.emplace();
    }
    void commit()
    {
        if (m_own)
            m_own->commit();
        else if (m_joined)
            m_joined->release();
    }

private:
    std::optional<DbConnection::Transaction> m_own;
    std::optional<DbConnection::Savepoint> m_joined;
};
