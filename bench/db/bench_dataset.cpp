// Data sets over 100,000 products, next to a bare SELECT of the same rows on the same connection.
// Run: build/bench/bench_dataset  (results go to docs/performance.md by hand)
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "support/tempdir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kRows = 100000;
const char *const kSelect = "SELECT ID, NUM, NAME, PRICE FROM PRODUCTS ORDER BY ID";

// One database for all benchmarks, made on first use and removed at exit.
struct Fixture {
    testsupport::TempDir dir{"bench_dataset"};
    db::Connection conn;

    Fixture() {
        const std::string path = dir.Path("products.db");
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
    }
    ~Fixture() { conn.Close(); } // before the folder goes
};

Fixture &Db() {
    static Fixture f;
    return f;
}

void BM_BareSelect(benchmark::State &state) {
    db::Connection &conn = Db().conn;
    db::Statement st(conn, kSelect);
    for (auto _ : state) {
        int64_t sum = 0;
        size_t bytes = 0;
        (void)st.Reset();
        while (st.Next()) {
            sum += st.ColumnInt64(0) + st.ColumnInt64(1);
            bytes += st.ColumnText(2).size();
            sum += int64_t(st.ColumnDouble(3));
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetOpen(benchmark::State &state) {
    db::DataSet ds(Db().conn);
    ds.SetSql(kSelect);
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

BENCHMARK(BM_BareSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetSortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetSortByNameThenNum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetFilterPrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetRequery)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
