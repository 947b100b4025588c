// Reading the scale files back into the user database, the totals file into TMP_LOG, memory cards.
#include "reader_fixture.h"

#include "core/unitSharedQueries.h"
#include "scalefiles/logo.h"
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using namespace enginetest;
namespace sf = scalefiles;

namespace {

// Encodes one record for a test file. A failed encode marks the test failed and gives an empty
// string, so the file written from it comes out short and the test goes on instead of
// dereferencing an empty result.
std::string Enc(const auto &record) {
    auto r = sf::Encode(record);
    EXPECT_TRUE(r.ok());
    return r ? *r : std::string();
}

// Builds one 28-byte totals record by hand: the PLU number little-endian in bytes 0 to 3, the day
// weight in the six bytes from 8, fixed counts at 14, 16 and 22, and the four date bytes from 24;
// every other byte stays zero. For plu 7 and dayWeight 1500 (0x05DC) this gives b[0] = 7, b[8] =
// 0xDC and b[9] = 0x05.
std::string SummaryBytes(int32_t plu, uint64_t dayWeight, std::array<uint8_t, 4> date) {
    std::string b(28, '\0');
    for (int i = 0; i < 4; ++i)
        b[size_t(i)] = char((uint32_t(plu) >> (8 * i)) & 0xFF);
    for (int i = 0; i < 6; ++i)
        b[size_t(8 + i)] = char((dayWeight >> (8 * i)) & 0xFF);
    b[14] = 3; // day count
    b[16] = 9; // month weight
    b[22] = 4; // month count
    // The date bytes are copied exactly as given, so a caller can place a date that is no calendar
    // date.
    for (int i = 0; i < 4; ++i)
        b[size_t(24 + i)] = char(date[size_t(i)]);
    return b;
}

// Fixture that joins the user base with a TScaleReader reporting into a recording progress and
// checked texts and reading from the base's files folder. The reader is declared after progress
// and texts, so both exist when it is built with them.
struct Reader : UserBase {
    testsupport::RecordingProgress progress;
    testsupport::CheckedTexts texts;
    TScaleReader reader{conn, progress, texts, files};
    Reader() {
        // A fixed clock, so that every row one import makes gets the same CREATE_DATE, which the
        // tests compare as text.
        reader.SetClock([] { return db::DateTime{2026, 12, 14, 9, 30, 0}; });
    }
    // Adds a catalogue product through the shared insert command: the watch name as given, the
    // scale name as one scale-text line, and empty contents and advert. The dereference assumes
    // the line can be made from the name.
    void AddProduct(int num, const std::string &name) {
        core::PluValues v;
        v.pluNum = num;
        v.pluNameWatch = name;
        v.pluNameScale = *sf::MakeScaleTextLine(name, 1);
        v.pluContScale = v.advertScale = sf::EmptyScaleText();
        ASSERT_TRUE(core::cmdInsertPLU(conn, v).ok());
    }
    // Six sound catalogue files in FILES/.
    void WriteCatalogue() {
        // Product 42 has a sale date and a shelf life of 3064 minutes, which the import splits
        // into 2 days (2880), 3 hours (180) and 4 minutes.
        sf::ProductRecord p;
        p.pluNum = 42;
        p.pluStat = 1;
        p.labelFormat = 2;
        p.barcodeFormat = 3;
        p.barcodePrefix = 21;
        p.price = 12345;
        p.tare = 10;
        p.code = 777;
        p.saleDate = sf::SaleDate{2024, 3, 5, 14, 7, 9};
        p.shelfLifeMinutes = 3064;
        p.sertCode = "    ";
        p.mainGroup = 5;
        p.name = *sf::MakeScaleTextLine("Сыр", 2);
        p.contents = sf::EmptyScaleText();
        p.advert = sf::EmptyScaleText();
        // Product 43 copies 42 but has no sale date and 1439 minutes, that is 0 days, 23 hours and
        // 59 minutes, so the null date and a split with no whole day are both checked.
        sf::ProductRecord q = p;
        q.pluNum = 43;
        q.saleDate.reset();
        q.shelfLifeMinutes = 1439;
        WriteFile(files + "/products.dat", Enc(p) + Enc(q));
        sf::FormatRecord f;
        f.number = 2;
        f.slots[0] = {10, 20, 5, 30, 1, 1};
        WriteFile(files + "/format.dat", Enc(f));
        sf::TextRecord t;
        t.labelNumber = 2;
        t.textNumber = 1;
        t.scaleText = *sf::MakeScaleTextLine("Привет", 1);
        WriteFile(files + "/text.dat", Enc(t));
        // Key 1 holds product 42 and key 2 holds product 0, which the import stores as a free key.
        sf::KeyRecord k1{1, 42, 1}, k2{2, 0, 0};
        WriteFile(files + "/keyboard.dat", Enc(k1) + Enc(k2));
        sf::BarcodeRecord b;
        b.number = 3;
        for (auto &pos : b.positions)
            pos = "W5";
        WriteFile(files + "/barcode.dat", Enc(b));
        // The logo record carries the empty dots pattern, which the import turns into a white
        // bitmap.
        sf::LogoRecord l;
        l.number = 2;
        l.dots = sf::EmptyLogoDots();
        WriteFile(files + "/logo.dat", Enc(l));
    }
};

} // namespace

// Three records: a known product, product 0 with all-zero date bytes, and product 99, which is not
// in the catalogue. Each becomes one row, and the name column tells which case it was.
TEST(SummaryFile, RecordsBecomeRowsOfTmpLog) {
    Reader r;
    r.AddProduct(7, "Хлеб");
    WriteFile(r.files + "/summary.dat", SummaryBytes(7, 1500, {0x0A, 0x0C, 0x1F, 0x17}) +
                                            SummaryBytes(0, 0, {0, 0, 0, 0}) +
                                            SummaryBytes(99, 1, {1, 1, 1, 1}));
    // The title passed in becomes BALANCE on every row of this import.
    ASSERT_TRUE(r.reader.ImportSummaryFile("Стандартные весы"));
    EXPECT_TRUE(r.progress.errors.empty());
    EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TMP_LOG"), 3);
    EXPECT_EQ(r.Int("SELECT COUNT(DISTINCT CREATE_DATE) FROM TMP_LOG"), 1);
    EXPECT_EQ(r.Text("SELECT CREATE_DATE FROM TMP_LOG LIMIT 1"), "2026-12-14 09:30:00");
    EXPECT_EQ(r.Text("SELECT PLU_NAME FROM TMP_LOG WHERE PLU_NUM = 7"), "Хлеб");
    EXPECT_EQ(r.Text("SELECT TRANS_DATE FROM TMP_LOG WHERE PLU_NUM = 7"), "2010-12-31 23:00:00");
    EXPECT_EQ(r.Int("SELECT DAY_WEIGHT FROM TMP_LOG WHERE PLU_NUM = 7"), 1500);
    // The fixed counts 3, 9 and 4 that SummaryBytes writes add up to 16.
    EXPECT_EQ(r.Int("SELECT DAY_COUNT + MONTH_WEIGHT + MONTH_COUNT FROM TMP_LOG WHERE PLU_NUM = 7"), 16);
    EXPECT_EQ(r.Text("SELECT BALANCE FROM TMP_LOG WHERE PLU_NUM = 7"), "Стандартные весы");
    // All-zero date bytes are stored as NULL, not as a date.
    EXPECT_EQ(r.Text("SELECT TRANS_DATE FROM TMP_LOG WHERE PLU_NUM = 0"), "<null>");
    EXPECT_EQ(r.Text("SELECT PLU_NAME FROM TMP_LOG WHERE PLU_NUM = 0"), "!!!Незапрограммированный товар!!!");
    EXPECT_EQ(r.Text("SELECT PLU_NAME FROM TMP_LOG WHERE PLU_NUM = 99"), "!!!Данного PLU не существует!!!");
}

TEST(SummaryFile, DamagedOrMissingFileAddsNoRow) {
    Reader r;
    // With no summary.dat yet the open fails, and the only error is the open message.
    ASSERT_FALSE(r.reader.ImportSummaryFile("x"));
    EXPECT_EQ(r.progress.errors, std::vector<std::string>{"Ошибка открытия файла Итогов!"});
    // A short last record, and a record with a date that is no calendar date.
    for (const std::string &bytes : {SummaryBytes(1, 1, {0, 0, 0, 0}) + std::string(10, '\0'),
                                     SummaryBytes(1, 1, {0, 0, 0, 0}) + SummaryBytes(2, 1, {10, 2, 30, 1})}) {
        // The same reader is reused, so the error list is cleared before each file and the count
        // is checked on each pass.
        r.progress.errors.clear();
        WriteFile(r.files + "/summary.dat", bytes);
        EXPECT_FALSE(r.reader.ImportSummaryFile("x"));
        ASSERT_EQ(r.progress.errors.size(), 1u);
        EXPECT_EQ(r.progress.errors[0].rfind("Ошибка обработки файла Итогов!", 0), 0u);
        EXPECT_NE(r.progress.errors[0].find("summary.dat"), std::string::npos);
        // The records before the damaged one are not kept: rows are added only when the whole file
        // reads.
        EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    }
    // An empty file is no error: zero records give success and no row.
    WriteFile(r.files + "/summary.dat", "");
    EXPECT_TRUE(r.reader.ImportSummaryFile("x")); // no totals: no row
    EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
}

// The file is read in pieces: a damaged record far into the file is told by its place in the whole
// file, and the rows read before it go too.
TEST(SummaryFile, ADamagedRecordFarIntoTheFileIsToldByItsPlace) {
    // 3000 records of 28 bytes each, 84000 bytes, which is long enough to be read in more than one
    // piece.
    std::string sound;
    for (int i = 0; i < 3000; ++i)
        sound += SummaryBytes(i + 1, 1, {0, 0, 0, 0});
    std::string badDate = sound;
    // Record 2500 starts at 2500 * 28 = 70000. Its date bytes at 70024 are replaced, and the error
    // must name 70024, the place of the field that failed, not the start of the record.
    badDate.replace(2500 * 28 + 24, 4, std::string("\x0A\x02\x1E\x01")); // 30 February
    const struct {
        std::string bytes;
        size_t offset;
    } cases[] = {{badDate, 2500 * 28 + 24}, {sound + std::string(10, '\0'), 3000 * 28}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        Reader r;
        WriteFile(r.files + "/summary.dat", c.bytes);
        EXPECT_FALSE(r.reader.ImportSummaryFile("x"));
        ASSERT_EQ(r.progress.errors.size(), 1u);
        EXPECT_EQ(r.progress.errors[0],
                  "Ошибка обработки файла Итогов!\n\rФайл: summary.dat, запись с байта " +
                      std::to_string(c.offset));
        EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
        // Progress is stopped exactly once, even when the import fails.
        EXPECT_EQ(r.progress.stops, 1);
    }
}

TEST(CatalogueFiles, ImportReplacesTheCatalogue) {
    Reader r;
    r.AddProduct(5, "Старый");
    r.WriteCatalogue();
    // The keys are later looked up under TBL_KEY NUM 2, the number passed here. On failure the
    // first error is printed with the assertion.
    ASSERT_TRUE(r.reader.ImportScaleFiles(2)) << (r.progress.errors.empty() ? "" : r.progress.errors[0]);
    // The total bar runs over the six files' bytes, the file bar over each file in turn.
    std::vector<std::string> starts;
    // The expected progress starts are one total start over the sum of the six file sizes, then
    // one file start per file in reading order. The sizes are taken from the files themselves, so
    // the test does not depend on record lengths.
    int64_t total = 0;
    for (const auto &[name, caption] :
         std::vector<std::pair<std::string, std::string>>{{"products.dat", "Продуктов"},
                                                          {"format.dat", "Форматов"},
                                                          {"text.dat", "Текстов"},
                                                          {"keyboard.dat", "Функций клавиатуры"},
                                                          {"barcode.dat", "Штрихкодов"},
                                                          {"logo.dat", "Логотипов"}}) {
        const auto size = int64_t(ReadFile(r.files + "/" + name).size());
        starts.push_back("file " + std::to_string(size) + " Чтение файла " + caption + "...");
        total += size;
    }
    // The total start comes before every file start.
    starts.insert(starts.begin(), "total " + std::to_string(total) + " Чтение файлов...");
    EXPECT_EQ(r.progress.starts, starts);
    EXPECT_EQ(r.progress.total.position, total);
    EXPECT_EQ(r.progress.stops, 1);
    EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TBL_PLU"), 2);
    // The name is read back with a trailing space, and the compare includes it.
    EXPECT_EQ(r.Text("SELECT PLU_NAME_WATCH FROM TBL_PLU WHERE PLU_NUM = 42"), "Сыр ");
    EXPECT_EQ(r.Text("SELECT DAT_SALE FROM TBL_PLU WHERE PLU_NUM = 42"), "2024-03-05 14:07:09");
    EXPECT_EQ(r.Text("SELECT DAT_SALE FROM TBL_PLU WHERE PLU_NUM = 43"), "<null>");
    EXPECT_EQ(
        r.Text("SELECT UPTIMEDAY || '/' || UPTIMEHOUR || '/' || UPTIMEMIN || '/' || UPTIME FROM TBL_PLU "
               "WHERE PLU_NUM = 42"),
        "2/3/4/2 дн. 3 ч. 4 мин.");
    EXPECT_EQ(
        r.Text("SELECT UPTIMEDAY || '/' || UPTIMEHOUR || '/' || UPTIMEMIN FROM TBL_PLU WHERE PLU_NUM = 43"),
        "0/23/59");
    EXPECT_EQ(r.Text("SELECT SERT_CODE FROM TBL_PLU WHERE PLU_NUM = 42"), "    ");
    // The 1C code is not in the scale file, so it stays NULL.
    EXPECT_EQ(r.Text("SELECT \"1C_CODE\" FROM TBL_PLU WHERE PLU_NUM = 42"), "<null>");
    EXPECT_EQ(r.Text("SELECT PLU_PRICE || '/' || CODE_NUM || '/' || LABEL_FMT || '/' || BAR_FMT FROM TBL_PLU "
                     "WHERE PLU_NUM = 42"),
              "12345/777/2/3");
    // Label formats: 1 the default, every other > 0 titled as loaded.
    EXPECT_EQ(r.Text("SELECT TITLE || '/' || DEF || '/' || SIZE_ID FROM TBL_LABEL WHERE NUM = 1"),
              "Загруженная № 1/1/7");
    EXPECT_EQ(r.Text("SELECT TITLE || '/' || DEF FROM TBL_LABEL WHERE NUM = 2"), "Загруженная № 2/0");
    EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TBL_LABEL WHERE NUM > 0 AND DEF = 1"), 1);
    EXPECT_EQ(r.Text("SELECT TEXT_WATCH FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L ON L.LABEL_ID = D.LABEL_ID "
                     "WHERE L.NUM = 2 AND D.TEXT_WATCH IS NOT NULL AND D.TEXT_WATCH <> ''"),
              "Привет ");
    // Keys of the layout named: product 42 on key 1, key 2 free; its title.
    EXPECT_EQ(r.Text("SELECT D.PLU_NUM FROM TBL_KEY_DETAIL D JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID "
                     "WHERE K.NUM = 2 AND D.NO_KEY = 1"),
              "42");
    EXPECT_EQ(r.Text("SELECT D.PLU_NUM FROM TBL_KEY_DETAIL D JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID "
                     "WHERE K.NUM = 2 AND D.NO_KEY = 2"),
              "<null>");
    EXPECT_EQ(r.Text("SELECT TITLE FROM TBL_KEY WHERE NUM = 2"), "Загруженная № 2");
    EXPECT_EQ(
        r.Text("SELECT TITLE || '/' || \"5a\" || \"5b\" || \"13a\" || \"13b\" FROM TBL_BAR WHERE NUM = 3"),
        "Загруженный № 3/W5K1");
    // A logo of 1024 zero bytes is stored white.
    auto white = sf::LogoBmpFromDots(std::string(1024, '\xFF'));
    db::Statement logo(r.conn, "SELECT LOGO, TITLE FROM TBL_LOGO WHERE NUM = 2");
    ASSERT_TRUE(logo.Next());
    EXPECT_EQ(logo.Column(0).AsBytes(), *white);
    EXPECT_EQ(logo.Column(1).AsText(), "Загруженный № 2");
}

// The six bytes of a shelf life say more days than 32 bits hold: the product keeps them as read (the
// card and the writer refuse them later, by name), not a number wrapped round.
TEST(CatalogueFiles, TheLongestShelfLifeIsStoredAsRead) {
    Reader r;
    r.WriteCatalogue();
    sf::ProductRecord p;
    p.pluNum = 44;
    // 2^48 - 1 minutes, the largest six-byte value, is 195468733826 days (195468733826 * 1440 =
    // 281474976709440) plus 1215 minutes, which is 20 hours 15 minutes.
    p.shelfLifeMinutes = (uint64_t(1) << 48) - 1;
    WriteFile(r.files + "/products.dat", Enc(p));
    // WriteCatalogue wrote the other five files, and products.dat is then replaced by one holding
    // only product 44, so the query finds just that row.
    ASSERT_TRUE(r.reader.ImportScaleFiles(2));
    EXPECT_EQ(
        r.Text("SELECT UPTIMEDAY || '/' || UPTIMEHOUR || '/' || UPTIMEMIN || '/' || UPTIME FROM TBL_PLU"),
        "195468733826/20/15/195468733826 дн. 20 ч. 15 мин.");
}

TEST(CatalogueFiles, AMissingOrDamagedFileLeavesTheCatalogueAsItWas) {
    struct Case {
        const char *file;
        bool damage; // cut inside a record, else removed
        const char *message;
    };
    for (const Case &c :
         {Case{"logo.dat", false, "Ошибка открытия файла Логотипов!"},
          Case{"products.dat", false, "Ошибка открытия файла Продуктов!"},
          Case{"barcode.dat", true, "barcode.dat"}, Case{"products.dat", true, "products.dat"}}) {
        // Each case gets a fresh Reader, so no file, row or error carries over from the case
        // before.
        SCOPED_TRACE(std::string(c.file) + (c.damage ? " damaged" : " missing"));
        Reader r;
        r.AddProduct(5, "Старый");
        // The label titles before the import, to be compared with those after the failed import.
        const std::string before = r.Text("SELECT GROUP_CONCAT(TITLE, '|') FROM TBL_LABEL ORDER BY NUM");
        r.WriteCatalogue();
        const std::string path = r.files + "/" + c.file;
        if (c.damage)
            WriteFile(path, ReadFile(path).substr(0, 20));
        else
            std::filesystem::remove(path);
        // A failing file leaves products and labels as they were, even when it is logo.dat, the
        // last of the six read.
        EXPECT_FALSE(r.reader.ImportScaleFiles(2));
        ASSERT_EQ(r.progress.errors.size(), 1u);
        EXPECT_NE(r.progress.errors[0].find(c.message), std::string::npos) << r.progress.errors[0];
        EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TBL_PLU"), 1);
        EXPECT_EQ(r.Text("SELECT PLU_NAME_WATCH FROM TBL_PLU"), "Старый");
        EXPECT_EQ(r.Text("SELECT GROUP_CONCAT(TITLE, '|') FROM TBL_LABEL ORDER BY NUM"), before);
    }
}

TEST(MemoryCard, FilesGoToTheCardAndBackWithTheirDates) {
    Reader r;
    TempDir card;
    r.WriteCatalogue();
    WriteFile(r.files + "/summary.dat", SummaryBytes(1, 1, {0, 0, 0, 0}));
    // A whole second, so that the copy's time resolution does not matter.
    const auto stamp = std::chrono::floor<std::chrono::seconds>(
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(50));
    // A modification time 50 hours in the past, so a copy that did not keep it would show a
    // different time.
    std::filesystem::last_write_time(r.files + "/format.dat", stamp);

    ASSERT_TRUE(r.reader.CopyScaleFiles(card.Path(), kCopyToCard));
    EXPECT_EQ(ReadFile(card.Path("products.dat")), ReadFile(r.files + "/products.dat"));
    EXPECT_EQ(std::filesystem::last_write_time(card.Path("format.dat")), stamp);
    EXPECT_FALSE(std::filesystem::exists(card.Path("summary.dat"))); // never copied to the card
    // The total bar counts files, six, not bytes.
    EXPECT_EQ(r.progress.total.maximum, 6);

    // Back from the card: the six files, and the totals file alone.
    for (const auto &f : std::filesystem::directory_iterator(r.files))
        std::filesystem::remove(f.path());
    // The files folder was emptied, so everything found after this comes from the card.
    ASSERT_TRUE(r.reader.CopyScaleFiles(card.Path(), kCopyFromCard));
    EXPECT_EQ(std::filesystem::last_write_time(r.files + "/format.dat"), stamp);
    EXPECT_FALSE(std::filesystem::exists(r.files + "/summary.dat"));
    // RestoreFromCard brings the files back and imports them: the catalogue's two products replace
    // the one table row there was.
    ASSERT_TRUE(r.reader.RestoreFromCard(card.Path(), 2));
    EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TBL_PLU"), 2);

    // No totals on the card: the copy fails before any import.
    EXPECT_FALSE(r.reader.ReadTotalsFromCard(card.Path()));
    EXPECT_EQ(r.progress.errors, std::vector<std::string>{"Ошибка копирования файлов!"});
    EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    WriteFile(card.Path("summary.dat"), SummaryBytes(1, 1, {0, 0, 0, 0}));
    ASSERT_TRUE(r.reader.ReadTotalsFromCard(card.Path()));
    // Totals read from a card are titled "Карта" in BALANCE.
    EXPECT_EQ(r.Text("SELECT BALANCE FROM TMP_LOG"), "Карта");
    EXPECT_EQ(r.progress.total.maximum, 28); // the import's bar, after the copy's of 1
}

// A totals file with more records than any scale holds products (here from a memory card) is refused
// before a record is read, and TMP_LOG stays as it was.
TEST(MemoryCard, TotalsLongerThanAnyScaleHoldsAreRefused) {
    Reader r;
    TempDir card;
    // An empty file is made, then grown with zero bytes by resize_file to one 28-byte record past
    // kMaxSummaryBytes.
    std::ofstream(card.Path("summary.dat")).close();
    std::filesystem::resize_file(card.Path("summary.dat"), uintmax_t(sf::kMaxSummaryBytes) + 28);
    EXPECT_FALSE(r.reader.ReadTotalsFromCard(card.Path()));
    // Two messages: the refusal with its reason, then the card read's own failure message.
    EXPECT_EQ(r.progress.errors,
              (std::vector<std::string>{
                  "Ошибка обработки файла Итогов!\n\rФайл итогов больше, чем могут хранить весы.",
                  "Ошибка обработки файла итогов!"}));
    EXPECT_EQ(r.Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
}

TEST(MemoryCard, AMissingCardOrFileStopsTheCopy) {
    Reader r;
    r.WriteCatalogue();
    std::filesystem::remove(r.files + "/text.dat");
    TempDir card;
    // With text.dat removed the copy fails, yet format.dat is on the card already, as the next
    // check expects.
    EXPECT_FALSE(r.reader.CopyScaleFiles(card.Path(), kCopyToCard));
    EXPECT_TRUE(std::filesystem::exists(card.Path("format.dat"))); // copied before the failure stay
    // A folder that does not exist fails too, with an error of its own, which makes two errors in
    // all.
    EXPECT_FALSE(r.reader.CopyScaleFiles(card.Path("gone"), kCopyToCard));
    EXPECT_EQ(r.progress.errors.size(), 2u);
    // Building the files fails: the builder's own message only.
    r.progress.errors.clear();
    // A builder that always fails: WriteMemoryCard returns false and the reader adds no error of
    // its own.
    r.reader.SetBuilder([](int) { return false; });
    EXPECT_FALSE(r.reader.WriteMemoryCard(card.Path(), 0));
    EXPECT_TRUE(r.progress.errors.empty());
}

#include "engine/unitScaleSearch.h"
#include "fake_dorn.h"

namespace {
// Window procedure for the message window: every message goes to the TDornExchange passed as
// context, and it always returns 0.
LRESULT SearchProc(HWND, UINT msg, WPARAM w, LPARAM l, void *ctx) {
    static_cast<TDornExchange *>(ctx)->HandleMessage(msg, w, l);
    return 0;
}
} // namespace

TEST(ScaleSearch, NewScalesAreAddedOnceWithNumberedTitles) {
    UserBase base;
    FakeDorn dorn; // every poll answers
    testsupport::RecordingProgress progress;
    // The engine takes the waiter when it is built, before the window exists, so the waiter starts
    // with a null window and is replaced once the window is made.
    PumpWaiter waiter(0);
    testsupport::CheckedTexts texts;
    TDornExchange engine(dorn, waiter, texts);
    HWND window = CreateMessageWindow(SearchProc, &engine);
    waiter = PumpWaiter(window);
    // Two stored scales already use the titles numbered 2 and 1, and one of them has an address
    // that will answer again.
    ASSERT_TRUE(core::cmdAddConf(base.conn, core::ltLan, "Найденные № 2", "10.0.0.9").ok());
    ASSERT_TRUE(core::cmdAddConf(base.conn, core::ltLan, "Найденные № 1", "10.0.0.8").ok());
    // An answer that is no IPv4 address is never added.
    dorn.searchAnswers = {"127.0.0.5", "127.0.0.6", "10.0.0.9", "127.0.0.256", "127.0.0.7:1"};
    EXPECT_TRUE(SearchScales(engine, progress, base.conn, window, {"COM3"}, "Найденные №"));
    // Lets the fake finish its pumping before the table is read.
    dorn.JoinPumping(window);
    EXPECT_EQ(
        base.Text("SELECT GROUP_CONCAT(TYPE_ID || ':' || ADDR || ':' || TITLE, '|') FROM "
                  "(SELECT * FROM TBL_CONF ORDER BY CONF_ID)"),
        "2:10.0.0.9:Найденные № 2|2:10.0.0.8:Найденные № 1|1:3:Найденные № 1_|2:127.0.0.5:Найденные № 2_|"
        "2:127.0.0.6:Найденные № 3");
    // A second search finds the same scales and adds nothing.
    EXPECT_TRUE(SearchScales(engine, progress, base.conn, window, {"COM3"}, "Найденные №"));
    dorn.JoinPumping(window);
    EXPECT_EQ(base.Int("SELECT COUNT(*) FROM TBL_CONF"), 5);
    // The fake's second logged call is the LAN search, a UDP broadcast to port 5001.
    EXPECT_EQ(dorn.log.at(1), "Search LAN:UDP BROADCAST:5001");
    DestroyMessageWindow(window);
}
