/*
 * Tests the conversion between logo dot bytes and monochrome bitmap files. LogoDotsFromBmp reads a
 * file into 1024 dot bytes, and LogoBmpFromDots and MonoBmpFromRows go the other way. MakeBmp
 * builds each input file from a BmpShape, so one field can be changed at a time, and the expected
 * bytes come from a picture drawn by IsBlack. The refusal cases also fix the order in which faults
 * are reported: not a bitmap, damaged, colour, size, then unsupported or broken header fields.
 */
#include "scalefiles/logo.h"

#include "support/hex.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace scalefiles {
namespace {

using test::Hex;
using test::ToHex;

// Writes the low n bytes of v at s[at] in little-endian order, which is how every bitmap header
// field is stored. The caller must have sized s already.
void Put(std::string &s, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A bitmap file for the tests, built field by field.
struct BmpShape {
    // The defaults describe a valid 128 x 64 one-bit file with a 40-byte header, so each case
    // below differs from a good file only in what it changes.
    int32_t width = 128;
    int32_t height = 64; // negative: top-down
    uint16_t bits = 1;
    uint32_t compression = 0;
    // Header length stored at offset 14. The palette goes right after it, so a longer header moves
    // the palette and the dots.
    uint32_t infoSize = 40;
    // Zero leaves the palette length to the reader. The refusal test sets 3 here against a
    // two-entry palette.
    uint32_t coloursUsed = 0;
    uint32_t gap = 0;                                     // bytes between the palette and the dots
    std::string palette = Hex("00 00 00 00 FF FF FF 00"); // black, white
    // Dot (x, y) with y = 0 the top row: true when it uses palette index 1.
    std::function<bool(int, int)> index1 = [](int, int) { return false; };
};

// Builds the file the way a bitmap is laid out on disk: file header, info header, palette, gap,
// then the rows. Only one-bit shapes get dots drawn; other depths keep zero rows of the right
// length. Example with the defaults: stride = ((128 + 31) / 32) * 4 = 16, offset = 14 + 40 + 8 =
// 62, size = 62 + 16 * 64 = 1086.
std::string MakeBmp(const BmpShape &shape) {
    int absHeight = shape.height < 0 ? -shape.height : shape.height;
    // Each row is padded to a whole number of 32-bit words, so a 72-dot row takes 12 bytes, not 9.
    size_t stride = ((size_t(shape.width) * shape.bits + 31) / 32) * 4;
    size_t offset = 14 + shape.infoSize + shape.palette.size() + shape.gap;
    // Zero-filled, so any field not written below (the reserved bytes, image size and resolution)
    // stays 0.
    std::string s(offset + stride * size_t(absHeight), '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put(s, 2, uint32_t(s.size()), 4);
    Put(s, 10, uint32_t(offset), 4);
    Put(s, 14, shape.infoSize, 4);
    Put(s, 18, uint32_t(shape.width), 4);
    Put(s, 22, uint32_t(shape.height), 4);
    Put(s, 26, 1, 2);
    Put(s, 28, shape.bits, 2);
    Put(s, 30, shape.compression, 4);
    Put(s, 46, shape.coloursUsed, 4);
    // Overwrites the zeros after the info header. With infoSize 12, this writes over bytes that
    // the 40-byte fields above have already filled.
    s.replace(14 + shape.infoSize, shape.palette.size(), shape.palette);
    if (shape.bits == 1) {
        for (int y = 0; y < absHeight; ++y) {
            // A positive height stores the bottom row first, so picture row y = 0 becomes file row
            // 63. A negative height keeps picture order.
            size_t fileRow = shape.height < 0 ? size_t(y) : size_t(absHeight - 1 - y);
            for (int x = 0; x < shape.width; ++x) {
                // The first dot of a byte is its high bit: x = 9 sets 0x40 in byte 1 of the row.
                if (shape.index1(x, y))
                    s[offset + fileRow * stride + size_t(x / 8)] |= char(0x80 >> (x % 8));
            }
        }
    }
    return s;
}

// The picture used below: white everywhere but the top-left dot and the bottom row's last 8 dots.
bool IsBlack(int x, int y) {
    // The two black marks sit in opposite corners and rows, so a flipped row order or a swapped
    // palette would move or invert them and fail the comparison.
    return (x == 0 && y == 0) || (y == 63 && x >= 120);
}

// Its logo bytes by the layout: the bottom row first, white = 1.
std::string ExpectedDots() {
    // With 16 bytes a row, byte 15 holds dots 120 to 127 of the first stored (bottom) row, and
    // byte 63 * 16 = 1008 begins the last stored (top) row.
    std::string dots(1024, '\xFF');
    dots[15] = '\x00';      // bottom row (first in the record), last byte: 8 black dots
    dots[63 * 16] = '\x7F'; // top row (last), leftmost dot black
    return dots;
}

// Every shape draws the same picture, so the decoder must give the same bytes whatever the row
// order, palette order, header length or gap.
TEST(LogoDotsFromBmp, AnyRowOrderAndPaletteOrderGiveTheSameBytes) {
    struct Case {
        const char *name;
        BmpShape shape;
    };
    BmpShape blackWhite;
    blackWhite.index1 = [](int x, int y) { return !IsBlack(x, y); };
    BmpShape whiteBlack = blackWhite;
    // With white as entry 0, the set bits now mark black dots. The decoder must invert them to
    // keep white = 1.
    whiteBlack.palette = Hex("FF FF FF 00 00 00 00 00");
    whiteBlack.index1 = [](int x, int y) { return IsBlack(x, y); };
    BmpShape topDown = blackWhite;
    topDown.height = -64;
    BmpShape gap = whiteBlack;
    gap.gap = 10;
    BmpShape v5 = blackWhite;
    v5.infoSize = 124;
    v5.coloursUsed = 2;
    BmpShape tinted = whiteBlack; // a light and a dark colour rather than pure white and black
    // Neither entry is pure black or white; the expected bytes still treat entry 0 as white.
    tinted.palette = Hex("E0 F0 F0 00 20 10 40 00");
    const Case cases[] = {{"black, white", blackWhite}, {"white, black", whiteBlack},
                          {"top-down", topDown},        {"gap before the dots", gap},
                          {"long header", v5},          {"light and dark", tinted}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto dots = LogoDotsFromBmp(MakeBmp(c.shape));
        ASSERT_TRUE(dots) << int(dots.error().reason);
        EXPECT_EQ(ToHex(*dots), ToHex(ExpectedDots()));
    }
}

// With entry 1 black, each output byte is the bitwise NOT of the file byte at 62 + i, because 62 =
// 14 + 40 + 8 is where the dots start. The pattern (x + y) % 3 makes the bytes differ from row to
// row.
TEST(LogoDotsFromBmp, PaletteWithColourOneBlackComplementsTheFileBytes) {
    BmpShape shape;
    shape.palette = Hex("FF FF FF 00 00 00 00 00");
    shape.index1 = [](int x, int y) { return (x + y) % 3 == 0; };
    std::string bmp = MakeBmp(shape);
    auto dots = LogoDotsFromBmp(bmp);
    ASSERT_TRUE(dots);
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(uint8_t((*dots)[i]), uint8_t(~uint8_t(bmp[62 + i]))) << i;
}

// The order of the cases shows which check wins: an empty or foreign file is kNotBmp, a cut file
// is kBrokenBmp even when it is also colour, and colour is reported before a wrong size.
TEST(LogoDotsFromBmp, RefusesWhatIsNotA128x64MonochromeBitmap) {
    struct Case {
        const char *name;
        std::string bytes;
        ErrorCode code;
        Reason reason;
    };
    auto with = [](std::function<void(BmpShape &)> change) {
        BmpShape s;
        change(s);
        return MakeBmp(s);
    };
    std::string truncated = MakeBmp(BmpShape{});
    truncated.resize(truncated.size() - 1);
    std::string notBm = MakeBmp(BmpShape{});
    notBm[0] = 'X';
    // A PNG signature and header, which must be refused at the two-byte signature check.
    const std::string png =
        Hex("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 00 00 00 80 00 00 00 40 01 00");
    // A damaged file is told as damaged before its colours: the header of a 24-bit picture alone, and
    // a 24-bit picture cut inside its dots.
    const std::string colour = with([](auto &s) {
        s.bits = 24;
        s.palette.clear();
    });
    // 54 bytes is exactly the file and info headers, with no palette and no dots.
    const std::string colourHeaderOnly = colour.substr(0, 54);
    const std::string colourCut = colour.substr(0, colour.size() / 2);
    std::string farOffset = MakeBmp(BmpShape{}); // the dots would begin past the end of the file
    // An offset near the 32-bit limit, which must be reported as a file ending in the image rather
    // than read past the end.
    Put(farOffset, 10, 0xFFFFFFF0u, 4);
    const Case cases[] = {
        {"empty", "", ErrorCode::kNotBmp, Reason::kBmpNotBmp},
        {"not BM", notBm, ErrorCode::kNotBmp, Reason::kBmpNotBmp},
        {"a PNG picture", png, ErrorCode::kNotBmp, Reason::kBmpNotBmp},
        {"signature only", "BM", ErrorCode::kBrokenBmp, Reason::kBmpEndsInHeader},
        {"cut in the header", MakeBmp(BmpShape{}).substr(0, 30), ErrorCode::kBrokenBmp,
         Reason::kBmpEndsInHeader},
        {"headers only", MakeBmp(BmpShape{}).substr(0, 54), ErrorCode::kBrokenBmp, Reason::kBmpEndsInImage},
        {"24-bit headers only", colourHeaderOnly, ErrorCode::kBrokenBmp, Reason::kBmpEndsInImage},
        {"24 bits cut in the dots", colourCut, ErrorCode::kBrokenBmp, Reason::kBmpEndsInImage},
        {"dots cut short", truncated, ErrorCode::kBrokenBmp, Reason::kBmpEndsInImage},
        {"dots past the end", farOffset, ErrorCode::kBrokenBmp, Reason::kBmpEndsInImage},
        {"24 bits", colour, ErrorCode::kNotMonochrome, Reason::kBmpColour},
        {"24 bits and a wrong size: colour first", with([](auto &s) {
             s.bits = 24;
             s.width = 100;
             s.palette.clear();
         }),
         ErrorCode::kNotMonochrome, Reason::kBmpColour},
        {"8 bits", with([](auto &s) { s.bits = 8; }), ErrorCode::kNotMonochrome, Reason::kBmpColour},
        {"128 x 65", with([](auto &s) { s.height = 65; }), ErrorCode::kWrongLogoSize, Reason::kBmpSize},
        {"127 x 64", with([](auto &s) { s.width = 127; }), ErrorCode::kWrongLogoSize, Reason::kBmpSize},
        {"64 x 128", with([](auto &s) {
             s.width = 64;
             s.height = 128;
         }),
         ErrorCode::kWrongLogoSize, Reason::kBmpSize},
        {"compressed", with([](auto &s) { s.compression = 1; }), ErrorCode::kUnsupportedBmp,
         Reason::kBmpCompressed},
        {"old header", with([](auto &s) { s.infoSize = 12; }), ErrorCode::kUnsupportedBmp,
         Reason::kBmpOldHeader},
        {"three colours", with([](auto &s) { s.coloursUsed = 3; }), ErrorCode::kBrokenBmp,
         Reason::kBmpPaletteColours},
    };
    // ASSERT_FALSE stops at the first case that decodes, so error() is only read from a failed
    // result.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto dots = LogoDotsFromBmp(c.bytes);
        ASSERT_FALSE(dots);
        EXPECT_EQ(dots.error().code, c.code);
        EXPECT_EQ(dots.error().reason, c.reason);
    }
}

// The 1024 input bytes follow i * 13 + 1, so nearly every byte value occurs and any reordering or
// inversion would show up.
TEST(LogoBmpFromDots, FixedHeaderThenTheBytesAsTheyStand) {
    std::string dots;
    for (int i = 0; i < 1024; ++i)
        dots += char(i * 13 + 1);
    auto bmp = LogoBmpFromDots(dots);
    ASSERT_TRUE(bmp);
    // 62 header bytes plus 16 * 64 dot bytes.
    EXPECT_EQ(bmp->size(), 1086u);
    EXPECT_EQ(ToHex(bmp->substr(0, 62)), ToHex(Hex("42 4D 3E 04 00 00 00 00 00 00 3E 00 00 00"
                                                   "28 00 00 00 80 00 00 00 40 00 00 00 01 00 01 00"
                                                   "00 00 00 00 00 04 00 00"
                                                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                                   "00 00 00 00 FF FF FF 00")));
    EXPECT_EQ(bmp->substr(62), dots);
    // And it reads back to the same bytes.
    EXPECT_EQ(*LogoDotsFromBmp(*bmp), dots);
    // Anything other than exactly 1024 bytes is refused with kFieldRange.
    EXPECT_EQ(LogoBmpFromDots(std::string(1000, '\0')).error().code, ErrorCode::kFieldRange);
}

// The bytes of the logo header are reused, and only the file size (offset 2), width (18), height
// (22) and image size (34) are patched, so the other header bytes must match the logo header
// exactly.
TEST(MonoBmpFromRows, AnySizeGetsTheLogoHeaderAndReadsBackAtTheLogoSize) {
    // 72 x 80 (the certification mark): rows of 9 bytes padded to 12.
    ASSERT_EQ(MonoBmpRowBytes(72), 12u);
    std::string rows;
    for (int i = 0; i < 12 * 80; ++i)
        rows += char(i * 7 + 3);
    auto mark = MonoBmpFromRows(72, 80, rows);
    ASSERT_TRUE(mark) << int(mark.error().reason);
    ASSERT_EQ(mark->size(), 62u + 960u);
    // The dot bytes are all zero here, since only the first 62 header bytes are used.
    const std::string logoHeader = LogoBmpFromDots(std::string(1024, '\0'))->substr(0, 62);
    std::string expected = logoHeader;
    Put(expected, 2, 62 + 960, 4);
    Put(expected, 18, 72, 4);
    Put(expected, 22, 80, 4);
    Put(expected, 34, 960, 4);
    EXPECT_EQ(ToHex(mark->substr(0, 62)), ToHex(expected));
    EXPECT_EQ(mark->substr(62), rows);

    // At 128 x 64 the decoder gives back every byte, whatever the dots.
    std::string dots;
    for (int i = 0; i < 1024; ++i)
        dots += char((i * 131) ^ (i >> 3));
    auto logo = MonoBmpFromRows(kLogoWidth, kLogoHeight, dots);
    ASSERT_TRUE(logo);
    EXPECT_EQ(*logo, *LogoBmpFromDots(dots));
    auto back = LogoDotsFromBmp(*logo);
    ASSERT_TRUE(back) << int(back.error().reason);
    EXPECT_EQ(ToHex(*back), ToHex(dots));

    // One dot wide: a whole word a row. Rows of another length and empty sizes are refused.
    EXPECT_EQ(MonoBmpRowBytes(1), 4u);
    EXPECT_EQ(MonoBmpRowBytes(33), 8u);
    EXPECT_TRUE(MonoBmpFromRows(1, 2, std::string(8, '\x80')));
    // Refused cases: 7 bytes where a 1 x 2 picture needs 8, unpadded 9-byte rows for 72 x 80, a
    // zero width or height, and a negative width.
    for (auto [w, h, n] : {std::tuple{1, 2, 7}, std::tuple{72, 80, 9 * 80}, std::tuple{0, 1, 0},
                           std::tuple{1, 0, 0}, std::tuple{-8, 1, 4}})
        EXPECT_EQ(MonoBmpFromRows(w, h, std::string(size_t(n), '\0')).error().code, ErrorCode::kFieldRange)
            << w << " x " << h << ", " << n << " bytes";
}

// An all-zero picture is turned into all-white 0xFF dots. A single non-zero byte is enough to keep
// the bytes as given. EmptyLogoDots is checked to be that all-zero form.
TEST(ImportedLogoPicture, AllZeroBecomesWhiteOtherBytesStay) {
    auto white = ImportedLogoPicture(std::string(1024, '\0'));
    ASSERT_TRUE(white);
    EXPECT_EQ(white->substr(62), std::string(1024, '\xFF'));
    std::string one(1024, '\0');
    one[500] = 1;
    EXPECT_EQ(ImportedLogoPicture(one)->substr(62), one);
    EXPECT_EQ(EmptyLogoDots(), std::string(1024, '\0'));
}

} // namespace
} // namespace scalefiles
