// What the exchange benchmarks share: a catalogue of products in the user database, and the device
// library alone sending the six data files to one scale on a plain message loop (connect, six sends
// one after another, disconnect), no engine, no Qt.
#pragma once

#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include "bench_support.h"
#include "core/unitSharedQueries.h"
#include "db/transaction.h"
#include "dorn/dorni.h"
#include "startup/dmMainData.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchexchange {

inline const char *const kNames[] = {"products.dat", "format.dat",  "text.dat",
                                     "keyboard.dat", "barcode.dat", "logo.dat"};
inline const uint8_t kTypes[] = {1, 2, 5, 6, 3, 4};

// `products` products with a name and a contents text each.
inline void MakeProducts(TMainData &data, int products) {
    db::Transaction tx(data.BaseConnect);
    for (int i = 1; i <= products; ++i) {
        core::PluValues v;
        v.pluNum = i;
        v.pluPrice = 1000 + i;
        v.pluNameWatch = "Товар номер " + std::to_string(i);
        v.pluNameScale = *scalefiles::MakeScaleTextLine(v.pluNameWatch, 1);
        v.pluContWatch = "Состав: молоко, соль, вода";
        v.pluContScale = *scalefiles::MakeScaleTextLine(v.pluContWatch, 2);
        v.advertScale = scalefiles::EmptyScaleText();
        (void)core::cmdInsertPLU(data.BaseConnect, v);
    }
    (void)tx.Commit();
}

// The library alone: the six files of `folder` to one scale, with the engine's link strings.
struct Bare {
    HWND window = 0;
    DORN_DEVICE device = nullptr;
    std::string folder;
    int next = 0;
    bool done = false, failed = false;
    static LRESULT Proc(HWND, UINT msg, WPARAM w, LPARAM, void *ctx) {
        auto *b = static_cast<Bare *>(ctx);
        if (msg == WM_USER + 2) {
            if (intptr_t(w) == 1)
                b->SendNext();
            else
                b->failed = b->done = true;
        } else if (msg == WM_USER + 6) {
            const int result = reinterpret_cast<const FileProgress *>(w)->nResult;
            if (result == 0)
                PostMessage(b->window, WM_USER + 9, 0, 0);
            else if (result < 0)
                b->failed = true;
        } else if (msg == WM_USER + 9) {
            b->SendNext();
        } else if (msg == WM_USER + 3) {
            b->done = true;
        }
        return 0;
    }
    void SendNext() {
        if (next == 6 || failed) {
            Dorn_Disconnect(device, window, WM_USER + 3);
            return;
        }
        const std::string path = folder + kNames[next];
        Dorn_SendFile(device, path.c_str(), kTypes[next], window, WM_USER + 6);
        ++next;
    }
    double Run(const char *type, const std::string &settings) {
        const auto t0 = benchsupport::Clock::now();
        window = CreateMessageWindow(Proc, this);
        device = Dorn_CreateDevice();
        Dorn_Setup(device, type, settings.c_str());
        Dorn_Connect(device, window, WM_USER + 2);
        while (!done)
            PumpMessages(window, -1);
        const auto t1 = benchsupport::Clock::now();
        Dorn_DestoryDevice(device);
        DestroyMessageWindow(window);
        if (failed) {
            std::fprintf(stderr, "the library's send failed\n");
            std::exit(1);
        }
        return benchsupport::Ms(t1 - t0);
    }
};

} // namespace benchexchange
