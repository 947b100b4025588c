// The scale data files written from a small catalogue, compared byte for byte with records worked
// out by hand from the files' layout (offsets, field widths, little-endian integers).
#include "engine/scaleFileBuilder.h"
#include "scalefiles/records.h"
#include "support/checked_texts.h"
#include "support/hex.h"
#include "support/recording_progress.h"
#include "support/userbase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

using scalefiles::test::Hex;
using scalefiles::test::ToHex;
using testsupport::UserBase;

namespace {

std::string Zeros(size_t n) {
    return std::string(n, '\0');
}

// One 1-bit 128 x 64 bitmap: 62-byte header (BITMAPINFOHEADER, two palette colours) and 1,024 bytes of
// rows, bottom row first. `whiteFirst` swaps the palette (colour 0 white, colour 1 black).
std::string Bmp(const std::string &rows, bool whiteFirst, int width = 128, int height = 64) {
    std::string h = Hex("42 4D") + Hex("3E 04 00 00") + Hex("00 00 00 00") +
                    Hex("3E 00 00 00") + // file header
                    Hex("28 00 00 00");  // header size
    h += std::string{char(width & 255), char(width >> 8), 0, 0, char(height & 255), char(height >> 8), 0, 0};
    h += Hex("01 00 01 00 00 00 00 00") + Hex("00 04 00 00") + Hex("00 00 00 00 00 00 00 00") +
         Hex("02 00 00 00 02 00 00 00");
    h += whiteFirst ? Hex("FF FF FF 00 00 00 00 00") : Hex("00 00 00 00 FF FF FF 00");
    EXPECT_EQ(h.size(), 62u);
    return h + rows;
}

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        // Every element unplaced with empty texts, so that only what is set below shows in the files.
        base.Exec("UPDATE TBL_LABEL_DETAIL SET X = 0, Y = 0, h = 0, l = 0, PARAM = NULL, STATUS_ID = 0, "
                  "TEXT_SCALE = x'00000D'");
        Element(1, 1, 2, 30, 5, 50, 6, 1);   // slot 4
        Element(1, 17, 40, 3, 10, 9, -2, 0); // slot 20: the white certification mark
        Element(1, 15, 0, 0, 0, 0, 4, 0);    // slot 18: bar code of the default label, format 4
        Element(3, 15, 1, 2, 15, 40, 2, 0);  // slot 18
        Element(0, 1, 3, 4, 5, 6, 7, 1);     // slot 4 of the fixed format
        Text(1, 1, Hex("05 03 61 62 63 0D"));
        Text(0, 2, Hex("00 01 5A 0D"));
        base.Exec(R"(UPDATE TBL_BAR SET "4a" = NULL WHERE NUM = 3)");
        base.Exec("DELETE FROM TBL_BAR WHERE NUM = 5");
        Product(5, 1, {}, {}, 22, 45990, 10, 12345, "2024-03-05 14:07:09", 2, 3, 4, "АЯ45", 7,
                Hex("03 02 41 42 0C 01 01 43 0D"), {}, std::string());
        Product(7, 0, 3, 2, {}, {}, {}, {}, {}, {}, {}, {}, "AB", {}, {}, {}, {});
    }

    void Element(int label, int field, int x, int y, int h, int l, int param, int status) {
        base.Exec("UPDATE TBL_LABEL_DETAIL SET X = :x, Y = :y, h = :h, l = :l, PARAM = :p, STATUS_ID = :s "
                  "WHERE NUM = :f AND LABEL_ID = (SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = :n)",
                  {{"x", x},
                   {"y", y},
                   {"h", h},
                   {"l", l},
                   {"p", param},
                   {"s", status},
                   {"f", field},
                   {"n", label}});
    }
    void Text(int label, int textNum, const std::string &scale) {
        base.Exec("UPDATE TBL_LABEL_DETAIL SET TEXT_SCALE = :t WHERE "
                  "LABEL_ID = (SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = :n) AND "
                  "NUM = (SELECT NUM FROM SPR_LABEL_NAME WHERE NUM_TEXT = :tn AND PARAM_TYPE = 1)",
                  {{"t", db::Value::Blob(scale)}, {"n", label}, {"tn", textNum}});
    }
    using O = db::Value;
    void Product(int num, O stat, O label, O bar, O prefix, O price, O tare, O code, O sale, O days, O hours,
                 O minutes, O sert, O group, std::optional<std::string> name, std::optional<std::string> cont,
                 std::optional<std::string> advert) {
        auto blob = [](const std::optional<std::string> &t) { return t ? O::Blob(*t) : O(); };
        base.Exec(
            "INSERT INTO TBL_PLU (PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, PLU_PRICE, PACK_WEIG, "
            "CODE_NUM, DAT_SALE, UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, SERT_CODE, MAIN_GROUP, PLU_NAME_WATCH, "
            "PLU_NAME_SCALE, PLU_CONT_SCALE, ADVERT_SCALE) VALUES (:n, :st, :lf, :bf, :pr, :pp, :pw, :cn, "
            ":ds, :d, :h, :m, :sc, :g, :w, :ns, :cs, :as)",
            {{"n", num},
             {"st", stat},
             {"lf", label},
             {"bf", bar},
             {"pr", prefix},
             {"pp", price},
             {"pw", tare},
             {"cn", code},
             {"ds", sale},
             {"d", days},
             {"h", hours},
             {"m", minutes},
             {"sc", sert},
             {"g", group},
             {"w", "Товар " + std::to_string(num)},
             {"ns", blob(name)},
             {"cs", blob(cont)},
             {"as", blob(advert)}});
    }

    std::optional<engine::BuildFailure> Build(int mode) {
        engine::ScaleFileBuilder builder(base.conn, mode, base.files(), progress, texts);
        return builder.BuildScaleFiles();
    }
    void ExpectFile(const std::string &name, const std::string &expected) {
        std::string got = base.File(name);
        ASSERT_EQ(got.size(), expected.size()) << name;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(uint8_t(got[i]), uint8_t(expected[i])) << name << " differs at offset " << i;
    }

    UserBase base;
    testsupport::CheckedTexts texts;
    testsupport::RecordingProgress progress;
};

// Records of a 410-byte format: head, then slot k at 8 + 6k.
std::string FormatRecord(const char *numberLE, std::vector<std::pair<int, const char *>> slots) {
    std::string r = Hex(numberLE) + Hex("94 01 00 00") + Zeros(402);
    for (auto &[k, bytes] : slots)
        r.replace(size_t(8 + 6 * k), 6, Hex(bytes));
    return r;
}

std::string TextRecords(int label, std::vector<std::pair<int, std::string>> texts) {
    std::string out;
    for (int t = 1; t <= 20; ++t) {
        std::string text = Hex("00 00 0D");
        for (auto &[n, bytes] : texts)
            if (n == t)
                text = bytes;
        out += std::string{char(label), 0, char(t), 0, char(text.size()), 0} + text;
    }
    return out;
}

const char *const kStandardBar = "P2P1T5T4T3T2T1W5W4W3W2W1K1";

TEST_F(Catalogue, Mode3000GivesEveryFileByteForByte) {
    ASSERT_FALSE(Build(3000));

    // Product 5: LABEL_FMT and BAR_FMT NULL take the default label (1) and its bar-code element's format 4.
    ExpectFile("products.dat",
               Hex("05 00 00 00  35 00  01 00  01  04  16  A6 B3 00 00  0A 00 00 00  39 30 00 00"
                   "18 03 05 0E 07 09  F8 0B 00 00 00 00  C0 DF 34 35  07 00  00 00"
                   "03 02 41 42 0C 01 01 43 0D  00 00 0D  00 00 0D  72") +
                   Hex("07 00 00 00  2F 00  00 00  03  02  00  00 00 00 00  00 00 00 00  00 00 00 00"
                       "00 00 00 00 00 00  00 00 00 00 00 00  20 20 41 42  00 00  00 00"
                       "00 00 0D  00 00 0D  00 00 0D  25"));

    std::string formats =
        FormatRecord("01 00 00 00",
                     {{0, "02 1E 05 32 06 01"}, {14, "00 00 00 00 04 00"}, {16, "28 03 0A 09 FE 00"}}) +
        FormatRecord("02 00 00 00", {}) + FormatRecord("03 00 00 00", {{14, "01 02 0F 28 02 00"}});
    for (int n = 4; n <= 10; ++n)
        formats += FormatRecord(ToHex(std::string{char(n), 0, 0, 0}).c_str(), {});
    ExpectFile("format.dat", formats);

    std::string texts = TextRecords(1, {{1, Hex("05 03 61 62 63 0D")}});
    for (int n = 2; n <= 10; ++n)
        texts += TextRecords(n, {});
    ExpectFile("text.dat", texts);

    std::string bars;
    for (int n = 1; n <= 10; ++n) {
        std::string positions = kStandardBar;
        if (n == 3)
            positions.replace(6, 2, "  "); // "4a" NULL
        if (n == 5)
            positions = std::string(26, ' '); // no row
        bars += std::string{char(n), 0, 0, 0, 0x1A, 0} + positions;
    }
    ExpectFile("barcode.dat", bars);

    std::string logos;
    for (int n = 1; n <= 4; ++n)
        logos += std::string{char(n), 0, 0, 0} + Hex("00 04") + Zeros(1024);
    ExpectFile("logo.dat", logos);
    EXPECT_EQ(logos.size(), 4120u);

    // Bars: the total from the product rows + 87 x 10 + 103; steps: 2 products, 67 per format,
    // 20 per label's texts, one per bar-code format and logo.
    EXPECT_EQ(progress.starts,
              (std::vector<std::string>{
                  "total 975 Формирование файлов...", "file 2 Формирование файла Продуктов...",
                  "file 660 Формирование файла Форматов...", "file 200 Формирование файла Текстов...",
                  "file 10 Формирование файла Штрихкодов...", "file 4 Формирование файла Логотипов..."}));
    EXPECT_EQ(progress.total.steps, 2 + 670 + 200 + 10 + 4);
    EXPECT_EQ(progress.file.steps, progress.total.steps); // both bars step together
    for (const char *name :
         {"products.dat.tmp", "format.dat.tmp", "text.dat.tmp", "barcode.dat.tmp", "logo.dat.tmp"})
        EXPECT_FALSE(base.Exists(name)) << name;
}

TEST_F(Catalogue, Mode2000SendsTheFixedFormatsAsNumberOne) {
    ASSERT_FALSE(Build(2000));
    // Every product carries label 1 and bar-code format 1, whatever its columns say.
    ExpectFile("products.dat",
               Hex("05 00 00 00  35 00  01 00  01  01  16  A6 B3 00 00  0A 00 00 00  39 30 00 00"
                   "18 03 05 0E 07 09  F8 0B 00 00 00 00  C0 DF 34 35  07 00  00 00"
                   "03 02 41 42 0C 01 01 43 0D  00 00 0D  00 00 0D  6F") +
                   Hex("07 00 00 00  2F 00  00 00  01  01  00  00 00 00 00  00 00 00 00  00 00 00 00"
                       "00 00 00 00 00 00  00 00 00 00 00 00  20 20 41 42  00 00  00 00"
                       "00 00 0D  00 00 0D  00 00 0D  22"));
    ExpectFile("format.dat", FormatRecord("01 00 00 00", {{0, "03 04 05 06 07 01"}}));
    ExpectFile("text.dat", TextRecords(1, {{2, Hex("00 01 5A 0D")}}));
    ExpectFile("barcode.dat", Hex("01 00 00 00 1A 00") + kStandardBar);
    EXPECT_EQ(base.File("logo.dat").size(), 4120u);
    EXPECT_EQ(progress.starts.front(), "total 192 Формирование файлов..."); // 2 + 87 + 103
}

TEST_F(Catalogue, WithoutDefaultLabelFormatZeroIsSentAsOne) {
    base.Exec("UPDATE TBL_LABEL SET DEF = 0");
    ASSERT_FALSE(Build(3000));
    // Product 5 has LABEL_FMT and BAR_FMT NULL: no default label gives 0, which the scale gets as 1.
    EXPECT_EQ(ToHex(base.File("products.dat").substr(8, 2)), "01 01");
}

TEST_F(Catalogue, Mode1000ClearsTheProductFontsOnly) {
    ASSERT_FALSE(Build(1000));
    std::string products = base.File("products.dat");
    ASSERT_EQ(products.size(), 59u + 53u);
    EXPECT_EQ(ToHex(products.substr(43, 9)), "00 02 41 42 0C 00 01 43 0D");
    // Font bytes 03 and 01 cleared, and BAR_FMT NULL takes format 1 in this mode.
    EXPECT_EQ(ToHex(products.substr(8, 2)), "01 01");
    EXPECT_EQ(uint8_t(products[58]), 0x72 - 4 - 3);
    // text.dat keeps the stored font 5.
    EXPECT_EQ(ToHex(base.File("text.dat").substr(6, 6)), "05 03 61 62 63 0D");
}

TEST_F(Catalogue, LogosAreDecodedWhateverThePaletteOrder) {
    // Bottom row white with one black dot at the left, every other row black.
    std::string rows = Zeros(1024);
    rows.replace(0, 16, std::string(16, char(0xFF)));
    rows[0] = char(0x7F);
    std::string inverted = rows;
    for (char &c : inverted)
        c = char(~uint8_t(c));
    base.Exec("UPDATE TBL_LOGO SET LOGO = :p WHERE NUM = 2", {{"p", db::Value::Blob(Bmp(rows, false))}});
    base.Exec("UPDATE TBL_LOGO SET LOGO = :p WHERE NUM = 3", {{"p", db::Value::Blob(Bmp(inverted, true))}});
    ASSERT_FALSE(Build(3000));
    std::string logos = base.File("logo.dat");
    ASSERT_EQ(logos.size(), 4120u);
    for (int n : {2, 3}) {
        std::string rec = logos.substr(size_t(1030 * (n - 1)), 1030);
        EXPECT_EQ(ToHex(rec.substr(0, 6)), ToHex(std::string{char(n), 0, 0, 0, 0, 4}));
        EXPECT_EQ(ToHex(rec.substr(6, 2)), "7F FF") << n; // white is 1, the bottom row first
        EXPECT_EQ(rec.substr(6 + 16), Zeros(1008)) << n;
        EXPECT_TRUE(base.Exists(std::to_string(n) + ".bmp"));
    }
    EXPECT_EQ(logos.substr(6, 1024), Zeros(1024)); // logo 1 has no picture
    EXPECT_FALSE(base.Exists("1.bmp"));
}

TEST_F(Catalogue, KeyboardFileOfOneLayout) {
    base.Exec("DELETE FROM TBL_KEY_DETAIL WHERE NO_KEY > 3 AND KEY_ID IN (SELECT KEY_ID FROM TBL_KEY WHERE "
              "NUM IN (0, 3))");
    base.Exec("UPDATE TBL_KEY_DETAIL SET PLU_NUM = 5, KEY_TYPE = 1 WHERE NO_KEY = 1 AND "
              "KEY_ID = (SELECT KEY_ID FROM TBL_KEY WHERE NUM = 3)");
    base.Exec("UPDATE TBL_KEY_DETAIL SET PLU_NUM = 70000, KEY_TYPE = 2 WHERE NO_KEY = 3 AND "
              "KEY_ID = (SELECT KEY_ID FROM TBL_KEY WHERE NUM = 3)");
    base.Exec("UPDATE TBL_KEY_DETAIL SET PLU_NUM = 9 WHERE NO_KEY = 2 AND "
              "KEY_ID = (SELECT KEY_ID FROM TBL_KEY WHERE NUM = 0)");

    engine::ScaleFileBuilder rv(base.conn, 3000, base.files(), progress, texts);
    ASSERT_FALSE(rv.BuildKeyboardFile(3));
    ExpectFile("keyboard.dat", Hex("01 00 00 00 06 00 05 00 00 00 01 00"
                                   "02 00 00 00 06 00 00 00 00 00 00 00"
                                   "03 00 00 00 06 00 70 11 01 00 02 00"));
    EXPECT_EQ(progress.starts.back(), "file 99 Формирование файла Функций клавиатуры...");
    EXPECT_EQ(progress.file.steps, 3);

    engine::ScaleFileBuilder sr(base.conn, 2000, base.files(), progress, texts);
    ASSERT_FALSE(sr.BuildKeyboardFile(3)); // layout 0 whatever is asked
    ExpectFile("keyboard.dat", Hex("01 00 00 00 06 00 00 00 00 00 00 00"
                                   "02 00 00 00 06 00 09 00 00 00 00 00"
                                   "03 00 00 00 06 00 00 00 00 00 00 00"));

    base.Exec("DELETE FROM TBL_KEY_DETAIL WHERE KEY_ID = (SELECT KEY_ID FROM TBL_KEY WHERE NUM = 3)");
    ASSERT_FALSE(rv.BuildKeyboardFile(3));
    EXPECT_TRUE(base.Exists("keyboard.dat"));
    EXPECT_EQ(base.File("keyboard.dat"), "");
}

TEST_F(Catalogue, EmptyCatalogueGivesEmptyProductsFile) {
    base.Exec("DELETE FROM TBL_PLU");
    ASSERT_FALSE(Build(3000));
    EXPECT_TRUE(base.Exists("products.dat"));
    EXPECT_EQ(base.File("products.dat"), "");
    EXPECT_EQ(base.File("format.dat").size(), 4100u);
}

// Products are sent by number, and products of one number by key, whatever order they were stored in:
// rows added in number order are read as stored, any other catalogue through the number's index.
TEST_F(Catalogue, ProductsGoByNumberThenKeyWhateverTheirStoredOrder) {
    struct Case {
        std::vector<std::optional<int>> added; // numbers, in the order the rows are added after 5 and 7
        std::vector<int> sent;                 // numbers as sent, the fixture's 5 and 7 included
        std::vector<int> addedSent;            // the added rows as sent, by their place among the added
    };
    const std::vector<Case> cases = {
        {{1, 2, 2, 8}, {1, 2, 2, 5, 7, 8}, {0, 1, 2, 3}},  // not stored in number order
        {{8, 9, 9}, {5, 7, 8, 9, 9}, {0, 1, 2}},           // stored in order, equal numbers included
        {{9, 2, 9, {}}, {0, 2, 5, 7, 9, 9}, {3, 1, 0, 2}}, // no number (NULL) first, sent as 0
    };
    for (const Case &c : cases) {
        base.Exec("DELETE FROM TBL_PLU WHERE PLU_NUM NOT IN (5, 7) OR PLU_NUM IS NULL");
        for (size_t i = 0; i < c.added.size(); ++i) { // the price tells the added row
            Product(c.added[i].value_or(0), 0, {}, {}, 1, int(100 + i), {}, {}, {}, {}, {}, {}, {}, {}, {},
                    {}, {});
            if (!c.added[i])
                base.Exec("UPDATE TBL_PLU SET PLU_NUM = NULL WHERE PLU_ID = :id",
                          {{"id", base.conn.LastInsertId()}});
        }
        progress.starts.clear();
        ASSERT_FALSE(Build(3000));
        const std::string bytes = base.File("products.dat");
        std::vector<int> sent, addedSent;
        for (std::string_view rest = bytes; !rest.empty();) {
            auto d = scalefiles::DecodeProduct(rest);
            ASSERT_TRUE(d);
            sent.push_back(d->record.pluNum);
            if (d->record.price >= 100 && d->record.price < 200)
                addedSent.push_back(d->record.price - 100);
            rest.remove_prefix(d->size);
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(addedSent, c.addedSent);
        EXPECT_EQ(progress.starts.at(1),
                  "file " + std::to_string(c.sent.size()) + " Формирование файла Продуктов...");
    }
}

// Values that the files cannot carry are refused with a message naming the product; the file of that
// failure is not left behind (neither its temporary form nor an older complete one).
TEST_F(Catalogue, RefusedProductsNameTheProduct) {
    struct Case {
        const char *set;
        const char *detail;
    };
    const Case cases[] = {
        {"PLU_NAME_SCALE = x'05034100'", "PLU_NAME_SCALE"}, // length byte past the end
        {"PLU_CONT_SCALE = x'0001410B'", "PLU_CONT_SCALE"}, // separator other than 0C / 0D
        {"BAR_PR = 300", "BAR_PR"},                         // one byte
        {"MAIN_GROUP = 70000", "MAIN_GROUP"},               // two bytes
        {"PLU_PRICE = -1", "PLU_PRICE"},                    // four bytes, unsigned
        {"CODE_NUM = 5000000000", "CODE_NUM"},              // past 32 bits
        {"UPTIMEDAY = 70000", "UPTIMEDAY"},                 // shelf-life part past 16 bits
        {"DAT_SALE = '2024-13-45 10:00:00'", "DAT_SALE"},   // no date
        {"SERT_CODE = '漢字'", "SERT_CODE"},                // not in the code page
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        base.Exec(
            "UPDATE TBL_PLU SET PLU_NAME_SCALE = x'00000D', PLU_CONT_SCALE = NULL, BAR_PR = 0, "
            "MAIN_GROUP = 0, PLU_PRICE = 0, CODE_NUM = 0, UPTIMEDAY = 0, DAT_SALE = NULL, SERT_CODE = ''");
        ASSERT_FALSE(Build(3000));
        ASSERT_TRUE(base.Exists("products.dat"));
        base.Exec(std::string("UPDATE TBL_PLU SET ") + c.set + " WHERE PLU_NUM = 7");
        auto failure = Build(3000);
        ASSERT_TRUE(failure);
        EXPECT_FALSE(failure->plainBox);
        EXPECT_EQ(failure->message.rfind("Ошибка записи в файл Продуктов!\n\rТовар № 7 \"Товар 7\": ", 0), 0u)
            << failure->message;
        EXPECT_NE(failure->message.find(c.detail), std::string::npos) << failure->message;
        EXPECT_FALSE(base.Exists("products.dat"));
        EXPECT_FALSE(base.Exists("products.dat.tmp"));
    }
}

// The products are read on a thread of the builder's own while the calling thread writes them. A
// fault on either side halfway through a catalogue of several batches ends the build as it would
// without that thread: the rows before the fault are written and shown, the failure is reported,
// products.dat is neither left half-written nor kept from the build before, the other files of that
// build stay as they were, the reading thread is gone and the connection free again.
TEST_F(Catalogue, FaultWhileReadingOrWritingProductsEndsTheBuildCleanly) {
    auto threads = [] {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Threads:", 0) == 0)
                return std::stoi(line.substr(8));
        return -1;
    };
    // Products 10..5009 after the fixture's 5 and 7: the one numbered `at` is row at - 8 of the file.
    base.Exec("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 5009) "
              "INSERT INTO TBL_PLU (PLU_NUM, PLU_NAME_WATCH, PLU_PRICE) SELECT i, 'P' || i, i FROM n");
    struct ThrowingProgress : testsupport::RecordingProgress {
        int throwAt = -1;
        void Step(core::Bar bar) override {
            RecordingProgress::Step(bar);
            if (bar == core::Bar::kFile && file.steps == throwAt)
                throw std::runtime_error("window gone");
        }
    };
    struct Case {
        const char *name;
        int at;              // number of the product the fault comes at
        const char *fault;   // SQL that plants it
        const char *undo;    // SQL that takes it away
        const char *message; // start of the failure's text; none: the exception goes through
    };
    const Case cases[] = {
        // Reading: a column of that row cannot be computed (the statement fails at that step).
        {"reader", 4000,
         "CREATE TEMP VIEW TBL_PLU AS SELECT PLU_ID, PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, "
         "PLU_PRICE, PACK_WEIG, CODE_NUM, DAT_SALE, UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, SERT_CODE, MAIN_GROUP, "
         "PLU_NAME_SCALE, PLU_CONT_SCALE, ADVERT_SCALE, CASE WHEN PLU_NUM = 4000 "
         "THEN abs(PLU_ID - PLU_ID - 9223372036854775807 - 1) ELSE PLU_NAME_WATCH END AS PLU_NAME_WATCH "
         "FROM main.TBL_PLU",
         "DROP VIEW temp.TBL_PLU", "Ошибка записи в файл Продуктов!\n\rОшибка базы данных: integer overflow"},
        // Writing: the row's value does not fit its record.
        {"encoder", 1000, "UPDATE TBL_PLU SET BAR_PR = 300 WHERE PLU_NUM = 1000",
         "UPDATE TBL_PLU SET BAR_PR = NULL WHERE PLU_NUM = 1000",
         "Ошибка записи в файл Продуктов!\n\rТовар № 1000 \"P1000\": "},
        // Writing: the window's side throws.
        {"progress", 2500, "", "", nullptr},
    };
    const std::vector<std::string> others = {"format.dat", "text.dat", "barcode.dat", "logo.dat"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThrowingProgress progress;
        engine::ScaleFileBuilder builder(base.conn, 3000, base.files(), progress, texts);
        ASSERT_FALSE(builder.BuildScaleFiles());
        std::vector<std::string> before;
        for (const std::string &f : others)
            before.push_back(base.File(f));
        const int threadsBefore = threads();

        if (*c.fault)
            base.Exec(c.fault);
        progress = ThrowingProgress();
        const int rowsBefore = c.at - 8;
        if (!c.message) {
            progress.throwAt = rowsBefore + 1;
            EXPECT_THROW((void)builder.BuildScaleFiles(), std::runtime_error);
        } else {
            auto failure = builder.BuildScaleFiles();
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->message.rfind(c.message, 0), 0u) << failure->message;
            EXPECT_EQ(progress.file.steps, rowsBefore);
        }
        EXPECT_EQ(threads(), threadsBefore);
        EXPECT_FALSE(base.Exists("products.dat"));
        EXPECT_FALSE(base.Exists("products.dat.tmp"));
        for (size_t i = 0; i < others.size(); ++i)
            EXPECT_EQ(base.File(others[i]), before[i]) << others[i];

        if (*c.undo)
            base.Exec(c.undo); // a view still being read could not be dropped
        progress = ThrowingProgress();
        ASSERT_FALSE(builder.BuildScaleFiles());
        int records = 0;
        const std::string bytes = base.File("products.dat");
        for (std::string_view rest = bytes; !rest.empty(); ++records) {
            auto d = scalefiles::DecodeProduct(rest);
            ASSERT_TRUE(d);
            rest.remove_prefix(d->size);
        }
        EXPECT_EQ(records, 5002);
    }
}

TEST_F(Catalogue, RefusedLabelValuesAndTextsNameTheLabel) {
    Element(4, 2, 300, 0, 0, 0, 0, 0);
    auto failure = Build(3000);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message.rfind("Ошибка записи в файл Форматов!\n\rФормат этикетки № 4: ", 0), 0u)
        << failure->message;
    EXPECT_TRUE(base.Exists("products.dat")); // written before: stays
    EXPECT_FALSE(base.Exists("format.dat"));

    Element(4, 2, 0, 0, 0, 0, 0, 0);
    Text(6, 3, Hex("00 05 41 0D"));
    failure = Build(3000);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message.rfind("Ошибка записи в файл Текстов!\n\rФормат этикетки № 6, текст 3: ", 0),
              0u)
        << failure->message;
    EXPECT_FALSE(base.Exists("text.dat"));
}

TEST_F(Catalogue, MissingLabelTextStopsTheBuild) {
    base.Exec("DELETE FROM TBL_LABEL_DETAIL WHERE LABEL_ID = (SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 2) "
              "AND NUM = (SELECT NUM FROM SPR_LABEL_NAME WHERE NUM_TEXT = 7 AND PARAM_TYPE = 1)");
    auto failure = Build(3000);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->plainBox);
    EXPECT_EQ(failure->message, "Ошибка №5!!! При выгрзке для формата не найден текст");
    EXPECT_TRUE(base.Exists("format.dat"));
    EXPECT_FALSE(base.Exists("text.dat"));
    EXPECT_FALSE(base.Exists("barcode.dat"));
    EXPECT_FALSE(base.Exists("logo.dat"));
}

TEST_F(Catalogue, LogoThatIsNot128By64IsRefused) {
    base.Exec("UPDATE TBL_LOGO SET LOGO = :p WHERE NUM = 4",
              {{"p", db::Value::Blob(Bmp(Zeros(512), false, 64, 64))}});
    auto failure = Build(3000);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message.rfind("Ошибка записи в файл Логотипов!\n\rЛоготип № 4: ", 0), 0u)
        << failure->message;
    EXPECT_FALSE(base.Exists("logo.dat"));
    EXPECT_TRUE(base.Exists("barcode.dat"));

    base.Exec("UPDATE TBL_LOGO SET LOGO = x'00010203' WHERE NUM = 4");
    failure = Build(3000);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->message.find("Логотип № 4"), std::string::npos);
}

TEST_F(Catalogue, FolderThatCannotBeWrittenFailsAtCreation) {
    engine::ScaleFileBuilder builder(base.conn, 3000, base.files() / "missing", progress, texts);
    auto failure = builder.BuildScaleFiles();
    ASSERT_TRUE(failure);
    const std::string why = std::string("\n\rПричина: ") + std::strerror(ENOENT);
    EXPECT_EQ(failure->message, "Ошибка создания файла Продуктов!" + why);
    failure = builder.BuildKeyboardFile(1);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Ошибка создания файла Функций клавиатуры!" + why);
}

} // namespace
