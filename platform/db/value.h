// One database value: null, integer (64-bit), real, text (UTF-8) or blob (bytes).
//
// A plain value type with no link to a connection; copies are independent and may be used on any
// thread. Conversions never throw: a text that is not a number converts to 0 (see AsInt64).
//
// A value takes 16 bytes: a data set holds one for every field of every row it read, so its size is
// most of what a grid of many rows costs. A text or blob of up to kInlineBytes bytes lies inside the
// value; a longer one in memory of its own that the value owns (kept for a new text that fits it, see
// SetText).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace db {

enum class ValueType { Null, Integer, Real, Text, Blob };

class Value {
public:
    // The longest text or blob held inside the value itself.
    static constexpr size_t kInlineBytes = 14;

    Value() noexcept { SetNullBits(); }
    Value(std::nullptr_t) noexcept : Value() {}
    Value(int v) noexcept : Value(int64_t(v)) {}
    Value(unsigned v) noexcept : Value(int64_t(v)) {}
    Value(long v) noexcept { SetNumberBits(ValueType::Integer, int64_t(v)); }
    Value(long long v) noexcept { SetNumberBits(ValueType::Integer, int64_t(v)); }
    Value(double v) noexcept { SetNumberBits(ValueType::Real, v); }
    Value(bool v) noexcept : Value(int64_t(v ? 1 : 0)) {}
    Value(const std::string &text) : Value(std::string_view(text)) {}
    Value(std::string_view text) {
        SetNullBits();
        Assign(ValueType::Text, text);
    }
    Value(const char *text) : Value(std::string_view(text ? text : "")) {}

    Value(const Value &other) {
        SetNullBits();
        *this = other;
    }
    Value(Value &&other) noexcept {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        other.SetNullBits();
    }
    Value &operator=(const Value &other) {
        if (this == &other)
            return *this;
        if (other.HoldsBytes()) {
            Assign(other.type(), other.BytesView());
        } else {
            FreeHeap();
            std::memcpy(raw_, other.raw_, sizeof raw_);
        }
        return *this;
    }
    Value &operator=(Value &&other) noexcept {
        if (this != &other) {
            FreeHeap();
            std::memcpy(raw_, other.raw_, sizeof raw_);
            other.SetNullBits();
        }
        return *this;
    }
    ~Value() { FreeHeap(); }

    // A blob holding exactly these bytes.
    static Value Blob(std::string_view bytes) {
        Value v;
        v.Assign(ValueType::Blob, bytes);
        return v;
    }

    // Makes this value an integer (a real): the same value as assigning Value(v).
    void SetInt(int64_t v) {
        FreeHeap();
        SetNumberBits(ValueType::Integer, v);
    }
    void SetReal(double v) {
        FreeHeap();
        SetNumberBits(ValueType::Real, v);
    }
    // Makes this value a text (a blob) of these bytes, in the room of the longer text (blob) it holds
    // when they fit there: the same value as assigning Value(text) (Value::Blob(bytes)).
    void SetText(std::string_view text) { Assign(ValueType::Text, text); }
    void SetBlob(std::string_view bytes) { Assign(ValueType::Blob, bytes); }

    ValueType type() const { return ValueType(raw_[kTag] & kKindMask); }
    bool IsNull() const { return type() == ValueType::Null; }
    bool IsNumber() const { return type() == ValueType::Integer || type() == ValueType::Real; }

    // Integer: as is. Real: truncated toward zero (clamped to the int64 range). Text: the whole text as a
    // decimal integer (blanks around allowed), else a real number truncated, else 0. Null, blob: 0.
    int64_t AsInt64() const;
    // Like AsInt64, but none when the value is null or is not a number / numeric text.
    std::optional<int64_t> ToInt64() const;
    double AsDouble() const;
    std::optional<double> ToDouble() const;
    // Text: as is. Integer: decimal. Real: shortest text that reads back to the same double.
    // Null: empty. Blob: its bytes unchanged.
    std::string AsText() const;
    // Blob: its bytes. Text: its UTF-8 bytes. Others: as AsText.
    std::string AsBytes() const;

    // Direct access; only valid for the matching type. A text's or blob's bytes stay valid until the
    // value is changed or goes.
    int64_t Int() const { return NumberBits<int64_t>(); }
    double Real() const { return NumberBits<double>(); }
    std::string_view Text() const { return BytesView(); }
    std::string_view Bytes() const { return BytesView(); }

    // Exact equality: same type and same content, except that an integer and a real of the same
    // number are equal. Text compares byte for byte (see unocase.h for case-insensitive compares).
    friend bool operator==(const Value &a, const Value &b);

private:
    // raw_[15]: the kind (low three bits) and whether the bytes lie outside (kOutside). Inside: the
    // bytes from raw_[0], their count in raw_[14]. Outside: the bytes' address in raw_[0..8), their
    // count in raw_[8..12); the room there starts with its size (a uint32_t) before the bytes.
    static constexpr size_t kTag = 15, kInlineSize = 14, kCountAt = 8;
    static constexpr unsigned char kKindMask = 0x07, kOutside = 0x08;

    void SetNullBits() noexcept { std::memset(raw_, 0, sizeof raw_); }
    template <typename T> void SetNumberBits(ValueType kind, T v) noexcept {
        static_assert(sizeof(T) == 8);
        std::memcpy(raw_, &v, 8);
        raw_[kTag] = static_cast<unsigned char>(kind);
    }
    template <typename T> T NumberBits() const noexcept {
        T v;
        std::memcpy(&v, raw_, 8);
        return v;
    }
    bool HoldsBytes() const { return type() == ValueType::Text || type() == ValueType::Blob; }
    bool Outside() const { return (raw_[kTag] & kOutside) != 0; }
    char *Room() const {
        char *room;
        std::memcpy(&room, raw_, sizeof room);
        return room;
    }
    static uint32_t RoomSize(const char *room) {
        uint32_t size;
        std::memcpy(&size, room, sizeof size);
        return size;
    }
    std::string_view BytesView() const {
        if (!HoldsBytes())
            return {};
        if (!Outside())
            return {reinterpret_cast<const char *>(raw_), raw_[kInlineSize]};
        uint32_t count;
        std::memcpy(&count, raw_ + kCountAt, sizeof count);
        return {Room() + sizeof(uint32_t), count};
    }
    void FreeHeap() noexcept {
        if (Outside()) {
            ::operator delete(Room());
            raw_[kTag] = 0;
        }
    }
    // Makes the value a text or blob of these bytes (which may lie in this value itself).
    void Assign(ValueType kind, std::string_view bytes);

    alignas(8) unsigned char raw_[16];
};

static_assert(sizeof(Value) == 16);

// The place of a value's kind in that order: 0 null, 1 a number, 2 text, 3 a blob.
int KindRank(const Value &v);
// Order used by data-set sorting: null < numbers < text < blob; numbers by value; text by the
// case-insensitive collation (unocase.h); blobs by bytes. Returns <0, 0, >0.
int CompareValues(const Value &a, const Value &b);

} // namespace db
