/*
 * Implements the out-of-line parts of Value: storing text and blob bytes inside the value or in a
 * heap room it owns, the conversions between kinds, and the equality and sort order used by data
 * sets. A text converts to a number through ParseInt, then ParseReal; both trim blanks and accept
 * one leading '+'. Truncate turns any double into an int64 by clamping. CompareValues orders by
 * KindRank first, then within the kind, with texts by CompareNoCase from unocase.h.
 */
#include "value.h"

#include "unocase.h"

#include "codepage/plaintext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace db {

namespace {

// The whole trimmed text must be a decimal integer: from_chars must consume every byte, so "12x"
// and "" give none, and so does a number out of the int64 range. The '+' is stripped because
// from_chars does not accept it. Example: "  +42 " becomes "42", giving 42.
std::optional<int64_t> ParseInt(std::string_view s) {
    s = codepage::TrimBlanks(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Same rules as ParseInt, for a double; a text that reads as infinity or NaN is refused by
// isfinite.
std::optional<double> ParseReal(std::string_view s) {
    s = codepage::TrimBlanks(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// NaN gives 0; doubles at or beyond the int64 bounds clamp to min or max instead of converting.
// Otherwise truncates toward zero: -3.7 gives -3.
int64_t Truncate(double d) {
    if (std::isnan(d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

} // namespace

// The count is kept as a uint32_t, hence the 4 GB limit.
void Value::Assign(ValueType kind, std::string_view bytes) {
    if (bytes.size() > UINT32_MAX)
        throw std::length_error("A database value of more than 4 GB");
    const uint32_t count = uint32_t(bytes.size());
    const auto tag = static_cast<unsigned char>(kind);
    // The bytes may lie in this value itself (a part of its own text): moved, never copied over.
    if (Outside()) {
        char *room = Room();
        // RoomSize is the count written when the room was allocated, not the current count, so the
        // room keeps its full capacity. While a room is held it is reused even for texts of
        // kInlineBytes or fewer.
        if (count <= RoomSize(room)) { // the room of a longer text is kept for the texts that fit it
            if (count > 0)             // an empty view may have no address
                std::memmove(room + sizeof(uint32_t), bytes.data(), count);
            // Only the count in raw_ changes; the size at the room's start stays as the capacity.
            std::memcpy(raw_ + kCountAt, &count, sizeof count);
            raw_[kTag] = tag | kOutside;
            return;
        }
    } else if (count <= kInlineBytes) {
        if (count > 0)
            std::memmove(raw_, bytes.data(), count);
        raw_[kInlineSize] = static_cast<unsigned char>(count);
        raw_[kTag] = tag;
        return;
    }
    // A new room is sized exactly for these bytes, and its prefix records that size as its
    // capacity.
    char *room = static_cast<char *>(::operator new(sizeof(uint32_t) + count));
    std::memcpy(room, &count, sizeof count);
    std::memcpy(room + sizeof(uint32_t), bytes.data(), count);
    FreeHeap(); // only now: the bytes may have been in the old room
    std::memcpy(raw_, &room, sizeof room);
    std::memcpy(raw_ + kCountAt, &count, sizeof count);
    raw_[kTag] = tag | kOutside;
}

std::optional<int64_t> Value::ToInt64() const {
    switch (type()) {
    case ValueType::Integer:
        return Int();
    case ValueType::Real:
        return Truncate(Real());
    case ValueType::Text:
        // The integer parse comes first so that integer texts beyond a double's precision stay
        // exact; "3.9" then falls to ParseReal and gives 3, and "1e3" gives 1000.
        if (auto i = ParseInt(Text()))
            return i;
        if (auto d = ParseReal(Text()))
            return Truncate(*d);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

int64_t Value::AsInt64() const {
    return ToInt64().value_or(0);
}

std::optional<double> Value::ToDouble() const {
    switch (type()) {
    case ValueType::Integer:
        return double(Int());
    case ValueType::Real:
        return Real();
    case ValueType::Text:
        return ParseReal(Text());
    default:
        return std::nullopt;
    }
}

double Value::AsDouble() const {
    return ToDouble().value_or(0.0);
}

// Null gives an empty text. A real whose text does not fit the 64-byte buffer also gives an empty
// text.
std::string Value::AsText() const {
    switch (type()) {
    case ValueType::Null:
        return {};
    case ValueType::Integer:
        return std::to_string(Int());
    case ValueType::Real: {
        char buf[64];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, Real());
        return ec == std::errc() ? std::string(buf, p) : std::string();
    }
    case ValueType::Text:
    case ValueType::Blob:
        return std::string(BytesView());
    }
    return {};
}

// Gives the same result as AsText for every kind.
std::string Value::AsBytes() const {
    return AsText();
}

bool operator==(const Value &a, const Value &b) {
    if (a.IsNumber() && b.IsNumber()) {
        // Two integers compare exactly; only a mixed pair goes through doubles, so 1 equals 1.0.
        if (a.type() == ValueType::Integer && b.type() == ValueType::Integer)
            return a.Int() == b.Int();
        return a.AsDouble() == b.AsDouble();
    }
    if (a.type() != b.type())
        return false;
    // Two nulls are equal because neither holds bytes; texts compare byte for byte, so "abc"
    // differs from "ABC".
    return !a.HoldsBytes() || a.BytesView() == b.BytesView();
}

int KindRank(const Value &v) {
    switch (v.type()) {
    case ValueType::Null:
        return 0;
    case ValueType::Integer:
    case ValueType::Real:
        return 1;
    case ValueType::Text:
        return 2;
    case ValueType::Blob:
        return 3;
    }
    return 0;
}

int CompareValues(const Value &a, const Value &b) {
    int ra = KindRank(a), rb = KindRank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 1:
        if (a.type() == ValueType::Integer && b.type() == ValueType::Integer)
            return a.Int() < b.Int() ? -1 : (a.Int() > b.Int() ? 1 : 0);
        // A mixed pair of integer and real compares through doubles.
        return a.AsDouble() < b.AsDouble() ? -1 : (a.AsDouble() > b.AsDouble() ? 1 : 0);
    case 2:
        // Case-insensitive: "abc" and "ABC" give 0 here, although operator== says they differ.
        return CompareNoCase(a.Text(), b.Text());
    case 3: {
        // string_view compares chars as unsigned bytes, so a byte of 0x80 or more sorts after the
        // ASCII bytes.
        int c = a.Bytes().compare(b.Bytes());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
        return 0;
    }
}

} // namespace db
