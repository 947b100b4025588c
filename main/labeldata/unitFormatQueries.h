// The SQL of the bar-code, logo and label windows: the rows each window lists (data sets open them; the
// texts are public for that) and the statements only these windows run. Values reach the SQL only as
// bound parameters; the column names that begin with a digit ("1a" .. "13b") are quoted.
//
// Threads: as the connection (one thread at a time).
#pragma once

#include "db/connection.h"
#include "db/statement.h"
#include "db/status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace labeldata {

inline constexpr int kBarPositionCount = 13;

// The 26 position columns of TBL_BAR in order: "1a", "1b", ... "13a", "13b".
const std::array<std::string, 2 * kBarPositionCount> &BarPositionColumns();

namespace sql {
// Bar-code editor (qryBar): BAR_ID, NUM, TITLE and the 26 position columns of the formats NUM > 0, by NUM.
extern const std::string_view kBarList;
// The formats NUM > 0 with each position's letter and digit joined (P2) as the columns "1" .. "13":
// BAR_ID, NUM, TITLE, "1" .. "13" (the standard picker on the reference database, the label editor's
// bar-code page on the user database).
extern const std::string_view kBarPositionsList;
// SPR_CHAR (TITLE, NUM) and SPR_NUM (NUM), by NUM: the choices of a position.
extern const std::string_view kCharList;
extern const std::string_view kNumList;
// Every logo row (LOGO_ID, NUM, TITLE, LOGO), by NUM: the logo editor and the label editor's logos.
extern const std::string_view kLogoList;
// The logos NUM > 0 (LOGO_ID, NUM, TITLE, LOGO), by NUM: the standard picker.
extern const std::string_view kStdLogoList;
// The label library (qryLabel): LABEL_ID, SIZE_ID, NUM, TITLE, DEF of the formats NUM > 0, by NUM.
extern const std::string_view kLabelList;
// SPR_SIZE: SIZE_ID, TITLE, NUM, by NUM.
extern const std::string_view kSizeList;
// The standard picker (qryStdLabel): LABEL_ID, SIZE_ID, NUM, TITLE, DEF, SIZE_TITLE of the formats
// NUM > 0, by NUM.
extern const std::string_view kStdLabelList;
// The label editor's elements of one side (qryNormal, qryTotal; :label_id, :side): LABEL_DETAIL_ID,
// LABEL_ID, NUM, X, Y, h, l, STATUS_ID, PARAM, PARAM_TEXT, FONT_ID, FRAME_ID, LOGO_ID (the element's
// own columns, writable), PARAM_TYPE and OWN_NAME (the field's name in this database), by NUM.
extern const std::string_view kElementList;
// The text elements of one side (qryNormalText, qryTotalText; :label_id, :side): LABEL_DETAIL_ID, NUM,
// TEXT_WATCH, TEXT_SCALE (writable), NUM_TEXT and OWN_NAME, by NUM.
extern const std::string_view kTextElementList;
// Reference lists of the element parameters: SPR_FONT and SPR_FRAME (NUM, TITLE) and the
// certification-mark rows of TBL_LOGO (LOGO_ID, NUM, TITLE; NUM -1 and -2 only).
extern const std::string_view kFontList;
extern const std::string_view kFrameList;
extern const std::string_view kMarkList;
// NUM, NAME of every label field, by NUM.
extern const std::string_view kFieldNames;
} // namespace sql

// --- Bar-code formats and logos --------------------------------------------------------------------

// cmdClearBar: TITLE := :title and the cleared positions P2 P1 T5 T4 T3 T2 T1 W5 W4 W3 W2 W1 K1 of
// format :bar_id.
db::Status cmdClearBar(db::Connection &conn, int64_t barId, std::string_view title);
// cmdClearLogo: TITLE := :title, LOGO := NULL of logo :logo_id.
db::Status cmdClearLogo(db::Connection &conn, int64_t logoId, std::string_view title);

// --- Label formats ---------------------------------------------------------------------------------

// cmdClearLabel: SIZE_ID := 7 (90 mm), TITLE := :title of format :label_id.
db::Status cmdClearLabel(db::Connection &conn, int64_t labelId, std::string_view title);
// cmdClearLabelDetail: every element of format :label_id unplaced, PARAM 0, PARAM_TEXT empty,
// STATUS_ID 0, TEXT_WATCH empty, TEXT_SCALE the empty ScaleText 00 00 0D, FONT_ID, FRAME_ID, LOGO_ID 0.
db::Status cmdClearLabelDetail(db::Connection &conn, int64_t labelId);
// The label editor's clear of one element (field :num of format :label_id): unplaced, PARAM and
// PARAM_TEXT NULL, STATUS_ID 0; its texts stay.
db::Status cmdClearLabelElement(db::Connection &conn, int64_t labelId, int64_t num);
// cmdSetDef: DEF := 0 on every format, 1 on :label_id.
db::Status cmdSetDef(db::Connection &conn, int64_t labelId);
// cmdDeleteLabel, cmdDeleteLabelDetail: the format :label_id and its elements.
db::Status cmdDeleteLabel(db::Connection &conn, int64_t labelId);
db::Status cmdDeleteLabelDetail(db::Connection &conn, int64_t labelId);
// qryFindLabelDetail: one row when format :label_id has an element.
db::Statement qryFindLabelDetail(db::Connection &conn, int64_t labelId);
// cmdStdCopyLabel: TITLE, SIZE_ID of the format :num.
db::Status cmdStdCopyLabel(db::Connection &conn, int num, std::string_view title, int64_t sizeId);
// One element as the standard picker copies it.
struct StdElement {
    int64_t num = 0;
    int64_t x = 0, y = 0, h = 0, l = 0, param = 0, statusId = 0;
    std::string textScale; // as stored
    std::string textWatch; // UTF-8
};
// cmdStdLabelDetail: X, Y, h, l, PARAM, STATUS_ID, TEXT_SCALE, TEXT_WATCH of the element of field
// :ld_num of the format :l_num.
db::Status cmdStdLabelDetail(db::Connection &conn, int lNum, const StdElement &e);
// qryStdLabelDetail (reference): NUM, X, Y, h, l, PARAM, STATUS_ID, TEXT_SCALE, TEXT_WATCH of the
// elements of format :label_id, by NUM.
db::Statement qryStdLabelDetail(db::Connection &reference, int64_t labelId);

} // namespace labeldata
