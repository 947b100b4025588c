// Field-level helpers of the scale data files: little-endian integers and padded texts on the way out,
// and a bounds-checked cursor on the way in.
#pragma once

#include "scalefiles/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace scalefiles {

// Appends `count` bytes of `value`: each byte is value mod 256 (remainder with the sign of value, its
// low 8 bits written), then value := value div 256 truncating toward zero. For values from 0 up this is
// plain little-endian; -1 in one byte is FF, in two bytes FF 00. No range check: see AppendUnsigned.
void AppendIntLE(std::string &buffer, int64_t value, int count);

// Appends `value` in `count` bytes after checking that it lies in [low, high]; otherwise nothing is
// appended and the error names `field`.
Status AppendChecked(std::string &buffer, int64_t value, int count, int64_t low, int64_t high,
                     std::string_view field);

// The range of an unsigned field of `count` bytes (1, 2, 4 or 6). A 4-byte field is read back as a
// signed 32-bit number, so it carries 0 up to 2^31 - 1.
int64_t UnsignedFieldMax(int count);

// Appends UTF-8 `text` converted to the code page, padded on the left with blanks to `count`
// characters and then cut to its first `count` characters. A character outside the code page is
// refused (kNotInCodePage naming `field`).
Status AppendPaddedText(std::string &buffer, std::string_view text, int count, std::string_view field);

// Reads fields one after the other from a byte string; never reads past its end.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes, size_t pos = 0) : bytes_(bytes), pos_(pos) {}

    size_t pos() const { return pos_; }
    size_t remaining() const { return pos_ <= bytes_.size() ? bytes_.size() - pos_ : 0; }
    bool has(size_t count) const { return remaining() >= count; }

    // The caller checks has() first; these read unchecked within that promise.
    uint64_t Unsigned(int count); // 1, 2 or 6 bytes, unsigned little-endian
    int32_t Signed32();           // 4 bytes, signed little-endian
    std::string_view Bytes(size_t count);
    void Skip(size_t count) { pos_ += count; }

private:
    std::string_view bytes_;
    size_t pos_;
};

} // namespace scalefiles
