// The shared queries and statements of the data module, run on a private copy of a shipped database.
#include "core/unitScaleAddress.h"
#include "core/unitSharedQueries.h"
#include "support/userbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace core;
using testsupport::Rows;
using testsupport::ScalarInt;
using testsupport::ScalarText;

// Three bytes that include zero bytes, so the length is given; a plain literal would end the
// string at its first zero. Elements made with it are checked later against the blob X'00000D'.
const std::string kEmptyScale("\x00\x00\x0D", 3);

// Every test works on its own copy of the shipped Default.mdb in a temporary folder. dir is
// declared before conn, so conn is destroyed first and the database is closed before its folder
// goes away.
class Queries : public ::testing::Test {
protected:
    // A failure here is fatal for the test, so when it happens in SetUp the test body is skipped.
    void OpenCopy(const std::string &shipped) {
        db::Status s = testsupport::OpenShippedCopy(shipped, dir.Path(shipped), conn);
        ASSERT_TRUE(s.ok()) << s.message();
    }
    void SetUp() override { OpenCopy("Default.mdb"); }
    // Prints the status message when s is not ok. As an ASSERT inside a helper it ends only the
    // helper, and the test goes on to its next step.
    void Ok(const db::Status &s) { ASSERT_TRUE(s.ok()) << s.message(); }
    int64_t Int(const std::string &sql) { return ScalarInt(conn, sql); }
    std::string Text(const std::string &sql) { return ScalarText(conn, sql); }
    // The watched name is the given name, a space and the number, so AddProduct(7, "Сыр") gives
    // "Сыр 7". All three scale-side texts get kEmptyScale.
    void AddProduct(int num, const std::string &name = "Товар") {
        PluValues p;
        p.pluNum = num;
        p.pluNameWatch = name + " " + std::to_string(num);
        p.pluNameScale = kEmptyScale;
        p.pluContScale = p.advertScale = kEmptyScale;
        Ok(cmdInsertPLU(conn, p));
    }

    testsupport::TempDir dir;
    db::Connection conn;
};

TEST_F(Queries, SettingsAreReadAndWrittenByKeyAndNeverInserted) {
    db::Statement st = qrySysSystem(conn, "basever"); // keys compare without regard to case
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.Column("VALUE").AsText(), "3.0.0.1");
    EXPECT_EQ(st.Column("TITLE").AsText(), "BASEver");

    Ok(cmdSetSystem(conn, "BASEtype", "7"));
    EXPECT_EQ(conn.Changes(), 1);
    EXPECT_EQ(Text("SELECT VALUE FROM SYS_SYSTEM WHERE TITLE = 'BASEtype'"), "7");
    // Changes() counts the rows of the last statement: one for a known key, none for an unknown
    // one. The count of settings stays at 2, so no row is ever inserted.
    Ok(cmdSetSystem(conn, "NoSuchKey", "x"));
    EXPECT_EQ(conn.Changes(), 0);
    EXPECT_EQ(Int("SELECT count(*) FROM SYS_SYSTEM"), 2);
    // A value with quotes is data, never SQL.
    Ok(cmdSetSystem(conn, "BASEver", "x'); DELETE FROM SYS_SYSTEM; --"));
    EXPECT_EQ(Text("SELECT VALUE FROM SYS_SYSTEM WHERE TITLE = 'BASEver'"),
              "x'); DELETE FROM SYS_SYSTEM; --");
    EXPECT_EQ(Rows(qrySysSystem(conn, "NoSuchKey")), "");
}

// The row holds the default format's id, number, title and size id, then the bar format's title
// and the PARAM of the field asked for, all joined by '|'.
TEST_F(Queries, LabelLookUps) {
    EXPECT_EQ(Rows(qryGetDefLabel(conn, 15)), Text("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 1") +
                                                  "|1|Стандартная 58x40|2|Весовой PP TTTTT WWWWW K|1");
    // A field the default format does not have gives the format with an empty parameter.
    EXPECT_EQ(Rows(qryGetDefLabel(conn, 999)),
              Text("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 1") + "|1|Стандартная 58x40|2|null|null");
    // With no format marked default, the query has no row.
    Ok(conn.Exec("UPDATE TBL_LABEL SET DEF = 0"));
    EXPECT_EQ(Rows(qryGetDefLabel(conn, 15)), "");

    const std::string id0 = Text("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 0");
    EXPECT_EQ(Rows(qryGetLabelByNum(conn, 0)), id0 + "|Стандартная 58x40|2");
    EXPECT_EQ(Rows(qryGetLabelByNum(conn, 77)), "");
    // Format 0's size id is 2, as its row above shows.
    EXPECT_EQ(Rows(qryGetPreLabelSizeByID(conn, std::stoll(id0))), "2");

    // Here the label database also serves as its own reference catalogue.
    PreLabelDetail detail = qryGetPreLabelDetail(conn, conn, std::stoll(id0));
    ASSERT_EQ(detail.ColumnCount(), 20);
    EXPECT_EQ(detail.ColumnName(14), "_SHORT_NAME");
    EXPECT_EQ(detail.ColumnName(18), "SIDE");
    EXPECT_EQ(detail.ColumnName(19), "SHORT_NAME");
    // rows and last check that the 64 fields come once each, in rising number order.
    int rows = 0, last = 0;
    while (detail.Next()) {
        ++rows;
        const int num = int(detail.Column("NUM").AsInt64());
        EXPECT_GT(num, last); // NUM_PRINT follows the field numbers
        last = num;
        if (num == 1) {
            EXPECT_EQ(detail.Column("_SHORT_NAME").AsText(), "НАИМЕНОВАНИЕ ТОВАРА");
        }
        // Fields 1 to 32 belong to side 1 and 33 to 64 to side 2.
        EXPECT_EQ(detail.Column("SIDE").AsInt64(), num <= 32 ? 1 : 2);
    }
    EXPECT_TRUE(detail.status().ok()) << detail.status().message();
    EXPECT_EQ(rows, 64);

    db::Statement names = qryGetDataLabelName(conn);
    ASSERT_TRUE(names.Next());
    EXPECT_EQ(names.Column("NUM").AsInt64(), 1);
    EXPECT_EQ(names.Column("NAME").AsText(), "Наименование товара");
}

TEST_F(Queries, PlaceholdersComeFromTheReferenceCatalogue) {
    db::Connection reference;
    Ok(testsupport::OpenShippedCopy("Data.mdb", dir.Path("Data.mdb"), reference));
    // The reference copy gets a changed short name for field 1 and loses field 4, while the label
    // database renames its own field 4.
    Ok(reference.Exec("UPDATE SPR_LABEL_NAME SET SHORT_NAME = 'NAME' WHERE NUM = 1"));
    Ok(reference.Exec("DELETE FROM SPR_LABEL_NAME WHERE NUM = 4"));
    Ok(conn.Exec("UPDATE SPR_LABEL_NAME SET SHORT_NAME = 'own 4' WHERE NUM = 4"));
    PreLabelDetail detail = qryGetPreLabelDetail(
        conn, reference, std::stoll(Text("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 1")));
    std::map<int64_t, std::string> names;
    while (detail.Next()) {
        // Column lookup ignores case: the column is named SHORT_NAME.
        names[detail.Column("NUM").AsInt64()] = detail.Column("short_name").AsText();
        EXPECT_EQ(detail.ShortName(), names[detail.Column("NUM").AsInt64()]);
    }
    Ok(detail.status());
    EXPECT_EQ(names[1], "NAME");  // the reference database's, not the label database's
    EXPECT_EQ(names[4], "own 4"); // missing from the reference catalogue: the label database's own
    EXPECT_EQ(names[5], Text("SELECT SHORT_NAME FROM SPR_LABEL_NAME WHERE NUM = 5"));

    // A reference database that cannot be read is the query's failure.
    Ok(reference.Exec("DROP TABLE SPR_LABEL_NAME"));
    // Next gives false at once, and the failure is kept in status().
    PreLabelDetail broken = qryGetPreLabelDetail(conn, reference, 1);
    EXPECT_FALSE(broken.Next());
    EXPECT_FALSE(broken.status().ok());
}

TEST_F(Queries, LabelTextsAreFoundAndSetByTextNumber) {
    // Text 9 of format 0 is a single row, with field number 26.
    db::Statement st = qryGetLabelDetailText(conn, 0, 9);
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.Column("TEXT_WATCH").AsText(), "Спасибо за покупку!");
    EXPECT_EQ(st.Column("NUM").AsInt64(), 26);
    EXPECT_FALSE(st.Next());
    // Format 0's texts go from 1 to 20, so 21 has no row.
    EXPECT_EQ(Rows(qryGetLabelDetailText(conn, 0, 21)), "");

    const std::string bytes("\x03\x02\xC0\xC1\x0D", 5); // font 3, "АБ"
    // Sets format 0's text 19. The scale bytes are stored as a blob, with the watched text beside
    // them.
    Ok(cmdCopyLabelText(conn, 0, 19, bytes, "АБ"));
    EXPECT_EQ(conn.Changes(), 1);
    db::Statement back = qryGetLabelDetailText(conn, 0, 19);
    ASSERT_TRUE(back.Next());
    EXPECT_EQ(back.Column("TEXT_SCALE").AsBytes(), bytes);
    EXPECT_EQ(back.Column("TEXT_SCALE").type(), db::ValueType::Blob);
    EXPECT_EQ(back.Column("TEXT_WATCH").AsText(), "АБ");
    // Format 1 keeps its own text 19.
    db::Statement other = qryGetLabelDetailText(conn, 1, 19);
    ASSERT_TRUE(other.Next());
    EXPECT_EQ(other.Column("TEXT_WATCH").AsText(), "Спасибо за покупку!");
}

TEST_F(Queries, ElementPlacementBySlotOrByField) {
    // Field 5 (weight) sits in slot 8; slot numbers come from the catalogue.
    const int slot = int(Int("SELECT NUM_SCALE FROM SPR_LABEL_NAME WHERE NUM = 5"));
    // place gives X, Y, h, l, PARAM (NULL when null) and STATUS_ID of one field of one format,
    // joined by commas.
    const auto place = [&](int label, int field) {
        return Text("SELECT X || ',' || Y || ',' || h || ',' || l || ',' || ifnull(PARAM, 'NULL') || ',' || "
                    "STATUS_ID FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L USING (LABEL_ID) WHERE L.NUM = " +
                    std::to_string(label) + " AND D.NUM = " + std::to_string(field));
    };
    const std::string before0 = place(0, 5);
    // Writes by slot: only format 1's field 5 changes, and format 0's copy keeps its values.
    Ok(cmdTransLabelDetail(conn, 1, slot, {1, 2, 3, 4, 255, 6}));
    EXPECT_EQ(conn.Changes(), 1);
    EXPECT_EQ(place(1, 5), "1,2,3,4,255,6");
    EXPECT_EQ(place(0, 5), before0);
    Ok(cmdTransLabelDetail(conn, 1, 70, {1, 2, 3, 4, 5, 6})); // a slot no field uses
    EXPECT_EQ(conn.Changes(), 0);

    // cmdCopyLabelDetail addresses the field number directly. -1 is stored as given, and
    // std::nullopt makes PARAM NULL.
    Ok(cmdCopyLabelDetail(conn, 2, 17, {7, 8, 9, 10, -1, 0}));
    EXPECT_EQ(place(2, 17), "7,8,9,10,-1,0");
    Ok(cmdCopyLabelDetail(conn, 2, 17, {0, 0, 0, 0, std::nullopt, 0}));
    EXPECT_EQ(place(2, 17), "0,0,0,0,NULL,0");
}

TEST_F(Queries, AddLabelDetailGivesANewFormatOneUnplacedElementPerField) {
    // A new format made straight in TBL_LABEL has no elements until cmdAddLabelDetail adds them.
    Ok(conn.Exec("INSERT INTO TBL_LABEL (NUM, TITLE, SIZE_ID, DEF) VALUES (11, 'Новая', 7, 0)"));
    const int64_t id = conn.LastInsertId();
    Ok(cmdAddLabelDetail(conn, id, kEmptyScale));
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + std::to_string(id)), 64);
    // Every one of the 64 is unplaced, with empty watched text and kEmptyScale as its scale text.
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + std::to_string(id) +
                  " AND X = 0 AND Y = 0 AND h = 0 AND l = 0 AND PARAM IS NULL AND STATUS_ID = 0 AND "
                  "TEXT_WATCH = '' AND TEXT_SCALE = X'00000D'"),
              64);
}

TEST_F(Queries, CopyLabelSetsOneFormatByNumber) {
    // Updates format number 2 in place. Number 99 has no row, so nothing changes and nothing is
    // inserted.
    Ok(cmdCopyLabel(conn, 2, "Копия", 3, 1));
    EXPECT_EQ(conn.Changes(), 1);
    EXPECT_EQ(Text("SELECT TITLE || '|' || SIZE_ID || '|' || DEF FROM TBL_LABEL WHERE NUM = 2"), "Копия|3|1");
    Ok(cmdCopyLabel(conn, 99, "Нет", 3, 1));
    EXPECT_EQ(conn.Changes(), 0);
}

TEST_F(Queries, ClearingEverythingLeavesNumberZeroAndTheMarkRows) {
    // Gives logo 2, layout 0 and layout 3 content first, so the clearing can be seen to spare
    // number 0 and to reset the others.
    Ok(cmdCopyLogo(conn, 2, "Логотип", std::string("BMdata")));
    Ok(cmdCopyKeyDetail(conn, 0, 1, 5, 2));
    Ok(cmdCopyKeyDetail(conn, 3, 1, 5, 2));
    // Snapshots of format 0's elements, bar format 0 and the logos with negative numbers, compared
    // after the clearing.
    const std::string zeroLabel = Text("SELECT group_concat(X || Y || h || l || ifnull(PARAM, '-') || "
                                       "hex(TEXT_SCALE) || ifnull(TEXT_WATCH, '-')) FROM TBL_LABEL_DETAIL D "
                                       "JOIN TBL_LABEL L USING (LABEL_ID) WHERE L.NUM = 0");
    const std::string zeroBar = Rows(qryTransBar(conn, 0));
    const std::string marks = Text("SELECT group_concat(TITLE || length(LOGO)) FROM TBL_LOGO WHERE NUM < 0");

    // Each cleared title is the given prefix, a space and the row's number. For example, the
    // prefix "Пустой №" on bar 5 gives "Пустой № 5".
    Ok(cmdClearAllLabelDetail(conn, kEmptyScale));
    Ok(cmdClearAllBar(conn, "Пустой №"));
    Ok(cmdClearAllLogo(conn, "Пустой №"));
    Ok(cmdClearAllLabel(conn, "Пустая №"));
    Ok(cmdClearAllKey(conn, "Пустая №"));
    Ok(cmdClearAllKeyDetail(conn));

    EXPECT_EQ(Text("SELECT group_concat(X || Y || h || l || ifnull(PARAM, '-') || hex(TEXT_SCALE) || "
                   "ifnull(TEXT_WATCH, '-')) FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L USING (LABEL_ID) "
                   "WHERE L.NUM = 0"),
              zeroLabel);
    // Cleared elements have NULL watched text, unlike the empty text that cmdAddLabelDetail gives.
    EXPECT_EQ(
        Int("SELECT count(*) FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L USING (LABEL_ID) WHERE L.NUM > 0 AND "
            "NOT (X = 0 AND Y = 0 AND h = 0 AND l = 0 AND PARAM IS NULL AND STATUS_ID = 0 AND "
            "TEXT_SCALE = X'00000D' AND TEXT_WATCH IS NULL)"),
        0);
    EXPECT_EQ(Rows(qryTransBar(conn, 0)), zeroBar);
    EXPECT_EQ(Rows(qryTransBar(conn, 5)), "5|P2|P1|T5|T4|T3|T2|T1|W5|W4|W3|W2|W1|K1");
    EXPECT_EQ(Text("SELECT TITLE FROM TBL_BAR WHERE NUM = 5"), "Пустой № 5");
    EXPECT_EQ(Text("SELECT TITLE || '|' || ifnull(LOGO, 'NULL') FROM TBL_LOGO WHERE NUM = 2"),
              "Пустой № 2|NULL");
    EXPECT_EQ(Text("SELECT group_concat(TITLE || length(LOGO)) FROM TBL_LOGO WHERE NUM < 0"), marks);
    // A cleared format also gets size id 7 and is no longer the default.
    EXPECT_EQ(Text("SELECT TITLE || '|' || SIZE_ID || '|' || DEF FROM TBL_LABEL WHERE NUM = 1"),
              "Пустая № 1|7|0");
    EXPECT_EQ(Text("SELECT TITLE || '|' || SIZE_ID FROM TBL_LABEL WHERE NUM = 0"), "Стандартная 58x40|2");
    EXPECT_EQ(Text("SELECT TITLE FROM TBL_KEY WHERE NUM = 10"), "Пустая № 10");
    EXPECT_EQ(Text("SELECT TITLE FROM TBL_KEY WHERE NUM = 0"), "Стандартная клавиатура");
    // Layout 0 keeps key 1's product 5 and type 2, while layout 3's key 1 is reset to no product
    // and type 0.
    EXPECT_EQ(Rows(qryTransKeyDetail(conn, 0)).substr(0, 5), "1|5|2");
    EXPECT_EQ(Rows(qryTransKeyDetail(conn, 3)).substr(0, 8), "1|null|0");
}

TEST_F(Queries, CopyBarAlwaysEndsWithTheCheckDigit) {
    // Position 13 is first set to other values, to show that cmdCopyBar writes its own there.
    Ok(conn.Exec("UPDATE TBL_BAR SET \"13a\" = 'Z', \"13b\" = '9' WHERE NUM = 4"));
    BarPositions positions;
    const std::string pattern = "0200T5T4T3T2T1C5C4C3C2C1";
    // Each of the 12 positions takes two letters of pattern: position 0 gets "0" and "2", and
    // position 2 gets "T" and "5".
    for (size_t p = 0; p < 12; ++p)
        positions[p] = {pattern.substr(2 * p, 1), pattern.substr(2 * p + 1, 1)};
    Ok(cmdCopyBar(conn, 4, "Штучный", positions));
    EXPECT_EQ(conn.Changes(), 1);
    // qryTransBar joins each position's two columns, so the row reads 02, 00, T5 and so on, with
    // position 13 always K1.
    EXPECT_EQ(Rows(qryTransBar(conn, 4)), "4|02|00|T5|T4|T3|T2|T1|C5|C4|C3|C2|C1|K1");
    EXPECT_EQ(Text("SELECT TITLE FROM TBL_BAR WHERE NUM = 4"), "Штучный");
    // A position with an empty column comes out as NULL (the writer pads it with blanks).
    Ok(conn.Exec("UPDATE TBL_BAR SET \"2b\" = NULL WHERE NUM = 4"));
    EXPECT_EQ(Rows(qryTransBar(conn, 4)), "4|02|null|T5|T4|T3|T2|T1|C5|C4|C3|C2|C1|K1");
    EXPECT_EQ(Rows(qryTransBar(conn, 42)), "");

    db::Statement bar = qryGetBar(conn, 4);
    ASSERT_TRUE(bar.Next());
    // qryGetBar gives the columns apart: 1a is "0" and 13b is "1".
    EXPECT_EQ(bar.Column("1a").AsText(), "0");
    EXPECT_EQ(bar.Column("13b").AsText(), "1");
    EXPECT_EQ(Rows(qryGetSRBar(conn)),
              Text("SELECT BAR_ID FROM TBL_BAR WHERE NUM = 0") + "|Весовой PP TTTTT WWWWW K");
}

TEST_F(Queries, CopyLogoStoresThePictureOrNothing) {
    // A zero byte and a 0xFF byte inside the picture check that it is stored as raw bytes.
    const std::string picture("BM\x00\x01\xFF", 5);
    Ok(cmdCopyLogo(conn, 3, "Мой", picture));
    db::Statement st = qryTransLogo(conn, 3);
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.Column("LOGO").AsBytes(), picture);
    EXPECT_EQ(st.Column("TITLE").AsText(), "Мой");
    Ok(cmdCopyLogo(conn, 3, "Пустой", std::nullopt));
    // Taking the text from the first '|' on drops the row id at the start.
    EXPECT_EQ(Rows(qryGetLogo(conn, 3)).substr(Rows(qryGetLogo(conn, 3)).find('|')), "|3|Пустой|null");
}

TEST_F(Queries, KeysAreSetPerLayoutAndKeyNumber) {
    // Single and double quotes in a title are stored as given.
    Ok(cmdCopyKey(conn, 2, "O'Brien \"сеть\""));
    EXPECT_EQ(Text("SELECT TITLE FROM TBL_KEY WHERE NUM = 2"), "O'Brien \"сеть\"");
    Ok(cmdCopyKeyDetail(conn, 1, 5, 42, 3));
    EXPECT_EQ(conn.Changes(), 1);
    // Across all layouts, exactly one key has a product after the change.
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_KEY_DETAIL WHERE PLU_NUM IS NOT NULL"), 1);
    db::Statement keys = qryTransKeyDetail(conn, 1);
    int n = 0;
    while (keys.Next()) {
        ++n;
        // Keys come in number order, 1 to 99, and key 5 carries what was set.
        EXPECT_EQ(keys.Column("NO_KEY").AsInt64(), n);
        if (n == 5) {
            EXPECT_EQ(keys.Column("PLU_NUM").AsInt64(), 42);
            EXPECT_EQ(keys.Column("KEY_TYPE").AsInt64(), 3);
        }
    }
    EXPECT_EQ(n, 99);
    // std::nullopt clears the key's product.
    Ok(cmdCopyKeyDetail(conn, 1, 5, std::nullopt, 0));
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_KEY_DETAIL WHERE PLU_NUM IS NOT NULL"), 0);
    Ok(cmdCopyKeyDetail(conn, 1, 100, 1, 0)); // no such key
    EXPECT_EQ(conn.Changes(), 0);
}

TEST_F(Queries, InsertedProductReadsBackColumnForColumn) {
    PluValues p;
    p.pluNum = 17;
    p.pluStat = 1;
    p.labelFmt = 2;
    p.barFmt = std::nullopt;
    p.barPr = 22;
    p.pluPrice = 12345;
    p.packWeig = 15;
    p.mainGroup = 65535;
    p.datSale = db::DateTime{2024, 3, 5, 14, 7, 9};
    p.sertCode = "АЯ45";
    p.uptimeDay = 2;
    p.uptimeHour = 3;
    p.uptimeMin = 4;
    p.uptime = "2 дн. 3 ч. 4 мин.";
    p.codeNum = 777;
    p.oneCCode = "00-123";
    p.pluNameWatch = "Сыр";
    p.pluNameScale = std::string("\x01\x03\xD1\xFB\xF0\x0D", 6);
    p.pluContWatch = "";
    p.pluContScale = kEmptyScale;
    p.advertWatch = "Реклама";
    p.advertScale = std::string("\x00\x01\x98\x0D", 4); // 0x98 survives as a byte
    Ok(cmdInsertPLU(conn, p));
    const int64_t id = conn.LastInsertId();

    db::Statement st = qryGetPLU(conn, id);
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.Column("PLU_NUM").AsInt64(), 17);
    EXPECT_EQ(st.Column("PLU_STAT").AsInt64(), 1);
    EXPECT_EQ(st.Column("LABEL_FMT").AsInt64(), 2);
    EXPECT_TRUE(st.Column("BAR_FMT").IsNull());
    EXPECT_EQ(st.Column("BAR_PR").AsInt64(), 22);
    EXPECT_EQ(st.Column("PLU_PRICE").AsInt64(), 12345);
    EXPECT_EQ(st.Column("PACK_WEIG").AsInt64(), 15);
    EXPECT_EQ(st.Column("MAIN_GROUP").AsInt64(), 65535);
    // The date reads back as text in the form YYYY-MM-DD HH:MM:SS.
    EXPECT_EQ(st.Column("DAT_SALE").AsText(), "2024-03-05 14:07:09");
    EXPECT_EQ(st.Column("SERT_CODE").AsText(), "АЯ45");
    // Day, hour and minute read back as 2, 3 and 4: 2 x 10000 + 3 x 100 + 4 = 20304.
    EXPECT_EQ(st.Column("UPTIMEDAY").AsInt64() * 10000 + st.Column("UPTIMEHOUR").AsInt64() * 100 +
                  st.Column("UPTIMEMIN").AsInt64(),
              20304);
    EXPECT_EQ(st.Column("UPTIME").AsText(), "2 дн. 3 ч. 4 мин.");
    EXPECT_EQ(st.Column("CODE_NUM").AsInt64(), 777);
    EXPECT_EQ(st.Column("1C_CODE").AsText(), "00-123");
    EXPECT_EQ(st.Column("PLU_NAME_WATCH").AsText(), "Сыр");
    EXPECT_EQ(st.Column("PLU_NAME_SCALE").AsBytes(), p.pluNameScale);
    EXPECT_EQ(st.Column("PLU_CONT_SCALE").AsBytes(), kEmptyScale);
    EXPECT_EQ(st.Column("ADVERT_SCALE").AsBytes(), p.advertScale);
    EXPECT_EQ(st.Column("ADVERT_WATCH").AsText(), "Реклама");

    // Optionals that are reset go in as NULL.
    p.oneCCode.reset();
    p.datSale.reset();
    p.pluNum = 18;
    Ok(cmdInsertPLU(conn, p));
    db::Statement pre = qryGetPrePLU(conn, conn.LastInsertId());
    ASSERT_TRUE(pre.Next());
    EXPECT_TRUE(pre.Column("1C_CODE").IsNull());
    EXPECT_TRUE(pre.Column("DAT_SALE").IsNull());

    // Looks up by product number, while qryGetPLU takes the row id.
    EXPECT_EQ(Rows(qryGetPLUNameByNum(conn, 17)), "Сыр");
    EXPECT_EQ(Rows(qryGetPLUNameByNum(conn, 99)), "");
    db::Statement trans = qryTransPLU(conn);
    std::vector<int64_t> order;
    while (trans.Next())
        order.push_back(trans.Column("PLU_NUM").AsInt64());
    EXPECT_EQ(order, (std::vector<int64_t>{17, 18}));
}

TEST_F(Queries, ProductNumbering) {
    // The shipped Default.mdb has no product, so the largest number is NULL.
    EXPECT_EQ(Rows(qryFindMaxPLUNum(conn)), "null");
    struct Case {
        std::vector<int> numbers;
        std::string firstFree;
    };
    // Each case lists product numbers and the lowest free number from 1 up: {1, 2, 3, 7} gives 4
    // and {5} gives 1. With no products, or only product 0, the query has no row. The order of
    // adding does not matter, as {3, 1, 2} shows.
    const std::vector<Case> cases = {
        {{1, 2, 3, 7}, "4"}, {{2, 3}, "1"}, {{5}, "1"}, {{}, ""}, {{0}, ""}, {{1}, "2"}, {{3, 1, 2}, "4"},
    };
    for (const auto &c : cases) {
        Ok(cmdDeleteAllPLU(conn));
        for (int n : c.numbers)
            AddProduct(n);
        EXPECT_EQ(Rows(qryFindMinNullPLU(conn)), c.firstFree) << ::testing::PrintToString(c.numbers);
    }
    Ok(cmdDeleteAllPLU(conn));
    AddProduct(3);
    AddProduct(9);
    AddProduct(0);
    EXPECT_EQ(Rows(qryFindMaxPLUNum(conn)), "9");
}

TEST_F(Queries, DeletingOneProductNeverDeletesTheOthers) {
    AddProduct(1);
    AddProduct(2);
    // cmdDeletePLU takes the row id, not the product number.
    const int64_t second = conn.LastInsertId();
    AddProduct(3);
    Ok(cmdDeletePLU(conn, second));
    EXPECT_EQ(conn.Changes(), 1);
    EXPECT_EQ(Text("SELECT group_concat(PLU_NUM) FROM (SELECT PLU_NUM FROM TBL_PLU ORDER BY PLU_NUM)"),
              "1,3");
    // An id that is gone, 0 and -1 delete nothing and still succeed.
    Ok(cmdDeletePLU(conn, second)); // already gone
    Ok(cmdDeletePLU(conn, 0));
    Ok(cmdDeletePLU(conn, -1));
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_PLU"), 2);
    Ok(cmdDeleteAllPLU(conn));
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_PLU"), 0);
}

TEST_F(Queries, DataFileQueriesFollowTheCatalogue) {
    // Format 1's elements come ordered by slot, one row for each of 64 distinct slots.
    db::Statement detail = qryTransLabelDetail(conn, 1);
    std::vector<int64_t> slots;
    while (detail.Next()) {
        slots.push_back(detail.Column("NUM_SCALE").AsInt64());
        if (slots.back() == 18) { // field 15, the bar code of the standard label
            EXPECT_EQ(detail.Column("PARAM").AsInt64(), 1);
            EXPECT_EQ(detail.Column("l").AsInt64(), 26);
        }
    }
    ASSERT_EQ(slots.size(), 64u);
    EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end()));
    EXPECT_EQ(std::set<int64_t>(slots.begin(), slots.end()).size(), 64u);
    EXPECT_EQ(Rows(qryTransLabelDetail(conn, 42)), "");

    // Format 0 has texts 1 to 20, each with its scale text stored as a blob.
    db::Statement texts = qryTransLabelText(conn, 0);
    std::set<int64_t> numbers;
    while (texts.Next()) {
        numbers.insert(texts.Column("NUM_TEXT").AsInt64());
        EXPECT_EQ(texts.Column("TEXT_SCALE").type(), db::ValueType::Blob);
    }
    EXPECT_EQ(numbers.size(), 20u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 20);

    EXPECT_EQ(Rows(qryTransBar(conn, 1)), "1|P2|P1|T5|T4|T3|T2|T1|W5|W4|W3|W2|W1|K1");
    db::Statement bar = qryTransBar(conn, 1);
    // The product number comes first, then 13 positions, the last named "13".
    ASSERT_EQ(bar.ColumnCount(), 14);
    EXPECT_EQ(bar.ColumnName(13), "13");
    // Mark -1's picture starts with BM.
    db::Statement mark = qryTransLogo(conn, -1);
    ASSERT_TRUE(mark.Next());
    EXPECT_EQ(mark.Column("LOGO").AsBytes().substr(0, 2), "BM");
}

TEST_F(Queries, ScalesAreAddedCheckedAndStamped) {
    // A new scale is stored with TYPE_ID 2 for ltLan, KEY_NUM 1, no port and no dates, LOAD 0 and
    // STATUS 1.
    Ok(cmdAddConf(conn, ltLan, "Найденные № 1", "192.168.0.10"));
    const int64_t first = conn.LastInsertId();
    Ok(cmdAddConf(conn, ltSerial, "Касса", "3"));
    const int64_t second = conn.LastInsertId();
    EXPECT_EQ(
        Text(
            "SELECT TYPE_ID || '|' || KEY_NUM || '|' || TITLE || '|' || ADDR || '|' || ifnull(PORT, 'N') || "
            "ifnull(LAST_LOAD_DATE, 'N') || ifnull(LAST_TOTAL_DATE, 'N') || ifnull(LAST_UPLOAD_DATE, 'N') || "
            "'|' || LOAD || '|' || STATUS FROM TBL_CONF WHERE CONF_ID = " +
            std::to_string(first)),
        "2|1|Найденные № 1|192.168.0.10|NNNN|0|1");

    // The last argument is a scale id to leave out. With 0 the query finds the first scale; with
    // that scale's own id it finds nothing.
    EXPECT_EQ(Rows(qryFindConfCon(conn, ltLan, "192.168.0.10", 0)).substr(0, std::to_string(first).size()),
              std::to_string(first));
    EXPECT_EQ(Rows(qryFindConfCon(conn, ltLan, "192.168.0.10", first)), "");
    EXPECT_EQ(Rows(qryFindConfCon(conn, ltSerial, "192.168.0.10", 0)), ""); // same address, other link

    // cmdClearStatus zeroes every scale's status; cmdSetScaleStatus then sets one of them.
    Ok(cmdClearStatus(conn));
    EXPECT_EQ(Int("SELECT sum(STATUS) FROM TBL_CONF"), 0);
    Ok(cmdSetScaleStatus(conn, second, 1));
    EXPECT_EQ(Text("SELECT group_concat(STATUS) FROM (SELECT STATUS FROM TBL_CONF ORDER BY CONF_ID)"), "0,1");

    const db::DateTime stamp{2026, 12, 14, 8, 30, 0};
    // Each date goes to its own column of its own scale, as text in the form YYYY-MM-DD HH:MM:SS.
    Ok(cmdSetConfLoadDate(conn, first, stamp));
    Ok(cmdSetConfTotalDate(conn, first, db::DateTime{2026, 1, 2, 3, 4, 5}));
    Ok(cmdSetConfUpLoadDate(conn, second, stamp));
    EXPECT_EQ(Text("SELECT LAST_LOAD_DATE || '|' || LAST_TOTAL_DATE FROM TBL_CONF WHERE CONF_ID = " +
                   std::to_string(first)),
              "2026-12-14 08:30:00|2026-01-02 03:04:05");
    EXPECT_EQ(Text("SELECT ifnull(LAST_LOAD_DATE, 'N') || LAST_UPLOAD_DATE FROM TBL_CONF WHERE CONF_ID = " +
                   std::to_string(second)),
              "N2026-12-14 08:30:00");
    // std::nullopt clears a date back to NULL.
    Ok(cmdSetConfLoadDate(conn, first, std::nullopt));
    EXPECT_EQ(
        Text("SELECT ifnull(LAST_LOAD_DATE, 'N') FROM TBL_CONF WHERE CONF_ID = " + std::to_string(first)),
        "N");
    // cmdDeleteConf takes no id and removes every scale.
    Ok(cmdDeleteConf(conn));
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_CONF"), 0);
}

TEST_F(Queries, TotalsGoFromTheScratchTableToTheLog) {
    AddProduct(7, "Сыр");
    const db::DateTime older{2026, 12, 13, 10, 0, 0}, newer{2026, 12, 14, 9, 0, 0};
    // The third value of this entry, a number beyond 32 bits, reads back in full as DAY_WEIGHT.
    Ok(cmdInsertTmpLog(conn, {7, "Сыр 7", 281474976710655LL, 65535, 1540, 2,
                              db::DateTime{2010, 12, 31, 23, 0, 0}, older, "Весы 1"}));
    // Product 9 is not in TBL_PLU.
    Ok(cmdInsertTmpLog(conn,
                       {9, "!!!Данного PLU не существует!!!", 10, 1, 20, 2, std::nullopt, newer, "Весы 2"}));
    Ok(cmdInsertTmpLog(conn, {7, "Сыр 7", 5, 1, 5, 1, std::nullopt, newer, "Весы 2"}));

    EXPECT_EQ(Text("SELECT DAY_WEIGHT FROM TMP_LOG WHERE PLU_NUM = 7 AND BALANCE = 'Весы 1'"),
              "281474976710655");
    db::Statement tmp = qryTmpLog(conn);
    std::vector<std::string> order;
    // Characters 8 and 9 of a date text are the day.
    while (tmp.Next())
        order.push_back(tmp.Column("CREATE_DATE").AsText().substr(8, 2) + "/" +
                        tmp.Column("PLU_NUM").AsText());
    // Newer entries come first; within the newer date, product 7 comes before product 9, though it
    // was added after it.
    EXPECT_EQ(order, (std::vector<std::string>{"14/7", "14/9", "13/7"}));

    db::Statement scv = qryTmpLogSCV(conn);
    std::vector<std::string> names;
    while (scv.Next()) {
        // The name comes from TBL_PLU, so product 9's stored text is not used and its name is
        // NULL.
        names.push_back(scv.Column("PLU_NAME_WATCH").IsNull() ? "-" : scv.Column("PLU_NAME_WATCH").AsText());
        EXPECT_FALSE(scv.Column("BALANCE").IsNull());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Сыр 7", "-", "Сыр 7"}));

    // Copies every entry to TBL_LOG with its name and both dates.
    Ok(cmdCopyTmpLog(conn));
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_LOG"), 3);
    EXPECT_EQ(Text("SELECT PLU_NAME || TRANS_DATE || CREATE_DATE FROM TBL_LOG WHERE BALANCE = 'Весы 1'"),
              "Сыр 72010-12-31 23:00:002026-12-13 10:00:00");
    const int64_t oneId = Int("SELECT LOG_ID FROM TMP_LOG WHERE PLU_NUM = 9");
    // Removes one entry by its LOG_ID.
    Ok(cmdDeleteTmpLog(conn, oneId));
    EXPECT_EQ(Int("SELECT count(*) FROM TMP_LOG"), 2);
    Ok(cmdDeleteTmpLogAll(conn));
    EXPECT_EQ(Int("SELECT count(*) FROM TMP_LOG"), 0);
    // Emptying TMP_LOG leaves the copies in TBL_LOG.
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_LOG"), 3);
    Ok(cmdDeleteLog(conn));
    EXPECT_EQ(Int("SELECT count(*) FROM TBL_LOG"), 0);
}

// The same helpers, run on a copy of the shipped Data.mdb.
class ReferenceQueries : public Queries {
protected:
    void SetUp() override { OpenCopy("Data.mdb"); }
};

TEST_F(ReferenceQueries, StandardProductAndCertificationMark) {
    // Product number 0 is the reference database's standard product.
    EXPECT_EQ(Rows(qryGetRSPLU(conn)), Text("SELECT PLU_ID FROM TBL_PLU WHERE PLU_NUM = 0"));
    // Marks -1 and -2 each have a picture.
    for (int n : {-1, -2}) {
        db::Statement st = qryGetSert(conn, n);
        ASSERT_TRUE(st.Next()) << n;
        EXPECT_EQ(st.Column("LOGO_ID").AsInt64(), n);
        EXPECT_FALSE(st.Column("LOGO").IsNull());
    }
    // The default label row matches Default.mdb's, except for the id.
    EXPECT_EQ(Rows(qryGetDefLabel(conn, 15)).substr(Rows(qryGetDefLabel(conn, 15)).find('|')),
              "|1|Стандартная 58x40|2|Весовой PP TTTTT WWWWW K|1");
}

} // namespace
