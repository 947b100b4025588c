// Writes the binary seeds of the fuzz targets into seeds/<target>/ below the folder given, from the
// program's own encoders and the tests' dBase writer (the text seeds, lang_file, registry and
// disk_ini, are kept by hand). Build and run when a record layout changes:
//   cmake --build build --target make_fuzz_seeds && build/tests/make_fuzz_seeds tests/fuzz
#include "../main/imports/dbf_fixture.h"

#include "scalefiles/logo.h"
#include "scalefiles/records.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace sf = scalefiles;
namespace fs = std::filesystem;

namespace {

fs::path g_root;
bool g_ok = true;

void Write(const std::string &target, const std::string &name, const std::string &bytes) {
    const fs::path dir = g_root / "seeds" / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    g_ok = g_ok && out.good();
}

// A seed and the same bytes cut short inside their last part (the error path of every reader).
void Seed(const std::string &target, const std::string &name, const std::string &bytes) {
    Write(target, name, bytes);
    Write(target, name + "_cut", bytes.substr(0, bytes.size() - std::min<size_t>(bytes.size(), 3)));
}

// A seed of one scale data file: for the decoders of its kind, and for the reader that writes it into
// the database (behind the byte that chooses the file).
void FileSeed(sf::ScaleFileType kind, const std::string &name, const std::string &bytes) {
    std::string file = sf::ScaleFileName(kind);
    Seed(file.substr(0, file.find('.')) + "_dat", name, bytes);
    Seed("scale_import", file.substr(0, file.find('.')) + "_" + name, char(uint8_t(kind) - 1) + bytes);
}

template <class R> std::string Encoded(const R &record) {
    auto bytes = sf::Encode(record);
    if (!bytes) {
        std::fprintf(stderr, "make_fuzz_seeds: a record is refused (%s)\n", bytes.error().field.c_str());
        g_ok = false;
        return {};
    }
    return *bytes;
}

std::string Dots(char a, char b) {
    std::string dots;
    for (size_t i = 0; i < sf::kLogoDotBytes; ++i)
        dots += (i / 16) % 2 ? a : b;
    return dots;
}

void ScaleFiles() {
    sf::ProductRecord p;
    p.pluNum = 1234;
    p.pluStat = 1;
    p.barcodeFormat = 2;
    p.barcodePrefix = 21;
    p.price = 12345;
    p.tare = 250;
    p.code = 77;
    p.saleDate = sf::SaleDate{2024, 3, 5, 14, 7, 9};
    p.shelfLifeMinutes = 3064;
    p.sertCode = "АЯ45";
    p.mainGroup = 300;
    p.name = "\x03\x02"
             "AB\x0C\x01\x01"
             "C\x0D";
    p.advert = std::string("\0\0\x0D", 3);
    sf::ProductRecord q;
    q.pluNum = 7;
    FileSeed(sf::ScaleFileType::kProducts, "two", Encoded(p) + Encoded(q));

    sf::FormatRecord f;
    f.number = 3;
    f.slots[0] = {10, 20, 5, 40, 2, 1};
    f.slots[sf::kSlotCount - 1] = {1, 2, 3, 4, 254, 5};
    FileSeed(sf::ScaleFileType::kFormats, "one", Encoded(f));

    sf::BarcodeRecord b;
    b.number = 3;
    const char *positions[] = {"P2", "P1", "T5", "T4", "T3", "T2", "T1", "W5", "W4", "W3", "W2", "W1", "K1"};
    for (size_t i = 0; i < b.positions.size(); ++i)
        b.positions[i] = positions[i];
    sf::BarcodeRecord none;
    FileSeed(sf::ScaleFileType::kBarcodes, "two", Encoded(b) + Encoded(none));

    std::string logos;
    for (int n = 1; n <= 4; ++n)
        logos += Encoded(sf::LogoRecord{n, n == 2 ? sf::EmptyLogoDots() : Dots(char(0x0F * n), '\xFF')});
    FileSeed(sf::ScaleFileType::kLogos, "four", logos);

    sf::TextRecord t{1, 20,
                     "\x03\x02"
                     "AB\x0C\x01\x01"
                     "C\x0D"};
    sf::TextRecord empty{2, 1, std::string("\0\0\x0D", 3)};
    FileSeed(sf::ScaleFileType::kTexts, "two", Encoded(t) + Encoded(empty));

    FileSeed(sf::ScaleFileType::kKeyboard, "three",
             Encoded(sf::KeyRecord{1, 1234, 0}) + Encoded(sf::KeyRecord{2, 0, 1}) +
                 Encoded(sf::KeyRecord{72, 7, 2}));

    sf::SummaryRecord s;
    s.pluNum = 1234;
    s.dayWeight = 150000;
    s.dayCount = 12;
    s.monthWeight = 2500000;
    s.monthCount = 310;
    s.transDate = sf::TotalsDate{2024, 2, 29, 23};
    sf::SummaryRecord undated;
    undated.pluNum = 5;
    FileSeed(sf::ScaleFileType::kSummary, "two", Encoded(s) + Encoded(undated));
}

void Logos() {
    auto plain = sf::LogoBmpFromDots(Dots('\x55', '\xAA'));
    if (plain)
        Seed("logo_picture", "plain", *plain);
    // The same dots top-down with the palette reversed: the picture is read, the plain form stored.
    if (plain) {
        std::string topDown = *plain;
        dbffixture::Put32(topDown, 22, uint32_t(-64));
        for (int row = 0; row < 64; ++row)
            for (int i = 0; i < 16; ++i)
                topDown[62 + size_t(row) * 16 + size_t(i)] =
                    char(~(*plain)[62 + size_t(63 - row) * 16 + size_t(i)]);
        std::swap(topDown[54], topDown[58]);
        std::swap(topDown[55], topDown[59]);
        std::swap(topDown[56], topDown[60]);
        Seed("logo_picture", "topdown", topDown);
    }
    auto small = sf::MonoBmpFromRows(40, 8, std::string(sf::MonoBmpRowBytes(40) * 8, '\x3C'));
    if (small)
        Seed("logo_picture", "small", *small);
}

// One dBase input of the fuzz target: two bytes of the memo length, the table, the memo file.
std::string DbfInput(const std::string &table, const std::string &memo) {
    std::string input(2, '\0');
    dbffixture::Put16(input, 0, uint16_t(memo.size()));
    return input + table + memo;
}

void Dbf() {
    using dbffixture::Field;
    using dbffixture::Record;
    const std::vector<Field> fields = {{"PRD_PLU", 'N', 6},
                                       {"PRD_NAME", 'C', 20},
                                       {"PRD_PRCE", 'C', 8},
                                       {"PRD_DATE", 'D', 8},
                                       {"FLG", 'L', 1}};
    const std::vector<Record> records = {
        {{{"PRD_PLU", "12"}, {"PRD_NAME", "Молоко"}, {"PRD_PRCE", "45.50"}, {"PRD_DATE", "20240305"}}},
        {{{"PRD_PLU", "13"}, {"PRD_NAME", "Хлеб"}, {"FLG", "T"}}, true}};
    Seed("dbf_table", "win1251",
         DbfInput(dbffixture::MakeTable(fields, records, imports::CodePage::kWindows1251, 0xC9), {}));
    Seed("dbf_table", "dos866",
         DbfInput(dbffixture::MakeTable(fields, records, imports::CodePage::kDos866, 0x26), {}));

    const std::vector<Field> memoFields = {{"ID", 'C', 4}, {"NOTE", 'M', 10}};
    const std::vector<Record> memoRecords = {{{{"ID", "a"}, {"NOTE", "1"}}}, {{{"ID", "b"}, {"NOTE", ""}}}};
    // Level III memo: 64-byte blocks are level IV only, so block 1 starts at 512.
    std::string memo3 = std::string(512, '\0') + "first note\x1A\x1A";
    Seed("dbf_table", "memo3",
         DbfInput(dbffixture::MakeTable(memoFields, memoRecords, imports::CodePage::kWindows1251, 0xC9),
                  memo3));
    // Level IV memo: block size 64 in the header, the text behind FF FF 08 00 and its length.
    std::string memo4(64 * 2, '\0');
    memo4[20] = 64;
    std::string block = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0') + "fourth";
    dbffixture::Put32(block, 4, uint32_t(block.size()));
    memo4.replace(64, block.size(), block);
    Seed("dbf_table", "memo4",
         DbfInput(dbffixture::MakeTable(memoFields, memoRecords, imports::CodePage::kWindows1251, 0xC9, 0x8B),
                  memo4));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER (tests/fuzz)\n");
        return 2;
    }
    g_root = argv[1];
    ScaleFiles();
    Logos();
    Dbf();
    if (!g_ok)
        std::fprintf(stderr, "make_fuzz_seeds: a seed could not be written\n");
    return g_ok ? 0 : 1;
}
