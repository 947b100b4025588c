/*
 * Checks the two single-byte code pages, Windows-1251 through codepage:: and cp866 through
 * codepage::cp866::. Every one of the 256 bytes must survive the trip to Unicode or UTF-8 and
 * back. Chosen bytes must map to the expected characters. Text the page cannot hold must be
 * replaced by the given byte, with the lossless flag cleared. Both pages must also turn the same
 * characters, and the same broken UTF-8, into the same output.
 */
#include "codepage/codepage.h"
#include "codepage/cp866.h"

#include <gtest/gtest.h>

TEST(CodePage, AllBytesRoundTripThroughText) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    std::string text = codepage::BytesToUtf8(all);
    // Starts false so the test shows Utf8ToBytes sets the flag to true, rather than leaving it as
    // it was.
    bool lossless = false;
    EXPECT_EQ(codepage::Utf8ToBytes(text, '?', &lossless), all);
    EXPECT_TRUE(lossless);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(codepage::FromUnicode(codepage::ToUnicode(uint8_t(b))), uint8_t(b)) << b;
}

TEST(CodePage, KnownCharacters) {
    // 0x98 maps to U+0098, the code point with the same number, so this byte round-trips as well.
    struct Case {
        uint8_t byte;
        char32_t ch;
    } cases[] = {{0x00, 0},    {0x41, U'A'}, {0x98, 0x0098}, {0xA8, U'Ё'}, {0xB8, U'ё'},
                 {0xB9, U'№'}, {0xC0, U'А'}, {0xFF, U'я'},   {0x88, U'€'}, {0x0C, 0x0C}};
    for (const auto &c : cases) {
        EXPECT_EQ(codepage::ToUnicode(c.byte), c.ch);
        EXPECT_EQ(codepage::FromUnicode(c.ch), c.byte);
    }
    // With only the text given, the call uses its default replacement and flag arguments.
    EXPECT_EQ(codepage::Utf8ToBytes("Весы"), "\xC2\xE5\xF1\xFB");
}

TEST(CodePage, CharactersOutsideTheCodePageAreReplacedAndReported) {
    // Starts true so the test shows the flag being cleared.
    bool lossless = true;
    // The first three-byte sequence maps to 0x88. The last one is outside the page and becomes a
    // single '?', one per character and not one per byte.
    EXPECT_EQ(codepage::Utf8ToBytes("a\xE2\x82\xAC\xE4\xB8\xAD", '?', &lossless), "a\x88?");
    EXPECT_FALSE(lossless);
    // A lead byte with nothing after it becomes one replacement byte, here '_'.
    EXPECT_EQ(codepage::Utf8ToBytes("\xC3", '_', &lossless), "_");
    // FromUnicode gives an empty, false result for a character outside the page.
    EXPECT_FALSE(codepage::FromUnicode(U'中'));
}

TEST(CodePage866, EveryByteRoundTripsThroughText) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    bool lossless = false;
    EXPECT_EQ(codepage::cp866::Utf8ToBytes(codepage::cp866::BytesToUtf8(all), '?', &lossless), all);
    EXPECT_TRUE(lossless);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(codepage::cp866::FromUnicode(codepage::cp866::ToUnicode(uint8_t(b))), uint8_t(b)) << b;
}

TEST(CodePage866, KnownCharacters) {
    // The Cyrillic letters sit in two runs, 0x80–0xAF and 0xE0–0xEF, with box drawing between
    // them. 0xFF is the no-break space U+00A0.
    struct Case {
        uint8_t byte;
        char32_t ch;
    } cases[] = {{0x41, U'A'}, {0x80, U'А'}, {0x9F, U'Я'},  {0xA0, U'а'}, {0xAF, U'п'},
                 {0xB0, U'░'}, {0xC4, U'─'}, {0xE0, U'р'},  {0xEF, U'я'}, {0xF0, U'Ё'},
                 {0xF1, U'ё'}, {0xFC, U'№'}, {0xFF, 0x00A0}};
    for (const auto &c : cases) {
        EXPECT_EQ(codepage::cp866::ToUnicode(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(codepage::cp866::FromUnicode(c.ch), c.byte) << int(c.byte);
    }
    EXPECT_EQ(codepage::cp866::Utf8ToBytes("Весы"), "\x82\xA5\xE1\xEB");
    EXPECT_FALSE(codepage::cp866::FromUnicode(U'€'));
}

// Both code pages read and write UTF-8 through the one encoder: the same text comes out for the
// same characters, and a broken or foreign sequence is replaced byte for byte the same way.
TEST(CodePage866, SharesTheUtf8EncoderWithWindows1251) {
    // U+00A0 is included because both pages hold it, at different bytes.
    for (char32_t ch : {U'Ж', U'ё', U'№', char32_t(0xA0), U'Z'}) {
        const auto b1251 = codepage::FromUnicode(ch), b866 = codepage::cp866::FromUnicode(ch);
        ASSERT_TRUE(b1251 && b866);
        EXPECT_EQ(codepage::BytesToUtf8(std::string(1, char(*b1251))),
                  codepage::cp866::BytesToUtf8(std::string(1, char(*b866))));
    }
    // Each broken or foreign sequence, whatever its length, becomes one '_'. Two stray bytes
    // become two.
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {{"a\xC3", "a_"},             // cut short at the end
                 {"\xC3(b", "_(b"},           // continuation byte missing
                 {"\xF0\x9F\x98\x80x", "_x"}, // four-byte character outside both pages
                 {"\x80\xFF", "__"}};         // bytes that never start a character
    for (const auto &c : cases) {
        bool l1251 = true, l866 = true;
        EXPECT_EQ(codepage::Utf8ToBytes(c.text, '_', &l1251), c.bytes) << c.text;
        EXPECT_EQ(codepage::cp866::Utf8ToBytes(c.text, '_', &l866), c.bytes) << c.text;
        // Both flags must be cleared.
        EXPECT_FALSE(l1251 || l866) << c.text;
    }
}
