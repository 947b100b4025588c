// Times BuildScaleFiles over a catalogue of many products against a bare SELECT of the same product
// columns on the same connection, and reports the build's peak memory above the idle size.
//
//   bench_writer [products] [rounds]      (defaults: 100000 products, 5 rounds)
#include "db/connection.h"
#include "core/unitMainDataTexts.h"
#include "engine/scaleFileBuilder.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "support/shipped_db.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

long StatusKb(const char *key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Check(const db::Status &s, const char *what) {
    if (!s.ok()) {
        std::fprintf(stderr, "%s: %s\n", what, s.message().c_str());
        std::exit(1);
    }
}

std::string Line(int font, const std::string &text, bool last) {
    return std::string{char(font), char(text.size())} + text + char(last ? 0x0D : 0x0C);
}

} // namespace

int main(int argc, char **argv) {
    const int products = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    namespace fs = std::filesystem;
    testsupport::UserBaseCopy base;
    Check(base.opened, "open");
    const fs::path dir = base.dir.Root();

    {
        db::Connection &conn = base.conn;
        db::Transaction tr(conn);
        db::Statement ins(conn,
                          "INSERT INTO TBL_PLU (PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, PLU_PRICE, "
                          "PACK_WEIG, CODE_NUM, DAT_SALE, UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, SERT_CODE, "
                          "MAIN_GROUP, PLU_NAME_WATCH, PLU_NAME_SCALE, PLU_CONT_SCALE, ADVERT_SCALE) VALUES "
                          "(:n, 0, :lf, 1, 22, :p, 0, :n, NULL, 5, 0, 0, 'AB12', 1, :w, :ns, :cs, :as)");
        for (int i = 1; i <= products; ++i) {
            std::string name = "Product number " + std::to_string(i);
            (void)ins.Bind("n", i);
            (void)ins.Bind("lf", i % 3 == 0 ? db::Value() : db::Value(1 + i % 10));
            (void)ins.Bind("p", 1000 + i % 50000);
            (void)ins.Bind("w", name);
            (void)ins.Bind("ns",
                           db::Value::Blob(Line(3, name, false) + Line(1, "second line of the name", true)));
            (void)ins.Bind("cs", db::Value::Blob(Line(0, "contents: pork, beef, salt, spices, water", true)));
            (void)ins.Bind("as", db::Value::Blob(Line(0, "", true)));
            Check(ins.Exec(), "insert");
            Check(ins.Reset(), "reset");
        }
        Check(tr.Commit(), "commit");
    }
    base.conn.Close(); // the measured rounds run on a connection of their own

    db::Connection conn;
    Check(conn.Open((dir / "Taleko.mdb").string(), testsupport::kPassword), "open");
    std::vector<double> bare, build, counting;
    long idleKb = 0, peakKb = 0;
    uint64_t checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        {
            db::Statement st(conn, "SELECT * FROM TBL_PLU ORDER BY PLU_NUM, PLU_ID");
            while (st.Next()) {
                for (int i = 0; i < st.ColumnCount(); ++i) {
                    switch (st.ColumnType(i)) {
                    case db::ValueType::Integer:
                        checksum += uint64_t(st.ColumnInt64(i));
                        break;
                    case db::ValueType::Text:
                        checksum += st.ColumnText(i).size();
                        break;
                    case db::ValueType::Blob:
                        checksum += st.ColumnBlob(i).size();
                        break;
                    default:
                        break;
                    }
                }
            }
            Check(st.status(), "select");
        }
        auto t1 = std::chrono::steady_clock::now();
        {
            db::Statement count(conn, "SELECT COUNT(*) FROM TBL_PLU");
            if (count.Next())
                checksum += uint64_t(count.ColumnInt64(0));
        }
        counting.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count());
        t1 = std::chrono::steady_clock::now();
        ResetPeak();
        idleKb = StatusKb("VmRSS:");
        const maindata::BuiltInTexts texts;
        maindata::NoProgress progress;
        exchange::ScaleFileBuilder builder(conn, 3000, dir / "FILES", progress, texts);
        auto failure = builder.BuildScaleFiles();
        auto t2 = std::chrono::steady_clock::now();
        peakKb = std::max(peakKb, StatusKb("VmHWM:") - idleKb);
        if (failure) {
            std::fprintf(stderr, "build failed: %s\n", failure->message.c_str());
            return 1;
        }
        bare.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        build.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const auto size = fs::file_size(dir / "FILES" / "products.dat");
    std::printf("products: %d, products.dat: %ju bytes (checksum %ju)\n", products, uintmax_t(size),
                uintmax_t(checksum % 1000));
    std::printf("bare SELECT: %.1f ms   BuildScaleFiles: %.1f ms   ratio %.2fx   (medians of %d)\n",
                Median(bare), Median(build), Median(build) / Median(bare), rounds);
    std::printf("fastest: bare SELECT %.1f ms, BuildScaleFiles %.1f ms, ratio %.2fx\n",
                *std::min_element(bare.begin(), bare.end()), *std::min_element(build.begin(), build.end()),
                *std::min_element(build.begin(), build.end()) / *std::min_element(bare.begin(), bare.end()));
    std::printf("of which counting the rows for the progress bars: %.1f ms\n", Median(counting));
    std::printf("idle RSS %ld kB, peak during the build %ld kB above it\n", idleKb, peakKb);
    return 0;
}
