// Loading many scales from the exchange dialog, as the user waits for it: TUpLoadForm's "Загрузить весы"
// clicked on a shown window (offscreen) with all listed scales ticked, the confirmation and the closing
// box answered by the scripted dialog service, the window's real bars: the catalogue files written once
// from a user database of 10,000 products, then for each scale its keyboard file and the exchange
// (connect, the six files, disconnect) with the scale simulator of that scale, one TCP simulator per
// scale on 127.0.0.2, 127.0.0.3, ... (one port for all, as the program's setting has it).
//
// "all": every scale ticked; "one": only the first scale ticked, through the same dialog; "library":
// the device library alone sending the same six files to the first scale on a plain message loop.
// The time per further scale is (all - one) / (scales - 1), put next to one scale alone and to the
// library alone. For where the time goes: the library alone sending the files to each scale in turn
// (time per scale), and the keyboard file of each scale written on the dialog's bars. The three take turns
// round by round; the first use of each in a fresh process is timed apart (children of this program, served
// by the parent's simulators).
//
// Usage: bench_upload [scales = 20] [products = 10000] [rounds = 5] [fresh runs = 3]
#include "bench_exchange_common.h"
#include "bench_home.h"

#include "dialogs/scripteddialogs.h"
#include "exchangedialog/frmUpLoadForm.h"
#include "exchangeshared/unitExchangeUi.h"
#include "scale_simulator.h"
#include "startup/dmMainData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchsupport::Clock;
constexpr const char *kHomeVariable = "BENCH_UPLOAD_HOME";
constexpr const char *kPortVariable = "BENCH_UPLOAD_PORT";

std::string Address(int scale) {
    return "127.0.0." + std::to_string(scale + 2);
}

// The dialog's button once, with the first `ticked` scales ticked.
double Button(TMainData &data, dialogs::ScriptedDialogs &script, int ticked) {
    if (!data.BaseConnect
             .Exec("UPDATE TBL_CONF SET STATUS = 1, LOAD = CASE WHEN CONF_ID <= :n THEN 1 ELSE 0 END",
                   {{"n", ticked}})
             .ok())
        std::exit(1);
    TUpLoadForm form;
    if (!form.ReopenConf() || !form.ReopenTotals())
        std::exit(1);
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("BALANCE"));
    form.show();
    QApplication::processEvents();
    script.Clear();
    script.Reply(dialogs::Answer::Yes).Reply(dialogs::Answer::Ok);
    const auto t0 = Clock::now();
    form.btnLoad->click();
    const double ms = benchsupport::Ms(Clock::now() - t0);
    if (script.Boxes().size() != 2 ||
        script.Boxes().back().text != QStringLiteral("Загрузка весов прошла успешно!")) {
        for (const auto &box : script.Boxes())
            std::fprintf(stderr, "box: %s\n", box.text.toStdString().c_str());
        std::fprintf(stderr, "the load of %d scales failed\n", ticked);
        std::exit(1);
    }
    return ms;
}

// The library alone to every scale, one after another: the time per scale.
double LibraryEach(const benchexchange::Bare &b, int scales, uint16_t port) {
    double ms = 0;
    for (int i = 0; i < scales; ++i)
        ms += benchexchange::Bare{b}.Run("LAN:TCP", "CONNECT:" + Address(i) + ":" + std::to_string(port));
    return ms / scales;
}

// The keyboard files of every scale's layout written on the dialog's bars, as the load does per scale:
// the time per file.
double Keyboards(int scales) {
    TUpLoadForm form;
    form.show();
    QApplication::processEvents();
    TWindowProgress progress(form.pbProc, form.pbTotal, &form.siLangRT);
    const auto t0 = Clock::now();
    for (int i = 0; i < scales; ++i)
        if (!exchangeshared::BuildKeyboardOnly(progress, i % 10 + 1))
            std::exit(1);
    return benchsupport::Ms(Clock::now() - t0) / scales;
}

} // namespace

int main(int argc, char **argv) {
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int scales = argc > 1 ? std::atoi(argv[1]) : 20;
    const int products = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const int fresh = argc > 4 ? std::atoi(argv[4]) : 3;
    if (scales < 2 || scales > 200) {
        std::fprintf(stderr, "scales: 2 to 200\n");
        return 2;
    }
    QApplication app(argc, argv);

    // The program folder and the scales: made by the parent, used as they are by the fresh runs.
    benchsupport::BenchProgram program(kHomeVariable, false);
    const QString &home = program.home;
    dialogs::ScriptedDialogs &script = program.script;
    TMainData data;
    if (!data.BaseConnect.Open((home + "/Taleko.mdb").toStdString(), TALEKO_BENCH_PASSWORD).ok()) {
        std::fprintf(stderr, "cannot open the user database\n");
        return 1;
    }
    WorkMode = 3000;

    std::vector<std::unique_ptr<scalesim::ScaleSimulator>> sims;
    if (program.created) {
        benchexchange::MakeProducts(data, products);
        (void)data.BaseConnect.Exec("DELETE FROM TBL_CONF");
        for (int i = 0; i < scales; ++i) {
            scalesim::Options o;
            o.bindAddress = Address(i);
            o.port = i == 0 ? 0 : sims[0]->Port();
            sims.push_back(std::make_unique<scalesim::ScaleSimulator>(o));
            std::string error;
            if (!sims.back()->Start(&error)) {
                std::fprintf(stderr, "simulator %s: %s\n", o.bindAddress.c_str(), error.c_str());
                return 1;
            }
            // Each scale its own layout (1 to 10): a keyboard file per scale.
            if (!data.BaseConnect
                     .Exec("INSERT INTO TBL_CONF (TYPE_ID, KEY_NUM, TITLE, ADDR, LOAD, STATUS) "
                           "VALUES (2, :k, :t, :a, 0, 1)",
                           {{"k", i % 10 + 1}, {"t", "Весы " + std::to_string(i + 1)}, {"a", Address(i)}})
                     .ok())
                return 1;
        }
        qputenv(kPortVariable, QByteArray::number(sims[0]->Port()));
    }
    SystemSettings.LANudp = qEnvironmentVariableIntValue(kPortVariable);
    const std::string settings = "CONNECT:" + Address(0) + ":" + std::to_string(SystemSettings.LANudp);
    benchexchange::Bare b;
    b.folder = exchangeshared::FilesFolder();
    if (!first.empty()) {
        benchsupport::PrintFirst(first == "all"   ? Button(data, script, scales)
                                 : first == "one" ? Button(data, script, 1)
                                                  : benchexchange::Bare{b}.Run("LAN:TCP", settings));
        return 0;
    }

    std::printf("%s\n", benchsupport::Load().c_str());
    Button(data, script, 1); // the files, for the library's first fresh run
    const auto firsts = benchsupport::RunFreshRounds(
        fresh, {"all", "one", "library"}, {std::to_string(scales), std::to_string(products), "0", "0"});
    std::vector<double> all, one, bare, each, keys;
    // The five take turns at going first.
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 5; ++k) {
            switch ((r + k) % 5) {
            case 3:
                each.push_back(LibraryEach(b, scales, uint16_t(SystemSettings.LANudp)));
                break;
            case 4:
                keys.push_back(Keyboards(scales));
                break;
            case 0:
                all.push_back(Button(data, script, scales));
                break;
            case 1:
                one.push_back(Button(data, script, 1));
                break;
            default:
                bare.push_back(benchexchange::Bare{b}.Run("LAN:TCP", settings));
            }
        }
    }
    // Every scale got every file.
    for (const auto &sim : sims)
        for (uint8_t type : benchexchange::kTypes)
            if (!sim->ReceivedFile(type)) {
                std::fprintf(stderr, "a scale lacks the file of type %u\n", unsigned(type));
                return 1;
            }
    auto further = [&](const std::vector<double> &a, const std::vector<double> &o) {
        std::vector<double> out;
        for (size_t i = 0; i < a.size() && i < o.size(); ++i)
            out.push_back((a[i] - o[i]) / (scales - 1));
        return out;
    };
    const double kib = double(QFileInfo(home + "/FILES/products.dat").size()) / 1024.0;
    const std::vector<double> per = further(all, one);
    std::printf("scales: %d (TCP on %s .. %s, one simulator each); products: %d (products.dat %.0f KiB)\n",
                scales, Address(0).c_str(), Address(scales - 1).c_str(), products, kib);
    std::printf("warm, %d rounds, min / median / max:\n", rounds);
    std::printf("  all %d ticked (the dialog's button, its bars):  %s\n", scales,
                benchsupport::Show(benchsupport::SpreadOf(all)).c_str());
    std::printf("  one ticked (the same dialog):                   %s\n",
                benchsupport::Show(benchsupport::SpreadOf(one)).c_str());
    std::printf("  library alone, one scale:                       %s\n",
                benchsupport::Show(benchsupport::SpreadOf(bare)).c_str());
    std::printf("  per further scale, (all - one) / %d:            %s\n", scales - 1,
                benchsupport::Show(benchsupport::SpreadOf(per)).c_str());
    std::printf("  library alone to each of the %d scales, per scale: %s\n", scales,
                benchsupport::Show(benchsupport::SpreadOf(each)).c_str());
    std::printf("  a keyboard file on the dialog's bars:           %s\n",
                benchsupport::Show(benchsupport::SpreadOf(keys), "ms", 2).c_str());
    std::printf("  per further scale / library to each scale:      %s\n",
                benchsupport::Show(benchsupport::PairedRatios(per, each), "x", 2).c_str());
    std::printf("  per further scale / library, round by round:    %s\n",
                benchsupport::Show(benchsupport::PairedRatios(per, bare), "x", 2).c_str());
    std::printf("  one scale / library, round by round:            %s\n",
                benchsupport::Show(benchsupport::PairedRatios(one, bare), "x", 2).c_str());
    if (fresh > 0) {
        const auto fa = benchsupport::Column(firsts[0]), fo = benchsupport::Column(firsts[1]),
                   fl = benchsupport::Column(firsts[2]);
        const std::vector<double> fp = further(fa, fo);
        std::printf("first use in a fresh process, %d runs each:\n", fresh);
        std::printf("  all %s, one %s, library %s\n", benchsupport::Show(benchsupport::SpreadOf(fa)).c_str(),
                    benchsupport::Show(benchsupport::SpreadOf(fo)).c_str(),
                    benchsupport::Show(benchsupport::SpreadOf(fl)).c_str());
        std::printf("  per further scale %s, to the library %s; one scale to the library %s\n",
                    benchsupport::Show(benchsupport::SpreadOf(fp)).c_str(),
                    benchsupport::Show(benchsupport::PairedRatios(fp, fl), "x", 2).c_str(),
                    benchsupport::Show(benchsupport::PairedRatios(fo, fl), "x", 2).c_str());
    }
    std::printf("%s\n", benchsupport::Load().c_str());
    return 0;
}
