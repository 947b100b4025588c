// Errors of the scale data file routines: every encoder, decoder and file helper returns one of these
// instead of writing or reading wrong bytes. The caller adds what it knows (the product number, the
// label number, the file) and turns it into its own message box.
//
// The routines have no words of their own: an error names its sentence by `Reason` with the values to
// fill in, and the layer that holds the program's text table words it in the current language
// (engine/unitScaleFileTexts.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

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
    kNotBmp,                 // not a bitmap file (no bitmap signature)
    kBrokenBmp,              // a bitmap file that ends early or whose header contradicts itself
    kUnsupportedBmp,         // a bitmap layout this program does not read (compression, header kind)
    kNotMonochrome,          // a bitmap that is not one bit a dot with a two-colour palette
    kWrongLogoSize,          // a bitmap that is not 128 x 64 dots
    kFileCreate,             // a data file cannot be created
    kFileWrite,              // a record cannot be written
    kFileOpen,               // a data file cannot be opened
    kFileRead,               // a data file cannot be read
};

// The sentence of an error; the values it takes, in the order of `Error::values`, follow each name.
// "offset" is `Error::offset` as it stands when the error is told (a cursor moves it to the place in
// the whole file), after the values.
enum class Reason {
    kNone,
    kValueRange,        // value, field, lowest, highest
    kTextNotInCodePage, // field
    kProductsTruncated, // offset (a file that ends inside a record, one sentence a file)
    kFormatsTruncated,  // offset
    kTextsTruncated,    // offset
    kBarcodesTruncated, // offset
    kLogosTruncated,    // offset
    kKeyboardTruncated, // offset
    kSummaryTruncated,  // offset
    kNotADate,          // field, offset
    kProductTooLong,    // length
    kSaleDate,          //
    kTotalsDate,        //
    kLogoBytes,         //
    kFileCreate,        // path, the system's reason
    kFileClosed,        // path, the system's reason
    kFileWrite,         // path, the system's reason
    kFileOpen,          // path, the system's reason
    kFileRead,          // path, the system's reason
    kCharNotInCodePage, //
    kLineTruncated,     //
    kLineOutsideText,   //
    kLineNoSeparator,   //
    kLineBadSeparator,  //
    kTextTooLong,       //
    kTextTrailingBytes, //
    kLineTooLong,       //
    kFontRange,         //
    kBmpNotBmp,         //
    kBmpOldHeader,      //
    kBmpEndsInHeader,   //
    kBmpBadHeader,      //
    kBmpColour,         //
    kBmpCompressed,     //
    kBmpSize,           //
    kBmpPaletteColours, //
    kBmpEndsInPalette,  //
    kBmpEndsInImage,    //
    kBmpColourOutside,  //
    kPictureTooSmall,   //
    kPictureRows,       //
    kCount              // the number of reasons; no sentence
};

struct Error {
    Error(ErrorCode code = ErrorCode::kFieldRange, std::string field = {}, int64_t value = 0,
          size_t offset = 0, Reason reason = Reason::kNone, std::vector<std::string> values = {})
        : code(code), field(std::move(field)), value(value), offset(offset), reason(reason),
          values(std::move(values)) {}

    ErrorCode code;
    std::string field;               // the field or column concerned (e.g. "BAR_PR"); empty when none
    int64_t value = 0;               // the value refused, or the byte found
    size_t offset = 0;               // byte offset in the input where decoding failed
    Reason reason = Reason::kNone;   // the sentence that tells it
    std::vector<std::string> values; // what the sentence fills in
    bool ofField = false;            // told as the failure of the field `field` (a record's text field)
    std::string where;               // told in brackets after the sentence: the place in the record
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
    Error error_;
    bool failed_ = false;
};

} // namespace scalefiles
