// The exchange engine and the file reader inside the program: what they show goes to the calling
// window's TWindowProgress (its two bars pbProc and pbTotal, its translation component), their texts
// come from the data module, and the engine's wait runs on the window thread. The
// engine is installed on the main window's message table; without a main window (tests, tools) a
// message window of its own is wired into the event loop instead.
#pragma once

#include "engine/unitDornExchange.h"
#include "engine/unitScaleReader.h"
#include "startup/unitWindowProgress.h"
#include "winmsg/winmsg.h"

#include <functional>
#include <memory>

namespace exchangeshared {

// Waits on the window thread: runs the exchange window's messages (the library's reports) as they come,
// as a bare message loop would, and the application's other events (painting, input, timers) at the
// pace of the progress services (ProgressKeepAlive: at most about every 20 ms). Re-checks after each
// batch and at least every slice.
class TEventLoopWaiter : public engine::Waiter {
public:
    void WaitUntil(const std::function<bool()> &finished, int sliceMs) override;
};

// The window that receives the library's messages: the main window's, else one of this module's.
HWND ExchangeWindow();

// The program's exchange engine, with the data module's texts, the settings and the files folder of
// this moment (PrepareEngine). Its messages are routed from the main window.
engine::TDornExchange &ExchangeEngine();
// Copies SystemSettings into the engine and points it at AppPath + "FILES/" (not while it is busy).
void PrepareEngine(engine::TDornExchange &engine);
// AppPath + "FILES/".
std::string FilesFolder();
// A reader over the attached user database, showing on `progress`.
std::unique_ptr<engine::TScaleReader> MakeReader(core::Progress &progress);
// Builds the six data files for a keyboard layout (the writer) on the bars of `progress`; false after
// its own message, shown through `progress`.
bool BuildCatalogueFiles(TWindowProgress &progress, int layout);
// The same in two steps, for loading several scales: the five files of the catalogue once, then
// keyboard.dat for each scale's layout.
bool BuildCatalogueOnly(TWindowProgress &progress);
bool BuildKeyboardOnly(TWindowProgress &progress, int layout);

} // namespace exchangeshared
