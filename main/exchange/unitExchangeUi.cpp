/*
 * Connects the exchange engine and the file reader to the program's windows. A single Engine,
 * built on first use, holds the engine with a forwarder for boxes and progress, an event-loop
 * waiter and the message handlers. The forwarder points at whatever ExchangeUi the latest
 * ExchangeEngine call named, and that call also refreshes the engine's settings through
 * PrepareEngine. ExchangeWindow gives the main window's handle, or else a private message window
 * pumped from the Qt event loop. TWindowProgress draws both progress interfaces on two bars, and
 * TEventLoopWaiter blocks in nested event loops until a finish test holds.
 */
#include "unitExchangeUi.h"

#include "dialogs/dialogs.h"
#include "startup/dmMainData.h"
#include "startup/dmMainDataServices.h"
#include "startup/frmMainForm.h"
#include "base/unitAppPath.h"
#include "unitDornUsefull.h"

#include "engine/scaleFileBuilder.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

namespace exchange {

namespace {

QString Q(const std::string &s) {
    return QString::fromStdString(s);
}

// Hands what the engine shows to the window that started the exchange.
class ForwardUi : public ExchangeUi {
public:
    // Null until ExchangeEngine sets it; until then every call is dropped without effect. Each
    // ExchangeEngine call replaces it.
    ExchangeUi *target = nullptr;
    void ErrorBox(const std::string &t) override {
        if (target)
            target->ErrorBox(t);
    }
    void PlainBox(const std::string &t) override {
        if (target)
            target->PlainBox(t);
    }
    void ProgressStart(int m, const std::string &c) override {
        if (target)
            target->ProgressStart(m, c);
    }
    void TotalStep() override {
        if (target)
            target->TotalStep();
    }
    void FileCaption(const std::string &c) override {
        if (target)
            target->FileCaption(c);
    }
    void FileStep(int p, int m) override {
        if (target)
            target->FileStep(p, m);
    }
    void ProgressStop() override {
        if (target)
            target->ProgressStop();
    }
};

// The engine's handlers on the main window's message table.
class Handlers : public TExchangeHandlers {
public:
    explicit Handlers(TDornExchange &e) : e_(e) {}
    void OnSearchResult(WPARAM w, LPARAM l) override { e_.OnSearchResult(w, l); }
    void OnConnected(WPARAM w, LPARAM l) override { e_.OnConnected(w, l); }
    void OnDisconnected(WPARAM w, LPARAM l) override { e_.OnDisconnected(w, l); }
    void OnResetFiles(WPARAM w, LPARAM l) override { e_.OnResetFiles(w, l); }
    void OnSendFileProgress(WPARAM w, LPARAM l) override { e_.OnSendFileProgress(w, l); }
    void OnGetFileProgress(WPARAM w, LPARAM l) override { e_.OnGetFileProgress(w, l); }
    // The overload without arguments does nothing; only the two-argument overload reaches the
    // engine.
    void OnNextFile() override {}
    void OnNextFile(WPARAM w, LPARAM l) override { e_.OnNextFile(w, l); }

private:
    TDornExchange &e_;
};

// A message window of this module, dispatched from the event loop, for a program without main window.
class OwnWindow {
public:
    explicit OwnWindow(TDornExchange &e) {
        // The callback receives the engine through the context pointer, passes every message to
        // HandleMessage and always answers 0.
        hwnd_ = CreateMessageWindow(
            [](HWND, UINT m, WPARAM w, LPARAM l, void *ctx) -> LRESULT {
                static_cast<TDornExchange *>(ctx)->HandleMessage(m, w, l);
                return 0;
            },
            &e);
        // When the window's wake descriptor becomes readable, the pending messages are pumped, so
        // they are handled only while the Qt event loop runs.
        notifier_ = std::make_unique<QSocketNotifier>(MessageWakeFd(hwnd_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { PumpMessages(hwnd_, 0); });
    }
    HWND Handle() const { return hwnd_; }

private:
    HWND hwnd_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Order matters: ui and waiter are declared before engine because engine is constructed with
// references to them, and handlers comes after engine for the same reason.
struct Engine {
    ForwardUi ui;
    TEventLoopWaiter waiter;
    TDornExchange engine{LibraryDorn(), ui, waiter, DataModuleTexts()};
    Handlers handlers{engine};
    std::unique_ptr<OwnWindow> own;
};

Engine &TheEngine() {
    // A function-local static, created on the first call and kept until the program exits; the own
    // window inside it is created only when ExchangeWindow needs it.
    static Engine e;
    return e;
}

} // namespace

TWindowProgress::TWindowProgress(QProgressBar *fileBar, QProgressBar *totalBar, const lang::Translator *texts)
    : file_(fileBar), total_(totalBar), texts_(texts) {}

void TWindowProgress::ErrorBox(const std::string &text) {
    if (texts_)
        texts_->Error(Q(text));
    else
        dialogs::Dialogs::Current().Error(Q(text));
}
void TWindowProgress::PlainBox(const std::string &text) {
    if (texts_)
        texts_->Information(Q(text));
    else
        dialogs::Dialogs::Current().Information(Q(text));
}

namespace {
int BarValue(int64_t v) {
    // Clamps to the range 0..INT32_MAX: -5 gives 0, and 5000000000 gives 2147483647.
    return int(std::max<int64_t>(0, std::min<int64_t>(v, INT32_MAX)));
}
QString BarCaption(const QString &caption) {
    // %p% is QProgressBar's percent placeholder, so the caption Товары becomes "Товары %p%".
    return caption.isEmpty() ? QStringLiteral("%p%") : caption + QStringLiteral(" %p%");
}
// Sets a position given outright (0 included), without processing messages.
void SetPosition(QProgressBar *bar, int64_t position) {
    if (!bar)
        return;
    // Only positive positions go through ProgressMove; zero and negative positions set the bar
    // straight to 0.
    if (position > 0)
        ProgressMove(bar, BarValue(position));
    else
        bar->setValue(0);
}
} // namespace

// The total bar gets the maximum and the caption, while the file bar is reset to maximum 0 with
// only the percent shown until FileCaption or FileStep arrives.
void TWindowProgress::ProgressStart(int totalMax, const std::string &caption) {
    ::ProgressStart(total_, BarValue(totalMax), BarCaption(Q(caption)));
    ::ProgressStart(file_, 0, BarCaption({}));
}
void TWindowProgress::TotalStep() {
    ProgressMove(total_);
}
void TWindowProgress::FileCaption(const std::string &caption) {
    ShowProgressText(file_, BarCaption(Q(caption)));
}
void TWindowProgress::FileStep(int position, int maximum) {
    // A negative position or maximum is passed on as 0.
    ProgressMove(file_, std::max(position, 0), std::max(maximum, 0));
}
void TWindowProgress::ProgressStop() {
    StopBars();
}

void TWindowProgress::ProcStart(int64_t maximum, const std::string &caption) {
    ::ProgressStart(file_, BarValue(maximum), BarCaption(Q(caption)));
}
void TWindowProgress::ProcPosition(int64_t position) {
    SetPosition(file_, position);
}
void TWindowProgress::TotalStart(int64_t maximum, const std::string &caption) {
    ::ProgressStart(total_, BarValue(maximum), BarCaption(Q(caption)));
}
void TWindowProgress::TotalPosition(int64_t position) {
    SetPosition(total_, position);
    // Each step lets the window process what is pending (repaints, the library's reports).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
void TWindowProgress::StopBars() {
    ::ProgressStop(file_);
    ::ProgressStop(total_);
}

// Lets Poke reach the loop and the finish test of the innermost running wait.
struct TEventLoopWaiter::Running {
    QEventLoop *loop;
    const std::function<bool()> *finished;
};

void TEventLoopWaiter::Poke() {
    // With no wait running, or while the test is still false, Poke does nothing.
    if (running_ && (*running_->finished)())
        running_->loop->quit();
}

void TEventLoopWaiter::WaitUntil(const std::function<bool()> &finished, int sliceMs) {
    // An already finished wait returns without entering a loop.
    if (finished())
        return;
    QEventLoop loop;
    Running running{&loop, &finished};
    // Waits can nest, so the outer wait is saved here and restored once this loop ends; Poke
    // therefore always targets the innermost loop.
    Running *outer = std::exchange(running_, &running);
    QTimer slice;
    slice.setInterval(sliceMs);
    // The timer re-checks the test every sliceMs, so completion is noticed even when nobody calls
    // Poke.
    QObject::connect(&slice, &QTimer::timeout, &loop, [&] {
        if (finished())
            loop.quit();
    });
    slice.start();
    loop.exec();
    running_ = outer;
}

HWND ExchangeWindow() {
    // Uses the main window when it exists; otherwise the module's own window is created once and
    // reused.
    if (HWND main = MainWindowHandle())
        return main;
    Engine &e = TheEngine();
    if (!e.own)
        e.own = std::make_unique<OwnWindow>(e.engine);
    return e.own->Handle();
}

TDornExchange &ExchangeEngine(ExchangeUi &ui) {
    Engine &e = TheEngine();
    e.ui.target = &ui;
    // The handlers are installed on the main form at each call when that form exists.
    if (TMainForm *main = TMainForm::Instance())
        main->SetExchangeHandlers(&e.handlers);
    PrepareEngine(e.engine);
    return e.engine;
}

void PrepareEngine(TDornExchange &engine) {
    ExchangeSettings s;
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
    return (AppPath() + QStringLiteral("/FILES/")).toStdString();
}

std::unique_ptr<TScaleReader> MakeReader(ReaderUi &ui) {
    TMainData *data = TMainData::Instance();
    // The reader works on the user database connection and writes into the same files folder the
    // engine uses.
    return std::make_unique<TScaleReader>(data->BaseConnect, ui, DataModuleTexts(), FilesFolder());
}

bool BuildCatalogueFiles(TWindowProgress &progress, int layout) {
    return BuildOnWindow(
        progress.FileBar(), progress.TotalBar(),
        [layout](ScaleFileBuilder &builder) {
            // The scale files come first. The keyboard file is attempted only when they succeed,
            // and the first failure is returned.
            std::optional<BuildFailure> failure = builder.BuildScaleFiles();
            if (!failure)
                failure = builder.BuildKeyboardFile(layout);
            return failure;
        },
        [&progress](const BuildFailure &failure) {
            // Failures are shown through the window's own boxes and translator, not through the
            // data module's.
            if (failure.plainBox)
                progress.PlainBox(failure.message);
            else
                progress.ErrorBox(failure.message);
        });
}

} // namespace exchange
