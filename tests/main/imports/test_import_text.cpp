// The value rules both imports share: prices from their decimal text, long lines split, dates.
#include "imports/importText.h"

#include <gtest/gtest.h>

using imports::PriceHundredths;

namespace {

TEST(ImportText, PricesComeFromTheirDecimalDigitsHalvesToEven) {
    struct Case {
        const char *text;
        std::optional<int64_t> hundredths;
    };
    const Case cases[] = {
        {"12,5", 1250},
        {"12.5", 1250},
        {" 12.50 ", 1250},
        {"", 0},
        {"   ", 0},
        {"0.125", 12},
        {"0.375", 38},
        {"0.1251", 13},
        {"1.005", 100},
        {"1.015", 102},
        {"2.675", 268},
        {"159999.99", 15999999},
        {",5", 50},
        {"7", 700},
        {"-3,1", -310},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12 5", std::nullopt},
        {".", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PriceHundredths(std::string_view(c.text)), c.hundredths) << c.text;
    // Stored floating-point prices go through their shortest decimal text: 2.675 is not 2.67499...
    EXPECT_EQ(PriceHundredths(2.675), 268);
    // The double overload rounds the same halves to even as the text overload does.
    EXPECT_EQ(PriceHundredths(0.125), 12);
    EXPECT_EQ(PriceHundredths(0.375), 38);
    EXPECT_EQ(PriceHundredths(12.5), 1250);
}

// A packed line is a font byte, a length byte and at most 255 bytes of text, so the 256th byte
// starts a new line after 0x0C. For that reason 600 bytes come back through ParseScaleText as 255,
// 255 and 90.
TEST(ImportText, PackImportTextSplitsLinesOfMoreThan255) {
    const std::string l255(255, 'a'), l256(256, 'b'), l600(600, 'c');
    EXPECT_EQ(imports::PackImportText(""), "");
    // CRLF ends a line, so AB and C get their own headers, joined by 0x0C, and the whole text
    // closes with 0x0D.
    EXPECT_EQ(imports::PackImportText("AB\r\nC"), std::string("\x00\x02"
                                                              "AB\x0C\x00\x01"
                                                              "C\x0D",
                                                              9));
    EXPECT_EQ(imports::PackImportText("AB\r\n"), std::string("\x00\x02"
                                                             "AB\x0D",
                                                             5))
        << "no empty last line";
    EXPECT_EQ(imports::PackImportText(l255), std::string("\x00\xFF", 2) + l255 + "\x0D");
    EXPECT_EQ(imports::PackImportText(l256), std::string("\x00\xFF", 2) + std::string(255, 'b') +
                                                 std::string("\x0C\x00\x01", 3) + "b" + "\x0D");
    const auto lines = scalefiles::ParseScaleText(imports::PackImportText(l600));
    ASSERT_TRUE(lines.ok());
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0].text.size(), 255u);
    EXPECT_EQ((*lines)[1].text.size(), 255u);
    EXPECT_EQ((*lines)[2].text.size(), 90u);
    // Cyrillic counts one byte a character in the scales' code page.
    EXPECT_EQ(imports::PackImportText("Сыр"), std::string("\x00\x03\xD1\xFB\xF0\x0D", 6));
    // The display form joins lines with one space and keeps at most 250 characters.
    EXPECT_EQ(imports::ImportDisplayText("a\r\nb"), "a b");
    EXPECT_EQ(imports::ImportDisplayText(std::string(300, 'x')).size(), 250u);
}

// ImportDate takes YYYYMMDD, or DD.MM.YYYY with an optional HH:MM. Empty text gives no date with
// ok left true, while a date or time that does not exist sets ok to false.
TEST(ImportText, DatesOfTheProductFileAndOfAccess) {
    bool ok = false;
    EXPECT_EQ(imports::ImportDate("20240131", ok)->ToIso(), "2024-01-31 00:00:00");
    EXPECT_TRUE(ok);
    EXPECT_EQ(imports::ImportDate("31.01.2024 13:45", ok)->ToIso(), "2024-01-31 13:45:00");
    EXPECT_FALSE(imports::ImportDate("", ok).has_value());
    EXPECT_TRUE(ok) << "an empty date is no date, not a wrong one";
    for (const char *bad : {"31.02.2024", "20241301", "tomorrow", "31.01.2024 25:00"}) {
        EXPECT_FALSE(imports::ImportDate(bad, ok).has_value()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
    // Access counts days from 30 December 1899; 0 is the empty date of the old programs.
    EXPECT_FALSE(imports::AccessDate(0.0).has_value());
    EXPECT_EQ(imports::AccessDate(1.0)->ToIso(), "1899-12-31 00:00:00");
    EXPECT_EQ(imports::AccessDate(45322.5)->ToIso(), "2024-01-31 12:00:00");
    // The fraction counts forward from the whole day even below zero: -1.25 is day -1, which is 29
    // December, plus a quarter day, giving 06:00. In the same way the .5 of 45322.5 is noon.
    EXPECT_EQ(imports::AccessDate(-1.25)->ToIso(), "1899-12-29 06:00:00");
}

// Blanks and a zero fraction are accepted. A real fraction, letters, or a value as large as
// 3000000000 give no value.
TEST(ImportText, WholeNumbers) {
    EXPECT_EQ(imports::WholeNumber(" 12 "), 12);
    EXPECT_EQ(imports::WholeNumber("12.00"), 12);
    EXPECT_EQ(imports::WholeNumber(""), 0);
    EXPECT_EQ(imports::WholeNumber("-7"), -7);
    EXPECT_FALSE(imports::WholeNumber("12.5").has_value());
    EXPECT_FALSE(imports::WholeNumber("3000000000").has_value());
    EXPECT_FALSE(imports::WholeNumber("x1").has_value());
}

} // namespace
