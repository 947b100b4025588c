// The products without windows, on a copy of the shipped empty user database: the list query, the
// card's checks, the row it writes, and its writes (one product, a group, a delete).
#include "core/unitDataServices.h"
#include "core/unitMainDataTexts.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "plu/unitPluCard.h"
#include "plu/unitPluList.h"
#include "scalefiles/scaletext.h"
#include "support/recording_progress.h"
#include "support/userbase.h"

#include <gtest/gtest.h>

namespace {

using plu::CardValues;
using plu::CheckRules;
using plu::Problem;
using testsupport::Column;

// Each test gets its own copy of the user database; SetUp stops the test if that copy did not
// open.
class Products : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(user.opened.ok()) << user.opened.message(); }
    // Starts from the standard product and sets the number, name, price, a group of num % 7 (12
    // gives 5) and an optional sell-by date read from its text. The id stays 0 if the insert
    // fails, since the check does not stop the test.
    int64_t Add(int num, const std::string &name, int64_t price = 0, const char *sale = nullptr) {
        core::PluValues v = plu::StandardProduct();
        v.pluNum = num;
        v.pluNameWatch = name;
        v.pluPrice = price;
        v.mainGroup = num % 7;
        if (sale)
            v.datSale = db::ReadDateTime(db::Value(sale));
        int64_t id = 0;
        EXPECT_TRUE(plu::AddPlu(conn, v, id).ok());
        return id;
    }
    // Passed where a test does not look at the progress.
    core::NoProgress none;
    // Gives the statement's cells as one comma-separated text, for example "1,3,4" for three
    // single-column rows.
    std::string Text(const std::string &sql) { return testsupport::Cells(db::Statement(conn, sql)); }
    // With decimal 100 the list's PLU_PRICE_DECIMAL is the stored price over 100: 12345 gives
    // 123.45.
    void OpenList(db::DataSet &ds, int decimal = 100) {
        ds.SetSql(std::string(plu::kPluListSql));
        ds.SetParam("decimal", decimal);
        const db::Status s = ds.Open();
        ASSERT_TRUE(s.ok()) << s.message();
    }

    testsupport::UserBaseCopy user;
    // Must stay declared after user, because members are initialised in declaration order and it
    // refers to user.conn.
    db::Connection &conn = user.conn;
};

TEST_F(Products, ListShowsOneRowPerProductWithNumbersThatSortAsNumbers) {
    Add(12, "Сыр", 12345, "2009-03-05 14:07:00");
    Add(120, "сыр плавленый", 99);
    Add(9, "Молоко", 100000, "2010-01-02 03:04:05");
    Add(1200, "Масло");
    // Two label formats under one number must not show a product twice.
    ASSERT_TRUE(
        conn.Exec("INSERT INTO TBL_LABEL (NUM, TITLE, SIZE_ID, DEF) VALUES (1, 'Двойник', 7, 0)").ok());
    // Format 999 has no row, so the product must still be listed, with a null BAR_FMT.
    ASSERT_TRUE(conn.Exec("UPDATE TBL_PLU SET BAR_FMT = 999 WHERE PLU_NUM = 9").ok());
    db::DataSet ds(conn);
    OpenList(ds);
    EXPECT_EQ(ds.RecordCount(), 4);
    // Numeric order: as text, the numbers would sort 12,120,1200,9.
    EXPECT_EQ(Column(ds, "PLU_NUM"), "9,12,120,1200");
    // 100000/100 = 1000, 12345/100 = 123.45, 99/100 = 0.99; product 1200 was added without a price
    // and shows 0.
    EXPECT_EQ(Column(ds, "PLU_PRICE_DECIMAL"), "1000,123.45,0.99,0");
    // Dates read day first; products without a sell-by date give empty cells.
    EXPECT_EQ(Column(ds, "DAT_SALE"), "02.01.2010 03:04:05,05.03.2009 14:07:00,,");
    EXPECT_EQ(ds.ValueAt(0, ds.FieldIndex("BAR_FMT")).IsNull(), true); // no format 999
    EXPECT_FALSE(ds.ValueAt(0, ds.FieldIndex("LABEL_FMT")).AsText().empty());

    ASSERT_TRUE(ds.SetSortText("PLU_NUM DESC").ok());
    EXPECT_EQ(Column(ds, "PLU_NUM"), "1200,120,12,9");
    ASSERT_TRUE(ds.SetSortText("PLU_PRICE_DECIMAL").ok());
    // Ascending price 0, 0.99, 123.45, 1000 gives the same order as descending number.
    EXPECT_EQ(Column(ds, "PLU_NUM"), "1200,120,12,9");
    // The date column sorts by the stored date, not by its day.
    ASSERT_TRUE(ds.SetSortText("DAT_SALE_ISO DESC,PLU_NUM").ok());
    // 2010 comes before 2009, then the two undated products by number. Sorted by its day-first
    // text, 05.03.2009 would come first in descending order.
    EXPECT_EQ(Column(ds, "PLU_NUM"), "9,12,120,1200");
    ASSERT_TRUE(ds.SetSortText("PLU_NAME_WATCH DESC,PLU_NUM").ok());
    // Descending order puts the name that starts with a small letter above the capitalised one.
    EXPECT_EQ(Column(ds, "PLU_NAME_WATCH"), "сыр плавленый,Сыр,Молоко,Масло");
}

// A card that passes every check under the default rules; each case changes only what it tests.
CardValues Valid() {
    CardValues v;
    v.center = 0;
    v.pluNum = 5;
    v.labelFmt = 1;
    v.barFmt = 1;
    v.price = 1000;
    return v;
}

// Joins each problem's id and bound, so a case pins both: "IDS_11" and "159999.99" give
// "IDS_11159999.99".
std::vector<std::string> Ids(const std::vector<Problem> &problems) {
    std::vector<std::string> out;
    for (const Problem &p : problems)
        out.push_back(p.id + p.bound);
    return out;
}

TEST(PluCard, ChecksNameEveryProblemInOrder) {
    using V = std::vector<std::string>;
    struct Case {
        const char *what;
        std::function<void(CardValues &, CheckRules &)> change;
        V expected;
    };
    const Case cases[] = {
        {"a valid card", [](CardValues &, CheckRules &) {}, {}},
        {"no number and a short certificate",
         [](CardValues &v, CheckRules &) {
             v.pluNum.reset();
             v.sertCode = "АБ1";
         },
         {"IDS_7", "IDS_12"}},
        {"no formats",
         [](CardValues &v, CheckRules &) { v.labelFmt = v.barFmt = std::nullopt; },
         {"IDS_8", "IDS_9"}},
        {"formats hidden in working mode 2000 are not checked",
         [](CardValues &v, CheckRules &r) {
             v.labelFmt = v.barFmt = 0;
             // Working mode 2000 hides the formats, so format 0 is not reported.
             r.workMode = 2000;
         },
         {}},
        {"the standard product's number 0 in working mode 1000",
         [](CardValues &v, CheckRules &r) {
             v.pluNum = 0;
             r.workMode = 1000;
         },
         {}},
        {"group 65535", [](CardValues &v, CheckRules &) { v.mainGroup = 65535; }, {}},
        {"group 65536", [](CardValues &v, CheckRules &) { v.mainGroup = 65536; }, {"IDS_10"}},
        {"the highest price", [](CardValues &v, CheckRules &) { v.price = 15999999; }, {}},
        {"a price above it", [](CardValues &v, CheckRules &) { v.price = 16000000; }, {"IDS_11159999.99"}},
        {"the bound follows the decimals",
         [](CardValues &v, CheckRules &r) {
             v.price = 16000000;
             // Three decimals and a comma give the same limit as 15999,999.
             r.priceDecimal = 3;
             r.decimalSeparator = ",";
         },
         {"IDS_1115999,999"}},
        {"no decimals",
         [](CardValues &v, CheckRules &r) {
             v.price = 16000000;
             r.priceDecimal = 0;
         },
         {"IDS_1115999999"}},
        {"a negative price", [](CardValues &v, CheckRules &) { v.price = -1; }, {"IDS_11159999.99"}},
        {"a price that does not read, in its place among the others",
         [](CardValues &v, CheckRules &) {
             // The problems come in field order, group, price, certificate, wherever the
             // unreadable price sits among them.
             v.price.reset();
             v.priceUnreadable = true;
             v.mainGroup = 65536;
             v.sertCode = "АБ1";
         },
         {"IDS_10", "IDS_11159999.99", "IDS_12"}},
        {"a group edit leaves an unticked price that does not read alone",
         [](CardValues &v, CheckRules &r) {
             v.price.reset();
             v.priceUnreadable = true;
             // In a group edit an unticked field is skipped, even one that does not read.
             r.mode = plu::pcmGroupEdit;
         },
         {}},
        {"certificate АБ12", [](CardValues &v, CheckRules &) { v.sertCode = "АБ12"; }, {}},
        {"certificate AZ09", [](CardValues &v, CheckRules &) { v.sertCode = "AZ09"; }, {}},
        {"certificate АБ+2", [](CardValues &v, CheckRules &) { v.sertCode = "АБ+2"; }, {"IDS_12"}},
        {"certificate А112", [](CardValues &v, CheckRules &) { v.sertCode = "А112"; }, {"IDS_12"}},
        {"Greek letters are not the scale's",
         [](CardValues &v, CheckRules &) { v.sertCode = "ΑΒ12"; },
         {"IDS_12"}},
        {"certificate of five", [](CardValues &v, CheckRules &) { v.sertCode = "АБ123"; }, {"IDS_12"}},
        {"the longest shelf life",
         [](CardValues &v, CheckRules &) {
             // The highest shelf life: one past the days, hours or minutes is strUPTIME_RANGE.
             v.upDays = 65535;
             v.upHours = 23;
             v.upMinutes = 59;
         },
         {}},
        {"65536 days", [](CardValues &v, CheckRules &) { v.upDays = 65536; }, {"strUPTIME_RANGE"}},
        {"24 hours", [](CardValues &v, CheckRules &) { v.upHours = 24; }, {"strUPTIME_RANGE"}},
        {"60 minutes", [](CardValues &v, CheckRules &) { v.upMinutes = 60; }, {"strUPTIME_RANGE"}},
        {"a sell-by date the files cannot hold",
         [](CardValues &v, CheckRules &) { v.saleDate = db::DateTime{1999, 12, 31, 23, 0, 0}; },
         {"strSALE_RANGE"}},
        {"a negative tare the scale files cannot hold",
         [](CardValues &v, CheckRules &) { v.pack = -1; },
         {"strPACK_RANGE2147483647"}},
        {"a bar-code prefix past its byte",
         [](CardValues &v, CheckRules &) { v.barPrefix = 256; },
         {"strPREFIX_RANGE255"}},
        {"a negative product code",
         [](CardValues &v, CheckRules &) { v.codeNum = -7; },
         {"strCODE_RANGE2147483647"}},
        {"a group edit leaves the unticked tare alone",
         [](CardValues &v, CheckRules &r) {
             v.pack = -1;
             r.mode = plu::pcmGroupEdit;
             // With every box unticked, the tare is not checked, so -1 passes.
             r.ticks.fill(false);
         },
         {}},
        {"a group edit checks only ticked boxes",
         [](CardValues &v, CheckRules &r) {
             v = CardValues{};
             v.mainGroup = 70000;
             r.mode = plu::pcmGroupEdit;
         },
         {}},
        {"a ticked label box without a choice",
         [](CardValues &v, CheckRules &r) {
             v = CardValues{};
             r.mode = plu::pcmGroupEdit;
             // Ticking the label box makes the empty label choice a problem again (IDS_8).
             r.ticks[plu::gbLabel] = true;
         },
         {"IDS_8"}},
    };
    for (const Case &c : cases) {
        CardValues v = Valid();
        CheckRules rules;
        c.change(v, rules);
        // Each case starts from Valid and default rules, so only its own change can cause the
        // expected problems.
        EXPECT_EQ(Ids(plu::CheckCard(v, rules)), c.expected) << c.what;
    }
}

TEST(PluCard, RowGivesDefaultsForEmptyFieldsAndThePriceInUnits) {
    CardValues v;
    v.price = 1234;
    v.upDays = 3;
    v.upHours = 0;
    // The blanks around the certificate code are trimmed off in the row.
    v.sertCode = " АБ12 ";
    v.saleDate = db::DateTime{2024, 3, 5, 14, 7, 0};
    const core::PluValues row = plu::RowOf(v, {});
    EXPECT_EQ(row.pluPrice, 1234);
    EXPECT_EQ(row.uptimeDay, 3);
    // Zero hours are left out of the shelf-life text; compare "2 дн. 30 мин." written later for 2
    // days and 30 minutes.
    EXPECT_EQ(row.uptime, "3 дн.");
    EXPECT_EQ(row.sertCode, "АБ12");
    // Fields left empty on the card are written as 0 or as an empty text.
    EXPECT_EQ(row.pluNum, 0);
    EXPECT_EQ(row.labelFmt, 0);
    EXPECT_EQ(row.pluStat, 0);
    EXPECT_EQ(row.oneCCode, std::string());
    EXPECT_EQ(row.datSale, v.saleDate);
    EXPECT_EQ(plu::RowOf(CardValues{}, {}).pluPrice, 0);
}

TEST_F(Products, NewCardAndLoadedCardRoundTrip) {
    Add(3, "a");
    Add(9, "b");
    core::BuiltInTexts texts;
    CardValues fresh;
    // In working mode 3000 the new card takes the number after the highest one present (9 gives
    // 10) and the default label's formats.
    ASSERT_TRUE(plu::NewCard(conn, 3000, 1, fresh, texts).ok());
    EXPECT_EQ(fresh.pluNum, 10);
    core::DefaultLabel label;
    ASSERT_TRUE(core::GetDefaultLabel(conn, 3000, label).ok());
    EXPECT_EQ(fresh.labelFmt, label.labelNum);
    EXPECT_EQ(fresh.barFmt, label.barNum);
    EXPECT_EQ(fresh.nameScale, scalefiles::EmptyScaleText());
    // In working mode 2000 with these arguments the number starts at 1 and both formats are 1.
    ASSERT_TRUE(plu::NewCard(conn, 2000, 0, fresh, texts).ok());
    EXPECT_EQ(fresh.pluNum, 1);
    EXPECT_EQ(fresh.labelFmt, 1);
    EXPECT_EQ(fresh.barFmt, 1);

    CardValues v = Valid();
    v.pluNum = 77;
    v.price = 12345;
    v.center = 1;
    v.sertCode = "АЯ45";
    v.saleDate = db::DateTime{2024, 3, 5, 14, 7, 9};
    v.upDays = 2;
    v.upMinutes = 30;
    v.nameWatch = "Имя";
    v.nameScale = *scalefiles::MakeScaleTextLine("Имя", 3);
    int64_t id = 0;
    ASSERT_TRUE(plu::AddPlu(conn, plu::RowOf(v, {}), id).ok());
    CardValues back;
    bool found = false;
    ASSERT_TRUE(plu::LoadCard(conn, id, back, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(back.pluNum, 77);
    EXPECT_EQ(back.price, 12345);
    EXPECT_EQ(back.center, 1);
    EXPECT_EQ(back.saleDate, v.saleDate);
    EXPECT_EQ(back.nameScale, v.nameScale);
    EXPECT_EQ(back.contScale, scalefiles::EmptyScaleText()); // stored NULL reads as the empty text
    EXPECT_EQ(Text("SELECT UPTIME FROM TBL_PLU WHERE PLU_NUM = 77"), "2 дн. 30 мин.");

    back.price = 100;
    // Writing the loaded card back changes only the price; the number stays 77.
    ASSERT_TRUE(plu::cmdUpdatePLU(conn, id, plu::RowOf(back, {})).ok());
    EXPECT_EQ(Text("SELECT PLU_PRICE, PLU_NUM FROM TBL_PLU WHERE PLU_ID = " + std::to_string(id)), "100,77");
    // An id without a row is not an error: the status is ok and found is false.
    ASSERT_TRUE(plu::LoadCard(conn, id + 100, back, found).ok());
    EXPECT_FALSE(found);
}

TEST_F(Products, GroupUpdateChangesOnlyTickedColumnsOfTheGroupInOneTransaction) {
    const int64_t a = Add(1, "a", 500, "2024-01-01 00:00:00");
    const int64_t b = Add(2, "b", 600, "2024-02-02 00:00:00");
    const int64_t c = Add(3, "c", 700, "2024-03-03 00:00:00");
    auto state = [&] {
        return Text("SELECT PLU_NUM, PLU_PRICE, MAIN_GROUP, DAT_SALE FROM TBL_PLU ORDER BY PLU_NUM");
    };

    CardValues v;
    v.price = 1000;
    v.mainGroup = 9;
    // Only the price is ticked, so the row's group 9 is not written; the groups stay num % 7 (1
    // and 2).
    plu::GroupTicks ticks{};
    ticks[plu::gbPrice] = true;
    testsupport::RecordingProgress progress;
    ASSERT_TRUE(plu::UpdatePluGroup(conn, {a, b}, plu::RowOf(v, {}), ticks, progress, "update").ok());
    // One start with the total and caption, one step and one keep-alive per product, and one stop.
    EXPECT_EQ(progress.starts, (std::vector<std::string>{"total 2 update"}));
    EXPECT_EQ(progress.total.steps, 2);
    EXPECT_EQ(progress.keepAlives, 2);
    EXPECT_EQ(progress.stops, 1);
    // Product 3 was not in the list and keeps its price of 700.
    EXPECT_EQ(state(),
              "1,1000,1,2024-01-01 00:00:00,2,1000,2,2024-02-02 00:00:00,3,700,3,2024-03-03 00:00:00");

    // A ticked sell-by date left empty clears it.
    ticks = {};
    ticks[plu::gbSale] = true;
    ASSERT_TRUE(plu::UpdatePluGroup(conn, {b, c}, plu::RowOf(CardValues{}, {}), ticks, none).ok());
    EXPECT_EQ(Text("SELECT PLU_NUM FROM TBL_PLU WHERE DAT_SALE IS NULL ORDER BY PLU_NUM"), "2,3");

    // A failure on the second product leaves the first as it was.
    ASSERT_TRUE(conn.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON TBL_PLU WHEN OLD.PLU_NUM = 3 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .ok());
    const std::string before = state();
    ticks = {};
    ticks[plu::gbGroup] = true;
    progress = {};
    EXPECT_FALSE(plu::UpdatePluGroup(conn, {a, c}, plu::RowOf(v, {}), ticks, progress).ok());
    EXPECT_EQ(state(), before);
    // The failure leaves no transaction open on the connection.
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(progress.total.steps, 1); // the bar is stopped on the failure's way out too
    EXPECT_EQ(progress.stops, 1);
}

TEST_F(Products, DeleteTakesExactlyTheProductsGivenAndAllOrNothing) {
    const int64_t a = Add(1, "a"), b = Add(2, "b");
    Add(3, "c");
    const int64_t d = Add(4, "d");
    ASSERT_TRUE(plu::DeletePlus(conn, {b}, none).ok());
    EXPECT_EQ(Text("SELECT PLU_NUM FROM TBL_PLU ORDER BY PLU_NUM"), "1,3,4");
    // The trigger refuses only product 4's delete, so a's delete in the same call must be rolled
    // back.
    ASSERT_TRUE(conn.Exec("CREATE TRIGGER refuse BEFORE DELETE ON TBL_PLU WHEN OLD.PLU_NUM = 4 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .ok());
    testsupport::RecordingProgress progress;
    EXPECT_FALSE(plu::DeletePlus(conn, {a, d}, progress, "delete").ok());
    EXPECT_EQ(Text("SELECT PLU_NUM FROM TBL_PLU ORDER BY PLU_NUM"), "1,3,4");
    EXPECT_EQ(progress.starts, (std::vector<std::string>{"total 2 delete"}));
    // a's step was counted before d's delete failed, and the bar was still stopped once.
    EXPECT_EQ(progress.total.steps, 1);
    EXPECT_EQ(progress.stops, 1);
}

} // namespace
