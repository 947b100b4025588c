/*
 * Guards the totals table TMP_LOG for one window. Rows counts it, Save copies it into the log and
 * empties it in one transaction, and Empty and MayLeave first call Rows and then ask the window's
 * question before saving or dropping rows. Every database step goes through ShowFailure, so a
 * failure is shown once and ends the call with false or an empty count.
 */
#include "unitUnsavedTotals.h"

#include "core/unitSharedQueries.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "unitExchangeWindows.h"

namespace exchangeshared {

UnsavedTotals::UnsavedTotals(db::Connection &conn, const lang::Translator &texts, const char *questionId,
                             std::function<void()> saved)
    : conn_(conn), texts_(texts), questionId_(questionId), saved_(std::move(saved)) {}

std::optional<int64_t> UnsavedTotals::Rows() const {
    db::Statement count(conn_, "SELECT COUNT(*) FROM TMP_LOG");
    const bool counted = count.Next();
    // A count that returns no row while the status is ok also gives an empty result, but without a
    // box.
    if (!ShowFailure(count.status(), texts_) || !counted)
        return std::nullopt;
    return count.ColumnInt64(0);
}

bool UnsavedTotals::Save() const {
    db::Transaction tx(conn_);
    // Each step runs only while the status so far is ok, so Commit is reached only when both the
    // copy and the delete succeeded; the first failure is the one shown.
    db::Status s = tx.status();
    if (s.ok())
        s = core::cmdCopyTmpLog(conn_);
    if (s.ok())
        s = core::cmdDeleteTmpLogAll(conn_);
    if (s.ok())
        s = tx.Commit();
    if (!ShowFailure(s, texts_))
        return false;
    // The callback runs only after a successful commit.
    if (saved_)
        saved_();
    return true;
}

bool UnsavedTotals::SaveOnCommand(const db::DataSet &shown, const char *emptyId, const char *confirmId,
                                  const char *savedId) const {
    if (shown.RecordCount() == 0) {
        texts_.Error(texts_.Text(QString::fromLatin1(emptyId)));
        return false;
    }
    // Save runs only after Yes, and the saved box appears only when Save succeeded.
    if (texts_.Confirm(texts_.Text(QString::fromLatin1(confirmId))) != dialogs::Answer::Yes || !Save())
        return false;
    texts_.Information(texts_.Text(QString::fromLatin1(savedId)));
    return true;
}

dialogs::Answer UnsavedTotals::Ask(const QString &question) const {
    return texts_.Confirm(question, dialogs::Buttons::YesNoCancel);
}

bool UnsavedTotals::Empty(const char *warningId) const {
    const std::optional<int64_t> rows = Rows();
    if (!rows)
        return false; // the table cannot be read: nothing is emptied unasked
    if (*rows > 0) {
        // The warning and the question are joined into one box. Any answer but Yes or No, such as
        // Cancel, returns false and keeps the rows.
        switch (Ask(texts_.Text(QString::fromLatin1(warningId)) + QStringLiteral("\n\r") +
                    texts_.Text(QString::fromLatin1(questionId_)))) {
        case dialogs::Answer::Yes:
            if (!Save())
                return false;
            break;
        case dialogs::Answer::No:
            break;
        default:
            return false;
        }
    }
    // The delete also runs when the table had no rows, and after Yes, when Save has already
    // emptied it.
    return ShowFailure(core::cmdDeleteTmpLogAll(conn_), texts_);
}

bool UnsavedTotals::MayLeave() const {
    const std::optional<int64_t> rows = Rows();
    // A table that cannot be read, or an empty one, lets the window go without asking.
    if (!rows || *rows == 0)
        return true;
    switch (Ask(texts_.Text(QString::fromLatin1(questionId_)))) {
    case dialogs::Answer::Yes:
        return Save();
    case dialogs::Answer::No:
        return true;
    default:
        return false;
    }
}

} // namespace exchangeshared
