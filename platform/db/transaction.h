// RAII transaction over a Connection.
#pragma once

#include "connection.h"

#include <string>

namespace db {

// A transaction on a connection: begun by the constructor, rolled back by the destructor unless
// Commit() succeeded. Inside another transaction it becomes a savepoint, so it nests.
// Same thread rules as its connection.
class Transaction {
public:
    explicit Transaction(Connection &conn);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Whether BEGIN succeeded; a failed transaction's Commit() returns this status.
    const Status &status() const { return status_; }
    Status Commit();
    void Rollback();

private:
    Connection &conn_;
    Status status_;
    std::string savepoint_; // empty: a top-level transaction
    bool active_ = false;
};

} // namespace db
