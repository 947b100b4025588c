/*
 * Encodes and decodes the fixed-layout little-endian records of a scale's data files. Each Encode
 * yields one record's bytes or its first refusal, and each Decode reads one record from the start
 * of a buffer and reports how many bytes it took. Products have two encoders. A direct path checks
 * every field up front and stores into a presized buffer. A RecordBuilder path, used only when the
 * direct one declines, checks field by field so that it can word the refusal. ScaleText fields are
 * sequences of length-prefixed lines, and an empty text is written as the empty ScaleText.
 */
#include "scalefiles/records.h"

#include "scalefiles/bytefields.h"
#include "scalefiles/scaletext.h"

#include "codepage/codepage.h"

#include <algorithm>
#include <cstring>

namespace scalefiles {
namespace {

// Builds one record field by field, in a buffer of its own or the caller's (emptied first); the first
// refusal stops it.
class RecordBuilder {
public:
    // With no buffer given, out_ refers to own_, which is declared before out_ and so is
    // constructed first.
    RecordBuilder() : out_(own_) {}
    explicit RecordBuilder(std::string &out) : out_(out) { out_.clear(); }
    // Copying is forbidden because a copy's out_ would still refer to the original's buffer.
    RecordBuilder(const RecordBuilder &) = delete;
    RecordBuilder &operator=(const RecordBuilder &) = delete;

    // An unsigned field of `count` bytes; `high` < 0 means the whole field.
    void Unsigned(int64_t value, int count, std::string_view field, int64_t high = -1) {
        Checked(value, count, 0, high < 0 ? UnsignedFieldMax(count) : high, field);
    }
    // Once status_ holds a refusal, this and every other writer does nothing, so the first refusal
    // is the one kept. An in-range value is appended directly, and only an out-of-range value goes
    // through AppendChecked to get a worded error. A non-empty `where` relabels that error with
    // its place, for example "NUM_SCALE 5".
    void Checked(int64_t value, int count, int64_t low, int64_t high, std::string_view field,
                 std::string_view where = {}) {
        if (!status_)
            return;
        if (value >= low && value <= high) {
            AppendIntLE(out_, value, count);
            return;
        }
        status_ = AppendChecked(out_, value, count, low, high, field); // the refusal, worded once
        if (!status_ && !where.empty())
            Fail(Error(status_.error()), where);
    }
    // A label or bar-code format number: 0 is written as 1.
    void FormatNumber(int64_t value, int count, std::string_view field) {
        Unsigned(value == 0 ? 1 : value, count, field);
    }
    // Writes with no range check, for values the caller knows fit, such as lengths and reserved
    // zeros.
    void Fixed(int64_t value, int count) {
        if (status_)
            AppendIntLE(out_, value, count);
    }
    void Text(std::string_view text, int count, std::string_view field) {
        if (status_)
            status_ = AppendPaddedText(out_, text, count, field);
    }
    void Raw(std::string_view bytes) {
        if (status_)
            out_ += bytes;
    }
    void Fail(Error error, std::string_view where = {}) {
        if (!where.empty())
            error.where = std::string(where);
        status_ = std::move(error);
    }
    bool ok() const { return status_.ok(); }
    std::string &bytes() { return out_; }
    const Status &status() const { return status_; }
    // Moves the bytes out of the buffer, so the builder's bytes are gone afterwards.
    Result<std::string> Finish() {
        if (!status_)
            return status_.error();
        return std::move(out_);
    }

private:
    std::string own_;
    std::string &out_;
    Status status_;
};

// `reason`: the file's own sentence (kProductsTruncated ... kSummaryTruncated).
Error Truncated(size_t offset, Reason reason) {
    // The field is left empty, and `offset` is the record-relative position where the data ran
    // out.
    return Error{ErrorCode::kTruncated, {}, 0, offset, reason};
}

Error InvalidDate(std::string_view field, size_t offset) {
    return Error{ErrorCode::kInvalidDate, std::string(field),  0, offset,
                 Reason::kNotADate,       {std::string(field)}};
}

bool IsLeap(int y) {
    // Gregorian rule: 2000 and 2024 are leap years, and 2100 and 2023 are not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool ValidDate(int y, int m, int d, int h, int mi, int s) {
    // The month indexes kDays from 1, and the year only matters for February: 2024-02-29 passes,
    // 2023-02-29 fails. The month is checked before it indexes the table, so month 0 or 13 never
    // reads outside it.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1)
        return false;
    int last = kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
    return d <= last && h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
}

// A ScaleText field: zero bytes stand for 00 00 0D; anything malformed is refused.
std::string_view CheckedScaleText(RecordBuilder &b, const std::string &text, std::string_view field) {
    // The bytes to write are returned even after a refusal, so the caller's length sum still
    // works. Validation runs only while the builder is ok, so an earlier refusal is not replaced.
    static const std::string kEmptyText = EmptyScaleText();
    std::string_view bytes = text.empty() ? std::string_view(kEmptyText) : std::string_view(text);
    if (b.ok()) {
        if (auto valid = ValidateScaleText(bytes); !valid) {
            Error e = valid.error();
            e.field = std::string(field);
            e.ofField = true;
            b.Fail(std::move(e));
        }
    }
    return bytes;
}

// Reads a ScaleText field of a record at `pos`; errors carry the absolute offset.
Result<TextAt> ScaleTextField(std::string_view bytes, size_t pos, std::string_view field) {
    // ParseScaleTextAt gives the offset just past the text. A failure is relabelled with the
    // record's field name and marked as belonging to a field.
    auto text = ParseScaleTextAt(bytes, pos);
    if (!text) {
        Error e = text.error();
        e.field = std::string(field);
        e.ofField = true;
        return e;
    }
    return text;
}

} // namespace

const char *ScaleFileName(ScaleFileType type) {
    switch (type) {
    case ScaleFileType::kProducts:
        return "products.dat";
    case ScaleFileType::kFormats:
        return "format.dat";
    case ScaleFileType::kBarcodes:
        return "barcode.dat";
    case ScaleFileType::kLogos:
        return "logo.dat";
    case ScaleFileType::kTexts:
        return "text.dat";
    case ScaleFileType::kKeyboard:
        return "keyboard.dat";
    case ScaleFileType::kSummary:
        return "summary.dat";
    }
    // Reached only for a value outside the enumeration; it gives the empty name.
    return "";
}

Result<uint64_t> ShelfLifeMinutes(int64_t days, int64_t hours, int64_t minutes) {
    // Each part must fit a 2-byte field (0 to 65535), and the first part out of range is refused
    // in AppendChecked's wording. For example, 1 day, 2 hours and 30 minutes give 30 + 120 + 1440
    // = 1590 minutes.
    const std::pair<int64_t, const char *> parts[] = {
        {days, "UPTIMEDAY"}, {hours, "UPTIMEHOUR"}, {minutes, "UPTIMEMIN"}};
    for (const auto &[value, field] : parts) {
        if (value >= 0 && value <= 0xFFFF)
            continue;
        std::string ignored;
        return AppendChecked(ignored, value, 2, 0, 0xFFFF, field).error(); // the refusal, worded once
    }
    return uint64_t(minutes) + 60 * uint64_t(hours) + 1440 * uint64_t(days);
}

ShelfLife SplitShelfLife(uint64_t minutes) {
    // Splits minutes into days, hours and minutes: 1590 gives 1 day, 150 → 2 hours, and 30
    // minutes. The split need not match the parts that were joined, because 25 hours come back as
    // 1 day and 1 hour.
    return ShelfLife{minutes / 1440, int((minutes % 1440) / 60), int((minutes % 1440) % 60)};
}

// --- products.dat ---

Result<std::string> Encode(const ProductRecord &r) {
    std::string bytes;
    if (Status s = EncodeInto(r, bytes); !s)
        return s.error();
    return bytes;
}

namespace {

// Field by field, each check in the record's order: finds and words the first refusal (and writes the
// same bytes as the direct path below when there is none).
Status EncodeProductFieldByField(const ProductRecord &r, std::string &out) {
    // The builder clears `out`, so any bytes left by the direct path are dropped.
    RecordBuilder b(out);
    b.Unsigned(r.pluNum, 4, "PLU_NUM");
    const std::string_view name = CheckedScaleText(b, r.name, "PLU_NAME_SCALE");
    const std::string_view contents = CheckedScaleText(b, r.contents, "PLU_CONT_SCALE");
    const std::string_view advert = CheckedScaleText(b, r.advert, "ADVERT_SCALE");
    // The length field counts every byte after the number and itself: 37 fixed bytes, the three
    // texts and the checksum byte.
    size_t length = 38 + name.size() + contents.size() + advert.size();
    if (b.ok())
        out.reserve(length);
    // A 2-byte length cannot hold more than 0xFFFF.
    if (b.ok() && length > 0xFFFF) {
        b.Fail(Error{ErrorCode::kRecordTooLong,
                     "PLU_NAME_SCALE",
                     int64_t(length),
                     0,
                     Reason::kProductTooLong,
                     {std::to_string(length)}});
    }
    // Fixed writes nothing once the builder has failed, so a length refusal needs no guard here.
    b.Fixed(int64_t(length), 2);
    b.Unsigned(r.pluStat, 2, "PLU_STAT");
    b.FormatNumber(r.labelFormat, 1, "LABEL_FMT");
    b.FormatNumber(r.barcodeFormat, 1, "BAR_FMT");
    b.Unsigned(r.barcodePrefix, 1, "BAR_PR");
    b.Unsigned(r.price, 4, "PLU_PRICE");
    b.Unsigned(r.tare, 4, "PACK_WEIG");
    b.Unsigned(r.code, 4, "CODE_NUM");
    // No sale date is written as six zero bytes, and DecodeProduct reads six zeros back as no
    // date.
    if (!r.saleDate) {
        b.Fixed(0, 6);
    } else {
        const SaleDate &d = *r.saleDate;
        if (b.ok() && (d.year < 2000 || d.year > 2099 ||
                       !ValidDate(d.year, d.month, d.day, d.hour, d.minute, d.second))) {
            b.Fail(Error{ErrorCode::kInvalidDate, "DAT_SALE", d.year, 0, Reason::kSaleDate});
        }
        // The year is stored as its last two digits: 2024 becomes 24.
        for (int v : {d.year % 100, d.month, d.day, d.hour, d.minute, d.second})
            b.Fixed(v, 1);
    }
    // The value is clamped to 2^48 so that the conversion to int64_t cannot wrap. 2^48 is one past
    // the largest 6-byte value, so any larger value is still refused.
    b.Unsigned(int64_t(std::min<uint64_t>(r.shelfLifeMinutes, uint64_t(1) << 48)), 6, "UPTIME");
    b.Text(r.sertCode, 4, "SERT_CODE");
    b.Unsigned(r.mainGroup, 2, "MAIN_GROUP");
    b.Fixed(0, 2);
    b.Raw(name);
    b.Raw(contents);
    b.Raw(advert);
    if (b.ok()) {
        // The checksum is the sum of every byte before it, modulo 256: bytes summing to 0x1234
        // give 0x34.
        unsigned sum = 0;
        for (char c : b.bytes())
            sum += uint8_t(c);
        b.Fixed(sum % 256, 1);
    }
    return b.status();
}

// Stores `count` bytes of a value known to be 0 or more, little-endian.
inline char *StoreLE(char *at, uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
        at[i] = char(uint8_t(value >> (8 * i)));
    return at + count;
}

// Whether `text` is a whole well-formed ScaleText (the empty text counts as 00 00 0D): the checks of
// ValidateScaleText without wording a refusal, for the record that passes them all.
bool WellFormedScaleText(std::string_view text) {
    // Walks the lines of the text. Each line is a byte, a length byte n, n more bytes and then a
    // separator. A kTextEnd separator must be the text's last byte, a kLineFollows separator
    // starts another line, and any other separator is refused. For example, in three bytes whose
    // second byte is 0, the separator sits at 0 + 2 + 0 = 2 and must be kTextEnd.
    if (text.empty())
        return true;
    if (text.size() > kMaxScaleTextBytes)
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
    const size_t size = text.size();
    size_t at = 0;
    for (;;) {
        if (size - at < 2)
            return false;
        const size_t separator = at + 2 + bytes[at + 1];
        if (separator >= size)
            return false;
        at = separator + 1;
        if (bytes[separator] == kTextEnd)
            return at == size;
        if (bytes[separator] != kLineFollows)
            return false;
    }
}

// The sum of the bytes from `begin` to `end`, modulo 256: eight bytes a step, each byte adding into its
// own lane of a word without carrying into the next.
uint8_t ByteSum(const char *begin, const char *end) {
    // The low seven bits of each lane are added without carrying across lanes, and the top bits
    // are combined by XOR. This drops the carry out of bit 7, which is worth 256 and so nothing
    // modulo 256. For example, a lane holding 0xFF plus 0x02 becomes (0x7F + 0x02) ^ 0x80 = 0x01,
    // which is 257 mod 256.
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t lanes = 0;
    const char *p = begin;
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        lanes = ((lanes & kLow7) + (word & kLow7)) ^ ((lanes ^ word) & kHigh);
    }
    uint8_t sum = 0;
    // Folds the eight lane sums into one byte before the leftover tail bytes are added.
    for (int i = 0; i < 8; ++i)
        sum = uint8_t(sum + uint8_t(lanes >> (8 * i)));
    for (; p != end; ++p)
        sum = uint8_t(sum + uint8_t(*p));
    return sum;
}

bool InByte(int32_t v) {
    return v >= 0 && v <= 0xFF;
}

bool InWord(int32_t v) {
    return v >= 0 && v <= 0xFFFF;
}

// The record written by direct stores into `out`, sized once, when every field fits; false (with
// `out` left in any state) when something would be refused.
bool EncodeProductDirect(const ProductRecord &r, std::string &out) {
    // These range checks stand in for the builder's refusals. Any failure hands the record to the
    // field-by-field path, which finds and words the refusal.
    if (r.pluNum < 0 || !InWord(r.pluStat) || !InByte(r.labelFormat) || !InByte(r.barcodeFormat) ||
        !InByte(r.barcodePrefix) || r.price < 0 || r.tare < 0 || r.code < 0 || !InWord(r.mainGroup) ||
        r.shelfLifeMinutes >= (uint64_t(1) << 48))
        return false;
    if (r.saleDate) {
        const SaleDate &d = *r.saleDate;
        if (d.year < 2000 || d.year > 2099 || !ValidDate(d.year, d.month, d.day, d.hour, d.minute, d.second))
            return false;
    }
    // SERT_CODE: code-page bytes, as AppendPaddedText makes them (ASCII stands for itself).
    std::string_view sert = r.sertCode;
    std::string converted;
    // Conversion runs only when a byte at or above 0x80 is present. A conversion that would need
    // '?' declines, so that the slow path can refuse it with wording.
    for (char c : sert) {
        if (uint8_t(c) >= 0x80) {
            bool lossless = true;
            converted = codepage::Utf8ToBytes(sert, '?', &lossless);
            if (!lossless)
                return false;
            sert = converted;
            break;
        }
    }
    static const std::string kEmptyText = EmptyScaleText();
    const std::string_view texts[] = {
        r.name.empty() ? std::string_view(kEmptyText) : std::string_view(r.name),
        r.contents.empty() ? std::string_view(kEmptyText) : std::string_view(r.contents),
        r.advert.empty() ? std::string_view(kEmptyText) : std::string_view(r.advert)};
    size_t textBytes = 0;
    for (const std::string_view text : texts) {
        if (!WellFormedScaleText(text))
            return false;
        textBytes += text.size();
    }
    const size_t length = 38 + textBytes;
    if (length > 0xFFFF)
        return false;

    // The buffer is sized to the fixed bytes, the texts and the checksum, and every byte of it is
    // stored below.
    out.resize(kProductFixedBytes + textBytes + 1);
    char *at = out.data();
    at = StoreLE(at, uint32_t(r.pluNum), 4);
    at = StoreLE(at, length, 2);
    at = StoreLE(at, uint32_t(r.pluStat), 2);
    at = StoreLE(at, r.labelFormat == 0 ? 1 : uint32_t(r.labelFormat), 1);
    at = StoreLE(at, r.barcodeFormat == 0 ? 1 : uint32_t(r.barcodeFormat), 1);
    at = StoreLE(at, uint32_t(r.barcodePrefix), 1);
    at = StoreLE(at, uint32_t(r.price), 4);
    at = StoreLE(at, uint32_t(r.tare), 4);
    at = StoreLE(at, uint32_t(r.code), 4);
    if (r.saleDate) {
        const SaleDate &d = *r.saleDate;
        for (int v : {d.year % 100, d.month, d.day, d.hour, d.minute, d.second})
            *at++ = char(uint8_t(v));
    } else {
        at = StoreLE(at, 0, 6);
    }
    at = StoreLE(at, r.shelfLifeMinutes, 6);
    // Padded on the left with blanks to 4 characters, then cut to 4.
    const size_t sertBlanks = sert.size() < 4 ? 4 - sert.size() : 0;
    // For example, "AB" becomes two blanks followed by "AB", and "ABCDE" becomes "ABCD".
    for (size_t i = 0; i < 4; ++i)
        *at++ = i < sertBlanks ? ' ' : sert[i - sertBlanks];
    at = StoreLE(at, uint32_t(r.mainGroup), 2);
    at = StoreLE(at, 0, 2);
    // The texts follow the fixed fields unchanged, and the byte after them is the checksum of
    // everything before it.
    for (const std::string_view text : texts) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
    *at = char(ByteSum(out.data(), at));
    return true;
}

} // namespace

Status EncodeInto(const ProductRecord &r, std::string &out) {
    // The direct path is tried first. If it declines, the builder clears `out` and rebuilds the
    // record from scratch.
    if (EncodeProductDirect(r, out))
        return {};
    return EncodeProductFieldByField(r, out);
}

// The stored length field is skipped, not compared. The record's size is the end of the third text
// plus the checksum byte, which is counted but not read.
Result<Decoded<ProductRecord>> DecodeProduct(std::string_view bytes) {
    ByteReader in(bytes);
    if (!in.has(kProductFixedBytes))
        return Truncated(0, Reason::kProductsTruncated);
    Decoded<ProductRecord> d;
    ProductRecord &r = d.record;
    r.pluNum = in.Signed32();
    in.Skip(2);
    r.pluStat = int32_t(in.Unsigned(2));
    r.labelFormat = int32_t(in.Unsigned(1));
    r.barcodeFormat = int32_t(in.Unsigned(1));
    r.barcodePrefix = int32_t(in.Unsigned(1));
    r.price = in.Signed32();
    r.tare = in.Signed32();
    r.code = in.Signed32();
    // The date's position is kept so that an invalid date's error points at it.
    size_t datePos = in.pos();
    int date[6];
    bool anyDate = false;
    for (int &v : date) {
        v = int(in.Unsigned(1));
        anyDate = anyDate || v != 0;
    }
    // Six zero bytes mean no date. Otherwise the first byte is the year after 2000, and the whole
    // date must be valid.
    if (anyDate) {
        SaleDate sd{2000 + date[0], date[1], date[2], date[3], date[4], date[5]};
        if (!ValidDate(sd.year, sd.month, sd.day, sd.hour, sd.minute, sd.second))
            return InvalidDate("DAT_SALE", datePos);
        r.saleDate = sd;
    }
    r.shelfLifeMinutes = in.Unsigned(6);
    // The four certification-code bytes are code-page characters, turned into UTF-8.
    r.sertCode = codepage::BytesToUtf8(in.Bytes(4));
    r.mainGroup = int32_t(in.Unsigned(2));
    in.Skip(2);
    size_t pos = in.pos();
    for (auto [target, field] :
         {std::pair{&r.name, "PLU_NAME_SCALE"}, std::pair{&r.contents, "PLU_CONT_SCALE"},
          std::pair{&r.advert, "ADVERT_SCALE"}}) {
        auto text = ScaleTextField(bytes, pos, field);
        if (!text)
            return text.error();
        // Each text is stored with its framing bytes, exactly as they appear in the file.
        target->assign(bytes.substr(pos, text->end - pos));
        pos = text->end;
    }
    // The checksum byte after the last text must be present.
    if (pos >= bytes.size())
        return Truncated(0, Reason::kProductsTruncated);
    d.size = pos + 1; // the checksum
    return d;
}

// --- format.dat ---

Result<std::string> Encode(const FormatRecord &r) {
    RecordBuilder b;
    b.FormatNumber(r.number, 4, "NUM");
    // The length field counts the record's bytes after the 4-byte number and the 2-byte length.
    b.Fixed(int64_t(kFormatRecordBytes) - 6, 2);
    b.Fixed(0, 2);
    for (size_t k = 0; k < kSlotCount; ++k) {
        const LabelSlot &s = r.slots[k];
        std::string where = "NUM_SCALE " + std::to_string(k + kFirstSlot);
        b.Checked(s.x, 1, 0, 255, "X", where);
        b.Checked(s.y, 1, 0, 255, "Y", where);
        b.Checked(s.h, 1, 0, 255, "h", where);
        b.Checked(s.l, 1, 0, 255, "l", where);
        // PARAM alone also accepts -1 and -2. On decoding, CertificationMarkParam maps the stored
        // bytes 0xFF and 0xFE back to -1 and -2.
        b.Checked(s.param, 1, -2, 255, "PARAM", where);
        b.Checked(s.status, 1, 0, 255, "STATUS_ID", where);
    }
    return b.Finish();
}

Result<Decoded<FormatRecord>> DecodeFormat(std::string_view bytes) {
    ByteReader in(bytes);
    if (!in.has(kFormatRecordBytes))
        return Truncated(0, Reason::kFormatsTruncated);
    Decoded<FormatRecord> d{{}, kFormatRecordBytes};
    d.record.number = in.Signed32();
    // Skips the length field and two reserved bytes.
    in.Skip(4);
    for (LabelSlot &s : d.record.slots) {
        for (int32_t *v : {&s.x, &s.y, &s.h, &s.l, &s.param, &s.status})
            *v = int32_t(in.Unsigned(1));
    }
    return d;
}

std::optional<size_t> SlotIndexOf(int numScale) {
    // kFirstSlot maps to index 0. A number outside kFirstSlot to kLastSlot has no slot.
    if (numScale < kFirstSlot || numScale > kLastSlot)
        return std::nullopt;
    return size_t(numScale - kFirstSlot);
}

int32_t CertificationMarkParam(int32_t paramByte) {
    return paramByte == 0xFF ? -1 : paramByte == 0xFE ? -2 : paramByte;
}

// --- text.dat ---

Result<std::string> Encode(const TextRecord &r) {
    RecordBuilder b;
    // As with every format number, label 0 is written as 1.
    b.FormatNumber(r.labelNumber, 2, "NUM");
    b.Unsigned(r.textNumber, 2, "NUM_TEXT");
    const std::string_view text = CheckedScaleText(b, r.scaleText, "TEXT_SCALE");
    b.Fixed(int64_t(text.size()), 2); // a valid text is at most 65535 bytes
    b.Raw(text);
    return b.Finish();
}

Result<Decoded<TextRecord>> DecodeText(std::string_view bytes) {
    ByteReader in(bytes);
    if (!in.has(6))
        return Truncated(0, Reason::kTextsTruncated);
    Decoded<TextRecord> d;
    d.record.labelNumber = int32_t(in.Unsigned(2));
    d.record.textNumber = int32_t(in.Unsigned(2));
    in.Skip(2);
    auto text = ScaleTextField(bytes, in.pos(), "TEXT_SCALE");
    if (!text)
        return text.error();
    d.record.scaleText.assign(bytes.substr(in.pos(), text->end - in.pos()));
    // The record ends where its text ends; there is no checksum.
    d.size = text->end;
    return d;
}

// --- barcode.dat ---

Result<std::string> Encode(const BarcodeRecord &r) {
    RecordBuilder b;
    b.FormatNumber(r.number, 4, "NUM");
    b.Fixed(int64_t(kBarcodeRecordBytes) - 6, 2);
    for (int p = 1; p <= kBarcodePositions; ++p)
        b.Text(r.positions[size_t(p - 1)], 2, std::to_string(p) + "a/" + std::to_string(p) + "b");
    return b.Finish();
}

std::pair<std::string, std::string> SplitBarcodePosition(std::string_view position) {
    // Steps over one byte and then over any UTF-8 continuation bytes (10xxxxxx), so each half is
    // one whole character. "AБC" splits into "A" and "Б" and drops the rest, and an empty position
    // gives two empty halves.
    auto next = [&position](size_t from) {
        size_t end = from;
        if (end < position.size())
            ++end;
        while (end < position.size() && (uint8_t(position[end]) & 0xC0) == 0x80)
            ++end;
        return end;
    };
    size_t first = next(0);
    size_t second = next(first);
    return {std::string(position.substr(0, first)), std::string(position.substr(first, second - first))};
}

Result<Decoded<BarcodeRecord>> DecodeBarcode(std::string_view bytes) {
    ByteReader in(bytes);
    if (!in.has(kBarcodeRecordBytes))
        return Truncated(0, Reason::kBarcodesTruncated);
    Decoded<BarcodeRecord> d{{}, kBarcodeRecordBytes};
    d.record.number = in.Signed32();
    in.Skip(2);
    for (auto &position : d.record.positions)
        position = codepage::BytesToUtf8(in.Bytes(2));
    return d;
}

// --- logo.dat ---

Result<std::string> Encode(const LogoRecord &r) {
    RecordBuilder b;
    b.Unsigned(r.number, 4, "NUM");
    // The dots must be exactly one logo's worth of bytes; any other size is refused with its size
    // as the value.
    if (b.ok() && r.dots.size() != kLogoDotBytes) {
        b.Fail(Error{ErrorCode::kFieldRange, "LOGO", int64_t(r.dots.size()), 0, Reason::kLogoBytes});
    }
    b.Fixed(int64_t(kLogoDotBytes), 2);
    b.Raw(r.dots);
    return b.Finish();
}

Result<Decoded<LogoRecord>> DecodeLogo(std::string_view bytes) {
    ByteReader in(bytes);
    if (!in.has(kLogoRecordBytes))
        return Truncated(0, Reason::kLogosTruncated);
    Decoded<LogoRecord> d{{}, kLogoRecordBytes};
    d.record.number = in.Signed32();
    in.Skip(2);
    d.record.dots.assign(in.Bytes(kLogoDotBytes));
    return d;
}

// --- keyboard.dat ---

Result<std::string> Encode(const KeyRecord &r) {
    RecordBuilder b;
    b.Unsigned(r.keyNumber, 4, "NO_KEY");
    b.Fixed(int64_t(kKeyRecordBytes) - 6, 2);
    b.Unsigned(r.pluNum, 4, "PLU_NUM");
    b.Unsigned(r.keyType, 1, "KEY_TYPE");
    b.Fixed(0, 1);
    return b.Finish();
}

Result<Decoded<KeyRecord>> DecodeKey(std::string_view bytes) {
    ByteReader in(bytes);
    if (!in.has(kKeyRecordBytes))
        return Truncated(0, Reason::kKeyboardTruncated);
    Decoded<KeyRecord> d{{}, kKeyRecordBytes};
    d.record.keyNumber = in.Signed32();
    in.Skip(2);
    d.record.pluNum = in.Signed32();
    // The trailing reserved byte is covered by the record size but not read.
    d.record.keyType = int32_t(in.Unsigned(1));
    return d;
}

// --- summary.dat ---

Result<Decoded<SummaryRecord>> DecodeSummary(std::string_view bytes) {
    ByteReader in(bytes);
    if (!in.has(kSummaryRecordBytes))
        return Truncated(0, Reason::kSummaryTruncated);
    Decoded<SummaryRecord> d{{}, kSummaryRecordBytes};
    SummaryRecord &r = d.record;
    r.pluNum = in.Signed32();
    // The two skipped fields are kept so that Encode can write them back unchanged.
    r.skipped1 = uint16_t(in.Unsigned(2));
    r.skipped2 = uint16_t(in.Unsigned(2));
    r.dayWeight = in.Unsigned(6);
    r.dayCount = uint16_t(in.Unsigned(2));
    r.monthWeight = in.Unsigned(6);
    r.monthCount = uint16_t(in.Unsigned(2));
    int year = int(in.Unsigned(1)), month = int(in.Unsigned(1)), day = int(in.Unsigned(1)),
        hour = int(in.Unsigned(1));
    // Four zero bytes mean no date. Minutes and seconds are not stored, so they are checked as 0.
    if (year || month || day || hour) {
        if (!ValidDate(2000 + year, month, day, hour, 0, 0))
            return InvalidDate("TRANS_DATE", 24);
        r.transDate = TotalsDate{2000 + year, month, day, hour};
    }
    return d;
}

Result<std::string> Encode(const SummaryRecord &r) {
    RecordBuilder b;
    // The PLU number is written as its 32-bit pattern, with no range check.
    b.Fixed(int64_t(uint32_t(r.pluNum)), 4);
    b.Fixed(r.skipped1, 2);
    b.Fixed(r.skipped2, 2);
    b.Unsigned(int64_t(std::min<uint64_t>(r.dayWeight, uint64_t(1) << 48)), 6, "DAY_WEIGHT");
    b.Fixed(r.dayCount, 2);
    b.Unsigned(int64_t(std::min<uint64_t>(r.monthWeight, uint64_t(1) << 48)), 6, "MONTH_WEIGHT");
    b.Fixed(r.monthCount, 2);
    if (!r.transDate) {
        b.Fixed(0, 4);
    } else {
        const TotalsDate &t = *r.transDate;
        // The year is stored as one byte counted from 2000, so 2000 to 2255 fits.
        if (b.ok() && (t.year < 2000 || t.year > 2255 || !ValidDate(t.year, t.month, t.day, t.hour, 0, 0)))
            b.Fail(Error{ErrorCode::kInvalidDate, "TRANS_DATE", t.year, 0, Reason::kTotalsDate});
        for (int v : {t.year - 2000, t.month, t.day, t.hour})
            b.Fixed(v, 1);
    }
    return b.Finish();
}

} // namespace scalefiles
