/*
 * Writes and reads the reader's reply format. In the reader, the Put functions append records,
 * each tagged by one letter, to a string. In the program, ParseReply walks a whole reply with a
 * Cursor that checks every length and count against the bytes left before using it, so no record
 * reads past the end or allocates beyond what the reply holds. Numbers are written one byte at a
 * time, low byte first, so the format does not depend on either process's byte order.
 */
#include "accessRows.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace imports {

namespace {

// Low byte first: 0x01020304 becomes the bytes 04 03 02 01, whatever the host's order.
void PutU32(std::string &out, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        out += char((n >> (8 * i)) & 0xFF);
}

void PutU64(std::string &out, uint64_t n) {
    for (int i = 0; i < 8; ++i)
        out += char((n >> (8 * i)) & 0xFF);
}

// The length goes first so the reader of the reply knows where the bytes end, even when they
// contain zero bytes.
void PutString(std::string &out, std::string_view s) {
    PutU32(out, uint32_t(s.size()));
    out += s;
}

void PutStrings(std::string &out, const std::vector<std::string> &names) {
    PutU32(out, uint32_t(names.size()));
    for (const std::string &n : names)
        PutString(out, n);
}

// A read position over the reply. Every read either takes all it needs and moves past it, or
// returns false and leaves the position where it was.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : rest_(bytes) {}
    bool AtEnd() const { return rest_.empty(); }
    size_t Left() const { return rest_.size(); }
    bool Byte(uint8_t &b) {
        if (rest_.empty())
            return false;
        b = uint8_t(rest_[0]);
        rest_.remove_prefix(1);
        return true;
    }
    bool U32(uint32_t &n) {
        uint64_t v = 0;
        if (!Little(4, v))
            return false;
        n = uint32_t(v);
        return true;
    }
    bool U64(uint64_t &n) { return Little(8, n); }
    // The length is checked against the bytes left before anything is copied, so a forged length
    // cannot reach beyond the reply.
    bool Bytes(std::string &s) {
        uint32_t n = 0;
        if (!U32(n) || n > rest_.size())
            return false;
        s.assign(rest_.substr(0, n));
        rest_.remove_prefix(n);
        return true;
    }
    // A count of items that take at least `least` bytes each: never more than the bytes left allow.
    bool Count(uint32_t &n, size_t least) { return U32(n) && n <= rest_.size() / least; }
    // Each string takes at least its 4-byte length, so 10 bytes left allow at most 2 names. This
    // keeps resize from allocating for a count the reply cannot hold.
    bool Strings(std::vector<std::string> &out) {
        uint32_t n = 0;
        if (!Count(n, 4))
            return false;
        out.resize(n);
        for (std::string &s : out)
            if (!Bytes(s))
                return false;
        return true;
    }

private:
    // Builds the number from the lowest byte up, the mirror of PutU32 and PutU64.
    bool Little(int size, uint64_t &n) {
        if (rest_.size() < size_t(size))
            return false;
        n = 0;
        for (int i = 0; i < size; ++i)
            n |= uint64_t(uint8_t(rest_[size_t(i)])) << (8 * i);
        rest_.remove_prefix(size_t(size));
        return true;
    }
    std::string_view rest_;
};

// Only the five value letters are accepted; any other letter makes the whole reply malformed.
bool ReadValue(Cursor &in, db::Value &v) {
    uint8_t kind = 0;
    if (!in.Byte(kind))
        return false;
    uint64_t n = 0;
    std::string s;
    switch (kind) {
    case 'N':
        v = db::Value();
        return true;
    case 'I':
        if (!in.U64(n))
            return false;
        v = db::Value(int64_t(n));
        return true;
    case 'D':
        if (!in.U64(n))
            return false;
        // bit_cast gives back exactly the bits PutRow wrote, so every double arrives unchanged.
        v = db::Value(std::bit_cast<double>(n));
        return true;
    case 'T':
        if (!in.Bytes(s))
            return false;
        v = db::Value(std::move(s));
        return true;
    case 'B':
        if (!in.Bytes(s))
            return false;
        v = db::Value::Blob(s);
        return true;
    default:
        return false;
    }
}

// Records may come in any order and may repeat. A 'C' record replaces the column names, each 'R'
// appends a row, and an 'E' record sets the failure and its names.
bool Parse(Cursor &in, ReaderReply &reply) {
    for (;;) {
        uint8_t kind = 0;
        if (!in.Byte(kind))
            return false; // cut off before its end
        uint32_t n = 0;
        switch (kind) {
        case 'C':
            if (!in.Strings(reply.columns))
                return false;
            break;
        case 'R': {
            // Every value takes at least its letter byte ('N'), so a row cannot claim more values
            // than there are bytes left.
            if (!in.Count(n, 1))
                return false;
            OldRow row(n);
            for (db::Value &v : row)
                if (!ReadValue(in, v))
                    return false;
            reply.rows.push_back(std::move(row));
            break;
        }
        case 'E': {
            uint8_t failure = 0;
            // Only failure codes 1 to kUsage are accepted; kNone (0) and unknown codes make the
            // reply malformed.
            if (!in.Byte(failure) || failure == 0 || failure > uint8_t(ReaderFailure::kUsage) ||
                !in.Strings(reply.failureNames))
                return false;
            reply.failure = ReaderFailure(failure);
            break;
        }
        case 'Z':
            // A 'Z' is accepted only when nothing follows it.
            return in.AtEnd();
        default:
            return false;
        }
    }
}

// from_chars accepts no leading blanks and no '+'. This strips them: " +12 " becomes "12". "+-3"
// keeps its '+' and a lone "+" is kept, so both are then refused as numbers.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

} // namespace

void PutColumns(std::string &out, const std::vector<std::string> &names) {
    out += 'C';
    PutStrings(out, names);
}

// The row's size goes first so Parse knows how many values to read.
void PutRow(std::string &out, const OldRow &row) {
    out += 'R';
    PutU32(out, uint32_t(row.size()));
    for (const db::Value &v : row) {
        switch (v.type()) {
        case db::ValueType::Null:
            out += 'N';
            break;
        case db::ValueType::Integer:
            out += 'I';
            // A negative integer travels as its two's-complement bits; ReadValue turns them back
            // with int64_t(n).
            PutU64(out, uint64_t(v.Int()));
            break;
        case db::ValueType::Real:
            out += 'D';
            PutU64(out, std::bit_cast<uint64_t>(v.Real()));
            break;
        case db::ValueType::Text:
            out += 'T';
            PutString(out, v.Text());
            break;
        case db::ValueType::Blob:
            out += 'B';
            PutString(out, v.Bytes());
            break;
        }
    }
}

void PutFailure(std::string &out, ReaderFailure failure, const std::vector<std::string> &names) {
    out += 'E';
    out += char(failure);
    PutStrings(out, names);
}

void PutEnd(std::string &out) {
    out += 'Z';
}

// The reply is emptied both before and after a failed parse, so a caller never sees the partial
// rows of a refused reply.
bool ParseReply(std::string_view bytes, ReaderReply &reply) {
    reply = ReaderReply{};
    Cursor in(bytes);
    if (Parse(in, reply))
        return true;
    reply = ReaderReply{};
    return false;
}

std::optional<double> AccessReal(std::string_view text) {
    text = Trimmed(text);
    double value = 0;
    // from_chars ignores the process locale, so the decimal separator is always a point.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left after the number ("12abc") is refused, and so is a value out of the double's
    // range.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<int64_t> AccessInteger(std::string_view text) {
    text = Trimmed(text);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value outside the 64-bit range, such as "9223372036854775808", gives result_out_of_range
    // and so none.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace imports
