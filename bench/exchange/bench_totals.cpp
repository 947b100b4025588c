// The memory and time the totals of a scale take, as the operator meets them: the totals window's COM
// button (offscreen, its real bars) against the scale simulator on a pseudo-terminal, from the click
// to the closing box: summary.dat fetched, taken into TMP_LOG, the scale reset, the window's lists
// filled again. Beside it, the import of the same file alone (ImportSummaryFile, no window) and a bare
// import doing the same minimal work: the file read in pieces, each record decoded, its product's name
// looked up and its row inserted, by two statements prepared before the clock, in one transaction.
//
// Each figure comes from a fresh process (one first use each, so its peak resident size VmHWM is its
// own): the parent runs this program again for every size and every kind. The scale states `blocks`
// blocks made of 256 sound records over and over (the simulator never holds the file), so the records
// are blocks x 1024 / 28; the sizes are multiples of 7 blocks, which hold a whole number of records.
// The largest accepted file is 34,622 blocks (1,266,176 records, the most any scale holds); the
// scale's 65,534 blocks are refused at the first block and shown for that.
//
// Usage: bench_totals [blocks = 2737 34622 65534 ...]
// With BENCH_KEEP_HOME the program folder is kept (see bench_home.h).
#include "bench_exchange_common.h"
#include "bench_home.h"

#include "core/unitMainDataTexts.h"
#include "db/statement.h"
#include "dialogs/scripteddialogs.h"
#include "exchange/frmTotalForm.h"
#include "exchangeshared/unitExchangeUi.h"
#include "registry/registry.h"
#include "scale_simulator.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using benchsupport::Clock;
constexpr const char *kHomeVariable = "BENCH_TOTALS_HOME";

// 256 sound records of the products 1..256, 7,168 bytes.
std::vector<uint8_t> Pattern() {
    std::string bytes;
    for (int plu = 1; plu <= 256; ++plu) {
        scalefiles::SummaryRecord r;
        r.pluNum = plu;
        r.dayWeight = uint64_t(plu) * 10;
        r.dayCount = 2;
        r.transDate = scalefiles::TotalsDate{2026, 12, 14, 18};
        bytes += *scalefiles::Encode(r);
    }
    return {bytes.begin(), bytes.end()};
}

// summary.dat of `blocks` full blocks in FILES/, written piece by piece.
void WriteSummary(int blocks) {
    const std::vector<uint8_t> pattern = Pattern();
    std::ofstream out(exchangeshared::FilesFolder() + "summary.dat", std::ios::binary | std::ios::trunc);
    std::vector<char> block(1024);
    for (int64_t b = 0; b < blocks; ++b) {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(pattern[size_t((b * 1024 + int64_t(i)) % int64_t(pattern.size()))]);
        out.write(block.data(), std::streamsize(block.size()));
    }
}

// The totals window's COM button; the rows it shows afterwards in `rows`.
double Window(dialogs::ScriptedDialogs &script, int64_t &rows, QString &outcome) {
    TTotalForm form;
    (void)form.qryTmpLog.Open();
    (void)form.qryTmpLogSCV.Open();
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    form.show();
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    QApplication::processEvents();
    script.Clear();
    for (int i = 0; i < 4; ++i)
        script.Reply(i == 0 ? dialogs::Answer::Yes : dialogs::Answer::Ok);
    benchsupport::ResetPeak();
    const auto t0 = Clock::now();
    form.btnTotalCOM->click();
    const double ms = benchsupport::Ms(Clock::now() - t0);
    rows = form.qryTmpLog.RecordCount();
    outcome = form.panCOM->text();
    return ms;
}

// ImportSummaryFile alone, no window.
double Import(TMainData &data) {
    core::NoProgress none;
    engine::TScaleReader reader(data.BaseConnect, none, DataModuleTexts(), exchangeshared::FilesFolder());
    benchsupport::ResetPeak();
    const auto t0 = Clock::now();
    if (!reader.ImportSummaryFile("Стандартные весы"))
        std::exit(1);
    return benchsupport::Ms(Clock::now() - t0);
}

// The same minimal work by hand.
double Bare(TMainData &data) {
    db::Connection &conn = data.BaseConnect;
    db::Statement name(conn, "SELECT PLU_NAME_WATCH FROM TBL_PLU WHERE PLU_NUM = :num");
    db::Statement insert(conn,
                         "INSERT INTO TMP_LOG (PLU_NUM, PLU_NAME, DAY_WEIGHT, DAY_COUNT, MONTH_WEIGHT, "
                         "MONTH_COUNT, TRANS_DATE, CREATE_DATE, BALANCE) VALUES (:p, :n, :dw, :dc, :mw, "
                         ":mc, :td, :cd, :b)");
    benchsupport::ResetPeak();
    const auto t0 = Clock::now();
    std::ifstream in(exchangeshared::FilesFolder() + "summary.dat", std::ios::binary);
    db::Transaction tx(conn);
    const db::DateTime now = db::DateTime::Now();
    std::string piece(28 * 2048, '\0');
    while (in) {
        in.read(piece.data(), std::streamsize(piece.size()));
        const size_t got = size_t(in.gcount());
        for (size_t at = 0; at + 28 <= got; at += 28) {
            auto r = scalefiles::DecodeSummary(std::string_view(piece).substr(at, 28));
            if (!r)
                std::exit(1);
            const scalefiles::SummaryRecord &s = r->record;
            (void)name.Reset();
            (void)name.Bind("num", int64_t(s.pluNum));
            const std::string plu = name.Next() ? name.Column(0).AsText() : std::string("-");
            (void)insert.Reset();
            (void)insert.BindAll({{"p", int64_t(s.pluNum)},
                                  {"n", plu},
                                  {"dw", int64_t(s.dayWeight)},
                                  {"dc", int64_t(s.dayCount)},
                                  {"mw", int64_t(s.monthWeight)},
                                  {"mc", int64_t(s.monthCount)},
                                  {"td", s.transDate ? db::DateTimeValue(db::DateTime{
                                                           s.transDate->year, s.transDate->month,
                                                           s.transDate->day, s.transDate->hour, 0, 0})
                                                     : db::Value()},
                                  {"cd", db::DateTimeValue(now)},
                                  {"b", std::string("Стандартные весы")}});
            if (!insert.Exec().ok())
                std::exit(1);
        }
    }
    if (!tx.Commit().ok())
        std::exit(1);
    return benchsupport::Ms(Clock::now() - t0);
}

} // namespace

int main(int argc, char **argv) {
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Each process maps COM5 to its own simulator.
    benchsupport::BenchProgram program(kHomeVariable, true);
    const QString &home = program.home;
    dialogs::ScriptedDialogs &script = program.script;

    if (!first.empty()) {
        // A child: one piece of work on a fresh copy of the user database.
        const int blocks = argc > 1 ? std::atoi(argv[1]) : 0;
        const QString base = home + QStringLiteral("/Taleko.%1.mdb").arg(getpid());
        QFile::copy(home + QStringLiteral("/Taleko.mdb"), base);
        TMainData data;
        if (!data.BaseConnect.Open(base.toStdString(), TALEKO_BENCH_PASSWORD).ok())
            return 1;
        WorkMode = 3000;
        SystemSettings.COMbaud = 115200;
        SystemSettings.COMparity = QStringLiteral("N");
        SystemSettings.COMdatabits = 8;
        SystemSettings.LOGclear = 1;
        CommonStrings.strSCALE_TITLE = QStringLiteral("Стандартные весы");
        double ms = 0;
        int64_t rows = 0;
        const long baseKb = benchsupport::StatusKb("VmRSS:");
        if (first == "window") {
            scalesim::Options o;
            o.transport = scalesim::Transport::Pty;
            scalesim::ScaleSimulator sim(o);
            if (!sim.Start() ||
                !registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM5", sim.PtyPath()))
                return 1;
            sim.ServeRepeatedFile(7, Pattern(), uint16_t(blocks));
            QString outcome;
            ms = Window(script, rows, outcome);
            benchsupport::PrintFigure("ok", outcome ==
                                                QStringLiteral("Считывание итогов из весов прошло успешно!"));
        } else {
            WriteSummary(blocks);
            ms = first == "import" ? Import(data) : Bare(data);
            db::Statement count(data.BaseConnect, "SELECT COUNT(*) FROM TMP_LOG");
            rows = count.Next() ? count.Column(0).AsInt64() : -1;
            QFile::remove(QString::fromStdString(exchangeshared::FilesFolder()) +
                          QStringLiteral("summary.dat"));
        }
        benchsupport::PrintFirst(ms);
        benchsupport::PrintFigure("peak_kb", double(benchsupport::StatusKb("VmHWM:")));
        benchsupport::PrintFigure("base_kb", double(baseKb));
        benchsupport::PrintFigure("rows", double(rows));
        data.BaseConnect.Close();
        QFile::remove(base);
        QFile::remove(program.machineRegistry);
        return 0;
    }

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {2737, 34622, 65534};
    if (program.created) {
        TMainData data;
        if (!data.BaseConnect.Open((home + "/Taleko.mdb").toStdString(), TALEKO_BENCH_PASSWORD).ok())
            return 1;
        benchexchange::MakeProducts(data, 256);
    }
    std::printf("%s\n", benchsupport::Load().c_str());
    for (const int blocks : sizes) {
        const double records = double(blocks) * 1024 / 28;
        std::printf("%d blocks (%.1f MB, %.0f records):\n", blocks, blocks / 1024.0, records);
        for (const char *what : {"window", "import", "bare"}) {
            if (blocks > scalefiles::kMaxSummaryBlocks && std::string(what) != "window")
                continue; // refused before a record is read
            const benchsupport::Figures f = benchsupport::RunFresh(what, {std::to_string(blocks)});
            const double peak = f.at("peak_kb") / 1024, base = f.at("base_kb") / 1024;
            std::printf(
                "  %-6s %8.1f s  peak %7.1f MB (%+7.1f MB over the process before it)  %.0f rows%s  %s\n",
                what, f.at("first") / 1000, peak, peak - base, f.at("rows"),
                f.count("ok") && !f.at("ok") ? "  (read failed)" : "", benchsupport::Load().c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
