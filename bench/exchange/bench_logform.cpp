// The totals log window over a year of saved totals, as the user waits for it: "Открыть журнал"
// (ShowLogForm, the real window on the offscreen platform) from the call until the log's grid has
// painted its first rows, with the memory the process took meanwhile (its peak above the size before
// the call, and what it still holds while the window shows). Beside it the bare SELECT of the same rows:
// the log window's own query prepared on the clock, stepped through every row, every column read
// without a copy, on the same connection (the user database is open before either clock, as it is in
// the program before the button is pressed).
//
// The user database holds `rows` rows of TBL_LOG: daily totals of 2,740 products (one row a product a
// day, a year of them giving 1,000,100 rows), and the 2,740 products in TBL_PLU. The window and the
// bare SELECT take turns round by round (each going first in turn); each first use in a fresh process is
// timed apart (children of this program, over the parent's database).
//
// Usage: bench_logform [rows = 100000] [rounds = 3] [fresh runs = 3]
// With BENCH_KEEP_HOME set the program folder stays for a profiler: BENCH_LOGFORM_HOME=<folder>
// bench_logform --first=window <rows> runs one first use by hand.
#include "bench_exchange_common.h"
#include "bench_home.h"

#include "exchange/frmLogForm.h"
#include "exchange/unitExchangeRegistration.h"
#include "startup/dmMainData.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>

#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchsupport::Clock;
constexpr const char *kHomeVariable = "BENCH_LOGFORM_HOME";
constexpr int kProducts = 2740;
// The log window's own query (frmLogForm.cpp).
constexpr const char *kLogSql = "SELECT * FROM TBL_LOG ORDER BY CREATE_DATE DESC, PLU_NUM, LOG_ID";

void Fail(const char *what) {
    std::fprintf(stderr, "bench_logform: %s\n", what);
    std::exit(1);
}

// `rows` daily totals: day by day from 2026-01-01, each day one row a product.
void MakeLog(TMainData &data, int rows) {
    db::Transaction tx(data.BaseConnect);
    db::Statement ins(
        data.BaseConnect,
        "INSERT INTO TBL_LOG (PLU_NUM, PLU_NAME, DAY_WEIGHT, DAY_COUNT, MONTH_WEIGHT, MONTH_COUNT,"
        " TRANS_DATE, CREATE_DATE, BALANCE) VALUES (:num, :name, :dw, :dc, :mw, :mc, :td, :cd, :bal)");
    const QDate start(2026, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const int plu = i % kProducts + 1;
        const QDate day = start.addDays(i / kProducts);
        const std::string date = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        (void)ins.Bind("num", plu);
        (void)ins.Bind("name", "Товар номер " + std::to_string(plu));
        (void)ins.Bind("dw", int64_t(1000 + (i * 7919) % 250000));
        (void)ins.Bind("dc", 1 + i % 97);
        (void)ins.Bind("mw", int64_t(30000 + (i * 104729) % 7500000));
        (void)ins.Bind("mc", 30 + i % 2900);
        (void)ins.Bind("td", date + " 19:" + std::to_string(10 + i % 50) + ":00");
        (void)ins.Bind("cd", date + " 21:00:00");
        (void)ins.Bind("bal", "Стандартные весы");
        if (!ins.Exec().ok())
            Fail("insert");
    }
    if (!tx.Commit().ok())
        Fail("commit");
}

struct Figures {
    double ms = 0;
    double peakMb = 0; // peak resident size above the size before the clock
    double keptMb = 0; // resident size above it while the window shows (the SELECT: after it)
    int rows = 0;
};

double Mb(long kb) {
    return double(kb) / 1024.0;
}

// The resident size before a clock starts, memory freed by earlier rounds given back to the system
// first: each round's figures then count the memory it takes itself.
long Idle() {
    malloc_trim(0);
    return benchsupport::StatusKb("VmRSS:");
}

// "Открыть журнал": from the call until the grid has painted its rows; the window is closed then.
Figures Window() {
    Figures f;
    const long idle = Idle();
    benchsupport::ResetPeak();
    Clock::time_point shown{};
    // The first paint of a shown item view of the log window (the export view is never shown): when it
    // has been handled, the rows are on the screen.
    struct Watcher : QObject {
        std::function<void(TLogForm &)> painted;
        bool done = false;
        bool eventFilter(QObject *object, QEvent *event) override {
            if (done || event->type() != QEvent::Paint)
                return false;
            auto *view = qobject_cast<QAbstractItemView *>(object->parent());
            if (!view || view->viewport() != object || !view->isVisible())
                return false;
            auto *form = qobject_cast<TLogForm *>(view->window());
            if (!form)
                return false;
            done = true;
            QTimer::singleShot(0, form, [this, form] { painted(*form); });
            return false;
        }
    } watcher;
    watcher.painted = [&](TLogForm &form) {
        shown = Clock::now();
        f.keptMb = Mb(benchsupport::StatusKb("VmRSS:") - idle);
        f.rows = form.LogFrame->grLog->RowCount();
        form.done(2);
    };
    qApp->installEventFilter(&watcher);
    const auto t0 = Clock::now();
    ShowLogForm();
    qApp->removeEventFilter(&watcher);
    if (!watcher.done)
        Fail("the log window was not painted");
    f.ms = benchsupport::Ms(shown - t0);
    f.peakMb = Mb(benchsupport::StatusKb("VmHWM:") - idle);
    return f;
}

// The bare SELECT of the same rows on the same connection, prepared on the clock.
Figures Select(TMainData &data) {
    Figures f;
    const long idle = Idle();
    benchsupport::ResetPeak();
    const auto t0 = Clock::now();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(data.BaseConnect.Handle(), kLogSql, -1, &st, nullptr) != SQLITE_OK)
        Fail("prepare");
    const int columns = sqlite3_column_count(st);
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++f.rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sum += int64_t(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT: {
                const unsigned char *text = sqlite3_column_text(st, c);
                sum += sqlite3_column_bytes(st, c) + (text ? text[0] : 0);
                break;
            }
            default:
                break;
            }
        }
    }
    sqlite3_finalize(st);
    f.ms = benchsupport::Ms(Clock::now() - t0);
    f.peakMb = Mb(benchsupport::StatusKb("VmHWM:") - idle);
    f.keptMb = Mb(benchsupport::StatusKb("VmRSS:") - idle);
    if (sum == 42)
        std::fprintf(stderr, " ");
    return f;
}

void Print(const Figures &f) {
    benchsupport::PrintFirst(f.ms);
    benchsupport::PrintFigure("peak", f.peakMb);
    benchsupport::PrintFigure("kept", f.keptMb);
    benchsupport::PrintFigure("rows", f.rows);
}

std::string Line(const std::vector<double> &ms, const std::vector<double> &peak,
                 const std::vector<double> &kept) {
    return "time " + benchsupport::Show(benchsupport::SpreadOf(ms)) + ", peak above idle " +
           benchsupport::Show(benchsupport::SpreadOf(peak), "MB") + ", held " +
           benchsupport::Show(benchsupport::SpreadOf(kept), "MB");
}

} // namespace

int main(int argc, char **argv) {
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int fresh = argc > 3 ? std::atoi(argv[3]) : 3;
    if (rows < 1)
        Fail("rows: at least 1");
    QApplication app(argc, argv);

    benchsupport::BenchProgram program(kHomeVariable, false);
    const QString &home = program.home;
    TMainData data;
    if (!data.BaseConnect.Open((home + "/Taleko.mdb").toStdString(), TALEKO_BENCH_PASSWORD).ok())
        Fail("cannot open the user database");
    WorkMode = 3000;
    if (program.created) {
        benchexchange::MakeProducts(data, kProducts);
        MakeLog(data, rows);
    }
    if (!first.empty()) {
        Print(first == "window" ? Window() : Select(data));
        return 0;
    }

    std::printf("%s\n", benchsupport::Load().c_str());
    std::printf("TBL_LOG: %d rows of %d products\n", rows, kProducts);
    const auto firsts = benchsupport::RunFreshRounds(fresh, {"window", "select"}, {std::to_string(rows)});
    std::vector<double> wms, wpeak, wkept, sms, speak, skept;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool window = (r + k) % 2 == 0;
            const Figures f = window ? Window() : Select(data);
            if (f.rows != rows)
                Fail("not every row was read");
            (window ? wms : sms).push_back(f.ms);
            (window ? wpeak : speak).push_back(f.peakMb);
            (window ? wkept : skept).push_back(f.keptMb);
        }
    }
    std::printf("warm, %d rounds (min / median / max):\n", rounds);
    std::printf("  log window shown: %s\n", Line(wms, wpeak, wkept).c_str());
    std::printf("  bare SELECT:      %s\n", Line(sms, speak, skept).c_str());
    // Warm, the SELECT takes next to nothing the process does not hold already (the connection's pages).
    std::printf("  window / SELECT, round by round: time %s\n",
                benchsupport::Show(benchsupport::PairedRatios(wms, sms), "x", 2).c_str());
    if (fresh > 0) {
        std::vector<double> fw = benchsupport::Column(firsts[0]), fs = benchsupport::Column(firsts[1]);
        for (const auto &run : firsts[0])
            if (run.at("rows") != rows)
                Fail("a fresh window did not show every row");
        std::printf("first use in a fresh process, %d runs each:\n", fresh);
        std::printf("  log window shown: %s\n",
                    Line(fw, benchsupport::Column(firsts[0], "peak"), benchsupport::Column(firsts[0], "kept"))
                        .c_str());
        std::printf("  bare SELECT:      %s\n",
                    Line(fs, benchsupport::Column(firsts[1], "peak"), benchsupport::Column(firsts[1], "kept"))
                        .c_str());
        std::printf("  window / SELECT, round by round: time %s, peak %s\n",
                    benchsupport::Show(benchsupport::PairedRatios(fw, fs), "x", 2).c_str(),
                    benchsupport::Show(benchsupport::PairedRatios(benchsupport::Column(firsts[0], "peak"),
                                                                  benchsupport::Column(firsts[1], "peak")),
                                       "x", 2)
                        .c_str());
    }
    std::printf("%s\n", benchsupport::Load().c_str());
    return 0;
}
