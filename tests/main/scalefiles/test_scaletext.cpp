/*
 * Checks the scale text format. A text is a run of lines, each made of a font byte, a length byte,
 * that many bytes and a separator: 0C when another line follows and 0D after the last; zero bytes
 * stand for the empty text 00 00 0D. Parsing is checked on whole texts and at an offset inside a
 * larger buffer, and every refusal carries an error code, the offset where it was found and a
 * reason. The reader's and the preview's routines walk the same lines but give plain text cut to
 * 250 characters; the preview consumes its input one line per call and leaves it as it was on an
 * error. The editor side builds bytes and display text from typed lines through a single-byte code
 * page, and the memo form maps every byte to a character and back.
 */
#include "scalefiles/scaletext.h"

#include "support/hex.h"

#include <gtest/gtest.h>

namespace scalefiles {
namespace {

using test::Hex;
using test::ToHex;

// Builds one raw line. n is cast to one byte, so the count matches the body only for n up to 255.
// The separator is written as given, which lets malformed lines be built.
std::string Line(uint8_t font, size_t n, char fill, uint8_t separator) {
    std::string s;
    s += char(font);
    s += char(uint8_t(n));
    s.append(n, fill);
    s += char(separator);
    return s;
}

// --- Parsing: well-formed texts ---

struct GoodCase {
    const char *name;
    std::string bytes;
    std::vector<ScaleLine> lines;
};

// Each case must parse to its lines and then encode back to the bytes it came from. Inside a line
// the length byte decides where the text ends, so 00, 0C and 0D there are data. A count of 255 is
// accepted here; the 250-character cut applies only to the plain and display forms.
TEST(ScaleTextParse, WellFormedTextsGiveTheirLines) {
    const GoodCase cases[] = {
        {"two lines", Hex("03 02 41 42 0C 01 01 43 0D"), {{3, "AB"}, {1, "C"}}},
        {"empty text", Hex("00 00 0D"), {{0, ""}}},
        {"zero bytes count as the empty text", "", {{0, ""}}},
        {"byte 98", Hex("00 01 98 0D"), {{0, "\x98"}}},
        {"NUL and separator bytes inside a line",
         Hex("07 03 00 0C 0D 0D"),
         {{7, std::string("\0\x0C\x0D", 3)}}},
        {"empty lines between", Hex("00 00 0C 00 00 0C 02 01 5A 0D"), {{0, ""}, {0, ""}, {2, "Z"}}},
        {"250-byte line", Line(5, 250, 'x', 0x0D), {{5, std::string(250, 'x')}}},
        {"255-byte line", Line(5, 255, 'y', 0x0D), {{5, std::string(255, 'y')}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = ParseScaleText(c.bytes);
        ASSERT_TRUE(lines) << int(lines.error().reason);
        EXPECT_EQ(*lines, c.lines);
        // Encoding the lines gives the same bytes back (zero bytes come back as 00 00 0D).
        auto again = EncodeScaleText(*lines);
        ASSERT_TRUE(again);
        EXPECT_EQ(ToHex(*again), ToHex(c.bytes.empty() ? Hex("00 00 0D") : c.bytes));
    }
}

// --- Parsing: malformed texts ---

struct BadCase {
    const char *name;
    std::string bytes;
    ErrorCode code;
    size_t offset;
};

// tooLong adds 258-byte lines until it passes kMaxScaleTextBytes, and the size refusal reports
// offset 0. The other offsets point at what is wrong: a bad separator's own byte (3, or 6 on the
// second line), the start of a line whose count or body is missing or overruns (0 or 3), the place
// where a separator or line is missing (3 or 4), and the first byte behind the closing 0D (3).
TEST(ScaleTextParse, MalformedTextsAreRefusedWithTheirPlace) {
    std::string tooLong;
    while (tooLong.size() <= kMaxScaleTextBytes)
        tooLong += Line(0, 255, 'a', 0x0C);
    tooLong += Hex("00 00 0D");
    const BadCase cases[] = {
        {"bad separator", Hex("00 01 41 0A"), ErrorCode::kScaleTextBadSeparator, 3},
        {"bad separator on the second line", Hex("00 00 0C 00 01 41 00"), ErrorCode::kScaleTextBadSeparator,
         6},
        {"length past the end", Hex("00 05 41 42 0D"), ErrorCode::kScaleTextTruncated, 0},
        {"no separator", Hex("00 01 41"), ErrorCode::kScaleTextTruncated, 3},
        {"nothing after 0C", Hex("00 01 41 0C"), ErrorCode::kScaleTextTruncated, 4},
        {"font byte only", Hex("00"), ErrorCode::kScaleTextTruncated, 0},
        {"line cut after 0C", Hex("00 00 0C 01"), ErrorCode::kScaleTextTruncated, 3},
        {"bytes behind the closing 0D", Hex("00 00 0D 00"), ErrorCode::kScaleTextTrailingBytes, 3},
        {"longer than 65535 bytes", tooLong, ErrorCode::kScaleTextTooLong, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = ParseScaleText(c.bytes);
        ASSERT_FALSE(lines);
        EXPECT_EQ(lines.error().code, c.code);
        EXPECT_EQ(lines.error().offset, c.offset);
        EXPECT_NE(lines.error().reason, Reason::kNone);
    }
}

// ParseScaleTextAt parses from the given offset and reports the offset one past the closing 0D, 2
// + 9 = 11. The EE behind it is left unread.
TEST(ScaleTextParse, TextInsideALargerBufferStopsAtItsEnd) {
    std::string bytes = Hex("FF FF 03 02 41 42 0C 01 01 43 0D EE");
    auto text = ParseScaleTextAt(bytes, 2);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->end, 11u);
    EXPECT_EQ(text->lines.size(), 2u);

    // A text that never ends is cut off at 65535 bytes, however much follows.
    std::string endless = "xx";
    while (endless.size() < 2 * kMaxScaleTextBytes)
        endless += Line(0, 255, 'a', 0x0C);
    auto bad = ParseScaleTextAt(endless, 2);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, ErrorCode::kScaleTextTooLong);

    // A position at or past the end is a truncated text, not a read out of bounds.
    EXPECT_EQ(ParseScaleTextAt(bytes, 12).error().code, ErrorCode::kScaleTextTruncated);
    EXPECT_EQ(ParseScaleTextAt(bytes, 99).error().code, ErrorCode::kScaleTextTruncated);
}

// --- The reader's routine ---

TEST(ReadScaleTextLine, KeepsTheBlankBehindTheLastLine) {
    std::string bytes = Hex("FF FF 03 02 41 42 0C 01 01 43 0D EE");
    // ReadScaleTextLine gives the raw bytes of the text, its end offset and a plain form. The
    // plain form joins the lines with blanks and puts a blank after the last line too, giving "AB
    // C ".
    auto read = ReadScaleTextLine(bytes, 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(ToHex(read->raw), "03 02 41 42 0C 01 01 43 0D");
    EXPECT_EQ(read->plain, "AB C ");
    EXPECT_EQ(read->end, 11u);

    // Cyrillic comes out as UTF-8; 0x98 as U+0098.
    auto cyr = ReadScaleTextLine(Hex("00 02 C0 98 0D"), 0);
    ASSERT_TRUE(cyr);
    EXPECT_EQ(cyr->plain, "А\xC2\x98 ");

    // Any separator but 0C and 0D is refused, not taken as "another line follows".
    EXPECT_EQ(ReadScaleTextLine(Hex("00 01 41 0B 00 00 0D"), 0).error().code,
              ErrorCode::kScaleTextBadSeparator);
}

TEST(ReadScaleTextLine, PlainTextIsCutTo250Characters) {
    std::string bytes = Line(0, 200, 'a', 0x0C) + Line(0, 200, 'b', 0x0D);
    // The plain form counts its blanks. 200 a, one blank and 49 b make 250 characters, so the rest
    // of the second line and its trailing blank are dropped.
    auto read = ReadScaleTextLine(bytes, 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plain, std::string(200, 'a') + " " + std::string(49, 'b'));
}

// --- The preview's routine ---

TEST(TakeScaleTextLine, WalksTheLinesAndReportsFontsByMode) {
    // TakeScaleTextLine removes the line it returns from the front of its string, and more tells
    // whether a 0C followed that line. After the second line the string is empty.
    std::string text = Hex("05 02 41 42 0C 01 01 43 0D");
    auto first = TakeScaleTextLine(text, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->font, 5);
    EXPECT_EQ(first->text, "AB");
    EXPECT_TRUE(first->more);
    EXPECT_EQ(ToHex(text), "01 01 43 0D");
    auto second = TakeScaleTextLine(text, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->font, 1);
    EXPECT_FALSE(second->more);
    EXPECT_TRUE(text.empty());

    // In the standard working mode every font reads 0; the stored bytes are not touched.
    std::string stored = Hex("05 01 41 0D");
    // Only the copy is consumed; passing true as the second argument selects the standard working
    // mode.
    std::string copy = stored;
    auto zero = TakeScaleTextLine(copy, true);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->font, 0);
    EXPECT_EQ(stored[0], '\x05');

    // Zero bytes are one empty line in font 0.
    std::string empty;
    auto none = TakeScaleTextLine(empty, false);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text, "");
    EXPECT_FALSE(none->more);

    // A 255-character line comes out cut to 250.
    std::string longLine = Line(1, 255, 'z', 0x0D);
    EXPECT_EQ(TakeScaleTextLine(longLine, false)->text, std::string(250, 'z'));
}

// Each case is walked line by line until a call fails. The failing call must leave the string as
// it was, and the number of lines taken before it must match goodLines.
TEST(TakeScaleTextLine, AWalkOverAMalformedTextEndsInAnError) {
    struct Case {
        std::string bytes;
        int goodLines; // lines taken before the fault is reached
        ErrorCode code;
    };
    // 65536 zero bytes are refused as too long before any line is taken, although their first line
    // already lacks a separator.
    std::string tooLong(kMaxScaleTextBytes + 1, '\0');
    const Case cases[] = {
        {Hex("00 05 41 0D"), 0, ErrorCode::kScaleTextTruncated},
        {Hex("00 01 41 0C"), 0, ErrorCode::kScaleTextTruncated},
        {Hex("00 00 0C 00 01 41 0A"), 1, ErrorCode::kScaleTextBadSeparator},
        {Hex("00 00 0D 00"), 0, ErrorCode::kScaleTextTrailingBytes},
        {tooLong, 0, ErrorCode::kScaleTextTooLong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(ToHex(c.bytes.substr(0, 8)));
        std::string text = c.bytes;
        int taken = 0;
        for (;;) {
            std::string before = text;
            auto line = TakeScaleTextLine(text, false);
            if (!line) {
                EXPECT_EQ(line.error().code, c.code);
                EXPECT_EQ(text, before);
                break;
            }
            ++taken;
            // A line taken with more false would end the walk without reaching the expected fault.
            ASSERT_TRUE(line->more) << "the walk ended without an error";
        }
        EXPECT_EQ(taken, c.goodLines);
    }
}

// --- Small routines ---

TEST(ScaleTextRoutines, FromStoredAndClearFontBytes) {
    // ScaleTextFromStored gives 00 00 0D for a missing or empty value and passes any other bytes
    // through unchecked, as "x" shows.
    EXPECT_EQ(ToHex(ScaleTextFromStored(std::nullopt)), "00 00 0D");
    EXPECT_EQ(ToHex(ScaleTextFromStored(std::string())), "00 00 0D");
    EXPECT_EQ(ScaleTextFromStored(std::string("x")), "x");

    // ClearFontBytes walks the lines and zeroes each font byte, keeping counts, bodies and
    // separators. Empty input becomes 00 00 0D.
    EXPECT_EQ(ToHex(*ClearFontBytes(Hex("03 02 41 42 0C 01 01 43 0D"))), "00 02 41 42 0C 00 01 43 0D");
    EXPECT_EQ(ToHex(*ClearFontBytes(Hex("00 00 0D"))), "00 00 0D");
    EXPECT_EQ(ToHex(*ClearFontBytes("")), "00 00 0D");
    // A font byte that looks like a separator is still a font byte.
    EXPECT_EQ(ToHex(*ClearFontBytes(Hex("0D 01 0C 0D"))), "00 01 0C 0D");
    // A count that runs past the end gives no result rather than a partial copy.
    EXPECT_FALSE(ClearFontBytes(Hex("03 05 41 0D")));
}

TEST(ScaleTextRoutines, MakeScaleTextLine) {
    // MakeScaleTextLine writes the font, the count, the code-page bytes of the text and 0D, so "Я"
    // becomes DF. A text longer than 255 characters or a font above 255 is refused as out of
    // range.
    EXPECT_EQ(ToHex(*MakeScaleTextLine("AB", 4)), "04 02 41 42 0D");
    EXPECT_EQ(ToHex(*MakeScaleTextLine("", 0)), "00 00 0D");
    EXPECT_EQ(ToHex(*MakeScaleTextLine("Я", 1)), "01 01 DF 0D");
    EXPECT_EQ(MakeScaleTextLine(std::string(256, 'a'), 0).error().code, ErrorCode::kFieldRange);
    EXPECT_EQ(MakeScaleTextLine("a", 256).error().code, ErrorCode::kFieldRange);
    EXPECT_EQ(MakeScaleTextLine("漢", 0).error().code, ErrorCode::kNotInCodePage);
}

TEST(ScaleTextRoutines, MemoFormKeepsEveryByte) {
    // The memo form turns each byte into one character: 00, 01 and 0D stay single bytes, while
    // 0x98 becomes U+0098 (C2 98). ScaleTextFromMemo brings all 256 bytes back unchanged and
    // refuses any character that has no byte.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    std::string memo = ScaleTextToMemo(all);
    EXPECT_EQ(ScaleTextToMemo(Hex("00 01 98 0D")), std::string("\0\x01\xC2\x98\r", 5));
    auto back = ScaleTextFromMemo(memo);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all);
    EXPECT_EQ(ScaleTextFromMemo("漢").error().code, ErrorCode::kNotInCodePage);
}

// --- The editor's builder ---

TEST(BuildScaleText, BuildsBytesAndDisplayText) {
    // BuildScaleText joins the lines with 0C and ends them with 0D. displayText joins the lines
    // with blanks and has no trailing blank, and an empty list gives the empty text.
    auto built = BuildScaleText({{3, "AB"}, {1, "C"}});
    ASSERT_TRUE(built);
    EXPECT_EQ(ToHex(built->scaleText), "03 02 41 42 0C 01 01 43 0D");
    EXPECT_EQ(built->displayText, "AB C");

    auto none = BuildScaleText({});
    ASSERT_TRUE(none);
    EXPECT_EQ(ToHex(none->scaleText), "00 00 0D");
    EXPECT_EQ(none->displayText, "");

    // Empty font counts as 0; Cyrillic in the code page; an empty last line keeps the blank before it.
    auto cyr = BuildScaleText({{std::nullopt, "Яд"}, {2, ""}});
    ASSERT_TRUE(cyr);
    EXPECT_EQ(ToHex(cyr->scaleText), "00 02 DF E4 0C 02 00 0D");
    EXPECT_EQ(cyr->displayText, "Яд ");
}

TEST(BuildScaleText, CutsLinesAndDisplayTextTo250) {
    // A 255-character line (as an import may build) loaded and applied comes back cut to 250.
    auto lines = EditorLinesOf(Line(1, 255, '\xC6', 0x0D));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    auto built = BuildScaleText(*lines);
    ASSERT_TRUE(built);
    // The count FA is 250, and the size 253 is font, count, 250 bytes and 0D.
    EXPECT_EQ(ToHex(built->scaleText.substr(0, 3)), "01 FA C6");
    EXPECT_EQ(built->scaleText.size(), 253u);

    // Text typed beyond 250 characters is cut as well, counted in characters, not UTF-8 bytes.
    std::string zh;
    for (int i = 0; i < 260; ++i)
        zh += "Ж";
    auto typed = BuildScaleText({{1, zh}});
    ASSERT_TRUE(typed);
    // Ж is two UTF-8 bytes but one code-page byte, so 260 of them become a count of 250.
    EXPECT_EQ(uint8_t(typed->scaleText[1]), 250);

    auto three =
        BuildScaleText({{0, std::string(100, 'a')}, {0, std::string(100, 'b')}, {0, std::string(100, 'c')}});
    ASSERT_TRUE(three);
    // The display text is cut at 250 characters including the joining blanks: 100 + 1 + 100 + 1 +
    // 48.
    EXPECT_EQ(three->displayText,
              std::string(100, 'a') + " " + std::string(100, 'b') + " " + std::string(48, 'c'));
    // EditorTextLength adds up each line's characters without the blanks, each line cut at 250.
    // That gives 300 for three lines of 100, and 250 for the 260 Ж.
    EXPECT_EQ(EditorTextLength(
                  {{0, std::string(100, 'a')}, {0, std::string(100, 'b')}, {0, std::string(100, 'c')}}),
              300u);
    EXPECT_EQ(EditorTextLength({{0, zh}}), 250u);
}

TEST(BuildScaleText, RefusesWhatTheBytesCannotCarry) {
    EXPECT_EQ(BuildScaleText({{0, "漢字"}}).error().code, ErrorCode::kNotInCodePage);
    // The second argument replaces characters outside the code page, here 漢 with '?' (3F). Fonts
    // below 0 or above 255 are refused.
    auto replaced = BuildScaleText({{0, "a漢"}}, '?');
    ASSERT_TRUE(replaced);
    EXPECT_EQ(ToHex(replaced->scaleText), "00 02 61 3F 0D");
    EXPECT_EQ(BuildScaleText({{256, "a"}}).error().code, ErrorCode::kFieldRange);
    EXPECT_EQ(BuildScaleText({{-1, "a"}}).error().code, ErrorCode::kFieldRange);
    // 300 lines of 253 bytes each make 75900 bytes, past the 65535 limit.
    std::vector<EditorLine> many(300, EditorLine{0, std::string(250, 'q')});
    EXPECT_EQ(BuildScaleText(many).error().code, ErrorCode::kScaleTextTooLong);
}

TEST(DisplayText, EditorDropsTheLastBlankReaderKeepsIt) {
    std::vector<ScaleLine> lines = {{3, "AB"}, {1, "C"}};
    EXPECT_EQ(DisplayTextOf(lines, DisplayStyle::kEditor), "AB C");
    EXPECT_EQ(DisplayTextOf(lines, DisplayStyle::kReader), "AB C ");
    // At exactly 250 characters the reader's blank is cut off too.
    std::vector<ScaleLine> full = {{0, std::string(249, 'a')}};
    EXPECT_EQ(DisplayTextOf(full, DisplayStyle::kReader), std::string(249, 'a') + " ");
    full[0].text += 'a';
    EXPECT_EQ(DisplayTextOf(full, DisplayStyle::kReader), std::string(250, 'a'));
    EXPECT_EQ(DisplayTextOf(full, DisplayStyle::kEditor), std::string(250, 'a'));
}

} // namespace
} // namespace scalefiles
