/*
 * Reads a dBase table from a file on disk or from bytes in memory, and hands out its records field
 * by field as raw bytes or as UTF-8 text. Open and Parse both fill the same views, bytes_ and
 * memo_, and then run ParseHeld. ParseHeld checks the header and the field list and sets the
 * record count, the lengths, the memo block size and the code page. With a file only the header
 * stays in memory, and Record reads whole records through a window buffer when asked; with Parse
 * the whole table stays in heldBytes_. Raw, IsDeleted and Text all go through Record, and Text
 * also goes through Memo for memo fields, so each of them depends on a successful Open or Parse.
 */
#include "dbfReader.h"

#include "codepage/codepage.h"
#include "codepage/cp866.h"
#include "core/unitDataServices.h"
#include "core/unitMainDataTexts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace imports {

namespace {

// Reads four bytes at `at` as a little-endian unsigned number; the caller must make sure that at+3
// lies inside b. For example, the bytes 10 27 00 00 (hex) give 10000.
uint32_t Le32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
// The same for two bytes: 00 02 (hex) gives 512.
uint16_t Le16(std::string_view b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// True when the lengths are equal and the bytes match with ASCII a–z taken as A–Z; any other byte,
// a non-ASCII letter included, must match exactly.
bool AsciiEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
}

// Drops trailing blanks and NUL bytes, since fields are padded with either; a field made only of
// padding becomes empty.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}
// Also drops leading blanks, but not leading NULs, for right-aligned numeric fields: "  12.50  "
// becomes "12.50".
std::string_view Trim(std::string_view s) {
    s = TrimRight(s);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

} // namespace

// Any byte not listed here, 0 included, gives kUnknown, and ParseHeld then puts the chosen page in
// its place.
CodePage CodePageOfDriver(uint8_t driver) {
    switch (driver) {
    case 0x26: // DOS Russian
    case 0x65: // Russian MS-DOS
        return CodePage::kDos866;
    case 0xC9: // Russian Windows
        return CodePage::kWindows1251;
    default:
        return CodePage::kUnknown;
    }
}

// Only DOS 866 has its own decoder; Windows-1251 and kUnknown both go through
// codepage::BytesToUtf8.
std::string DecodeText(std::string_view bytes, CodePage page) {
    return page == CodePage::kDos866 ? codepage::cp866::BytesToUtf8(bytes) : codepage::BytesToUtf8(bytes);
}

// Looks the id up in the table set with SetTexts, or else in one built-in table shared by every
// DbfTable, and fills `value` into the text only when it is not empty.
std::string DbfTable::Reason(std::string_view id, std::string_view value) const {
    static const core::BuiltInTexts kBuiltIn;
    const std::string text = (texts_ ? *texts_ : static_cast<const core::TextLookup &>(kBuiltIn)).Text(id);
    return value.empty() ? text : core::FillIn(text, {value});
}

namespace {

// Why a file could not be read, in the table's words; the system's own text behind an unreadable one.
std::string ReadReason(files::ReadError error, const std::string &systemReason, const std::string &path,
                       const std::function<std::string(std::string_view, std::string_view)> &reason) {
    // The missing, non-regular and too-large cases put the path in front. The unreadable case adds
    // no path itself, so a caller that wants one puts it into systemReason, as the ReadAt failure
    // in Open does.
    switch (error) {
    case files::ReadError::kMissing:
        return path + ": " + reason("strDBF_MISSING", {});
    case files::ReadError::kNotRegular:
        return path + ": " + reason("strDBF_NOT_REGULAR", {});
    case files::ReadError::kTooLarge:
        return path + ": " + reason("strDBF_TOO_LARGE", std::to_string(kMaxDbfBytes));
    default:
        return reason("strDBF_UNREADABLE", {}) + systemReason;
    }
}

} // namespace

// Nothing in the table changes until the file is open and its header is read, so an early failure
// leaves a table opened before this call as it was. After that the new state is swapped in and
// checked by ParseHeld against the size of the whole file.
bool DbfTable::Open(const std::string &path, std::string &error) {
    // Binds Reason to this table so that the free function ReadReason uses this table's message
    // texts.
    const auto reason = [this](std::string_view id, std::string_view value) { return Reason(id, value); };
    auto file = std::make_unique<files::RegularFile>();
    std::string why;
    if (const files::ReadError e = file->Open(path, kMaxDbfBytes, why); e != files::ReadError::kNone) {
        error = ReadReason(e, why, path, reason);
        return false;
    }
    // The header: its length is a 16-bit number, so the first 64 KiB hold it.
    std::string header(size_t(std::min<int64_t>(file->Size(), 65536)), '\0');
    // ReadAt gives the count of bytes read, or a negative number on failure; in that case the code
    // takes the system's reason from errno.
    const int64_t got = file->ReadAt(0, header.data(), header.size());
    if (got < 0) {
        error = ReadReason(files::ReadError::kUnreadable, path + ": " + std::strerror(errno), path, reason);
        return false;
    }
    // A short read leaves a shorter header, and ParseHeld then rejects any header length beyond
    // what was read.
    header.resize(size_t(got));
    // The memo file beside the table: same name, extension .dbt in either case.
    files::WholeFile memo;
    // The extension is cut only when the last dot comes after the last slash: "/data/goods.dbf"
    // gives "/data/goods", while "/data.old/goods" is kept whole and gets ".dbt" appended.
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    // The lower-case name is tried first, and the first file that reads wins. If neither reads,
    // memo stays empty, and any memo field with a non-zero block then gives no text.
    for (const char *ext : {".dbt", ".DBT"}) {
        files::WholeFile m = files::ReadRegularFileOnce(stem + ext, kMaxDbfBytes);
        if (m.ok()) {
            memo = std::move(m);
            break;
        }
    }
    // From here the table switches to the new file: bytes_ views only the header, heldMemo_ gives
    // back its memory, and fileMemo_ takes over the buffer of the memo bytes that memo_ views.
    heldBytes_ = std::move(header);
    heldMemo_.clear(), heldMemo_.shrink_to_fit();
    bytes_ = heldBytes_, memo_ = memo.bytes();
    fileMemo_ = std::move(memo.data);
    // Taken before file moves into file_; ParseHeld needs the size of the whole file because
    // bytes_ holds only the header.
    const size_t fileSize = size_t(file->Size());
    file_ = std::move(file);
    // The window still holds records of the previous table, so it is emptied and its range set to
    // none.
    window_.clear(), window_.shrink_to_fit();
    windowFirst_ = windowCount_ = 0;
    // On failure file_ is dropped so that Record cannot read from a file whose header was
    // rejected, and the path is put in front of the reason.
    if (!ParseHeld(fileSize, error)) {
        file_.reset();
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Dropping file_ makes Record slice bytes_ instead of reading a window, and dropping fileMemo_
// releases any memo buffer from an earlier Open.
bool DbfTable::Parse(std::string bytes, std::string memo, std::string &error) {
    file_.reset(), fileMemo_.reset();
    heldBytes_ = std::move(bytes), heldMemo_ = std::move(memo);
    bytes_ = heldBytes_, memo_ = heldMemo_;
    return ParseHeld(bytes_.size(), error);
}

// In memory, a record is the slice of bytes_ at headerLength_ + record × recordLength_, and
// ParseHeld has checked that all count_ records fit. From a file, a record outside the current
// window makes the window reload, starting at that record.
std::string_view DbfTable::Record(size_t record) const {
    if (record >= count_)
        return {};
    if (!file_)
        return bytes_.substr(headerLength_ + record * recordLength_, recordLength_);
    if (record < windowFirst_ || record >= windowFirst_ + windowCount_) {
        // About a megabyte of whole records from this one on.
        constexpr size_t kWindowBytes = 1 << 20;
        // For example, with 200-byte records a window holds 1048576 / 200 = 5242 records, or fewer
        // near the end of the table.
        const size_t records = std::min(count_ - record, std::max<size_t>(1, kWindowBytes / recordLength_));
        window_.resize(records * recordLength_);
        const int64_t got =
            file_->ReadAt(int64_t(headerLength_ + record * recordLength_), window_.data(), window_.size());
        windowFirst_ = record;
        // Only whole records count. A failed or short read that gives no whole record leaves the
        // window empty, so the next call for that record tries the file again.
        windowCount_ = got < 0 ? 0 : size_t(got) / recordLength_;
        if (windowCount_ == 0)
            return {};
    }
    // The view points into window_ and is valid only until a later call reloads the window.
    return std::string_view(window_).substr((record - windowFirst_) * recordLength_, recordLength_);
}

// fileSize is the size of the whole table: the file's size after Open, or bytes_'s own size after
// Parse. The header and the record area are measured against it.
bool DbfTable::ParseHeld(size_t fileSize, std::string &error) {
    fields_.clear();
    count_ = 0;
    const std::string_view b = bytes_;
    // 32 bytes of table header plus at least the terminator of the field list.
    if (b.size() < 33) {
        error = Reason("strDBF_SHORT");
        return false;
    }
    const uint8_t version = uint8_t(b[0]);
    // Checking the low three bits for 3 accepts versions such as 0x03 and 0x8B; 0x30 and 0x31 are
    // let in by their own value.
    if ((version & 0x07) != 0x03 && version != 0x30 && version != 0x31) {
        error = Reason("strDBF_NOT_TABLE");
        return false;
    }
    count_ = Le32(b, 4);
    headerLength_ = Le16(b, 8);
    recordLength_ = Le16(b, 10);
    driver_ = uint8_t(b[29]);
    // The header must hold at least its own 33 bytes and lie within both the bytes read and the
    // file, and a record needs room for at least its deletion byte.
    if (headerLength_ < 33 || headerLength_ > b.size() || headerLength_ > fileSize || recordLength_ < 1) {
        error = Reason("strDBF_HEADER");
        return false;
    }
    // Byte 0 of each record is the deletion flag, so the first field starts at byte 1.
    size_t offset = 1;
    size_t at = 32;
    // Field descriptors are 32 bytes each, starting at offset 32, and are read until the 0x0D
    // terminator or until a whole descriptor no longer fits in headerLength_.
    for (; at + 32 <= headerLength_ && b[at] != '\x0D'; at += 32) {
        DbfField f;
        const std::string_view name = b.substr(at, 11);
        // A name has up to 11 bytes, is cut at its first NUL and is upper-cased in ASCII.
        f.name = std::string(name.substr(0, std::min(name.find('\0'), name.size())));
        for (char &c : f.name)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
        f.type = b[at + 11];
        if (f.type >= 'a' && f.type <= 'z')
            f.type = char(f.type - 32);
        f.length = uint8_t(b[at + 16]);
        f.decimals = uint8_t(b[at + 17]);
        // For example, a C field with length byte 44 and decimals byte 1 is 44 + 256 = 300 bytes
        // long.
        if (f.type == 'C') // character fields may use the decimals byte as the high byte of the length
            f.length += f.decimals * 256, f.decimals = 0;
        f.offset = int(offset);
        offset += size_t(f.length);
        fields_.push_back(std::move(f));
    }
    // offset now points just past the last field. Two fields of lengths 10 and 20 sit at 1 and 11
    // and end at 31, so recordLength_ must be at least 31.
    if (fields_.empty() || offset > recordLength_) {
        error = Reason("strDBF_FIELDS");
        return false;
    }
    // The header ends with the field list's terminator; behind it only padding may follow (zero bytes,
    // or the 263-byte back-link of the FoxPro levels). A header length that cuts into the field list or
    // reaches into the records would shift every record.
    if (at >= headerLength_ || b[at] != '\x0D') {
        error = Reason("strDBF_HEADER");
        return false;
    }
    const std::string_view padding = b.substr(at + 1, headerLength_ - at - 1);
    // For versions 0x30 and 0x31 a tail of exactly 263 bytes is accepted whatever it holds; any
    // other tail must be all zero bytes.
    const bool foxBackLink = (version == 0x30 || version == 0x31) && padding.size() == 263;
    if (!foxBackLink && padding.find_first_not_of('\0') != std::string_view::npos) {
        error = Reason("strDBF_HEADER");
        return false;
    }
    // Every record the header counts must be in the file.
    if (count_ > (fileSize - headerLength_) / recordLength_) {
        // For example, a 1000-byte file with a 200-byte header and 100-byte records has room for 8
        // records, so a header that counts 9 ends here.
        error = Reason("strDBF_RECORDS", std::to_string(count_));
        return false;
    }
    // Memo settings are taken only when the table has a memo field, and only once, however many
    // memo fields there are.
    for (const DbfField &f : fields_) {
        if (f.type != 'M')
            continue;
        if (memo_.empty())
            break; // no memo file: a memo field with a block number reads as unreadable
        // The block size is read at offset 20, so the memo file must hold at least its first 32
        // bytes.
        if (memo_.size() < 32) {
            error = Reason("strDBF_MEMO");
            return false;
        }
        const uint16_t block = Le16(memo_, 20);
        // The block size from offset 20 is used only for version 0x8B, and only if it is between
        // 64 and 32768; in every other case a block is 512 bytes.
        memoBlock_ = block >= 64 && block <= 32768 && version == 0x8B ? block : 512;
        memoLevel4_ = version == 0x8B;
        break;
    }
    // A code page named by the driver byte wins; otherwise the page from SetCodePage is used,
    // which may still be kUnknown.
    page_ = CodePageOfDriver(driver_);
    if (page_ == CodePage::kUnknown)
        page_ = chosen_;
    return true;
}

// Fields are searched in header order, and the first name that matches with ASCII case ignored is
// returned.
int DbfTable::FieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (AsciiEqual(fields_[i].name, name))
            return int(i);
    return -1;
}

// A record that cannot be read counts as not deleted.
bool DbfTable::IsDeleted(size_t record) const {
    const std::string_view r = Record(record);
    return !r.empty() && r[0] == '*';
}

// A bad index or a record that cannot be read gives an empty view; a view taken from a file record
// is valid only as long as the window that holds it.
std::string_view DbfTable::Raw(size_t record, int field) const {
    if (record >= count_ || field < 0 || field >= int(fields_.size()))
        return {};
    const DbfField &f = fields_[size_t(field)];
    return Record(record).substr(size_t(f.offset), size_t(f.length));
}

// The pointer is either 4 binary little-endian bytes or ASCII decimal digits padded with blanks.
// Block 0 gives an empty text. A non-digit, a block outside the memo file or a broken length
// header gives none.
std::optional<std::string> DbfTable::Memo(std::string_view pointer) const {
    uint64_t block = 0;
    if (pointer.size() == 4) {
        block = Le32(pointer, 0);
    } else {
        // Trim also drops trailing NULs, so "      12" and "12" followed by NULs both give block
        // 12, and a field of only blanks gives block 0.
        for (char c : Trim(pointer)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            block = block * 10 + uint64_t(c - '0');
            // Stops before the number can overflow: a block number above the memo file's byte size
            // lies outside the file whatever the block size.
            if (block > memo_.size())
                return std::nullopt;
        }
    }
    // Zero means no memo, and gives an empty text even when there is no memo file.
    if (block == 0)
        return std::string();
    // The block must begin inside the memo file.
    if (memo_.empty() || block > (memo_.size() - 1) / memoBlock_)
        return std::nullopt;
    // For example, with 512-byte blocks and a 2048-byte memo file, 2047 / 512 = 3, so only blocks
    // 1 to 3 begin inside the file.
    const std::string_view m = memo_;
    const size_t at = size_t(block) * memoBlock_;
    // A block with this 8-byte header has a 4-byte length that counts the header itself, so a
    // length of 20 gives 12 bytes of text.
    if (at + 8 <= m.size() && uint8_t(m[at]) == 0xFF && uint8_t(m[at + 1]) == 0xFF && m[at + 2] == 0x08 &&
        m[at + 3] == 0) {
        const uint32_t length = Le32(m, at + 4);
        // A length under 8, or text that would run past the memo file, gives none; the test is
        // written so that neither side can overflow.
        if (length < 8 || length - 8 > m.size() - at - 8)
            return std::nullopt;
        return std::string(m.substr(at + 8, length - 8));
    }
    // For a table whose version sets memoLevel4_, a block without that header gives no text.
    if (memoLevel4_)
        return std::nullopt;
    // Level III: the text runs to the end-of-text byte.
    const size_t end = m.find('\x1A', at);
    return std::string(m.substr(at, end == std::string_view::npos ? m.size() - at : end - at));
}

// A record that cannot be read gives none rather than an empty text, so a caller can tell the two
// apart.
std::optional<std::string> DbfTable::Text(size_t record, int field) const {
    if (record >= count_ || field < 0 || field >= int(fields_.size()) || Record(record).empty())
        return std::nullopt;
    const std::string_view raw = Raw(record, field);
    // Character and memo texts keep their leading blanks; every other type is trimmed on both
    // sides.
    switch (fields_[size_t(field)].type) {
    case 'C':
        return DecodeText(TrimRight(raw), page_);
    case 'M': {
        std::optional<std::string> memo = Memo(raw);
        if (!memo)
            return std::nullopt;
        return DecodeText(TrimRight(*memo), page_);
    }
    default:
        // Numbers, dates and letters are ASCII in a sound file; any other byte (a text kept in a field
        // of another kind, a binary field) still comes out as UTF-8 of the code page.
        return DecodeText(Trim(raw), page_);
    }
}

} // namespace imports
