// The exchange engine and the file reader inside the program: their message boxes go through a
// window's translation component, their progress through the window's two bars (pbProc, pbTotal),
// and the engine's wait is an event-loop wait on the window thread. The engine is installed on the
// main window's message table; without a main window (tests, tools) a message window of its own is
// wired into the event loop instead.
#pragma once

#include "lang/translator.h"
#include "engine/unitDornExchange.h"
#include "engine/unitScaleReader.h"
#include "winmsg/winmsg.h"

#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace exchange {

// The two progress bars of a window, driven by the data module's progress services: while a bar runs
// its window is busy (client panel panForm disabled, no closing).
class TWindowProgress : public ExchangeUi, public ReaderUi {
public:
    TWindowProgress(QProgressBar *fileBar, QProgressBar *totalBar, const lang::Translator *texts);

    // ExchangeUi
    void ErrorBox(const std::string &text) override;
    void PlainBox(const std::string &text) override;
    void ProgressStart(int totalMax, const std::string &totalCaption) override;
    void TotalStep() override;
    void FileCaption(const std::string &caption) override;
    void FileStep(int position, int maximum) override;
    void ProgressStop() override;
    // ReaderUi
    void ProcStart(int64_t maximum, const std::string &caption) override;
    void ProcPosition(int64_t position) override;
    void TotalStart(int64_t maximum, const std::string &caption) override;
    void TotalPosition(int64_t position) override;
    void StopBars() override;

    QProgressBar *FileBar() const { return file_; }
    QProgressBar *TotalBar() const { return total_; }

private:
    QPointer<QProgressBar> file_, total_;
    const lang::Translator *texts_;
};

// Waits in a nested event loop, re-checking every slice.
class TEventLoopWaiter : public Waiter {
public:
    void WaitUntil(const std::function<bool()> &finished, int sliceMs) override;
    void Poke() override;

private:
    struct Running;
    Running *running_ = nullptr;
};

// The window that receives the library's messages: the main window's, else one of this module's.
HWND ExchangeWindow();

// The program's exchange engine (settings, texts and the files folder taken at each call of
// PrepareEngine), set up for a window's bars. Its messages are routed from the main window.
TDornExchange &ExchangeEngine(ExchangeUi &ui);
// Copies SystemSettings into the engine and points it at AppPath + "FILES/".
void PrepareEngine(TDornExchange &engine);
// AppPath + "FILES/".
std::string FilesFolder();
// A reader over the attached user database for a window's bars.
std::unique_ptr<TScaleReader> MakeReader(ReaderUi &ui);
// Builds the six data files for a keyboard layout (the writer); false after its own message.
bool BuildCatalogueFiles(TWindowProgress &progress, int layout);

} // namespace exchange
