// Logo pictures and the 1,024 bytes a scale receives for one logo.
//
// The bytes: 64 rows of 16 bytes, 8 dots a byte, the most significant bit the leftmost dot; the bottom
// row of the picture comes first and the top row last (the order in which a bitmap file stores rows);
// a white dot is 1 and a black dot is 0.
#pragma once

#include "scalefiles/result.h"

#include <string>
#include <string_view>

namespace scalefiles {

constexpr int kLogoWidth = 128;
constexpr int kLogoHeight = 64;

// What logo.dat carries for a logo number without row or picture: 1,024 zero bytes (all dots black in
// the polarity above; this is what the scales have always received for an empty slot).
std::string EmptyLogoDots();

// The logo bytes of a bitmap file (the LOGO column). Any uncompressed one-bit bitmap with a
// BITMAPINFOHEADER (or a later, longer header) is read: bottom-up or top-down, any palette order;
// a dot is white when its palette colour is light (luminance 128 or more). Refused:
// kNotBmp (no bitmap signature), kBrokenBmp (the file ends inside its header or before the rows of dots
// its header gives, a header that contradicts itself, palette or dots outside the file), kUnsupportedBmp
// (compressed, old header kind), kNotMonochrome (not one bit a dot), kWrongLogoSize (not 128 x 64).
// A damaged file is told as damaged before its colours or size are judged.
Result<std::string> LogoDotsFromBmp(std::string_view bmpFile);

// A picture of a certification mark, which keeps its own size: the bitmap file read as LogoDotsFromBmp
// reads it, any width and height, written again in the plain form of MonoBmpFromRows. The same
// refusals but kWrongLogoSize.
Result<std::string> MarkBmpFromBmp(std::string_view bmpFile);

// A one-bit bitmap file of `width` x `height` dots: the 62-byte header (one bit, bottom-up, colour 0
// black, colour 1 white) followed by `rows` as they stand. `rows` holds the picture's rows bottom row
// first, each MonoBmpRowBytes(width) long, 8 dots a byte with the most significant bit the leftmost dot,
// 1 for a white dot. Refuses a width or height below 1 and rows of any other total length.
size_t MonoBmpRowBytes(int width); // a row padded to whole 4-byte words
Result<std::string> MonoBmpFromRows(int width, int height, std::string_view rows);

// A 1,086-byte bitmap file of 1,024 logo bytes: MonoBmpFromRows at 128 x 64. Refuses any other size.
Result<std::string> LogoBmpFromDots(std::string_view dots);

// The picture stored when logo.dat is read back: 1,024 zero bytes become all 255 (a white picture, what
// an empty slot was), anything else is kept; then LogoBmpFromDots.
Result<std::string> ImportedLogoPicture(std::string_view dots);

} // namespace scalefiles
