#include "unitDornExchange.h"

#include "core/unitScaleAddress.h"
#include "scalefiles/records.h"

#include <array>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

struct FileStepDef {
    const char *name;
    uint8_t type;
    const char *captionId;
};

// The order in which the six catalogue files go to the scale and come back.
constexpr std::array<FileStepDef, 6> kCatalogueFiles{{
    {"products.dat", 1, "IDS_251"},
    {"format.dat", 2, "IDS_252"},
    {"text.dat", 5, "IDS_253"},
    {"keyboard.dat", 6, "IDS_254"},
    {"barcode.dat", 3, "IDS_255"},
    {"logo.dat", 4, "IDS_256"},
}};
constexpr FileStepDef kSummaryFile{"summary.dat", 7, "IDS_249"};

constexpr const char *kEot = "eot";
constexpr uint32_t kTotalsResetMask = 0x40;

const char *ResultTextId(int result) {
    switch (result) {
    case -1:
        return "IDS_196";
    case -2:
        return "IDS_197";
    case -3:
        return "IDS_198";
    case -4:
        return "IDS_199";
    case -5:
        return "IDS_200";
    case -6:
        return "IDS_201";
    case -7:
        return "IDS_202";
    default:
        return "IDS_203";
    }
}

constexpr const char *kBreak = "\n\r"; // a line break of the program's messages: LF CR

// The operation shown for a failure reported during a transfer: the progress record's fields.
std::string ProgressOperation(const FileProgress &p, bool get) {
    char text[512];
    std::snprintf(text, sizeof text, "Filename: %s FileType: %d nTotalCount: %d nCurrentNum: %d %s",
                  p.Filename ? p.Filename : "", int(p.FileType), int(p.nTotalCount), int(p.nCurrentNum),
                  get ? "WMDornGetFile" : "WMDornSendFile");
    return text;
}

constexpr int kWrongFormat = -6; // the library's result for a file of the wrong format

} // namespace

void PumpWaiter::WaitUntil(const std::function<bool()> &finished, int sliceMs) {
    while (!finished()) {
        if (!IsWindow(window_))
            return;
        PumpMessages(window_, sliceMs);
    }
}

std::string GetComSettingsText(const ExchangeSettings &s) {
    std::string parity = s.COMparity.empty() ? std::string("N") : s.COMparity.substr(0, 1);
    return ":" + std::to_string(s.COMbaud) + "," + parity + "," + std::to_string(s.COMdatabits) + ",1";
}

std::string GetLanPortText(const ExchangeSettings &s) {
    return ":" + std::to_string(s.LANudp);
}

// An address that is not one of its link type's gives no settings string: the library is never asked
// to open what the address check refused.
LinkStrings ExchangeLink(core::LinkType linkType, const std::string &address, const ExchangeSettings &s) {
    if (!core::IsScaleAddress(linkType, address))
        return {};
    if (linkType == core::ltSerial)
        return {"SERIAL", "COM" + address + GetComSettingsText(s)};
    if (linkType == core::ltLan)
        return {"LAN:TCP", "CONNECT:" + address + GetLanPortText(s)};
    return {};
}

LinkStrings PollLink(core::LinkType linkType, const std::string &address, const ExchangeSettings &s) {
    if (linkType == core::ltSerial) {
        if (!core::IsComNumber(address))
            return {};
        return {"SERIAL", "COM" + address + GetComSettingsText(s)};
    }
    if (!core::IsIpv4Address(address))
        return {};
    return {"LAN:UDP", "TO:" + address + GetLanPortText(s)};
}

TDornExchange::TDornExchange(DornApi &dorn, Waiter &waiter, const core::TextLookup &texts)
    : dorn_(dorn), waiter_(waiter), texts_(texts), progress_(&idle_) {}

// What a run shows goes to its caller's progress until the run returns; meanwhile the engine is busy.
struct TDornExchange::RunProgress {
    TDornExchange &engine;
    RunProgress(TDornExchange &e, core::Progress &progress) : engine(e) {
        engine.progress_ = &progress;
        engine.busy_ = true;
    }
    ~RunProgress() {
        engine.progress_ = &engine.idle_;
        engine.busy_ = false;
    }
};

bool TDornExchange::RefusedWhileBusy(core::Progress &progress) {
    if (!busy_)
        return false;
    // Shown to the one who asked; the running exchange, its progress and its outcome stay as they are.
    progress.ErrorBox(Text("strEXCHANGE_BUSY"));
    return true;
}

bool TDornExchange::SetTotalsReceiver(TotalsReceiver receiver) {
    if (busy_)
        return false;
    totalsReceiver_ = std::move(receiver);
    return true;
}

void TDornExchange::SetFilesFolder(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    filesFolder_ = std::move(folder);
}

std::string TDornExchange::Text(std::string_view id) const {
    return texts_.Text(id);
}

void TDornExchange::ShowDeviceError(const std::string &operation, int result) {
    progress_->ErrorBox(Text(ResultTextId(result)) + kBreak + kBreak + Text("IDS_204") + operation);
}

void TDornExchange::Touch() {
    lastActivity_ = std::chrono::steady_clock::now();
}

void TDornExchange::Fail(ExchangeFailure why) {
    if (failure_ == ExchangeFailure::kNone)
        failure_ = why;
}

void TDornExchange::DestroyOnce(DORN_DEVICE device) {
    if (device && live_.erase(device))
        dorn_.DestoryDevice(device);
}

void TDornExchange::DisconnectAndRelease() {
    // The handle is cleared at once, so that no later report moves the exchange on; the wait goes on
    // until the disconnect report has come and the device is destroyed.
    OfferCancel(false);
    DORN_DEVICE device = hDornDevice_;
    hDornDevice_ = nullptr;
    if (!device)
        return;
    if (dorn_.Disconnect(device, exchangeWindow_, WMDornDisconnected) == 0)
        closing_ = device;
    else
        DestroyOnce(device); // no report will come; nothing of this device is running any more
}

bool TDornExchange::StartScaleExchange(core::Progress &progress, core::LinkType linkType,
                                       const std::string &address, int mode, HWND window) {
    if (RefusedWhileBusy(progress))
        return false;
    const RunProgress run(*this, progress);
    exchangeDone_ = false;
    noTotals_ = false;
    resetting_ = false;
    cancelOffered_ = false;
    givingUp_ = false;
    giveUpBox_.clear();
    failure_ = ExchangeFailure::kNone;
    exchangeMode_ = mode;
    exchangeWindow_ = window;
    ++serial_;
    const LinkStrings link = ExchangeLink(linkType, address, settings_);
    currentFileName_.clear();
    currentFileType_ = 0;
    blocksSeen_ = 0;
    const int totalMax = mode == kModeTotals ? 2 : 7;
    const std::string word = Text(mode == kModeSend ? "IDS_217" : "IDS_218");
    totalCaption_ = word + Text("IDS_222");

    if (hDornDevice_) {
        DestroyOnce(hDornDevice_);
        hDornDevice_ = nullptr;
    }
    closing_ = nullptr; // a device given up by the watchdog is destroyed by its late report
    DORN_DEVICE device = dorn_.CreateDevice();
    if (!device) {
        progress_->PlainBox(Text("IDS_219"));
        Fail(ExchangeFailure::kExchange);
        return false;
    }
    live_.insert(device);
    hDornDevice_ = device;
    dorn_.SetID(device, link.settings.c_str(), 1);
    int32_t r = dorn_.Setup(device, link.type.c_str(), link.settings.c_str());
    if (r != 0) {
        ShowDeviceError("Dorn_Setup", r);
        DestroyOnce(device);
        hDornDevice_ = nullptr;
        Fail(ExchangeFailure::kExchange);
        return false;
    }
    r = dorn_.Connect(device, window, WMDornConnected);
    if (r != 0) {
        ShowDeviceError("Dorn_Connect", r);
        DestroyOnce(device);
        hDornDevice_ = nullptr;
        Fail(ExchangeFailure::kExchange);
        return false;
    }

    progress_->Start(core::Bar::kTotal, totalMax, totalCaption_);
    progress_->Start(core::Bar::kFile, 0, std::string());
    Touch();
    bool timedOut = false;
    // The exchange has ended when its device is released: disconnected and destroyed.
    waiter_.WaitUntil(
        [&] {
            if (Ended())
                return true;
            if (std::chrono::steady_clock::now() - lastActivity_ >= watchdog_) {
                timedOut = true;
                return true;
            }
            return false;
        },
        100);
    OfferCancel(false);
    if (timedOut && !Ended()) {
        // The library went silent: give the window back. A device in the middle of the exchange is
        // disconnected; should its worker still be stuck, the device is destroyed by its late
        // disconnect report, as is one whose disconnect never came.
        const bool midway = hDornDevice_ != nullptr;
        if (midway) {
            exchangeDone_ = false;
            Fail(ExchangeFailure::kWatchdog);
            DisconnectAndRelease();
        }
        closing_ = nullptr;
        progress_->Stop();
        if (midway) {
            ShowDeviceError(Text("IDS_WATCHDOG"), -3);
            return false;
        }
    } else {
        progress_->Stop();
    }
    if (!exchangeDone_)
        Fail(ExchangeFailure::kExchange);
    return exchangeDone_;
}

bool TDornExchange::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WMDornSearch:
        OnSearchResult(wParam, lParam);
        return true;
    case WMDornConnected:
        OnConnected(wParam, lParam);
        return true;
    case WMDornDisconnected:
        OnDisconnected(wParam, lParam);
        return true;
    case WMDornResetFiles:
        OnResetFiles(wParam, lParam);
        return true;
    case WMDornSendFile:
        OnSendFileProgress(wParam, lParam);
        return true;
    case WMDornGetFile:
        OnGetFileProgress(wParam, lParam);
        return true;
    case WMFileNext:
        OnNextFile(wParam, lParam);
        return true;
    default:
        return false;
    }
}

void TDornExchange::Handled() {
    waiter_.Poke();
}

void TDornExchange::OnConnected(WPARAM wParam, LPARAM lParam) {
    struct PokeOnExit {
        TDornExchange *e;
        ~PokeOnExit() { e->Handled(); }
    } poke{this};
    DORN_DEVICE device = reinterpret_cast<DORN_DEVICE>(lParam);
    if (!device || device != hDornDevice_)
        return; // a report of an earlier, abandoned exchange
    Touch();
    const int result = static_cast<int>(static_cast<intptr_t>(wParam));
    if (result == 1) {
        OfferCancel(true);
        PostMessage(exchangeWindow_, WMFileNext, serial_, lParam);
        return;
    }
    ShowDeviceError("WMDornConnected", result);
    hDornDevice_ = nullptr;
    Fail(ExchangeFailure::kExchange);
    DestroyOnce(device);
}

void TDornExchange::OnDisconnected(WPARAM, LPARAM lParam) {
    struct PokeOnExit {
        TDornExchange *e;
        ~PokeOnExit() { e->Handled(); }
    } poke{this};
    DORN_DEVICE device = reinterpret_cast<DORN_DEVICE>(lParam);
    if (device == hDornDevice_ && device) {
        Touch();
        hDornDevice_ = nullptr;
    }
    if (device == closing_ && device) {
        Touch();
        closing_ = nullptr;
    }
    DestroyOnce(device);
}

void TDornExchange::OnNextFile(WPARAM wParam, LPARAM lParam) {
    struct PokeOnExit {
        TDornExchange *e;
        ~PokeOnExit() { e->Handled(); }
    } poke{this};
    if (wParam != serial_ || !hDornDevice_ || reinterpret_cast<DORN_DEVICE>(lParam) != hDornDevice_)
        return; // stale: it belongs to an exchange that has ended
    if (givingUp_) {
        Abandon();
        return;
    }
    DORN_DEVICE device = hDornDevice_;
    std::string captionId;
    if (exchangeMode_ == kModeTotals) {
        if (currentFileName_.empty()) {
            currentFileName_ = kSummaryFile.name;
            currentFileType_ = kSummaryFile.type;
            captionId = kSummaryFile.captionId;
        } else if (currentFileName_ == kSummaryFile.name) {
            FinishTotals();
            return;
        } else {
            currentFileName_ = kEot;
        }
    } else {
        if (currentFileName_.empty()) {
            currentFileName_ = kCatalogueFiles[0].name;
            currentFileType_ = kCatalogueFiles[0].type;
            captionId = kCatalogueFiles[0].captionId;
        } else {
            size_t k = 0;
            while (k < kCatalogueFiles.size() && currentFileName_ != kCatalogueFiles[k].name)
                ++k;
            if (k + 1 < kCatalogueFiles.size()) {
                currentFileName_ = kCatalogueFiles[k + 1].name;
                currentFileType_ = kCatalogueFiles[k + 1].type;
                captionId = kCatalogueFiles[k + 1].captionId;
            } else {
                currentFileName_ = kEot;
            }
        }
    }
    if (currentFileName_ == kEot) {
        OfferCancel(false);
        exchangeDone_ = true;
        if (dorn_.Disconnect(device, exchangeWindow_, WMDornDisconnected) != 0) {
            hDornDevice_ = nullptr;
            DestroyOnce(device);
        }
        return;
    }
    Touch();
    blocksSeen_ = 0;
    progress_->Step(core::Bar::kTotal);
    progress_->Caption(core::Bar::kFile, Text(exchangeMode_ == kModeSend ? "IDS_217" : "IDS_218") +
                                             Text("IDS_260") + Text(captionId) + "...");
    const std::string path = filesFolder_ + currentFileName_;
    const auto type = static_cast<uint8_t>(currentFileType_);
    const int32_t r = exchangeMode_ == kModeSend
                          ? dorn_.SendFile(device, path.c_str(), type, exchangeWindow_, WMDornSendFile)
                          : dorn_.GetFile(device, path.c_str(), type, exchangeWindow_, WMDornGetFile);
    if (r != 0) {
        ShowDeviceError("Dorn_FileNext", r);
        Fail(ExchangeFailure::kExchange);
        DisconnectAndRelease();
    }
}

void TDornExchange::FinishTotals() {
    OfferCancel(false); // the totals have come: from here on the exchange runs to its end
    DORN_DEVICE device = hDornDevice_;
    // The fetched totals are taken in first; only then may the scale forget them. The import shows on
    // the exchange's bars and cannot end the exchange's hold on the window; the bars are the
    // exchange's again afterwards.
    if (totalsReceiver_) {
        core::NestedProgress inner(*progress_);
        const bool taken = totalsReceiver_(inner);
        progress_->Start(core::Bar::kTotal, 2, totalCaption_);
        progress_->Move(core::Bar::kTotal, 1);
        progress_->Start(core::Bar::kFile, 0, std::string());
        Touch();
        if (!taken) {
            Fail(ExchangeFailure::kTotalsImport);
            DisconnectAndRelease();
            return;
        }
    }
    if (settings_.LOGclear == 1) {
        const int32_t r = dorn_.ResetFiles(device, kTotalsResetMask, exchangeWindow_, WMDornResetFiles);
        if (r != 0) {
            ShowDeviceError("WMDornResetFiles", r);
            Fail(ExchangeFailure::kTotalsReset);
            DisconnectAndRelease();
            return;
        }
        resetting_ = true;
        Touch();
        return; // the disconnect follows the reset's report
    }
    currentFileName_ = kEot;
    exchangeDone_ = true;
    if (dorn_.Disconnect(device, exchangeWindow_, WMDornDisconnected) != 0) {
        hDornDevice_ = nullptr;
        DestroyOnce(device);
    }
}

void TDornExchange::OnResetFiles(WPARAM wParam, LPARAM lParam) {
    struct PokeOnExit {
        TDornExchange *e;
        ~PokeOnExit() { e->Handled(); }
    } poke{this};
    DORN_DEVICE device = reinterpret_cast<DORN_DEVICE>(lParam);
    if (!device || device != hDornDevice_ || !resetting_)
        return;
    Touch();
    resetting_ = false;
    const int result = static_cast<int>(static_cast<intptr_t>(wParam));
    if (result != 1) {
        ShowDeviceError("WMDornResetFiles", result);
        Fail(ExchangeFailure::kTotalsReset);
        DisconnectAndRelease();
        return;
    }
    currentFileName_ = kEot;
    exchangeDone_ = true;
    if (dorn_.Disconnect(device, exchangeWindow_, WMDornDisconnected) != 0) {
        hDornDevice_ = nullptr;
        DestroyOnce(device);
    }
}

void TDornExchange::OnSendFileProgress(WPARAM wParam, LPARAM lParam) {
    OnFileProgress(wParam, lParam, false);
}
void TDornExchange::OnGetFileProgress(WPARAM wParam, LPARAM lParam) {
    OnFileProgress(wParam, lParam, true);
}

void TDornExchange::OnFileProgress(WPARAM wParam, LPARAM lParam, bool get) {
    struct PokeOnExit {
        TDornExchange *e;
        ~PokeOnExit() { e->Handled(); }
    } poke{this};
    DORN_DEVICE device = reinterpret_cast<DORN_DEVICE>(lParam);
    const auto *p = reinterpret_cast<const FileProgress *>(wParam);
    if (!p || !device || device != hDornDevice_ || resetting_ || givingUp_)
        return; // stale, the fetch worker's final report after a failure, or a transfer given up
    if ((exchangeMode_ == kModeSend) == get)
        return; // a report of the other direction cannot belong to this exchange
    Touch();
    if (get && currentFileType_ == kSummaryFile.type && p->nResult >= 0 &&
        p->nTotalCount > scalefiles::kMaxSummaryBlocks) {
        // More totals than any scale holds: the rest is never asked for, and nothing is reset.
        GiveUp(ExchangeFailure::kExchange, ProgressOperation(*p, get), kWrongFormat);
        return;
    }
    if (p->nResult < 0) {
        const bool refusedAtOnce = blocksSeen_ == 0 && p->nCurrentNum <= 1;
        if (get && currentFileName_ == kSummaryFile.name && p->nResult == -7 && refusedAtOnce) {
            exchangeDone_ = true; // the scale holds no totals
            noTotals_ = true;
        } else {
            ShowDeviceError(ProgressOperation(*p, get), p->nResult);
            Fail(ExchangeFailure::kExchange);
        }
        DisconnectAndRelease();
        return;
    }
    if (p->nResult == 1)
        ++blocksSeen_;
    // A block number of 0 (an empty file's end) advances the bar by one.
    if (p->nCurrentNum == 0)
        progress_->Step(core::Bar::kFile);
    else
        progress_->Move(core::Bar::kFile, p->nCurrentNum, p->nTotalCount);
    if (p->nResult == 0)
        PostMessage(exchangeWindow_, WMFileNext, serial_, lParam);
}

void TDornExchange::OfferCancel(bool offered) {
    if (offered == cancelOffered_)
        return;
    cancelOffered_ = offered;
    if (offered)
        progress_->OfferCancel(Text("strEXCHANGE_CANCEL"), [this] { Cancel(); });
    else
        progress_->OfferCancel(std::string(), nullptr);
}

void TDornExchange::Cancel() {
    if (!cancelOffered_ || givingUp_ || !hDornDevice_)
        return;
    GiveUp(ExchangeFailure::kCancelled, std::string(), 0);
    Handled();
}

void TDornExchange::GiveUp(ExchangeFailure why, std::string box, int result) {
    // The device is not destroyed here: this may run inside a report that its worker waits on. The
    // engine's own posted step does it; meanwhile every report of the device is ignored.
    OfferCancel(false);
    givingUp_ = true;
    exchangeDone_ = false;
    Fail(why);
    giveUpBox_ = std::move(box);
    giveUpResult_ = result;
    PostMessage(exchangeWindow_, WMFileNext, serial_, reinterpret_cast<LPARAM>(hDornDevice_));
}

void TDornExchange::Abandon() {
    // No disconnect is asked for: it would wait for the worker's whole file. Destroying the device
    // closes its link, ends its worker at the next block and withdraws its reports still queued; none
    // of its posted reports is outstanding in the middle of a transfer, so nothing of it comes later.
    DORN_DEVICE device = hDornDevice_;
    hDornDevice_ = nullptr;
    DestroyOnce(device);
    if (!giveUpBox_.empty())
        ShowDeviceError(giveUpBox_, giveUpResult_);
}

bool TDornExchange::IsScaleOnline(core::LinkType linkType, const std::string &address) {
    const LinkStrings link = PollLink(linkType, address, settings_);
    if (link.type.empty())
        return false;
    const auto timeout = static_cast<uint32_t>(settings_.SEARCHdelay > 0 ? settings_.SEARCHdelay * 10 : 0);
    return dorn_.IsDeviceConnected(link.type.c_str(), link.settings.c_str(), timeout) == 0;
}

bool TDornExchange::SearchScales(core::Progress &progress, HWND window,
                                 const std::function<void(const std::string &)> &onAnswer) {
    if (RefusedWhileBusy(progress))
        return false;
    const RunProgress run(*this, progress);
    exchangeDone_ = false;
    exchangeMode_ = kModeSearch;
    exchangeWindow_ = window;
    failure_ = ExchangeFailure::kNone;
    ++serial_;
    if (hDornDevice_) {
        DestroyOnce(hDornDevice_);
        hDornDevice_ = nullptr;
    }
    onAnswer_ = onAnswer;
    const std::string settings = "BROADCAST" + GetLanPortText(settings_);
    const int32_t r = dorn_.Search("LAN:UDP", settings.c_str(), window, WMDornSearch);
    if (r != 0) {
        ShowDeviceError("WMDornResetFiles", r);
        onAnswer_ = nullptr;
        Fail(ExchangeFailure::kExchange);
        return false;
    }
    Touch();
    bool timedOut = false;
    waiter_.WaitUntil(
        [&] {
            if (exchangeDone_)
                return true;
            if (std::chrono::steady_clock::now() - lastActivity_ >= watchdog_)
                return timedOut = true;
            return false;
        },
        100);
    onAnswer_ = nullptr;
    exchangeMode_ = 0;
    if (timedOut) {
        Fail(ExchangeFailure::kWatchdog);
        ShowDeviceError(Text("IDS_WATCHDOG"), -3);
        return false;
    }
    return true;
}

void TDornExchange::OnSearchResult(WPARAM wParam, LPARAM lParam) {
    struct PokeOnExit {
        TDornExchange *e;
        ~PokeOnExit() { e->Handled(); }
    } poke{this};
    if (exchangeMode_ != kModeSearch)
        return;
    Touch();
    const unsigned what = static_cast<unsigned>(wParam & 0xFFFF);
    if (what == 1) {
        const auto *answer = reinterpret_cast<const SearchAnswer *>(lParam);
        if (answer && answer->Address && onAnswer_)
            onAnswer_(answer->Address);
    } else if (what == 0) {
        exchangeDone_ = true;
    }
}

} // namespace engine
