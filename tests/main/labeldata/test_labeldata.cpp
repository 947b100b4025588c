// Copies of standard rows, the checks before saving, logo pictures, the element parameter lists and the
// label library's writes, on private copies of the shipped user and reference databases.
#include "labeldata/unitFormatChecks.h"
#include "labeldata/unitFormatCopies.h"
#include "labeldata/unitFormatQueries.h"
#include "labeldata/unitLabelFormats.h"
#include "labeldata/unitLogoPicture.h"
#include "labeldata/unitParamLists.h"

#include "core/unitDataServices.h"
#include "core/unitMainDataTexts.h"
#include "scalefiles/logo.h"
#include "support/recording_progress.h"
#include "support/userbase.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace labeldata;

namespace {

// Fixture with a private user database copy and a reference connection opened on a copy of the
// shipped Data.mdb placed in the user copy's directory; SetUp opens the reference only after the
// user copy has been checked.
class Databases : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.opened.ok()) << user.opened.message();
        ASSERT_TRUE(testsupport::OpenShippedCopy("Data.mdb", user.dir.Path("Data.mdb"), reference).ok());
    }
    // Fails the test with the status message and the SQL text when a statement does not succeed.
    void Exec(db::Connection &conn, const std::string &sql) {
        const db::Status s = conn.Exec(sql);
        ASSERT_TRUE(s.ok()) << s.message() << "\n" << sql;
    }
    void Exec(const std::string &sql) { Exec(user.conn, sql); }
    // The rows of a query, columns joined by "|", rows by ";" (NULL as "null").
    std::string Rows(const std::string &sql, db::Connection *conn = nullptr) {
        // With no connection given, the query runs on the user database.
        return testsupport::Rows(db::Statement(conn ? *conn : user.conn, sql));
    }
    // Expects exactly one label with that number; an empty result gives std::stoll an empty
    // string, and that throws.
    int64_t LabelId(int num) {
        return std::stoll(Rows("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = " + std::to_string(num)));
    }

    testsupport::UserBaseCopy user;
    db::Connection reference;
};

// Pairs each position with the letter at the same index and the digit i mod 10, so position 11 of
// "PPTTTTTWWWWW" gets "W" and "1"; the string must have a letter for every position.
core::BarPositions Positions(const std::string &letters) {
    core::BarPositions p;
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = {std::string(1, letters[i]), std::to_string(i % 10)};
    return p;
}

// --- Copies of standard rows -------------------------------------------------------------------------

TEST_F(Databases, CopyTitlesGrowPastOtherRowsButNotPastTheTargetItself) {
    // Row 2 holds the base title and row 3 the base title plus "_", so a new copy titled "Штучный"
    // has to become "Штучный__".
    Exec("UPDATE TBL_BAR SET TITLE = 'Штучный' WHERE NUM = 2");
    Exec("UPDATE TBL_BAR SET TITLE = 'Штучный_' WHERE NUM = 3");
    Exec("UPDATE TBL_BAR SET TITLE = 'Свой' WHERE NUM = 5");
    // Each case is a copy mode, a target number, the requested title and the title expected in the
    // row.
    const struct {
        int mode, target;
        const char *title, *expected;
    } cases[] = {
        {3000, 4, "Штучный", "Штучный__"}, // "_" and "__": both other rows are in the way
        {1000, 4, "штучный", "штучный__"}, // titles compare without regard to case
        {2000, 4, "Штучный", "Штучный"},   // mode 2000 takes the title as it is
        {3000, 5, "Свой", "Свой"},         // the target's own title is no conflict
        {3000, 2, "Штучный_", "Штучный__"},
    };
    for (const auto &c : cases) {
        const CopyResult r =
            CopyStandardBarcode(user.conn, c.target, c.title, Positions("PPTTTTTWWWWW"), c.mode);
        ASSERT_TRUE(r.Copied()) << r.status.message();
        EXPECT_EQ(r.title, c.expected) << c.mode << " " << c.title;
        // Besides the title, four position columns are compared against the same fixed values in
        // every case.
        EXPECT_EQ(Rows("SELECT TITLE, \"1a\", \"12b\", \"13a\", \"13b\" FROM TBL_BAR WHERE NUM = " +
                       std::to_string(c.target)),
                  std::string(c.expected) + "|P|1|K|1");
        // Put the rows back for the next case.
        Exec("UPDATE TBL_BAR SET TITLE = 'Штучный' WHERE NUM = 2");
        Exec("UPDATE TBL_BAR SET TITLE = 'Штучный_' WHERE NUM = 3");
        Exec("UPDATE TBL_BAR SET TITLE = 'Свой' WHERE NUM = 5");
        // Target 4 took the copied title in three cases, so its title is set back too.
        Exec("UPDATE TBL_BAR SET TITLE = 'Пустой № 4' WHERE NUM = 4");
    }
}

TEST_F(Databases, ACopyOntoANumberWithoutRowWritesNothingAndSaysSo) {
    // Bar 0, logo 4 and label 0 lose their rows, so each copy targets a number with no row.
    Exec("DELETE FROM TBL_BAR WHERE NUM = 0");
    Exec("DELETE FROM TBL_LOGO WHERE NUM = 4");
    Exec("DELETE FROM TBL_LABEL WHERE NUM = 0");
    // A snapshot of all four tables, compared after the three copies to show that nothing was
    // written.
    const std::string before = Rows("SELECT * FROM TBL_BAR") + Rows("SELECT * FROM TBL_LOGO") +
                               Rows("SELECT * FROM TBL_LABEL") + Rows("SELECT * FROM TBL_LABEL_DETAIL");
    EXPECT_EQ(CopyStandardBarcode(user.conn, 0, "Весовой", Positions("PPTTTTTWWWWW"), 2000).outcome,
              CopyOutcome::kNoTarget);
    EXPECT_EQ(CopyStandardLogo(user.conn, 4, "Свежее", std::string("BM"), 3000).outcome,
              CopyOutcome::kNoTarget);
    testsupport::RecordingProgress progress;
    EXPECT_EQ(
        CopyStandardLabel(user.conn, reference, 0, {1, "Стандартная 58x40", 2}, 2000, &progress, "x").outcome,
        CopyOutcome::kNoTarget);
    EXPECT_EQ(before, Rows("SELECT * FROM TBL_BAR") + Rows("SELECT * FROM TBL_LOGO") +
                          Rows("SELECT * FROM TBL_LABEL") + Rows("SELECT * FROM TBL_LABEL_DETAIL"));
}

TEST_F(Databases, ALogoCopyTakesTitleAndPicture) {
    // The logo bytes are stored as passed, although "BMpicture" is no complete bitmap.
    const CopyResult r = CopyStandardLogo(user.conn, 2, "Акция", std::string("BMpicture"), 3000);
    ASSERT_TRUE(r.Copied());
    EXPECT_EQ(Rows("SELECT TITLE, LOGO FROM TBL_LOGO WHERE NUM = 2"), "Акция|BMpicture");
    // Without a picture the LOGO column becomes NULL.
    ASSERT_TRUE(CopyStandardLogo(user.conn, 2, "Пустой", std::nullopt, 3000).Copied());
    EXPECT_EQ(Rows("SELECT TITLE, LOGO FROM TBL_LOGO WHERE NUM = 2"), "Пустой|null");
}

// The standard label 7 in the reference is changed so that element 26 has a 260-character text,
// element 1 has a NULL parameter, and element 64 is missing.
TEST_F(Databases, ALabelCopyTakesTitleSizeAndEveryStandardElement) {
    const int64_t standard = std::stoll(Rows("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 7", &reference));
    // The standard format: one element with a long text and one with a NULL parameter, one element missing.
    Exec(reference, "UPDATE TBL_LABEL_DETAIL SET TEXT_WATCH = '" + std::string(260, 'x') +
                        "', STATUS_ID = 3 WHERE NUM = 26 AND LABEL_ID = " + std::to_string(standard));
    Exec(reference, "UPDATE TBL_LABEL_DETAIL SET PARAM = NULL, X = 4 WHERE NUM = 1 AND LABEL_ID = " +
                        std::to_string(standard));
    Exec(reference, "DELETE FROM TBL_LABEL_DETAIL WHERE NUM = 64 AND LABEL_ID = " + std::to_string(standard));
    // Elements 1 and 64 of the target are marked with X 9 and a PARAM_TEXT, to show what the copy
    // overwrites and what it keeps.
    Exec("UPDATE TBL_LABEL_DETAIL SET X = 9, PARAM_TEXT = 'kept' WHERE NUM IN (1, 64) AND LABEL_ID = " +
         std::to_string(LabelId(3)));
    const std::string stdTitle = Rows("SELECT TITLE FROM TBL_LABEL WHERE NUM = 7", &reference);

    testsupport::RecordingProgress progress;
    const CopyResult r = CopyStandardLabel(user.conn, reference, 3, {standard, stdTitle, 6}, 3000, &progress,
                                           "Копирование...");
    ASSERT_TRUE(r.Copied()) << r.status.message();
    EXPECT_EQ(Rows("SELECT TITLE, SIZE_ID FROM TBL_LABEL WHERE NUM = 3"), stdTitle + "|6");
    const std::string id = std::to_string(LabelId(3));
    EXPECT_EQ(Rows("SELECT X, PARAM, PARAM_TEXT FROM TBL_LABEL_DETAIL WHERE NUM = 1 AND LABEL_ID = " + id),
              "4|0|kept"); // NULL becomes 0; PARAM_TEXT stays for the editor
    EXPECT_EQ(
        Rows("SELECT length(TEXT_WATCH), STATUS_ID FROM TBL_LABEL_DETAIL WHERE NUM = 26 AND LABEL_ID = " +
             id),
        "250|3");
    // Element 64 has no standard counterpart, so the target's element keeps X 9.
    EXPECT_EQ(Rows("SELECT X FROM TBL_LABEL_DETAIL WHERE NUM = 64 AND LABEL_ID = " + id), "9");
    // The 63 elements present in the standard are all written: none keeps X 9 and each has a
    // TEXT_SCALE.
    EXPECT_EQ(Rows("SELECT count(*) FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L ON L.LABEL_ID = D.LABEL_ID "
                   "WHERE L.NUM = 3 AND D.X <> 9 AND D.TEXT_SCALE IS NOT NULL"),
              "63");
    // One start for the 63 copied elements, one step for each, and one stop.
    EXPECT_EQ(progress.starts, std::vector<std::string>{"file 63 Копирование..."});
    EXPECT_EQ(progress.file.steps, 63);
    EXPECT_EQ(progress.stops, 1);
}

TEST_F(Databases, ALabelCopyThatFailsHalfWayLeavesTheTargetAsItWas) {
    const std::string before =
        Rows("SELECT * FROM TBL_LABEL WHERE NUM = 4") +
        Rows("SELECT * FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + std::to_string(LabelId(4)));
    // The trigger aborts the copy when it reaches element 30; rows written before that point must
    // be undone as well, since the snapshot of label 4 and its elements has to match.
    Exec("CREATE TRIGGER refuse BEFORE UPDATE OF X ON TBL_LABEL_DETAIL WHEN NEW.NUM = 30 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    testsupport::RecordingProgress progress;
    const CopyResult r =
        CopyStandardLabel(user.conn, reference, 4, {1, "Стандартная 58x40", 2}, 3000, &progress, "");
    EXPECT_EQ(r.outcome, CopyOutcome::kFailed);
    EXPECT_EQ(progress.stops, 1); // the bar stops on every way out
    EXPECT_EQ(before,
              Rows("SELECT * FROM TBL_LABEL WHERE NUM = 4") +
                  Rows("SELECT * FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + std::to_string(LabelId(4))));
}

// --- Checks before saving ---------------------------------------------------------------------------

std::string Describe(const RowCheck &c) {
    // names is indexed by int(RowProblem), so its order follows the enum; items are joined with
    // commas and a refusal is appended after "!", so "" means no problem was found.
    static const char *names[] = {"no title",    "no number", "positions",   "no size",     "colour",
                                  "bad picture", "size",      "title taken", "number taken"};
    std::string out;
    for (RowProblem p : c.items)
        out += std::string(out.empty() ? "" : ",") + names[int(p)];
    if (c.refusal)
        out += std::string("!") + names[int(*c.refusal)];
    return out;
}

BarcodeRow Bar(int64_t id, int64_t num, const std::string &title) {
    // Positions alternate between "P" at even and "1" at odd indexes.
    BarcodeRow row{id, num, title, {}};
    for (size_t i = 0; i < row.positions.size(); ++i)
        row.positions[i] = i % 2 ? "1" : "P";
    return row;
}

TEST_F(Databases, BarcodeRowChecks) {
    // Row 3 takes a title to clash with, and row 6 gets an empty title but keeps its number.
    Exec("UPDATE TBL_BAR SET TITLE = 'Занят' WHERE NUM = 3");
    Exec("UPDATE TBL_BAR SET TITLE = '' WHERE NUM = 6");
    const int64_t bar2 = std::stoll(Rows("SELECT BAR_ID FROM TBL_BAR WHERE NUM = 2"));
    // gap differs from a valid row only by its empty position 7.
    BarcodeRow gap = Bar(bar2, 2, "Новый");
    gap.positions[7] = "";
    // A negative number counts as no number, and a title that matches another row whatever its
    // case is a refusal, not a listed item; id 0 with number 11 is a new row on a free number.
    const struct {
        int mode;
        BarcodeRow row;
        const char *expected;
    } cases[] = {
        {3000, Bar(bar2, 2, "Новый"), ""},
        {3000, Bar(bar2, 0, ""), "no title,no number"},
        {3000, Bar(bar2, -1, "Новый"), "no number"},
        {3000, gap, "positions"},
        {3000, Bar(bar2, 2, "занят"), "!title taken"},
        {3000, Bar(bar2, 3, "Новый"), ""}, // numbers are checked only where they are edited
        {1000, Bar(bar2, 3, "Новый"), "!number taken"},
        {1000, Bar(bar2, 6, "Новый"), "!number taken"}, // a row with an empty title is still a number
        {1000, Bar(0, 11, "Новый"), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Describe(CheckBarcodeRow(user.conn, c.mode, c.row)), c.expected)
            << c.mode << " " << c.row.num << " " << c.row.title;
}

// A white bitmap of that size; with more bits a dot only its header says so (it is refused before
// its dots are read).
std::string Bmp(int width, int height, int bits = 1) {
    // MonoBmpRowBytes gives the bytes of one 1-bit row as stored.
    const size_t stride = scalefiles::MonoBmpRowBytes(width);
    std::string s = *scalefiles::MonoBmpFromRows(width, height, std::string(stride * size_t(height), '\xFF'));
    // Offset 28 is the bits-per-pixel field of the bitmap info header.
    s[28] = char(bits);
    // Deeper dots take their whole rows: the file is complete, only its colours are wrong.
    s.resize(62 + (size_t(width) * size_t(bits) + 31) / 32 * 4 * size_t(height), '\xFF');
    return s;
}

TEST_F(Databases, LogoAndLabelRowChecks) {
    // Number -1 is a mark row, which the last logo case checks at 72 x 80.
    const int64_t logo1 = std::stoll(Rows("SELECT LOGO_ID FROM TBL_LOGO WHERE NUM = 1"));
    const int64_t mark = std::stoll(Rows("SELECT LOGO_ID FROM TBL_LOGO WHERE NUM = -1"));
    Exec("UPDATE TBL_LOGO SET TITLE = 'Акция' WHERE NUM = 2");
    const struct {
        LogoRow row;
        const char *expected;
    } logos[] = {
        {{logo1, 1, "Свежее", std::nullopt}, ""},
        {{logo1, 1, "Свежее", Bmp(128, 64)}, ""},
        {{logo1, 0, "", std::nullopt}, "no title,no number"},
        {{logo1, 1, "Свежее", Bmp(128, 64, 24)}, "!colour"},
        {{logo1, 1, "Свежее", Bmp(128, 65)}, "!size"},
        {{logo1, 1, "Свежее", std::string("not a picture")}, "!bad picture"},
        {{logo1, 1, "Свежее", Bmp(128, 64).substr(0, 100)}, "!bad picture"},
        {{logo1, 1, "акция", Bmp(128, 64)}, "!title taken"},
        {{mark, -1, "Знак", Bmp(72, 80)}, ""}, // the mark pictures are no logos
    };
    for (const auto &c : logos)
        EXPECT_EQ(Describe(CheckLogoRow(user.conn, 3000, c.row)), c.expected)
            << c.row.num << " " << c.row.title;

    Exec("UPDATE TBL_LABEL SET TITLE = 'Занята' WHERE NUM = 5");
    const int64_t label2 = LabelId(2);
    const struct {
        int mode;
        LabelRow row;
        const char *expected;
    } labels[] = {
        {3000, {label2, 2, "Моя", 3}, ""},
        {1000, {0, 0, "", std::nullopt}, "no title,no number,no size"},
        {1000, {0, -4, "Моя", 99}, "no number,no size"},
        {3000, {label2, 2, "ЗАНЯТА", 3}, "!title taken"},
        {1000, {label2, 5, "Моя", 3}, "!number taken"},
        {1000, {label2, 2, "Пустая № 2", 7}, ""},
    };
    for (const auto &c : labels)
        EXPECT_EQ(Describe(CheckLabelRow(user.conn, c.mode, c.row)), c.expected)
            << c.row.num << " " << c.row.title;
}

// --- Logo pictures ----------------------------------------------------------------------------------

TEST(LogoPicture, OnlyA128By64OneBitBitmapIsALogoAndItIsStoredInThePlainForm) {
    // Every variant holds the same white dots, so each accepted one must come out byte for byte
    // equal to plain.
    const std::string plain = Bmp(128, 64);
    std::string topDown = plain; // the same dots, rows stored top row first
    // Bytes 22 to 25 hold the height; 0xFFFFFFC0 little-endian is -64, which marks rows stored top
    // first.
    topDown[22] = char(0xC0), topDown[23] = char(0xFF), topDown[24] = char(0xFF), topDown[25] = char(0xFF);
    std::string reversed = plain; // palette white, black with every dot bit cleared
    // The palette at 54 now lists white first, so bits cleared to 0 still mean white.
    reversed.replace(54, 8, std::string("\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8));
    std::fill(reversed.begin() + 62, reversed.end(), '\0');
    std::string longHeader = plain; // a 124-byte header: palette and dots move on
    // 84 zero bytes after the 40-byte info header make it 124 bytes; the header size at 14 and the
    // pixel offset at 10 (62 + 84 = 146) are set to match.
    longHeader.insert(54, std::string(84, '\0'));
    longHeader[14] = char(124);
    longHeader[10] = char(62 + 84);
    std::string compressed = plain;
    // A nonzero compression field at offset 30.
    compressed[30] = 1;
    std::string hugeHeader = plain;
    // Byte 17 is the top byte of the header size field, which makes the header reach past the end
    // of the file.
    hugeHeader[17] = char(0x7F);
    const std::string colour = Bmp(128, 64, 24);
    using scalefiles::Reason;
    // The 54-byte cuts report the end of the data, even for the 24-bit bitmap, so length is judged
    // before colour.
    const struct {
        const char *name;
        std::string bytes;
        LogoVerdict verdict;
        Reason reason; // the decoder's, kept for the message
    } cases[] = {
        {"plain", plain, LogoVerdict::kAccepted, Reason::kNone},
        {"top-down", topDown, LogoVerdict::kAccepted, Reason::kNone},
        {"reversed palette", reversed, LogoVerdict::kAccepted, Reason::kNone},
        {"long header", longHeader, LogoVerdict::kAccepted, Reason::kNone},
        {"24 bits", colour, LogoVerdict::kWrongColour, Reason::kBmpColour},
        {"compressed", compressed, LogoVerdict::kRefused, Reason::kBmpCompressed},
        {"header past the file", hugeHeader, LogoVerdict::kRefused, Reason::kBmpEndsInHeader},
        {"cut", plain.substr(0, 500), LogoVerdict::kRefused, Reason::kBmpEndsInImage},
        {"headers only", plain.substr(0, 54), LogoVerdict::kRefused, Reason::kBmpEndsInImage},
        {"24 bits, headers only", colour.substr(0, 54), LogoVerdict::kRefused, Reason::kBmpEndsInImage},
        {"empty", "", LogoVerdict::kRefused, Reason::kBmpNotBmp},
        {"a PNG picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), LogoVerdict::kRefused,
         Reason::kBmpNotBmp},
        {"129 wide", Bmp(129, 64), LogoVerdict::kWrongSize, Reason::kBmpSize},
        {"64 x 128", Bmp(64, 128), LogoVerdict::kWrongSize, Reason::kBmpSize},
    };
    for (const auto &c : cases) {
        const LogoPicture p = AcceptLogoPicture(c.bytes);
        EXPECT_EQ(p.verdict, c.verdict) << c.name;
        if (c.verdict == LogoVerdict::kAccepted) {
            EXPECT_EQ(p.bmp, plain) << c.name; // the same white picture, in the one plain form
        } else {
            EXPECT_EQ(p.refusal.reason, c.reason) << c.name;
        }
    }
}

// A mark keeps its own size and is still turned into the bottom-up form; the rules on colour and
// damage are the same as for a logo.
TEST(LogoPicture, MarkRowsKeepAPictureOfTheirOwnSize) {
    // One black dot at the top left of a 72 x 80 picture, stored top-down.
    std::string mark = Bmp(72, 80);
    // -80 is 0xB0 in the low byte; with the three 0xFF bytes that follow, the height reads -80.
    mark[22] = char(-80); // height -80: the first row in the file is the top one
    mark[23] = mark[24] = mark[25] = char(0xFF);
    // In the first stored row, which is the top row here, 0x7F clears only the leftmost bit, so
    // the top left dot is black.
    mark[62] = char(0x7F);
    const LogoPicture p = AcceptMarkPicture(mark);
    ASSERT_TRUE(p.Accepted());
    EXPECT_EQ(p.bmp.substr(18, 8), Bmp(72, 80).substr(18, 8)); // 72 x 80, bottom-up
    const size_t stride = scalefiles::MonoBmpRowBytes(72);
    // For width 72 a row takes 12 bytes, so the top row starts at 62 + 79 * 12 = 1010.
    EXPECT_EQ(uint8_t(p.bmp[62 + 79 * stride]), 0x7F); // the top row comes last
    EXPECT_EQ(uint8_t(p.bmp[62]), 0xFF);
    // Accepting the normalised bytes again changes nothing.
    EXPECT_EQ(AcceptMarkPicture(p.bmp).bmp, p.bmp);
    EXPECT_EQ(AcceptLogoPicture(mark).verdict, LogoVerdict::kWrongSize); // no logo at that size
    EXPECT_EQ(AcceptMarkPicture(Bmp(128, 64)).bmp, AcceptLogoPicture(Bmp(128, 64)).bmp);
    EXPECT_TRUE(AcceptMarkPicture(Bmp(1, 1)).Accepted());
    // Colour and damage are refused as for a logo.
    EXPECT_EQ(AcceptMarkPicture(Bmp(72, 80, 24)).verdict, LogoVerdict::kWrongColour);
    const LogoPicture cut = AcceptMarkPicture(Bmp(72, 80).substr(0, 200));
    EXPECT_EQ(cut.verdict, LogoVerdict::kRefused);
    EXPECT_EQ(cut.refusal.reason, scalefiles::Reason::kBmpEndsInImage);
    std::string noWidth = Bmp(72, 80);
    // Offset 18 is the low byte of the width; 72 fits in it, so zeroing it gives width 0, which is
    // refused.
    noWidth[18] = 0;
    EXPECT_EQ(AcceptMarkPicture(noWidth).verdict, LogoVerdict::kRefused);
}

// The file is rewritten between reads, and the closing brace of each block flushes it before it is
// read.
TEST(LogoPicture, FilesAreReadOnlyWithinTheBound) {
    testsupport::TempDir dir("logo");
    const std::string path = dir.Path("logo.bmp");
    {
        std::ofstream out(path, std::ios::binary);
        out << Bmp(128, 64);
    }
    EXPECT_TRUE(ReadLogoFile(path).Accepted());
    {
        std::ofstream out(path, std::ios::binary);
        out << Bmp(72, 80);
    }
    EXPECT_EQ(ReadLogoFile(path).verdict, LogoVerdict::kWrongSize);
    // With the second argument true, the 72 x 80 file that was refused as a logo is accepted.
    EXPECT_TRUE(ReadLogoFile(path, true).Accepted());
    // What cannot be read is told in the program's texts, naming the file.
    core::BuiltInTexts texts;
    auto told = [&texts](const std::string &file) {
        const LogoPicture p = ReadLogoFile(file);
        EXPECT_EQ(p.verdict, LogoVerdict::kUnreadable) << file;
        return UnreadableLogoText(p.readError, file, texts);
    };
    EXPECT_EQ(told(dir.Path("missing.bmp")), "Файл не найден: \"" + dir.Path("missing.bmp") + "\"");
    // dir.Path("") names the directory itself, so the read meets a folder.
    EXPECT_EQ(told(dir.Path("")), "Это не обычный файл: \"" + dir.Path("") + "\""); // a folder
    {
        std::ofstream out(path, std::ios::binary);
        // 9 MiB (9437184 bytes) is above the 8388608-byte (8 MiB) bound named in the message.
        out << std::string(9 * 1024 * 1024, '\0');
    }
    EXPECT_EQ(told(path), "Файл \"" + path + "\" больше 8388608 байт");
    EXPECT_TRUE(texts.Misses().empty());
}

// --- Parameter lists ----------------------------------------------------------------------------------

TEST_F(Databases, ParametersMapByNumberInBothDirections) {
    // Lists that differ from the user database's and from any order: fonts titled otherwise in the user
    // database, twelve line widths entered backwards, and a bar-code format whose title changes.
    Exec("UPDATE SPR_FONT SET TITLE = 'user ' || NUM");
    // The reference frame list is refilled from 12 down to 1, so its stored order is the reverse
    // of its numbers.
    Exec(reference, "DELETE FROM SPR_FRAME");
    for (int n = 12; n >= 1; --n)
        Exec(reference, "INSERT INTO SPR_FRAME (NUM, TITLE) VALUES (" + std::to_string(n) + ", 'w" +
                            std::to_string(n) + "')");
    // A further negative row is no colour of the mark: the list offers black and white only.
    Exec(reference, "INSERT INTO TBL_LOGO (NUM, TITLE) VALUES (-3, 'not a mark')");
    ParamLists lists;
    ASSERT_TRUE(LoadParamLists(user.conn, reference, lists).ok());
    // Only -1 and -2 are listed as marks, although the reference now holds a row -3.
    std::vector<int64_t> markNums;
    for (const ParamItem &item : lists.marks)
        markNums.push_back(item.num);
    EXPECT_EQ(markNums, (std::vector<int64_t>{-1, -2}));
    const std::string id = std::to_string(LabelId(1));
    // Each element gets a parameter whose text is checked below: a frame number, zero, a font, a
    // mark and one with no match.
    Exec("UPDATE TBL_LABEL_DETAIL SET PARAM = 11 WHERE NUM = 28 AND LABEL_ID = " + id);
    Exec("UPDATE TBL_LABEL_DETAIL SET PARAM = 0 WHERE NUM = 29 AND LABEL_ID = " + id);
    Exec("UPDATE TBL_LABEL_DETAIL SET PARAM = 4 WHERE NUM = 1 AND LABEL_ID = " + id);
    Exec("UPDATE TBL_LABEL_DETAIL SET PARAM = -2 WHERE NUM = 17 AND LABEL_ID = " + id);
    Exec("UPDATE TBL_LABEL_DETAIL SET PARAM = 7 WHERE NUM = 16 AND LABEL_ID = " + id);
    ASSERT_TRUE(UpdateParamText(user.conn, std::stoll(id), lists).ok());
    const std::string fontTitle = Rows("SELECT TITLE FROM SPR_FONT WHERE NUM = 4", &reference);
    const std::string whiteMark = Rows("SELECT TITLE FROM TBL_LOGO WHERE NUM = -2", &reference);
    // Element 1 shows the reference font title, not the "user 4" title, and zero gives an empty
    // text where no match gives NULL.
    EXPECT_EQ(
        Rows("SELECT NUM, PARAM_TEXT FROM TBL_LABEL_DETAIL WHERE NUM IN (1, 16, 17, 28, 29) AND LABEL_ID = " +
             id + " ORDER BY NUM"),
        "1|" + fontTitle + ";16|null;17|" + whiteMark + ";28|w11;29|");

    // Saving a row whose title was not chosen anew keeps its parameter, whatever its title.
    for (std::optional<int64_t> param : {std::optional<int64_t>(11), std::optional<int64_t>(0),
                                         std::optional<int64_t>(99), std::optional<int64_t>()})
        EXPECT_EQ(ParamAfterEdit(&lists.frames, param, false, "w3"), param);
    // A title chosen gives the number of that title in the same list.
    EXPECT_EQ(ParamAfterEdit(&lists.frames, 11, true, "w3"), 3);
    // A chosen title maps to its own number, and a title missing from the list gives no value.
    EXPECT_EQ(ParamAfterEdit(&lists.frames, 11, true, "w11"), 11);
    EXPECT_EQ(ParamAfterEdit(&lists.fonts, 4, true, "nothing"), std::nullopt);
    // Without a list the parameter is kept as it was.
    EXPECT_EQ(ParamAfterEdit(nullptr, 4, true, "x"), 4);
    // Title and number meet in one list: every row goes there and back.
    for (const ParamList *list : {&lists.fonts, &lists.frames, &lists.marks, &lists.barcodes, &lists.logos})
        for (const ParamItem &item : *list)
            EXPECT_EQ(NumOf(*list, *TitleOf(*list, item.num)), item.num) << item.title;
}

// --- The label library's writes ---------------------------------------------------------------------

TEST_F(Databases, ClearingAFormatEmptiesItAndItsElements) {
    // Clearing the format writes the given title and leaves one distinct element row: all
    // placements and ids 0, PARAM 0 and empty texts.
    const int64_t id = LabelId(1);
    ASSERT_TRUE(ClearLabelFormat(user.conn, id, "Пустая № 1").ok());
    EXPECT_EQ(Rows("SELECT TITLE, SIZE_ID, DEF FROM TBL_LABEL WHERE NUM = 1"), "Пустая № 1|7|1");
    EXPECT_EQ(
        Rows("SELECT DISTINCT X, Y, h, l, PARAM, PARAM_TEXT, STATUS_ID, TEXT_WATCH, hex(TEXT_SCALE), FONT_ID "
             "FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " +
             std::to_string(id)),
        "0|0|0|0|0||0||00000D|0");

    // One element alone: placement and parameter go, the texts stay.
    const int64_t id0 = LabelId(0);
    // Element 26's scale text before the clear, expected unchanged after it.
    const std::string text = Rows(
        "SELECT hex(TEXT_SCALE) FROM TBL_LABEL_DETAIL WHERE NUM = 26 AND LABEL_ID = " + std::to_string(id0));
    ASSERT_TRUE(ClearLabelElement(user.conn, id0, 26).ok());
    // A single element gets NULL for PARAM and PARAM_TEXT, unlike the whole-format clear, which
    // writes 0 and an empty text.
    EXPECT_EQ(Rows("SELECT X, Y, h, l, PARAM, PARAM_TEXT, STATUS_ID, hex(TEXT_SCALE) FROM TBL_LABEL_DETAIL "
                   "WHERE NUM = 26 AND LABEL_ID = " +
                   std::to_string(id0)),
              "0|0|0|0|null|null|0|" + text);
}

TEST_F(Databases, DeletingAFormatTakesItsElementsOrNothing) {
    db::Status status;
    // Label 1 is the default format, so it is not deleted and all 64 elements remain.
    EXPECT_EQ(DeleteLabelFormat(user.conn, LabelId(1), status), DeleteOutcome::kDefaultFormat);
    EXPECT_EQ(Rows("SELECT count(*) FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + std::to_string(LabelId(1))),
              "64");

    const int64_t id2 = LabelId(2), id3 = LabelId(3);
    EXPECT_EQ(DeleteLabelFormat(user.conn, id2, status), DeleteOutcome::kDeleted);
    // The two counts are joined, so "00" means neither the label row nor any element remains.
    EXPECT_EQ(Rows("SELECT count(*) FROM TBL_LABEL WHERE LABEL_ID = " + std::to_string(id2)) +
                  Rows("SELECT count(*) FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + std::to_string(id2)),
              "00");

    // With element deletes aborted, the failure also leaves label 3's own row in place.
    Exec("CREATE TRIGGER refuse BEFORE DELETE ON TBL_LABEL_DETAIL BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(DeleteLabelFormat(user.conn, id3, status), DeleteOutcome::kFailed);
    EXPECT_EQ(Rows("SELECT count(*) FROM TBL_LABEL WHERE LABEL_ID = " + std::to_string(id3)), "1");
}

TEST_F(Databases, DefaultFormatAndElementsOfANewFormat) {
    ASSERT_TRUE(SetDefaultLabelFormat(user.conn, LabelId(4)).ok());
    // Rows would join several numbers with ";", so "4" alone shows that the old default lost its
    // flag.
    EXPECT_EQ(Rows("SELECT NUM FROM TBL_LABEL WHERE DEF = 1"), "4");

    // The new label starts with no elements, so the first call adds them and the second finds none
    // missing.
    Exec("INSERT INTO TBL_LABEL (NUM, TITLE, SIZE_ID) VALUES (11, 'Новая', 3)");
    const int64_t id = user.conn.LastInsertId();
    bool added = false;
    ASSERT_TRUE(AddMissingElements(user.conn, id, added).ok());
    EXPECT_TRUE(added);
    ASSERT_TRUE(AddMissingElements(user.conn, id, added).ok());
    EXPECT_FALSE(added); // once only
    // The 64 new elements have zero placement, NULL parameters and the same scale text as a
    // cleared format.
    EXPECT_EQ(
        Rows("SELECT count(*), sum(X + Y + h + l), count(PARAM), hex(min(TEXT_SCALE)) FROM TBL_LABEL_DETAIL "
             "WHERE LABEL_ID = " +
             std::to_string(id)),
        "64|0|0|00000D");
}

// Fields up to 32 are side 1 and 33 to 64 side 2; the twin of a field on the other side is 32
// away, so 40 on side 1 gives 8, and a field already on the requested side is returned as it is.
TEST(LabelSides, TwinsAreThirtyTwoApart) {
    const struct {
        int64_t field;
        int side;
        int64_t twin;
    } cases[] = {{10, 2, 42}, {42, 1, 10}, {10, 1, 10}, {42, 2, 42}, {40, 1, 8}, {32, 2, 64}};
    for (const auto &c : cases)
        EXPECT_EQ(TwinField(c.field, c.side), c.twin) << c.field << " " << c.side;
}

} // namespace
