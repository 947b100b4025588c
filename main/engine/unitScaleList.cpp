/*
 * Checks a scale row before it is stored, and reads and updates the scale table (TBL_CONF) for the
 * scale actions. ReadScales is the shared reader behind PollScales and TickedScales. Both select
 * the same five columns in CONF_ID order, so the column indexes in ReadScales must follow that
 * select list. PollScales clears every status first, then asks the exchange engine about each
 * scale in turn and stores the answer.
 */
#include "unitScaleList.h"

#include "core/unitScaleAddress.h"
#include "core/unitSharedQueries.h"
#include "db/statement.h"

namespace engine {

// Each check runs on its own, so one row can report several problems. Only one address problem is
// ever given: an empty address reports IDS_8 alone, and the format checks run only for a serial or
// LAN link.
std::vector<const char *> ScaleRowProblems(const std::string &title, int typeId, const std::string &address,
                                           int keyNum) {
    std::vector<const char *> problems;
    if (title.empty())
        problems.push_back("IDS_4");
    if (typeId == 0)
        problems.push_back("IDS_6");
    if (address.empty())
        problems.push_back("IDS_8");
    else if (typeId == core::ltSerial && !core::IsComNumber(address))
        problems.push_back("IDS_11");
    else if (typeId == core::ltLan && !core::IsIpv4Address(address))
        problems.push_back("IDS_14");
    if (keyNum == 0)
        problems.push_back("IDS_16");
    return problems;
}

namespace {

db::Status ReadScales(db::Connection &conn, const char *sql, std::vector<ScaleRow> &rows) {
    // Clearing first means rows holds only this query's rows. If a step fails, rows keeps the rows
    // read before the failure, so callers must check the returned status.
    rows.clear();
    db::Statement st(conn, sql);
    while (st.Next()) {
        ScaleRow r;
        r.confId = st.Column(0).AsInt64();
        r.typeId = core::LinkType(st.Column(1).AsInt64());
        r.keyNum = int(st.Column(2).AsInt64());
        r.title = st.Column(3).AsText();
        r.address = st.Column(4).AsText();
        rows.push_back(std::move(r));
    }
    // The statement's status tells a read failure apart from a normal end of the rows.
    return st.status();
}

} // namespace

db::Status PollScales(TDornExchange &engine, db::Connection &conn, core::Progress &progress,
                      const std::string &caption) {
    std::vector<ScaleRow> rows;
    // Statuses are cleared before the rows are read, so when the poll stops early, every scale it
    // did not reach keeps the cleared status.
    db::Status s = core::cmdClearStatus(conn);
    if (s.ok())
        s = ReadScales(conn, "SELECT CONF_ID, TYPE_ID, KEY_NUM, TITLE, ADDR FROM TBL_CONF ORDER BY CONF_ID",
                       rows);
    if (!s.ok())
        return s;
    // The total bar counts scales, not bytes; each finished scale moves it by one.
    progress.Start(core::Bar::kTotal, int64_t(rows.size()), caption);
    int64_t done = 0;
    for (const ScaleRow &r : rows) {
        // An address that is not one of its link type's never reaches a link settings string.
        const bool online =
            core::IsScaleAddress(r.typeId, r.address) && engine.IsScaleOnline(r.typeId, r.address);
        // The first failed update ends the loop; the progress is still stopped and that status is
        // returned.
        s = core::cmdSetScaleStatus(conn, r.confId, online ? 1 : 0);
        if (!s.ok())
            break;
        progress.Move(core::Bar::kTotal, ++done);
        progress.KeepAlive();
    }
    progress.Stop();
    return s;
}

// Uses the same column order as the select in PollScales, which ReadScales depends on.
db::Status TickedScales(db::Connection &conn, std::vector<ScaleRow> &rows) {
    return ReadScales(
        conn, "SELECT CONF_ID, TYPE_ID, KEY_NUM, TITLE, ADDR FROM TBL_CONF WHERE LOAD = 1 ORDER BY CONF_ID",
        rows);
}

db::Status ClearTicks(db::Connection &conn) {
    return conn.Exec("UPDATE TBL_CONF SET LOAD = 0");
}

} // namespace engine
