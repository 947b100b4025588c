// The old-database import through its reading interface: fixture tables of versions 2.0 and 1.0,
// the checks before anything changes, and one transaction for the whole copy.
#include "codepage/codepage.h"
#include "core/unitMainDataTexts.h"
#include "db/statement.h"
#include "engine/scaleFileBuilder.h"
#include "imports/dmVer2.h"
#include "imports/importText.h"
#include "memory_old_database.h"
#include "support/checked_texts.h"
#include "support/recording_progress.h"
#include "support/scratchmount.h"
#include "support/shipped_db.h"

#include <gtest/gtest.h>

using db::Value;

namespace {

// Each test works on its own copy of the user database and reads the results back with plain SQL.
// progress collects the error and information messages across every Load of one test.
class OldImport : public ::testing::Test {
protected:
    // A failed copy stops the test before any import runs, and shows why the copy failed.
    void SetUp() override { ASSERT_TRUE(base.opened.ok()) << base.opened.message(); }

    // A fresh TVer2 is built on every call, so only the database and progress carry over between
    // loads. report is taken even when Load fails, and the default workMode 3000 picks rows of
    // that mode.
    bool Load(MemoryOldDatabase &source, imports::OldVersion version, int workMode = 3000) {
        imports::TVer2 ver2(base.conn, workMode, texts, progress);
        const bool ok = ver2.Load(source, version);
        report = ver2.Report();
        return ok;
    }
    std::string One(const std::string &sql) {
        db::Statement st(base.conn, sql);
        EXPECT_TRUE(st.status().ok()) << st.status().message();
        return st.Next() ? st.Column(0).AsBytes() : std::string("<none>");
    }
    // Gives the first column of every row as text, in the order the query returns them.
    std::vector<std::string> Column(const std::string &sql) {
        std::vector<std::string> out;
        db::Statement st(base.conn, sql);
        while (st.Next())
            out.push_back(st.Column(0).AsText());
        return out;
    }

    testsupport::UserBaseCopy base;
    core::BuiltInTexts texts;
    testsupport::RecordingProgress progress;
    // Copied from TVer2 after each Load; it holds the counts and the lists of fitted products and
    // colliding numbers.
    imports::OldImportReport report;
};

// Rows 1 and 2 share product number 5 in modes 3000 and 2000, and row 3 is mode 1000. A mode-3000
// load therefore copies two products and reports one collision.
MemoryOldDatabase Source20() {
    MemoryOldDatabase s;
    AddTables20(s);
    s.Row("TBL_PLU", {{"PLU_ID", 1},
                      {"PLU_NUM", 5},
                      {"MODE", 3000},
                      {"LABEL_FMT", 3},
                      {"BARCOD_FMT", 2},
                      {"PLU_PRICE", 12.5},
                      {"PLU_NAME", "Сыр"},
                      {"1C_CODE", "C-1"},
                      {"DAT_SALE", 45322.5}});
    s.Row("TBL_PLU", {{"PLU_ID", 2},
                      {"PLU_NUM", 5},
                      {"MODE", 2000},
                      {"LABEL_FMT", 9},
                      {"BARCOD_FMT", 9},
                      {"PLU_PRICE", 0.125},
                      {"PLU_NAME", "Хлеб"}});
    s.Row("TBL_PLU",
          {{"PLU_ID", 3}, {"PLU_NUM", 6}, {"MODE", 1000}, {"PLU_PRICE", 0.375}, {"PLU_NAME", "Эталон"}});
    s.Row("TBL_TEXT", {{"TEXT_ID", 10}, {"PLU_ID", 1}, {"TEXT_TYPE", 2000}});
    s.Row("TBL_TEXT", {{"TEXT_ID", 11}, {"PLU_ID", 1}, {"TEXT_TYPE", 3000}});
    // NUM 2 is given before NUM 1, so the packed name only starts with A if the lines are sorted
    // by NUM.
    s.Row("TBL_MULTITEXT", {{"TEXT_ID", 10}, {"NUM", 2}, {"FONT_ID", 1}, {"TEXT", "BC"}});
    s.Row("TBL_MULTITEXT", {{"TEXT_ID", 10}, {"NUM", 1}, {"FONT_ID", 3}, {"TEXT", "A"}});
    // A 300-character line, longer than one packed line can hold.
    s.Row("TBL_MULTITEXT", {{"TEXT_ID", 11}, {"NUM", 1}, {"FONT_ID", 2}, {"TEXT", std::string(300, 'x')}});
    s.Row("TBL_LABEL",
          {{"LABEL_ID", 100}, {"NUM", 2}, {"MODE", 3000}, {"NAME", "Этикетка"}, {"SIZE_ID", 5}, {"DEF", 0}});
    s.Row("TBL_LABEL",
          {{"LABEL_ID", 101}, {"NUM", 7}, {"MODE", 2000}, {"NAME", "Стандартная"}, {"SIZE_ID", 2}});
    s.Row("TBL_LABEL_DETAIL", {{"LABEL_ID", 100}, {"NUM", 9}, {"X", 11}, {"Y", 12}});
    s.Row("TBL_LABEL_DETAIL", {{"LABEL_ID", 100}, {"NUM", 45}, {"X", 13}});
    s.Row("TBL_LABEL_DETAIL", {{"LABEL_ID", 100}, {"NUM", 17}, {"X", 3}, {"PARAM", 1}});
    s.Row("TBL_LABEL_TEXT", {{"LABEL_TEXT_ID", 500}, {"LABEL_ID", 100}, {"NUM", 1}});
    s.Row("TBL_TEXT", {{"TEXT_ID", 12}, {"LABEL_TEXT_ID", 500}});
    s.Row("TBL_MULTITEXT", {{"TEXT_ID", 12}, {"NUM", 1}, {"FONT_ID", 0}, {"TEXT", "Привет"}});
    s.Row("TBL_KEY", {{"KEY_ID", 300}, {"NUM", 1}, {"MODE", 3000}, {"NAME", "Клавиатура"}});
    // Only key 1 holds a product; the other 24 keys carry a NULL PLU_NUM.
    for (int k = 1; k <= 25; ++k)
        s.Row("TBL_KEY_DETAIL",
              {{"KEY_ID", 300}, {"NO_KEY", k}, {"PLU_NUM", k == 1 ? Value(5) : Value()}, {"KEY_TYPE", 1}});
    s.Row("TBL_BAR", {{"NUM", 2}, {"MODE", 3000}, {"NAME", "Штрихкод"}, {"1a", "P"}, {"1b", "2"}});
    // The logo bytes sit behind a wrapper; the target is expected to hold only what starts at BM.
    s.Row("TBL_LOGO",
          {{"NUM", 1},
           {"MODE", 3000},
           {"NAME", "Лого"},
           {"LOGO", Value::Blob(std::string("OLE-WRAPPER\0\1", 13) + "BM" + std::string(20, '\x7F'))}});
    s.Row("TBL_CONF", {{"CONF_ID", 1},
                       {"TYPE_ID", 2},
                       {"KEY_ID", 1},
                       {"NAME", "Весы"},
                       {"ADDR", "10.0.0.2"},
                       {"LAST_UPLOAD_DATE", 45322.5}});
    // The weights lie above the 32-bit range to check that they are stored whole. Rows 2 and 3
    // point to product number 0 and to a number no product has, and each gets a fixed name.
    s.Row("TBL_LOG", {{"LOG_ID", 1},
                      {"PLU_NUM", 5},
                      {"DAY_WEIGHT", int64_t(50000000000)},
                      {"MONTH_WEIGHT", int64_t(60000000000)},
                      {"MONTH_COUNT", 7},
                      {"DAY_COUNT", 3},
                      {"CREATE_DATE", 45322.0}});
    s.Row("TBL_LOG", {{"LOG_ID", 2}, {"PLU_NUM", 0}});
    s.Row("TBL_LOG", {{"LOG_ID", 3}, {"PLU_NUM", 99}});
    return s;
}

TEST_F(OldImport, Version20CopiesEveryKindOfRow) {
    MemoryOldDatabase source = Source20();
    ASSERT_TRUE(Load(source, imports::OldVersion::k20))
        << (progress.errors.empty() ? "" : progress.errors[0]);

    // Products of modes 2000 and 3000; the 2000 one takes the default formats.
    EXPECT_EQ(Column("SELECT LABEL_FMT || '/' || BAR_FMT || '/' || PLU_PRICE FROM TBL_PLU ORDER BY PLU_ID"),
              (std::vector<std::string>{"3/2/1250", "1/1/12"}));
    // Font 3 with "A" comes first, then font 1 with "BC". Each line is a font byte, a length byte
    // and its text, lines are joined by 0x0C, and the text closes with 0x0D.
    EXPECT_EQ(One("SELECT PLU_NAME_SCALE FROM TBL_PLU WHERE \"1C_CODE\" = 'C-1'"), std::string("\x03\x01"
                                                                                               "A\x0C\x01\x02"
                                                                                               "BC\x0D",
                                                                                               9));
    // The watch text joins the same lines with a space.
    EXPECT_EQ(One("SELECT PLU_NAME_WATCH FROM TBL_PLU WHERE \"1C_CODE\" = 'C-1'"), "A BC");
    // 45322.5 days from 30 December 1899 is 31 January 2024 at noon.
    EXPECT_EQ(One("SELECT DAT_SALE FROM TBL_PLU WHERE \"1C_CODE\" = 'C-1'"), "2024-01-31 12:00:00");
    // The 300 characters in font 2 split into 255 and 45 (0x2D), and both parts keep font 2.
    const std::string contents = One("SELECT PLU_CONT_SCALE FROM TBL_PLU WHERE \"1C_CODE\" = 'C-1'");
    EXPECT_EQ(contents, std::string("\x02\xFF", 2) + std::string(255, 'x') + std::string("\x0C\x02\x2D", 3) +
                            std::string(45, 'x') + "\x0D")
        << "a line over 255 characters is split in its own font";
    // Product row 2 has no text rows, so its name is the empty packing: zero font, zero length,
    // then 0x0D.
    EXPECT_EQ(One("SELECT PLU_NAME_SCALE FROM TBL_PLU WHERE PLU_PRICE = 12"), std::string("\x00\x00\x0D", 3));
    // Number 5 is reported once, although two rows carry it.
    ASSERT_EQ(report.collidingNumbers, std::vector<int>{5});
    ASSERT_EQ(progress.plain.size(), 1u);
    // The single information message names the colliding number.
    EXPECT_NE(progress.plain[0].find(": 5."), std::string::npos) << progress.plain[0];

    // Label formats: 2000 becomes number 0; elements renumbered, the mark's PARAM negated.
    EXPECT_EQ(One("SELECT TITLE || '/' || SIZE_ID FROM TBL_LABEL WHERE NUM = 2"), "Этикетка/5");
    EXPECT_EQ(One("SELECT TITLE FROM TBL_LABEL WHERE NUM = 0"), "Стандартная");
    // Reads one column of an element of label number 2, found by the element's new number.
    auto element = [this](int field, const char *column) {
        return One(std::string("SELECT ") + column +
                   " FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L ON L.LABEL_ID = D.LABEL_ID "
                   "WHERE L.NUM = 2 AND D.NUM = " +
                   std::to_string(field));
    };
    // RenumberLabelField moves source elements 9 and 45 to 14 and 36. Element 17 keeps its number,
    // but its PARAM 1 is stored as -1.
    EXPECT_EQ(element(14, "X"), "11");
    EXPECT_EQ(element(36, "X"), "13");
    EXPECT_EQ(element(17, "PARAM"), "-1");
    // Label text NUM 1 lands in element 18; in the 1.0 test, NUM 2 lands in element 19.
    EXPECT_EQ(element(18, "TEXT_WATCH"), "Привет");

    EXPECT_EQ(One("SELECT TITLE FROM TBL_KEY WHERE NUM = 1"), "Клавиатура");
    EXPECT_EQ(
        One("SELECT PLU_NUM FROM TBL_KEY_DETAIL D JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID WHERE K.NUM = 1 AND NO_KEY = 1"),
        "5");
    // 98 keys end up without a product, more than the 24 the source gives, so the target also
    // holds keys the source lacks.
    EXPECT_EQ(
        One("SELECT COUNT(*) FROM TBL_KEY_DETAIL D JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID WHERE K.NUM = 1 AND PLU_NUM IS NULL"),
        "98");
    // 1a and 1b come from the source row. 13a and 13b are not in it, yet read K and 1 afterwards.
    EXPECT_EQ(One("SELECT TITLE || \"1a\" || \"1b\" || \"13a\" || \"13b\" FROM TBL_BAR WHERE NUM = 2"),
              "ШтрихкодP2K1");
    EXPECT_EQ(One("SELECT substr(LOGO, 1, 2) FROM TBL_LOGO WHERE NUM = 1"), "BM");

    // Scales and totals: empty dates stay empty, weights keep 64 bits, MONTH_COUNT is kept.
    EXPECT_EQ(
        One("SELECT TITLE || '/' || ADDR || '/' || IFNULL(LAST_LOAD_DATE, 'none') || '/' || LAST_UPLOAD_DATE FROM TBL_CONF"),
        "Весы/10.0.0.2/none/2024-01-31 12:00:00");
    // Totals take their product name by number: 5 finds the product, while 0 and 99 get the two
    // fixed names.
    EXPECT_EQ(Column("SELECT PLU_NAME FROM TBL_LOG ORDER BY LOG_ID"),
              (std::vector<std::string>{"Сыр", "!!!Незапрограммированный товар!!!",
                                        "!!!Данного PLU не существует!!!"}));
    // CREATE_DATE 45322.0 has no fraction, so it becomes midnight. TRANS_DATE is absent from the
    // source and stays NULL.
    EXPECT_EQ(
        One("SELECT DAY_WEIGHT || '/' || MONTH_WEIGHT || '/' || MONTH_COUNT || '/' || DAY_COUNT || '/' || CREATE_DATE "
            "|| '/' || IFNULL(TRANS_DATE, 'none') FROM TBL_LOG WHERE PLU_NUM = 5"),
        "50000000000/60000000000/7/3/2024-01-31 00:00:00/none");

    // The progress is stopped once and reaches its maximum.
    EXPECT_EQ(progress.stops, 1);
    EXPECT_EQ(progress.total.position, progress.total.maximum);
    // Every text id the import asked for exists in the built-in table.
    EXPECT_TRUE(texts.Misses().empty());
}

// Working mode 1000 copies only mode-1000 products and leaves scales and totals empty. A label
// format the target lacks is created with 64 element rows, although the source gives none.
TEST_F(OldImport, WorkingMode1000CreatesMissingRowsAndKeepsScalesOut) {
    MemoryOldDatabase source = Source20();
    source.Row("TBL_LABEL",
               {{"LABEL_ID", 102}, {"NUM", 20}, {"MODE", 1000}, {"NAME", "Новая"}, {"SIZE_ID", 1}});
    source.Row("TBL_BAR", {{"NUM", 15}, {"MODE", 1000}, {"NAME", "Новый"}});
    // Label-name row 9 is renumbered like label fields and arrives as 14.
    source.Row("SPR_LABEL_NAME", {{"NUM", 9}, {"NAME", "Код"}, {"SHORT_NAME", "К"}});
    ASSERT_TRUE(Load(source, imports::OldVersion::k20, 1000));
    EXPECT_EQ(One("SELECT TITLE FROM TBL_LABEL WHERE NUM = 20"), "Новая");
    EXPECT_EQ(
        One("SELECT COUNT(*) FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L ON L.LABEL_ID = D.LABEL_ID WHERE L.NUM = 20"),
        "64");
    EXPECT_EQ(One("SELECT TITLE FROM TBL_BAR WHERE NUM = 15"), "Новый");
    EXPECT_EQ(One("SELECT NAME FROM SPR_LABEL_NAME WHERE NUM = 14"), "Код");
    EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_PLU"), "1") << "mode 1000 takes the rows of mode 1000 only";
    EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_CONF"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_LOG"), "0");
}

// Version 1.0 reads other tables: Product, Label, LABEL_DETAIL, TEXT, FK, Conf, Total and the
// MultiText tables.
TEST_F(OldImport, Version10FollowsItsOwnRules) {
    MemoryOldDatabase s;
    AddTables10(s);
    s.Row("Product", {{"PLU_ID", 1},
                      {"PLU_NUM", 3},
                      {"LABEL_FMT", 0},
                      {"BARCOD_FMT", 4},
                      {"PLU_PRICE", 2.675},
                      {"PLU_NAME", "Мёд"}});
    // A product numbered 0 must not reach the target.
    s.Row("Product", {{"PLU_ID", 2}, {"PLU_NUM", 0}, {"PLU_NAME", "нулевой"}});
    s.Row("MultiTextName", {{"RECORD", 1}, {"NUM", 1}, {"ID_FONT", 4}, {"TEXT", "Мёд"}});
    // Label number -1, and keyboard number -1 below, are both stored as number 0.
    s.Row("Label", {{"ID_LABEL", 1}, {"NUM", -1}, {"TITLE", "Старая"}, {"ID_SIZE", 3}, {"DEF", 0}});
    // Unlike the 2.0 test, PARAM 2 of element 17 is kept as it is.
    s.Row("LABEL_DETAIL", {{"ID_LABEL", 1}, {"NUM", 17}, {"PARAM", 2}, {"STATUS", 1}});
    s.Row("TEXT", {{"ID_TEXT", 40}, {"ID_LABEL", 1}, {"NUM", 2}});
    s.Row("MULTITEXT", {{"RECORD", 40}, {"NUM", 1}, {"ID_FONT", 0}, {"TEXT", "Цена"}});
    s.Row("FK", {{"ID_FK", 1}, {"NUM", -1}, {"TITLE", "Стандарт"}});
    s.Row("Conf", {{"ID_CONF", 1}, {"TYPE", 1}, {"NO_FK", 0}, {"NAME", "A"}, {"TITLE", "B"}, {"ADDR", "1"}});
    s.Row("Conf", {{"ID_CONF", 2}, {"TYPE", 1}, {"NAME", "C"}, {"TITLE", ""}, {"ADDR", "2"}});
    s.Row("Total", {{"ID_LOG", 1}, {"PLU_NUM", 3}, {"DAY_WEIGHT", 1500}});
    ASSERT_TRUE(Load(s, imports::OldVersion::k10));
    // Price 2.675 becomes 268 hundredths, by the half-to-even rule of PriceHundredths.
    EXPECT_EQ(
        Column(
            "SELECT PLU_NUM || '/' || LABEL_FMT || '/' || BAR_FMT || '/' || PLU_PRICE || '/' || PLU_NAME_WATCH FROM TBL_PLU"),
        (std::vector<std::string>{"3/1/4/268/Мёд"}))
        << "products numbered 0 stay out; LABEL_FMT 0 takes the default";
    // Version 1.0 gives no 1C code, so the column stays NULL.
    EXPECT_EQ(One("SELECT IFNULL(\"1C_CODE\", 'null') FROM TBL_PLU"), "null");
    EXPECT_EQ(One("SELECT TITLE || '/' || SIZE_ID FROM TBL_LABEL WHERE NUM = 0"), "Старая/3");
    EXPECT_EQ(
        One("SELECT PARAM FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L ON L.LABEL_ID = D.LABEL_ID WHERE L.NUM = 0 AND D.NUM = 17"),
        "2");
    EXPECT_EQ(
        One("SELECT TEXT_WATCH FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L ON L.LABEL_ID = D.LABEL_ID WHERE L.NUM = 0 AND D.NUM = 19"),
        "Цена");
    EXPECT_EQ(One("SELECT TITLE FROM TBL_KEY WHERE NUM = 0"), "Стандарт");
    // Conf names join as NAME(TITLE) when TITLE is not empty: A and B give A(B), while C with an
    // empty title stays C.
    EXPECT_EQ(Column("SELECT TITLE FROM TBL_CONF ORDER BY CONF_ID"), (std::vector<std::string>{"A(B)", "C"}));
    // The total finds its name through product number 3.
    EXPECT_EQ(One("SELECT PLU_NAME || '/' || DAY_WEIGHT FROM TBL_LOG"), "Мёд/1500");
    // No number is shared, so no collision is reported.
    EXPECT_TRUE(report.collidingNumbers.empty());
}

// Old values the scale-file writer cannot write are stored as the nearest value it can and reported,
// so the next build of the scale files succeeds.
TEST_F(OldImport, FitsWhatTheScaleFilesCannotCarryAndSaysSo) {
    // Each case puts one out-of-range value into its own product; stored is what the target column
    // must hold after fitting.
    struct Case {
        const char *column;
        Value value;
        const char *stored; // the column as stored afterwards ("<none>" for NULL)
    };
    const Case cases[] = {
        {"PACK_WEIG", Value(-5), "0"},          {"UPTIMEDAY", Value(999999), "65535"},
        {"UPTIMEHOUR", Value(30), "23"},        {"CODE_NUM", Value(-3), "0"},
        {"BARCOD_PR", Value(-1), "0"},          {"PLU_STAT", Value(70000), "65535"},
        {"DAT_SALE", Value(30000.0), "<none>"}, // 1982
        {"SERT_CODE", Value("ABCDE"), ""},
    };
    MemoryOldDatabase s;
    AddTables10(s);
    // Case i becomes product number i+1 with only its own column set, so report.fittedProducts[i]
    // matches it.
    for (size_t i = 0; i < std::size(cases); ++i)
        s.Row("Product",
              {{"PLU_ID", int(i + 1)}, {"PLU_NUM", int(i + 1)}, {cases[i].column, cases[i].value}});
    // Product 99 holds values within the limits, 65535 days among them. It must stay out of the
    // report, so the report size equals the case count.
    s.Row("Product", {{"PLU_ID", 99}, {"PLU_NUM", 99}, {"PACK_WEIG", 10}, {"UPTIMEDAY", 65535}});
    ASSERT_TRUE(Load(s, imports::OldVersion::k10));

    ASSERT_EQ(report.fittedProducts.size(), std::size(cases));
    // Target column names as reported and stored; BARCOD_PR arrives as BAR_PR.
    const std::string written[] = {"PACK_WEIG", "UPTIMEDAY", "UPTIMEHOUR", "CODE_NUM",
                                   "BAR_PR",    "PLU_STAT",  "DAT_SALE",   "SERT_CODE"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].column);
        EXPECT_EQ(report.fittedProducts[i].pluNum, int(i + 1));
        EXPECT_EQ(report.fittedProducts[i].columns, std::vector<std::string>{written[i]});
        // Read as a Value so that a NULL can be told apart from text.
        const db::Value stored = [&] {
            db::Statement st(base.conn, "SELECT " + written[i] +
                                            " FROM TBL_PLU WHERE PLU_NUM = " + std::to_string(i + 1));
            return st.Next() ? st.Column(0) : db::Value("<no row>");
        }();
        EXPECT_EQ(stored.IsNull() ? std::string("<none>") : stored.AsText(), cases[i].stored);
    }
    EXPECT_EQ(One("SELECT PACK_WEIG FROM TBL_PLU WHERE PLU_NUM = 99"), "10");
    // All fitted products are named in one information message.
    ASSERT_EQ(progress.plain.size(), 1u);
    EXPECT_NE(progress.plain[0].find("1 (PACK_WEIG), 2 (UPTIMEDAY)"), std::string::npos) << progress.plain[0];

    // Building the scale files for mode 3000 from the fitted database must succeed.
    testsupport::CheckedTexts checked;
    engine::ScaleFileBuilder builder(base.conn, 3000, base.filesDir, progress, checked);
    const std::optional<engine::BuildFailure> failure = builder.BuildScaleFiles();
    EXPECT_FALSE(failure) << failure->message;
}

// A value set to fit takes its texts along: the shelf-life text says the fitted shelf life, and a
// ScaleText cut to what the record holds keeps a DisplayText of what is left, so the list, the card and
// the scale agree.
TEST_F(OldImport, TextsFollowTheValuesSetToFit) {
    MemoryOldDatabase s;
    AddTables10(s);
    // Shelf life of 999999 days, 30 hours and 5 minutes fits to 65535, 23 and 5, and its text is
    // rebuilt from those values.
    s.Row("Product", {{"PLU_ID", 1},
                      {"PLU_NUM", 1},
                      {"UPTIMEDAY", 999999},
                      {"UPTIMEHOUR", 30},
                      {"UPTIMEMIN", 5},
                      {"UPTIME", "999999 дн. 30 ч. 5 мин."}});
    // Product 2 fits, so its missing hours and minutes come out as 0 and its own text stays.
    s.Row("Product", {{"PLU_ID", 2}, {"PLU_NUM", 2}, {"UPTIMEDAY", 3}, {"UPTIME", "3 дня"}});
    // Product 3: name, contents and advertising text 213 bytes longer together than a record holds;
    // the advertising text gives way and keeps its first line.
    s.Row("Product", {{"PLU_ID", 3}, {"PLU_NUM", 3}});
    s.Row("MultiTextName", {{"RECORD", 3}, {"NUM", 1}, {"ID_FONT", 0}, {"TEXT", "Сыр"}});
    // The contents are 258 lines of 250 bytes and one of 204, which is 64704 text bytes. With 518
    // header bytes, 258 separators and the closing 0x0D, they pack to the 65481 checked below.
    for (int line = 1; line <= 259; ++line)
        s.Row("MultiTextCont", {{"RECORD", 3},
                                {"NUM", line},
                                {"ID_FONT", 0},
                                {"TEXT", std::string(line < 259 ? 250 : 204, 'k')}});
    // Both advert lines together pack to 213 bytes, while the first line alone packs to 2 + 7 + 1
    // = 10.
    s.Row("MultiTextAdvert", {{"RECORD", 3}, {"NUM", 1}, {"ID_FONT", 2}, {"TEXT", "Реклама"}});
    s.Row("MultiTextAdvert", {{"RECORD", 3}, {"NUM", 2}, {"ID_FONT", 0}, {"TEXT", std::string(200, 'r')}});
    // Product 4: the contents alone too long; the advertising text is emptied, the contents cut.
    s.Row("Product", {{"PLU_ID", 4}, {"PLU_NUM", 4}});
    // The contents are 300 lines of 250 bytes, 75000 text bytes, which is more than a record holds
    // even with the other texts empty.
    for (int line = 1; line <= 300; ++line)
        s.Row("MultiTextCont",
              {{"RECORD", 4}, {"NUM", line}, {"ID_FONT", 0}, {"TEXT", std::string(250, 'c')}});
    s.Row("MultiTextAdvert", {{"RECORD", 4}, {"NUM", 1}, {"ID_FONT", 0}, {"TEXT", "Реклама"}});
    ASSERT_TRUE(Load(s, imports::OldVersion::k10));

    EXPECT_EQ(
        Column(
            "SELECT UPTIMEDAY || '/' || UPTIMEHOUR || '/' || UPTIMEMIN || '/' || UPTIME FROM TBL_PLU ORDER BY PLU_NUM"),
        (std::vector<std::string>{"65535/23/5/65535 дн. 23 ч. 5 мин.", "3/0/0/3 дня", "0/0/0/", "0/0/0/"}))
        << "a shelf life that fits keeps its old text";

    EXPECT_EQ(One("SELECT ADVERT_SCALE FROM TBL_PLU WHERE PLU_NUM = 3"),
              std::string("\x02\x07", 2) + codepage::Utf8ToBytes("Реклама") + "\x0D");
    EXPECT_EQ(One("SELECT ADVERT_WATCH FROM TBL_PLU WHERE PLU_NUM = 3"), "Реклама");
    // 65481 bytes means the contents stay whole and the advert gave way.
    EXPECT_EQ(One("SELECT length(CAST(PLU_CONT_SCALE AS BLOB)) FROM TBL_PLU WHERE PLU_NUM = 3"), "65481")
        << "whole";

    // The emptied advert is the three-byte empty packing.
    EXPECT_EQ(One("SELECT ADVERT_SCALE FROM TBL_PLU WHERE PLU_NUM = 4"), std::string("\x00\x00\x0D", 3));
    EXPECT_EQ(One("SELECT ADVERT_WATCH FROM TBL_PLU WHERE PLU_NUM = 4"), "");
    const std::string contents = One("SELECT PLU_CONT_SCALE FROM TBL_PLU WHERE PLU_NUM = 4");
    // The room is 65535 less 38, less the 3 bytes of the empty name and the 3 of the emptied
    // advert. The same 65497 bytes are filled by product 3: 65481 + 10 + the name.
    EXPECT_EQ(contents.size(), 65535u - 38 - 3 - 3) << "cut to what the record holds, not emptied";
    // The cut contents still begin with font 0 and length 0xFA (250) and end with 0x0D.
    EXPECT_EQ(contents.substr(0, 5), std::string("\x00\xFA", 2) + "ccc");
    EXPECT_EQ(contents.back(), '\x0D');
    // The watch text is built from the kept contents and capped at 250 characters, so only the
    // first line's c's remain.
    EXPECT_EQ(One("SELECT PLU_CONT_WATCH FROM TBL_PLU WHERE PLU_NUM = 4"), std::string(250, 'c'));

    // Products 1, 3 and 4 were fitted; product 2 was not.
    ASSERT_EQ(report.fittedProducts.size(), 3u);
    EXPECT_EQ(report.fittedProducts[1].columns, std::vector<std::string>{"ADVERT_SCALE"});
    EXPECT_EQ(report.fittedProducts[2].columns, (std::vector<std::string>{"ADVERT_SCALE", "PLU_CONT_SCALE"}));
    testsupport::CheckedTexts checked;
    engine::ScaleFileBuilder builder(base.conn, 3000, base.filesDir, progress, checked);
    const std::optional<engine::BuildFailure> failure = builder.BuildScaleFiles();
    EXPECT_FALSE(failure) << failure->message;
}

// The boxes after an import of many doubtful products name the first ones and count the others, by
// the rule of the product import's list.
TEST_F(OldImport, BoxesNameTheFirstProductsAndCountTheRest) {
    // Each number has a mode-2000 row and a mode-3000 row with PACK_WEIG -1, so every row is
    // fitted and every number collides. The message tails fix listed at 1000: 2 × 1003 − 1000 =
    // 1006 fitted rows go unlisted. The fitted list ends at number 500 because each number gives
    // two rows.
    const size_t listed = imports::kListedEntries, numbers = listed + 3;
    MemoryOldDatabase s = Source20();
    // The products of Source20 are removed, so only the generated rows count.
    s.tables.at("TBL_PLU").rows.clear();
    for (size_t n = 1; n <= numbers; ++n)
        for (int mode : {2000, 3000})
            s.Row("TBL_PLU", {{"PLU_ID", int(2 * n + (mode == 3000))},
                              {"PLU_NUM", int(n)},
                              {"MODE", mode},
                              {"PACK_WEIG", -1}});
    ASSERT_TRUE(Load(s, imports::OldVersion::k20));
    EXPECT_EQ(report.products, int(2 * numbers));
    EXPECT_EQ(report.fittedProducts.size(), listed);
    EXPECT_EQ(report.unlistedFitted, 2 * numbers - listed);
    EXPECT_EQ(report.collidingNumbers.size(), listed);
    EXPECT_EQ(report.collidingNumbers.back(), int(listed));
    EXPECT_EQ(report.unlistedCollisions, 3u);
    ASSERT_EQ(progress.plain.size(), 2u);
    EXPECT_TRUE(progress.plain[0].ends_with("500 (PACK_WEIG) и ещё 1006. Проверьте эти товары!"))
        << progress.plain[0].substr(0, 200);
    EXPECT_TRUE(progress.plain[1].ends_with(", 1000 и ещё 3. Проверьте номера товаров!"));
    // Naming only the first entries keeps the message bounded.
    EXPECT_LT(progress.plain[0].size(), 20000u);
}

TEST_F(OldImport, AWrongOrDamagedSourceLeavesTheUserDatabaseAsItWas) {
    // These rows exist before any import. Each failed load below must leave them in place,
    // together with the stock title of label 2.
    ASSERT_TRUE(base.conn.Exec("INSERT INTO TBL_PLU (PLU_NUM, PLU_NAME_WATCH) VALUES (77, 'kept')").ok());
    ASSERT_TRUE(base.conn.Exec("INSERT INTO TBL_CONF (TITLE) VALUES ('scale kept')").ok());
    auto unchanged = [this] {
        EXPECT_EQ(One("SELECT PLU_NAME_WATCH FROM TBL_PLU"), "kept");
        EXPECT_EQ(One("SELECT TITLE FROM TBL_CONF"), "scale kept");
        EXPECT_EQ(One("SELECT TITLE FROM TBL_LABEL WHERE NUM = 2"), "Пустая № 2");
    };
    {
        SCOPED_TRACE("a version 1.0 file given to the 2.0 import");
        MemoryOldDatabase v10;
        AddTables10(v10);
        EXPECT_FALSE(Load(v10, imports::OldVersion::k20));
        // Errors pile up in progress across the blocks of this test, so each block checks the
        // count or the last error.
        ASSERT_EQ(progress.errors.size(), 1u);
        EXPECT_EQ(progress.errors[0].rfind(
                      "Выбранный файл не является базой данных Pondera 2.0!\n\r\n\rСообщение:\"no table", 0),
                  0u)
            << progress.errors[0];
        unchanged();
    }
    {
        SCOPED_TRACE("a 2.0 file that lacks a column read late");
        MemoryOldDatabase damaged = Source20();
        // The dropped column is read late, after other tables, so rows already copied must be
        // rolled back.
        damaged.DropColumn("TBL_LOG", "MONTH_COUNT");
        EXPECT_FALSE(Load(damaged, imports::OldVersion::k20));
        ASSERT_EQ(progress.errors.size(), 2u);
        EXPECT_NE(progress.errors[1].find("MONTH_COUNT"), std::string::npos);
        unchanged();
    }
    {
        SCOPED_TRACE("a 2.0 file given to the 1.0 import");
        MemoryOldDatabase v20 = Source20();
        EXPECT_FALSE(Load(v20, imports::OldVersion::k10));
        EXPECT_NE(progress.errors.back().find("Pondera 1.0!"), std::string::npos);
        unchanged();
    }
    {
        SCOPED_TRACE("the target refuses a row half-way");
        // The trigger aborts every insert into TBL_LOG, so the target fails mid-copy. Its message
        // must pass on, and no transaction may stay open.
        ASSERT_TRUE(
            base.conn
                .Exec(
                    "CREATE TRIGGER refuse BEFORE INSERT ON TBL_LOG BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                .ok());
        MemoryOldDatabase v20 = Source20();
        EXPECT_FALSE(Load(v20, imports::OldVersion::k20));
        EXPECT_NE(progress.errors.back().find("disk full"), std::string::npos);
        unchanged();
        EXPECT_FALSE(base.conn.InTransaction());
    }
}

// A full disk half-way through the copy leaves the user database as it was and is told in the
// program's words, not in the database library's.
TEST_F(OldImport, AFullDiskIsToldInTheProgramsWords) {
    // A 1 MiB scratch file system; the test is skipped where it cannot be mounted.
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    db::Connection conn;
    // A copy of the shipped database is placed on the small disk, and one row is written before
    // the disk is filled.
    ASSERT_TRUE(testsupport::OpenShippedCopy("Default.mdb", disk.Path("Taleko.mdb"), conn).ok());
    ASSERT_TRUE(conn.Exec("INSERT INTO TBL_PLU (PLU_NUM, PLU_NAME_WATCH) VALUES (77, 'kept')").ok());
    ASSERT_TRUE(disk.Fill());
    MemoryOldDatabase v20 = Source20();
    // base.conn is not used here; the import writes to the database on the full disk.
    imports::TVer2 ver2(conn, 3000, texts, progress);
    EXPECT_FALSE(ver2.Load(v20, imports::OldVersion::k20));
    ASSERT_EQ(progress.errors.size(), 1u);
    // The full disk is reported in the program's own text.
    EXPECT_EQ(progress.errors[0], "Ошибка записи в базу данных, база данных оставлена без изменений: "
                                  "На диске нет свободного места");
    EXPECT_FALSE(conn.InTransaction());
    db::Statement kept(conn, "SELECT group_concat(PLU_NAME_WATCH) FROM TBL_PLU");
    ASSERT_TRUE(kept.Next());
    EXPECT_EQ(kept.Column(0).AsText(), "kept");
}

TEST(OldImportRules, LabelFieldsAreRenumbered) {
    // 9 and 14 swap places, and 36, 37, 40, 46, 41, 42, 43, 44 and 45 form one cycle. Other
    // numbers, such as 1, 17, 38 and 49, stay as they are.
    const std::pair<int, int> cases[] = {{9, 14},  {14, 9},  {36, 37}, {37, 40}, {40, 46},
                                         {41, 42}, {42, 43}, {43, 44}, {44, 45}, {45, 36},
                                         {46, 41}, {1, 1},   {17, 17}, {38, 38}, {49, 49}};
    for (auto [from, to] : cases)
        EXPECT_EQ(imports::RenumberLabelField(from), to) << from;
}

} // namespace
