// The label model: what the label tables mean, fixed once for the editors, the writer of the scale
// files and the label preview. Plain values, no widget and no database.
//
// A label format (TBL_LABEL) holds one element (TBL_LABEL_DETAIL) per label field (SPR_LABEL_NAME).
// An element places its field on the main label or on the totals label (the field's SIDE) in whole
// millimetres: X from the left edge of the 54 mm printable width, Y from the bottom edge of the label
// to the element's bottom edge, l its width and h its height. What its PARAM holds depends on the
// field's ElementParamType. The label is drawn in printer dots, 8 to the millimetre, on a picture of
// 58 x 90 mm whose row 0 is the top; the label sits at the picture's bottom.
#pragma once

#include "db/datetime.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace labels {

// --- Geometry --------------------------------------------------------------------------------------

inline constexpr int kDotsPerMm = 8;
inline constexpr int kPictureWidth = 464;  // 58 mm
inline constexpr int kPictureHeight = 720; // 90 mm
inline constexpr int kPrintableLeft = 16;  // the 54 mm printable width runs over columns 16..447
inline constexpr int kPrintableRight = 448;

// The label length in dots of a LabelSize (SPR_SIZE): SIZE_ID n is a label n x 10 + 20 mm long;
// 0 (no size) is no label at all.
int LabelLengthDots(int64_t sizeId);
// The first row of the label on the picture (the rows above it show the backing, silver).
int LabelTopRow(int64_t sizeId);

// --- Fields ----------------------------------------------------------------------------------------

// What an element's PARAM holds, by the PARAM_TYPE of its field.
enum ElementParamType {
    ptCertificationMark = 0, // NUM of a mark picture: -1 black, -2 white
    ptText = 1,              // default ScaleFont of the lines of TEXT_SCALE whose font byte is 0
    ptLine = 2,              // LineWidth: thickness in dots (a frame, or a horizontal or vertical line)
    ptBarcode = 3,           // NUM of a BarcodeFormat (> 0); 0 draws no bar code
    ptLogo = 4,              // NUM of a Logo (> 0); 0 draws no logo
    ptValue = 5,             // ScaleFont of the field's value
};

// The label a field prints on: the main label (stuck on each item) or the totals label.
enum LabelSide { lsMain = 1, lsTotals = 2 };

// What fills the data fields: placeholders (each field's short name), the reference product (the
// first product of the reference database) or a given product of the user database.
enum PreviewSource { psPlaceholders = 1000, psReferenceProduct = 2000, psProduct = 3000 };

enum TextAlignment { taLeft = 1000, taRight = 2000, taCentre = 3000 };

// Field numbers with a fixed meaning, main side. A totals field is its main twin + kTotalsOffset and
// behaves like it, except kPackCount, the totals-only twin of the tare.
namespace field {
inline constexpr int kName = 1;
inline constexpr int kContents = 2;
inline constexpr int kAdvert = 3;
inline constexpr int kPluNumber = 4;
inline constexpr int kWeight = 5;
inline constexpr int kPrice = 6;
inline constexpr int kCost = 7;
inline constexpr int kTare = 8;
inline constexpr int kCode = 9;
inline constexpr int kDate = 10;
inline constexpr int kTime = 11;
inline constexpr int kSellByDate = 12;
inline constexpr int kSellByTime = 13;
inline constexpr int kGroup = 14;
inline constexpr int kBarcode = 15;
inline constexpr int kLogo = 16;
inline constexpr int kCertificationMark = 17;
inline constexpr int kTotalsOffset = 32;
inline constexpr int kPackCount = 40;
} // namespace field

// The main-side meaning of a field number: n and n + 32 alike (33..64 give 1..32); kPackCount stays.
int64_t MainFieldOf(int64_t fieldNumber);

// --- Fonts and line widths ------------------------------------------------------------------------

// The scale's ten bitmap fonts (SPR_FONT). Each is a strip picture with one glyph cell per character
// code 0..255 side by side; the glyph of code c starts at column c x cellWidth; the cell height is the
// strip's height (given for the built-in strips).
struct ScaleFont {
    int number;
    const char *picture;
    int cellWidth;
    int builtInHeight;
};
inline constexpr int kScaleFontCount = 10;
extern const std::array<ScaleFont, kScaleFontCount> kScaleFonts;
// The font of a number; any other number (0 included) is font 1.
const ScaleFont &ScaleFontOf(int64_t number);
inline constexpr int kBarcodeDigitFont = 4;      // the digits under a bar code
inline constexpr int kCertificationCodeFont = 1; // the code in a certification mark

// LineWidth (SPR_FRAME): NUM n is a line n dots thick, n = 1..10.
inline constexpr int kMaxLineWidth = 10;

// --- Bar codes -------------------------------------------------------------------------------------

// The letters of a bar-code position (SPR_CHAR): which value's digits the position takes.
namespace barclass {
inline constexpr char kPrefix = 'P';     // BAR_PR
inline constexpr char kPluNumber = 'T';  // PLU_NUM
inline constexpr char kWeight = 'W';     // the weight in grams
inline constexpr char kCost = 'C';       // the cost in the smallest price unit
inline constexpr char kCheckDigit = 'K'; // the EAN check digit over the digits before it
inline constexpr char kPrice = 'Z';      // PLU_PRICE
inline constexpr char kGroup = 'G';      // MAIN_GROUP
inline constexpr char kCode = 'N';       // CODE_NUM
inline constexpr char kLiteral = '0';    // the digit of the b column itself
} // namespace barclass

inline constexpr int kBarcodePositions = 13; // the digits of an EAN-13 code

// One position: the class letter (column "na") and the digit index counted from the right ("nb").
struct BarcodePosition {
    std::string letter;
    std::string digit;
};

// BarcodeFormat (TBL_BAR): NUM and its 13 positions.
struct BarcodeFormat {
    int64_t num = 0;
    std::array<BarcodePosition, kBarcodePositions> positions;
};

// The bar-stripe picture the preview lays under a bar code: a fixed pattern, not an encoding of the
// product's digits.
inline constexpr int kBarStripesWidth = 208;
inline constexpr int kBarStripesHeight = 800;

// --- Sample values ---------------------------------------------------------------------------------

// A label is previewed as if 1.54 kg had been weighed and, on the totals label, 23 packs counted.
inline constexpr int64_t kSampleWeightGrams = 1540;
inline constexpr std::string_view kSamplePackCount = "23";
// The digits drawn under a bar code in place of a product's: the groups of the EAN-13 code
// 1 234567 890128.
inline constexpr std::array<std::string_view, 3> kPlaceholderBarcodeDigits = {"1", "234567", "890128"};
// The certification code shown with the placeholders is a text of the data module's translation
// ("АЯ45" in the built-in language); callers pass it in.

// --- Records ---------------------------------------------------------------------------------------

// LabelElement (TBL_LABEL_DETAIL) with what its field (SPR_LABEL_NAME) tells about it.
struct LabelElement {
    int64_t num = 0;                    // the field number
    int64_t x = 0, y = 0, l = 0, h = 0; // millimetres
    int64_t param = 0;                  // NULL reads 0
    int64_t paramType = -1;             // the field's ElementParamType
    int64_t side = lsMain;              // the field's LabelSide
    int64_t statusId = 0;
    std::string shortName; // the field's placeholder (UTF-8)
    std::string textScale; // TEXT_SCALE of a text element (ScaleText bytes)

    // An element whose X, Y, h and l are all 0 is not placed on the label.
    bool Placed() const { return x != 0 || y != 0 || h != 0 || l != 0; }
};

// LabelFormat (TBL_LABEL) with its elements in drawing order (NUM_PRINT).
struct LabelFormat {
    int64_t labelId = 0;
    int64_t sizeId = 0; // 0 when the format has no size (or no row)
    std::vector<LabelElement> elements;
};

// PluRecord (TBL_PLU): the product columns a label shows. NULL numbers read 0.
struct PluRecord {
    int64_t pluId = 0;
    int64_t pluNum = 0;
    int64_t pluStat = 0; // 1: the name is centred on the label
    int64_t labelFmt = 0;
    int64_t barFmt = 0;
    int64_t barPr = 0;
    int64_t pluPrice = 0; // in the smallest price unit (PRICEdecimal decimals)
    int64_t packWeig = 0;
    int64_t mainGroup = 0;
    int64_t codeNum = 0;
    int64_t uptimeDay = 0, uptimeHour = 0, uptimeMin = 0; // the shelf life
    std::optional<db::DateTime> datSale;                  // none: NULL or 0
    bool datSaleUnreadable = false;                       // a stored value that is no date
    std::string sertCode;                                 // UTF-8
    std::string nameScale, contScale, advertScale;        // ScaleText bytes
};

// Logo (TBL_LOGO): rows with NUM > 0 are logos, monochrome 128 x 64 dots (16 x 8 mm); the rows NUM -1
// and -2 are the black and the white picture of the certification mark, 72 x 80 dots (9 x 10 mm), whose
// bottom 16 rows are left for the certification code.
inline constexpr int kLogoWidthDots = 128, kLogoHeightDots = 64;
inline constexpr int kMarkWidthDots = 72, kMarkHeightDots = 80;
inline constexpr int64_t kMarkBlack = -1, kMarkWhite = -2;

// Everything one label drawing takes besides the fonts: the format, what fills its fields and the
// pictures its logo and mark elements name (decoded; a number without a picture is absent).
struct LabelDocument {
    LabelFormat format;
    PreviewSource source = psPlaceholders;
    PluRecord product;                    // sources 2000 and 3000
    std::optional<BarcodeFormat> barcode; // the product's bar-code format, when it has a row
    std::map<int64_t, QImage> logos;      // by NUM, from the user database
    std::map<int64_t, QImage> marks;      // by NUM (-1, -2), from the reference database
};

} // namespace labels
