// Shared services of the data module on a copy of the shipped empty user database.
#include "core/unitDataServices.h"
#include "core/unitMainDataTexts.h"
#include "core/unitScaleFormats.h"
#include "support/userbase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using testsupport::UserBase;

namespace {

// IsTitleTaken compares titles without regard to case and matches a row by number too. It leaves
// out the row whose id is passed as its own, and rows numbered 0.
TEST(Services, TitleChecksIgnoreTheOwnRowAndNumberZero) {
    UserBase base;
    base.Exec("UPDATE TBL_LABEL SET TITLE = 'A' WHERE NUM = 7");
    const int64_t label7 = base.Scalar("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 7");
    const int64_t label3 = base.Scalar("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 3");
    bool taken = false;
    // Label 3 asks for "a" while label 7 holds "A", so another row holds the title and it counts
    // as taken.
    ASSERT_TRUE(core::IsTitleTaken(base.conn, core::tkLabel, label3, "a", 0, taken).ok());
    EXPECT_TRUE(taken); // another label, case ignored
    // Passing label 7's own id removes the only row titled "A", so nothing else matches.
    ASSERT_TRUE(core::IsTitleTaken(base.conn, core::tkLabel, label7, "A", 0, taken).ok());
    EXPECT_FALSE(taken); // only itself
    base.Exec("UPDATE TBL_LABEL SET TITLE = 'B' WHERE NUM = 7");
    // Now only row 0 holds "A", and row 7 holds "B".
    base.Exec("UPDATE TBL_LABEL SET TITLE = 'A' WHERE NUM = 0");
    ASSERT_TRUE(core::IsTitleTaken(base.conn, core::tkLabel, label3, "A", 0, taken).ok());
    EXPECT_FALSE(taken); // label 0 does not count
    // Label 7's number makes the check match, even though no row is titled "zzz".
    ASSERT_TRUE(core::IsTitleTaken(base.conn, core::tkLabel, label3, "zzz", 7, taken).ok());
    EXPECT_TRUE(taken); // the number
    // "No title" is a number check alone: a row with an empty title is no match.
    base.Exec("UPDATE TBL_LABEL SET TITLE = '' WHERE NUM = 5");
    ASSERT_TRUE(core::IsTitleTaken(base.conn, core::tkLabel, label3, "", 0, taken).ok());
    EXPECT_FALSE(taken);
    // The same empty title with number 5 matches row 5 by number alone.
    ASSERT_TRUE(core::IsTitleTaken(base.conn, core::tkLabel, label3, "", 5, taken).ok());
    EXPECT_TRUE(taken);

    base.Exec("INSERT INTO TBL_PLU (PLU_NUM, PLU_NAME_WATCH) VALUES (12, 'x')");
    // Own id 0 excludes no row, so product 12 matches by number whatever title is asked for.
    ASSERT_TRUE(core::IsTitleTaken(base.conn, core::tkPlu, 0, "anything", 12, taken).ok());
    EXPECT_TRUE(taken);
    // Passing the new product's own id excludes it, and the empty title adds no title match, so 12
    // reads as free.
    ASSERT_TRUE(core::IsTitleTaken(base.conn, core::tkPlu, base.conn.LastInsertId(), "", 12, taken).ok());
    EXPECT_FALSE(taken);
    // Kind 2000 makes the call return a failed status.
    EXPECT_FALSE(core::IsTitleTaken(base.conn, 2000, 0, "", 0, taken).ok());
}

// MakeDefaultTitle builds "prefix number" and appends underscores until no other row holds the
// title. Keys use the first prefix and bar-code formats the second. With row 5 titled "Пустой №
// 5", the first free title is "Пустой № 5_"; once row 6 takes that one, it is "Пустой № 5__".
TEST(Services, DefaultTitlesGrowUntilFree) {
    UserBase base;
    std::string title;
    // Bar-code format 5 is titled "Пустой № 5" in the shipped database: asking for it as a new row
    // (own id 0) finds it taken.
    ASSERT_TRUE(core::MakeDefaultTitle(base.conn, core::tkBar, 0, 5, "Пустая №", "Пустой №", title).ok());
    EXPECT_EQ(title, "Пустой № 5_");
    base.Exec("UPDATE TBL_BAR SET TITLE = 'Пустой № 5_' WHERE NUM = 6");
    ASSERT_TRUE(core::MakeDefaultTitle(base.conn, core::tkBar, 0, 5, "Пустая №", "Пустой №", title).ok());
    EXPECT_EQ(title, "Пустой № 5__");
    const int64_t own = base.Scalar("SELECT BAR_ID FROM TBL_BAR WHERE NUM = 5");
    base.Exec("UPDATE TBL_BAR SET TITLE = 'x' WHERE NUM = 6");
    // With row 5 as its own row, its title no longer counts and row 6 no longer clashes, so no
    // underscore is added.
    ASSERT_TRUE(core::MakeDefaultTitle(base.conn, core::tkBar, own, 5, "Пустая №", "Пустой №", title).ok());
    EXPECT_EQ(title, "Пустой № 5");
    // Keys take the first prefix, and no key in the shipped database holds this title.
    ASSERT_TRUE(core::MakeDefaultTitle(base.conn, core::tkKey, 0, 42, "Пустая №", "Пустой №", title).ok());
    EXPECT_EQ(title, "Пустая № 42");
}

// Mode 1 gives the highest number plus one. Mode 0 gives the smallest free number above 0. Rows
// numbered 0 are ignored by both.
TEST(Services, ProductNumbersAreNeverZero) {
    UserBase base;
    core::BuiltInTexts texts;
    int number = 0;
    // On an empty catalogue both modes give 1.
    for (int mode : {1, 0}) {
        ASSERT_TRUE(core::NextPluNumber(base.conn, mode, number, texts).ok());
        EXPECT_EQ(number, 1) << mode; // empty catalogue
    }
    base.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (3), (9), (0)");
    // With 3, 9 and 0 stored, mode 1 gives 9 + 1 = 10, and mode 0 finds 1 free.
    ASSERT_TRUE(core::NextPluNumber(base.conn, 1, number, texts).ok());
    EXPECT_EQ(number, 10);
    ASSERT_TRUE(core::NextPluNumber(base.conn, 0, number, texts).ok());
    EXPECT_EQ(number, 1);
    base.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (1), (2)");
    // With 0, 1, 2, 3 and 9 stored, the first gap above 0 is 4.
    ASSERT_TRUE(core::NextPluNumber(base.conn, 0, number, texts).ok());
    EXPECT_EQ(number, 4);
    // The highest value of a 32-bit int is now taken, so mode 1 has no higher number to give.
    base.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (2147483647)");
    const db::Status full = core::NextPluNumber(base.conn, 1, number, texts);
    EXPECT_EQ(full.code(), db::ErrorCode::Refused); // told as it stands, in the program's words
    EXPECT_EQ(core::DatabaseFailureText(full, texts), "Нет свободного номера PLU для нового товара");
    // An empty Misses list means every text the calls asked BuiltInTexts for was found.
    EXPECT_TRUE(texts.Misses().empty());
}

// NotInCodePage is replaced by a fixed text, and a Refused message is shown unchanged. An Sql
// message gets the database-error prefix in front of the library's own text.
TEST(Services, RefusalsOfTheDataLayerAreToldInTheProgramsWords) {
    core::BuiltInTexts texts;
    const struct {
        db::Status status;
        std::string told;
    } cases[] = {
        {{db::ErrorCode::NotInCodePage, "The text holds characters the scale cannot show"},
         "Текст содержит символ, которого нет в кодовой странице весов"},
        {{db::ErrorCode::Refused, "Номер занят"}, "Номер занят"},
        {{db::ErrorCode::Sql, "no such table: X"}, "Ошибка базы данных: no such table: X"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::DatabaseFailureText(c.status, texts), c.told) << c.status.message();
    EXPECT_TRUE(texts.Misses().empty());
}

// ENOSPC and EDQUOT share one disk-full text, and EROFS and EACCES share one read-only text. Any
// other nonzero code gives "Причина: " plus the system's strerror text. Code 0 gives "Причина: "
// plus the caller's detail.
TEST(Services, FailedWritesAreToldInTheProgramsWords) {
    core::BuiltInTexts texts;
    const struct {
        int err;
        const char *detail;
        std::string told;
    } cases[] = {
        {ENOSPC, "", "На диске нет свободного места"},
        {EDQUOT, "", "На диске нет свободного места"},
        {EROFS, "", "Папка или файл доступны только для чтения"},
        {EACCES, "", "Папка или файл доступны только для чтения"},
        {EISDIR, "", "Причина: " + std::string(std::strerror(EISDIR))},
        {0, "the workbook cannot be made", "Причина: the workbook cannot be made"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::FileFailureReason(c.err, texts, c.detail), c.told) << c.err;
    EXPECT_TRUE(texts.Misses().empty());
}

// In mode 3000 the default label is the one with DEF = 1, and its bar-code format comes from PARAM
// of detail row 15. In mode 2000 the label is row 0 and both numbers read 1, whatever PARAM holds.
TEST(Services, DefaultLabelByWorkingMode) {
    UserBase base;
    core::DefaultLabel def;
    // PARAM 0 here makes the call report bar-code format 1.
    base.Exec("UPDATE TBL_LABEL_DETAIL SET PARAM = 0 WHERE NUM = 15");
    ASSERT_TRUE(core::GetDefaultLabel(base.conn, 3000, def).ok());
    EXPECT_EQ(def.labelNum, 1);
    EXPECT_EQ(def.barNum, 1); // PARAM 0 counts as 1
    EXPECT_EQ(def.labelId, base.Scalar("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 1"));
    base.Exec("UPDATE TBL_LABEL_DETAIL SET PARAM = 6 WHERE NUM = 15");
    ASSERT_TRUE(core::GetDefaultLabel(base.conn, 3000, def).ok());
    EXPECT_EQ(def.barNum, 6);
    // PARAM 6 is still stored but mode 2000 does not read it.
    ASSERT_TRUE(core::GetDefaultLabel(base.conn, 2000, def).ok());
    EXPECT_EQ(def.labelNum, 1);
    EXPECT_EQ(def.barNum, 1);
    EXPECT_EQ(def.labelId, base.Scalar("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 0"));
    // With no label marked as default, mode 3000 reports label number 0 and id 0, while the
    // bar-code format still falls back to 1.
    base.Exec("UPDATE TBL_LABEL SET DEF = 0");
    ASSERT_TRUE(core::GetDefaultLabel(base.conn, 3000, def).ok());
    EXPECT_EQ(def.labelNum, 0);
    EXPECT_EQ(def.labelId, 0);
    EXPECT_EQ(def.barNum, 1);
}

TEST(Services, ScaleFormatsOfAProduct) {
    const core::DefaultLabel def{4, 6, 99}; // label 4 with bar-code format 6
    const core::DefaultLabel none{0, 1, 0}; // mode 3000 without a default label
    struct Case {
        int mode;
        int64_t labelFmt, barFmt;
        core::DefaultLabel def;
        int64_t label, barcode;
    } cases[] = {
        {2000, 7, 8, def, 1, 1},  // the fixed formats, whatever the product holds
        {3000, 7, 8, def, 7, 8},  // the product's own
        {3000, 0, 0, def, 4, 6},  // 0 (or NULL) takes the default label's
        {3000, 0, 3, def, 4, 3},  // each column on its own
        {3000, 0, 0, none, 1, 1}, // no default label: 0 goes to the scale as 1
        {1000, 0, 0, {1, 1, 0}, 1, 1},
    };
    for (const Case &c : cases) {
        // The label and bar-code columns are chosen apart from each other. A product's 0 falls
        // back to the default label's value, and then to 1 when that is 0 too.
        const core::ScaleFormats f = core::ChooseScaleFormats(c.mode, c.labelFmt, c.barFmt, c.def);
        EXPECT_EQ(f.label, c.label) << c.mode << " " << c.labelFmt;
        EXPECT_EQ(f.barcode, c.barcode) << c.mode << " " << c.barFmt;
    }
    // Mode 2000 stores format 1 as 0, the reverse of the fixed formats given to the scale. Modes
    // 3000 and 1000 store the number unchanged.
    EXPECT_EQ(core::StoredFormatNumber(2000, 1), 0);
    EXPECT_EQ(core::StoredFormatNumber(3000, 1), 1);
    EXPECT_EQ(core::StoredFormatNumber(1000, 7), 7);
}

// GetPLUNameByNum returns the first fallback text for number 0 and the second for a number with no
// product. Otherwise it returns the stored name cut to 250 characters.
TEST(Services, LookUpsAndTexts) {
    UserBase base;
    std::string name;
    ASSERT_TRUE(core::GetPLUNameByNum(base.conn, 0, "не запрограммирован", "не найден", name).ok());
    EXPECT_EQ(name, "не запрограммирован");
    ASSERT_TRUE(core::GetPLUNameByNum(base.conn, 4, "не запрограммирован", "не найден", name).ok());
    EXPECT_EQ(name, "не найден");
    base.Exec("INSERT INTO TBL_PLU (PLU_NUM, PLU_NAME_WATCH) VALUES (4, :n)", {{"n", std::string(300, 'x')}});
    ASSERT_TRUE(core::GetPLUNameByNum(base.conn, 4, "", "", name).ok());
    EXPECT_EQ(name, std::string(250, 'x'));

    // The display text of label 3, item 2 is cut to 250 characters. The scale bytes are passed
    // with an explicit length of 4 so the leading zero byte stays in the string and is stored as
    // it is.
    ASSERT_TRUE(
        core::SetLabelText(base.conn, 3, 2, std::string(260, 'y'), std::string("\x00\x01Q\x0D", 4)).ok());
    core::LabelText text;
    ASSERT_TRUE(core::GetLabelText(base.conn, 3, 2, text).ok());
    EXPECT_TRUE(text.found);
    EXPECT_EQ(text.displayText, std::string(250, 'y'));
    EXPECT_EQ(text.scaleText, std::string("\x00\x01Q\x0D", 4));
    EXPECT_TRUE(text.unplaced);
    // With no stored scale text, GetLabelText returns a fixed three-byte value instead.
    base.Exec("UPDATE TBL_LABEL_DETAIL SET TEXT_SCALE = NULL");
    ASSERT_TRUE(core::GetLabelText(base.conn, 3, 2, text).ok());
    EXPECT_EQ(text.scaleText, std::string("\x00\x00\x0D", 3));

    // FormatShelfLife leaves out each zero part and gives an empty string when all three are zero.
    EXPECT_EQ(core::FormatShelfLife(3, 4, 30), "3 дн. 4 ч. 30 мин.");
    EXPECT_EQ(core::FormatShelfLife(0, 5, 0), "5 ч.");
    EXPECT_EQ(core::FormatShelfLife(0, 0, 0), "");
    // Parity "None" is written as N, and one stop bit is always appended.
    EXPECT_EQ(core::GetComSettingsText(9600, "None", 8), ":9600,N,8,1");
    EXPECT_EQ(core::GetLanPortText(5001), ":5001");

    bool found = false;
    int64_t labelId = 0, sizeId = 0;
    // The only product is the one inserted above, so the SELECT below returns its id. Its
    // LABEL_FMT names the label by number.
    base.Exec("UPDATE TBL_PLU SET LABEL_FMT = 2");
    const int64_t plu = base.Scalar("SELECT PLU_ID FROM TBL_PLU");
    ASSERT_TRUE(core::GetLabelOfPLU(base.conn, plu, found, labelId, sizeId).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(labelId, base.Scalar("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 2"));
    // No label numbered 77 exists, so found is false.
    base.Exec("UPDATE TBL_PLU SET LABEL_FMT = 77");
    ASSERT_TRUE(core::GetLabelOfPLU(base.conn, plu, found, labelId, sizeId).ok());
    EXPECT_FALSE(found);
}

// ClearAllData deletes the products, makes label 1 the only default, and resets label and bar-code
// titles to "prefix number". It also empties the keys of every layout above 0, all in one
// transaction.
TEST(Services, ClearAllDataIsAllOrNothing) {
    UserBase base;
    base.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (1), (2)");
    base.Exec("UPDATE TBL_LABEL SET DEF = 0");
    base.Exec("UPDATE TBL_LABEL SET DEF = 1, TITLE = 'Моя' WHERE NUM = 4");
    base.Exec("UPDATE TBL_KEY_DETAIL SET PLU_NUM = 1, KEY_TYPE = 1");
    base.Exec("UPDATE TBL_BAR SET TITLE = 'Мой' WHERE NUM = 2");

    // A failing last step (deleting the products) leaves everything as it was.
    base.Exec("CREATE TRIGGER NO_DELETE BEFORE DELETE ON TBL_PLU BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger aborts the product delete. The call fails and the title and key changes made
    // before it are rolled back.
    EXPECT_FALSE(core::ClearAllData(base.conn, "Пустая №", "Пустой №").ok());
    EXPECT_EQ(base.ScalarText("SELECT TITLE FROM TBL_LABEL WHERE NUM = 4"), "Моя");
    EXPECT_EQ(base.ScalarText("SELECT TITLE FROM TBL_BAR WHERE NUM = 2"), "Мой");
    EXPECT_EQ(base.Scalar("SELECT COUNT(*) FROM TBL_KEY_DETAIL WHERE PLU_NUM IS NULL"), 0);
    EXPECT_FALSE(base.conn.InTransaction());

    base.Exec("DROP TRIGGER NO_DELETE");
    // With the trigger gone every step succeeds, and labels take the first prefix while bar-code
    // formats take the second.
    ASSERT_TRUE(core::ClearAllData(base.conn, "Пустая №", "Пустой №").ok());
    EXPECT_EQ(base.Scalar("SELECT COUNT(*) FROM TBL_PLU"), 0);
    EXPECT_EQ(base.Scalar("SELECT NUM FROM TBL_LABEL WHERE DEF = 1"), 1);
    EXPECT_EQ(base.Scalar("SELECT COUNT(*) FROM TBL_LABEL WHERE DEF = 1"), 1);
    EXPECT_EQ(base.ScalarText("SELECT TITLE FROM TBL_LABEL WHERE NUM = 4"), "Пустая № 4");
    EXPECT_EQ(base.ScalarText("SELECT TITLE FROM TBL_LABEL WHERE NUM = 1"), "Пустая № 1");
    EXPECT_EQ(base.ScalarText("SELECT TITLE FROM TBL_BAR WHERE NUM = 2"), "Пустой № 2");
    // Layout 0 (the fixed one) is not touched.
    EXPECT_EQ(base.Scalar("SELECT COUNT(*) FROM TBL_KEY_DETAIL D JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID "
                          "WHERE K.NUM = 0 AND D.PLU_NUM = 1"),
              99);
    // Layouts above 0 keep no key bound to any product.
    EXPECT_EQ(base.Scalar("SELECT COUNT(*) FROM TBL_KEY_DETAIL D JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID "
                          "WHERE K.NUM > 0 AND D.PLU_NUM IS NOT NULL"),
              0);
}

} // namespace
