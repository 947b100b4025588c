// The dBase reader: both code pages from the header or chosen, deleted records, the field kinds,
// memo files of both levels, and damaged files refused whole.
#include "dbf_fixture.h"
#include "imports/dbfReader.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <tuple>

using dbffixture::Field;
using dbffixture::MakeTable;
using dbffixture::Record;
using imports::CodePage;
using imports::DbfTable;

namespace {

// Each text is its identifier, with the values behind it in brackets.
struct ById : core::TextLookup {
    std::string Text(std::string_view id) const override {
        return std::string(id) + (id == "strDBF_RECORDS" || id == "strDBF_TOO_LARGE" ? "(%1)" : "");
    }
};

const std::vector<Field> kFields = {{"NAME", 'C', 20}, {"QTY", 'N', 8, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1}};

std::vector<Record> Records() {
    return {{{{"NAME", "Сыр «Ёлка»"}, {"QTY", "12.50"}, {"DAY", "20240131"}, {"OK", "T"}}},
            {{{"NAME", "удалён"}}, true},
            {{{"NAME", "  молоко  "}}}};
}

TEST(DbfReader, DecodesTheCodePageTheHeaderNamesAndMarksDeletedRecords) {
    struct Case {
        CodePage page;
        uint8_t driver;
    };
    for (const Case c :
         {Case{CodePage::kDos866, 0x65}, Case{CodePage::kDos866, 0x26}, Case{CodePage::kWindows1251, 0xC9}}) {
        SCOPED_TRACE(int(c.driver));
        DbfTable t;
        std::string error;
        ASSERT_TRUE(t.Parse(MakeTable(kFields, Records(), c.page, c.driver), {}, error)) << error;
        EXPECT_EQ(t.Page(), c.page);
        ASSERT_EQ(t.RecordCount(), 3u);
        ASSERT_EQ(t.FieldCount(), 4);
        // "Ёлка" has no place in 866's quotes: « » become '?' there.
        EXPECT_EQ(*t.Text(0, 0), c.page == CodePage::kDos866 ? "Сыр ?Ёлка?" : "Сыр «Ёлка»");
        EXPECT_EQ(*t.Text(0, t.FieldIndex("qty")), "12.50");
        EXPECT_EQ(*t.Text(0, t.FieldIndex("DAY")), "20240131");
        EXPECT_EQ(*t.Text(0, t.FieldIndex("OK")), "T");
        EXPECT_FALSE(t.IsDeleted(0));
        EXPECT_TRUE(t.IsDeleted(1));
        // Character fields lose their trailing blanks only.
        EXPECT_EQ(*t.Text(2, 0), "  молоко");
        EXPECT_EQ(*t.Text(2, t.FieldIndex("QTY")), "");
        EXPECT_EQ(t.FieldIndex("MISSING"), -1);
        EXPECT_FALSE(t.Text(0, -1).has_value());
    }
}

TEST(DbfReader, TheHeadersCodePageWinsAndTheChosenOneReadsTheRest) {
    // A header without a language driver reads as Windows-1251 unless 866 is chosen.
    const std::string bytes = MakeTable(kFields, Records(), CodePage::kDos866, 0);
    DbfTable plain, chosen;
    std::string error;
    ASSERT_TRUE(plain.Parse(bytes, {}, error));
    EXPECT_NE(*plain.Text(2, 0), "  молоко");
    chosen.SetCodePage(CodePage::kDos866);
    ASSERT_TRUE(chosen.Parse(bytes, {}, error));
    EXPECT_EQ(*chosen.Text(2, 0), "  молоко");
    // A header that names a code page is read in it, whatever was chosen.
    for (const auto &[page, driver, other] : {std::tuple{CodePage::kDos866, 0x65, CodePage::kWindows1251},
                                              std::tuple{CodePage::kWindows1251, 0xC9, CodePage::kDos866}}) {
        DbfTable named;
        named.SetCodePage(other);
        ASSERT_TRUE(named.Parse(MakeTable(kFields, Records(), page, uint8_t(driver)), {}, error));
        EXPECT_EQ(named.Page(), page);
        EXPECT_EQ(*named.Text(2, 0), "  молоко");
    }
}

TEST(DbfReader, FieldsOfEveryKindReadAsUtf8Text) {
    // A name kept in a numeric field and a binary integer field of the later table kinds: their bytes
    // come out decoded from the code page, never as raw bytes.
    const std::string name = codepage::Utf8ToBytes("Сыр");
    const std::vector<Field> fields = {{"NAME", 'N', 10}, {"COUNT", 'I', 4}};
    const std::vector<Record> records = {{{{"NAME", name}, {"COUNT", std::string("\x01\x00\x00\xC0", 4)}}}};
    DbfTable t;
    std::string error;
    ASSERT_TRUE(t.Parse(MakeTable(fields, records, CodePage::kWindows1251, 0xC9, 0x30), {}, error)) << error;
    EXPECT_EQ(*t.Text(0, 0), "Сыр");
    EXPECT_EQ(*t.Text(0, 1), std::string("\x01\x00\x00", 3) + "А");
}

TEST(DbfReader, ReadsMemoFieldsOfBothLevels) {
    const std::vector<Field> fields = {{"ID", 'C', 4}, {"NOTE", 'M', 10}};
    std::vector<Record> records = {{{{"ID", "a"}, {"NOTE", "1"}}},
                                   {{{"ID", "b"}, {"NOTE", "2"}}},
                                   {{{"ID", "c"}, {"NOTE", ""}}},
                                   {{{"ID", "d"}, {"NOTE", "99"}}},
                                   {{{"ID", "e"}, {"NOTE", "3"}}}};
    // Level III: blocks of 512 bytes, each text ended by 0x1A.
    std::string memo3;
    const std::string first = codepage::Utf8ToBytes("первая") + "\x1A\x1A";
    const std::string second = codepage::Utf8ToBytes("вторая\r\nстрока") + "\x1A";
    memo3 = std::string(512, '\0') + first + std::string(512 - first.size(), '\0') + second +
            std::string(512 - second.size(), '\0');
    DbfTable t3;
    std::string error;
    ASSERT_TRUE(t3.Parse(MakeTable(fields, records, CodePage::kWindows1251, 0xC9), memo3, error)) << error;
    EXPECT_EQ(*t3.Text(0, 1), "первая");
    EXPECT_EQ(*t3.Text(1, 1), "вторая\r\nстрока");
    EXPECT_EQ(*t3.Text(2, 1), "");
    EXPECT_FALSE(t3.Text(3, 1).has_value()) << "a block outside the memo file cannot be read";
    EXPECT_FALSE(t3.Text(4, 1).has_value()) << "nor the block just past its end";

    // Level IV: the block size in the header, each text behind FF FF 08 00 and its length.
    std::string memo4(64 * 3, '\0');
    memo4[20] = 64;
    const std::string text = codepage::Utf8ToBytes("четвёртый");
    std::string block = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0') + text;
    dbffixture::Put32(block, 4, uint32_t(8 + text.size()));
    memo4.replace(64, block.size(), block);
    DbfTable t4;
    records = {{{{"ID", "a"}, {"NOTE", "1"}}}};
    ASSERT_TRUE(t4.Parse(MakeTable(fields, records, CodePage::kWindows1251, 0xC9, 0x8B), memo4, error))
        << error;
    EXPECT_EQ(*t4.Text(0, 1), "четвёртый");
}

TEST(DbfReader, RefusesDamagedFilesWhole) {
    const std::string good = MakeTable(kFields, Records(), CodePage::kWindows1251, 0xC9);
    struct Case {
        const char *what;
        std::string bytes;
        const char *reason;
    };
    std::string moreRecords = good;
    dbffixture::Put32(moreRecords, 4, 4); // one record more than the file holds
    std::string longHeader = good;
    dbffixture::Put16(longHeader, 8, uint16_t(good.size() + 10));
    std::string shortRecord = good;
    dbffixture::Put16(shortRecord, 10, 5); // fields longer than the record
    // The header length past the field terminator (into the first record) or short of it.
    const size_t header = 32 + 32 * kFields.size() + 1;
    std::string pastTerminator = good;
    dbffixture::Put16(pastTerminator, 8, uint16_t(header + 1));
    std::string intoFields = good;
    dbffixture::Put16(intoFields, 8, uint16_t(header - 32));
    std::string notDbf = good;
    notDbf[0] = 'P';
    const Case cases[] = {{"empty", "", "strDBF_SHORT"},
                          {"too short", good.substr(0, 20), "strDBF_SHORT"},
                          {"records past the end", moreRecords, "strDBF_RECORDS(4)"},
                          {"header past the end", longHeader, "strDBF_HEADER"},
                          {"fields past the record", shortRecord, "strDBF_FIELDS"},
                          {"header length past the field terminator", pastTerminator, "strDBF_HEADER"},
                          {"header length inside the field list", intoFields, "strDBF_HEADER"},
                          {"not a table", notDbf, "strDBF_NOT_TABLE"}};
    // Each reason comes from the text table, in the operator's language.
    const ById byId;
    for (const Case &c : cases) {
        DbfTable t;
        t.SetTexts(byId);
        std::string error;
        EXPECT_FALSE(t.Parse(c.bytes, {}, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
    DbfTable russian;
    std::string error;
    EXPECT_FALSE(russian.Parse(longHeader, {}, error));
    EXPECT_EQ(error, "заголовок таблицы повреждён");
}

TEST(DbfReader, AnyCutOrChangedByteIsReadSafelyOrRefused) {
    // Every prefix of a table, and every byte of its header changed, either parse and read within
    // bounds (the sanitizer build checks that) or are refused.
    const std::vector<Field> fields = {{"ID", 'C', 4}, {"N", 'N', 5}, {"NOTE", 'M', 10}};
    const std::string table =
        MakeTable(fields, {{{{"ID", "a"}, {"N", "1"}, {"NOTE", "1"}}}, {{{"ID", "b"}, {"NOTE", "7"}}}},
                  CodePage::kWindows1251, 0xC9, 0x8B);
    std::string memo(64 * 2, '\0');
    memo[20] = 64;
    memo.replace(64, 12,
                 std::string("\xFF\xFF\x08\x00\x0C\x00\x00\x00"
                             "memo",
                             12));
    auto readAll = [](const DbfTable &t) {
        size_t chars = 0;
        for (size_t r = 0; r < t.RecordCount(); ++r)
            for (int f = 0; f < t.FieldCount(); ++f)
                chars += t.Text(r, f).value_or("").size() + t.Raw(r, f).size() + t.IsDeleted(r);
        return chars;
    };
    for (size_t n = 0; n <= table.size(); ++n) {
        DbfTable t;
        std::string error;
        if (t.Parse(table.substr(0, n), memo.substr(0, n % (memo.size() + 1)), error))
            readAll(t);
    }
    for (size_t i = 0; i < 32 + 32 * fields.size() + 1; ++i)
        for (uint8_t value : {uint8_t(0), uint8_t(0x7F), uint8_t(0xFF)}) {
            std::string changed = table;
            changed[i] = char(value);
            DbfTable t;
            std::string error;
            if (t.Parse(changed, memo, error))
                readAll(t);
        }
    DbfTable whole;
    std::string error;
    ASSERT_TRUE(whole.Parse(table, memo, error)) << error;
    EXPECT_EQ(*whole.Text(0, 2), "memo");
    EXPECT_FALSE(whole.Text(1, 2).has_value());
}

TEST(DbfReader, OpensFilesWithTheirMemoBesideThem) {
    testsupport::TempDir dir;
    const std::vector<Field> fields = {{"NOTE", 'M', 10}};
    const std::string memo = std::string(512, '\0') + codepage::Utf8ToBytes("из файла") + "\x1A";
    ASSERT_TRUE(dbffixture::WriteFile(dir.Path("goods.dbf"),
                                      MakeTable(fields, {{{{"NOTE", "1"}}}}, CodePage::kWindows1251, 0xC9)));
    ASSERT_TRUE(dbffixture::WriteFile(dir.Path("goods.DBT"), memo));
    DbfTable t;
    std::string error;
    ASSERT_TRUE(t.Open(dir.Path("goods.dbf"), error)) << error;
    EXPECT_EQ(*t.Text(0, 0), "из файла");
    const ById byId;
    t.SetTexts(byId);
    EXPECT_FALSE(t.Open(dir.Path("missing.dbf"), error));
    EXPECT_EQ(error, dir.Path("missing.dbf") + ": strDBF_MISSING");
    EXPECT_FALSE(t.Open(dir.Path(""), error)) << "a folder";
    EXPECT_EQ(error, dir.Path("") + ": strDBF_NOT_REGULAR");
}

// A file larger than the reader's window: records are read where they lie, forwards and back, and a
// file that shrinks after it was opened gives no text for the records it lost.
TEST(DbfReader, ReadsALargeFileInPlaceAndRefusesRecordsItLost) {
    testsupport::TempDir dir;
    const std::vector<Field> fields = {{"ID", 'C', 8}, {"PAD", 'C', 1000}};
    std::vector<Record> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back({{{"ID", std::to_string(i)}, {"PAD", "п"}}, i == 2500});
    const std::string bytes = MakeTable(fields, records, CodePage::kWindows1251, 0xC9);
    const std::string path = dir.Path("big.dbf");
    ASSERT_TRUE(dbffixture::WriteFile(path, bytes));
    DbfTable t;
    std::string error;
    ASSERT_TRUE(t.Open(path, error)) << error;
    ASSERT_EQ(t.RecordCount(), 3000u);
    for (size_t r : {size_t(0), size_t(1500), size_t(2999), size_t(5), size_t(2500)}) {
        EXPECT_EQ(*t.Text(r, 0), std::to_string(r));
        EXPECT_EQ(*t.Text(r, 1), "п");
        EXPECT_EQ(t.IsDeleted(r), r == 2500);
    }
    // Cut to its first ten records after opening: those still read, the others have no text.
    const size_t tenRecords = 32 + 32 * 2 + 1 + 10 * 1009;
    DbfTable early;
    ASSERT_TRUE(early.Open(path, error)) << error;
    std::filesystem::resize_file(path, tenRecords);
    EXPECT_EQ(*early.Text(3, 0), "3");
    EXPECT_FALSE(early.Text(2000, 0).has_value());
    EXPECT_FALSE(early.IsDeleted(2000));
    EXPECT_FALSE(t.Open(path, error)) << "opened anew, the header's count no longer fits";
}

} // namespace
