// Data sets over 100,000 products, next to a bare SELECT of the same rows on the same connection.
//
// First the first uses, each in a fresh process (a child of this program that opens the database
// untimed and then times one thing once): the bare SELECT, the data set's open (with the memory it
// keeps and its peak above the idle size), and, after an untimed open, the first sort by name and the
// first prefix filter. Then the warm figures (Google Benchmark, repetitions interleaved at random;
// min / median / max of the repetitions). The bare SELECT is made by the library's own calls, its
// statement prepared on the clock as the data set prepares its own.
//   bench_dataset [fresh runs = 5] [Google Benchmark flags]
// Results go to docs/performance.md by hand.
#include "bench_support.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "db/transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kRows = 100000;
const char *const kSelect = "SELECT ID, NUM, NAME, PRICE FROM PRODUCTS ORDER BY ID";

constexpr const char *kDbVariable = "BENCH_DATASET_DB";

// One database for all benchmarks, made on first use and removed at exit; the fresh runs open the
// parent's (named by BENCH_DATASET_DB).
struct Fixture {
    std::string dir;
    db::Connection conn;

    Fixture() {
        if (const char *path = std::getenv(kDbVariable)) {
            if (!conn.Open(path, "bench"))
                std::abort();
            return;
        }
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench_dataset.XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        const std::string path = dir + "/products.db";
        if (db::Status s = conn.Create(path, "bench"); !s)
            std::abort();
        (void)conn.Exec("CREATE TABLE PRODUCTS (ID INTEGER PRIMARY KEY AUTOINCREMENT, NUM INTEGER,"
                        " NAME TEXT COLLATE UNOCASE, PRICE REAL)");
        static const char *const kinds[] = {"Колбаса", "молоко", "Сыр",    "ХЛЕБ",    "Ёжевика", "Apple",
                                            "кефир",   "Масло",  "йогурт", "Печенье", "Чай",     "Кофе"};
        static const char *const sorts[] = {"докторская", "Российский", "ржаной",    "сливочное",
                                            "Green",      "отборный",   "Ароматный", "классический"};
        std::mt19937 rng(42);
        db::Transaction t(conn);
        db::Statement ins(conn, "INSERT INTO PRODUCTS (NUM, NAME, PRICE) VALUES (:num, :name, :price)");
        for (int i = 0; i < kRows; ++i) {
            std::string name = std::string(kinds[rng() % 12]) + " " + sorts[rng() % 8] + " №" +
                               std::to_string(rng() % 100000);
            (void)ins.Bind("num", int64_t(rng() % 1000000));
            (void)ins.Bind("name", name);
            (void)ins.Bind("price", double(rng() % 100000) / 100.0);
            if (!ins.Exec())
                std::abort();
        }
        if (!t.Commit())
            std::abort();
        setenv(kDbVariable, path.c_str(), 1);
    }
    ~Fixture() {
        conn.Close();
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
};

Fixture &Db() {
    static Fixture f;
    return f;
}

// The bare SELECT: the library's own calls, the statement prepared on the clock as the data set's
// open prepares its own, every column of every row read (the text's bytes and length, no copy).
int64_t BareSelect(sqlite3 *handle) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(handle, kSelect, -1, &st, nullptr) != SQLITE_OK)
        std::abort();
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1);
        const unsigned char *text = sqlite3_column_text(st, 2);
        sum += sqlite3_column_bytes(st, 2) + (text ? text[0] : 0);
        sum += int64_t(sqlite3_column_double(st, 3));
    }
    sqlite3_finalize(st);
    return sum;
}

void BM_BareSelect(benchmark::State &state) {
    sqlite3 *handle = Db().conn.Handle();
    for (auto _ : state)
        benchmark::DoNotOptimize(BareSelect(handle));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetOpen(benchmark::State &state) {
    db::DataSet ds(Db().conn);
    ds.SetSql(kSelect);
    // Warm: the data set has been open before (a window's data set opened again); its first open is
    // timed in a fresh process.
    (void)ds.Open();
    ds.Close();
    for (auto _ : state) {
        if (!ds.Open())
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(ds.RecordCount());
        ds.Close();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetSortByName(benchmark::State &state) {
    db::DataSet ds(Db().conn);
    ds.SetSql(kSelect);
    (void)ds.Open();
    bool desc = false;
    for (auto _ : state) {
        // Each sort starts again from the query's order.
        if (!ds.SetSort({{"NAME", desc}}))
            state.SkipWithError("sort failed");
        desc = !desc;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetSortByNameThenNum(benchmark::State &state) {
    db::DataSet ds(Db().conn);
    ds.SetSql(kSelect);
    (void)ds.Open();
    bool desc = false;
    for (auto _ : state) {
        if (!ds.SetSort({{"NAME", desc}, {"NUM", false}}))
            state.SkipWithError("sort failed");
        desc = !desc;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetFilterPrefix(benchmark::State &state) {
    db::DataSet ds(Db().conn);
    ds.SetSql(kSelect);
    (void)ds.Open();
    const char *prefixes[] = {"мол%", "СЫР р%"};
    int i = 0;
    for (auto _ : state) {
        if (!ds.SetCondition("NAME", {db::FilterOp::Like, prefixes[i], ""}))
            state.SkipWithError("filter failed");
        benchmark::DoNotOptimize(ds.RecordCount());
        i ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetRequery(benchmark::State &state) {
    db::DataSet ds(Db().conn);
    ds.SetSql(kSelect);
    ds.SetUpdateTable("PRODUCTS", {"ID"});
    (void)ds.Open();
    (void)ds.MoveTo(kRows / 2);
    for (auto _ : state) {
        if (!ds.Requery())
            state.SkipWithError("requery failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

double MinOf(const std::vector<double> &v) {
    return *std::min_element(v.begin(), v.end());
}
double MaxOf(const std::vector<double> &v) {
    return *std::max_element(v.begin(), v.end());
}

#define TALEKO_BENCH(fn)                                                                                     \
    BENCHMARK(fn)                                                                                            \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->ComputeStatistics("min", MinOf)                                                                    \
        ->ComputeStatistics("max", MaxOf)
TALEKO_BENCH(BM_BareSelect);
TALEKO_BENCH(BM_DataSetOpen);
TALEKO_BENCH(BM_DataSetSortByName);
TALEKO_BENCH(BM_DataSetSortByNameThenNum);
TALEKO_BENCH(BM_DataSetFilterPrefix);
TALEKO_BENCH(BM_DataSetRequery);

// One first use, in this fresh process.
int FirstUse(const std::string &what) {
    db::Connection &conn = Db().conn;
    using benchsupport::Clock;
    if (what == "bare") {
        const auto t0 = Clock::now();
        const int64_t sum = BareSelect(conn.Handle());
        benchsupport::PrintFirst(benchsupport::Ms(Clock::now() - t0));
        benchmark::DoNotOptimize(sum);
        return 0;
    }
    db::DataSet ds(conn);
    ds.SetSql(kSelect);
    if (what == "open") {
        const long idle = benchsupport::StatusKb("VmRSS:");
        benchsupport::ResetPeak();
        const auto t0 = Clock::now();
        if (!ds.Open())
            return 1;
        benchsupport::PrintFirst(benchsupport::Ms(Clock::now() - t0));
        benchsupport::PrintFigure("kept_kb", double(benchsupport::StatusKb("VmRSS:") - idle));
        benchsupport::PrintFigure("peak_kb", double(benchsupport::StatusKb("VmHWM:") - idle));
        return 0;
    }
    if (!ds.Open())
        return 1;
    const auto t0 = Clock::now();
    const bool ok = what == "sort" ? bool(ds.SetSort({{"NAME", false}}))
                                   : bool(ds.SetCondition("NAME", {db::FilterOp::Like, "мол%", ""}));
    benchsupport::PrintFirst(benchsupport::Ms(Clock::now() - t0));
    return ok ? 0 : 1;
}

void FreshRuns(int rounds) {
    (void)Db(); // the database, made before the children open it
    std::printf("%s\n", benchsupport::Load().c_str());
    const std::vector<std::string> whats{"bare", "open", "sort", "filter"};
    const auto runs = benchsupport::RunFreshRounds(rounds, whats);
    const auto bare = benchsupport::SpreadOf(benchsupport::Column(runs[0]));
    std::printf("first use in a fresh process, %d runs each, min / median / max:\n", rounds);
    std::printf("  bare SELECT        %s\n", benchsupport::Show(bare).c_str());
    for (size_t i = 1; i < whats.size(); ++i) {
        const auto s = benchsupport::SpreadOf(benchsupport::Column(runs[i]));
        std::printf("  %-18s %s   to the bare SELECT %s\n",
                    (i == 1   ? "DataSet open"
                     : i == 2 ? "first sort by name"
                              : "first prefix filter"),
                    benchsupport::Show(s).c_str(), benchsupport::Ratio(s, bare).c_str());
    }
    auto mb = [](std::vector<double> kb) {
        for (double &v : kb)
            v /= 1024.0;
        return benchsupport::SpreadOf(kb);
    };
    std::printf("  open's memory above idle: kept %s, peak %s\n",
                benchsupport::Show(mb(benchsupport::Column(runs[1], "kept_kb")), "MB").c_str(),
                benchsupport::Show(mb(benchsupport::Column(runs[1], "peak_kb")), "MB").c_str());
    std::printf("%s\n", benchsupport::Load().c_str());
}

} // namespace

int main(int argc, char **argv) {
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    if (!first.empty())
        return FirstUse(first);
    int fresh = 5;
    if (argc > 1 && std::isdigit(static_cast<unsigned char>(argv[1][0]))) {
        fresh = std::atoi(argv[1]);
        for (int j = 1; j < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
    }
    if (fresh > 0)
        FreshRuns(fresh);
    // Warm figures: repetitions interleaved at random, min / median / max unless told otherwise.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5",
                interleave = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=true";
    bool told = false;
    for (int i = 1; i < argc; ++i)
        told = told || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!told) {
        args.push_back(repetitions.data());
        args.push_back(interleave.data());
        args.push_back(aggregates.data());
    }
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    std::printf("%s\n", benchsupport::Load().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("%s\n", benchsupport::Load().c_str());
    return 0;
}
