/*
 * Runs the main data module's catalogue look-ups and checks over an explicit connection. Most
 * functions prepare one statement, bind values and read at most its first row through FirstRow,
 * whose status becomes the function's result. Outputs are reset before the query, so a missing row
 * leaves them at their defaults. IsTitleTaken underlies MakeDefaultTitle, which appends
 * underscores until a title is free. The text helpers use no database. ClearAllData runs a fixed
 * list of clearing commands in one transaction and commits only when every one succeeds.
 */
#include "unitDataServices.h"

#include "codepage/plaintext.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "unitSharedQueries.h"

#include <climits>
#include <functional>

namespace core {

namespace {

// The empty scale text, built with an explicit length so its leading zero bytes are kept rather
// than ending the literal. It replaces an empty or missing TEXT_SCALE when label texts are read or
// written, and ClearAllData resets label elements to it.
const std::string kEmptyScaleText("\x00\x00\x0D", 3);

// The first row of a query: true in `row` when there is one; a failed step is the status.
db::Status FirstRow(db::Statement &st, bool &row) {
    // A failure the statement already holds is returned before any step, and `row` keeps the value
    // the caller gave it.
    if (!st.status().ok())
        return st.status();
    // Only the first row is read; the status after the step tells a failed step apart from an
    // empty result.
    row = st.Next();
    return st.status();
}

} // namespace

db::Status IsTitleTaken(db::Connection &conn, int kind, int64_t ownId, std::string_view title, int number,
                        bool &taken) {
    // Reset first, so a refused kind, a failed query or no row all leave `taken` false.
    taken = false;
    std::string_view table, key;
    // Only the four catalogue kinds need names for the shared query; tkConf and tkPlu have queries
    // of their own.
    switch (kind) {
    case tkBar:
        table = "TBL_BAR", key = "BAR_ID";
        break;
    case tkLogo:
        table = "TBL_LOGO", key = "LOGO_ID";
        break;
    case tkKey:
        table = "TBL_KEY", key = "KEY_ID";
        break;
    case tkLabel:
        table = "TBL_LABEL", key = "LABEL_ID";
        break;
    case tkConf:
    case tkPlu:
        break;
    default:
        // Any other kind, for example 2000, is refused before any SQL runs.
        return db::Status(db::ErrorCode::InvalidArgument, "unknown title kind " + std::to_string(kind));
    }
    db::Statement st;
    db::Params params;
    // Configurations are checked by title alone, with no number and no NUM > 0 condition; the row
    // with ownId is excluded.
    if (kind == tkConf) {
        (void)st.Prepare(conn, "SELECT 1 FROM TBL_CONF WHERE TITLE = :title AND CONF_ID <> :own_id LIMIT 1");
        params = {{"title", title}, {"own_id", ownId}};
    } else if (kind == tkPlu) {
        (void)st.Prepare(
            conn, "SELECT 1 FROM TBL_PLU WHERE PLU_NUM = :num AND PLU_ID <> :own_id AND PLU_NUM > 0 LIMIT 1");
        // Products are checked by number alone; PLU_NUM > 0 means number 0 is never reported as
        // taken.
        params = {{"num", number}, {"own_id", ownId}};
    } else {
        // The table and key names are fixed above; only values are bound. An empty title is "no title":
        // it never matches a row whose title is empty.
        (void)st.Prepare(conn, "SELECT 1 FROM " + std::string(table) +
                                   " WHERE ((TITLE = :title AND :title <> '') OR NUM = :num) AND " +
                                   std::string(key) + " <> :own_id AND NUM > 0 LIMIT 1");
        // Example: title "A", number 5, own id 9 reports taken when another row is titled "A" or
        // numbered 5, counting only rows with NUM above 0. Number 0 therefore checks the title
        // alone, and an empty title checks the number alone.
        params = {{"title", title}, {"num", number}, {"own_id", ownId}};
    }
    // Binding is skipped when preparing failed; FirstRow then returns the statement's status
    // rather than stepping.
    if (st.IsPrepared())
        (void)st.BindAll(params);
    return FirstRow(st, taken);
}

db::Status MakeDefaultTitle(db::Connection &conn, int kind, int64_t ownId, int number,
                            std::string_view emptyShe, std::string_view emptyHe, std::string &title) {
    // Layouts and label formats take the emptyShe prefix and every other kind takes emptyHe.
    // Example: emptyHe "X", number 4 gives "X 4".
    title = std::string(kind == tkKey || kind == tkLabel ? emptyShe : emptyHe) + " " + std::to_string(number);
    for (;;) {
        bool taken = false;
        // Number 0 is passed so only the title is compared; for tkPlu, which compares numbers
        // only, the first title is therefore always free.
        db::Status s = IsTitleTaken(conn, kind, ownId, title, 0, taken);
        if (!s.ok())
            return s;
        if (!taken)
            return {};
        // Each pass runs one query. Example: "X 4" taken tries "X 4_", then "X 4__", stopping at
        // the first free one or at a failed query.
        title += "_";
    }
}

db::Status GetDefaultLabel(db::Connection &conn, int workMode, DefaultLabel &label) {
    // Reset, so a failed query or a missing default format leaves labelNum 0, barNum 1 and labelId
    // 0.
    label = DefaultLabel{};
    bool row = false;
    // Working mode 3000 reads the DEF = 1 format together with its bar-code element (field
    // kBarcodeField); every other mode takes format 0.
    if (workMode == 3000) {
        db::Statement st = qryGetDefLabel(conn, kBarcodeField);
        db::Status s = FirstRow(st, row);
        // A failure or no row returns here with the reset defaults still in `label`.
        if (!s.ok() || !row)
            return s;
        label.labelId = st.Column("LABEL_ID").AsInt64();
        label.labelNum = int(st.Column("NUM").AsInt64());
        int64_t bar = st.Column("PARAM").AsInt64();
        // A PARAM of 0 gives bar-code format 1; any other value is narrowed to int.
        label.barNum = bar == 0 ? 1 : int(bar);
        return {};
    }
    // These numbers are fixed for the other modes; only labelId comes from the database, staying 0
    // when format 0 is missing.
    label.labelNum = 1;
    label.barNum = 1;
    db::Statement st = qryGetLabelByNum(conn, 0);
    db::Status s = FirstRow(st, row);
    if (s.ok() && row)
        label.labelId = st.Column("LABEL_ID").AsInt64();
    return s;
}

db::Status GetLabelByNum(db::Connection &conn, int number, bool &found, int64_t &labelId,
                         std::string &title) {
    // Only `found` is reset; labelId and title are written only when a row exists, so on no row
    // they keep the caller's values.
    found = false;
    db::Statement st = qryGetLabelByNum(conn, number);
    db::Status s = FirstRow(st, found);
    if (s.ok() && found) {
        labelId = st.Column("LABEL_ID").AsInt64();
        title = st.Column("TITLE").AsText();
    }
    return s;
}

db::Status GetLabelOfPLU(db::Connection &conn, int64_t pluId, bool &found, int64_t &labelId,
                         int64_t &sizeId) {
    found = false;
    // Joins the product's LABEL_FMT to label format NUM. When several formats share that number,
    // the lowest LABEL_ID is chosen.
    db::Statement st(conn, R"(
SELECT L.LABEL_ID, L.SIZE_ID FROM TBL_PLU P JOIN TBL_LABEL L ON L.NUM = P.LABEL_FMT
WHERE P.PLU_ID = :plu_id ORDER BY L.LABEL_ID LIMIT 1)");
    if (st.IsPrepared())
        (void)st.Bind("plu_id", pluId);
    db::Status s = FirstRow(st, found);
    if (s.ok() && found) {
        labelId = st.Column("LABEL_ID").AsInt64();
        sizeId = st.Column("SIZE_ID").AsInt64();
    }
    return s;
}

int64_t GetNewID(db::Connection &conn) {
    return conn.LastInsertId();
}

db::Status GetFirstPLUID(db::Connection &reference, int64_t &pluId) {
    // Reset, so an empty reference database or a failed query gives 0.
    pluId = 0;
    bool row = false;
    db::Statement st = qryGetRSPLU(reference);
    db::Status s = FirstRow(st, row);
    if (s.ok() && row)
        pluId = st.Column(0).AsInt64();
    return s;
}

db::Status GetStandardBarTitle(db::Connection &conn, std::string &title) {
    title.clear();
    bool row = false;
    db::Statement st = qryGetSRBar(conn);
    db::Status s = FirstRow(st, row);
    if (s.ok() && row)
        title = st.Column("TITLE").AsText();
    return s;
}

db::Status GetLabelText(db::Connection &conn, int labelNum, int textNum, LabelText &text) {
    text = LabelText{};
    // Set before the query so a missing element still reports the empty scale text.
    text.scaleText = kEmptyScaleText;
    db::Statement st = qryGetLabelDetailText(conn, labelNum, textNum);
    db::Status s = FirstRow(st, text.found);
    if (!s.ok() || !text.found)
        return s;
    std::string scale = st.Column("TEXT_SCALE").AsBytes();
    // An empty TEXT_SCALE column also keeps the empty scale text.
    if (!scale.empty())
        text.scaleText = scale;
    // The display text is cut to 250 characters, the same limit SetLabelText applies when writing.
    text.displayText = codepage::CutChars(st.Column("TEXT_WATCH").AsText(), 250);
    // Unplaced only when all four of X, Y, h and l are 0; any non-zero one counts as placed.
    text.unplaced = st.Column("X").AsInt64() == 0 && st.Column("Y").AsInt64() == 0 &&
                    st.Column("h").AsInt64() == 0 && st.Column("l").AsInt64() == 0;
    return {};
}

db::Status SetLabelText(db::Connection &conn, int labelNum, int textNum, std::string_view displayText,
                        std::string_view scaleText) {
    // Mirrors GetLabelText: an empty scale text is written as the empty scale text, and the
    // display text is cut to 250 characters.
    return cmdCopyLabelText(conn, labelNum, textNum, scaleText.empty() ? kEmptyScaleText : scaleText,
                            codepage::CutChars(displayText, 250));
}

db::Status GetPLUNameByNum(db::Connection &conn, int number, std::string_view notCode,
                           std::string_view notFound, std::string &name) {
    // Number 0 answers with notCode without reading the database.
    if (number == 0) {
        name = std::string(notCode);
        return {};
    }
    bool row = false;
    db::Statement st = qryGetPLUNameByNum(conn, number);
    db::Status s = FirstRow(st, row);
    if (!s.ok())
        return s;
    // With no row the name is notFound. On a failed query the function returned above and `name`
    // was never written.
    name = row ? codepage::CutChars(st.Column(0).AsText(), 250) : std::string(notFound);
    return {};
}

std::string FormatShelfLife(int64_t days, int64_t hours, int64_t minutes, std::string_view dayUnit,
                            std::string_view hourUnit, std::string_view minuteUnit) {
    std::string out;
    // Zero parts are skipped and a blank goes only between parts. Example: 2, 0, 30 with the
    // default units gives "2 дн. 30 мин.", because each unit carries its own leading blank.
    auto part = [&out](int64_t value, std::string_view unit) {
        if (value == 0)
            return;
        if (!out.empty())
            out += ' ';
        out += std::to_string(value);
        out += unit;
    };
    part(days, dayUnit);
    part(hours, hourUnit);
    part(minutes, minuteUnit);
    return out;
}

db::Status NextPluNumber(db::Connection &conn, int pluInsert, int &number, const TextLookup &texts) {
    // 1 is kept when there is no row, when the column is NULL or when the value is below 1.
    number = 1;
    bool row = false;
    // pluInsert 1 uses the largest-number query; every other value uses the first-free query.
    db::Statement st = pluInsert == 1 ? qryFindMaxPLUNum(conn) : qryFindMinNullPLU(conn);
    db::Status s = FirstRow(st, row);
    if (!s.ok())
        return s;
    if (!row)
        return {}; // no product numbered above 0: the first number is 1
    db::Value v = st.Column("PLU_NUM");
    if (v.IsNull())
        return {};
    // Example: a largest number of 41 gives 42. The first-free query's value is used as it stands.
    int64_t n = pluInsert == 1 ? v.AsInt64() + 1 : v.AsInt64();
    // Computed in 64 bits so the +1 cannot overflow. Example: a largest number of INT_MAX gives
    // INT_MAX + 1 and is refused, leaving number at 1.
    if (n > INT_MAX)
        return db::Status(db::ErrorCode::Refused, texts.Text("strPLU_NO_FREE_NUMBER"));
    number = n < 1 ? 1 : int(n);
    return {};
}

std::string GetComSettingsText(int baud, std::string_view parity, int dataBits) {
    // Only the first character of parity is kept. Example: 9600, "None", 8 gives ":9600,N,8,1"; an
    // empty parity gives ":9600,,8,1".
    return ":" + std::to_string(baud) + "," + std::string(parity.substr(0, parity.empty() ? 0 : 1)) + "," +
           std::to_string(dataBits) + ",1";
}

std::string GetLanPortText(int udpPort) {
    return ":" + std::to_string(udpPort);
}

db::Status ClearAllData(db::Connection &conn, std::string_view emptyShe, std::string_view emptyHe) {
    // Nothing is changed when the transaction cannot begin.
    db::Transaction tr(conn);
    if (!tr.status().ok())
        return tr.status();
    // Example: emptyShe "X" gives the title "X 1" for label format 1.
    const std::string label1 = std::string(emptyShe) + " 1";
    // The steps capture by reference and run in array order, each one command.
    const std::function<db::Status()> steps[] = {
        [&] { return cmdClearAllLabelDetail(conn, kEmptyScaleText); },
        [&] { return cmdClearAllBar(conn, emptyHe); },
        [&] { return cmdClearAllLogo(conn, emptyHe); },
        [&] { return cmdClearAllLabel(conn, emptyShe); },
        [&] { return cmdCopyLabel(conn, 1, label1, 7, 1); },
        [&] { return cmdClearAllKey(conn, emptyShe); },
        [&] { return cmdClearAllKeyDetail(conn); },
        [&] { return cmdDeleteAllPLU(conn); },
    };
    // The first failing step ends the loop, and the remaining steps never run.
    for (const auto &step : steps) {
        db::Status s = step();
        if (!s.ok())
            return s; // the transaction rolls back
    }
    // The commit's own status is the result, so a failed commit is reported like a failed step.
    return tr.Commit();
}

} // namespace core
