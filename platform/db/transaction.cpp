/*
 * Begins a transaction on construction, or a uniquely named savepoint when one is already open,
 * and ends it by Commit or, on destruction, by Rollback; active_ marks whether it still needs
 * ending.
 */
#include "transaction.h"

#include <atomic>

namespace db {

namespace {
std::atomic<unsigned> savepointCounter{0};
}

Transaction::Transaction(Connection &conn) : conn_(conn) {
    if (!conn.IsOpen()) {
        status_ = Status(ErrorCode::NotOpen, "The database is not open");
        return;
    }
    if (conn.InTransaction()) {
        // A process-wide counter keeps savepoint names distinct: tx_1, tx_2 and so on.
        savepoint_ = "tx_" + std::to_string(++savepointCounter);
        status_ = conn.Exec("SAVEPOINT " + savepoint_);
    } else {
        status_ = conn.Exec("BEGIN IMMEDIATE");
    }
    active_ = status_.ok();
}

Transaction::~Transaction() {
    Rollback();
}

Status Transaction::Commit() {
    if (!active_)
        return status_.ok() ? Status(ErrorCode::InvalidState, "The transaction has ended") : status_;
    Status s = conn_.Exec(savepoint_.empty() ? std::string("COMMIT") : "RELEASE " + savepoint_);
    // Only a successful commit ends it; after a failed one the destructor still rolls back.
    if (s)
        active_ = false;
    return s;
}

void Transaction::Rollback() {
    if (!active_)
        return;
    active_ = false;
    // ROLLBACK TO undoes the savepoint's changes but leaves it open, so RELEASE follows to remove
    // it.
    if (savepoint_.empty()) {
        if (conn_.InTransaction())
            (void)conn_.Exec("ROLLBACK");
    } else {
        (void)conn_.Exec("ROLLBACK TO " + savepoint_ + "; RELEASE " + savepoint_);
    }
}

} // namespace db
