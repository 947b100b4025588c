// Loading a scale with the files of 10,000 products over loopback TCP (plain program, run by hand).
//
// "button": what the load button does: the six files written from the user database, then the
// exchange engine sends them (event-loop wait, the program's own message window) until the last
// notification (the disconnect). "exchange": the engine's part alone. "library": the same six files
// sent by the bare library calls on a plain message loop (connect, six sends one after another,
// disconnect). Prints the median of each over the rounds and the ratios.
//
// Usage: bench_exchange [products = 10000] [rounds = 5]
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include "startup/dmMainData.h"
#include "core/dmMainDataQueries.h"
#include "dorn/dorni.h"
#include "scale_simulator.h"
#include "db/transaction.h"
#include "base/unitAppPath.h"
#include "exchange/unitExchangeUi.h"
#include "support/qttempdir.h"
#include "support/shipped_db.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char *const kNames[] = {"products.dat", "format.dat",  "text.dat",
                              "keyboard.dat", "barcode.dat", "logo.dat"};
const uint8_t kTypes[] = {1, 2, 5, 6, 3, 4};

// The library alone: the six files on a bare message loop.
struct Bare {
    HWND window = 0;
    DORN_DEVICE device = nullptr;
    std::string folder;
    int next = 0;
    bool done = false;
    static LRESULT Proc(HWND, UINT msg, WPARAM w, LPARAM, void *ctx) {
        auto *b = static_cast<Bare *>(ctx);
        if (msg == WM_USER + 2 && intptr_t(w) == 1)
            b->SendNext();
        else if (msg == WM_USER + 6 && reinterpret_cast<const FileProgress *>(w)->nResult == 0)
            PostMessage(b->window, WM_USER + 9, 0, 0);
        else if (msg == WM_USER + 9)
            b->SendNext();
        else if (msg == WM_USER + 3)
            b->done = true;
        return 0;
    }
    void SendNext() {
        if (next == 6) {
            Dorn_Disconnect(device, window, WM_USER + 3);
            return;
        }
        const std::string path = folder + kNames[next];
        Dorn_SendFile(device, path.c_str(), kTypes[next], window, WM_USER + 6);
        ++next;
    }
    double Run(uint16_t port) {
        const auto t0 = Clock::now();
        window = CreateMessageWindow(Proc, this);
        device = Dorn_CreateDevice();
        const std::string settings = "CONNECT:127.0.0.1:" + std::to_string(port);
        Dorn_Setup(device, "LAN:TCP", settings.c_str());
        Dorn_Connect(device, window, WM_USER + 2);
        while (!done)
            PumpMessages(window, -1);
        const auto t1 = Clock::now();
        Dorn_DestoryDevice(device);
        DestroyMessageWindow(window);
        return Ms(t1 - t0);
    }
};

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int products = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QApplication app(argc, argv);
    const testsupport::QtTempDir home("bench_exchange");
    qputenv("TALEKO_USER_REGISTRY", QFile::encodeName(home.filePath("user.ini")));
    qputenv("TALEKO_MACHINE_REGISTRY", QFile::encodeName(home.filePath("machine.ini")));
    SetAppPath(home.path());
    QDir(home.path()).mkdir("FILES");
    const QString base = home.filePath("Taleko.mdb");
    TMainData data;
    if (!testsupport::CopyShipped("Default.mdb", base.toStdString()) ||
        !data.BaseConnect.Open(base.toStdString(), testsupport::kPassword).ok()) {
        std::fprintf(stderr, "cannot open the user database\n");
        return 1;
    }
    WorkMode = 3000;
    {
        db::Transaction tx(data.BaseConnect);
        for (int i = 1; i <= products; ++i) {
            maindata::PluValues v;
            v.pluNum = i;
            v.pluPrice = 1000 + i;
            v.pluNameWatch = "Товар номер " + std::to_string(i);
            v.pluNameScale = *scalefiles::MakeScaleTextLine(v.pluNameWatch, 1);
            v.pluContWatch = "Состав: молоко, соль, вода";
            v.pluContScale = *scalefiles::MakeScaleTextLine(v.pluContWatch, 2);
            v.advertScale = scalefiles::EmptyScaleText();
            (void)maindata::cmdInsertPLU(data.BaseConnect, v);
        }
        (void)tx.Commit();
    }
    scalesim::ScaleSimulator sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "simulator not started\n");
        return 1;
    }
    SystemSettings.LANudp = sim.Port();
    TWindowProgress progress(nullptr, nullptr, nullptr);

    std::vector<double> button, engineOnly, bare;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        if (!exchange::BuildCatalogueFiles(progress, 0))
            return 1;
        const auto t1 = Clock::now();
        exchange::TDornExchange &engine = exchange::ExchangeEngine();
        if (!engine.StartScaleExchange(progress, 2, "127.0.0.1", exchange::kModeSend,
                                       exchange::ExchangeWindow()))
            return 1;
        const auto t2 = Clock::now();
        button.push_back(Ms(t2 - t0));
        engineOnly.push_back(Ms(t2 - t1));
        Bare b;
        b.folder = exchange::FilesFolder();
        bare.push_back(b.Run(sim.Port()));
    }
    const double products_kib = double(QFileInfo(home.filePath("FILES/products.dat")).size()) / 1024.0;
    std::printf("products: %d (products.dat %.0f KiB), rounds: %d\n", products, products_kib, rounds);
    std::printf("button (write + send): %.1f ms\nengine send: %.1f ms\nlibrary alone: %.1f ms\n",
                Median(button), Median(engineOnly), Median(bare));
    std::printf("engine / library: %.2fx, button / library: %.2fx\n", Median(engineOnly) / Median(bare),
                Median(button) / Median(bare));
    return 0;
}
