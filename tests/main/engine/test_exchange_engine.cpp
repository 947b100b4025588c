// The exchange engine's message chain against a recording stand-in of the device library.
#include "core/unitScaleAddress.h"
#include "fake_dorn.h"
#include "scalefiles/records.h"
#include "support/checked_texts.h"
#include "support/recording_progress.h"

#include <gtest/gtest.h>

using namespace engine;
using enginetest::FakeDorn;
using testsupport::RecordingProgress;

namespace {

// Window procedure for the rig's message window: every message goes to the TDornExchange given as
// the window's context when it was created, and 0 is returned whatever the engine did.
LRESULT Proc(HWND, UINT msg, WPARAM w, LPARAM l, void *ctx) {
    static_cast<TDornExchange *>(ctx)->HandleMessage(msg, w, l);
    return 0;
}

struct Rig {
    FakeDorn dorn;
    RecordingProgress progress;
    testsupport::CheckedTexts texts;
    HWND window = 0;
    // The waiter and engine sit behind unique_ptr so their addresses stay fixed once the engine
    // holds a reference to the waiter; being declared first, the waiter is destroyed after the
    // engine.
    std::unique_ptr<PumpWaiter> waiter;
    std::unique_ptr<TDornExchange> engine;
    Rig() {
        // The engine needs a waiter at construction and the window needs the engine as context, so
        // the waiter starts with window 0 and is assigned the real window afterwards, in place,
        // keeping the address the engine refers to.
        waiter = std::make_unique<PumpWaiter>(0);
        engine = std::make_unique<TDornExchange>(dorn, *waiter, texts);
        window = CreateMessageWindow(Proc, engine.get());
        *waiter = PumpWaiter(window);
        // The SendFile paths in the expected logs are this folder joined with each file name, for
        // example "/files/products.dat".
        engine->SetFilesFolder("/files");
        // The watchdog bounds how long the engine waits for a report; one test lowers it to 150 ms
        // to reach that path quickly.
        engine->SetWatchdog(std::chrono::milliseconds(3000));
        ExchangeSettings s;
        s.LANudp = 5001;
        engine->SetSettings(s);
    }
    ~Rig() {
        // Waits for the fake's pumping and handles what is still queued before the window goes, so
        // that no report is left for a destroyed window.
        dorn.JoinPumping(window);
        PumpMessages(window, 0);
        DestroyMessageWindow(window);
    }
    // Runs one exchange to its end: the result is StartScaleExchange's, and the pumping afterwards
    // lets reports that arrive after the call returns, such as disconnects, reach the engine
    // before the test checks the log.
    bool Run(int mode, core::LinkType link = core::ltLan, const std::string &addr = "127.0.0.1") {
        bool r = engine->StartScaleExchange(progress, link, addr, mode, window);
        dorn.JoinPumping(window);
        PumpMessages(window, 0); // late reports (disconnects) are handled too
        return r;
    }
};

} // namespace

TEST(ExchangeEngine, LoadSendsTheSixFilesInOrderThenDisconnectsAndDestroys) {
    Rig rig;
    ASSERT_TRUE(rig.Run(kModeSend));
    // The last number of each SendFile line is the file type: products 1, format 2, text 5,
    // keyboard 6, barcode 3, logo 4. The order of the lines is the order of sending, not the order
    // of the types.
    const std::vector<std::string> expected{"CreateDevice",
                                            "SetID CONNECT:127.0.0.1:5001 1",
                                            "Setup LAN:TCP CONNECT:127.0.0.1:5001",
                                            "Connect 1",
                                            "SendFile 1 /files/products.dat 1",
                                            "SendFile 1 /files/format.dat 2",
                                            "SendFile 1 /files/text.dat 5",
                                            "SendFile 1 /files/keyboard.dat 6",
                                            "SendFile 1 /files/barcode.dat 3",
                                            "SendFile 1 /files/logo.dat 4",
                                            "Disconnect 1",
                                            "Destroy 1"};
    EXPECT_EQ(rig.dorn.log, expected);
    EXPECT_TRUE(rig.progress.errors.empty());
    // The total bar is started with maximum 7 while six steps are counted, one for each file sent;
    // the test pins both values.
    EXPECT_EQ(rig.progress.total.maximum, 7);
    EXPECT_EQ(rig.progress.total.steps, 6);
    ASSERT_EQ(rig.progress.file.captions.size(), 6u);
    EXPECT_EQ(rig.progress.file.captions.front(), "Загрузка файла продуктов...");
    EXPECT_EQ(rig.progress.file.captions.back(), "Загрузка файла логотипов...");
    EXPECT_EQ(rig.progress.total.starts, 1);
    EXPECT_EQ(rig.progress.stops, 1);
    // A null Device after the run means the device was released when the exchange ended.
    EXPECT_EQ(rig.engine->Device(), nullptr);
}

TEST(ExchangeEngine, LinkStringsFromTheSettings) {
    ExchangeSettings s;
    s.COMbaud = 19200;
    s.COMparity = "Even";
    s.COMdatabits = 7;
    s.LANudp = 1111;
    // The serial string is "COM" plus the port number, then baud, the parity's first letter, data
    // bits and one stop bit; here "Even" and 7 give ",E,7,1".
    EXPECT_EQ(ExchangeLink(core::ltSerial, "3", s).settings, "COM3:19200,E,7,1");
    EXPECT_EQ(ExchangeLink(core::ltSerial, "3", s).type, "SERIAL");
    EXPECT_EQ(ExchangeLink(core::ltLan, "10.0.0.5", s).settings, "CONNECT:10.0.0.5:1111");
    // Polling goes over UDP with a "TO:" target, while the exchange itself uses a "CONNECT:"
    // setting on the same port.
    EXPECT_EQ(PollLink(core::ltLan, "10.0.0.5", s).type, "LAN:UDP");
    EXPECT_EQ(PollLink(core::ltLan, "10.0.0.5", s).settings, "TO:10.0.0.5:1111");
    // A link type outside the known ones gives an empty type string.
    EXPECT_EQ(ExchangeLink(core::LinkType(7), "x", s).type, "");
}

// Only an address of its link type reaches a settings string: a COM number 1-255, an IPv4 address of
// four numbers 0-255.
TEST(ExchangeEngine, OnlyCheckedAddressesReachASettingsString) {
    using core::ltLan, core::ltSerial;
    const struct {
        core::LinkType type;
        const char *address;
        bool valid;
    } cases[] = {{ltSerial, "1", true},          {ltSerial, "255", true},
                 {ltSerial, "0", false},         {ltSerial, "256", false},
                 {ltSerial, "3:9600", false},    {ltSerial, "", false},
                 {ltSerial, "1.2.3.4", false},   {ltLan, "127.0.0.1", true},
                 {ltLan, "0.0.0.0", true},       {ltLan, "255.255.255.255", true},
                 {ltLan, "001.2.3.4", true},     {ltLan, "1.2.3.256", false},
                 {ltLan, "1.2.3", false},        {ltLan, "1.2.3.4.5", false},
                 {ltLan, "1..3.4", false},       {ltLan, "1.2.3.4:80", false},
                 {ltLan, "TO:1.2.3.4", false},   {ltLan, "12", false},
                 {ltLan, " 1.2.3.4", false},     {ltLan, "1234.1.1.1", false},
                 {core::LinkType(3), "1", false}};
    const ExchangeSettings s;
    for (const auto &c : cases) {
        EXPECT_EQ(core::IsScaleAddress(c.type, c.address), c.valid) << c.type << " " << c.address;
        EXPECT_EQ(ExchangeLink(c.type, c.address, s).settings.empty(), !c.valid) << c.address;
        EXPECT_EQ(PollLink(c.type, c.address, s).settings.empty(), !c.valid) << c.address;
    }
}

TEST(ExchangeEngine, UnknownLinkTypeIsRefusedBySetup) {
    Rig rig;
    // Link type 5 reaches Setup and is refused there: one error naming Dorn_Setup, no Connect, and
    // the device that was created is still destroyed once.
    EXPECT_FALSE(rig.Run(kModeSend, core::LinkType(5)));
    ASSERT_EQ(rig.progress.errors.size(), 1u);
    EXPECT_EQ(rig.progress.errors[0], "Неправильные аргументы вызова!\n\r\n\rСообщение:Dorn_Setup");
    EXPECT_EQ(rig.dorn.Count("Destroy"), 1);
    EXPECT_EQ(rig.dorn.Count("Connect"), 0);
}

TEST(ExchangeEngine, LinkNotOpenedReleasesTheWindowWithTheMessage) {
    Rig rig;
    // A negative connect result is reported back as a failed connection; the error names
    // WMDornConnected, the device is destroyed, no file is sent and the progress is stopped once.
    rig.dorn.connectResult = -2;
    EXPECT_FALSE(rig.Run(kModeSend));
    ASSERT_EQ(rig.progress.errors.size(), 1u);
    EXPECT_EQ(rig.progress.errors[0],
              "Весы не отвечают либо ошибка открытия COM-порта!\n\r\n\rСообщение:WMDornConnected");
    EXPECT_EQ(rig.dorn.Count("Destroy"), 1);
    EXPECT_EQ(rig.dorn.Count("SendFile"), 0);
    EXPECT_EQ(rig.progress.stops, 1);
}

TEST(ExchangeEngine, StaleReportsOfAnotherDeviceNeverMoveTheExchange) {
    Rig rig;
    // Reports of an earlier exchange's device, queued before this exchange starts.
    const auto stale = LPARAM(0x7770);
    // Four reports are posted before the exchange starts, so they sit in the queue ahead of every
    // real report; one WMFileNext even carries LPARAM 0.
    PostMessage(rig.window, WMDornConnected, 1, stale);
    PostMessage(rig.window, WMFileNext, 0, 0);
    PostMessage(rig.window, WMFileNext, 12345, stale);
    PostMessage(rig.window, WMDornDisconnected, 1, stale);
    // The files callback runs for each file transfer; for type 2 (format.dat) it sends a stale
    // WMDornSendFile synchronously, so the report arrives while that file is in progress.
    rig.dorn.files = [&](uint8_t type, bool) {
        if (type == 2) {
            // In the middle of the exchange a stale block report and a stale "file finished".
            FileProgress p{};
            p.nResult = 0;
            SendMessage(rig.window, WMDornSendFile, WPARAM(&p), stale);
        }
        return FakeDorn::FileScript{};
    };
    ASSERT_TRUE(rig.Run(kModeSend));
    // All six files are still sent and no error is shown, so the stale reports neither advanced
    // the chain, nor stopped it, nor destroyed a device.
    EXPECT_EQ(rig.dorn.Count("SendFile"), 6);
    EXPECT_EQ(rig.dorn.Count("Destroy"), 1); // the stale device is not one of ours
    EXPECT_TRUE(rig.progress.errors.empty());
}

TEST(ExchangeEngine, AMissingReportEndsTheWaitByTheWatchdog) {
    Rig rig;
    rig.engine->SetWatchdog(std::chrono::milliseconds(150));
    // With no connection report and no disconnect report from the fake, only the watchdog can end
    // the wait.
    rig.dorn.connectResult = 0; // the library never reports the connection
    rig.dorn.reportDisconnect = false;
    EXPECT_FALSE(rig.Run(kModeSend));
    EXPECT_EQ(rig.engine->LastFailure(), ExchangeFailure::kWatchdog);
    ASSERT_EQ(rig.progress.errors.size(), 1u);
    EXPECT_NE(rig.progress.errors[0].find("Не установлено соединение с весами!"), std::string::npos);
    // The watchdog path asks for a disconnect once and stops the progress, but Destroy waits for
    // the disconnect's report.
    EXPECT_EQ(rig.dorn.Count("Disconnect"), 1);
    EXPECT_EQ(rig.progress.stops, 1);
    // The late disconnect report destroys the device once, and a second copy does nothing.
    PostMessage(rig.window, WMDornDisconnected, 1, LPARAM(16));
    PostMessage(rig.window, WMDornDisconnected, 1, LPARAM(16));
    PumpMessages(rig.window, 0);
    EXPECT_EQ(rig.dorn.Count("Destroy"), 1);
    // A next exchange is not disturbed by what is left of the first.
    rig.dorn.connectResult = 1;
    rig.dorn.reportDisconnect = true;
    EXPECT_TRUE(rig.Run(kModeSend));
}

TEST(ExchangeEngine, FailedBlockShowsTheProgressRecordAndStops) {
    Rig rig;
    rig.dorn.files = [](uint8_t type, bool) {
        // For text.dat (type 5) the fake reports 1 and then -4. The failed block stops the chain
        // after three SendFile calls (products, format, text), and the error text carries the file
        // name, its type and the total and current block numbers.
        return type == 5 ? FakeDorn::FileScript{{1, -4}} : FakeDorn::FileScript{};
    };
    EXPECT_FALSE(rig.Run(kModeSend));
    ASSERT_EQ(rig.progress.errors.size(), 1u);
    EXPECT_EQ(rig.progress.errors[0],
              "Ошибка обмена данными с весами!\n\r\n\rСообщение:Filename: /files/text.dat "
              "FileType: 5 nTotalCount: 1 nCurrentNum: 1 WMDornSendFile");
    EXPECT_EQ(rig.dorn.Count("SendFile"), 3);
    EXPECT_EQ(rig.dorn.Count("Destroy"), 1);
}

TEST(ExchangeEngine, NoSuchFileOnAFetchOfTheCatalogueIsAFailure) {
    Rig rig;
    rig.dorn.files = [](uint8_t type, bool) {
        // In get mode, a -7 answer to the products fetch (type 1) is an error whose text names
        // WMDornGetFile.
        return type == 1 ? FakeDorn::FileScript{{-7, 0}} : FakeDorn::FileScript{};
    };
    EXPECT_FALSE(rig.Run(kModeGet));
    ASSERT_EQ(rig.progress.errors.size(), 1u);
    EXPECT_EQ(rig.progress.errors[0].rfind("Весы сообщили об ошибке обращения к файлу!", 0), 0u);
    EXPECT_NE(rig.progress.errors[0].find("WMDornGetFile"), std::string::npos);
}

// Inputs: the LOGclear setting, the fake's reports for the summary.dat fetch, the totals
// receiver's return value and the fake's ResetFiles report. The remaining fields are the expected
// outcomes.
struct TotalsCase {
    const char *name;
    int logClear;
    std::vector<int> summary; // reports of the summary.dat fetch
    bool receiverOk;
    int resetReport;
    bool result;
    bool noTotals;
    bool receiverCalled;
    int resets;
    ExchangeFailure failure;
    int errors;
};

class TotalsExchange : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(TotalsExchange, ResetOnlyAfterTheTotalsWereTakenIn) {
    const TotalsCase &c = GetParam();
    Rig rig;
    ExchangeSettings s = rig.engine->Settings();
    s.LOGclear = c.logClear;
    rig.engine->SetSettings(s);
    // Every fetched file gets the same scripted reports, taken from the case.
    rig.dorn.files = [&](uint8_t, bool) { return FakeDorn::FileScript{c.summary}; };
    rig.dorn.resetReport = c.resetReport;
    int receiverAt = -1;
    rig.engine->SetTotalsReceiver([&](core::Progress &) {
        // Records the log's length at the moment of the call, which is the index the next logged
        // call will get.
        receiverAt = int(rig.dorn.log.size());
        return c.receiverOk;
    });
    EXPECT_EQ(rig.Run(kModeTotals), c.result);
    EXPECT_EQ(rig.engine->NoTotals(), c.noTotals);
    EXPECT_EQ(receiverAt >= 0, c.receiverCalled);
    EXPECT_EQ(rig.dorn.Count("ResetFiles"), c.resets);
    EXPECT_EQ(rig.engine->LastFailure(), c.failure);
    EXPECT_EQ(int(rig.progress.errors.size()), c.errors);
    EXPECT_EQ(rig.progress.total.maximum, 2);
    // Whatever the outcome, the device is destroyed exactly once.
    EXPECT_EQ(rig.dorn.Count("Destroy"), 1);
    if (c.resets) {
        const int reset = rig.dorn.IndexOf("ResetFiles");
        // receiverAt is the log length when the receiver ran, so any later ResetFiles entry has an
        // index of at least receiverAt. The check "receiverAt < reset + 1" therefore proves that
        // the totals were taken in before the reset was asked for.
        EXPECT_LT(receiverAt, reset + 1); // taken in before the reset was asked for
        // The logged ResetFiles carries the device, 64 and the message id WMDornResetFiles as the
        // engine passed them.
        EXPECT_EQ(rig.dorn.log[size_t(reset)], "ResetFiles 1 64 " + std::to_string(WMDornResetFiles));
        EXPECT_GT(rig.dorn.IndexOf("Disconnect"), reset);
    }
}

// As the cases read: -7 as the first report means there is no totals file, which is still a
// success, with NoTotals, no receiver call and no reset. A -7 after a block is an exchange failure
// with one error box. A receiver returning false keeps the totals unreset, with kTotalsImport and
// no box. A reset reported as -4 gives kTotalsReset and one box. Each instance is named after its
// name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalsExchange,
    ::testing::Values(
        TotalsCase{
            "ResetAfterImport", 1, {1, 1, 0}, true, 1, true, false, true, 1, ExchangeFailure::kNone, 0},
        TotalsCase{
            "NoResetWithoutLogClear", 0, {1, 0}, true, 1, true, false, true, 0, ExchangeFailure::kNone, 0},
        TotalsCase{"NoTotalsFile", 1, {-7, 0}, true, 1, true, true, false, 0, ExchangeFailure::kNone, 0},
        TotalsCase{"RefusalAfterBlocksIsAFailure",
                   1,
                   {1, -7, 0},
                   true,
                   1,
                   false,
                   false,
                   false,
                   0,
                   ExchangeFailure::kExchange,
                   1},
        TotalsCase{"ImportFailedKeepsTheTotalsInTheScale",
                   1,
                   {1, 0},
                   false,
                   1,
                   false,
                   false,
                   true,
                   0,
                   ExchangeFailure::kTotalsImport,
                   0},
        TotalsCase{"ResetReportedFailed",
                   1,
                   {1, 0},
                   true,
                   -4,
                   false,
                   false,
                   true,
                   1,
                   ExchangeFailure::kTotalsReset,
                   1}),
    [](const auto &info) { return std::string(info.param.name); });

// A scale stating more blocks of totals than any scale holds is refused at the first report: nothing
// more is taken in, nothing is reset, and the device is destroyed at once instead of being left to
// fetch the whole stated file before its disconnect.
TEST(ExchangeEngine, TotalsLongerThanAnyScaleHoldsAreRefusedAtTheFirstBlock) {
    const struct {
        uint16_t stated;
        bool accepted;
    } cases[] = {{uint16_t(scalefiles::kMaxSummaryBlocks), true},
                 {uint16_t(scalefiles::kMaxSummaryBlocks + 1), false},
                 {65535, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stated);
        Rig rig;
        ExchangeSettings s = rig.engine->Settings();
        s.LOGclear = 1;
        rig.engine->SetSettings(s);
        rig.dorn.files = [&](uint8_t, bool) { return FakeDorn::FileScript{{1, 1, 1, 0}, c.stated}; };
        bool received = false;
        // The receiver both records that it ran and returns true, so only the stated count decides
        // the case.
        rig.engine->SetTotalsReceiver([&](core::Progress &) { return received = true; });
        EXPECT_EQ(rig.Run(kModeTotals), c.accepted);
        EXPECT_EQ(received, c.accepted);
        EXPECT_EQ(rig.dorn.Count("ResetFiles"), c.accepted ? 1 : 0);
        EXPECT_EQ(rig.dorn.Count("Destroy"), 1);
        if (c.accepted)
            continue;
        EXPECT_EQ(rig.engine->LastFailure(), ExchangeFailure::kExchange);
        // On refusal no Disconnect is asked for and the device is destroyed directly, and the
        // single error carries the stated count with current block 1.
        EXPECT_EQ(rig.dorn.Count("Disconnect"), 0);
        EXPECT_EQ(rig.progress.errors,
                  std::vector<std::string>{"Ошибка чтения файла: неправильный формат файла!\n\r\n\rСообщение:"
                                           "Filename: /files/summary.dat FileType: 7 nTotalCount: " +
                                           std::to_string(c.stated) + " nCurrentNum: 1 WMDornGetFile"});
    }
}

namespace {
// Presses the offered stop button once the file bar has reached `at`.
struct PressingProgress : RecordingProgress {
    // The file bar position at which cancel is pressed; -1 never matches, so nothing is pressed.
    int64_t at = 2;
    void Move(core::Bar bar, int64_t position, int64_t maximum) override {
        RecordingProgress::Move(bar, position, maximum);
        // Pressing happens inside the progress callback, that is, in the middle of handling a
        // device report.
        if (bar == core::Bar::kFile && position == at)
            PressCancel();
    }
};
} // namespace

// While the files go, the exchange's progress offers to stop it; pressing it ends the exchange as
// failed with no reset and no box (the device is given up, not left to finish its file). The offer
// comes with the connection and goes before the totals are taken in.
TEST(ExchangeEngine, TheOperatorStopsTheTransferAndNothingIsReset) {
    for (const bool press : {true, false}) {
        SCOPED_TRACE(press);
        Rig rig;
        ExchangeSettings s = rig.engine->Settings();
        s.LOGclear = 1;
        rig.engine->SetSettings(s);
        rig.dorn.files = [](uint8_t, bool) { return FakeDorn::FileScript{{1, 1, 1, 1, 1, 0}}; };
        PressingProgress progress;
        // Both runs fetch six blocks of totals; with a press at position 2 the exchange must fail,
        // and without one it must succeed.
        progress.at = press ? 2 : -1;
        bool offeredDuringImport = true;
        rig.engine->SetTotalsReceiver([&](core::Progress &) {
            // Notes whether a cancel callback is still offered while the receiver runs; the run
            // without a press expects none.
            offeredDuringImport = bool(progress.cancel);
            return true;
        });
        EXPECT_EQ(rig.engine->StartScaleExchange(progress, core::ltLan, "127.0.0.1", kModeTotals, rig.window),
                  !press);
        rig.dorn.JoinPumping(rig.window);
        PumpMessages(rig.window, 0);
        // In both runs the stop button is offered once with the caption "Прервать" and withdrawn
        // once.
        EXPECT_EQ(progress.cancelOffers, (std::vector<std::string>{"offer Прервать", "withdraw"}));
        // Once the exchange has ended, pressing no longer has any effect and returns false.
        EXPECT_FALSE(progress.PressCancel());
        EXPECT_EQ(rig.dorn.Count("Destroy"), 1);
        EXPECT_TRUE(progress.errors.empty());
        EXPECT_FALSE(rig.engine->Busy());
        if (press) {
            EXPECT_EQ(rig.engine->LastFailure(), ExchangeFailure::kCancelled);
            EXPECT_EQ(rig.dorn.Count("ResetFiles"), 0);
            EXPECT_EQ(rig.dorn.Count("Disconnect"), 0);
            // The file position stays at 2, so the reports the device sends after the press are
            // not counted.
            EXPECT_EQ(progress.file.position, 2); // no report of the device counted after the press
        } else {
            EXPECT_FALSE(offeredDuringImport);
            EXPECT_EQ(rig.dorn.Count("ResetFiles"), 1);
        }
    }
}

TEST(ExchangeEngine, OneExchangeAtATimeAndItsProgressStaysUntilItHasEnded) {
    Rig rig;
    ExchangeSettings s = rig.engine->Settings();
    s.LOGclear = 1;
    rig.engine->SetSettings(s);
    RecordingProgress other;
    int stopsDuringImport = -1;
    bool receiverReplaced = true;
    ASSERT_TRUE(rig.engine->SetTotalsReceiver([&](core::Progress &shown) {
        // The import ends its own bars; the exchange's window stays busy all the same.
        shown.Start(core::Bar::kTotal, 28, "Чтение итогов...");
        shown.Stop();
        stopsDuringImport = rig.progress.stops;
        // Meanwhile nothing else starts on the engine, nor replaces what it shows or runs.
        EXPECT_TRUE(rig.engine->Busy());
        // Starting an exchange and starting a search are both refused while the import runs; each
        // refusal puts the "already running" message on the other progress, which gives the two
        // errors checked below.
        EXPECT_FALSE(rig.engine->StartScaleExchange(other, core::ltLan, "127.0.0.2", kModeSend, rig.window));
        EXPECT_FALSE(rig.engine->SearchScales(other, rig.window, [](const std::string &) {}));
        // Replacing the receiver while it runs is refused and returns false. Only the outer call,
        // made while idle, returns true.
        receiverReplaced = rig.engine->SetTotalsReceiver(nullptr);
        return true;
    }));
    EXPECT_TRUE(rig.Run(kModeTotals));
    EXPECT_EQ(stopsDuringImport, 0);
    EXPECT_FALSE(receiverReplaced);
    EXPECT_EQ(other.errors,
              (std::vector<std::string>(2, "Обмен с весами уже идёт. Дождитесь его окончания.")));
    EXPECT_EQ(rig.dorn.Count("CreateDevice"), 1);
    EXPECT_EQ(rig.dorn.Count("Search"), 0);
    EXPECT_EQ(rig.engine->LastFailure(), ExchangeFailure::kNone);
    EXPECT_EQ(rig.dorn.Count("ResetFiles"), 1);
    EXPECT_EQ(rig.progress.stops, 1);
    // After the import's Start with maximum 28, the exchange's own total maximum of 2 is shown
    // again.
    EXPECT_EQ(rig.progress.total.maximum, 2); // the exchange's bars again after the import
    EXPECT_FALSE(rig.engine->Busy());
}

TEST(ExchangeEngine, AFailedExchangeEndsOnlyWhenItsDeviceIsReleased) {
    Rig rig;
    rig.dorn.files = [](uint8_t type, bool) {
        // format.dat fails after one block; the exchange still calls Disconnect and Destroy before
        // it returns.
        return type == 2 ? FakeDorn::FileScript{{1, -4}} : FakeDorn::FileScript{};
    };
    // Returned without pumping afterwards: the disconnect's report was awaited inside the exchange.
    EXPECT_FALSE(
        rig.engine->StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeSend, rig.window));
    EXPECT_EQ(rig.dorn.Count("Disconnect"), 1);
    EXPECT_EQ(rig.dorn.Count("Destroy"), 1);
    EXPECT_FALSE(rig.engine->Busy());
}

TEST(ExchangeEngine, SearchReportsEveryAnswerUntilTheEnd) {
    Rig rig;
    std::vector<std::string> found;
    // The fake sends the two answers from its search thread and then the end of the search; the
    // callback must receive both, in order.
    rig.dorn.searchAnswers = {"127.0.0.7", "127.0.0.8"}; // sent by the search thread, then the end
    EXPECT_TRUE(rig.engine->SearchScales(rig.progress, rig.window,
                                         [&](const std::string &a) { found.push_back(a); }));
    rig.dorn.JoinPumping(rig.window);
    // The search broadcasts over UDP on the port from the settings, here 5001.
    EXPECT_EQ(rig.dorn.log.at(0), "Search LAN:UDP BROADCAST:5001");
    EXPECT_EQ(found, (std::vector<std::string>{"127.0.0.7", "127.0.0.8"}));
}
