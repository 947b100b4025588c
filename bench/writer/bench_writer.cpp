// Building the scale files over a catalogue of many products, as the user waits for it: through the
// load window's routine with the window's real bars (offscreen), against a bare SELECT of the same
// product columns on the same connection; the builder without bars beside them. Peak memory of the
// windowed build above the idle size. The three alternate round by round; the first bare SELECT and
// the first windowed build of a fresh process are timed apart (children of this program).
//
//   bench_writer [products = 100000] [rounds = 5] [fresh runs = 3]
#include "bench_home.h"
#include "bench_support.h"
#include "core/unitMainDataTexts.h"
#include "core/unitSharedQueries.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "engine/scaleFileBuilder.h"
#include "exchange/frmLoadForm.h"
#include "exchangeshared/unitDornUsefull.h"
#include "startup/dmMainData.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchsupport::Clock;
// Names the program folder in the environment, so that children started by RunFresh work on the
// same folder and the same catalogue.
constexpr const char *kHomeVariable = "BENCH_WRITER_HOME";

// Any failed database status ends the program with exit status 1.
void Check(const db::Status &s, const char *what) {
    if (!s.ok()) {
        std::fprintf(stderr, "%s: %s\n", what, s.message().c_str());
        std::exit(1);
    }
}

// One encoded line: a font byte, a length byte, the text, then 0x0D for the last line or 0x0C
// otherwise. Line(1, "ab", true) gives 01 02 'a' 'b' 0D.
std::string Line(int font, const std::string &text, bool last) {
    return std::string{char(font), char(text.size())} + text + char(last ? 0x0D : 0x0C);
}

// Runs in one transaction, so all the inserts commit together.
void MakeProducts(const std::string &path, int products) {
    db::Connection conn;
    Check(conn.Open(path, TALEKO_BENCH_PASSWORD), "open");
    db::Transaction tr(conn);
    db::Statement ins(conn,
                      "INSERT INTO TBL_PLU (PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, PLU_PRICE, "
                      "PACK_WEIG, CODE_NUM, DAT_SALE, UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, SERT_CODE, "
                      "MAIN_GROUP, PLU_NAME_WATCH, PLU_NAME_SCALE, PLU_CONT_SCALE, ADVERT_SCALE) VALUES "
                      "(:n, 0, :lf, 1, 22, :p, 0, :n, NULL, 5, 0, 0, 'AB12', 1, :w, :ns, :cs, :as)");
    // Products are numbered from 1. Every third one has a null label format and the others 1 to
    // 10; prices run from 1000 to 50999.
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
        // Reset lets the same prepared statement run again with the next bindings.
        Check(ins.Reset(), "reset");
    }
    Check(tr.Commit(), "commit");
}

// Summed from every value read, so that the reads have an effect the output shows.
uint64_t checksum = 0;

// The query and columns the builder reads the products of this catalogue with (stored in number
// order, so read as stored), by the library's own calls: prepared on the clock, stepped through,
// every column read, nothing copied.
double BareSelect(db::Connection &conn) {
    // Static, so only the first call takes the SQL text from the builder's query, outside the
    // clock; later calls reuse the text.
    static const std::string sql = sqlite3_sql(core::qryTransPLUStored(conn).Handle()); // its text only
    const auto t0 = Clock::now();
    sqlite3_stmt *st = nullptr;
    // Preparing is on the clock. If it fails, st stays null, the loop is skipped, and rc is not
    // SQLITE_DONE, so the program exits.
    int rc = sqlite3_prepare_v2(conn.Handle(), sql.c_str(), int(sql.size()), &st, nullptr);
    while (st && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                checksum += uint64_t(sqlite3_column_int64(st, i));
                break;
            case SQLITE_TEXT:
                checksum += uint64_t(sqlite3_column_bytes(st, i)) + *sqlite3_column_text(st, i);
                break;
            case SQLITE_BLOB: {
                const auto *bytes = static_cast<const unsigned char *>(sqlite3_column_blob(st, i));
                // A blob of zero length comes back as a null pointer, hence the check before
                // reading its first byte.
                checksum += bytes ? uint64_t(sqlite3_column_bytes(st, i)) + *bytes : 0;
                break;
            }
            default:
                break;
            }
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "select: %d\n", rc);
        std::exit(1);
    }
    return benchsupport::Ms(Clock::now() - t0);
}

// The builder alone, no bars.
double Builder(db::Connection &conn, const std::string &folder) {
    const auto t0 = Clock::now();
    const core::BuiltInTexts texts;
    core::NoProgress progress;
    // The same 3000 that main stores in WorkMode; NoProgress stands in for the bars.
    engine::ScaleFileBuilder builder(conn, 3000, folder, progress, texts);
    // A non-empty result from BuildScaleFiles is a failure, carrying its message.
    if (auto failure = builder.BuildScaleFiles()) {
        std::fprintf(stderr, "build failed: %s\n", failure->message.c_str());
        std::exit(1);
    }
    return benchsupport::Ms(Clock::now() - t0);
}

struct Windowed {
    double ms = 0;
    long peakKb = 0;
};

// The load window's routine on the window's bars.
Windowed OnWindow() {
    // A new window is made and shown on every call; processEvents lets it show before the idle
    // size is taken, outside the clock.
    TLoadForm form;
    form.show();
    QApplication::processEvents();
    const long idle = benchsupport::StatusKb("VmRSS:");
    // Resetting the peak after reading the idle size makes VmHWM minus idle count only what the
    // build adds.
    benchsupport::ResetPeak();
    const auto t0 = Clock::now();
    if (!BuildScaleFiles(form.pbProc, form.pbTotal)) {
        std::fprintf(stderr, "the windowed build failed\n");
        std::exit(1);
    }
    Windowed w;
    w.ms = benchsupport::Ms(Clock::now() - t0);
    w.peakKb = benchsupport::StatusKb("VmHWM:") - idle;
    return w;
}

} // namespace

int main(int argc, char **argv) {
    // Taken out before the positional arguments are read, so a child's "--first=" argument does
    // not shift them.
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    // Must be set before QApplication is built, since the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // atoi gives 0 for text that is not a number.
    const int products = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int fresh = argc > 3 ? std::atoi(argv[3]) : 3;
    QApplication app(argc, argv);

    benchsupport::BenchProgram program(kHomeVariable, false);
    const QString &home = program.home;
    // Only the process that made the folder fills it; children find it through kHomeVariable with
    // the catalogue already in it.
    if (program.created) {
        MakeProducts((home + "/Taleko.mdb").toStdString(), products);
    }
    TMainData data;
    Check(data.BaseConnect.Open((home + "/Taleko.mdb").toStdString(), TALEKO_BENCH_PASSWORD), "open");
    WorkMode = 3000;
    db::Connection &conn = data.BaseConnect;
    const std::string folder = (home + "/FILES").toStdString();

    // Child path: one piece of work, timed and printed, then exit. Any "first" other than "bare"
    // runs the windowed build.
    if (!first.empty()) {
        if (first == "bare") {
            benchsupport::PrintFirst(BareSelect(conn));
        } else {
            const Windowed w = OnWindow();
            benchsupport::PrintFirst(w.ms);
            benchsupport::PrintFigure("peak_kb", double(w.peakKb));
        }
        return 0;
    }

    std::printf("%s\n", benchsupport::Load().c_str());
    const auto firsts =
        benchsupport::RunFreshRounds(fresh, {"bare", "window"}, {std::to_string(products), "0", "0"});
    std::vector<double> bare, builder, window, peaks;
    // The three take turns at going first.
    for (int r = 0; r < rounds; ++r) {
        // The order rotates each round: round 0 runs bare, builder, window; round 1 runs builder,
        // window, bare; round 2 runs window, bare, builder.
        for (int k = 0; k < 3; ++k) {
            switch ((r + k) % 3) {
            case 0:
                bare.push_back(BareSelect(conn));
                break;
            case 1:
                builder.push_back(Builder(conn, folder));
                break;
            default: {
                const Windowed w = OnWindow();
                window.push_back(w.ms);
                // kB to MB.
                peaks.push_back(double(w.peakKb) / 1024.0);
            }
            }
        }
    }
    const auto sb = benchsupport::SpreadOf(bare), sn = benchsupport::SpreadOf(builder),
               sw = benchsupport::SpreadOf(window);
    // products.dat is written into FILES by the builds.
    const auto size = std::filesystem::file_size(std::filesystem::path(folder) / "products.dat");
    std::printf("products: %d, products.dat: %ju bytes (checksum %ju)\n", products, uintmax_t(size),
                uintmax_t(checksum % 1000));
    std::printf("warm, %d rounds, min / median / max:\n", rounds);
    std::printf("  bare SELECT:                    %s\n", benchsupport::Show(sb).c_str());
    // The ratio of order statistics next to the spread of round-by-round ratios.
    std::printf("  build on the window's bars:     %s   to the bare SELECT %s, round by round %s\n",
                benchsupport::Show(sw).c_str(), benchsupport::Ratio(sw, sb).c_str(),
                benchsupport::Show(benchsupport::PairedRatios(window, bare), "x", 2).c_str());
    std::printf("  builder without bars:           %s   to the bare SELECT %s, round by round %s\n",
                benchsupport::Show(sn).c_str(), benchsupport::Ratio(sn, sb).c_str(),
                benchsupport::Show(benchsupport::PairedRatios(builder, bare), "x", 2).c_str());
    std::printf("  peak above idle (window build): %s (idle RSS %ld kB)\n",
                benchsupport::Show(benchsupport::SpreadOf(peaks), "MB").c_str(),
                benchsupport::StatusKb("VmRSS:"));
    if (fresh > 0) {
        // firsts[0] holds the bare runs and firsts[1] the window runs, in the order of the whats
        // given above.
        const auto fb = benchsupport::Column(firsts[0]), fw = benchsupport::Column(firsts[1]);
        auto peak = benchsupport::Column(firsts[1], "peak_kb");
        for (double &p : peak)
            p /= 1024.0;
        std::printf(
            "first use in a fresh process, %d runs: bare SELECT %s, build on the window's bars %s, ratio "
            "%s, round by round %s, peak above idle %s\n",
            fresh, benchsupport::Show(benchsupport::SpreadOf(fb)).c_str(),
            benchsupport::Show(benchsupport::SpreadOf(fw)).c_str(),
            benchsupport::Ratio(benchsupport::SpreadOf(fw), benchsupport::SpreadOf(fb)).c_str(),
            benchsupport::Show(benchsupport::PairedRatios(fw, fb), "x", 2).c_str(),
            benchsupport::Show(benchsupport::SpreadOf(peak), "MB").c_str());
    }
    std::printf("%s\n", benchsupport::Load().c_str());
    return 0;
}
