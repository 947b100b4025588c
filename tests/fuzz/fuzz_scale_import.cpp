// Fuzz target of the step that writes what a scale or a memory card gives into the user database: the
// reader of the scale data files (TScaleReader) over a FILES/ folder of its own, on a private copy of
// the empty user database. The first byte of the input chooses the file (a ScaleFileType number, taken
// modulo 7), the rest is its bytes; the other catalogue files are there and empty.
//
// What must hold:
//   - a file that does not decode whole is refused, and a refused import leaves the user database as
//     it was;
//   - a catalogue taken holds one product per record of products.dat, in file order, with the values
//     the record carries: the numbers, the sell-by date, the shelf life (its days, hours and minutes
//     make the record's minutes), the three ScaleTexts byte for byte;
//   - totals taken give one TMP_LOG row per record with its number, weights, counts and date;
//   - every text the import writes is UTF-8, and every DisplayText at most 250 characters.
// Each input runs inside a transaction that is rolled back afterwards, so every input meets the same
// database.
#include "fuzz_check.h"

#include "core/unitMainDataTexts.h"
#include "core/unitProgress.h"
#include "db/connection.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "engine/unitScaleReader.h"
#include "scalefiles/recordfile.h"
#include "scalefiles/records.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sf = scalefiles;
namespace fs = std::filesystem;

namespace {

constexpr const char *kCatalogueFiles[] = {"products.dat", "format.dat",  "text.dat",
                                           "keyboard.dat", "barcode.dat", "logo.dat"};
const db::DateTime kNow{2026, 5, 4, 3, 2, 1};

// The folder of this process (in memory where the machine has it) with its copy of the empty user
// database, open, and FILES/ beside it; removed at exit. `pristine` is the fingerprint of that database
// as every input meets it.
struct Place {
    fs::path dir, files;
    db::Connection conn;
    std::vector<std::string> fingerprintSql;
    std::string pristine;
};

std::string Fingerprint(Place &place);

Place &Here() {
    static Place *place = [] {
        auto *p = new Place;
        p->dir = FuzzFolder("import");
        p->files = p->dir / "FILES";
        fs::create_directories(p->files);
        fs::copy_file(TALEKO_FUZZ_USER_BASE, p->dir / "Taleko.mdb");
        FUZZ_CHECK(p->conn.Open((p->dir / "Taleko.mdb").string(), TALEKO_FUZZ_PASSWORD).ok());
        // No totals yet, and a product whose name the totals look up.
        FUZZ_CHECK(p->conn.Exec("DELETE FROM TMP_LOG").ok());
        FUZZ_CHECK(p->conn.Exec("INSERT INTO TBL_PLU (PLU_NUM, PLU_NAME_WATCH) VALUES (1234, 'Сыр')").ok());
        // What an import may change: every column of these tables, summed up by the database itself.
        for (const char *table : {"TBL_PLU", "TMP_LOG", "TBL_LABEL", "TBL_LABEL_DETAIL", "TBL_KEY",
                                  "TBL_KEY_DETAIL", "TBL_BAR", "TBL_LOGO"}) {
            std::string columns;
            db::Statement info(p->conn, std::string("PRAGMA table_info(") + table + ")");
            while (info.Next())
                columns += std::string(columns.empty() ? "" : " || ','|| ") + "quote(\"" +
                           std::string(info.Column("name").AsText()) + "\")";
            FUZZ_CHECK(info.status().ok() && !columns.empty());
            p->fingerprintSql.push_back("SELECT COUNT(*) || ':' || IFNULL(group_concat(" + columns +
                                        ", ';'), '') FROM (SELECT * FROM " + table + " ORDER BY rowid)");
        }
        p->pristine = Fingerprint(*p);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Here().dir, ec);
        });
        return p;
    }();
    return *place;
}

void WriteFile(const fs::path &path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    FUZZ_CHECK(out.good());
}

// Every row of a query, its columns as text ("<null>" for NULL).
std::vector<std::vector<std::string>> Rows(db::Connection &conn, const std::string &sql) {
    std::vector<std::vector<std::string>> rows;
    db::Statement st(conn, sql);
    while (st.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < st.ColumnCount(); ++i)
            row.push_back(st.Column(i).IsNull() ? std::string("<null>") : st.Column(i).AsBytes());
        rows.push_back(std::move(row));
    }
    FUZZ_CHECK(st.status().ok());
    return rows;
}

// What an import may change, as one text.
std::string Fingerprint(Place &place) {
    std::string out;
    for (const std::string &sql : place.fingerprintSql) {
        db::Statement st(place.conn, sql);
        FUZZ_CHECK(st.Next());
        out += st.Column(0).AsBytes() + '\n';
    }
    return out;
}

size_t Utf8Chars(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The texts the import writes: UTF-8, DisplayTexts at most 250 characters.
void CheckTexts(db::Connection &conn) {
    for (const auto &row :
         Rows(conn, "SELECT PLU_NAME_WATCH, PLU_CONT_WATCH, ADVERT_WATCH, UPTIME, SERT_CODE FROM TBL_PLU"))
        for (size_t i = 0; i < row.size(); ++i) {
            FUZZ_CHECK(IsUtf8(row[i]));
            FUZZ_CHECK(i > 2 || Utf8Chars(row[i]) <= 250);
        }
    for (const auto &row : Rows(conn, "SELECT TEXT_WATCH FROM TBL_LABEL_DETAIL WHERE TEXT_WATCH IS NOT NULL"))
        FUZZ_CHECK(IsUtf8(row[0]) && Utf8Chars(row[0]) <= 250);
    for (const char *sql :
         {"SELECT TITLE FROM TBL_LABEL", "SELECT TITLE FROM TBL_KEY", "SELECT TITLE FROM TBL_LOGO",
          "SELECT * FROM TBL_BAR", "SELECT PLU_NAME, BALANCE FROM TMP_LOG"})
        for (const auto &row : Rows(conn, sql))
            for (const std::string &value : row)
                FUZZ_CHECK(value == "<null>" || IsUtf8(value));
}

template <class R>
bool DecodesWhole(std::string_view bytes, typename sf::RecordCursor<R>::Decoder decode,
                  std::vector<R> *records = nullptr) {
    sf::RecordCursor<R> cursor(bytes, decode);
    while (!cursor.atEnd()) {
        auto record = cursor.Next();
        if (!record)
            return false;
        if (records)
            records->push_back(std::move(*record));
    }
    return true;
}

std::string Date(const sf::SaleDate &d) {
    return db::DateTime{d.year, d.month, d.day, d.hour, d.minute, d.second}.ToIso();
}

// The products as the records of products.dat carry them.
void CheckProducts(db::Connection &conn, const std::vector<sf::ProductRecord> &records) {
    const auto rows =
        Rows(conn, "SELECT PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, PLU_PRICE, PACK_WEIG, CODE_NUM, "
                   "MAIN_GROUP, DAT_SALE, UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, PLU_NAME_SCALE, "
                   "PLU_CONT_SCALE, ADVERT_SCALE FROM TBL_PLU ORDER BY PLU_ID");
    FUZZ_CHECK(rows.size() == records.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const sf::ProductRecord &p = records[i];
        const std::vector<std::string> &r = rows[i];
        const std::string numbers[] = {
            std::to_string(p.pluNum),        std::to_string(p.pluStat),       std::to_string(p.labelFormat),
            std::to_string(p.barcodeFormat), std::to_string(p.barcodePrefix), std::to_string(p.price),
            std::to_string(p.tare),          std::to_string(p.code),          std::to_string(p.mainGroup)};
        for (size_t k = 0; k < std::size(numbers); ++k)
            FUZZ_CHECK(r[k] == numbers[k]);
        FUZZ_CHECK(r[9] == (p.saleDate ? Date(*p.saleDate) : std::string("<null>")));
        const long long days = std::stoll(r[10]), hours = std::stoll(r[11]), minutes = std::stoll(r[12]);
        FUZZ_CHECK(days >= 0 && hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60);
        FUZZ_CHECK(uint64_t(days) * 1440 + uint64_t(hours) * 60 + uint64_t(minutes) == p.shelfLifeMinutes);
        FUZZ_CHECK(r[13] == p.name && r[14] == p.contents && r[15] == p.advert);
    }
}

// The totals as the records of summary.dat carry them, in file order.
void CheckTotals(db::Connection &conn, const std::vector<sf::SummaryRecord> &records) {
    const auto rows =
        Rows(conn, "SELECT PLU_NUM, DAY_WEIGHT, DAY_COUNT, MONTH_WEIGHT, MONTH_COUNT, TRANS_DATE, "
                   "CREATE_DATE, BALANCE, PLU_NAME FROM TMP_LOG ORDER BY LOG_ID");
    FUZZ_CHECK(rows.size() == records.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const sf::SummaryRecord &s = records[i];
        const std::vector<std::string> &r = rows[i];
        FUZZ_CHECK(r[0] == std::to_string(s.pluNum) && r[1] == std::to_string(s.dayWeight));
        FUZZ_CHECK(r[2] == std::to_string(s.dayCount) && r[3] == std::to_string(s.monthWeight));
        FUZZ_CHECK(r[4] == std::to_string(s.monthCount));
        const sf::TotalsDate *d = s.transDate ? &*s.transDate : nullptr;
        FUZZ_CHECK(r[5] == (d ? db::DateTime{d->year, d->month, d->day, d->hour, 0, 0}.ToIso() : "<null>"));
        FUZZ_CHECK(r[6] == kNow.ToIso() && r[7] == "Весы");
        FUZZ_CHECK(s.pluNum != 1234 || r[8] == "Сыр");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    Place &place = Here();
    const auto kind = sf::ScaleFileType(data[0] % 7 + 1);
    const std::string_view bytes = FuzzBytes(data + 1, size - 1);

    db::Transaction outer(place.conn);
    FUZZ_CHECK(outer.status().ok());
    core::BuiltInTexts texts;
    core::NoProgress progress;
    engine::TScaleReader reader(place.conn, progress, texts, place.files.string());
    reader.SetClock([] { return kNow; });

    bool taken = false;
    if (kind == sf::ScaleFileType::kSummary) {
        WriteFile(place.files / "summary.dat", bytes);
        std::vector<sf::SummaryRecord> records;
        const bool whole = DecodesWhole<sf::SummaryRecord>(bytes, sf::DecodeSummary, &records);
        taken = reader.ImportSummaryFile("Весы");
        FUZZ_CHECK(whole || !taken);
        if (taken)
            CheckTotals(place.conn, records);
    } else {
        for (const char *name : kCatalogueFiles)
            WriteFile(place.files / name, "");
        WriteFile(place.files / sf::ScaleFileName(kind), bytes);
        std::vector<sf::ProductRecord> products;
        bool whole = false;
        switch (kind) {
        case sf::ScaleFileType::kProducts:
            whole = DecodesWhole<sf::ProductRecord>(bytes, sf::DecodeProduct, &products);
            break;
        case sf::ScaleFileType::kFormats:
            whole = DecodesWhole<sf::FormatRecord>(bytes, sf::DecodeFormat);
            break;
        case sf::ScaleFileType::kBarcodes:
            whole = DecodesWhole<sf::BarcodeRecord>(bytes, sf::DecodeBarcode);
            break;
        case sf::ScaleFileType::kLogos:
            whole = DecodesWhole<sf::LogoRecord>(bytes, sf::DecodeLogo);
            break;
        case sf::ScaleFileType::kTexts:
            whole = DecodesWhole<sf::TextRecord>(bytes, sf::DecodeText);
            break;
        default:
            whole = DecodesWhole<sf::KeyRecord>(bytes, sf::DecodeKey);
            break;
        }
        taken = reader.ImportScaleFiles(1);
        FUZZ_CHECK(whole || !taken);
        if (taken)
            CheckProducts(place.conn, products);
    }
    if (!taken)
        FUZZ_CHECK(Fingerprint(place) == place.pristine);
    CheckTexts(place.conn);
    outer.Rollback();
    return 0;
}
