// Totals just read live in TMP_LOG until the operator writes them into the log (TBL_LOG). They may
// exist nowhere else (the scale has cleared them after the read), so the table is never emptied while
// it holds rows without asking first. One object per window that shows TMP_LOG: it asks with the
// window's own texts (its translation component and the id of its "save the totals?" question).
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "lang/translator.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace exchangeshared {

class UnsavedTotals {
public:
    // `questionId`: the window's "Сохранить итоги в журнал?"; `saved` runs after every successful
    // save (the window reopens its data sets).
    UnsavedTotals(db::Connection &conn, const lang::Translator &texts, const char *questionId,
                  std::function<void()> saved = nullptr);

    // Rows in TMP_LOG itself (an earlier window may have left some); empty after a failure (shown).
    std::optional<int64_t> Rows() const;
    // Copies TMP_LOG into TBL_LOG and empties it, in one transaction; false after a failure (shown).
    bool Save() const;
    // The window's command "Записать в журнал", `shown` its data set of TMP_LOG: with no row shown the
    // error box `emptyId`; otherwise, after Yes to the question `confirmId`, Save and then the box
    // `savedId`. True when saved.
    bool SaveOnCommand(const db::DataSet &shown, const char *emptyId, const char *confirmId,
                       const char *savedId) const;
    // Empties TMP_LOG before it is filled anew. Rows still there are asked for first, the warning
    // `warningId` above the question: Yes saves them, No drops them, Cancel keeps them. True when the
    // table is empty afterwards; false after Cancel or a failure (shown).
    bool Empty(const char *warningId) const;
    // Before the window is left: rows still there are asked for (Yes saves, No leaves them to go, Cancel
    // stays). True when the window may go. A table that cannot be read holds nothing to save.
    bool MayLeave() const;

private:
    dialogs::Answer Ask(const QString &question) const;
    db::Connection &conn_;
    const lang::Translator &texts_;
    const char *questionId_;
    std::function<void()> saved_;
};

} // namespace exchangeshared
