// One database value: null, integer (64-bit), real, text (UTF-8) or blob (bytes).
//
// A plain value type with no link to a connection; copies are independent and may be used on any
// thread. Conversions never throw: a text that is not a number converts to 0 (see AsInt64).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace db {

enum class ValueType { Null, Integer, Real, Text, Blob };

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : data_(int64_t(v)) {}
    Value(unsigned v) : data_(int64_t(v)) {}
    Value(long v) : data_(int64_t(v)) {}
    Value(long long v) : data_(int64_t(v)) {}
    Value(double v) : data_(v) {}
    Value(bool v) : data_(int64_t(v ? 1 : 0)) {}
    Value(std::string text) : data_(std::move(text)) {}
    Value(std::string_view text) : data_(std::string(text)) {}
    Value(const char *text) : data_(std::string(text ? text : "")) {}

    // A blob holding exactly these bytes.
    static Value Blob(std::string_view bytes) {
        Value v;
        v.data_ = BlobData{std::string(bytes)};
        return v;
    }

    // Makes this value an integer (a real): the same value as assigning Value(v), without going
    // through a temporary when the value already is one.
    void SetInt(int64_t v) {
        if (auto *held = std::get_if<int64_t>(&data_))
            *held = v;
        else
            data_ = v;
    }
    void SetReal(double v) {
        if (auto *held = std::get_if<double>(&data_))
            *held = v;
        else
            data_ = v;
    }
    // Makes this value a text (a blob) of these bytes, reusing the room of the text (the blob) it
    // holds: the same value as assigning Value(text) (Value::Blob(bytes)).
    void SetText(std::string_view text) {
        if (auto *held = std::get_if<std::string>(&data_))
            held->assign(text);
        else
            data_.emplace<std::string>(text);
    }
    void SetBlob(std::string_view bytes) {
        if (auto *held = std::get_if<BlobData>(&data_))
            held->bytes.assign(bytes);
        else
            data_.emplace<BlobData>(BlobData{std::string(bytes)});
    }

    ValueType type() const { return ValueType(data_.index()); }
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

    // Direct access; only valid for the matching type.
    int64_t Int() const { return std::get<int64_t>(data_); }
    double Real() const { return std::get<double>(data_); }
    const std::string &Text() const { return std::get<std::string>(data_); }
    const std::string &Bytes() const { return std::get<BlobData>(data_).bytes; }

    // Exact equality: same type and same content, except that an integer and a real of the same
    // number are equal. Text compares byte for byte (see unocase.h for case-insensitive compares).
    friend bool operator==(const Value &a, const Value &b);

private:
    struct BlobData {
        std::string bytes;
        bool operator==(const BlobData &) const = default;
    };
    std::variant<std::monostate, int64_t, double, std::string, BlobData> data_;
};

// The place of a value's kind in that order: 0 null, 1 a number, 2 text, 3 a blob.
int KindRank(const Value &v);
// Order used by data-set sorting: null < numbers < text < blob; numbers by value; text by the
// case-insensitive collation (unocase.h); blobs by bytes. Returns <0, 0, >0.
int CompareValues(const Value &a, const Value &b);

} // namespace db
