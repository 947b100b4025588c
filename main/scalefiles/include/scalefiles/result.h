// Errors of the scale data file routines: every encoder, decoder and file helper returns one of these
// instead of writing or reading wrong bytes. The caller adds what it knows (the product number, the
// label number, the file) and turns it into its own message box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace scalefiles {

enum class ErrorCode {
    kFieldRange,             // a value does not fit its field (`field`, `value`)
    kRecordTooLong,          // a record or text whose 16-bit length field would overflow
    kNotInCodePage,          // a text holds a character outside the scales' code page
    kScaleTextBadSeparator,  // a line ends in a byte other than 0x0C or 0x0D (`offset`, `value`)
    kScaleTextTruncated,     // the bytes end inside a line or before the closing 0x0D (`offset`)
    kScaleTextTooLong,       // a text longer than kMaxScaleTextBytes
    kScaleTextTrailingBytes, // bytes follow the closing 0x0D of a text that should end there
    kTruncated,              // the bytes end inside a record (`offset`: where the record starts)
    kInvalidDate,            // date bytes that are no calendar date (`offset`)
    kNotBmp,                 // not a bitmap file (signature, header or sizes)
    kUnsupportedBmp,         // a bitmap layout this program does not read (compression, header kind)
    kNotMonochrome,          // a bitmap that is not one bit a dot with a two-colour palette
    kWrongLogoSize,          // a bitmap that is not 128 x 64 dots
    kFileCreate,             // a data file cannot be created
    kFileWrite,              // a record cannot be written
    kFileOpen,               // a data file cannot be opened
    kFileRead,               // a data file cannot be read
};

struct Error {
    ErrorCode code;
    std::string field;   // the field or column concerned (e.g. "BAR_PR"); empty when none
    int64_t value = 0;   // the value refused, or the byte found
    size_t offset = 0;   // byte offset in the input where decoding failed
    std::string message; // one sentence that can go into a log or behind the caller's own words
};

// A value or an error.
template <class T> class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return std::get<0>(v_); }
    T &value() & { return std::get<0>(v_); }
    T &&value() && { return std::get<0>(std::move(v_)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }
    const Error &error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

// Success or an error.
class Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)), failed_(true) {}
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return error_; }

private:
    Error error_{ErrorCode::kFieldRange, {}, 0, 0, {}};
    bool failed_ = false;
};

} // namespace scalefiles
