#include "scalefiles/logo.h"

#include "scalefiles/bytefields.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace scalefiles {
namespace {

constexpr size_t kRowBytes = kLogoWidth / 8;
constexpr size_t kDotBytes = kRowBytes * kLogoHeight;
constexpr size_t kFileHeader = 14;

Error BmpError(ErrorCode code, Reason reason) {
    return Error{code, "LOGO", 0, 0, reason};
}

uint32_t U32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

bool IsLight(std::string_view entry) {
    // entry: blue, green, red, reserved
    unsigned luminance =
        (114u * uint8_t(entry[0]) + 587u * uint8_t(entry[1]) + 299u * uint8_t(entry[2])) / 1000u;
    return luminance >= 128;
}

} // namespace

std::string EmptyLogoDots() {
    return std::string(kDotBytes, '\0');
}

namespace {

// The rows of a one-bit bitmap in the plain form (bottom row first, MonoBmpRowBytes a row, a white dot
// 1); `logoSize` refuses any size but 128 x 64. Sets `width` and `height` (rows) of the picture.
Result<std::string> PlainRows(std::string_view bmp, bool logoSize, int &outWidth, int &outHeight) {
    if (bmp.size() < 2 || bmp[0] != 'B' || bmp[1] != 'M')
        return BmpError(ErrorCode::kNotBmp, Reason::kBmpNotBmp);
    if (bmp.size() < kFileHeader + 4)
        return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpEndsInHeader);
    uint32_t dataOffset = U32(bmp, 10);
    uint32_t infoSize = U32(bmp, 14);
    if (infoSize < 40) // the old 12-byte header
        return BmpError(ErrorCode::kUnsupportedBmp, Reason::kBmpOldHeader);
    if (bmp.size() - kFileHeader < infoSize)
        return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpEndsInHeader);
    int32_t width = int32_t(U32(bmp, 18));
    int32_t height = int32_t(U32(bmp, 22));
    uint16_t planes = U16(bmp, 26);
    uint16_t bitsPerDot = U16(bmp, 28);
    uint32_t compression = U32(bmp, 30);
    uint32_t coloursUsed = U32(bmp, 46);
    if (planes != 1)
        return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpBadHeader);
    // A file that ends before its dots is damaged whatever its colours: an uncompressed picture of any
    // kind needs its whole rows, a compressed one at least its first byte.
    if (dataOffset >= bmp.size())
        return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpEndsInImage);
    if (compression == 0) {
        const uint64_t rowBytes = (uint64_t(uint32_t(std::abs(int64_t(width)))) * bitsPerDot + 31) / 32 * 4;
        const uint64_t rows = uint64_t(std::abs(int64_t(height)));
        if (rowBytes != 0 && rows > (bmp.size() - dataOffset) / rowBytes)
            return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpEndsInImage);
    }
    if (bitsPerDot != 1)
        return BmpError(ErrorCode::kNotMonochrome, Reason::kBmpColour);
    if (compression != 0)
        return BmpError(ErrorCode::kUnsupportedBmp, Reason::kBmpCompressed);
    if (logoSize && (width != kLogoWidth || (height != kLogoHeight && height != -kLogoHeight)))
        return BmpError(ErrorCode::kWrongLogoSize, Reason::kBmpSize);
    if (width < 1 || height == 0 || height == INT32_MIN)
        return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpBadHeader);
    const size_t rowBytes = MonoBmpRowBytes(width);
    const size_t rowCount = size_t(std::abs(int64_t(height)));
    size_t entries = coloursUsed == 0 ? 2 : coloursUsed;
    if (entries > 2)
        return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpPaletteColours);
    size_t paletteAt = kFileHeader + infoSize;
    if (bmp.size() < paletteAt || bmp.size() - paletteAt < 4 * entries)
        return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpEndsInPalette);
    if (dataOffset > bmp.size() || (bmp.size() - dataOffset) / rowBytes < rowCount)
        return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpEndsInImage);

    // Each output bit is 1 for a white dot: bits of index 1 take the colour of entry 1, bits of index 0
    // the colour of entry 0.
    bool light0 = IsLight(bmp.substr(paletteAt, 4));
    bool light1 = entries > 1 && IsLight(bmp.substr(paletteAt + 4, 4));
    uint8_t ones = light1 ? 0xFF : 0x00;
    uint8_t zeros = light0 ? 0xFF : 0x00;
    bool topDown = height < 0;
    std::string dots(rowBytes * rowCount, '\0');
    for (size_t row = 0; row < rowCount; ++row) { // row 0 = the bottom row of the picture
        size_t fileRow = topDown ? rowCount - 1 - row : row;
        for (size_t i = 0; i < rowBytes; ++i) {
            uint8_t b = uint8_t(bmp[dataOffset + fileRow * rowBytes + i]);
            if (entries == 1 && b != 0)
                return BmpError(ErrorCode::kBrokenBmp, Reason::kBmpColourOutside);
            dots[row * rowBytes + i] = char((b & ones) | (~b & zeros));
        }
    }
    outWidth = width;
    outHeight = int(rowCount);
    return dots;
}

} // namespace

Result<std::string> LogoDotsFromBmp(std::string_view bmp) {
    int width = 0, height = 0;
    return PlainRows(bmp, true, width, height);
}

Result<std::string> MarkBmpFromBmp(std::string_view bmp) {
    int width = 0, height = 0;
    auto rows = PlainRows(bmp, false, width, height);
    if (!rows)
        return rows.error();
    return MonoBmpFromRows(width, height, *rows);
}

size_t MonoBmpRowBytes(int width) {
    return width < 1 ? 0 : (size_t(width) + 31) / 32 * 4;
}

Result<std::string> MonoBmpFromRows(int width, int height, std::string_view rows) {
    constexpr size_t kHeaderBytes = 62; // file header, BITMAPINFOHEADER, two palette entries
    if (width < 1 || height < 1)
        return Error{ErrorCode::kFieldRange, "BMP", width < 1 ? width : height, 0, Reason::kPictureTooSmall};
    const size_t dataBytes = MonoBmpRowBytes(width) * size_t(height);
    if (rows.size() != dataBytes)
        return Error{ErrorCode::kFieldRange, "BMP", int64_t(rows.size()), 0, Reason::kPictureRows};
    std::string bmp = "BM";
    AppendIntLE(bmp, int64_t(kHeaderBytes + dataBytes), 4);
    AppendIntLE(bmp, 0, 4);
    AppendIntLE(bmp, int64_t(kHeaderBytes), 4);
    AppendIntLE(bmp, 40, 4);
    AppendIntLE(bmp, width, 4);
    AppendIntLE(bmp, height, 4);
    AppendIntLE(bmp, 1, 2); // planes
    AppendIntLE(bmp, 1, 2); // bits a dot
    AppendIntLE(bmp, 0, 4); // no compression
    AppendIntLE(bmp, int64_t(dataBytes), 4);
    AppendIntLE(bmp, 0, 16); // resolution and colour counts left to the reader
    bmp += std::string_view("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
    bmp += rows;
    return bmp;
}

Result<std::string> LogoBmpFromDots(std::string_view dots) {
    if (dots.size() != kDotBytes)
        return Error{ErrorCode::kFieldRange, "LOGO", int64_t(dots.size()), 0, Reason::kLogoBytes};
    return MonoBmpFromRows(kLogoWidth, kLogoHeight, dots);
}

Result<std::string> ImportedLogoPicture(std::string_view dots) {
    if (dots.size() == kDotBytes && std::all_of(dots.begin(), dots.end(), [](char c) { return c == 0; }))
        return LogoBmpFromDots(std::string(kDotBytes, '\xFF'));
    return LogoBmpFromDots(dots);
}

} // namespace scalefiles
