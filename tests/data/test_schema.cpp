// The shipped databases in the program folder: every table and column with its type, the settings,
// and the invariants of the catalogue that the label model, the scale files and the editors rely on.
#include "codepage/codepage.h"
#include "support/shipped_db.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <set>
#include <vector>

namespace {

using testsupport::ScalarInt;
using testsupport::ScalarText;

// How each expected column must be declared, as the schema test's switch checks it: Auto is an
// INTEGER primary key with AUTOINCREMENT, Int is INTEGER, Text is TEXT with the UNOCASE collation,
// Date is TEXT with BINARY collation, Blob is BLOB, and Any has no declared type at all.
enum class Kind { Auto, Int, Text, Date, Blob, Any };
// The name is a raw pointer, so it must point at storage that outlives the table list: a string
// literal, or one of the strings kept in barNames.
struct Column {
    const char *name;
    Kind kind;
};
struct Table {
    const char *name;
    std::vector<Column> columns;
};

// Every table and column of the program's databases, in the order the schema declares them.
const std::vector<Table> &ExpectedTables() {
    // Built once, on first call, by an immediately invoked lambda; later calls return the same
    // vector.
    static const std::vector<Table> tables = [] {
        // The bar-code format table starts with three fixed columns and then gets one letter
        // column and one digit column for each of its 13 positions.
        std::vector<Column> bar = {{"BAR_ID", Kind::Auto}, {"NUM", Kind::Int}, {"TITLE", Kind::Text}};
        // Static because the Column entries keep c_str() pointers into these strings, which must
        // stay valid for as long as the table list does.
        static std::vector<std::string> barNames;
        // Produces "1a", "1b", "2a", … "13b": 26 names in position order.
        for (int p = 1; p <= 13; ++p)
            for (const char *c : {"a", "b"})
                barNames.push_back(std::to_string(p) + c);
        // The pointers are taken only after every push_back, because a reallocation would move the
        // short strings and leave earlier pointers dangling.
        for (const auto &n : barNames)
            bar.push_back({n.c_str(), Kind::Text});
        // One column list shared by TBL_LOG and TMP_LOG, which must therefore be declared
        // identically.
        const std::vector<Column> log = {{"LOG_ID", Kind::Auto},      {"PLU_NUM", Kind::Int},
                                         {"PLU_NAME", Kind::Text},    {"DAY_WEIGHT", Kind::Int},
                                         {"DAY_COUNT", Kind::Int},    {"MONTH_WEIGHT", Kind::Int},
                                         {"MONTH_COUNT", Kind::Int},  {"TRANS_DATE", Kind::Date},
                                         {"CREATE_DATE", Kind::Date}, {"BALANCE", Kind::Text}};
        return std::vector<Table>{
            {"TBL_PLU",
             {{"PLU_ID", Kind::Auto},         {"PLU_NUM", Kind::Int},         {"PLU_STAT", Kind::Int},
              {"LABEL_FMT", Kind::Int},       {"BAR_FMT", Kind::Int},         {"BAR_PR", Kind::Int},
              {"PLU_PRICE", Kind::Int},       {"PACK_WEIG", Kind::Int},       {"MAIN_GROUP", Kind::Int},
              {"DAT_SALE", Kind::Date},       {"SERT_CODE", Kind::Text},      {"CODE_NUM", Kind::Int},
              {"1C_CODE", Kind::Text},        {"UPTIMEDAY", Kind::Int},       {"UPTIMEHOUR", Kind::Int},
              {"UPTIMEMIN", Kind::Int},       {"UPTIME", Kind::Text},         {"PLU_NAME_WATCH", Kind::Text},
              {"PLU_NAME_SCALE", Kind::Blob}, {"PLU_CONT_WATCH", Kind::Text}, {"PLU_CONT_SCALE", Kind::Blob},
              {"ADVERT_WATCH", Kind::Text},   {"ADVERT_SCALE", Kind::Blob}}},
            {"TBL_LABEL",
             {{"LABEL_ID", Kind::Auto},
              {"NUM", Kind::Int},
              {"TITLE", Kind::Text},
              {"SIZE_ID", Kind::Int},
              {"DEF", Kind::Int}}},
            {"TBL_LABEL_DETAIL",
             {{"LABEL_DETAIL_ID", Kind::Auto},
              {"LABEL_ID", Kind::Int},
              {"NUM", Kind::Int},
              {"X", Kind::Int},
              {"Y", Kind::Int},
              {"h", Kind::Int},
              {"l", Kind::Int},
              {"STATUS_ID", Kind::Int},
              {"PARAM", Kind::Int},
              {"PARAM_TEXT", Kind::Text},
              {"FONT_ID", Kind::Int},
              {"FRAME_ID", Kind::Int},
              {"LOGO_ID", Kind::Int},
              {"TEXT_WATCH", Kind::Text},
              {"TEXT_SCALE", Kind::Blob}}},
            {"SPR_LABEL_NAME",
             {{"NUM", Kind::Int},
              {"NAME", Kind::Text},
              {"SHORT_NAME", Kind::Text},
              {"SIDE", Kind::Int},
              {"PARAM_TYPE", Kind::Int},
              {"NUM_TEXT", Kind::Int},
              {"NUM_SCALE", Kind::Int},
              {"NUM_PRINT", Kind::Int}}},
            {"SPR_SIZE", {{"SIZE_ID", Kind::Int}, {"TITLE", Kind::Text}, {"NUM", Kind::Int}}},
            {"SPR_FONT", {{"NUM", Kind::Int}, {"TITLE", Kind::Text}}},
            {"SPR_FRAME", {{"NUM", Kind::Int}, {"TITLE", Kind::Text}}},
            {"SPR_CHAR", {{"TITLE", Kind::Text}, {"NUM", Kind::Int}}},
            {"SPR_NUM", {{"NUM", Kind::Int}}},
            {"SPR_TYPE", {{"TYPE_ID", Kind::Int}, {"TITLE", Kind::Text}}},
            {"TBL_BAR", bar},
            {"TBL_LOGO",
             {{"LOGO_ID", Kind::Auto}, {"NUM", Kind::Int}, {"TITLE", Kind::Text}, {"LOGO", Kind::Blob}}},
            {"TBL_KEY", {{"KEY_ID", Kind::Auto}, {"NUM", Kind::Int}, {"TITLE", Kind::Text}}},
            {"TBL_KEY_DETAIL",
             {{"KEY_DETAIL_ID", Kind::Auto},
              {"KEY_ID", Kind::Int},
              {"NO_KEY", Kind::Int},
              {"PLU_NUM", Kind::Int},
              {"KEY_TYPE", Kind::Int}}},
            {"TBL_CONF",
             {{"CONF_ID", Kind::Auto},
              {"TYPE_ID", Kind::Int},
              {"KEY_NUM", Kind::Int},
              {"TITLE", Kind::Text},
              {"ADDR", Kind::Text},
              {"PORT", Kind::Any},
              {"LAST_LOAD_DATE", Kind::Date},
              {"LAST_TOTAL_DATE", Kind::Date},
              {"LAST_UPLOAD_DATE", Kind::Date},
              {"LOAD", Kind::Int},
              {"STATUS", Kind::Int}}},
            {"TBL_LOG", log},
            {"TMP_LOG", log},
            {"SYS_SYSTEM",
             {{"SISTEM_ID", Kind::Auto},
              {"TITLE", Kind::Text},
              {"VALUE", Kind::Text},
              {"COMMENT", Kind::Text}}},
        };
    }();
    return tables;
}

// A ScaleText taken apart: fonts and texts of its lines; false when the bytes are not one.
bool ParseScaleText(const std::string &bytes, std::vector<std::pair<int, std::string>> *lines) {
    // Each line is a font byte, a length byte n, n text bytes in the program's code page, and then
    // a separator. 0x0C means another line follows, and 0x0D ends the text and must be the last
    // byte. For example, 01 03 'a' 'b' 'c' 0D gives one line (1, "abc") with pos ending at 6,
    // which equals the size.
    size_t pos = 0;
    while (true) {
        // A header that runs past the end, which includes empty input, is rejected before any byte
        // is read.
        if (pos + 2 > bytes.size())
            return false;
        const int font = uint8_t(bytes[pos]);
        const size_t n = uint8_t(bytes[pos + 1]);
        // The text and its separator must both fit. The +1 is the separator byte.
        if (pos + 2 + n + 1 > bytes.size())
            return false;
        // A line is appended before its separator is checked, so a true result always leaves at
        // least one line. On false, lines may hold a partial result.
        lines->emplace_back(font, codepage::BytesToUtf8(bytes.substr(pos + 2, n)));
        const char sep = bytes[pos + 2 + n];
        pos += 3 + n;
        // Stray bytes after the terminator make the whole text invalid.
        if (sep == '\x0D')
            return pos == bytes.size();
        if (sep != '\x0C')
            return false;
    }
}

// Joins the line texts with single spaces, ignoring fonts, to give the form stored in the *_WATCH
// columns. For example, "ab" and "cd" give "ab cd". The separator depends on whether the text so
// far is empty, so empty leading lines add no space.
std::string DisplayOf(const std::vector<std::pair<int, std::string>> &lines) {
    std::string text;
    for (const auto &line : lines)
        text += (text.empty() ? "" : " ") + line.second;
    return text;
}

// Runs each test once per shipped file name given by the instantiation below.
class ShippedDatabase : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        // A failed ASSERT inside SetUp ends the test before its body runs.
        db::Status s = conn.Open(testsupport::ShippedPath(GetParam()), testsupport::kPassword);
        ASSERT_TRUE(s.ok()) << s.message();
    }
    // Data.mdb is the reference database with contents. Any other parameter is the default
    // database.
    bool IsReference() const { return std::string(GetParam()) == "Data.mdb"; }
    db::Connection conn;
};

// The table set must match exactly, column names must match in declaration order, and each
// column's declared type, collation and key flags must match its Kind.
TEST_P(ShippedDatabase, HasExactlyTheTablesAndColumnsOfTheProgramWithTheirTypes) {
    std::set<std::string> actualTables;
    // The LIKE filter leaves out SQLite's own tables, such as sqlite_sequence, which AUTOINCREMENT
    // creates.
    db::Statement tables(conn,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    while (tables.Next())
        actualTables.insert(tables.Column(0).AsText());
    std::set<std::string> expectedTables;
    for (const auto &t : ExpectedTables())
        expectedTables.insert(t.name);
    EXPECT_EQ(actualTables, expectedTables);

    for (const auto &t : ExpectedTables()) {
        std::vector<std::string> actual, expected;
        // table_info lists columns in declaration order, so the comparison of vectors checks order
        // as well as names. The name is quoted as an identifier.
        db::Statement info(conn, "PRAGMA table_info(" + db::QuoteIdentifier(t.name) + ")");
        while (info.Next())
            actual.push_back(info.Column("name").AsText());
        ASSERT_TRUE(info.status().ok()) << info.status().message();
        for (const auto &c : t.columns)
            expected.push_back(c.name);
        EXPECT_EQ(actual, expected) << t.name;

        for (const auto &c : t.columns) {
            const char *type = nullptr, *collation = nullptr;
            int notNull = 0, primaryKey = 0, autoinc = 0;
            // Gives the declared type, collation and key flags of one column. A column that does
            // not exist makes the call fail here.
            ASSERT_EQ(sqlite3_table_column_metadata(conn.Handle(), "main", t.name, c.name, &type, &collation,
                                                    &notNull, &primaryKey, &autoinc),
                      SQLITE_OK)
                << t.name << "." << c.name;
            // A null type or collation pointer is treated as an empty string, which is what
            // Kind::Any expects.
            const std::string ty = type ? type : "", coll = collation ? collation : "";
            const std::string where = std::string(t.name) + "." + c.name;
            switch (c.kind) {
            case Kind::Auto:
                EXPECT_EQ(ty, "INTEGER") << where;
                EXPECT_TRUE(primaryKey && autoinc) << where;
                break;
            case Kind::Int:
                EXPECT_EQ(ty, "INTEGER") << where;
                break;
            case Kind::Text:
                EXPECT_EQ(ty, "TEXT") << where;
                EXPECT_EQ(coll, "UNOCASE") << where;
                break;
            case Kind::Date:
                EXPECT_EQ(ty, "TEXT") << where;
                EXPECT_EQ(coll, "BINARY") << where;
                break;
            case Kind::Blob:
                EXPECT_EQ(ty, "BLOB") << where;
                break;
            case Kind::Any:
                EXPECT_EQ(ty, "") << where;
                break;
            }
        }
    }
    // integrity_check returns the single row "ok" only when it finds no problems.
    EXPECT_EQ(ScalarText(conn, "PRAGMA integrity_check"), "ok");
}

TEST_P(ShippedDatabase, CarriesItsVersionAndType) {
    // Both files carry the same version, and BASEtype tells them apart: 1 for the reference and 2
    // for the default.
    EXPECT_EQ(ScalarText(conn, "SELECT VALUE FROM SYS_SYSTEM WHERE TITLE = 'BASEver'"), "3.0.0.1");
    EXPECT_EQ(ScalarText(conn, "SELECT VALUE FROM SYS_SYSTEM WHERE TITLE = 'BASEtype'"),
              IsReference() ? "1" : "2");
}

// The look-ups that run once per record of an import or a scale file find their row through an index
// instead of reading the whole table each time (a product import is one look-up per product).
TEST_P(ShippedDatabase, PerRecordLookUpsUseAnIndex) {
    const struct {
        const char *sql, *index;
    } cases[] = {
        {"SELECT PLU_ID FROM TBL_PLU WHERE \"1C_CODE\" = '00-1'", "IX_PLU_1C_CODE"},
        {"SELECT PLU_NAME_WATCH FROM TBL_PLU WHERE PLU_NUM = 5", "IX_PLU_NUM"},
        {"SELECT KEY_DETAIL_ID FROM TBL_KEY_DETAIL WHERE KEY_ID = 1 AND NO_KEY = 2", "IX_KEY_DETAIL_KEY"},
        {"SELECT LABEL_DETAIL_ID FROM TBL_LABEL_DETAIL WHERE LABEL_ID = 1 AND NUM = 2",
         "IX_LABEL_DETAIL_LABEL"},
    };
    for (const auto &c : cases) {
        // Prefixing EXPLAIN QUERY PLAN returns the planner's steps instead of running the query.
        db::Statement plan(conn, std::string("EXPLAIN QUERY PLAN ") + c.sql);
        std::string details;
        while (plan.Next())
            details += plan.Column("detail").AsText() + "\n";
        ASSERT_TRUE(plan.status().ok()) << plan.status().message();
        // Both "USING INDEX name" and "USING COVERING INDEX name" contain "INDEX name", so either
        // plan passes. A full scan fails.
        EXPECT_NE(details.find(std::string("INDEX ") + c.index), std::string::npos) << c.sql << "\n"
                                                                                    << details;
    }
}

TEST_P(ShippedDatabase, ListsTheLabelFieldsConsistently) {
    // Columns as read below are 0 NUM, 1 SIDE, 2 PARAM_TYPE, 3 NUM_TEXT, 4 NUM_SCALE, 5 NUM_PRINT,
    // 6 NAME and 7 SHORT_NAME.
    ASSERT_EQ(ScalarInt(conn, "SELECT count(*) FROM SPR_LABEL_NAME"), 64);
    std::map<int, std::vector<db::Value>> field;
    db::Statement st(conn, "SELECT NUM, SIDE, PARAM_TYPE, NUM_TEXT, NUM_SCALE, NUM_PRINT, NAME, SHORT_NAME "
                           "FROM SPR_LABEL_NAME");
    std::set<int64_t> slots, prints;
    std::map<int64_t, int> textNumbers;
    while (st.Next()) {
        const int num = int(st.Column(0).AsInt64());
        // Keeps SIDE, PARAM_TYPE and NUM_TEXT, so later field[n][1] is the PARAM_TYPE and
        // field[n][2] the NUM_TEXT.
        field[num] = {st.Column(1), st.Column(2), st.Column(3)};
        // Fields 1–32 belong to side 1 (the main label), and 33–64 to side 2.
        EXPECT_EQ(st.Column(1).AsInt64(), num <= 32 ? 1 : 2) << num;
        const int64_t slot = st.Column(4).AsInt64();
        // NUM_SCALE must lie in 4..70 and be unique. NUM_PRINT, on the next checks, must also be
        // unique.
        EXPECT_TRUE(slot >= 4 && slot <= 70) << num;
        EXPECT_TRUE(slots.insert(slot).second) << "slot taken twice: " << slot;
        EXPECT_TRUE(prints.insert(st.Column(5).AsInt64()).second) << num;
        EXPECT_FALSE(st.Column(6).AsText().empty()) << num;
        // The limit counts UTF-8 bytes, not characters.
        EXPECT_LE(st.Column(7).AsText().size(), 100u) << num;
        // Only text fields (PARAM_TYPE 1) carry a NUM_TEXT: 1..10 on side 1 and 11..20 on side 2.
        // Every other field must leave it NULL.
        if (st.Column(2).AsInt64() == 1) {
            const int64_t t = st.Column(3).AsInt64();
            textNumbers[t]++;
            EXPECT_TRUE(num <= 32 ? (t >= 1 && t <= 10) : (t >= 11 && t <= 20)) << num;
        } else {
            EXPECT_TRUE(st.Column(3).IsNull()) << num;
        }
    }
    // With 64 rows, 64 distinct keys prove that no NUM is repeated.
    ASSERT_EQ(field.size(), 64u);
    // Each of the 20 text numbers is used by exactly one field.
    for (int t = 1; t <= 20; ++t)
        EXPECT_EQ(textNumbers[t], 1) << "text number " << t;
    // A totals field is its main twin + 32, of the same kind; texts move by 10.
    for (int n = 1; n <= 32; ++n) {
        // For example, if field 9 is a text with NUM_TEXT 3, then field 41 must also be a text,
        // with NUM_TEXT 13.
        EXPECT_EQ(field[n + 32][1].AsInt64(), field[n][1].AsInt64()) << n;
        if (field[n][1].AsInt64() == 1) {
            EXPECT_EQ(field[n + 32][2].AsInt64(), field[n][2].AsInt64() + 10) << n;
        }
    }
    // Fixed meanings of the label model.
    for (int n = 1; n <= 14; ++n)
        EXPECT_EQ(field[n][1].AsInt64(), 5) << n;
    // PARAM_TYPE values used here match the switch in the label test: 5 and 1 name a font, 3 a
    // bar-code format, 4 a positive logo, and 0 a logo numbered -1 or -2.
    EXPECT_EQ(field[40][1].AsInt64(), 5);
    EXPECT_EQ(field[15][1].AsInt64(), 3);
    EXPECT_EQ(field[16][1].AsInt64(), 4);
    EXPECT_EQ(field[17][1].AsInt64(), 0);
    // The preview draws the first 32 rows in NUM_PRINT order on the main label.
    db::Statement order(conn, "SELECT SIDE FROM SPR_LABEL_NAME ORDER BY NUM_PRINT LIMIT 32");
    while (order.Next())
        EXPECT_EQ(order.Column(0).AsInt64(), 1);
}

TEST_P(ShippedDatabase, HasTheReferenceLists) {
    // group_concat joins with commas by default. The inner ORDER BY fixes the order of the list.
    EXPECT_EQ(
        ScalarText(conn, "SELECT group_concat(SIZE_ID) FROM (SELECT SIZE_ID FROM SPR_SIZE ORDER BY NUM)"),
        "1,2,3,4,5,6,7");
    EXPECT_EQ(ScalarText(conn, "SELECT group_concat(NUM) FROM (SELECT NUM FROM SPR_FONT ORDER BY NUM)"),
              "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(ScalarInt(conn, "SELECT count(DISTINCT TITLE) FROM SPR_FONT"), 10);
    EXPECT_EQ(ScalarText(conn, "SELECT group_concat(NUM) FROM (SELECT NUM FROM SPR_FRAME ORDER BY NUM)"),
              "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(ScalarInt(conn, "SELECT count(DISTINCT TITLE) FROM SPR_FRAME"), 10);
    // With an empty separator, the letters of SPR_CHAR in NUM order must spell the same alphabet
    // that the bar-code positions are checked against.
    EXPECT_EQ(
        ScalarText(conn, "SELECT group_concat(TITLE, '') FROM (SELECT TITLE FROM SPR_CHAR ORDER BY NUM)"),
        "PTWCKZGN0");
    EXPECT_EQ(ScalarText(conn, "SELECT group_concat(NUM, '') FROM (SELECT NUM FROM SPR_NUM ORDER BY NUM)"),
              "0123456789");
    EXPECT_EQ(
        ScalarText(conn, "SELECT group_concat(TYPE_ID) FROM (SELECT TYPE_ID FROM SPR_TYPE ORDER BY TYPE_ID)"),
        "1,2");
}

TEST_P(ShippedDatabase, HasTheNumberedRowsZeroToTenWithUniqueTitles) {
    // Each of the three tables holds NUM 0..10, each exactly once, since a duplicate would appear
    // twice in the list. Rows 1..10 must have ten distinct titles.
    for (const char *table : {"TBL_LABEL", "TBL_BAR", "TBL_KEY"}) {
        const std::string t = table;
        EXPECT_EQ(ScalarText(conn, "SELECT group_concat(NUM) FROM (SELECT NUM FROM " + t + " ORDER BY NUM)"),
                  "0,1,2,3,4,5,6,7,8,9,10")
            << t;
        EXPECT_EQ(ScalarInt(conn, "SELECT count(DISTINCT TITLE) FROM " + t + " WHERE NUM > 0"), 10) << t;
    }
    // The two negative logos must have LOGO_ID equal to NUM. The picture test expects these to be
    // 72×80 bitmaps in both files.
    EXPECT_EQ(ScalarText(conn, "SELECT group_concat(NUM || ':' || LOGO_ID) FROM "
                               "(SELECT NUM, LOGO_ID FROM TBL_LOGO WHERE NUM < 0 ORDER BY NUM)"),
              "-2:-2,-1:-1");
    EXPECT_EQ(
        ScalarText(conn,
                   "SELECT group_concat(NUM) FROM (SELECT NUM FROM TBL_LOGO WHERE NUM > 0 ORDER BY NUM)"),
        "1,2,3,4");
    EXPECT_EQ(ScalarInt(conn, "SELECT count(DISTINCT TITLE) FROM TBL_LOGO WHERE NUM > 0"), 4);
    // One default label format: number 1.
    EXPECT_EQ(ScalarText(conn, "SELECT group_concat(NUM) FROM TBL_LABEL WHERE DEF = 1"), "1");
    // Every label must use a SIZE_ID from the 1..7 list in SPR_SIZE.
    EXPECT_EQ(ScalarInt(conn, "SELECT count(*) FROM TBL_LABEL WHERE SIZE_ID NOT BETWEEN 1 AND 7"), 0);
    // Every keyboard layout has the free keys 1..99.
    EXPECT_EQ(ScalarInt(conn,
                        "SELECT count(*) FROM TBL_KEY K WHERE (SELECT count(DISTINCT NO_KEY) FROM "
                        "TBL_KEY_DETAIL D WHERE D.KEY_ID = K.KEY_ID AND NO_KEY BETWEEN 1 AND 99) <> 99"),
              0);
    EXPECT_EQ(ScalarInt(conn, "SELECT count(*) FROM TBL_KEY_DETAIL"), 11 * 99);
    // All keys are unassigned: no product and key type 0.
    EXPECT_EQ(
        ScalarInt(conn, "SELECT count(*) FROM TBL_KEY_DETAIL WHERE PLU_NUM IS NOT NULL OR KEY_TYPE <> 0"), 0);
    // Nothing of a shop yet.
    EXPECT_EQ(ScalarInt(conn, "SELECT (SELECT count(*) FROM TBL_CONF) + (SELECT count(*) FROM TBL_LOG) + "
                              "(SELECT count(*) FROM TMP_LOG)"),
              0);
}

// Every format must have 13 positions, each with one letter from the SPR_CHAR alphabet and one
// digit. The pair K1 must come at position 13 and only there.
TEST_P(ShippedDatabase, BarcodeFormatsHoldValidPositionsEndingWithTheCheckDigit) {
    db::Statement st(conn, "SELECT * FROM TBL_BAR");
    int rows = 0;
    while (st.Next()) {
        ++rows;
        const int64_t num = st.Column("NUM").AsInt64();
        for (int p = 1; p <= 13; ++p) {
            // The columns are looked up by the names built in ExpectedTables, "1a" to "13b".
            const std::string letter = st.Column(std::to_string(p) + "a").AsText();
            const std::string digit = st.Column(std::to_string(p) + "b").AsText();
            ASSERT_EQ(letter.size(), 1u) << num << " position " << p;
            ASSERT_EQ(digit.size(), 1u) << num << " position " << p;
            EXPECT_NE(std::string("PTWCKZGN0").find(letter), std::string::npos) << num << " " << p;
            EXPECT_TRUE(digit[0] >= '0' && digit[0] <= '9') << num << " " << p;
            if (p == 13) {
                EXPECT_EQ(letter + digit, "K1") << num;
            } else {
                EXPECT_NE(letter, "K") << num << " " << p;
            }
        }
    }
    // One row each for formats 0..10.
    EXPECT_EQ(rows, 11);
}

TEST_P(ShippedDatabase, LabelFormatsHaveOneElementPerFieldPlacedInsideTheLabel) {
    // Each label must have an element for each of the 64 fields. With 11 labels and 704 rows in
    // all, no field appears twice and no element names an unknown field.
    EXPECT_EQ(ScalarInt(conn, "SELECT count(*) FROM TBL_LABEL L WHERE (SELECT count(DISTINCT D.NUM) FROM "
                              "TBL_LABEL_DETAIL D JOIN SPR_LABEL_NAME F ON F.NUM = D.NUM "
                              "WHERE D.LABEL_ID = L.LABEL_ID) <> 64"),
              0);
    EXPECT_EQ(ScalarInt(conn, "SELECT count(*) FROM TBL_LABEL_DETAIL"), 11 * 64);

    // Columns as read: 0 label NUM, 1 SIZE_ID, 2 field NUM, 3–6 X, Y, h, l, 7 PARAM, 8 PARAM_TEXT,
    // 9 PARAM_TYPE, 10 TEXT_WATCH, 11 TEXT_SCALE, 12 STATUS_ID. Columns 13–16 are the titles of
    // the font, frame, bar-code format and logo that PARAM would point to.
    db::Statement st(conn, R"(
SELECT L.NUM, L.SIZE_ID, D.NUM, D.X, D.Y, D.h, D.l, D.PARAM, D.PARAM_TEXT, F.PARAM_TYPE, D.TEXT_WATCH,
       D.TEXT_SCALE, D.STATUS_ID,
       (SELECT TITLE FROM SPR_FONT WHERE NUM = D.PARAM), (SELECT TITLE FROM SPR_FRAME WHERE NUM = D.PARAM),
       (SELECT TITLE FROM TBL_BAR WHERE NUM = D.PARAM AND NUM > 0),
       (SELECT TITLE FROM TBL_LOGO WHERE NUM = D.PARAM)
FROM TBL_LABEL L JOIN TBL_LABEL_DETAIL D ON D.LABEL_ID = L.LABEL_ID JOIN SPR_LABEL_NAME F ON F.NUM = D.NUM)");
    int placed = 0;
    while (st.Next()) {
        const int64_t label = st.Column(0).AsInt64(), size = st.Column(1).AsInt64(),
                      field = st.Column(2).AsInt64();
        int64_t x = st.Column(3).AsInt64(), y = st.Column(4).AsInt64(), h = st.Column(5).AsInt64(),
                l = st.Column(6).AsInt64();
        const db::Value param = st.Column(7);
        const int64_t type = st.Column(9).AsInt64();
        const std::string where = "label " + std::to_string(label) + " field " + std::to_string(field);
        // STATUS_ID must be 0 on every element.
        EXPECT_EQ(st.Column(12).AsInt64(), 0) << where;
        std::vector<std::pair<int, std::string>> lines;
        // Every element, placed or not, must hold a valid scale text whose display form equals its
        // watch text.
        ASSERT_TRUE(ParseScaleText(st.Column(11).AsBytes(), &lines)) << where;
        EXPECT_EQ(DisplayOf(lines), st.Column(10).AsText()) << where;
        // An all-zero position and size means the element is not placed. Such an element must have
        // no PARAM and is skipped by the remaining checks.
        if (x == 0 && y == 0 && h == 0 && l == 0) {
            EXPECT_TRUE(param.IsNull()) << where;
            continue;
        }
        // Counts placed elements, so the test cannot pass on labels with nothing placed.
        ++placed;
        // Sizes that the model fixes replace the stored ones.
        if (field == 15 || field == 47)
            l = 26;
        if (field == 16 || field == 48)
            l = 16, h = 8;
        if (field == 17 || field == 49)
            l = 9, h = 10;
        // Widths are bounded by 54 units. The height bound grows with SIZE_ID; for example, size 3
        // allows y + h up to 50.
        EXPECT_LE(x + l, 54) << where;
        EXPECT_LE(y + h, size * 10 + 20) << where;
        // A placed element must point at something.
        ASSERT_FALSE(param.IsNull()) << where;
        const std::string title = st.Column(8).AsText();
        // PARAM_TEXT must repeat the title of the row that PARAM points to, chosen by the field's
        // PARAM_TYPE.
        switch (type) {
        case 1:
        case 5:
            EXPECT_EQ(title, st.Column(13).AsText()) << where;
            EXPECT_FALSE(title.empty()) << where;
            break;
        case 2:
            EXPECT_EQ(title, st.Column(14).AsText()) << where;
            EXPECT_FALSE(title.empty()) << where;
            break;
        case 3:
            // The subquery only matches NUM > 0, so a placed bar code cannot name format 0.
            EXPECT_EQ(title, st.Column(15).AsText()) << where;
            EXPECT_FALSE(title.empty()) << where << " names no bar-code format";
            break;
        case 4:
            EXPECT_GT(param.AsInt64(), 0) << where;
            EXPECT_EQ(title, st.Column(16).AsText()) << where;
            break;
        case 0:
            EXPECT_TRUE(param.AsInt64() == -1 || param.AsInt64() == -2) << where;
            EXPECT_EQ(title, st.Column(16).AsText()) << where;
            break;
        }
        // Element sizes count in units of 8 dots, as the l * 8 and h * 8 comparisons show.
        if (type == 1) {
            // front() is valid because a successful parse always yields at least one line.
            EXPECT_FALSE(lines.front().second.empty()) << where << ": a placed text without text";
            // The preview marks a text red when it is wider than its element or has more lines
            // than fit: every shipped text fits in its element's font (cell width, height in dots).
            static const int cell[11][2] = {{8, 16},  {8, 16},  {8, 19},  {8, 22},  {12, 20}, {12, 24},
                                            {16, 32}, {16, 38}, {16, 44}, {24, 40}, {24, 48}};
            // Font numbers outside 1..10 fall back to row 1, so row 0 of the table is never read
            // here.
            const int64_t font = param.AsInt64() >= 1 && param.AsInt64() <= 10 ? param.AsInt64() : 1;
            for (const auto &line : lines)
                EXPECT_LE(int64_t(codepage::Utf8ToBytes(line.second).size()) * cell[font][0], l * 8) << where;
            // With the same font and h = 5, the element has 40 dots of height, which fits 2 lines.
            EXPECT_LE(int64_t(lines.size()) * cell[font][1], h * 8) << where;
        }
    }
    EXPECT_GT(placed, 0);
    // No two placed elements of one side overlap (lines apart), with the sizes the model fixes.
    EXPECT_EQ(ScalarInt(conn, R"(
WITH p AS (
  SELECT D.LABEL_ID AS lab, F.SIDE AS side, D.NUM AS f, D.X AS x, D.Y AS y,
         CASE WHEN D.NUM IN (15, 47) THEN 26 WHEN D.NUM IN (16, 48) THEN 16
              WHEN D.NUM IN (17, 49) THEN 9 ELSE D.l END AS w,
         CASE WHEN D.NUM IN (16, 48) THEN 8 WHEN D.NUM IN (17, 49) THEN 10 ELSE D.h END AS h
  FROM TBL_LABEL_DETAIL D JOIN SPR_LABEL_NAME F ON F.NUM = D.NUM
  WHERE D.X + D.Y + D.h + D.l > 0 AND F.PARAM_TYPE <> 2)
SELECT count(*) FROM p a JOIN p b ON a.lab = b.lab AND a.side = b.side AND a.f < b.f
WHERE a.x < b.x + b.w AND b.x < a.x + a.w AND a.y < b.y + b.h AND b.y < a.y + a.h)"),
              0);
    // The fixed format 0 places the four advertisement lines that the wizard edits.
    EXPECT_EQ(ScalarInt(conn,
                        "SELECT count(*) FROM TBL_LABEL L JOIN TBL_LABEL_DETAIL D ON D.LABEL_ID = L.LABEL_ID "
                        "JOIN SPR_LABEL_NAME F ON F.NUM = D.NUM WHERE L.NUM = 0 AND F.PARAM_TYPE = 1 "
                        "AND F.NUM_TEXT IN (9, 10, 19, 20) AND D.X + D.Y + D.h + D.l > 0"),
              4);
}

// Width, height and bits per dot of a stored BMP; false when it is not a whole one-bit BMP with a
// two-colour palette whose colour 1 is white.
bool MonoBitmapSize(const std::string &bmp, int *width, int *height) {
    // Reads n bytes at offset at as a little-endian unsigned number. For example, 3E 00 gives 62.
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | uint8_t(bmp[at + size_t(i)]);
        return v;
    };
    // The size check comes first, and every later read lies below byte 62, so no read goes past
    // the blob. These fields are the pixel data offset (62 = 14 + 40 header bytes + two 4-byte
    // palette entries) and 1 bit per pixel.
    if (bmp.size() < 62 || bmp.substr(0, 2) != "BM" || le(10, 4) != 62 || le(28, 2) != 1)
        return false;
    *width = int(le(18, 4));
    *height = int(le(22, 4));
    // Rows are padded to whole 32-bit words. For example, width 128 gives 16 bytes per row, and
    // width 72 gives 12.
    const size_t stride = size_t(*width + 31) / 32 * 4;
    // The header's file size and the computed size must both equal the blob length. Colour 0 must
    // be four zero bytes, and the first byte of colour 1 must be 255.
    return le(2, 4) == bmp.size() && bmp.size() == 62 + stride * size_t(*height) && uint8_t(bmp[58]) == 255 &&
           le(54, 4) == 0;
}

TEST_P(ShippedDatabase, PicturesAreMonochromeBitmapsOfTheirSizes) {
    db::Statement st(conn, "SELECT NUM, LOGO FROM TBL_LOGO ORDER BY NUM");
    while (st.Next()) {
        const int64_t num = st.Column(0).AsInt64();
        const db::Value logo = st.Column(1);
        // Only the reference ships pictures for positive logo numbers. The default keeps just the
        // negative ones.
        if (num > 0 && !IsReference()) {
            EXPECT_TRUE(logo.IsNull()) << num;
            continue;
        }
        int w = 0, h = 0;
        ASSERT_TRUE(MonoBitmapSize(logo.AsBytes(), &w, &h)) << num;
        if (num > 0) {
            EXPECT_EQ(w, 128) << num;
            EXPECT_EQ(h, 64) << num;
            // 62 + 16 × 64 = 1086 bytes.
            EXPECT_EQ(logo.AsBytes().size(), 1086u) << num;
        } else {
            EXPECT_EQ(w, 72) << num;
            EXPECT_EQ(h, 80) << num;
        }
    }
}

// Test names take the first four characters of the file name, "Data" and "Defa", since a parameter
// name may not contain the dot.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedDatabase, ::testing::Values("Data.mdb", "Default.mdb"),
                         [](const auto &info) { return std::string(info.param).substr(0, 4); });

// Tests that hold only for the reference database, Data.mdb, with its settings and standard
// product.
class ReferenceDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        db::Status s = conn.Open(testsupport::ShippedPath("Data.mdb"), testsupport::kPassword);
        ASSERT_TRUE(s.ok()) << s.message();
    }
    db::Connection conn;
};

TEST_F(ReferenceDatabase, HoldsEverySettingsKeyWithAValueOfItsType) {
    // The 21 keys the program loads, in their order, then the splitter states.
    const std::vector<std::pair<std::string, bool>> keys = {
        {"COMbaud", true},      {"COMparity", false},   {"COMdatabits", true}, {"LANudp", true},
        {"SEARCHdelay", true},  {"BASEfile", false},    {"IMPORTpath", false}, {"DBFcharset", true},
        {"PRICEdecimal", true}, {"SHOWprogress", true}, {"LANGnum", true},     {"BASEver", false},
        {"PLUinsert", true},    {"BASEtype", true},     {"SHOWpic", false},    {"HELPRVfile", false},
        {"HELPSRfile", false},  {"HELPdefault", true},  {"FONTdefault", true}, {"LOGclear", true},
        {"LANGname", false},    {"splPLU", true},       {"splPLUCard", true},  {"splKeyDetailCard", true},
        {"splStdLabel", true},  {"splLabelSR", true},   {"splLabelRV", true},  {"splLabelDetail", true}};
    std::vector<std::string> stored;
    db::Statement all(conn, "SELECT TITLE FROM SYS_SYSTEM ORDER BY SISTEM_ID");
    while (all.Next())
        stored.push_back(all.Column(0).AsText());
    // Together with the check on each position, this requires exactly these keys in this SISTEM_ID
    // order, with no extras.
    ASSERT_EQ(stored.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(stored[i], keys[i].first);
        // A fresh statement is prepared for each key, with the title bound as a parameter. The
        // result of Bind is not checked.
        db::Statement st(conn, "SELECT VALUE, COMMENT FROM SYS_SYSTEM WHERE TITLE = :t");
        (void)st.Bind("t", keys[i].first);
        ASSERT_TRUE(st.Next()) << keys[i].first;
        EXPECT_FALSE(st.Column(1).AsText().empty()) << keys[i].first << " has no comment";
        if (keys[i].second) {
            EXPECT_TRUE(st.Column(0).ToInt64().has_value()) << keys[i].first << " is not a whole number";
        }
    }
    // Fixed values of part of the keys. The others are only checked for type and comment above.
    const std::map<std::string, std::string> values = {
        {"COMbaud", "9600"},    {"COMparity", "N"}, {"COMdatabits", "8"},    {"LOGclear", "1"},
        {"BASEver", "3.0.0.1"}, {"BASEtype", "1"},  {"LANGname", "Русский"}, {"SHOWpic", "Classic"},
        {"LANGnum", "1"},       {"PLUinsert", "1"}};
    for (const auto &[key, value] : values)
        EXPECT_EQ(ScalarText(conn, "SELECT VALUE FROM SYS_SYSTEM WHERE TITLE = '" + key + "'"), value) << key;
}

TEST_F(ReferenceDatabase, HoldsTheStandardProductWithMatchingTexts) {
    // The table must hold exactly one row, checked by the first Next here and by the final Next.
    db::Statement st(conn, "SELECT * FROM TBL_PLU");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.Column("PLU_NUM").AsInt64(), 0);
    // Each of the three text kinds must have a scale form that parses, a watch form equal to its
    // display, and a non-empty first line.
    for (const char *kind : {"PLU_NAME", "PLU_CONT", "ADVERT"}) {
        std::vector<std::pair<int, std::string>> lines;
        ASSERT_TRUE(ParseScaleText(st.Column(std::string(kind) + "_SCALE").AsBytes(), &lines)) << kind;
        EXPECT_EQ(DisplayOf(lines), st.Column(std::string(kind) + "_WATCH").AsText()) << kind;
        EXPECT_FALSE(lines.front().second.empty()) << kind;
    }
    EXPECT_EQ(st.Column("SERT_CODE").AsText(), "АЯ45");
    // The product's label and bar-code format numbers must refer to existing rows. The integer
    // value is read as text to build the query.
    EXPECT_GT(
        ScalarInt(conn, "SELECT count(*) FROM TBL_LABEL WHERE NUM = " + st.Column("LABEL_FMT").AsText()), 0);
    EXPECT_GT(ScalarInt(conn, "SELECT count(*) FROM TBL_BAR WHERE NUM = " + st.Column("BAR_FMT").AsText()),
              0);
    EXPECT_FALSE(st.Next()) << "one standard product only";
}

// Besides having no products, the default database keeps only the two keys that identify it,
// listed here in name order.
TEST(DefaultDatabase, HasNoProductsAndNoSettingsButItsVersion) {
    db::Connection conn;
    ASSERT_TRUE(conn.Open(testsupport::ShippedPath("Default.mdb"), testsupport::kPassword).ok());
    EXPECT_EQ(ScalarInt(conn, "SELECT count(*) FROM TBL_PLU"), 0);
    EXPECT_EQ(
        ScalarText(conn, "SELECT group_concat(TITLE) FROM (SELECT TITLE FROM SYS_SYSTEM ORDER BY TITLE)"),
        "BASEtype,BASEver");
}

TEST(ShippedFiles, NeedThePassword) {
    db::Connection conn;
    // A wrong password must be reported with its own error code, not as a generic failure.
    EXPECT_EQ(conn.Open(testsupport::ShippedPath("Data.mdb"), "wrong").code(), db::ErrorCode::WrongPassword);
}

} // namespace
