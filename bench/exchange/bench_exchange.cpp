// Loading a scale with the files of 10,000 products, as the user waits for it: the load window's button
// (offscreen), with the window's real bars, from the click to the last notification, against the
// device library alone sending the same six files over the same line. The line is the scale
// simulator's pseudo-terminal, reached as COM5 (unpaced: what is timed is the program, not a line).
//
// "button": TLoadForm's COM button clicked, the confirmation answered by the scripted dialog service:
// the six files written from the user database on the window's bars, then sent by the exchange engine
// (its wait on the window thread, the program's own message window) until its disconnect's
// notification; the closing box is answered at once. "writer": writing the six files alone on the same
// window's bars; "engine send": the engine's send alone on them.
// "library": the six files sent by the bare library calls on a plain message loop (connect, six sends
// one after another, disconnect), no engine, no Qt. The four take turns round by round; the first
// button, the first library send and the first writer of a fresh process are timed apart (children of
// this program). Each first use also tells the processor time the whole process spent in it (all its
// threads, the simulator's included on both sides): on a machine shared with other work that figure
// moves less than the wall time. Beside them, in fresh processes as well, the builder's product query
// stepped through by the bare library calls (prepared on the clock), first and again: what reading and
// decrypting the user database's pages costs a fresh process, against reading them from the page cache.
//
// Usage: bench_exchange [products = 10000] [rounds = 5] [fresh runs = 3]
#include "bench_exchange_common.h"
#include "bench_home.h"

#include "dialogs/scripteddialogs.h"
#include "exchange/frmLoadForm.h"
#include "exchangeshared/unitExchangeUi.h"
#include "registry/registry.h"
#include "scale_simulator.h"
#include "startup/dmMainData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using benchsupport::Clock;

using benchexchange::Bare;
using benchexchange::MakeProducts;
constexpr const char *kHomeVariable = "BENCH_EXCHANGE_HOME";

// The load window's button, once: the scripted service confirms and takes the closing box.
double Button(dialogs::ScriptedDialogs &script) {
    TLoadForm form;
    form.show();
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    QApplication::processEvents();
    script.Clear();
    script.Reply(dialogs::Answer::Yes).Reply(dialogs::Answer::Ok);
    const auto t0 = Clock::now();
    form.btnLoadCOM->click();
    const double ms = benchsupport::Ms(Clock::now() - t0);
    if (form.panCOM->text() != QStringLiteral("Загрузка весов прошла успешно!")) {
        std::fprintf(stderr, "the load failed: %s\n", form.panCOM->text().toStdString().c_str());
        std::exit(1);
    }
    return ms;
}

// The exchange engine's send alone (the files written before), on the window's bars.
double EngineSend() {
    TLoadForm form;
    form.show();
    QApplication::processEvents();
    TWindowProgress progress(form.pbProc, form.pbTotal, &form.siLangRT);
    engine::TDornExchange &engine = exchangeshared::ExchangeEngine();
    engine.SetTotalsReceiver(nullptr);
    const auto t0 = Clock::now();
    if (!engine.StartScaleExchange(progress, core::ltSerial, "5", engine::kModeSend,
                                   exchangeshared::ExchangeWindow()))
        std::exit(1);
    return benchsupport::Ms(Clock::now() - t0);
}

// The writer alone on the window's bars.
double Writer() {
    TLoadForm form;
    form.show();
    QApplication::processEvents();
    TWindowProgress progress(form.pbProc, form.pbTotal, &form.siLangRT);
    const auto t0 = Clock::now();
    if (!exchangeshared::BuildCatalogueFiles(progress, 0))
        std::exit(1);
    return benchsupport::Ms(Clock::now() - t0);
}

} // namespace

int main(int argc, char **argv) {
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int products = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int fresh = argc > 3 ? std::atoi(argv[3]) : 3;
    QApplication app(argc, argv);

    // The program folder: made by the parent, used as it is by the fresh runs.
    // Each process maps COM5 to its own simulator.
    benchsupport::BenchProgram program(kHomeVariable, true);
    const QString &home = program.home;
    dialogs::ScriptedDialogs &script = program.script;
    TMainData data;
    if (!data.BaseConnect.Open((home + "/Taleko.mdb").toStdString(), TALEKO_BENCH_PASSWORD).ok()) {
        std::fprintf(stderr, "cannot open the user database\n");
        return 1;
    }
    WorkMode = 3000;
    SystemSettings.COMbaud = 115200;
    SystemSettings.COMparity = QStringLiteral("N");
    SystemSettings.COMdatabits = 8;
    CommonStrings.strSCALE_TITLE = QStringLiteral("Стандартные весы");
    if (program.created)
        MakeProducts(data, products);

    scalesim::Options o;
    o.transport = scalesim::Transport::Pty;
    scalesim::ScaleSimulator sim(o);
    std::string error;
    if (!sim.Start(&error) ||
        !registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM5", sim.PtyPath())) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    const std::string settings = "COM5:115200,N,8,1";
    Bare b;
    b.folder = exchangeshared::FilesFolder();
    if (first == "select") {
        // The builder's product query stepped through by the bare library calls, twice: what a fresh
        // process pays for reading and decrypting the pages, and the same query from the page cache.
        const std::string sql = sqlite3_sql(core::qryTransPLUStored(data.BaseConnect).Handle());
        for (const char *name : {"first", "again"}) {
            rusage r0{}, r1{};
            getrusage(RUSAGE_SELF, &r0);
            const double cpu0 = benchsupport::CpuMs();
            const auto t0 = Clock::now();
            sqlite3_stmt *h = nullptr;
            sqlite3_prepare_v2(data.BaseConnect.Handle(), sql.c_str(), int(sql.size()), &h, nullptr);
            int64_t sum = 0;
            while (sqlite3_step(h) == SQLITE_ROW)
                for (int i = 0, n = sqlite3_column_count(h); i < n; ++i)
                    sum += sqlite3_column_bytes(h, i);
            sqlite3_finalize(h);
            const double ms = benchsupport::Ms(Clock::now() - t0);
            getrusage(RUSAGE_SELF, &r1);
            auto msOf = [](timeval a, timeval b) {
                return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_usec - a.tv_usec) / 1e3;
            };
            if (sum == 0)
                return 1;
            benchsupport::PrintFigure(name, ms);
            benchsupport::PrintFigure((std::string(name) + "_cpu").c_str(), benchsupport::CpuMs() - cpu0);
            benchsupport::PrintFigure((std::string(name) + "_user").c_str(), msOf(r0.ru_utime, r1.ru_utime));
            benchsupport::PrintFigure((std::string(name) + "_sys").c_str(), msOf(r0.ru_stime, r1.ru_stime));
            benchsupport::PrintFigure((std::string(name) + "_faults").c_str(),
                                      double(r1.ru_minflt - r0.ru_minflt));
        }
        return 0;
    }
    if (!first.empty()) {
        const double cpu0 = benchsupport::CpuMs();
        benchsupport::PrintFirst(first == "button"   ? Button(script)
                                 : first == "writer" ? Writer()
                                 : first == "send"   ? EngineSend()
                                                     : Bare{b}.Run("SERIAL", settings));
        benchsupport::PrintFigure("cpu", benchsupport::CpuMs() - cpu0);
        QFile::remove(program.machineRegistry);
        return 0;
    }

    std::printf("%s\n", benchsupport::Load().c_str());
    Writer(); // the files, for the library's first fresh run
    const auto firsts = benchsupport::RunFreshRounds(fresh, {"button", "library", "writer", "select"},
                                                     {std::to_string(products), "0", "0"});
    std::vector<double> button, writer, send, bare;
    // The four take turns at going first.
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 4; ++k) {
            switch ((r + k) % 4) {
            case 0:
                button.push_back(Button(script));
                break;
            case 1:
                writer.push_back(Writer());
                break;
            case 2:
                send.push_back(EngineSend());
                break;
            default:
                bare.push_back(Bare{b}.Run("SERIAL", settings));
            }
        }
    }
    const double kib = double(QFileInfo(home + "/FILES/products.dat").size()) / 1024.0;
    const auto sb = benchsupport::SpreadOf(button), sw = benchsupport::SpreadOf(writer),
               sl = benchsupport::SpreadOf(bare);
    std::printf("products: %d (products.dat %.0f KiB); COM5 over the simulator's pseudo-terminal\n", products,
                kib);
    std::printf("warm, %d rounds, min / median / max:\n", rounds);
    std::printf("  button (write + send, the window's bars): %s\n", benchsupport::Show(sb).c_str());
    std::printf("  writer alone (the window's bars):         %s\n", benchsupport::Show(sw).c_str());
    std::printf("  engine send alone (the window's bars):    %s   to the library, round by round %s\n",
                benchsupport::Show(benchsupport::SpreadOf(send)).c_str(),
                benchsupport::Show(benchsupport::PairedRatios(send, bare), "x", 2).c_str());
    std::printf("  library alone:                            %s\n", benchsupport::Show(sl).c_str());
    std::printf("  button / library: %s (min to min, median to median, max to max), round by round %s\n",
                benchsupport::Ratio(sb, sl).c_str(),
                benchsupport::Show(benchsupport::PairedRatios(button, bare), "x", 2).c_str());
    if (fresh > 0) {
        const auto fb = benchsupport::Column(firsts[0]), fl = benchsupport::Column(firsts[1]);
        std::printf(
            "first use in a fresh process, %d runs: button %s, library %s, button / library %s, round "
            "by round %s\n",
            fresh, benchsupport::Show(benchsupport::SpreadOf(fb)).c_str(),
            benchsupport::Show(benchsupport::SpreadOf(fl)).c_str(),
            benchsupport::Ratio(benchsupport::SpreadOf(fb), benchsupport::SpreadOf(fl)).c_str(),
            benchsupport::Show(benchsupport::PairedRatios(fb, fl), "x", 2).c_str());
        const auto cb = benchsupport::Column(firsts[0], "cpu"), cl = benchsupport::Column(firsts[1], "cpu");
        std::printf("  processor time of those first uses: button %s, library %s, round by round %s\n",
                    benchsupport::Show(benchsupport::SpreadOf(cb)).c_str(),
                    benchsupport::Show(benchsupport::SpreadOf(cl)).c_str(),
                    benchsupport::Show(benchsupport::PairedRatios(cb, cl), "x", 2).c_str());
        const auto fw = benchsupport::Column(firsts[2]), cw = benchsupport::Column(firsts[2], "cpu");
        std::printf("  the writer's first use: %s (processor %s), warm %s\n",
                    benchsupport::Show(benchsupport::SpreadOf(fw)).c_str(),
                    benchsupport::Show(benchsupport::SpreadOf(cw)).c_str(), benchsupport::Show(sw).c_str());
        auto col = [&](const char *name) {
            return benchsupport::Show(benchsupport::SpreadOf(benchsupport::Column(firsts[3], name)));
        };
        std::printf(
            "  the builder's product query by the bare library calls, first in a fresh process: %s (processor %s: "
            "user %s, system %s; %s page faults); again from the page cache: %s (processor %s)\n",
            col("first").c_str(), col("first_cpu").c_str(), col("first_user").c_str(),
            col("first_sys").c_str(),
            benchsupport::Show(benchsupport::SpreadOf(benchsupport::Column(firsts[3], "first_faults")), "", 0)
                .c_str(),
            col("again").c_str(), col("again_cpu").c_str());
    }
    std::printf("%s\n", benchsupport::Load().c_str());
    QFile::remove(program.machineRegistry);
    return 0;
}
