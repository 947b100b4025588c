// Records of the scale data files, shared by the writer (from the database to FILES/) and the reader
// (back into the database).
//
// A data file is a plain sequence of records: no header, no padding, no separators. Integers are
// little-endian. Writing, every field is range-checked: a value that does not fit its field is refused
// with an error naming the column (kFieldRange), never cut to its low bytes; the caller adds the product
// or label number to its message. Reading, 1-, 2- and 6-byte fields are unsigned and 4-byte fields are
// signed 32-bit. A 4-byte field is written only for 0 up to 2^31 - 1 so that it reads back the same.
//
// Label and bar-code format numbers 0 (the fixed format of the standard working mode) are written as 1.
//
// Each Decode* reads one record at the start of `bytes` (which may hold more records behind it) and
// gives the record and its size in bytes; a record that the bytes end inside gives kTruncated.
// Length fields are read and not used, the products.dat checksum is read and not checked.
#pragma once

#include "scalefiles/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace scalefiles {

// Number of the scale's file kinds (ScaleFileType) as the exchange sends them.
enum class ScaleFileType : uint8_t {
    kProducts = 1, // products.dat
    kFormats = 2,  // format.dat
    kBarcodes = 3, // barcode.dat
    kLogos = 4,    // logo.dat
    kTexts = 5,    // text.dat
    kKeyboard = 6, // keyboard.dat
    kSummary = 7,  // summary.dat
};

// The file's name in FILES/ and on a memory card: "products.dat", "format.dat", ...
const char *ScaleFileName(ScaleFileType type);

template <class R> struct Decoded {
    R record;
    size_t size = 0; // bytes taken by the record
};

// --- products.dat: one record per row of TBL_PLU, in PLU_NUM order -------------------------------

// A date and time of DAT_SALE; written as year mod 100, month, day, hour, minute, second (one byte
// each) and read back with the year 2000 + that byte. Written only for the years 2000 to 2099.
struct SaleDate {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const SaleDate &) const = default;
};

// The columns of a TBL_PLU row (qryTransPLU) as products.dat carries them.
struct ProductRecord {
    int32_t pluNum = 0;  // PLU_NUM: 4 bytes
    int32_t pluStat = 0; // PLU_STAT: 2 bytes (1 = the name is centred on the label)
    // LABEL_FMT: 1 byte. The writer puts 1 in working mode 2000; in the others the default label's
    // number (GetDefaultLabel) for NULL or 0.
    int32_t labelFormat = 1;
    // BAR_FMT: 1 byte. 1 in working mode 2000; in the others, for NULL or 0, the bar-code format of the
    // default label (the PARAM of its bar-code element, 1 when that is 0; format 1 in working mode 1000).
    int32_t barcodeFormat = 1;
    int32_t barcodePrefix = 0; // BAR_PR: 1 byte
    int32_t price = 0;         // PLU_PRICE: 4 bytes, smallest money unit per kilogram
    int32_t tare = 0;          // PACK_WEIG: 4 bytes, grams
    int32_t code = 0;          // CODE_NUM: 4 bytes
    // DAT_SALE: 6 bytes; none (NULL or 0) is six zero bytes, and six zero bytes read back as none.
    std::optional<SaleDate> saleDate;
    // 6 bytes: ShelfLifeMinutes(UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN); read back, SplitShelfLife gives the
    // three columns (and FormatShelfLife the UPTIME text).
    uint64_t shelfLifeMinutes = 0;
    // SERT_CODE (UTF-8): written as 4 code-page characters, padded on the left with blanks, then cut to
    // 4; read back as the 4 characters, blanks included.
    std::string sertCode;
    int32_t mainGroup = 0; // MAIN_GROUP: 2 bytes; followed in the file by 2 zero bytes
    // PLU_NAME_SCALE, PLU_CONT_SCALE, ADVERT_SCALE: ScaleText bytes (zero bytes are written as 00 00 0D;
    // a malformed text is refused). In working mode 1000 the writer first runs ClearFontBytes on all
    // three. Read back, ReadScaleTextLine(text, 0) gives the *_WATCH DisplayText.
    std::string name;
    std::string contents;
    std::string advert;
    bool operator==(const ProductRecord &) const = default;
};

// 43 fixed bytes, the three texts, one checksum byte (sum of all bytes before it, modulo 256). The
// length field says 38 + the texts' lengths: the bytes behind it, checksum included.
constexpr size_t kProductFixedBytes = 43;

// The shelf life in minutes from the three columns, each 0..65535 (NULL counts as 0). Outside that
// range the column is refused (UPTIMEDAY, UPTIMEHOUR or UPTIMEMIN).
Result<uint64_t> ShelfLifeMinutes(int64_t days, int64_t hours, int64_t minutes);

struct ShelfLife {
    uint64_t days = 0; // UPTIMEDAY = minutes div 1440
    int hours = 0;     // UPTIMEHOUR = (minutes mod 1440) div 60
    int minutes = 0;   // UPTIMEMIN = (minutes mod 1440) mod 60
};
ShelfLife SplitShelfLife(uint64_t minutes);

Result<std::string> Encode(const ProductRecord &record);
// The same into `out` (emptied first, its storage reused): for writers that encode record after record.
Status EncodeInto(const ProductRecord &record, std::string &out);
Result<Decoded<ProductRecord>> DecodeProduct(std::string_view bytes);

// --- format.dat: one 410-byte record per label format of the working mode's range ---------------

constexpr int kFirstSlot = 4;                             // NUM_SCALE of the first slot
constexpr int kLastSlot = 70;                             // NUM_SCALE of the last slot
constexpr size_t kSlotCount = kLastSlot - kFirstSlot + 1; // 67
constexpr size_t kFormatRecordBytes = 410;

// The element of the label whose field (SPR_LABEL_NAME) has NUM_SCALE = the slot number: the first such
// element of qryTransLabelDetail. A slot without element is all zero. Each field is one byte, 0..255;
// param may also be -1 or -2 (the certification mark's colour rows), written FF and FE.
struct LabelSlot {
    int32_t x = 0;      // X of TBL_LABEL_DETAIL, millimetres from the left
    int32_t y = 0;      // Y, millimetres from the bottom edge
    int32_t h = 0;      // h, height in millimetres
    int32_t l = 0;      // l, length in millimetres
    int32_t param = 0;  // PARAM (NULL = 0): font, line width, bar-code format, logo or colour
    int32_t status = 0; // STATUS_ID
    bool operator==(const LabelSlot &) const = default;
};

struct FormatRecord {
    int32_t number = 1;                      // NUM of TBL_LABEL: 4 bytes, 0 written as 1
    std::array<LabelSlot, kSlotCount> slots; // slots[k] is slot number k + kFirstSlot
    bool operator==(const FormatRecord &) const = default;
};

// The index into FormatRecord::slots of a field's NUM_SCALE; none outside 4..70 (such elements are not
// sent).
std::optional<size_t> SlotIndexOf(int numScale);

Result<std::string> Encode(const FormatRecord &record);
// Slot bytes are read as unsigned 0..255; see CertificationMarkParam.
Result<Decoded<FormatRecord>> DecodeFormat(std::string_view bytes);

// A PARAM byte as read back, for an element whose parameter is a certification-mark colour: FF and FE
// are the colour rows -1 and -2; any other byte stands for itself.
int32_t CertificationMarkParam(int32_t paramByte);

// --- text.dat: per label format of the range, 20 records, text numbers 1 to 20 ------------------

constexpr int kTextsPerFormat = 20;

struct TextRecord {
    int32_t labelNumber = 1; // NUM of TBL_LABEL: 2 bytes, 0 written as 1
    int32_t textNumber = 1;  // NUM_TEXT of the element's field: 2 bytes
    // TEXT_SCALE of the label's text element (PARAM_TYPE 1) with that NUM_TEXT: ScaleText bytes behind a
    // 2-byte length (zero bytes are written as 00 00 0D; a malformed text is refused). Read back,
    // ReadScaleTextLine(scaleText, 0) gives TEXT_WATCH.
    std::string scaleText;
    bool operator==(const TextRecord &) const = default;
};

Result<std::string> Encode(const TextRecord &record);
Result<Decoded<TextRecord>> DecodeText(std::string_view bytes);

// --- barcode.dat: one 32-byte record per bar-code format of the range ---------------------------

constexpr int kBarcodePositions = 13;
constexpr size_t kBarcodeRecordBytes = 32;

struct BarcodeRecord {
    int32_t number = 1; // NUM of TBL_BAR: 4 bytes, 0 written as 1
    // positions[p - 1], UTF-8: the class letter of column pa followed by the digit of column pb, as one
    // text, written padded on the left with blanks to 2 characters and cut to 2. The writer passes an
    // empty text when either column is NULL or the format has no row (two blanks). Read back, each is
    // exactly 2 characters: the class letter and the digit. Position 13 is the check digit (K1).
    std::array<std::string, kBarcodePositions> positions;
    bool operator==(const BarcodeRecord &) const = default;
};

Result<std::string> Encode(const BarcodeRecord &record);
// A position read back split into its class letter (column pa) and digit (column pb), one UTF-8
// character each (empty when the position has fewer characters).
std::pair<std::string, std::string> SplitBarcodePosition(std::string_view position);
Result<Decoded<BarcodeRecord>> DecodeBarcode(std::string_view bytes);

// --- logo.dat: always four 1030-byte records, logos 1 to 4 --------------------------------------

constexpr size_t kLogoDotBytes = 1024; // 64 rows of 16 bytes, bottom row first, see logo.h
constexpr size_t kLogoRecordBytes = 1030;

struct LogoRecord {
    int32_t number = 1; // NUM of TBL_LOGO (1 to 4): 4 bytes
    // Exactly 1024 bytes: LogoDotsFromBmp of the LOGO picture, EmptyLogoDots() for no row or a NULL
    // picture. Read back, ImportedLogoPicture gives the picture to store.
    std::string dots;
    bool operator==(const LogoRecord &) const = default;
};

Result<std::string> Encode(const LogoRecord &record);
Result<Decoded<LogoRecord>> DecodeLogo(std::string_view bytes);

// --- keyboard.dat: one 12-byte record per key of one layout, in NO_KEY order ----------------------

constexpr size_t kKeyRecordBytes = 12;

struct KeyRecord {
    int32_t keyNumber = 0; // NO_KEY of TBL_KEY_DETAIL: 4 bytes
    int32_t pluNum = 0;    // PLU_NUM: 4 bytes; NULL (a free key) is 0, and 0 reads back as a free key
    int32_t keyType = 0;   // KEY_TYPE: 1 byte; followed by one zero byte
    bool operator==(const KeyRecord &) const = default;
};

Result<std::string> Encode(const KeyRecord &record);
Result<Decoded<KeyRecord>> DecodeKey(std::string_view bytes);

// --- summary.dat: written by the scale, 28-byte records of sales totals -------------------------

constexpr size_t kSummaryRecordBytes = 28;

// What a scale can hold. A file goes over the link in at most 65,535 blocks of 1,024 bytes (the block
// count is 16-bit), and the scale's products all came in one products.dat, whose smallest record is
// the fixed part, three empty texts (00 00 0D) and the checksum. The scale keeps one totals record per
// product, so a summary.dat longer than that many records is no scale's totals file.
constexpr int64_t kFileBlockBytes = 1024;
constexpr int64_t kMaxFileBlocks = 65535;
constexpr int64_t kMinProductRecordBytes = int64_t(kProductFixedBytes) + 3 * 3 + 1;
constexpr int64_t kMaxScaleProducts = kMaxFileBlocks * kFileBlockBytes / kMinProductRecordBytes;
constexpr int64_t kMaxSummaryBytes = kMaxScaleProducts * int64_t(kSummaryRecordBytes);
constexpr int64_t kMaxSummaryBlocks = (kMaxSummaryBytes + kFileBlockBytes - 1) / kFileBlockBytes;
static_assert(kMaxSummaryBlocks == 34623);

// Time of the last weighing: year 2000 + byte, month, day, hour (minutes and seconds 0).
struct TotalsDate {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    bool operator==(const TotalsDate &) const = default;
};

struct SummaryRecord {
    int32_t pluNum = 0;       // -> TMP_LOG.PLU_NUM (and PLU_NAME by GetPLUNameByNum): 4 bytes signed
    uint16_t skipped1 = 0;    // bytes 4-5, meaning the scale's; not stored
    uint16_t skipped2 = 0;    // bytes 6-7, not stored
    uint64_t dayWeight = 0;   // -> DAY_WEIGHT: 6 bytes
    uint16_t dayCount = 0;    // -> DAY_COUNT: 2 bytes
    uint64_t monthWeight = 0; // -> MONTH_WEIGHT: 6 bytes
    uint16_t monthCount = 0;  // -> MONTH_COUNT: 2 bytes
    std::optional<TotalsDate> transDate; // -> TRANS_DATE: 4 bytes; none when all four are 0
    bool operator==(const SummaryRecord &) const = default;
};

// Date bytes that are no calendar date (month 13, 30 February, hour 24) give kInvalidDate.
Result<Decoded<SummaryRecord>> DecodeSummary(std::string_view bytes);
// The scale's side, for test fixtures and the scale simulator.
Result<std::string> Encode(const SummaryRecord &record);

} // namespace scalefiles
