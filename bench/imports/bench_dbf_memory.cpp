// The memory the product import takes for a large dBase file: the import alone (reading the file and
// writing every product, no window), in a fresh process per file, against the size of the file.
//
//   bench_dbf_memory [refused | tiny] [megabytes = 64 ...]
//
// With BENCH_KEEP_FILE=<folder> the files are written there and left for a profiler: "bench_dbf_memory
// --first=import <file>" imports one of them. For each size the parent writes a file of that many megabytes,
// then runs itself again on it; the child opens a copy of the empty user database, reads the file and imports
// it, and prints its peak resident size (VmHWM) and its time. The file holds products of the short layout
// with short text fields, so that the records are many (about 590 bytes a record); with "refused", records of
// 16 bytes (a blank PRD_ID and PRD_NAME, every other field missing) that the import refuses one and all, each
// with the longest remark: the most records, and remarks, a file of that size can hold; with "tiny",
// records of 16 bytes that each hold an identifier of their own and a name, so that every one becomes
// a product: the most products a file of that size can hold. Target: peak at most 1.5 x the file size
// + 60 MB.
#include "../../tests/main/imports/dbf_fixture.h"

#include "bench_support.h"
#include "core/unitMainDataTexts.h"
#include "core/unitProgress.h"
#include "imports/dbfImport.h"
#include "support/shipped_db.h"
#include "support/tempdir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::vector<dbffixture::Field> Fields() {
    std::vector<dbffixture::Field> f = dbffixture::ProductFields(19);
    for (dbffixture::Field &field : f)
        if (field.type == 'C' && field.length > 100)
            field.length = 100;
    return f;
}

// Writes the table record batch by record batch, never holding the whole file.
size_t WriteProducts(const std::string &path, size_t megabytes) {
    const std::vector<dbffixture::Field> fields = Fields();
    const std::string header = dbffixture::MakeTable(fields, {}, imports::CodePage::kWindows1251, 0xC9);
    const size_t headerBytes = header.size() - 1; // without the end-of-file byte
    size_t recordBytes = 1;
    for (const dbffixture::Field &f : fields)
        recordBytes += size_t(f.length);
    const size_t count = megabytes * 1024 * 1024 / recordBytes;
    std::ofstream out(path, std::ios::binary);
    std::string head = header.substr(0, headerBytes);
    dbffixture::Put32(head, 4, uint32_t(count));
    out << head;
    for (size_t done = 0; done < count;) {
        std::vector<dbffixture::Record> batch;
        for (; batch.size() < 1000 && done < count; ++done) {
            const std::string n = std::to_string(done + 1);
            batch.push_back({{{"PRD_ID", "1C-" + n},
                              {"PRD_NAME", "Колбаса варёная «Докторская» № " + n},
                              {"PRD_PLU", n},
                              {"PRD_CODE", n},
                              {"PRD_PRCE", std::to_string(100 + done % 900) + ",50"},
                              {"GRP_ID", std::to_string(done % 50)},
                              {"PRD_LIFE", "5"},
                              {"PRD_CMP1", "Свинина, говядина, вода, соль, специи"},
                              {"PRD_INFO", "Хранить при температуре от 0 до 6 °C"}}});
        }
        const std::string part = dbffixture::MakeTable(fields, batch, imports::CodePage::kWindows1251, 0xC9);
        out.write(part.data() + headerBytes, std::streamsize(part.size() - headerBytes - 1));
    }
    out << '\x1A';
    return count;
}

// Writes a table of `megabytes` of 16-byte records, a block at a time, within the import's bound of
// the file size. Refused: a blank identifier and name (and no other field), so every record is
// refused. Tiny: each record has an identifier of its own and a name, so every record becomes a
// product (with a warning for the fields the file lacks): the most products a file of that size holds.
size_t WriteSmall(const std::string &path, size_t megabytes, bool sound) {
    const std::vector<dbffixture::Field> fields = {{"PRD_ID", 'C', 8}, {"PRD_NAME", 'C', 7}};
    const std::string header = dbffixture::MakeTable(fields, {}, imports::CodePage::kWindows1251, 0xC9);
    const size_t headerBytes = header.size() - 1, recordBytes = 16;
    const size_t bytes = std::min<size_t>(megabytes * 1024 * 1024, size_t(imports::kMaxDbfBytes));
    const size_t count = (bytes - headerBytes - 1) / recordBytes;
    std::ofstream out(path, std::ios::binary);
    std::string head = header.substr(0, headerBytes);
    dbffixture::Put32(head, 4, uint32_t(count));
    out << head;
    std::string block;
    for (size_t done = 0; done < count;) {
        block.assign(std::min<size_t>(count - done, 65536) * recordBytes, ' ');
        if (sound) {
            for (size_t at = 0; at < block.size(); at += recordBytes, ++done) {
                const std::string id = std::to_string(done + 1);
                block.replace(at + 1, id.size(), id);
                block.replace(at + 9, 5, "\xD2\xEE\xE2\xE0\xF0"); // "Товар" in Windows-1251
            }
        } else {
            done += block.size() / recordBytes;
        }
        out.write(block.data(), std::streamsize(block.size()));
    }
    out << '\x1A';
    return count;
}

} // namespace

int main(int argc, char **argv) {
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    if (!first.empty()) {
        // The child: import the file named after "--first=import".
        testsupport::UserBaseCopy base;
        if (!base.opened.ok() || argc < 2)
            return 1;
        const auto t0 = benchsupport::Clock::now();
        imports::DbfTable table;
        std::string why;
        if (!table.Open(argv[1], why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        core::BuiltInTexts texts;
        core::NoProgress none;
        const imports::DbfImportResult result = imports::ImportDbfProducts(base.conn, table, {}, texts, none);
        if (!result.status.ok()) {
            std::fprintf(stderr, "%s\n", result.status.message().c_str());
            return 1;
        }
        benchsupport::PrintFirst(benchsupport::Ms(benchsupport::Clock::now() - t0));
        benchsupport::PrintFigure("peak_kb", double(benchsupport::StatusKb("VmHWM:")));
        benchsupport::PrintFigure("written", double(result.written));
        benchsupport::PrintFigure("rows", double(result.rows.size()));
        return 0;
    }
    std::vector<size_t> sizes;
    std::string mode = "goods";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "refused" || std::string(argv[i]) == "tiny")
            mode = argv[i];
        else
            sizes.push_back(size_t(std::max(1, std::atoi(argv[i]))));
    }
    if (sizes.empty())
        sizes.push_back(64);
    testsupport::TempDir dir("talekobench");
    const char *keep = std::getenv("BENCH_KEEP_FILE");
    std::printf("%s\n", benchsupport::Load().c_str());
    for (const size_t mb : sizes) {
        const std::string name = mode + std::to_string(mb) + ".dbf";
        const std::string path = keep ? std::string(keep) + "/" + name : dir.Path(name);
        const size_t count = mode == "goods" ? WriteProducts(path, mb) : WriteSmall(path, mb, mode == "tiny");
        const double fileMb =
            double(std::ifstream(path, std::ios::binary | std::ios::ate).tellg()) / (1024 * 1024);
        const benchsupport::Figures f = benchsupport::RunFresh("import", {path});
        const double peakMb = f.at("peak_kb") / 1024;
        const double target = 1.5 * fileMb + 60;
        std::printf(
            "%.1f MB file, %zu records (%.0f written, %.0f result rows): peak %.1f MB = %.2f x the file, "
            "target %.1f MB (%s), import %.1f s, %s\n",
            fileMb, count, f.at("written"), f.at("rows"), peakMb, peakMb / fileMb, target,
            peakMb <= target ? "within" : "OVER", f.at("first") / 1000, benchsupport::Load().c_str());
        std::fflush(stdout);
        if (keep)
            std::printf("kept %s\n", path.c_str());
        else
            std::remove(path.c_str());
    }
    return 0;
}
