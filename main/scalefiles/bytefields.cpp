/*
 * Writes and reads the fixed-size fields of the scale data files: little-endian integers with
 * range checks, texts in the code page padded to width, and a cursor that reads fields back in
 * order.
 */
#include "scalefiles/bytefields.h"

#include "codepage/codepage.h"

namespace scalefiles {

void AppendIntLE(std::string &buffer, int64_t value, int count) {
    char bytes[8];
    // Fast path for values from 0 up; a negative value or a count beyond 8 falls through to the
    // loop below.
    if (value >= 0 && count >= 0 && count <= 8) { // plain little-endian
        for (int i = 0; i < count; ++i)
            bytes[i] = char(uint8_t(uint64_t(value) >> (8 * i)));
        buffer.append(bytes, size_t(count));
        return;
    }
    for (int i = 0; i < count; ++i) {
        // C++ % keeps the sign of value: -1 gives remainder -1, written as FF, and -1 / 256 is 0,
        // so the later bytes are 00.
        int64_t remainder = value % 256;
        buffer += char(uint8_t(remainder & 0xFF));
        value /= 256;
    }
}

int64_t UnsignedFieldMax(int count) {
    switch (count) {
    case 1:
        return 0xFF;
    case 2:
        return 0xFFFF;
    case 4:
        // A 4-byte field is read back by Signed32, so its top bit stays clear.
        return 0x7FFFFFFF;
    default:
        return (int64_t(1) << 48) - 1;
    }
}

Status AppendChecked(std::string &buffer, int64_t value, int count, int64_t low, int64_t high,
                     std::string_view field) {
    if (value < low || value > high) {
        return Error{ErrorCode::kFieldRange,
                     std::string(field),
                     value,
                     0,
                     Reason::kValueRange,
                     {std::to_string(value), std::string(field), std::to_string(low), std::to_string(high)}};
    }
    AppendIntLE(buffer, value, count);
    return {};
}

Status AppendPaddedText(std::string &buffer, std::string_view text, int count, std::string_view field) {
    bool lossless = true;
    std::string bytes = codepage::Utf8ToBytes(text, '?', &lossless);
    if (!lossless) {
        return Error{ErrorCode::kNotInCodePage,  std::string(field),  0, 0,
                     Reason::kTextNotInCodePage, {std::string(field)}};
    }
    // The width counts converted bytes: "AB" in 4 gives "  AB", and "ABCDE" in 4 is cut to "ABCD".
    if (bytes.size() < size_t(count))
        bytes.insert(0, size_t(count) - bytes.size(), ' ');
    buffer.append(bytes, 0, size_t(count));
    return {};
}

uint64_t ByteReader::Unsigned(int count) {
    uint64_t v = 0;
    // Starts at the last byte and shifts left, so the first byte is the lowest: bytes 34 12 read
    // 0x1234.
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(bytes_[pos_ + size_t(i)]);
    pos_ += size_t(count);
    return v;
}

int32_t ByteReader::Signed32() {
    // Two's complement: FF FF FF FF reads -1.
    return int32_t(uint32_t(Unsigned(4)));
}

std::string_view ByteReader::Bytes(size_t count) {
    // The view points into the reader's bytes, so it is valid only as long as they are.
    auto v = bytes_.substr(pos_, count);
    pos_ += count;
    return v;
}

} // namespace scalefiles
