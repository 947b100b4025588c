// The shared queries and statements of the main data module: the SQL that several windows and
// services run on the user database (BaseConnect) or, where noted, on the reference database
// (DataConnect). One function per query or statement, named as the data module names it.
//
// Every function takes its connection explicitly and its parameters as typed values; values reach
// the SQL only as bound parameters. Queries (qry...) return a prepared, bound db::Statement that
// the caller steps (`while (st.Next()) ...`) and closes by letting it go; a failure is in its
// status(). Statements (cmd...) run at once and return the status; Connection::Changes() tells how
// many rows they changed. The SQL of the queries that grids show is public (namespace
// core::sql) for callers that open a data set over it.
//
// Titles built from a prefix (:empty_he, :empty_she) are the prefix, a blank and the row's number.
// Rows of number 0 (and the certification-mark logo rows, NUM < 0) are never touched by the
// cmdClearAll... statements.
//
// Threads: as the connection (one thread at a time).
#pragma once

#include "db/connection.h"
#include "db/datetime.h"
#include "db/statement.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

namespace sql {
// Every row of TMP_LOG, newest first (no parameters).
extern const std::string_view kTmpLog;
// The same rows with their products' columns (no parameters).
extern const std::string_view kTmpLogSCV;
} // namespace sql

// --- Settings (run on the connection of the caller's ConnectionKind) -------------------------------

// SISTEM_ID, TITLE, VALUE, COMMENT of the settings row of that key (:title).
db::Statement qrySysSystem(db::Connection &conn, std::string_view title);
// VALUE := :val in the row of that key (:title); a missing key changes nothing.
db::Status cmdSetSystem(db::Connection &conn, std::string_view title, std::string_view val);
// TITLE, VALUE of every settings row.
db::Statement qrySysSystemAll(db::Connection &conn);
// VALUE := :val in the row of that key (:title) only when it holds another text (letter case
// counts); a missing key or an equal value changes nothing.
db::Status cmdSetSystemIfChanged(db::Connection &conn, std::string_view title, std::string_view val);

// --- Label formats and elements --------------------------------------------------------------------

// LABEL_ID, NUM, TITLE, SIZE_ID of the default format (DEF = 1), with PARAM_TEXT and PARAM of its
// element whose field is :fmt_bar (NULL when it has none).
db::Statement qryGetDefLabel(db::Connection &conn, int fmtBar);
// LABEL_ID, TITLE, SIZE_ID of the format :num.
db::Statement qryGetLabelByNum(db::Connection &conn, int num);
// SIZE_ID of the format :label_id.
db::Statement qryGetPreLabelSizeByID(db::Connection &conn, int64_t labelId);
// qryGetPreLabelDetail: the elements of format :label_id with their fields, in NUM_PRINT order, as
// the stored columns LABEL_DETAIL_ID, LABEL_ID, NUM, NUM_TEXT, X, Y, h, l, STATUS_ID, PARAM, PARAM_TEXT,
// FONT_ID, FRAME_ID, LOGO_ID, _SHORT_NAME (the field's placeholder in the label's own database),
// PARAM_TYPE, TEXT_WATCH, TEXT_SCALE, SIDE, followed by the calculated column SHORT_NAME: the placeholder
// of the same field number in the reference database (qryGetDataLabelName), so that placeholders
// follow the language whichever database the label is read from; a field that the reference catalogue
// lacks keeps its own _SHORT_NAME.
//
// Stepped like a statement: `while (q.Next()) q.Column("SHORT_NAME") ...`; a failure of either
// database is in status().
class PreLabelDetail {
public:
    PreLabelDetail(db::Connection &conn, db::Connection &reference, int64_t labelId);

    bool Next();
    const db::Status &status() const;
    // The stored columns and SHORT_NAME last.
    int ColumnCount() const { return row_.ColumnCount() + 1; }
    std::string ColumnName(int i) const;
    // A stored column or SHORT_NAME (names without regard to ASCII case).
    db::Value Column(std::string_view name) const;
    // Fast access to the stored columns of the current row.
    const db::Statement &Row() const { return row_; }
    const std::string &ShortName() const { return shortName_; }

private:
    db::Statement row_;
    std::vector<std::pair<int64_t, std::string>> names_; // reference placeholders by NUM
    std::string shortName_;
    int num_ = -1, ownShortName_ = -1;
    db::Status status_;
};
PreLabelDetail qryGetPreLabelDetail(db::Connection &conn, db::Connection &reference, int64_t labelId);
// Reference database: NUM, NAME, SHORT_NAME of every label field, by NUM.
db::Statement qryGetDataLabelName(db::Connection &reference);
// The text element (PARAM_TYPE 1) with NUM_TEXT :num_text of format :label_num: LABEL_DETAIL_ID,
// LABEL_ID, NUM, X, Y, h, l, STATUS_ID, PARAM, PARAM_TEXT, TEXT_WATCH, TEXT_SCALE, LABEL_NUM, TITLE,
// NUM_TEXT, PARAM_TYPE.
db::Statement qryGetLabelDetailText(db::Connection &conn, int labelNum, int numText);
// TEXT_SCALE := :text_scale, TEXT_WATCH := :text_watch of the text element :lt_num of format :l_num.
db::Status cmdCopyLabelText(db::Connection &conn, int lNum, int ltNum, std::string_view textScale,
                            std::string_view textWatch);

// Placement of one element (X, Y, h, l in mm; PARAM NULL when none).
struct ElementPlacement {
    int x = 0, y = 0, h = 0, l = 0;
    std::optional<int> param;
    int statusId = 0;
};
// Sets X, Y, h, l, PARAM, STATUS_ID of the element of format :l_num whose field has NUM_SCALE :ld_num.
db::Status cmdTransLabelDetail(db::Connection &conn, int lNum, int ldNum, const ElementPlacement &e);
// The same, choosing the element by its field number NUM = :ld_num.
db::Status cmdCopyLabelDetail(db::Connection &conn, int lNum, int ldNum, const ElementPlacement &e);
// Inserts for format :label_id one unplaced element per label field (PARAM NULL, STATUS_ID 0,
// TEXT_SCALE := :text_scale, TEXT_WATCH empty).
db::Status cmdAddLabelDetail(db::Connection &conn, int64_t labelId, std::string_view textScale);
// TITLE, SIZE_ID, DEF of format :num.
db::Status cmdCopyLabel(db::Connection &conn, int num, std::string_view title, int sizeId, int def);
// Every element of formats NUM > 0: unplaced, PARAM NULL, STATUS_ID 0, TEXT_SCALE := :text_scale,
// TEXT_WATCH NULL.
db::Status cmdClearAllLabelDetail(db::Connection &conn, std::string_view textScale);
// Every format NUM > 0: TITLE := :empty_she + " " + NUM, SIZE_ID 7, DEF 0.
db::Status cmdClearAllLabel(db::Connection &conn, std::string_view emptyShe);

// --- Logos and bar-code formats --------------------------------------------------------------------

// LOGO_ID, NUM, TITLE, LOGO of the logo :num.
db::Statement qryGetLogo(db::Connection &conn, int num);
// Reference database: the same, for the certification-mark rows -1 and -2.
db::Statement qryGetSert(db::Connection &reference, int num);
// Every column of the bar-code format :num.
db::Statement qryGetBar(db::Connection &conn, int num);
// BAR_ID, TITLE of bar-code format 0.
db::Statement qryGetSRBar(db::Connection &conn);

// One position of a bar-code format: class letter (column "na") and digit (column "nb").
struct BarPosition {
    std::string letter;
    std::string digit;
};
using BarPositions = std::array<BarPosition, 12>; // positions 1 to 12; 13 is always K, 1
// TITLE and positions 1..12 (:1a, :1b ... :12a, :12b) of format :num; position 13 := K, 1.
db::Status cmdCopyBar(db::Connection &conn, int num, std::string_view title, const BarPositions &positions);
// TITLE, LOGO (NULL when none) of logo :num.
db::Status cmdCopyLogo(db::Connection &conn, int num, std::string_view title,
                       const std::optional<std::string> &logo);
// Every format NUM > 0: TITLE := :empty_he + " " + NUM, positions P2 P1 T5..T1 W5..W1 K1.
db::Status cmdClearAllBar(db::Connection &conn, std::string_view emptyHe);
// Every logo NUM > 0: TITLE := :empty_he + " " + NUM, LOGO NULL.
db::Status cmdClearAllLogo(db::Connection &conn, std::string_view emptyHe);

// --- Keyboard layouts ------------------------------------------------------------------------------

// TITLE of layout :num.
db::Status cmdCopyKey(db::Connection &conn, int num, std::string_view title);
// PLU_NUM (NULL = free key), KEY_TYPE of key :kd_num of layout :k_num.
db::Status cmdCopyKeyDetail(db::Connection &conn, int kNum, int kdNum, std::optional<int> pluNum,
                            int keyType);
// Every layout NUM > 0: TITLE := :empty_she + " " + NUM.
db::Status cmdClearAllKey(db::Connection &conn, std::string_view emptyShe);
// Every key of layouts NUM > 0: PLU_NUM NULL, KEY_TYPE 0.
db::Status cmdClearAllKeyDetail(db::Connection &conn);

// --- Products --------------------------------------------------------------------------------------

// Every column of the product :plu_id (the preview's product row).
db::Statement qryGetPrePLU(db::Connection &conn, int64_t pluId);
// Every column of the product :plu_id (the product card).
db::Statement qryGetPLU(db::Connection &conn, int64_t pluId);
// Reference database: PLU_ID of the products, by PLU_ID (the first row is the standard product).
db::Statement qryGetRSPLU(db::Connection &reference);
// PLU_NAME_WATCH of the product numbered :num.
db::Statement qryGetPLUNameByNum(db::Connection &conn, int num);
// The largest PLU_NUM > 0, as PLU_NUM (one row; NULL when there is none).
db::Statement qryFindMaxPLUNum(db::Connection &conn);
// The first free product number, as PLU_NUM: 1 when 1 is free, else one more than the smallest
// number in use whose successor is free; no row when no product has a number > 0.
db::Statement qryFindMinNullPLU(db::Connection &conn);

// The columns of a new product. Texts are DisplayTexts, *Scale are ScaleText bytes.
struct PluValues {
    int pluNum = 0;
    int pluStat = 0;
    std::optional<int> labelFmt;
    std::optional<int> barFmt;
    int barPr = 0;
    int64_t pluPrice = 0;
    int packWeig = 0;
    int mainGroup = 0;
    std::optional<db::DateTime> datSale;
    std::string sertCode;
    int64_t uptimeDay = 0; // a scale's file may give more days than 32 bits hold
    int uptimeHour = 0;
    int uptimeMin = 0;
    std::string uptime;
    int64_t codeNum = 0;
    std::optional<std::string> oneCCode; // 1C_CODE; none = NULL
    std::string pluNameWatch;
    std::string pluNameScale;
    std::string pluContWatch;
    std::string pluContScale;
    std::string advertWatch;
    std::string advertScale;
};
// The named parameters of a product's columns (:plu_num, :plu_stat, ... :advert_scale; every column but
// PLU_ID), as the product's insert and update statements bind them.
db::Params PluParams(const PluValues &plu);
// Inserts one product (every column but PLU_ID).
db::Status cmdInsertPLU(db::Connection &conn, const PluValues &plu);
// Deletes the one product :plu_id (the product card's delete).
db::Status cmdDeletePLU(db::Connection &conn, int64_t pluId);
// Deletes every product (clearing a whole user database).
db::Status cmdDeleteAllPLU(db::Connection &conn);

// --- Data files (read by the writer of the scale files) --------------------------------------------

// The columns of every product that products.dat carries (and PLU_NAME_WATCH, to name a refused
// product), by PLU_NUM, PLU_ID.
db::Statement qryTransPLU(db::Connection &conn);
// The same columns in the order the rows are stored (by PLU_ID, no look-up through the index): the same
// rows in the same order as qryTransPLU whenever qryTransPLUOrder gives rising keys.
db::Statement qryTransPLUStored(db::Connection &conn);
// PLU_ID of every product in qryTransPLU's order, from the PLU_NUM index alone.
db::Statement qryTransPLUOrder(db::Connection &conn);
// Format :num: NUM_SCALE, X, Y, h, l, PARAM, STATUS_ID of every element, by NUM_SCALE.
db::Statement qryTransLabelDetail(db::Connection &conn, int num);
// Format :num: NUM_SCALE, NUM_TEXT, TEXT_SCALE of the text elements, by NUM_SCALE.
db::Statement qryTransLabelText(db::Connection &conn, int num);
// NUM and the 13 positions of bar-code format :num, each as one column "1" .. "13" holding letter
// and digit (NULL when either is NULL).
db::Statement qryTransBar(db::Connection &conn, int num);
// LOGO_ID, NUM, TITLE, LOGO of logo :num.
db::Statement qryTransLogo(db::Connection &conn, int num);
// NO_KEY, PLU_NUM, KEY_TYPE of the keys of layout :num, by NO_KEY.
db::Statement qryTransKeyDetail(db::Connection &conn, int num);

// --- Scales ----------------------------------------------------------------------------------------

// Scales with link :type_id and address :addr other than :conf_id (every column).
db::Statement qryFindConfCon(db::Connection &conn, int typeId, std::string_view addr, int64_t confId);
// Inserts a scale found by a search: KEY_NUM 1, PORT and dates NULL, LOAD 0, STATUS 1.
db::Status cmdAddConf(db::Connection &conn, int typeId, std::string_view title, std::string_view addr);
// STATUS := 0 in every scale.
db::Status cmdClearStatus(db::Connection &conn);
// STATUS := :status of scale :conf_id.
db::Status cmdSetScaleStatus(db::Connection &conn, int64_t confId, int status);
// LAST_LOAD_DATE / LAST_TOTAL_DATE / LAST_UPLOAD_DATE := :date (none = NULL) of scale :conf_id.
db::Status cmdSetConfLoadDate(db::Connection &conn, int64_t confId, const std::optional<db::DateTime> &date);
db::Status cmdSetConfTotalDate(db::Connection &conn, int64_t confId, const std::optional<db::DateTime> &date);
db::Status cmdSetConfUpLoadDate(db::Connection &conn, int64_t confId,
                                const std::optional<db::DateTime> &date);
// Deletes every scale.
db::Status cmdDeleteConf(db::Connection &conn);

// --- Totals ----------------------------------------------------------------------------------------

struct TotalsValues {
    int pluNum = 0;
    std::string pluName;
    int64_t dayWeight = 0;
    int dayCount = 0;
    int64_t monthWeight = 0;
    int monthCount = 0;
    std::optional<db::DateTime> transDate;
    db::DateTime createDate;
    std::string balance;
};
// Inserts one row of received totals into TMP_LOG.
db::Status cmdInsertTmpLog(db::Connection &conn, const TotalsValues &row);
// Every row of TMP_LOG, newest CREATE_DATE first, then by PLU_NUM.
db::Statement qryTmpLog(db::Connection &conn);
// The same rows with the columns of their product (TBL_PLU by PLU_NUM; empty when missing): every
// TMP_LOG column, then the product's columns but PLU_NUM and the three ScaleText columns.
db::Statement qryTmpLogSCV(db::Connection &conn);
// Copies every row of TMP_LOG into TBL_LOG (all columns but the key).
db::Status cmdCopyTmpLog(db::Connection &conn);
// Deletes every row / the row :log_id of TMP_LOG.
db::Status cmdDeleteTmpLogAll(db::Connection &conn);
db::Status cmdDeleteTmpLog(db::Connection &conn, int64_t logId);
// Deletes every row of TBL_LOG.
db::Status cmdDeleteLog(db::Connection &conn);

} // namespace core
