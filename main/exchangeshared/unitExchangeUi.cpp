/*
 * Holds the program's single exchange engine and connects it to the window system. A static
 * Engine, built on first use, bundles the event-loop waiter, the engine, the handlers that forward
 * the main window's messages to it and, when there is no main window, a message window of its own.
 * ExchangeEngine installs the handlers on the main window and refreshes the settings on every
 * call. The build helpers run the scale file builder on a window's progress and report failures
 * through that same progress.
 */
#include "unitExchangeUi.h"

#include "base/unitAppPath.h"
#include "startup/dmMainData.h"
#include "startup/frmMainForm.h"
#include "startup/unitWindowServices.h"
#include "unitDornUsefull.h"

#include "engine/scaleFileBuilder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <algorithm>

namespace exchangeshared {

namespace {

// The engine's handlers on the main window's message table.
class Handlers : public TExchangeHandlers {
public:
    explicit Handlers(engine::TDornExchange &e) : e_(e) {}
    void OnSearchResult(WPARAM w, LPARAM l) override { e_.OnSearchResult(w, l); }
    void OnConnected(WPARAM w, LPARAM l) override { e_.OnConnected(w, l); }
    void OnDisconnected(WPARAM w, LPARAM l) override { e_.OnDisconnected(w, l); }
    void OnResetFiles(WPARAM w, LPARAM l) override { e_.OnResetFiles(w, l); }
    void OnSendFileProgress(WPARAM w, LPARAM l) override { e_.OnSendFileProgress(w, l); }
    void OnGetFileProgress(WPARAM w, LPARAM l) override { e_.OnGetFileProgress(w, l); }
    // The overload without arguments does nothing; only the one with message parameters reaches
    // the engine.
    void OnNextFile() override {}
    void OnNextFile(WPARAM w, LPARAM l) override { e_.OnNextFile(w, l); }

private:
    engine::TDornExchange &e_;
};

// A message window of this module, dispatched from the event loop, for a program without main window.
class OwnWindow {
public:
    // The engine is passed as the context, so every message to this window goes to its
    // HandleMessage, and the result is always 0.
    explicit OwnWindow(engine::TDornExchange &e) {
        hwnd_ = CreateMessageWindow(
            [](HWND, UINT m, WPARAM w, LPARAM l, void *ctx) -> LRESULT {
                static_cast<engine::TDornExchange *>(ctx)->HandleMessage(m, w, l);
                return 0;
            },
            &e);
        // The notifier wakes the Qt event loop when the window has messages, which are then pumped
        // without waiting.
        notifier_ = std::make_unique<QSocketNotifier>(MessageWakeFd(hwnd_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { PumpMessages(hwnd_, 0); });
    }
    HWND Handle() const { return hwnd_; }

private:
    HWND hwnd_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

struct Engine {
    TEventLoopWaiter waiter;
    // Declared after waiter so that the waiter exists when the engine takes a reference to it;
    // handlers follows engine for the same reason.
    engine::TDornExchange engine{engine::LibraryDorn(), waiter, DataModuleTexts()};
    Handlers handlers{engine};
    std::unique_ptr<OwnWindow> own;
};

Engine &TheEngine() {
    static Engine e;
    return e;
}

} // namespace

void TEventLoopWaiter::WaitUntil(const std::function<bool()> &finished, int sliceMs) {
    const HWND window = ExchangeWindow();
    while (!finished()) {
        // Serves the due events and returns the time until the next ones. finished is checked
        // again because serving events may have ended the exchange.
        const int untilEvents = ProgressKeepAlive();
        if (finished())
            break;
        // The wait is at least 1 ms and at most the slice: for example, a slice of 50 with 20
        // until events gives 20.
        const int wait = std::max(1, std::min(sliceMs, untilEvents));
        // If the exchange window is not valid, plain Qt events are processed instead.
        if (IsWindow(window))
            PumpMessages(window, wait);
        else
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, wait);
    }
}

HWND ExchangeWindow() {
    if (HWND main = MainWindowHandle())
        return main;
    Engine &e = TheEngine();
    // The module's own window is created once, and only when there is no main window handle.
    if (!e.own)
        e.own = std::make_unique<OwnWindow>(e.engine);
    return e.own->Handle();
}

engine::TDornExchange &ExchangeEngine() {
    Engine &e = TheEngine();
    // The handlers are installed again on every call, so a main window created later also routes
    // its messages to the engine.
    if (TMainForm *main = TMainForm::Instance())
        main->SetExchangeHandlers(&e.handlers);
    PrepareEngine(e.engine);
    return e.engine;
}

void PrepareEngine(engine::TDornExchange &engine) {
    if (engine.Busy())
        return; // a running exchange keeps the settings and the folder it started with
    engine::ExchangeSettings s;
    s.COMbaud = SystemSettings.COMbaud;
    s.COMparity = SystemSettings.COMparity.toStdString();
    s.COMdatabits = SystemSettings.COMdatabits;
    s.LANudp = SystemSettings.LANudp;
    s.SEARCHdelay = SystemSettings.SEARCHdelay;
    s.LOGclear = SystemSettings.LOGclear;
    engine.SetSettings(s);
    engine.SetFilesFolder(FilesFolder());
}

std::string FilesFolder() {
    return (AppPath() + QStringLiteral("FILES/")).toStdString();
}

std::unique_ptr<engine::TScaleReader> MakeReader(core::Progress &progress) {
    // Needs the TMainData instance, since its connection is used directly.
    TMainData *data = TMainData::Instance();
    return std::make_unique<engine::TScaleReader>(data->BaseConnect, progress, DataModuleTexts(),
                                                  FilesFolder());
}

namespace {

bool BuildOnProgress(TWindowProgress &progress, const BuildRun &run) {
    // Failures are shown through the window's progress, not through the data module.
    return BuildOnWindow(progress, run, [&progress](const engine::BuildFailure &failure) {
        if (failure.plainBox)
            progress.PlainBox(failure.message);
        else
            progress.ErrorBox(failure.message);
    });
}

} // namespace

bool BuildCatalogueFiles(TWindowProgress &progress, int layout) {
    return BuildOnProgress(progress, [layout](engine::ScaleFileBuilder &builder) {
        std::optional<engine::BuildFailure> failure = builder.BuildScaleFiles();
        // keyboard.dat is built only after the five catalogue files succeed, and the first failure
        // is the one returned.
        if (!failure)
            failure = builder.BuildKeyboardFile(layout);
        return failure;
    });
}

bool BuildCatalogueOnly(TWindowProgress &progress) {
    return BuildOnProgress(progress,
                           [](engine::ScaleFileBuilder &builder) { return builder.BuildScaleFiles(); });
}

bool BuildKeyboardOnly(TWindowProgress &progress, int layout) {
    return BuildOnProgress(
        progress, [layout](engine::ScaleFileBuilder &builder) { return builder.BuildKeyboardFile(layout); });
}

} // namespace exchangeshared
