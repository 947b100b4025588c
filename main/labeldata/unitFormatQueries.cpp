/*
 * Holds the SQL texts and the single-statement commands and queries of the bar-code, logo and
 * label windows. List texts are plain constants for data sets to open. Commands go through
 * conn.Exec with named parameters, and queries go through Query, which prepares, binds and hands
 * back an unstepped statement for the caller to walk. BarPositionColumns builds the 26 position
 * column names once for code that spells the positions out, such as ReadBarPositions.
 */
#include "unitFormatQueries.h"

namespace labeldata {

namespace {

// Binding is skipped when preparation failed; the statement is returned either way, so callers
// check its status after stepping.
db::Statement Query(db::Connection &conn, std::string_view text, const db::Params &params) {
    db::Statement st(conn, text);
    if (st.IsPrepared())
        (void)st.BindAll(params);
    return st;
}

// Built with an explicit length of 3 because the bytes start with zero bytes: the C-string
// constructor would stop at the first one and give an empty string.
const std::string kEmptyScaleText("\x00\x00\x0D", 3);

} // namespace

// Built on the first call; a function-local static is initialised once even with concurrent
// callers, and later calls return the same array.
const std::array<std::string, 2 * kBarPositionCount> &BarPositionColumns() {
    static const std::array<std::string, 2 *kBarPositionCount> columns = [] {
        std::array<std::string, 2 * kBarPositionCount> c;
        // Position p fills slots 2p-2 and 2p-1: p 1 gives c[0] "1a" and c[1] "1b", and p 13 gives
        // c[24] "13a" and c[25] "13b".
        for (int p = 1; p <= kBarPositionCount; ++p) {
            c[size_t(2 * p - 2)] = std::to_string(p) + "a";
            c[size_t(2 * p - 1)] = std::to_string(p) + "b";
        }
        return c;
    }();
    return columns;
}

namespace sql {
// NUM > 0 leaves out rows with NUM 0 or below; ORDER BY NUM, BAR_ID keeps rows of equal NUM in a
// fixed order.
const std::string_view kBarList = R"(
SELECT BAR_ID, NUM, TITLE, "1a", "1b", "2a", "2b", "3a", "3b", "4a", "4b", "5a", "5b", "6a", "6b", "7a", "7b",
       "8a", "8b", "9a", "9b", "10a", "10b", "11a", "11b", "12a", "12b", "13a", "13b"
FROM TBL_BAR WHERE NUM > 0 ORDER BY NUM, BAR_ID)";
// || joins letter and digit, so a position stored as P and 2 reads P2; in SQL a NULL half makes
// the joined column NULL.
const std::string_view kBarPositionsList = R"(
SELECT BAR_ID, NUM, TITLE,
       "1a" || "1b" AS "1", "2a" || "2b" AS "2", "3a" || "3b" AS "3", "4a" || "4b" AS "4",
       "5a" || "5b" AS "5", "6a" || "6b" AS "6", "7a" || "7b" AS "7", "8a" || "8b" AS "8",
       "9a" || "9b" AS "9", "10a" || "10b" AS "10", "11a" || "11b" AS "11", "12a" || "12b" AS "12",
       "13a" || "13b" AS "13"
FROM TBL_BAR WHERE NUM > 0 ORDER BY NUM, BAR_ID)";
const std::string_view kCharList = "SELECT TITLE, NUM FROM SPR_CHAR ORDER BY NUM";
const std::string_view kNumList = "SELECT NUM FROM SPR_NUM ORDER BY NUM";
// Unlike kStdLogoList, there is no NUM filter, so rows with NUM 0 or below, such as those
// kMarkList picks, appear too.
const std::string_view kLogoList = "SELECT LOGO_ID, NUM, TITLE, LOGO FROM TBL_LOGO ORDER BY NUM, LOGO_ID";
const std::string_view kStdLogoList =
    "SELECT LOGO_ID, NUM, TITLE, LOGO FROM TBL_LOGO WHERE NUM > 0 ORDER BY NUM, LOGO_ID";
const std::string_view kLabelList =
    "SELECT LABEL_ID, SIZE_ID, NUM, TITLE, DEF FROM TBL_LABEL WHERE NUM > 0 ORDER BY NUM, LABEL_ID";
const std::string_view kSizeList = "SELECT SIZE_ID, TITLE, NUM FROM SPR_SIZE ORDER BY NUM, SIZE_ID";
// The LEFT JOIN keeps formats whose SIZE_ID has no SPR_SIZE row, with SIZE_TITLE NULL.
const std::string_view kStdLabelList = R"(
SELECT L.LABEL_ID, L.SIZE_ID, L.NUM, L.TITLE, L.DEF, S.TITLE AS SIZE_TITLE
FROM TBL_LABEL L LEFT JOIN SPR_SIZE S ON S.SIZE_ID = L.SIZE_ID
WHERE L.NUM > 0 ORDER BY L.NUM, L.LABEL_ID)";
// The inner join drops elements whose NUM has no SPR_LABEL_NAME row, and the SIDE filter keeps one
// label side.
const std::string_view kElementList = R"(
SELECT D.LABEL_DETAIL_ID, D.LABEL_ID, D.NUM, D.X, D.Y, D.h, D.l, D.STATUS_ID, D.PARAM, D.PARAM_TEXT,
       D.FONT_ID, D.FRAME_ID, D.LOGO_ID, N.PARAM_TYPE, N.NAME AS OWN_NAME
FROM TBL_LABEL_DETAIL D JOIN SPR_LABEL_NAME N ON N.NUM = D.NUM
WHERE D.LABEL_ID = :label_id AND N.SIDE = :side ORDER BY D.NUM, D.LABEL_DETAIL_ID)";
// Only fields whose PARAM_TYPE is 1 are listed.
const std::string_view kTextElementList = R"(
SELECT D.LABEL_DETAIL_ID, D.NUM, D.TEXT_WATCH, D.TEXT_SCALE, N.NUM_TEXT, N.NAME AS OWN_NAME
FROM TBL_LABEL_DETAIL D JOIN SPR_LABEL_NAME N ON N.NUM = D.NUM
WHERE D.LABEL_ID = :label_id AND N.SIDE = :side AND N.PARAM_TYPE = 1 ORDER BY D.NUM, D.LABEL_DETAIL_ID)";
const std::string_view kFontList = "SELECT NUM, TITLE FROM SPR_FONT ORDER BY NUM";
const std::string_view kFrameList = "SELECT NUM, TITLE FROM SPR_FRAME ORDER BY NUM";
// DESC lists NUM -1 before -2.
const std::string_view kMarkList =
    "SELECT LOGO_ID, NUM, TITLE FROM TBL_LOGO WHERE NUM IN (-1, -2) ORDER BY NUM DESC";
const std::string_view kFieldNames = "SELECT NUM, NAME FROM SPR_LABEL_NAME ORDER BY NUM";
} // namespace sql

db::Status cmdClearBar(db::Connection &conn, int64_t barId, std::string_view title) {
    // Writes fixed letter and digit pairs for all 13 positions, together with the title, in one
    // UPDATE.
    return conn.Exec(R"(
UPDATE TBL_BAR SET TITLE = :title,
    "1a" = 'P', "1b" = '2', "2a" = 'P', "2b" = '1', "3a" = 'T', "3b" = '5', "4a" = 'T', "4b" = '4',
    "5a" = 'T', "5b" = '3', "6a" = 'T', "6b" = '2', "7a" = 'T', "7b" = '1', "8a" = 'W', "8b" = '5',
    "9a" = 'W', "9b" = '4', "10a" = 'W', "10b" = '3', "11a" = 'W', "11b" = '2', "12a" = 'W', "12b" = '1',
    "13a" = 'K', "13b" = '1'
WHERE BAR_ID = :bar_id)",
                     {{"title", title}, {"bar_id", barId}});
}

db::Status cmdClearLogo(db::Connection &conn, int64_t logoId, std::string_view title) {
    return conn.Exec("UPDATE TBL_LOGO SET TITLE = :title, LOGO = NULL WHERE LOGO_ID = :logo_id",
                     {{"title", title}, {"logo_id", logoId}});
}

db::Status cmdClearLabel(db::Connection &conn, int64_t labelId, std::string_view title) {
    return conn.Exec("UPDATE TBL_LABEL SET SIZE_ID = 7, TITLE = :title WHERE LABEL_ID = :label_id",
                     {{"title", title}, {"label_id", labelId}});
}

db::Status cmdClearLabelDetail(db::Connection &conn, int64_t labelId) {
    // Touches every element of the format in one statement; TEXT_SCALE is bound as a blob so its
    // embedded zero bytes are kept.
    return conn.Exec(R"(
UPDATE TBL_LABEL_DETAIL
SET X = 0, Y = 0, h = 0, l = 0, PARAM = 0, PARAM_TEXT = '', STATUS_ID = 0, TEXT_WATCH = '',
    TEXT_SCALE = :text_scale, FONT_ID = 0, FRAME_ID = 0, LOGO_ID = 0
WHERE LABEL_ID = :label_id)",
                     {{"text_scale", db::Value::Blob(kEmptyScaleText)}, {"label_id", labelId}});
}

db::Status cmdClearLabelElement(db::Connection &conn, int64_t labelId, int64_t num) {
    // Unlike cmdClearLabelDetail, PARAM and PARAM_TEXT become NULL rather than 0 and empty. Font,
    // frame, logo and text columns are not touched.
    return conn.Exec(R"(
UPDATE TBL_LABEL_DETAIL SET X = 0, Y = 0, h = 0, l = 0, PARAM = NULL, PARAM_TEXT = NULL, STATUS_ID = 0
WHERE LABEL_ID = :label_id AND NUM = :num)",
                     {{"label_id", labelId}, {"num", num}});
}

db::Status cmdSetDef(db::Connection &conn, int64_t labelId) {
    // One UPDATE over the whole table: if no row has labelId, every format ends with DEF 0.
    return conn.Exec("UPDATE TBL_LABEL SET DEF = CASE WHEN LABEL_ID = :label_id THEN 1 ELSE 0 END",
                     {{"label_id", labelId}});
}

db::Status cmdDeleteLabel(db::Connection &conn, int64_t labelId) {
    return conn.Exec("DELETE FROM TBL_LABEL WHERE LABEL_ID = :label_id", {{"label_id", labelId}});
}

db::Status cmdDeleteLabelDetail(db::Connection &conn, int64_t labelId) {
    return conn.Exec("DELETE FROM TBL_LABEL_DETAIL WHERE LABEL_ID = :label_id", {{"label_id", labelId}});
}

db::Statement qryFindLabelDetail(db::Connection &conn, int64_t labelId) {
    return Query(conn, "SELECT 1 FROM TBL_LABEL_DETAIL WHERE LABEL_ID = :label_id LIMIT 1",
                 {{"label_id", labelId}});
}

db::Status cmdStdCopyLabel(db::Connection &conn, int num, std::string_view title, int64_t sizeId) {
    // Keyed by NUM, not LABEL_ID, so every format row with that NUM is updated.
    return conn.Exec("UPDATE TBL_LABEL SET TITLE = :title, SIZE_ID = :size_id WHERE NUM = :num",
                     {{"title", title}, {"size_id", sizeId}, {"num", num}});
}

db::Status cmdStdLabelDetail(db::Connection &conn, int lNum, const StdElement &e) {
    // The target element is found by its field NUM inside any format whose NUM is l_num;
    // TEXT_SCALE goes in as a blob, as read.
    return conn.Exec(R"(
UPDATE TBL_LABEL_DETAIL
SET X = :x, Y = :y, h = :h, l = :l, PARAM = :param, STATUS_ID = :status_id, TEXT_SCALE = :text_scale,
    TEXT_WATCH = :text_watch
WHERE NUM = :ld_num AND LABEL_ID IN (SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = :l_num))",
                     {{"x", e.x},
                      {"y", e.y},
                      {"h", e.h},
                      {"l", e.l},
                      {"param", e.param},
                      {"status_id", e.statusId},
                      {"text_scale", db::Value::Blob(e.textScale)},
                      {"text_watch", e.textWatch},
                      {"ld_num", e.num},
                      {"l_num", lNum}});
}

db::Statement qryStdLabelDetail(db::Connection &reference, int64_t labelId) {
    // Ordered by field NUM, then by key, so CopyStandardLabel writes elements in field order.
    return Query(reference, R"(
SELECT NUM, X, Y, h, l, PARAM, STATUS_ID, TEXT_SCALE, TEXT_WATCH
FROM TBL_LABEL_DETAIL WHERE LABEL_ID = :label_id ORDER BY NUM, LABEL_DETAIL_ID)",
                 {{"label_id", labelId}});
}

} // namespace labeldata
