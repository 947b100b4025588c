// Shared services of the main data module that need no window: title and number checks, default
// titles, look-ups of label formats, label texts and product names, new identifiers, product numbering,
// shelf-life texts, link-settings texts and clearing a whole user database.
//
// Every function takes its connection explicitly; values reach SQL only as bound parameters. Texts the
// caller shows (prefixes, units) are passed in, so the translation stays with the caller. A database
// failure is returned as the status; outputs are then left at their defaults.
//
// Threads: as the connection (one thread at a time).
#pragma once

#include "core/unitTextLookup.h"
#include "db/connection.h"
#include "db/status.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The catalogue tables a title or number check runs on.
enum TitleKind {
    tkBar = 1000,   // TBL_BAR
    tkLogo = 3000,  // TBL_LOGO
    tkKey = 4000,   // TBL_KEY
    tkLabel = 5000, // TBL_LABEL
    tkConf = 6000,  // TBL_CONF (title only)
    tkPlu = 7000,   // TBL_PLU (number only)
};

// True in `taken` when another row of the kind's table holds the title or the number (see TitleKind);
// rows of number 0 or below never count. An empty title is no title (a number check alone): it never
// matches a row whose title is empty, as number 0 never matches. A kind not listed is InvalidArgument.
db::Status IsTitleTaken(db::Connection &conn, int kind, int64_t ownId, std::string_view title, int number,
                        bool &taken);

// The prefix ("Пустая №" for layouts and label formats, "Пустой №" for the others), a blank and the
// number; one "_" is appended while another row holds that title.
db::Status MakeDefaultTitle(db::Connection &conn, int kind, int64_t ownId, int number,
                            std::string_view emptyShe, std::string_view emptyHe, std::string &title);

// The default label format. Working mode 3000: the format with DEF = 1 (label number and id; bar-code
// format := PARAM of its bar-code element, 1 when that is 0 or empty; 0, 0 and 1 without one). Modes
// 2000 and 1000: label id of format 0 (0 without one), label number 1, bar-code format 1.
struct DefaultLabel {
    int labelNum = 0;
    int barNum = 1;
    int64_t labelId = 0;
};
inline constexpr int kBarcodeField = 15; // the label field of the bar code
db::Status GetDefaultLabel(db::Connection &conn, int workMode, DefaultLabel &label);

// `found` when a label format has that NUM (its LABEL_ID and TITLE).
db::Status GetLabelByNum(db::Connection &conn, int number, bool &found, int64_t &labelId, std::string &title);
// `found` when the product's LABEL_FMT names an existing label format (its LABEL_ID and SIZE_ID).
db::Status GetLabelOfPLU(db::Connection &conn, int64_t pluId, bool &found, int64_t &labelId, int64_t &sizeId);
// The key the database assigned last on this connection.
int64_t GetNewID(db::Connection &conn);
// PLU_ID of the first product of the reference database, 0 when there is none.
db::Status GetFirstPLUID(db::Connection &reference, int64_t &pluId);
// TITLE of bar-code format 0 (empty when there is none).
db::Status GetStandardBarTitle(db::Connection &conn, std::string &title);

// The text element of label format `labelNum` whose field has NUM_TEXT `textNum`.
struct LabelText {
    std::string displayText; // TEXT_WATCH cut to 250 characters (UTF-8)
    std::string scaleText;   // TEXT_SCALE; the empty ScaleText 00 00 0D when empty or missing
    bool unplaced = true;    // X, Y, h and l all 0
    bool found = false;
};
db::Status GetLabelText(db::Connection &conn, int labelNum, int textNum, LabelText &text);
db::Status SetLabelText(db::Connection &conn, int labelNum, int textNum, std::string_view displayText,
                        std::string_view scaleText);

// Number 0 -> notCode (no database read); no product of that number -> notFound; else its
// PLU_NAME_WATCH cut to 250 characters.
db::Status GetPLUNameByNum(db::Connection &conn, int number, std::string_view notCode,
                           std::string_view notFound, std::string &name);

// Each part that is not 0, in the order days, hours, minutes, as the number followed by its unit
// (" дн.", " ч.", " мин."), separated by one blank; all 0 gives an empty text.
std::string FormatShelfLife(int64_t days, int64_t hours, int64_t minutes, std::string_view dayUnit = " дн.",
                            std::string_view hourUnit = " ч.", std::string_view minuteUnit = " мин.");

// The number of a new product: PLUinsert 1 -> the largest PLU_NUM > 0 plus 1; otherwise the first free
// number. Never 0: with no product above 0 both give 1. A number past the largest 32-bit value is
// refused (Refused, in the texts' words).
db::Status NextPluNumber(db::Connection &conn, int pluInsert, int &number, const core::TextLookup &texts);

// ":" + baud + "," + first character of parity + "," + data bits + ",1".
std::string GetComSettingsText(int baud, std::string_view parity, int dataBits);
// ":" + port.
std::string GetLanPortText(int udpPort);

// Empties a user database for a fresh load, in one transaction (all or nothing): label elements,
// bar-code formats, logos, label formats and layouts of number > 0 back to their cleared state
// (titles from the two prefixes), label format 1 the default, every key free, every product deleted.
db::Status ClearAllData(db::Connection &conn, std::string_view emptyShe, std::string_view emptyHe);

} // namespace core
