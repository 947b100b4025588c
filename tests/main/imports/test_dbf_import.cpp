// The product import: both layouts and code pages, matching on the accounting code, the result
// list, the records it refuses, and one transaction for the whole file.
#include "core/unitMainDataTexts.h"
#include "db/statement.h"
#include "dbf_fixture.h"
#include "engine/scaleFileBuilder.h"
#include "imports/dbfImport.h"
#include "imports/importText.h"
#include "scalefiles/scaletext.h"
#include "support/checked_texts.h"
#include "support/recording_progress.h"
#include "support/shipped_db.h"

#include <gtest/gtest.h>

using dbffixture::Record;
using imports::CodePage;

namespace {

// Fixture: a UserBaseCopy supplies the connection, the options start at their defaults, `lookup`
// points at the built-in texts unless a test swaps it, and `result` and `progress` keep what the
// last Import left.
class DbfImport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(base.opened.ok()) << base.opened.message(); }

    // Builds the DBF bytes in memory from fields, records, code page and driver byte, parses them,
    // runs ImportDbfProducts on the base, keeps the whole result and returns its status. `layout`
    // is used only to choose the default field list when `fields` is empty.
    db::Status Import(int layout, const std::vector<Record> &records, CodePage page = CodePage::kWindows1251,
                      uint8_t driver = 0xC9, std::vector<dbffixture::Field> fields = {}) {
        if (fields.empty())
            fields = dbffixture::ProductFields(layout);
        imports::DbfTable table;
        std::string error;
        // Parse gets an empty second argument and reports through `error`; a parse failure is a
        // non-fatal EXPECT, so the import still runs on whatever the table holds.
        EXPECT_TRUE(table.Parse(dbffixture::MakeTable(fields, records, page, driver), {}, error)) << error;
        result = imports::ImportDbfProducts(base.conn, table, options, *lookup, progress);
        return result.status;
    }

    // Mirrors the TBL_PLU columns ByCode reads; the *Scale fields hold raw bytes read with
    // AsBytes, the others text, and `found` stays false when no row matches.
    struct Product {
        int64_t num = 0, labelFmt = 0, barFmt = 0, price = 0, group = 0;
        std::string name, cont, advert, date, uptime, sert;
        std::string nameScale, contScale, advertScale;
        bool found = false;
    };
    Product ByCode(const std::string &code) {
        // "1C_CODE" is quoted because an SQL identifier starting with a digit must be; the WHERE
        // is a plain equality and only the first row is read.
        db::Statement st(base.conn,
                         R"(SELECT PLU_NUM, LABEL_FMT, BAR_FMT, PLU_PRICE, MAIN_GROUP, PLU_NAME_WATCH,
            PLU_CONT_WATCH, ADVERT_WATCH, DAT_SALE, UPTIME, SERT_CODE, PLU_NAME_SCALE, PLU_CONT_SCALE,
            ADVERT_SCALE FROM TBL_PLU WHERE "1C_CODE" = :c)");
        (void)st.Bind("c", code);
        Product p;
        if (st.Next()) {
            p.found = true;
            p.num = st.ColumnInt64(0), p.labelFmt = st.ColumnInt64(1), p.barFmt = st.ColumnInt64(2);
            p.price = st.ColumnInt64(3), p.group = st.ColumnInt64(4);
            p.name = st.Column(5).AsText(), p.cont = st.Column(6).AsText(), p.advert = st.Column(7).AsText();
            p.date = st.Column(8).AsText(), p.uptime = st.Column(9).AsText(), p.sert = st.Column(10).AsText();
            p.nameScale = st.Column(11).AsBytes(), p.contScale = st.Column(12).AsBytes();
            p.advertScale = st.Column(13).AsBytes();
        }
        return p;
    }
    int64_t Count() {
        db::Statement st(base.conn, "SELECT COUNT(*) FROM TBL_PLU");
        // -1 stands for "no row came back", which an empty table (0) cannot be mistaken for.
        return st.Next() ? st.ColumnInt64(0) : -1;
    }

    testsupport::UserBaseCopy base;
    imports::DbfImportOptions options;
    core::BuiltInTexts texts;
    const core::TextLookup *lookup = &texts;
    testsupport::RecordingProgress progress;
    imports::DbfImportResult result;
};

TEST_F(DbfImport, InsertsAndUpdatesByAccountingCodeFromTheLongLayout) {
    // An existing product with that code keeps its formats and, with PRD_PLU 0, its number.
    ASSERT_TRUE(
        base.conn
            .Exec(R"(INSERT INTO TBL_PLU (PLU_NUM, LABEL_FMT, BAR_FMT, "1C_CODE") VALUES (7, 5, 4, 'A-2'))")
            .ok());
    // A-3 carries the deleted flag, the trailing `true` of its Record; A-4 has a blank price and
    // no PRD_PLU.
    const std::vector<Record> records = {
        {{{"PRD_ID", "A-1"},
          {"PRD_NAME", "Сыр"},
          {"PRD_PLU", "12"},
          {"PRD_PRCE", "12,5"},
          {"GRP_ID", "3"},
          {"PRD_CMP1", "мо"},
          {"PRD_CMP2", "ло"},
          {"PRD_CMP3", "ко"},
          {"PRD_CMP4", "!"},
          {"PRD_INF1", "Ак"},
          {"PRD_INF2", "ция"},
          {"PRD_DATE", "20240131"},
          {"PRD_LIFE", "3"},
          {"PRD_CERT", "АЯ45"}}},
        {{{"PRD_ID", "A-2"}, {"PRD_NAME", "Хлеб"}, {"PRD_PLU", "0"}, {"PRD_PRCE", "0.125"}}},
        {{{"PRD_ID", "A-3"}, {"PRD_NAME", "Удалённый"}}, true},
        {{{"PRD_ID", "A-4"}, {"PRD_NAME", "Без номера"}, {"PRD_PRCE", " "}}},
    };
    ASSERT_TRUE(Import(22, records).ok()) << result.status.message();

    const Product cheese = ByCode("A-1");
    ASSERT_TRUE(cheese.found);
    EXPECT_EQ(cheese.num, 12);
    EXPECT_EQ(cheese.labelFmt, 1) << "a new product takes the default label format";
    EXPECT_EQ(cheese.barFmt, 1);
    // Prices are stored in hundredths with a comma or a point as the decimal sign: "12,5" gives
    // 1250, and "0.125" gives 12, the third decimal dropped.
    EXPECT_EQ(cheese.price, 1250);
    EXPECT_EQ(cheese.group, 3);
    EXPECT_EQ(cheese.name, "Сыр");
    // The contents join PRD_CMP1 to PRD_CMP4 and the advertising joins PRD_INF1 and PRD_INF2, with
    // nothing between the parts.
    EXPECT_EQ(cheese.cont, "молоко!");
    EXPECT_EQ(cheese.advert, "Акция");
    EXPECT_EQ(cheese.date, "2024-01-31 00:00:00");
    EXPECT_EQ(cheese.uptime, "3 дн.");
    EXPECT_EQ(cheese.sert, "АЯ45");
    EXPECT_EQ(cheese.nameScale, std::string("\x00\x03\xD1\xFB\xF0\x0D", 6));

    const Product bread = ByCode("A-2");
    EXPECT_EQ(bread.num, 7) << "PRD_PLU 0 keeps the stored number";
    EXPECT_EQ(bread.labelFmt, 5);
    EXPECT_EQ(bread.barFmt, 4);
    EXPECT_EQ(bread.price, 12);
    EXPECT_EQ(bread.date, "") << "no date is NULL";
    EXPECT_EQ(bread.contScale, std::string("\x00\x00\x0D", 3))
        << "an empty text is stored as the empty ScaleText";

    EXPECT_FALSE(ByCode("A-3").found) << "a deleted record is not imported";
    // Cheese took 12, the highest number written so far, so the next new product without a number
    // gets 13.
    EXPECT_EQ(ByCode("A-4").num, 13) << "a new product without a number takes the next one";
    EXPECT_EQ(ByCode("A-4").price, 0);

    // The deleted A-3 gives no row, so four records give three rows; `num` is the record's place
    // in the file with A-3 counted, hence "4" for A-4.
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[0].num, "1");
    EXPECT_EQ(result.rows[0].title, "Сыр");
    EXPECT_EQ(result.rows[0].state, "Загружено - Код:A-1.");
    EXPECT_EQ(result.rows[0].isError, imports::kLoaded);
    EXPECT_EQ(result.rows[1].state, "Обновлено - Код:A-2.");
    EXPECT_EQ(result.rows[2].num, "4");
    EXPECT_EQ(result.errorLines, "");
    EXPECT_EQ(result.written, 3);
    EXPECT_EQ(progress.stops, 1);
    // The file bar's maximum counts all four records, the deleted one included, and the bars are
    // stopped once; Misses() stays empty only if every identifier asked of the built-in texts was
    // found.
    EXPECT_EQ(progress.file.maximum, 4);
    EXPECT_TRUE(texts.Misses().empty());
}

// The 19-field layout has one advertising field, PRD_INFO, which lands whole in the advertising
// text.
TEST_F(DbfImport, ShortLayoutInDosCodePageTakesTheSingleAdvertisingField) {
    std::vector<dbffixture::Field> fields = dbffixture::ProductFields(19);
    const std::vector<Record> records = {
        {{{"PRD_ID", "D-1"}, {"PRD_NAME", "Молоко"}, {"PRD_CMP1", "коровье"}, {"PRD_INFO", "Свежее"}}}};
    ASSERT_TRUE(Import(19, records, CodePage::kDos866, 0x65).ok());
    const Product milk = ByCode("D-1");
    EXPECT_EQ(milk.name, "Молоко");
    EXPECT_EQ(milk.cont, "коровье");
    EXPECT_EQ(milk.advert, "Свежее");
    EXPECT_EQ(result.rows[0].isError, imports::kLoaded) << result.rows[0].state;

    // A 20-field file reads two contents fields and PRD_INF1 + PRD_INF2; here it lacks them.
    fields.push_back({"EXTRA", 'C', 2});
    // Adding EXTRA makes 20 fields, which the importer reads as the layout with PRD_INF1 and
    // PRD_INF2; both are absent, so the record is written with a warning naming the two messages
    // and an empty advertising text.
    ASSERT_TRUE(Import(20, {{{{"PRD_ID", "D-2"}, {"PRD_NAME", "Кефир"}, {"PRD_INFO", "нет"}}}},
                       CodePage::kDos866, 0x26, fields)
                    .ok());
    EXPECT_EQ(result.rows[0].isError, imports::kWarning);
    EXPECT_EQ(result.rows[0].state,
              "Внимание - Код:D-2. Неверно загружены:  Инф. сообщение №1, Инф. сообщение №2.");
    EXPECT_EQ(ByCode("D-2").advert, "");
}

TEST_F(DbfImport, ReportsEachRefusedOrDoubtfulRecordAndWritesOnlyTheSoundOnes) {
    ASSERT_TRUE(base.conn.Exec(R"(INSERT INTO TBL_PLU (PLU_NUM, "1C_CODE") VALUES (50, 'OTHER'))").ok());
    struct Case {
        std::map<std::string, std::string> values;
        int outcome;
        const char *state;
    };
    // `outcome` is compared as a number: 0 for written without remark, 2 for written with a
    // remark, 1 for refused, and the check on `found` below relies on 1 meaning not written. R5 is
    // refused because OK1, earlier in the same file, took number 60; the 51-character code is
    // refused without its wording checked.
    const std::vector<Case> cases = {
        {{{"PRD_ID", "W1"}, {"PRD_NAME", "a"}, {"PRD_PRCE", "abc"}},
         2,
         "Внимание - Код:W1. Неверно загружены: Стоимость."},
        {{{"PRD_ID", "W2"}, {"PRD_NAME", "b"}, {"PRD_DATE", "20240231"}},
         2,
         "Внимание - Код:W2. Неверно загружены: Дата годности."},
        {{{"PRD_ID", "W3"}, {"PRD_NAME", "c"}, {"GRP_ID", "x"}},
         2,
         "Внимание - Код:W3. Неверно загружены: Номер группы."},
        {{{"PRD_ID", "  "}, {"PRD_NAME", "d"}},
         1,
         "Ошибка - Код:???. Отсутствует:  Код 1С. Неверно загружены:  Код 1С."},
        {{{"PRD_ID", "R1"}, {"PRD_NAME", "e"}, {"PRD_PRCE", "160000"}},
         1,
         "Ошибка - Код:R1. Не загружено: Стоимость вне диапазона от 0 до 159999.99."},
        {{{"PRD_ID", "R2"}, {"PRD_NAME", "f"}, {"GRP_ID", "65536"}},
         1,
         "Ошибка - Код:R2. Не загружено: Номер группы вне диапазона от 0 до 65535."},
        {{{"PRD_ID", "R3"}, {"PRD_NAME", "g"}, {"PRD_CERT", "А112"}},
         1,
         "Ошибка - Код:R3. Не загружено: Код сертификации не из двух букв и двух цифр."},
        {{{"PRD_ID", "R4"}, {"PRD_NAME", "h"}, {"PRD_PLU", "50"}},
         1,
         "Ошибка - Код:R4. Не загружено: номер PLU 50 уже занят другим товаром."},
        {{{"PRD_ID", "OK1"}, {"PRD_NAME", "i"}, {"PRD_PLU", "60"}, {"PRD_PRCE", "159999.99"}},
         0,
         "Загружено - Код:OK1."},
        {{{"PRD_ID", "R5"}, {"PRD_NAME", "j"}, {"PRD_PLU", "60"}},
         1,
         "Ошибка - Код:R5. Не загружено: номер PLU 60 уже занят другим товаром."},
        {{{"PRD_ID", std::string(51, 'z')}, {"PRD_NAME", "k"}}, 1, nullptr},
        {{{"PRD_ID", "R6"}, {"PRD_NAME", "l"}, {"PRD_PLU", "-4"}},
         1,
         "Ошибка - Код:R6. Не загружено: Код PLU меньше нуля."},
    };
    std::vector<Record> records;
    for (const Case &c : cases)
        records.push_back({c.values});
    ASSERT_TRUE(Import(22, records).ok());
    ASSERT_EQ(result.rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.rows[i].isError, cases[i].outcome);
        if (cases[i].state) {
            EXPECT_EQ(result.rows[i].state, cases[i].state);
        }
        const std::string code = cases[i].values.at("PRD_ID");
        // An all-space code is skipped, since no stored product can be looked up by it.
        if (code.find_first_not_of(' ') != std::string::npos) {
            EXPECT_EQ(ByCode(code).found, cases[i].outcome != 1);
        }
    }
    EXPECT_EQ(ByCode("W1").price, 0);
    EXPECT_EQ(ByCode("W2").date, "");
    // The pre-inserted OTHER plus the four written records W1, W2, W3 and OK1.
    EXPECT_EQ(Count(), 1 + 4);
    // Twelve records less OK1, the only one without a remark, gives 11.
    EXPECT_EQ(result.problemRecords, 11);
    // "\n\r" is two bytes, "№" three in UTF-8 and "1" one, so six bytes hold the first entry, the
    // first record's number.
    EXPECT_EQ(result.errorLines.substr(0, 6), "\n\r№1");
}

// A record matches the product of its accounting code in any case of its letters, whether the
// database held that product or an earlier record of the file wrote it; a number is taken or free as
// the records before it left it.
TEST_F(DbfImport, MatchesEachRecordWithWhatTheDatabaseAndEarlierRecordsHold) {
    ASSERT_TRUE(
        base.conn.Exec(R"(INSERT INTO TBL_PLU (PLU_NUM, "1C_CODE") VALUES (5, 'Мясо-1'), (6, 'FISH'))").ok());
    struct Case {
        std::map<std::string, std::string> values;
        const char *state;
    };
    // Trace: мясо-1 updates Мясо-1 and moves it from 5 to 9; N-1 is new and takes the freed 5; n-1
    // updates N-1, keeping 5; Z asks for 9, now taken; МЁД and мед are new; мёд matches МЁД but
    // asks for 6, held by FISH; fish matches FISH and keeps its own 6.
    const std::vector<Case> cases = {
        {{{"PRD_ID", "мясо-1"}, {"PRD_NAME", "a"}, {"PRD_PLU", "9"}},
         "Обновлено - Код:мясо-1."}, // leaves 5 for 9
        {{{"PRD_ID", "N-1"}, {"PRD_NAME", "b"}, {"PRD_PLU", "5"}}, "Загружено - Код:N-1."},
        {{{"PRD_ID", "n-1"}, {"PRD_NAME", "c"}}, "Обновлено - Код:n-1."},
        {{{"PRD_ID", "Z"}, {"PRD_NAME", "d"}, {"PRD_PLU", "9"}},
         "Ошибка - Код:Z. Не загружено: номер PLU 9 уже занят другим товаром."},
        {{{"PRD_ID", "МЁД"}, {"PRD_NAME", "e"}}, "Загружено - Код:МЁД."},
        {{{"PRD_ID", "мед"}, {"PRD_NAME", "f"}}, "Загружено - Код:мед."}, // Ё and Е are different letters
        {{{"PRD_ID", "мёд"}, {"PRD_NAME", "g"}, {"PRD_PLU", "6"}},
         "Ошибка - Код:мёд. Не загружено: номер PLU 6 уже занят другим товаром."},
        {{{"PRD_ID", "fish"}, {"PRD_NAME", "h"}, {"PRD_PLU", "6"}}, "Обновлено - Код:fish."},
    };
    std::vector<Record> records;
    for (const Case &c : cases)
        records.push_back({c.values});
    ASSERT_TRUE(Import(22, records).ok()) << result.status.message();
    ASSERT_EQ(result.rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(result.rows[i].state, cases[i].state) << i;
    // The two stored products plus the three new ones, N-1, МЁД and мед.
    EXPECT_EQ(Count(), 2 + 3);
    EXPECT_EQ(ByCode("МЯСО-1").num, 9);
    EXPECT_EQ(ByCode("N-1").num, 5) << "a record without a number keeps the one an earlier record gave";
    EXPECT_EQ(ByCode("N-1").name, "c");
    // After 9, the highest number written, МЁД takes 10 and мед 11.
    EXPECT_EQ(ByCode("МЁД").num, 10) << "one above the highest number written";
    EXPECT_EQ(ByCode("МЕД").num, 11);
    EXPECT_EQ(ByCode("FISH").name, "h");
}

// Numbering by the first free number fills the gaps, also one a product of the file has just left.
TEST_F(DbfImport, NewProductsTakeTheFirstFreeNumberWhenSoSet) {
    // pluInsert 2 makes new products take the first free number instead of one above the highest.
    options.pluInsert = 2;
    ASSERT_TRUE(
        base.conn.Exec(R"(INSERT INTO TBL_PLU (PLU_NUM, "1C_CODE") VALUES (1, 'A'), (2, 'B'), (4, 'C'))")
            .ok());
    ASSERT_TRUE(Import(22, {{{{"PRD_ID", "N1"}, {"PRD_NAME", "x"}}},
                            {{{"PRD_ID", "N2"}, {"PRD_NAME", "x"}}},
                            {{{"PRD_ID", "A"}, {"PRD_NAME", "x"}, {"PRD_PLU", "100"}}},
                            {{{"PRD_ID", "N3"}, {"PRD_NAME", "x"}}},
                            {{{"PRD_ID", "N4"}, {"PRD_NAME", "x"}}}})
                    .ok())
        << result.status.message();
    // Stored 1, 2 and 4 leave 3 for N1, then 5 for N2; A moves from 1 to 100, freeing 1 for N3,
    // and N4 finds the next gap at 6.
    EXPECT_EQ(ByCode("N1").num, 3);
    EXPECT_EQ(ByCode("N2").num, 5);
    EXPECT_EQ(ByCode("A").num, 100);
    EXPECT_EQ(ByCode("N3").num, 1);
    EXPECT_EQ(ByCode("N4").num, 6);
}

// Values the scale-file writer cannot write are refused with their reason, so the next build of the
// scale files still succeeds.
TEST_F(DbfImport, RefusesWhatTheScaleFilesCannotCarry) {
    // The three fields are widened to 7 characters so that values such as "999999" and "65536" fit
    // in the record and reach the range checks.
    std::vector<dbffixture::Field> fields = dbffixture::ProductFields(22);
    for (dbffixture::Field &f : fields)
        if (f.name == "PRD_LIFE" || f.name == "PRD_PREF" || f.name == "FLG_CNTR")
            f.length = 7;
    struct Case {
        const char *field, *value, *reason;
    };
    const Case cases[] = {
        {"PRD_TARE", "-5", "Вес тары вне диапазона от 0 до 2147483647"},
        {"PRD_LIFE", "999999", "Срок годности вне диапазона от 0 до 65535"},
        {"PRD_LIFE", "-1", "Срок годности вне диапазона от 0 до 65535"},
        {"PRD_CODE", "-3", "Код товара вне диапазона от 0 до 2147483647"},
        {"PRD_PREF", "-1", "Префикс ШК вне диапазона от 0 до 255"},
        {"PRD_PREF", "256", "Префикс ШК вне диапазона от 0 до 255"},
        {"FLG_CNTR", "65536", "Центровки вне диапазона от 0 до 65535"},
        {"PRD_DATE", "19991231", "Дата годности вне 2000 - 2099 годов"},
        {"PRD_DATE", "21000101", "Дата годности вне 2000 - 2099 годов"},
    };
    std::vector<Record> records;
    for (size_t i = 0; i < std::size(cases); ++i)
        records.push_back(
            {{{"PRD_ID", "B" + std::to_string(i)}, {"PRD_NAME", "x"}, {cases[i].field, cases[i].value}}});
    // GOOD holds each value at the accepted edge: 65535 days, the last day of 2099, prefix 255 and
    // tare 2147483647.
    records.push_back({{{"PRD_ID", "GOOD"},
                        {"PRD_NAME", "y"},
                        {"PRD_LIFE", "65535"},
                        {"PRD_DATE", "20991231"},
                        {"PRD_PREF", "255"},
                        {"PRD_TARE", "2147483647"}}});
    ASSERT_TRUE(Import(22, records, CodePage::kWindows1251, 0xC9, fields).ok()) << result.status.message();
    ASSERT_EQ(result.rows.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].field) + " " + cases[i].value);
        EXPECT_EQ(result.rows[i].isError, imports::kRefused);
        EXPECT_EQ(result.rows[i].state,
                  "Ошибка - Код:B" + std::to_string(i) + ". Не загружено: " + cases[i].reason + ".");
        EXPECT_FALSE(ByCode("B" + std::to_string(i)).found);
    }
    EXPECT_EQ(result.rows.back().isError, imports::kLoaded) << result.rows.back().state;
    EXPECT_TRUE(ByCode("GOOD").found);

    testsupport::CheckedTexts checked;
    engine::ScaleFileBuilder builder(base.conn, 3000, base.filesDir, progress, checked);
    const std::optional<engine::BuildFailure> failure = builder.BuildScaleFiles();
    // The streamed message is evaluated only when the expectation fails, that is when `failure`
    // holds a value, so dereferencing it there is sound.
    EXPECT_FALSE(failure) << failure->message;
}

// A long file lists the first records of each kind, those written without a remark and those with
// one, and counts the rest of each in a closing row: millions of refused records give no more rows
// than a thousand.
TEST_F(DbfImport, ListsTheFirstRecordsOfEachKindAndCountsTheRest) {
    // With `listed` L, the file has L + 5 sound records and L + 3 with remarks, the last of which,
    // LAST, is refused for a negative tare.
    const size_t listed = imports::kListedEntries, sound = listed + 5, remarks = listed + 3;
    std::vector<Record> records;
    for (size_t i = 0; i < sound; ++i)
        records.push_back({{{"PRD_ID", "S" + std::to_string(i)}, {"PRD_NAME", "n"}}});
    // Warnings (written), the last one refused.
    for (size_t i = 0; i + 1 < remarks; ++i)
        records.push_back({{{"PRD_ID", "W" + std::to_string(i)}, {"PRD_NAME", "w"}, {"PRD_PRCE", "abc"}}});
    records.push_back({{{"PRD_ID", "LAST"}, {"PRD_NAME", "x"}, {"PRD_TARE", "-1"}}});
    ASSERT_TRUE(Import(22, records).ok());
    // Every record except the refused LAST is written: (L + 5) + (L + 3) − 1.
    EXPECT_EQ(result.written, int(sound + remarks - 1));
    EXPECT_EQ(Count(), int64_t(sound + remarks - 1));

    // L rows of sound records, L rows of records with remarks, then one closing count row for each
    // kind.
    ASSERT_EQ(result.rows.size(), 2 * listed + 2);
    EXPECT_EQ(result.rows[listed - 1].num, std::to_string(listed));
    // Record numbers count from 1, so the first record with a remark is number L + 5 + 1 and the
    // last listed one is L + 5 + L.
    EXPECT_EQ(result.rows[listed].num, std::to_string(sound + 1)) << "the first record with a remark";
    EXPECT_EQ(result.rows[listed].isError, imports::kWarning);
    EXPECT_EQ(result.rows[2 * listed - 1].num, std::to_string(sound + listed));
    EXPECT_EQ(result.unlisted, 5u);
    EXPECT_EQ(result.unlistedRemarks, 3u);
    EXPECT_EQ(result.rows[2 * listed].state, "Ещё записей, загруженных без замечаний: 5");
    EXPECT_EQ(result.rows[2 * listed].isError, imports::kLoaded);
    EXPECT_EQ(result.rows[2 * listed + 1].state, "Ещё записей с замечаниями: 3");
    // The three unlisted remarks include the refused LAST, so this closing row takes kRefused and
    // not kWarning.
    EXPECT_EQ(result.rows[2 * listed + 1].isError, imports::kRefused) << "coloured by the worst it counts";
    EXPECT_EQ(result.problemRecords, int(remarks));
    EXPECT_TRUE(result.errorLines.starts_with("\n\r№" + std::to_string(sound + 1) + "\n\r"))
        << result.errorLines;
    EXPECT_TRUE(result.errorLines.ends_with("\n\r..."));
}

// Every word of a result line comes through the look-up, so another language shows no built-in text.
TEST_F(DbfImport, ResultLinesTakeEveryTextFromTheLookup) {
    // Each text is its identifier, keeping the places of the values.
    struct ById : core::TextLookup {
        // Returns the identifier itself, then " %1" and " %2" for each place the built-in text
        // holds, and a trailing space, so the formatted line shows identifiers with the values
        // filled in.
        std::string Text(std::string_view id) const override {
            const std::string builtIn = core::BuiltInTexts().Text(id);
            std::string text(id);
            for (const char *place : {"%1", "%2"})
                if (builtIn.find(place) != std::string::npos)
                    text += std::string(" ") + place;
            return text + " ";
        }
    } byId;
    lookup = &byId;
    ASSERT_TRUE(Import(22, {{{{"PRD_ID", "R6"}, {"PRD_NAME", "l"}, {"PRD_PLU", "-4"}}},
                            {{{"PRD_ID", "W1"}, {"PRD_NAME", "a"}, {"PRD_PRCE", "abc"}}}})
                    .ok());
    ASSERT_EQ(result.rows.size(), 2u);
    for (const auto &row : result.rows)
        EXPECT_EQ(row.state.find_first_of("\xD0\xD1"), std::string::npos) << row.state; // no Cyrillic
    // The refused row must show the two identifiers in order, each followed by the space Text
    // appends.
    EXPECT_NE(result.rows[0].state.find("strIMPORT_PLU_NEGATIVE strIMPORT_PLU "), std::string::npos)
        << result.rows[0].state;
}

TEST_F(DbfImport, AFileWithoutNamesRefusesEveryRecordAndListsTheFirst24) {
    std::vector<dbffixture::Field> fields = dbffixture::ProductFields(22);
    // All 30 records are refused; every one gets a row, while errorLines names only records 1 to
    // 24 and then "\n\r...".
    fields.pop_back(); // no PRD_NAME, 21 fields
    std::vector<Record> records(30, Record{{{"PRD_ID", "X"}}});
    ASSERT_TRUE(Import(21, records, CodePage::kWindows1251, 0xC9, fields).ok());
    ASSERT_EQ(result.rows.size(), 30u);
    EXPECT_EQ(result.rows[0].isError, imports::kRefused);
    EXPECT_EQ(result.rows[0].title, "???");
    EXPECT_EQ(result.rows[0].state,
              "Ошибка - Код:X. Отсутствует:  Наименование товара. Неверно загружены:  Наименование товара.");
    EXPECT_EQ(Count(), 0);
    std::string expected;
    for (int n = 1; n <= 24; ++n)
        expected += "\n\r№" + std::to_string(n);
    EXPECT_EQ(result.errorLines, expected + "\n\r...");
}

TEST_F(DbfImport, CutsLongTextsAndSplitsLongLines) {
    // The 600 contents characters arrive as 254 + 254 + 92 across three fields; the name of 300 is
    // cut to 250 in both the table and the row title.
    const std::string name(300, 'N'), contents(600, 'c');
    ASSERT_TRUE(Import(22, {{{{"PRD_ID", "L"},
                              {"PRD_NAME", name},
                              {"PRD_CMP1", contents.substr(0, 254)},
                              {"PRD_CMP2", contents.substr(254, 254)},
                              {"PRD_CMP3", contents.substr(508, 92)}}}})
                    .ok());
    const Product p = ByCode("L");
    EXPECT_EQ(p.name, std::string(250, 'N'));
    EXPECT_EQ(result.rows[0].title, std::string(250, 'N'));
    // The scale text keeps three lines, the last of 90 bytes, while the readable contents column
    // is cut to 250.
    const auto lines = scalefiles::ParseScaleText(p.contScale);
    ASSERT_TRUE(lines.ok());
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[2].text.size(), 90u);
    EXPECT_EQ(p.cont.size(), 250u);
}

TEST_F(DbfImport, ADatabaseFailureKeepsNothingOfTheFile) {
    ASSERT_TRUE(base.conn
                    .Exec(R"(CREATE TRIGGER refuse BEFORE INSERT ON TBL_PLU WHEN NEW."1C_CODE" = 'BOOM'
        BEGIN SELECT RAISE(ABORT, 'refused'); END)")
                    .ok());
    ASSERT_TRUE(
        base.conn.Exec(R"(INSERT INTO TBL_PLU (PLU_NUM, "1C_CODE", PLU_PRICE) VALUES (1, 'KEEP', 5))").ok());
    // KEEP would be updated and NEW inserted before the trigger aborts BOOM's insert; since the
    // whole file runs in one transaction, both are undone.
    const db::Status s = Import(22, {{{{"PRD_ID", "KEEP"}, {"PRD_NAME", "changed"}, {"PRD_PRCE", "9"}}},
                                     {{{"PRD_ID", "NEW"}, {"PRD_NAME", "n"}}},
                                     {{{"PRD_ID", "BOOM"}, {"PRD_NAME", "b"}}}});
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(result.written, 0);
    // Only the pre-inserted KEEP remains, still priced 5, and `written` reads 0 after the
    // rollback.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(ByCode("KEEP").price, 5);
    EXPECT_FALSE(base.conn.InTransaction());
    EXPECT_EQ(progress.stops, 1) << "the bars are stopped on the way out too";
}

} // namespace
