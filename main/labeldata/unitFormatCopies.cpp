/*
 * Copies a standard bar-code format, logo or label format of the reference database over the user
 * database's row with the target number. Each copy first builds a CopyStart, which opens the
 * transaction, finds the target row by NUM and works out the copy's title. Only when its result is
 * kCopied does the kind's own write run, and Finish then commits. Any failure returns before
 * Finish, so nothing is committed. CopyStandardLabel reads every reference element before it
 * starts, and reports one progress step per written element.
 */
#include "unitFormatCopies.h"

#include "unitFormatQueries.h"

#include "codepage/plaintext.h"
#include "core/unitDataServices.h"
#include "db/statement.h"
#include "db/transaction.h"

#include <vector>

namespace labeldata {

namespace {

// Wraps a failing status in a kFailed result whose title stays empty.
CopyResult Failed(db::Status status) {
    CopyResult r;
    r.outcome = CopyOutcome::kFailed;
    r.status = std::move(status);
    return r;
}

// The start every copy shares: the target row, a transaction and the copy's title. Any outcome but
// kCopied in `result` ends the copy.
struct CopyStart {
    // The transaction opens before the lookup and the title check, so they and the later writes
    // run inside it. result keeps its default kFailed outcome until every step has passed, and
    // kNoTarget leaves the title empty.
    CopyStart(db::Connection &conn, int kind, int targetNum, std::string_view title, int workMode)
        : transaction(conn) {
        if (!transaction.status().ok()) {
            result = Failed(transaction.status());
            return;
        }
        bool found = false;
        int64_t id = 0;
        if (db::Status s = FindRowByNum(conn, kind, targetNum, found, id); !s.ok()) {
            result = Failed(s);
            return;
        }
        if (!found) {
            result.outcome = CopyOutcome::kNoTarget;
            return;
        }
        if (db::Status s = MakeCopyTitle(conn, kind, id, title, workMode, result.title); !s.ok()) {
            result = Failed(s);
            return;
        }
        result.outcome = CopyOutcome::kCopied;
    }
    // Commits; a failure becomes the result.
    CopyResult Finish() {
        if (db::Status s = transaction.Commit(); !s.ok())
            return Failed(s);
        return result;
    }

    db::Transaction transaction;
    CopyResult result;
};

} // namespace

// With duplicate NUMs, ORDER BY key LIMIT 1 picks the row with the smallest key. An unknown kind
// fails with InvalidArgument before any SQL runs, leaving found false and id untouched; id is also
// untouched when no row matches.
db::Status FindRowByNum(db::Connection &conn, int kind, int num, bool &found, int64_t &id) {
    found = false;
    std::string_view text;
    switch (kind) {
    case core::tkBar:
        text = "SELECT BAR_ID FROM TBL_BAR WHERE NUM = :num ORDER BY BAR_ID LIMIT 1";
        break;
    case core::tkLogo:
        text = "SELECT LOGO_ID FROM TBL_LOGO WHERE NUM = :num ORDER BY LOGO_ID LIMIT 1";
        break;
    case core::tkLabel:
        text = "SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = :num ORDER BY LABEL_ID LIMIT 1";
        break;
    default:
        return db::Status(db::ErrorCode::InvalidArgument, "no copies of kind " + std::to_string(kind));
    }
    db::Statement st(conn, text);
    // Binding is only tried on a prepared statement; whatever happened, the result is the
    // statement's status.
    if (st.IsPrepared())
        (void)st.Bind("num", num);
    found = st.Next();
    if (found)
        id = st.ColumnInt64(0);
    return st.status();
}

db::Status MakeCopyTitle(db::Connection &conn, int kind, int64_t targetId, std::string_view title,
                         int workMode, std::string &copyTitle) {
    copyTitle = std::string(title);
    // In working mode 2000 the title is taken as given, with no uniqueness check.
    if (workMode == 2000)
        return {};
    // One underscore is added per clash until the title is free: "Milk" taken, "Milk_" taken,
    // "Milk__" free gives "Milk__". The loop ends only on a free title or a failing check.
    for (;;) {
        bool taken = false;
        if (db::Status s = core::IsTitleTaken(conn, kind, targetId, copyTitle, 0, taken); !s.ok())
            return s;
        if (!taken)
            return {};
        copyTitle += "_";
    }
}

db::Status ReadBarPositions(db::Connection &conn, int64_t barId, bool &found, core::BarPositions &positions) {
    std::string text = "SELECT BAR_ID";
    // Column 0 is BAR_ID, so position p sits at columns 2p+1 and 2p+2. For example, p 0 reads "1a"
    // and "1b" from columns 1 and 2, in the order the SELECT lists them.
    for (size_t p = 0; p < positions.size(); ++p)
        text += ", " + db::QuoteIdentifier(BarPositionColumns()[2 * p]) + ", " +
                db::QuoteIdentifier(BarPositionColumns()[2 * p + 1]);
    text += " FROM TBL_BAR WHERE BAR_ID = :bar_id";
    db::Statement st(conn, text);
    if (st.IsPrepared())
        (void)st.Bind("bar_id", barId);
    found = st.Next();
    if (found)
        for (size_t p = 0; p < positions.size(); ++p)
            positions[p] = {st.Column(int(2 * p + 1)).AsText(), st.Column(int(2 * p + 2)).AsText()};
    return st.status();
}

CopyResult CopyStandardBarcode(db::Connection &user, int targetNum, std::string_view title,
                               const core::BarPositions &positions, int workMode) {
    CopyStart copy(user, core::tkBar, targetNum, title, workMode);
    if (!copy.result.Copied())
        return copy.result;
    if (db::Status s = core::cmdCopyBar(user, targetNum, copy.result.title, positions); !s.ok())
        return Failed(s);
    return copy.Finish();
}

CopyResult CopyStandardLogo(db::Connection &user, int targetNum, std::string_view title,
                            const std::optional<std::string> &picture, int workMode) {
    CopyStart copy(user, core::tkLogo, targetNum, title, workMode);
    if (!copy.result.Copied())
        return copy.result;
    if (db::Status s = core::cmdCopyLogo(user, targetNum, copy.result.title, picture); !s.ok())
        return Failed(s);
    return copy.Finish();
}

CopyResult CopyStandardLabel(db::Connection &user, db::Connection &reference, int targetNum,
                             const StandardLabel &standard, int workMode, core::Progress *progress,
                             const std::string &caption) {
    // The standard elements are read first: the copy then writes without waiting on the reference.
    std::vector<StdElement> elements;
    {
        db::Statement st = qryStdLabelDetail(reference, standard.labelId);
        while (st.Next()) {
            StdElement e;
            e.num = st.Column("NUM").AsInt64();
            e.x = st.Column("X").AsInt64();
            e.y = st.Column("Y").AsInt64();
            e.h = st.Column("h").AsInt64();
            e.l = st.Column("l").AsInt64();
            e.param = st.Column("PARAM").AsInt64();
            e.statusId = st.Column("STATUS_ID").AsInt64();
            e.textScale = st.Column("TEXT_SCALE").AsBytes();
            e.textWatch = codepage::CutChars(st.Column("TEXT_WATCH").AsText(), 250);
            elements.push_back(std::move(e));
        }
        if (!st.status().ok())
            return Failed(st.status());
    }
    // The target lookup and title check come only after all elements were read, so a failed read
    // returns with no transaction open.
    CopyStart copy(user, core::tkLabel, targetNum, standard.title, workMode);
    if (!copy.result.Copied())
        return copy.result;
    if (db::Status s = cmdStdCopyLabel(user, targetNum, copy.result.title, standard.sizeId); !s.ok())
        return Failed(s);
    // Stops the progress on every return below, the failure returns included.
    struct StopOnExit {
        core::Progress *p;
        ~StopOnExit() {
            if (p)
                p->Stop();
        }
    } stop{progress};
    if (progress)
        progress->Start(core::Bar::kFile, int64_t(elements.size()), caption);
    // Each element updates the target's detail with the same field NUM; when two reference
    // elements share a NUM, the later one in query order wins.
    for (const StdElement &e : elements) {
        if (db::Status s = cmdStdLabelDetail(user, targetNum, e); !s.ok())
            return Failed(s);
        if (progress)
            progress->Step(core::Bar::kFile);
    }
    return copy.Finish();
}

} // namespace labeldata
