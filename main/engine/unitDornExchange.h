// The program's side of every conversation with a scale: one exchange at a time (send the six data
// files, fetch them back, or fetch the totals file), the broadcast search, the presence poll, and the
// one format in which every failure of the device library is shown.
//
// An exchange is a chain of window messages handled on the window thread: the library reports to the
// window passed with each call, the window hands every message to HandleMessage, and the engine posts
// itself WMFileNext so that each transfer starts from a posted message, never from inside a sent one.
// StartScaleExchange keeps the window thread dispatching (through a Waiter) until the exchange has
// released its device. What it shows goes to the caller's Progress; its bars move inside message
// handlers and never process messages themselves (the wait does).
//
// Rules the engine keeps beyond the bare chain:
// - every notification must name the device of the running exchange (and WMFileNext carries the
//   exchange's serial number); anything else is a stale report of an earlier exchange and is ignored,
//   except that a late WMDornDisconnected still destroys the device it names, once;
// - the wait has a watchdog: when no notification comes for `watchdogMs`, the exchange is abandoned
//   with an error and the window released (the device is destroyed when its disconnect report comes);
// - in totals mode the scale's totals are reset only after the fetched summary.dat has been taken in
//   by the caller's TotalsReceiver without error; the reset's own report is awaited and a failure is
//   shown; -7 for summary.dat means "no totals" only when the scale refused it before any block;
// - a summary.dat whose block count is more than any scale's totals take (scalefiles::
//   kMaxSummaryBlocks) is refused at its first report, before the rest of it is asked for;
// - while the files go, the caller's progress offers the operator to stop the exchange (Cancel);
//   a stopped or refused transfer is given up: its device is destroyed from the engine's next posted
//   step (never inside a report the library sends and waits on), which ends its worker at the next
//   block, and the exchange fails with no reset;
// - one exchange or search at a time: from its start until its device has been disconnected and
//   destroyed (or the watchdog gave it up) the engine is Busy(), refuses to start another one, and
//   keeps showing on the caller's progress, which nothing can replace meanwhile. Work the engine
//   runs inside the exchange (the TotalsReceiver) shows on that progress through a NestedProgress,
//   so it cannot free the caller's window before the exchange has ended.
//
// Threads: the window thread only.
#pragma once

#include "core/unitProgress.h"
#include "core/unitScaleAddress.h"
#include "core/unitTextLookup.h"
#include "dorn/dorni.h"
#include "unitDornMessages.h"
#include "winmsg/winmsg.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

enum ExchangeMode { kModeSend = 1000, kModeGet = 2000, kModeTotals = 3000, kModeSearch = 4000 };

// The twelve functions the program takes from the device library. LibraryDorn() calls the library
// itself; tests put a recording fake in its place.
class DornApi {
public:
    virtual ~DornApi() = default;
    virtual void LogSetup(const char *path) = 0;
    virtual DORN_DEVICE CreateDevice() = 0;
    virtual void DestoryDevice(DORN_DEVICE device) = 0;
    virtual void SetID(DORN_DEVICE device, const char *idText, int32_t idNumber) = 0;
    virtual int32_t Setup(DORN_DEVICE device, const char *linkType, const char *settings) = 0;
    virtual int32_t Connect(DORN_DEVICE device, HWND window, UINT message) = 0;
    virtual int32_t Disconnect(DORN_DEVICE device, HWND window, UINT message) = 0;
    virtual int32_t SendFile(DORN_DEVICE device, const char *path, uint8_t type, HWND window,
                             UINT message) = 0;
    virtual int32_t GetFile(DORN_DEVICE device, const char *path, uint8_t type, HWND window,
                            UINT message) = 0;
    virtual int32_t ResetFiles(DORN_DEVICE device, uint32_t mask, HWND window, UINT message) = 0;
    virtual int32_t Search(const char *linkType, const char *settings, HWND window, UINT message) = 0;
    virtual int32_t IsDeviceConnected(const char *linkType, const char *settings, uint32_t timeoutMs) = 0;
};
DornApi &LibraryDorn();

// Keeps the window thread dispatching until `finished` is true. It evaluates `finished` after each
// dispatched batch and at least every `sliceMs` milliseconds, and never spins.
class Waiter {
public:
    virtual ~Waiter() = default;
    virtual void WaitUntil(const std::function<bool()> &finished, int sliceMs) = 0;
    // Called by the engine after each report it handled, so that the wait can end at once.
    virtual void Poke() {}
};

// A waiter that pumps the window's own queue (PumpMessages); for callers without an event loop.
class PumpWaiter : public Waiter {
public:
    explicit PumpWaiter(HWND window) : window_(window) {}
    void WaitUntil(const std::function<bool()> &finished, int sliceMs) override;

private:
    HWND window_;
};

// The settings an exchange reads (SYS_SYSTEM).
struct ExchangeSettings {
    int COMbaud = 9600;
    std::string COMparity = "None";
    int COMdatabits = 8;
    int LANudp = 5001;
    int SEARCHdelay = 50; // tens of milliseconds
    int LOGclear = 0;
};

// A link's type and settings strings.
struct LinkStrings {
    std::string type;
    std::string settings;
};
std::string GetComSettingsText(const ExchangeSettings &s); // ":9600,N,8,1"
std::string GetLanPortText(const ExchangeSettings &s);     // ":5001"
// For an exchange: serial "SERIAL"/"COM<addr>..." or LAN "LAN:TCP"/"CONNECT:<addr>:<port>"; any
// other link type gives two empty texts.
LinkStrings ExchangeLink(core::LinkType linkType, const std::string &address, const ExchangeSettings &s);
// For a presence poll: serial as above, anything else "LAN:UDP"/"TO:<addr>:<port>".
LinkStrings PollLink(core::LinkType linkType, const std::string &address, const ExchangeSettings &s);

// Takes in the fetched summary.dat before the scale's totals are reset, showing what it does on the
// progress it is given; false when it failed (it has shown its own message). The totals are then left
// in the scale.
using TotalsReceiver = std::function<bool(core::Progress &progress)>;

// Why the last exchange failed.
enum class ExchangeFailure { kNone, kExchange, kTotalsImport, kTotalsReset, kWatchdog, kCancelled };

class TDornExchange {
public:
    // `texts` gives the data module's messages ("IDS_196" ...).
    TDornExchange(DornApi &dorn, Waiter &waiter, const core::TextLookup &texts);

    void SetSettings(const ExchangeSettings &settings) { settings_ = settings; }
    const ExchangeSettings &Settings() const { return settings_; }
    // Folder of the data files (AppPath + "FILES/"), with or without a trailing separator.
    void SetFilesFolder(std::string folder);
    // Longest time without any notification before an exchange is abandoned.
    void SetWatchdog(std::chrono::milliseconds watchdog) { watchdog_ = watchdog; }
    // Mode 3000: what takes in summary.dat before the reset. None: the file is only fetched. Refused
    // (false) while the engine is busy.
    bool SetTotalsReceiver(TotalsReceiver receiver);

    // True while an exchange or a search runs, its device's disconnect included.
    bool Busy() const { return busy_; }

    // Runs one exchange to its end, showing its bars and boxes on `progress` (the total bar counts the
    // files, the file bar the blocks of the current one; both stopped when it returns); true when it
    // reached its normal end (mode 3000: also when the scale holds no totals, see NoTotals). While
    // the engine is busy it is refused: the box "strEXCHANGE_BUSY" on `progress`, false, and the
    // running exchange goes on undisturbed (its LastFailure too).
    bool StartScaleExchange(core::Progress &progress, core::LinkType linkType, const std::string &address,
                            int mode, HWND window);
    bool NoTotals() const { return noTotals_; }
    ExchangeFailure LastFailure() const { return failure_; }
    // The operator stops the running exchange while its files go (offered on its progress from the
    // connection until the last file has come or gone): it ends as failed (kCancelled), with no reset.
    // Anything else (no exchange, its connection or its end still to come) is left alone.
    void Cancel();

    // Presence poll: true when the scale answers (Dorn_IsDeviceConnected 0).
    bool IsScaleOnline(core::LinkType linkType, const std::string &address);

    // Broadcast search: `onAnswer` gets each answering address; true when the search ran to its end.
    // A search that cannot start is shown on `progress`; refused like an exchange while busy.
    bool SearchScales(core::Progress &progress, HWND window,
                      const std::function<void(const std::string &address)> &onAnswer);

    // Every message of an exchange or search; false for a message that is not one of them.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void OnSearchResult(WPARAM wParam, LPARAM lParam);
    void OnConnected(WPARAM wParam, LPARAM lParam);
    void OnDisconnected(WPARAM wParam, LPARAM lParam);
    void OnResetFiles(WPARAM wParam, LPARAM lParam);
    void OnSendFileProgress(WPARAM wParam, LPARAM lParam);
    void OnGetFileProgress(WPARAM wParam, LPARAM lParam);
    void OnNextFile(WPARAM wParam, LPARAM lParam);

    std::string Text(std::string_view id) const;

    DORN_DEVICE Device() const { return hDornDevice_; }

private:
    struct RunProgress;
    bool RefusedWhileBusy(core::Progress &progress);
    bool Ended() const { return !hDornDevice_ && !closing_; }
    // Error box: the result's text, two line breaks, "Сообщение:" and the operation.
    void ShowDeviceError(const std::string &operation, int result);
    void Handled();
    void Touch();
    void Fail(ExchangeFailure why);
    void DisconnectAndRelease();
    void DestroyOnce(DORN_DEVICE device);
    void OnFileProgress(WPARAM wParam, LPARAM lParam, bool get);
    void FinishTotals();
    void OfferCancel(bool offered);
    // Gives the transfer up from inside a report: the device goes at the next posted step (Abandon),
    // then the box (when `box` is not empty) is shown.
    void GiveUp(ExchangeFailure why, std::string box, int result);
    void Abandon();

    DornApi &dorn_;
    Waiter &waiter_;
    const core::TextLookup &texts_;
    core::NoProgress idle_;
    core::Progress *progress_; // the running exchange's or search's; idle_ between them
    ExchangeSettings settings_;
    std::string filesFolder_ = "FILES/";
    std::chrono::milliseconds watchdog_{60000};
    std::string totalCaption_; // of the running exchange's total bar
    TotalsReceiver totalsReceiver_;

    DORN_DEVICE hDornDevice_ = nullptr;
    DORN_DEVICE closing_ = nullptr; // disconnect requested after a failure, its report still to come
    bool busy_ = false;
    std::set<DORN_DEVICE> live_; // made by the engine and not yet destroyed
    std::string currentFileName_;
    int currentFileType_ = 0;
    HWND exchangeWindow_ = 0;
    int exchangeMode_ = 0;
    bool exchangeDone_ = false;
    bool noTotals_ = false;
    bool resetting_ = false;
    bool cancelOffered_ = false;
    bool givingUp_ = false;
    std::string giveUpBox_; // the operation shown after the device was given up, if any
    int giveUpResult_ = 0;
    int blocksSeen_ = 0;
    uintptr_t serial_ = 0; // number of the running exchange, carried by its WMFileNext
    ExchangeFailure failure_ = ExchangeFailure::kNone;
    std::chrono::steady_clock::time_point lastActivity_;
    std::function<void(const std::string &)> onAnswer_;
};

} // namespace engine
