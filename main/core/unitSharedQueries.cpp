/*
 * Holds the program's SQL. Each qry function prepares one statement and binds its named
 * parameters, and the caller steps through the rows. Each cmd function runs one statement through
 * the connection and returns its status. PreLabelDetail wraps the query for a label's elements:
 * before any row is read it loads the element names of the reference database, and it serves each
 * row with a computed SHORT_NAME column. Several statements change every row that matches a NUM
 * and leave numbers 0 and below alone.
 */
#include "unitSharedQueries.h"

#include <algorithm>
#include <cctype>

namespace core {

namespace {

// Binding is tried only when preparing succeeded, and its result is dropped; the statement is
// returned either way, so a failed prepare shows in the status the caller reads.
db::Statement Query(db::Connection &conn, std::string_view text, const db::Params &params = {}) {
    db::Statement st(conn, text);
    if (st.IsPrepared())
        (void)st.BindAll(params);
    return st;
}

// Statements that return no rows go straight to Exec, whose status is what the cmd functions
// return.
db::Status Run(db::Connection &conn, std::string_view text, const db::Params &params = {}) {
    return conn.Exec(text, params);
}

// An absent optional binds SQL NULL, not 0; e.g. a product without its own LABEL_FMT stores NULL.
db::Value Optional(const std::optional<int> &v) {
    return v ? db::Value(*v) : db::Value();
}

// Scale-side texts are bound as blobs rather than as text.
db::Value Blob(std::string_view bytes) {
    return db::Value::Blob(bytes);
}

// The element of format :l_num chosen by a condition on its field, for the two placement updates.
constexpr std::string_view kPlaceElement = R"(
UPDATE TBL_LABEL_DETAIL SET X = :x, Y = :y, h = :h, l = :l, PARAM = :param, STATUS_ID = :status_id
WHERE LABEL_ID IN (SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = :l_num)
  AND NUM IN (SELECT NUM FROM SPR_LABEL_NAME WHERE )";

// Supplies every name that kPlaceElement uses; ld_num is read only by the condition each caller
// appends, so both placement updates share these parameters.
db::Params PlacementParams(int lNum, int ldNum, const ElementPlacement &e) {
    return {{"x", e.x},
            {"y", e.y},
            {"h", e.h},
            {"l", e.l},
            {"param", Optional(e.param)},
            {"status_id", e.statusId},
            {"l_num", lNum},
            {"ld_num", ldNum}};
}

} // namespace

namespace sql {
// Newest first, then by product number; LOG_ID breaks the remaining ties, so the order is fully
// fixed.
const std::string_view kTmpLog = "SELECT * FROM TMP_LOG ORDER BY CREATE_DATE DESC, PLU_NUM, LOG_ID";
// The rows of kTmpLog with their product's columns: the subquery takes the lowest PLU_ID of that
// number, so a duplicated PLU_NUM still gives one row per log entry, and a number with no product
// gives NULL product columns.
const std::string_view kTmpLogSCV = R"(
SELECT T.LOG_ID, T.PLU_NUM, T.PLU_NAME, T.DAY_WEIGHT, T.DAY_COUNT, T.MONTH_WEIGHT, T.MONTH_COUNT,
       T.TRANS_DATE, T.CREATE_DATE, T.BALANCE,
       P.PLU_ID, P.PLU_STAT, P.LABEL_FMT, P.BAR_FMT, P.BAR_PR, P.PLU_PRICE, P.PACK_WEIG, P.MAIN_GROUP,
       P.DAT_SALE, P.SERT_CODE, P.CODE_NUM, P."1C_CODE", P.UPTIMEDAY, P.UPTIMEHOUR, P.UPTIMEMIN, P.UPTIME,
       P.PLU_NAME_WATCH, P.PLU_CONT_WATCH, P.ADVERT_WATCH
FROM TMP_LOG T
LEFT JOIN TBL_PLU P ON P.PLU_ID = (SELECT MIN(Q.PLU_ID) FROM TBL_PLU Q WHERE Q.PLU_NUM = T.PLU_NUM)
ORDER BY T.CREATE_DATE DESC, T.PLU_NUM, T.LOG_ID)";
} // namespace sql

// --- Settings --------------------------------------------------------------------------------------

db::Statement qrySysSystem(db::Connection &conn, std::string_view title) {
    return Query(conn, "SELECT SISTEM_ID, TITLE, VALUE, COMMENT FROM SYS_SYSTEM WHERE TITLE = :title",
                 {{"title", title}});
}

db::Status cmdSetSystem(db::Connection &conn, std::string_view title, std::string_view val) {
    // Changes every row with that TITLE; a title with no row changes nothing.
    return Run(conn, "UPDATE SYS_SYSTEM SET VALUE = :val WHERE TITLE = :title",
               {{"val", val}, {"title", title}});
}

db::Statement qrySysSystemAll(db::Connection &conn) {
    return Query(conn, "SELECT TITLE, VALUE FROM SYS_SYSTEM");
}

db::Status cmdSetSystemIfChanged(db::Connection &conn, std::string_view title, std::string_view val) {
    // COLLATE BINARY IS NOT leaves a row alone when its value is already the same byte for byte,
    // so an unchanged setting writes nothing; IS NOT also counts a stored NULL as different from
    // any text given.
    return Run(conn,
               "UPDATE SYS_SYSTEM SET VALUE = :val WHERE TITLE = :title AND VALUE COLLATE BINARY IS NOT :val",
               {{"val", val}, {"title", title}});
}

// --- Label formats and elements --------------------------------------------------------------------

db::Statement qryGetDefLabel(db::Connection &conn, int fmtBar) {
    // The default labels (DEF = 1), each with PARAM and PARAM_TEXT of its lowest-id element
    // numbered :fmt_bar; the LEFT JOIN keeps a label with no such element and gives NULL in those
    // two columns.
    return Query(conn, R"(
SELECT L.LABEL_ID, L.NUM, L.TITLE, L.SIZE_ID, D.PARAM_TEXT, D.PARAM
FROM TBL_LABEL L
LEFT JOIN TBL_LABEL_DETAIL D ON D.LABEL_DETAIL_ID =
    (SELECT MIN(E.LABEL_DETAIL_ID) FROM TBL_LABEL_DETAIL E WHERE E.LABEL_ID = L.LABEL_ID AND E.NUM = :fmt_bar)
WHERE L.DEF = 1
ORDER BY L.NUM, L.LABEL_ID)",
                 {{"fmt_bar", fmtBar}});
}

db::Statement qryGetLabelByNum(db::Connection &conn, int num) {
    // Several labels may share a NUM; they come back lowest LABEL_ID first.
    return Query(conn, "SELECT LABEL_ID, TITLE, SIZE_ID FROM TBL_LABEL WHERE NUM = :num ORDER BY LABEL_ID",
                 {{"num", num}});
}

db::Statement qryGetPreLabelSizeByID(db::Connection &conn, int64_t labelId) {
    return Query(conn, "SELECT SIZE_ID FROM TBL_LABEL WHERE LABEL_ID = :label_id", {{"label_id", labelId}});
}

// The reference names are read in full before the element query, and a failure there is kept in
// status_, which stops Next from reading any row.
PreLabelDetail::PreLabelDetail(db::Connection &conn, db::Connection &reference, int64_t labelId) {
    db::Statement names = qryGetDataLabelName(reference);
    // Column 2 is SHORT_NAME; the query orders by NUM, so names_ stays sorted, as the lower_bound
    // in Next needs.
    while (names.Next())
        names_.emplace_back(names.ColumnInt64(0), std::string(names.ColumnText(2)));
    status_ = names.status();
    // Joins this connection's own SPR_LABEL_NAME; its short name is aliased _SHORT_NAME so it does
    // not clash with the computed SHORT_NAME column, and it is used when the reference lacks the
    // element.
    row_ = Query(conn, R"(
SELECT D.LABEL_DETAIL_ID, D.LABEL_ID, D.NUM, F.NUM_TEXT, D.X, D.Y, D.h, D.l, D.STATUS_ID, D.PARAM,
       D.PARAM_TEXT, D.FONT_ID, D.FRAME_ID, D.LOGO_ID, F.SHORT_NAME AS _SHORT_NAME, F.PARAM_TYPE,
       D.TEXT_WATCH, D.TEXT_SCALE, F.SIDE
FROM TBL_LABEL_DETAIL D
JOIN SPR_LABEL_NAME F ON F.NUM = D.NUM
WHERE D.LABEL_ID = :label_id
ORDER BY F.NUM_PRINT, D.NUM, D.LABEL_DETAIL_ID)",
                 {{"label_id", labelId}});
    // The positions are looked up once by name; Next reads each row by them.
    num_ = row_.ColumnIndex("NUM");
    ownShortName_ = row_.ColumnIndex("_SHORT_NAME");
}

bool PreLabelDetail::Next() {
    // Cleared first, so that after the last row, or on failure, the computed column reads empty
    // instead of keeping the previous row's name.
    shortName_.clear();
    if (!status_.ok() || !row_.Next())
        return false;
    const int64_t num = row_.ColumnInt64(num_);
    // Binary search on NUM: e.g. NUM 7 present in the reference takes the reference's short name,
    // and NUM 7 absent from it takes this connection's _SHORT_NAME. If the reference holds a NUM
    // twice, the first entry wins.
    auto it = std::lower_bound(names_.begin(), names_.end(), num,
                               [](const auto &entry, int64_t n) { return entry.first < n; });
    if (it != names_.end() && it->first == num)
        shortName_ = it->second;
    else
        shortName_ = row_.ColumnText(ownShortName_);
    return true;
}

const db::Status &PreLabelDetail::status() const {
    // A failure reading the reference names takes precedence over the element query's status.
    return status_.ok() ? row_.status() : status_;
}

std::string PreLabelDetail::ColumnName(int i) const {
    // The computed column is reported at index ColumnCount(), one past the query's own columns.
    return i == row_.ColumnCount() ? std::string("SHORT_NAME") : row_.ColumnName(i);
}

db::Value PreLabelDetail::Column(std::string_view name) const {
    constexpr std::string_view kShortName = "SHORT_NAME";
    // Each character of `name` is uppercased and compared with the constant, so "short_name" also
    // gets the computed value; any other name is read from the query's row.
    const bool calculated = name.size() == kShortName.size() &&
                            std::equal(name.begin(), name.end(), kShortName.begin(),
                                       [](char a, char b) { return std::toupper(uint8_t(a)) == uint8_t(b); });
    return calculated ? db::Value(shortName_) : row_.Column(name);
}

PreLabelDetail qryGetPreLabelDetail(db::Connection &conn, db::Connection &reference, int64_t labelId) {
    return PreLabelDetail(conn, reference, labelId);
}

db::Statement qryGetDataLabelName(db::Connection &reference) {
    // Ordered by NUM, which the binary search of PreLabelDetail relies on.
    return Query(reference, "SELECT NUM, NAME, SHORT_NAME FROM SPR_LABEL_NAME ORDER BY NUM");
}

db::Statement qryGetLabelDetailText(db::Connection &conn, int labelNum, int numText) {
    // Text elements (PARAM_TYPE = 1) with text number :num_text, from every label numbered
    // :label_num.
    return Query(conn, R"(
SELECT D.LABEL_DETAIL_ID, D.LABEL_ID, D.NUM, D.X, D.Y, D.h, D.l, D.STATUS_ID, D.PARAM, D.PARAM_TEXT,
       D.TEXT_WATCH, D.TEXT_SCALE, L.NUM AS LABEL_NUM, L.TITLE, F.NUM_TEXT, F.PARAM_TYPE
FROM TBL_LABEL L
JOIN TBL_LABEL_DETAIL D ON D.LABEL_ID = L.LABEL_ID
JOIN SPR_LABEL_NAME F ON F.NUM = D.NUM
WHERE L.NUM = :label_num AND F.NUM_TEXT = :num_text AND F.PARAM_TYPE = 1
ORDER BY L.LABEL_ID, D.LABEL_DETAIL_ID)",
                 {{"label_num", labelNum}, {"num_text", numText}});
}

db::Status cmdCopyLabelText(db::Connection &conn, int lNum, int ltNum, std::string_view textScale,
                            std::string_view textWatch) {
    // Writes into every text element with NUM_TEXT :lt_num of every label numbered :l_num; the
    // scale text is bound as a blob and the display text as text.
    return Run(
        conn, R"(
UPDATE TBL_LABEL_DETAIL SET TEXT_SCALE = :text_scale, TEXT_WATCH = :text_watch
WHERE LABEL_ID IN (SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = :l_num)
  AND NUM IN (SELECT NUM FROM SPR_LABEL_NAME WHERE NUM_TEXT = :lt_num AND PARAM_TYPE = 1))",
        {{"text_scale", Blob(textScale)}, {"text_watch", textWatch}, {"l_num", lNum}, {"lt_num", ltNum}});
}

db::Status cmdTransLabelDetail(db::Connection &conn, int lNum, int ldNum, const ElementPlacement &e) {
    // kPlaceElement ends inside the WHERE and an open parenthesis; this condition and ')' complete
    // it, matching elements by their scale number NUM_SCALE.
    return Run(conn, std::string(kPlaceElement) + "NUM_SCALE = :ld_num)", PlacementParams(lNum, ldNum, e));
}

db::Status cmdCopyLabelDetail(db::Connection &conn, int lNum, int ldNum, const ElementPlacement &e) {
    // The same update, matching by the element's own NUM instead of NUM_SCALE.
    return Run(conn, std::string(kPlaceElement) + "NUM = :ld_num)", PlacementParams(lNum, ldNum, e));
}

db::Status cmdAddLabelDetail(db::Connection &conn, int64_t labelId, std::string_view textScale) {
    // Inserts one zero-placed element for each row of SPR_LABEL_NAME, in NUM order, all with the
    // given scale text and an empty display text.
    return Run(conn, R"(
INSERT INTO TBL_LABEL_DETAIL (LABEL_ID, NUM, X, Y, h, l, STATUS_ID, PARAM, FONT_ID, FRAME_ID, LOGO_ID,
                              TEXT_SCALE, TEXT_WATCH)
SELECT :label_id, NUM, 0, 0, 0, 0, 0, NULL, 0, 0, 0, :text_scale, '' FROM SPR_LABEL_NAME ORDER BY NUM)",
               {{"label_id", labelId}, {"text_scale", Blob(textScale)}});
}

db::Status cmdCopyLabel(db::Connection &conn, int num, std::string_view title, int sizeId, int def) {
    // Changes every label with that NUM.
    return Run(conn, "UPDATE TBL_LABEL SET TITLE = :title, SIZE_ID = :size_id, DEF = :def WHERE NUM = :num",
               {{"title", title}, {"size_id", sizeId}, {"def", def}, {"num", num}});
}

db::Status cmdClearAllLabelDetail(db::Connection &conn, std::string_view textScale) {
    // Only labels numbered above 0 are reset; the elements of labels numbered 0 keep their
    // placement and texts.
    return Run(conn, R"(
UPDATE TBL_LABEL_DETAIL
SET X = 0, Y = 0, h = 0, l = 0, PARAM = NULL, STATUS_ID = 0, TEXT_SCALE = :text_scale, TEXT_WATCH = NULL
WHERE LABEL_ID IN (SELECT LABEL_ID FROM TBL_LABEL WHERE NUM > 0))",
               {{"text_scale", Blob(textScale)}});
}

db::Status cmdClearAllLabel(db::Connection &conn, std::string_view emptyShe) {
    // Each title is the given word, a space and the label's number, e.g. word W and NUM 3 give "W
    // 3"; SIZE_ID goes to 7 and DEF to 0.
    return Run(conn,
               "UPDATE TBL_LABEL SET TITLE = :empty_she || ' ' || NUM, SIZE_ID = 7, DEF = 0 WHERE NUM > 0",
               {{"empty_she", emptyShe}});
}

// --- Logos and bar-code formats --------------------------------------------------------------------

db::Statement qryGetLogo(db::Connection &conn, int num) {
    return Query(conn, "SELECT LOGO_ID, NUM, TITLE, LOGO FROM TBL_LOGO WHERE NUM = :num ORDER BY LOGO_ID",
                 {{"num", num}});
}

db::Statement qryGetSert(db::Connection &reference, int num) {
    // The same query as qryGetLogo, run on the reference connection.
    return qryGetLogo(reference, num);
}

db::Statement qryGetBar(db::Connection &conn, int num) {
    return Query(conn, "SELECT * FROM TBL_BAR WHERE NUM = :num ORDER BY BAR_ID", {{"num", num}});
}

db::Statement qryGetSRBar(db::Connection &conn) {
    // Only the bar-code formats numbered 0.
    return Query(conn, "SELECT BAR_ID, TITLE FROM TBL_BAR WHERE NUM = 0 ORDER BY BAR_ID");
}

db::Status cmdCopyBar(db::Connection &conn, int num, std::string_view title, const BarPositions &positions) {
    std::string text = "UPDATE TBL_BAR SET TITLE = :title";
    db::Params params{{"title", title}, {"num", num}};
    // Positions 1 to 12 come from positions[p - 1]; e.g. p = 3 adds "3a" = :3a, "3b" = :3b. The
    // column names begin with a digit, so they are double-quoted.
    for (int p = 1; p <= 12; ++p) {
        const std::string n = std::to_string(p);
        text += ", \"" + n + "a\" = :" + n + "a, \"" + n + "b\" = :" + n + "b";
        params.emplace_back(n + "a", positions[size_t(p - 1)].letter);
        params.emplace_back(n + "b", positions[size_t(p - 1)].digit);
    }
    // Position 13 is not taken from `positions`: it is always written as K and 1, the same pair
    // cmdClearAllBar writes.
    text += ", \"13a\" = 'K', \"13b\" = '1' WHERE NUM = :num";
    return Run(conn, text, params);
}

db::Status cmdCopyLogo(db::Connection &conn, int num, std::string_view title,
                       const std::optional<std::string> &logo) {
    // An absent logo stores NULL; a logo that is present is bound as a blob.
    return Run(conn, "UPDATE TBL_LOGO SET TITLE = :title, LOGO = :logo WHERE NUM = :num",
               {{"title", title}, {"logo", logo ? Blob(*logo) : db::Value()}, {"num", num}});
}

db::Status cmdClearAllBar(db::Connection &conn, std::string_view emptyHe) {
    // Resets every bar-code format numbered above 0 to one fixed letter-digit pattern, with titles
    // built as in cmdClearAllLabel.
    return Run(conn, R"(
UPDATE TBL_BAR SET TITLE = :empty_he || ' ' || NUM,
    "1a" = 'P', "1b" = '2', "2a" = 'P', "2b" = '1', "3a" = 'T', "3b" = '5', "4a" = 'T', "4b" = '4',
    "5a" = 'T', "5b" = '3', "6a" = 'T', "6b" = '2', "7a" = 'T', "7b" = '1', "8a" = 'W', "8b" = '5',
    "9a" = 'W', "9b" = '4', "10a" = 'W', "10b" = '3', "11a" = 'W', "11b" = '2', "12a" = 'W', "12b" = '1',
    "13a" = 'K', "13b" = '1'
WHERE NUM > 0)",
               {{"empty_he", emptyHe}});
}

db::Status cmdClearAllLogo(db::Connection &conn, std::string_view emptyHe) {
    // Titles are built as in cmdClearAllLabel, and the image is removed.
    return Run(conn, "UPDATE TBL_LOGO SET TITLE = :empty_he || ' ' || NUM, LOGO = NULL WHERE NUM > 0",
               {{"empty_he", emptyHe}});
}

// --- Keyboard layouts ------------------------------------------------------------------------------

db::Status cmdCopyKey(db::Connection &conn, int num, std::string_view title) {
    return Run(conn, "UPDATE TBL_KEY SET TITLE = :title WHERE NUM = :num", {{"title", title}, {"num", num}});
}

db::Status cmdCopyKeyDetail(db::Connection &conn, int kNum, int kdNum, std::optional<int> pluNum,
                            int keyType) {
    // Finds the key by its number NO_KEY in every layout numbered :k_num; an absent product number
    // stores NULL.
    return Run(conn, R"(
UPDATE TBL_KEY_DETAIL SET PLU_NUM = :plu_num, KEY_TYPE = :key_type
WHERE NO_KEY = :kd_num AND KEY_ID IN (SELECT KEY_ID FROM TBL_KEY WHERE NUM = :k_num))",
               {{"plu_num", Optional(pluNum)}, {"key_type", keyType}, {"kd_num", kdNum}, {"k_num", kNum}});
}

db::Status cmdClearAllKey(db::Connection &conn, std::string_view emptyShe) {
    return Run(conn, "UPDATE TBL_KEY SET TITLE = :empty_she || ' ' || NUM WHERE NUM > 0",
               {{"empty_she", emptyShe}});
}

db::Status cmdClearAllKeyDetail(db::Connection &conn) {
    // Every key of every layout numbered above 0 loses its product and gets key type 0.
    return Run(conn, R"(
UPDATE TBL_KEY_DETAIL SET PLU_NUM = NULL, KEY_TYPE = 0
WHERE KEY_ID IN (SELECT KEY_ID FROM TBL_KEY WHERE NUM > 0))");
}

// --- Products --------------------------------------------------------------------------------------

db::Statement qryGetPrePLU(db::Connection &conn, int64_t pluId) {
    return Query(conn, "SELECT * FROM TBL_PLU WHERE PLU_ID = :plu_id", {{"plu_id", pluId}});
}

db::Statement qryGetPLU(db::Connection &conn, int64_t pluId) {
    // The same query as qryGetPrePLU.
    return qryGetPrePLU(conn, pluId);
}

db::Statement qryGetRSPLU(db::Connection &reference) {
    return Query(reference, "SELECT PLU_ID FROM TBL_PLU ORDER BY PLU_ID");
}

db::Statement qryGetPLUNameByNum(db::Connection &conn, int num) {
    // Every product with that number, lowest PLU_ID first.
    return Query(conn, "SELECT PLU_NAME_WATCH FROM TBL_PLU WHERE PLU_NUM = :num ORDER BY PLU_ID",
                 {{"num", num}});
}

db::Statement qryFindMaxPLUNum(db::Connection &conn) {
    // MAX over no rows still gives one row, holding NULL, so an empty table, or one with no
    // positive number, reads NULL rather than no row.
    return Query(conn, "SELECT MAX(PLU_NUM) AS PLU_NUM FROM TBL_PLU WHERE PLU_NUM > 0");
}

db::Statement qryFindMinNullPLU(db::Connection &conn) {
    // The smallest free positive number: 1 when 1 is unused, otherwise one more than the lowest
    // used number whose successor is unused; e.g. 1, 2, 5 give 3. The outer WHERE returns no row
    // at all when no positive number exists.
    return Query(conn, R"(
SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM TBL_PLU WHERE PLU_NUM = 1) THEN 1
            ELSE (SELECT MIN(P.PLU_NUM) + 1 FROM TBL_PLU P
                  WHERE P.PLU_NUM > 0
                    AND NOT EXISTS (SELECT 1 FROM TBL_PLU Q WHERE Q.PLU_NUM = P.PLU_NUM + 1))
       END AS PLU_NUM
WHERE EXISTS (SELECT 1 FROM TBL_PLU WHERE PLU_NUM > 0))");
}

// Every column cmdInsertPLU writes: the optional formats and 1C_CODE bind NULL when absent, and
// the three scale texts bind as blobs.
db::Params PluParams(const PluValues &p) {
    return {{"plu_num", p.pluNum},
            {"plu_stat", p.pluStat},
            {"label_fmt", Optional(p.labelFmt)},
            {"bar_fmt", Optional(p.barFmt)},
            {"bar_pr", p.barPr},
            {"plu_price", p.pluPrice},
            {"pack_weig", p.packWeig},
            {"main_group", p.mainGroup},
            {"dat_sale", db::DateTimeValue(p.datSale)},
            {"sert_code", p.sertCode},
            {"uptimeday", p.uptimeDay},
            {"uptimehour", p.uptimeHour},
            {"uptimemin", p.uptimeMin},
            {"uptime", p.uptime},
            {"code_num", p.codeNum},
            {"1c_code", p.oneCCode ? db::Value(*p.oneCCode) : db::Value()},
            {"plu_name_watch", p.pluNameWatch},
            {"plu_name_scale", Blob(p.pluNameScale)},
            {"plu_cont_watch", p.pluContWatch},
            {"plu_cont_scale", Blob(p.pluContScale)},
            {"advert_watch", p.advertWatch},
            {"advert_scale", Blob(p.advertScale)}};
}

db::Status cmdInsertPLU(db::Connection &conn, const PluValues &p) {
    return Run(conn, R"(
INSERT INTO TBL_PLU (PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, PLU_PRICE, PACK_WEIG, MAIN_GROUP, DAT_SALE,
                     SERT_CODE, UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, UPTIME, CODE_NUM, "1C_CODE",
                     PLU_NAME_WATCH, PLU_NAME_SCALE, PLU_CONT_WATCH, PLU_CONT_SCALE, ADVERT_WATCH, ADVERT_SCALE)
VALUES (:plu_num, :plu_stat, :label_fmt, :bar_fmt, :bar_pr, :plu_price, :pack_weig, :main_group, :dat_sale,
        :sert_code, :uptimeday, :uptimehour, :uptimemin, :uptime, :code_num, :1c_code,
        :plu_name_watch, :plu_name_scale, :plu_cont_watch, :plu_cont_scale, :advert_watch, :advert_scale))",
               PluParams(p));
}

db::Status cmdDeletePLU(db::Connection &conn, int64_t pluId) {
    return Run(conn, "DELETE FROM TBL_PLU WHERE PLU_ID = :plu_id", {{"plu_id", pluId}});
}

db::Status cmdDeleteAllPLU(db::Connection &conn) {
    return Run(conn, "DELETE FROM TBL_PLU");
}

// --- Data files ------------------------------------------------------------------------------------

namespace {
// The product columns products.dat is built from (the writer reads no others), in the given order.
std::string TransPluSql(std::string_view order) {
    return "SELECT PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, PLU_PRICE, PACK_WEIG, CODE_NUM, DAT_SALE, "
           "UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, SERT_CODE, MAIN_GROUP, PLU_NAME_SCALE, PLU_CONT_SCALE, "
           "ADVERT_SCALE, PLU_NAME_WATCH FROM TBL_PLU ORDER BY " +
           std::string(order);
}
} // namespace

db::Statement qryTransPLU(db::Connection &conn) {
    // Product-number order, with PLU_ID breaking ties between products that share a number.
    return Query(conn, TransPluSql("PLU_NUM, PLU_ID"));
}

db::Statement qryTransPLUStored(db::Connection &conn) {
    // The same columns, in PLU_ID order only.
    return Query(conn, TransPluSql("PLU_ID"));
}

db::Statement qryTransPLUOrder(db::Connection &conn) {
    // Only the ids, in the same order as qryTransPLU.
    return Query(conn, "SELECT PLU_ID FROM TBL_PLU ORDER BY PLU_NUM, PLU_ID");
}

db::Statement qryTransLabelDetail(db::Connection &conn, int num) {
    // Elements of every label with that NUM, by scale element number, with LABEL_DETAIL_ID fixing
    // the order of duplicates.
    return Query(conn, R"(
SELECT F.NUM_SCALE, D.X, D.Y, D.h, D.l, D.PARAM, D.STATUS_ID
FROM TBL_LABEL L
JOIN TBL_LABEL_DETAIL D ON D.LABEL_ID = L.LABEL_ID
JOIN SPR_LABEL_NAME F ON F.NUM = D.NUM
WHERE L.NUM = :num
ORDER BY F.NUM_SCALE, D.LABEL_DETAIL_ID)",
                 {{"num", num}});
}

db::Statement qryTransLabelText(db::Connection &conn, int num) {
    // Only text elements (PARAM_TYPE = 1), with their scale text.
    return Query(conn, R"(
SELECT F.NUM_SCALE, F.NUM_TEXT, D.TEXT_SCALE
FROM TBL_LABEL L
JOIN TBL_LABEL_DETAIL D ON D.LABEL_ID = L.LABEL_ID
JOIN SPR_LABEL_NAME F ON F.NUM = D.NUM
WHERE L.NUM = :num AND F.PARAM_TYPE = 1
ORDER BY F.NUM_SCALE, D.LABEL_DETAIL_ID)",
                 {{"num", num}});
}

db::Statement qryTransBar(db::Connection &conn, int num) {
    // Each position comes back as one column named by its number, letter and digit joined by ||,
    // e.g. 'P' and '2' give "P2" in column "1"; a NULL in either half makes that column NULL.
    std::string text = "SELECT NUM";
    for (int p = 1; p <= 13; ++p) {
        const std::string n = std::to_string(p);
        text += ", \"" + n + "a\" || \"" + n + "b\" AS \"" + n + "\"";
    }
    text += " FROM TBL_BAR WHERE NUM = :num ORDER BY BAR_ID";
    return Query(conn, text, {{"num", num}});
}

db::Statement qryTransLogo(db::Connection &conn, int num) {
    return qryGetLogo(conn, num);
}

db::Statement qryTransKeyDetail(db::Connection &conn, int num) {
    // Keys of every layout with that NUM, by key number, with KEY_DETAIL_ID fixing the order of
    // duplicates.
    return Query(conn, R"(
SELECT D.NO_KEY, D.PLU_NUM, D.KEY_TYPE
FROM TBL_KEY K
JOIN TBL_KEY_DETAIL D ON D.KEY_ID = K.KEY_ID
WHERE K.NUM = :num
ORDER BY D.NO_KEY, D.KEY_DETAIL_ID)",
                 {{"num", num}});
}

// --- Scales ----------------------------------------------------------------------------------------

db::Statement qryFindConfCon(db::Connection &conn, int typeId, std::string_view addr, int64_t confId) {
    // Other scales with the same link type and address; excluding :conf_id keeps the scale being
    // checked out of its own result.
    return Query(conn,
                 "SELECT * FROM TBL_CONF WHERE TYPE_ID = :type_id AND ADDR = :addr AND CONF_ID <> :conf_id "
                 "ORDER BY CONF_ID",
                 {{"type_id", typeId}, {"addr", addr}, {"conf_id", confId}});
}

db::Status cmdAddConf(db::Connection &conn, int typeId, std::string_view title, std::string_view addr) {
    // A new scale starts with key layout 1, no port and no dates, LOAD 0 and STATUS 1.
    return Run(conn, R"(
INSERT INTO TBL_CONF (TYPE_ID, KEY_NUM, TITLE, ADDR, PORT, LAST_LOAD_DATE, LAST_TOTAL_DATE, LAST_UPLOAD_DATE,
                      LOAD, STATUS)
VALUES (:type_id, 1, :title, :addr, NULL, NULL, NULL, NULL, 0, 1))",
               {{"type_id", typeId}, {"title", title}, {"addr", addr}});
}

db::Status cmdClearStatus(db::Connection &conn) {
    // Sets the status of every scale to 0.
    return Run(conn, "UPDATE TBL_CONF SET STATUS = 0");
}

db::Status cmdSetScaleStatus(db::Connection &conn, int64_t confId, int status) {
    return Run(conn, "UPDATE TBL_CONF SET STATUS = :status WHERE CONF_ID = :conf_id",
               {{"status", status}, {"conf_id", confId}});
}

db::Status cmdSetConfLoadDate(db::Connection &conn, int64_t confId, const std::optional<db::DateTime> &date) {
    return Run(conn, "UPDATE TBL_CONF SET LAST_LOAD_DATE = :date WHERE CONF_ID = :conf_id",
               {{"date", db::DateTimeValue(date)}, {"conf_id", confId}});
}

db::Status cmdSetConfTotalDate(db::Connection &conn, int64_t confId,
                               const std::optional<db::DateTime> &date) {
    return Run(conn, "UPDATE TBL_CONF SET LAST_TOTAL_DATE = :date WHERE CONF_ID = :conf_id",
               {{"date", db::DateTimeValue(date)}, {"conf_id", confId}});
}

db::Status cmdSetConfUpLoadDate(db::Connection &conn, int64_t confId,
                                const std::optional<db::DateTime> &date) {
    return Run(conn, "UPDATE TBL_CONF SET LAST_UPLOAD_DATE = :date WHERE CONF_ID = :conf_id",
               {{"date", db::DateTimeValue(date)}, {"conf_id", confId}});
}

db::Status cmdDeleteConf(db::Connection &conn) {
    // Removes every scale.
    return Run(conn, "DELETE FROM TBL_CONF");
}

// --- Totals ----------------------------------------------------------------------------------------

db::Status cmdInsertTmpLog(db::Connection &conn, const TotalsValues &r) {
    return Run(conn, R"(
INSERT INTO TMP_LOG (PLU_NUM, PLU_NAME, DAY_WEIGHT, DAY_COUNT, MONTH_WEIGHT, MONTH_COUNT, TRANS_DATE,
                     CREATE_DATE, BALANCE)
VALUES (:plu_num, :plu_name, :day_weight, :day_count, :month_weight, :month_count, :trans_date,
        :create_date, :balance))",
               {{"plu_num", r.pluNum},
                {"plu_name", r.pluName},
                {"day_weight", r.dayWeight},
                {"day_count", r.dayCount},
                {"month_weight", r.monthWeight},
                {"month_count", r.monthCount},
                {"trans_date", db::DateTimeValue(r.transDate)},
                {"create_date", db::DateTimeValue(r.createDate)},
                {"balance", r.balance}});
}

db::Statement qryTmpLog(db::Connection &conn) {
    return Query(conn, sql::kTmpLog);
}

db::Statement qryTmpLogSCV(db::Connection &conn) {
    return Query(conn, sql::kTmpLogSCV);
}

db::Status cmdCopyTmpLog(db::Connection &conn) {
    // Copies every temporary row in LOG_ID order; TMP_LOG keeps its rows after the copy.
    return Run(conn, R"(
INSERT INTO TBL_LOG (PLU_NUM, PLU_NAME, DAY_WEIGHT, DAY_COUNT, MONTH_WEIGHT, MONTH_COUNT, TRANS_DATE,
                     CREATE_DATE, BALANCE)
SELECT PLU_NUM, PLU_NAME, DAY_WEIGHT, DAY_COUNT, MONTH_WEIGHT, MONTH_COUNT, TRANS_DATE, CREATE_DATE, BALANCE
FROM TMP_LOG ORDER BY LOG_ID)");
}

db::Status cmdDeleteTmpLogAll(db::Connection &conn) {
    // Empties the temporary log.
    return Run(conn, "DELETE FROM TMP_LOG");
}

db::Status cmdDeleteTmpLog(db::Connection &conn, int64_t logId) {
    return Run(conn, "DELETE FROM TMP_LOG WHERE LOG_ID = :log_id", {{"log_id", logId}});
}

db::Status cmdDeleteLog(db::Connection &conn) {
    // Removes every row of TBL_LOG.
    return Run(conn, "DELETE FROM TBL_LOG");
}

} // namespace core
