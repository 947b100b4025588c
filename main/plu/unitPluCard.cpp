/*
 * Reads a product row into the card's editable fields, starts a new card, checks a card before it
 * is saved, turns it into the stored row and writes rows back. LoadCard or NewCard fill a
 * CardValues, CheckCard reports what may not be saved, and RowOf gives the core::PluValues that
 * AddPlu, cmdUpdatePLU or UpdatePluGroup write. CheckCard also runs RowOf's row through the shared
 * product check, so the card and the imports refuse the same values. UpdatePluGroup and DeletePlus
 * share BarRun, which ties the whole-operation bar to the scope of their transaction. Each step
 * returns the first failing status it meets.
 */
#include "unitPluCard.h"

#include "core/unitDataServices.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "fixedpoint/fixedpoint.h"
#include "scalefiles/scaletext.h"

namespace plu {

namespace {

// An absent value becomes a NULL value, so a missing label or bar-code format binds as NULL.
db::Value Optional(const std::optional<int> &v) {
    return v ? db::Value(*v) : db::Value();
}

// A NULL column reads as none rather than 0, so the card shows an empty editor for it.
std::optional<int64_t> IntOf(const db::Value &v) {
    return v.IsNull() ? std::nullopt : std::optional<int64_t>(v.AsInt64());
}

// VariantOrDefault of a number: none and 0 give the default.
int64_t OrDefault(const std::optional<int64_t> &v, int64_t def = 0) {
    // For example, none and 0 both give the default, and 7 gives 7.
    return v && *v != 0 ? *v : def;
}

// Only spaces and tabs are removed, and only at the ends: "  A1 \t" gives "A1", while inner blanks
// and other characters stay.
std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

db::Status LoadCard(db::Connection &conn, int64_t pluId, CardValues &values, bool &found) {
    // The card is reset first, so a failed query or a missing row leaves an empty card with found
    // false.
    values = {};
    found = false;
    db::Statement st = core::qryGetPLU(conn, pluId);
    if (!st.status().ok())
        return st.status();
    // No row: the statement's status comes back, which may be ok, and found stays false.
    if (!st.Next())
        return st.status();
    found = true;
    // The center is always set here, unlike the optional columns read through IntOf.
    values.center = int(st.Column("PLU_STAT").AsInt64());
    values.pluNum = IntOf(st.Column("PLU_NUM"));
    values.codeNum = IntOf(st.Column("CODE_NUM"));
    values.oneCCode = st.Column("1C_CODE").AsText();
    values.mainGroup = IntOf(st.Column("MAIN_GROUP"));
    values.price = IntOf(st.Column("PLU_PRICE"));
    values.sertCode = st.Column("SERT_CODE").AsText();
    values.saleDate = db::ReadDateTime(st.Column("DAT_SALE"));
    values.upDays = IntOf(st.Column("UPTIMEDAY"));
    values.upHours = IntOf(st.Column("UPTIMEHOUR"));
    values.upMinutes = IntOf(st.Column("UPTIMEMIN"));
    values.pack = IntOf(st.Column("PACK_WEIG"));
    // The formats are held as int, so the 64-bit value is narrowed only when the column is not
    // NULL.
    if (auto n = IntOf(st.Column("LABEL_FMT")))
        values.labelFmt = int(*n);
    if (auto n = IntOf(st.Column("BAR_FMT")))
        values.barFmt = int(*n);
    values.barPrefix = IntOf(st.Column("BAR_PR"));
    values.nameWatch = st.Column("PLU_NAME_WATCH").AsText();
    values.contWatch = st.Column("PLU_CONT_WATCH").AsText();
    values.advertWatch = st.Column("ADVERT_WATCH").AsText();
    // The scale texts are read as raw bytes, and a NULL column is passed on as none.
    auto scale = [&](const char *column) {
        const db::Value v = st.Column(column);
        return scalefiles::ScaleTextFromStored(v.IsNull() ? std::nullopt
                                                          : std::optional<std::string>(v.AsBytes()));
    };
    values.nameScale = scale("PLU_NAME_SCALE");
    values.contScale = scale("PLU_CONT_SCALE");
    values.advertScale = scale("ADVERT_SCALE");
    return st.status();
}

db::Status NewCard(db::Connection &conn, int workMode, int pluInsert, CardValues &values,
                   const core::TextLookup &texts) {
    values = {};
    values.center = 0;
    int number = 0;
    // If the number cannot be had, the card stays as reset above and no other field is set.
    if (db::Status s = core::NextPluNumber(conn, pluInsert, number, texts); !s.ok())
        return s;
    values.pluNum = number;
    values.codeNum = 0;
    values.mainGroup = 0;
    values.price = 0;
    values.upDays = values.upHours = values.upMinutes = 0;
    values.pack = 0;
    values.barPrefix = 0;
    values.labelFmt = 1;
    values.barFmt = 1;
    // Only working mode 3000 asks for the default label; other modes keep formats 1 and 1.
    if (workMode == 3000) {
        core::DefaultLabel label;
        if (db::Status s = core::GetDefaultLabel(conn, workMode, label); !s.ok())
            return s;
        values.labelFmt = label.labelNum;
        values.barFmt = label.barNum;
    }
    values.nameScale = values.contScale = values.advertScale = scalefiles::EmptyScaleText();
    return {};
}

std::vector<Problem> CheckCard(const CardValues &v, const CheckRules &rules) {
    std::vector<Problem> out;
    const bool group = rules.mode == pcmGroupEdit;
    // Outside a group edit every check runs; in a group edit, only those whose box is ticked.
    auto inForce = [&](GroupBox box) { return !group || rules.ticks[size_t(box)]; };
    // The number is not checked in a group edit, which never writes PLU_NUM.
    if (!group && rules.workMode != 1000 && v.pluNum.value_or(0) <= 0)
        out.push_back({"IDS_7", {}});
    if (rules.workMode != 2000) {
        if (inForce(gbLabel) && v.labelFmt.value_or(0) <= 0)
            out.push_back({"IDS_8", {}});
        if (inForce(gbBarcode) && v.barFmt.value_or(0) <= 0)
            out.push_back({"IDS_9", {}});
    }
    if (inForce(gbGroup)) {
        const int64_t g = v.mainGroup.value_or(0);
        if (g < 0 || g > kMaxMainGroup)
            out.push_back({"IDS_10", {}});
    }
    if (inForce(gbPrice)) {
        // A price that does not read is refused as one out of range, never stored as 0.
        const int64_t price = v.price.value_or(0);
        // The flag is needed because an unreadable price is held as none, and value_or(0) would
        // pass the range check.
        if (v.priceUnreadable || price < 0 || price > kMaxPriceUnits)
            out.push_back(
                {"IDS_11", fixedpoint::Format(kMaxPriceUnits, rules.priceDecimal, rules.decimalSeparator)});
    }
    if (inForce(gbSert)) {
        // The code is trimmed before the check, so surrounding blanks do not fail it; an empty
        // code is allowed.
        const std::string sert = Trimmed(v.sertCode);
        if (!sert.empty() && !IsSertCode(sert))
            out.push_back({"IDS_12", {}});
    }
    if (inForce(gbUpTime) &&
        !ShelfLifeFits(v.upDays.value_or(0), v.upHours.value_or(0), v.upMinutes.value_or(0)))
        out.push_back({"strUPTIME_RANGE", {}});
    if (inForce(gbSale) && !SaleDateFits(v.saleDate))
        out.push_back({"strSALE_RANGE", {}});
    // Every other column through the product check the imports share: what the scale files cannot
    // carry is never saved. The columns checked above are left to their own lines.
    const struct {
        const char *column;
        int box; // the group box that covers it; -1: a column a group edit never writes
        const char *id;
    } kOthers[] = {{"PLU_NUM", -1, "strVALUE_RANGE"},        {"PLU_STAT", gbCenter, "strVALUE_RANGE"},
                   {"LABEL_FMT", gbLabel, "strVALUE_RANGE"}, {"BAR_FMT", gbBarcode, "strVALUE_RANGE"},
                   {"BAR_PR", gbPr, "strPREFIX_RANGE"},      {"PACK_WEIG", gbPack, "strPACK_RANGE"},
                   {"CODE_NUM", -1, "strCODE_RANGE"},        {"PLU_NAME_SCALE", -1, "strVALUE_RANGE"},
                   {"PLU_CONT_SCALE", -1, "strVALUE_RANGE"}, {"ADVERT_SCALE", -1, "strVALUE_RANGE"}};
    // The shared check reports every column, including those checked above; only the columns
    // listed in kOthers become problems here, so no column is reported twice. RowOf turns empty
    // fields into 0, and the empty units do not matter because the check only reads the row.
    for (const RowProblem &p : CheckProductRow(RowOf(v, {}))) {
        for (const auto &other : kOthers) {
            // In a group edit, a column is reported only when its box is ticked; columns marked -1
            // are never reported there.
            if (p.column != other.column || (group && (other.box < 0 || !rules.ticks[size_t(other.box)])))
                continue;
            const std::string range = std::to_string(p.high);
            // strVALUE_RANGE gets the column name followed by " 0 - " and the upper bound, or the
            // name alone when that bound is 0, as for the texts. The other ids get only the bound.
            out.push_back({other.id, std::string_view(other.id) == "strVALUE_RANGE"
                                         ? p.column + (p.high ? " 0 - " + range : std::string())
                                         : range});
        }
    }
    return out;
}

// The units serve only to build the shelf-life text.
core::PluValues RowOf(const CardValues &v, const ShelfUnits &units) {
    core::PluValues r;
    // An undetermined center is written as 0.
    r.pluStat = v.center.value_or(0);
    r.pluNum = int(OrDefault(v.pluNum));
    r.codeNum = OrDefault(v.codeNum);
    r.oneCCode = Trimmed(v.oneCCode);
    r.mainGroup = int(OrDefault(v.mainGroup));
    r.pluPrice = v.price.value_or(0);
    r.sertCode = Trimmed(v.sertCode);
    r.datSale = v.saleDate;
    r.uptimeDay = OrDefault(v.upDays);
    r.uptimeHour = int(OrDefault(v.upHours));
    r.uptimeMin = int(OrDefault(v.upMinutes));
    r.uptime = ShelfLifeText(r.uptimeDay, r.uptimeHour, r.uptimeMin, units);
    r.packWeig = int(OrDefault(v.pack));
    // The format is widened only to go through OrDefault, so the row always carries a number, 0
    // when nothing is chosen.
    r.labelFmt = int(OrDefault(v.labelFmt ? std::optional<int64_t>(*v.labelFmt) : std::nullopt));
    r.barFmt = int(OrDefault(v.barFmt ? std::optional<int64_t>(*v.barFmt) : std::nullopt));
    r.barPr = int(OrDefault(v.barPrefix));
    r.pluNameWatch = Trimmed(v.nameWatch);
    r.pluContWatch = Trimmed(v.contWatch);
    r.advertWatch = Trimmed(v.advertWatch);
    r.pluNameScale = v.nameScale;
    r.pluContScale = v.contScale;
    r.advertScale = v.advertScale;
    return r;
}

namespace {

// Columns are read by name, so any other column the query selects, such as LABEL_ID, is ignored;
// the list is cleared first.
db::Status ReadFormats(db::Connection &conn, std::string_view sql, std::vector<FormatItem> &items) {
    items.clear();
    db::Statement st(conn, sql);
    while (st.Next())
        items.push_back({int(st.Column("NUM").AsInt64()), st.Column("TITLE").AsText()});
    return st.status();
}

// The whole-operation bar of a write over several products: started with their number, stepped after
// each (the window kept alive), stopped when the write ends whichever way it ends, after its
// transaction has been committed or rolled back.
class BarRun {
public:
    BarRun(core::Progress &progress, size_t count, const std::string &caption) : progress_(progress) {
        progress_.Start(core::Bar::kTotal, int64_t(count), caption);
    }
    // Stop runs on every way out of the enclosing write, early error returns included.
    ~BarRun() { progress_.Stop(); }
    BarRun(const BarRun &) = delete;
    BarRun &operator=(const BarRun &) = delete;
    // After each step the window is kept alive, so a long write does not leave it frozen.
    void Step() const {
        progress_.Step(core::Bar::kTotal);
        progress_.KeepAlive();
    }

private:
    core::Progress &progress_;
};

} // namespace

db::Status qryLabel(db::Connection &conn, std::vector<FormatItem> &items) {
    return ReadFormats(conn, "SELECT LABEL_ID, NUM, TITLE FROM TBL_LABEL WHERE NUM > 0 ORDER BY NUM", items);
}

db::Status qryBar(db::Connection &conn, std::vector<FormatItem> &items) {
    return ReadFormats(conn, "SELECT NUM, TITLE FROM TBL_BAR WHERE NUM > 0 ORDER BY NUM", items);
}

db::Status cmdUpdatePLU(db::Connection &conn, int64_t pluId, const core::PluValues &p) {
    db::Params params = core::PluParams(p);
    // PluParams gives the named row parameters; the key is added last for the WHERE clause.
    params.emplace_back("plu_id", pluId);
    return conn.Exec(R"(
UPDATE TBL_PLU SET PLU_NUM = :plu_num, PLU_STAT = :plu_stat, LABEL_FMT = :label_fmt, BAR_FMT = :bar_fmt,
       BAR_PR = :bar_pr, PLU_PRICE = :plu_price, PACK_WEIG = :pack_weig, MAIN_GROUP = :main_group,
       DAT_SALE = :dat_sale, SERT_CODE = :sert_code, UPTIMEDAY = :uptimeday, UPTIMEHOUR = :uptimehour,
       UPTIMEMIN = :uptimemin, UPTIME = :uptime, CODE_NUM = :code_num, "1C_CODE" = :1c_code,
       PLU_NAME_WATCH = :plu_name_watch, PLU_NAME_SCALE = :plu_name_scale, PLU_CONT_WATCH = :plu_cont_watch,
       PLU_CONT_SCALE = :plu_cont_scale, ADVERT_WATCH = :advert_watch, ADVERT_SCALE = :advert_scale
WHERE PLU_ID = :plu_id)",
                     params);
}

db::Status AddPlu(db::Connection &conn, const core::PluValues &row, int64_t &pluId) {
    // The key is reset first, so a failed insert leaves 0; GetNewID is read on the same connection
    // right after the insert.
    pluId = 0;
    if (db::Status s = core::cmdInsertPLU(conn, row); !s.ok())
        return s;
    pluId = core::GetNewID(conn);
    return {};
}

db::Status UpdatePluGroup(db::Connection &conn, const std::vector<int64_t> &ids, const core::PluValues &p,
                          const GroupTicks &ticks, core::Progress &progress, const std::string &caption) {
    // cmdUpdateGroupPLU: two parameters per column; a column keeps its value while :x is NULL and takes
    // :x_ otherwise (which may itself be NULL).
    static constexpr const char *kColumns[][2] = {
        {"PLU_STAT", "plu_stat"},     {"LABEL_FMT", "label_fmt"},   {"BAR_FMT", "bar_fmt"},
        {"BAR_PR", "bar_pr"},         {"PLU_PRICE", "plu_price"},   {"PACK_WEIG", "pack_weig"},
        {"MAIN_GROUP", "main_group"}, {"DAT_SALE", "dat_sale"},     {"SERT_CODE", "sert_code"},
        {"UPTIMEDAY", "uptimeday"},   {"UPTIMEHOUR", "uptimehour"}, {"UPTIMEMIN", "uptimemin"},
        {"UPTIME", "uptime"}};
    std::string sql = "UPDATE TBL_PLU SET ";
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        const std::string column = kColumns[i][0], param = kColumns[i][1];
        // For example, the first entry gives "PLU_STAT = CASE WHEN :plu_stat IS NULL THEN PLU_STAT
        // ELSE :plu_stat_ END".
        sql += (i ? ", " : "") + column + " = CASE WHEN :" + param + " IS NULL THEN " + column +
               " ELSE :" + param + "_ END";
    }
    sql += " WHERE PLU_ID = :plu_id";

    // Each parameter is paired with the box that governs it; gbUpTime governs four of them.
    const std::pair<const char *, std::pair<GroupBox, db::Value>> values[] = {
        {"plu_stat", {gbCenter, p.pluStat}},
        {"label_fmt", {gbLabel, Optional(p.labelFmt)}},
        {"bar_fmt", {gbBarcode, Optional(p.barFmt)}},
        {"bar_pr", {gbPr, p.barPr}},
        {"plu_price", {gbPrice, p.pluPrice}},
        {"pack_weig", {gbPack, p.packWeig}},
        {"main_group", {gbGroup, p.mainGroup}},
        {"dat_sale", {gbSale, db::DateTimeValue(p.datSale)}},
        {"sert_code", {gbSert, p.sertCode}},
        {"uptimeday", {gbUpTime, p.uptimeDay}},
        {"uptimehour", {gbUpTime, p.uptimeHour}},
        {"uptimemin", {gbUpTime, p.uptimeMin}},
        {"uptime", {gbUpTime, p.uptime}}};

    // The bar is made before the transaction, so it is destroyed after it: the bar stops only once
    // the transaction has ended.
    const BarRun bar(progress, ids.size(), caption);
    db::Transaction tr(conn);
    // Any early return from here on leaves the transaction uncommitted.
    if (!tr.status().ok())
        return tr.status();
    db::Statement st(conn, sql);
    if (!st.status().ok())
        return st.status();
    // A ticked box binds the flag 1 and the row's value, which may be NULL; an unticked box binds
    // NULL to both, so the stored value is kept.
    for (const auto &[param, v] : values) {
        const bool ticked = ticks[size_t(v.first)];
        if (db::Status s = st.Bind(param, ticked ? db::Value(1) : db::Value()); !s.ok())
            return s;
        if (db::Status s = st.Bind(std::string(param) + "_", ticked ? v.second : db::Value()); !s.ok())
            return s;
    }
    // The column parameters are bound once; only plu_id is rebound for each product before the
    // statement runs again.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (db::Status s = st.Bind("plu_id", ids[i]); !s.ok())
            return s;
        if (db::Status s = st.Exec(); !s.ok())
            return s;
        bar.Step();
    }
    // The commit's status is returned, and the bar stops after it.
    return tr.Commit();
}

db::Status DeletePlus(db::Connection &conn, const std::vector<int64_t> &ids, core::Progress &progress,
                      const std::string &caption) {
    const BarRun bar(progress, ids.size(), caption);
    db::Transaction tr(conn);
    if (!tr.status().ok())
        return tr.status();
    // The first failing delete stops the loop, and nothing is committed.
    for (int64_t id : ids) {
        if (db::Status s = core::cmdDeletePLU(conn, id); !s.ok())
            return s;
        bar.Step();
    }
    return tr.Commit();
}

} // namespace plu
