/*
 * Checks the single-byte code page conversion: each of the 256 bytes maps to one character and
 * back without loss, UTF-8 text converts to bytes, and characters without a byte are replaced by a
 * chosen byte while a flag reports the loss.
 */
#include "codepage/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage, AllBytesRoundTripThroughText) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    std::string text = codepage::BytesToUtf8(all);
    bool lossless = false;
    EXPECT_EQ(codepage::Utf8ToBytes(text, '?', &lossless), all);
    EXPECT_TRUE(lossless);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(codepage::FromUnicode(codepage::ToUnicode(uint8_t(b))), uint8_t(b)) << b;
}

TEST(CodePage, KnownCharacters) {
    struct Case {
        uint8_t byte;
        char32_t ch;
    } cases[] = {{0x00, 0}, {0x41, U'A'}, {0x98, 0x0098}, {0xA8, U'Ё'}, {0xB8, U'ё'},
                 {0xB9, U'№'}, {0xC0, U'А'}, {0xFF, U'я'}, {0x88, U'€'}, {0x0C, 0x0C}};
    for (const auto &c : cases) {
        EXPECT_EQ(codepage::ToUnicode(c.byte), c.ch);
        EXPECT_EQ(codepage::FromUnicode(c.ch), c.byte);
    }
    EXPECT_EQ(codepage::Utf8ToBytes("Весы"), "\xC2\xE5\xF1\xFB");
}

TEST(CodePage, CharactersOutsideTheCodePageAreReplacedAndReported) {
    bool lossless = true;
    // The second character has a byte and keeps it; the third has none and becomes '?'.
    EXPECT_EQ(codepage::Utf8ToBytes("a\xE2\x82\xAC\xE4\xB8\xAD", '?', &lossless), "a\x88?");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(codepage::Utf8ToBytes("\xC3", '_', &lossless), "_");
    EXPECT_FALSE(codepage::FromUnicode(U'中'));
}
