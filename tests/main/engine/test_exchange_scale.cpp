// The exchange engine with the real device library against the scale simulator: loading over TCP and
// over a serial pseudo-terminal, reading totals with the reset after the import, a scale without
// totals, a dead scale, a catalogue fetched back from a scale, and the search for scales on a private
// network.
#include "core/unitSharedQueries.h"
#include "engine/unitDornExchange.h"
#include "engine/unitScaleSearch.h"
#include "reader_fixture.h"
#include "registry/registry.h"
#include "scale_simulator.h"
#include "support/testnetwork.h"
#include "support/totals.h"

#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>
#include <tuple>

using namespace engine;
using namespace enginetest;
using testsupport::SoundTotals;

namespace {

// Posted by a test's thread: the operator presses the stop button that the progress in LParam offers,
// from the window's message loop.
constexpr UINT kPressCancel = WM_USER + 900;

LRESULT Proc(HWND, UINT msg, WPARAM w, LPARAM l, void *ctx) {
    if (msg == kPressCancel) {
        reinterpret_cast<testsupport::RecordingProgress *>(l)->PressCancel();
        return 0;
    }
    static_cast<TDornExchange *>(ctx)->HandleMessage(msg, w, l);
    return 0;
}

std::string Bytes(size_t n, int seed) {
    std::string b(n, '\0');
    for (size_t i = 0; i < n; ++i)
        b[i] = char((i * 31 + size_t(seed) * 7) & 0xFF);
    return b;
}

const std::vector<std::pair<uint8_t, const char *>> kSix{{1, "products.dat"}, {2, "format.dat"},
                                                         {5, "text.dat"},     {6, "keyboard.dat"},
                                                         {3, "barcode.dat"},  {4, "logo.dat"}};

struct ScaleRig : UserBase {
    testsupport::RecordingProgress progress;
    testsupport::CheckedTexts texts;
    HWND window = 0;
    PumpWaiter waiter{0};
    TDornExchange engine{LibraryDorn(), waiter, texts};
    scalesim::ScaleSimulator sim;
    explicit ScaleRig(scalesim::Transport transport = scalesim::Transport::Tcp)
        : sim([&] {
              scalesim::Options o;
              o.transport = transport;
              return o;
          }()) {
        window = CreateMessageWindow(Proc, &engine);
        waiter = PumpWaiter(window);
        std::string error;
        EXPECT_TRUE(sim.Start(&error)) << error;
        ExchangeSettings s;
        s.LANudp = sim.Port();
        s.COMbaud = 9600;
        engine.SetSettings(s);
        engine.SetFilesFolder(files);
        engine.SetWatchdog(std::chrono::milliseconds(20000));
    }
    ~ScaleRig() {
        sim.Stop();
        PumpMessages(window, 0);
        DestroyMessageWindow(window);
    }
    void SetLogClear(int v) {
        ExchangeSettings s = engine.Settings();
        s.LOGclear = v;
        engine.SetSettings(s);
    }
    // Lets the late disconnect report through, so that the device is destroyed before the next step.
    void Settle() {
        for (int i = 0; i < 20 && PumpMessages(window, 20) > 0;)
            ++i;
    }
};

std::vector<uint8_t> Vec(const std::string &s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

} // namespace

class LoadOverLink : public ::testing::TestWithParam<scalesim::Transport> {};

TEST_P(LoadOverLink, TheScaleHoldsExactlyTheBytesOfTheSixFiles) {
    ScaleRig rig(GetParam());
    for (size_t i = 0; i < kSix.size(); ++i)
        WriteFile(rig.files + "/" + kSix[i].second, Bytes(i == 0 ? 5000 : 300 + i, int(i)));
    core::LinkType link = core::ltLan;
    std::string address = "127.0.0.1";
    if (GetParam() == scalesim::Transport::Pty) {
        // A machine hive of this test's own, so that no other test's serial map is touched.
        setenv("TALEKO_MACHINE_REGISTRY", rig.dir.Path("machine.ini").c_str(), 1);
        ASSERT_TRUE(registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM7", rig.sim.PtyPath()));
        link = core::ltSerial;
        address = "7";
    }
    ASSERT_TRUE(rig.engine.StartScaleExchange(rig.progress, link, address, kModeSend, rig.window))
        << (rig.progress.boxes.empty() ? "" : rig.progress.boxes[0]);
    rig.Settle();
    EXPECT_TRUE(rig.progress.boxes.empty());
    for (const auto &[type, name] : kSix) {
        auto got = rig.sim.ReceivedFile(type);
        ASSERT_TRUE(got) << name;
        EXPECT_EQ(*got, Vec(ReadFile(rig.files + "/" + name))) << name;
    }
    EXPECT_GE(rig.progress.file.steps + rig.progress.file.moves, 5 + 6); // products.dat has five blocks
}

INSTANTIATE_TEST_SUITE_P(Links, LoadOverLink,
                         ::testing::Values(scalesim::Transport::Tcp, scalesim::Transport::Pty),
                         [](const auto &info) {
                             return info.param == scalesim::Transport::Tcp ? std::string("Tcp")
                                                                           : std::string("Pty");
                         });

TEST(TotalsFromAScale, TheRowsComeInAndOnlyThenTheScaleIsReset) {
    ScaleRig rig;
    rig.SetLogClear(1);
    std::string summary;
    for (int plu : {1, 2, 3}) {
        scalefiles::SummaryRecord r;
        r.pluNum = plu;
        r.dayWeight = uint64_t(plu) * 1000;
        r.transDate = scalefiles::TotalsDate{2026, 12, 13, 18};
        summary += *scalefiles::Encode(r);
    }
    rig.sim.ServeFile(7, Vec(summary));
    testsupport::RecordingProgress readerProgress;
    TScaleReader reader(rig.conn, readerProgress, rig.texts, rig.files);
    size_t resetsWhenImported = 99;
    rig.engine.SetTotalsReceiver([&](core::Progress &) {
        resetsWhenImported = rig.sim.ResetMasks().size();
        return reader.ImportSummaryFile("Стандартные весы");
    });
    ASSERT_TRUE(
        rig.engine.StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeTotals, rig.window))
        << (rig.progress.boxes.empty() ? "" : rig.progress.boxes[0]);
    rig.Settle();
    EXPECT_FALSE(rig.engine.NoTotals());
    EXPECT_EQ(resetsWhenImported, 0u);
    EXPECT_EQ(rig.sim.ResetMasks(), std::vector<uint32_t>{0x40});
    EXPECT_EQ(rig.Int("SELECT COUNT(*) FROM TMP_LOG"), 3);
    EXPECT_EQ(rig.Int("SELECT DAY_WEIGHT FROM TMP_LOG WHERE PLU_NUM = 3"), 3000);
    EXPECT_EQ(rig.Text("SELECT TRANS_DATE FROM TMP_LOG WHERE PLU_NUM = 3"), "2026-12-13 18:00:00");
}

TEST(TotalsFromAScale, AScaleWithoutTotalsGivesNoTotalsAndNoReset) {
    ScaleRig rig;
    rig.SetLogClear(1);
    bool received = false;
    rig.engine.SetTotalsReceiver([&](core::Progress &) { return received = true; });
    ASSERT_TRUE(
        rig.engine.StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeTotals, rig.window));
    rig.Settle();
    EXPECT_TRUE(rig.engine.NoTotals());
    EXPECT_FALSE(received);
    EXPECT_TRUE(rig.sim.ResetMasks().empty());
    EXPECT_TRUE(rig.progress.boxes.empty());
}

TEST(TotalsFromAScale, ADamagedTotalsFileLeavesTheTotalsInTheScale) {
    ScaleRig rig;
    rig.SetLogClear(1);
    rig.sim.ServeFile(7, std::vector<uint8_t>(30, 1));
    testsupport::RecordingProgress readerProgress;
    TScaleReader reader(rig.conn, readerProgress, rig.texts, rig.files);
    rig.engine.SetTotalsReceiver([&](core::Progress &) { return reader.ImportSummaryFile("x"); });
    EXPECT_FALSE(
        rig.engine.StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeTotals, rig.window));
    rig.Settle();
    EXPECT_EQ(rig.engine.LastFailure(), ExchangeFailure::kTotalsImport);
    EXPECT_TRUE(rig.sim.ResetMasks().empty());
    EXPECT_EQ(readerProgress.errors.size(), 1u);
    EXPECT_EQ(rig.Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
}

// A scale whose totals file has a short block before the last (its records still whole) or a later block
// stating another block count: the read fails as an exchange, nothing is taken in and the scale keeps
// its totals, where a file missing one record's sales used to be taken in and the scale reset.
TEST(TotalsFromAScale, AWrongMiddleBlockLeavesTheTotalsInTheScale) {
    const std::vector<uint8_t> summary = SoundTotals(109); // three blocks, 1,024 + 1,024 + 1,004 bytes
    for (const auto &[name, kind, block] :
         {std::tuple{"a short middle block", scalesim::FaultKind::ShortBlock, 2},
          std::tuple{"another block count", scalesim::FaultKind::ChangedNums, 3}}) {
        SCOPED_TRACE(name);
        ScaleRig rig;
        rig.SetLogClear(1);
        rig.sim.ServeFile(7, summary);
        rig.sim.AddFault({kind, 0x85, block, 1});
        testsupport::RecordingProgress readerProgress;
        TScaleReader reader(rig.conn, readerProgress, rig.texts, rig.files);
        bool received = false;
        rig.engine.SetTotalsReceiver([&](core::Progress &) {
            received = true;
            return reader.ImportSummaryFile("Стандартные весы");
        });
        EXPECT_FALSE(
            rig.engine.StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeTotals, rig.window));
        rig.Settle();
        EXPECT_EQ(rig.engine.LastFailure(), ExchangeFailure::kExchange);
        EXPECT_FALSE(received);
        EXPECT_TRUE(rig.sim.ResetMasks().empty());
        EXPECT_EQ(rig.Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
        EXPECT_EQ(rig.progress.errors.size(), 1u);
    }
}

// A scale stating 65,534 blocks of sound totals (64 MB, more records than any scale holds products) is
// refused at the first block: the rest is not asked for, nothing is taken in, nothing is reset.
TEST(TotalsFromAScale, MoreTotalsThanAnyScaleHoldsAreRefusedAtTheFirstBlock) {
    ScaleRig rig;
    rig.SetLogClear(1);
    rig.sim.ServeRepeatedFile(7, SoundTotals(256), 65534);
    bool received = false;
    rig.engine.SetTotalsReceiver([&](core::Progress &) { return received = true; });
    EXPECT_FALSE(
        rig.engine.StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeTotals, rig.window));
    rig.Settle();
    EXPECT_FALSE(received);
    EXPECT_TRUE(rig.sim.ResetMasks().empty());
    EXPECT_LT(rig.sim.RequestCount(0x85), 1000u);
    EXPECT_EQ(rig.engine.LastFailure(), ExchangeFailure::kExchange);
    ASSERT_EQ(rig.progress.errors.size(), 1u);
    EXPECT_NE(rig.progress.errors[0].find("nTotalCount: 65534 nCurrentNum: 1 WMDornGetFile"),
              std::string::npos)
        << rig.progress.errors[0];
}

// A slow scale answers each block well inside the time allowed for it, so nothing times out. The
// operator stops the read from the progress: the exchange ends as failed at once, with nothing taken
// in and nothing reset, and the scale is asked for no further block.
TEST(TotalsFromAScale, TheOperatorStopsASlowTransferAndTheTotalsStayInTheScale) {
    ScaleRig rig;
    rig.SetLogClear(1);
    rig.sim.ServeRepeatedFile(7, SoundTotals(256), 98); // 98 blocks, 30 s at this pace
    rig.sim.AddFault({scalesim::FaultKind::Delay, 0x85, -1, 1000000, 300});
    bool received = false;
    rig.engine.SetTotalsReceiver([&](core::Progress &) { return received = true; });
    std::thread operatorHand([&] {
        if (rig.sim.WaitForRequests(0x85, 3, 20000))
            PostMessage(rig.window, kPressCancel, 0, reinterpret_cast<LPARAM>(&rig.progress));
    });
    EXPECT_FALSE(
        rig.engine.StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeTotals, rig.window));
    const size_t asked = rig.sim.RequestCount(0x85);
    operatorHand.join();
    rig.Settle();
    EXPECT_EQ(rig.engine.LastFailure(), ExchangeFailure::kCancelled);
    EXPECT_FALSE(received);
    EXPECT_TRUE(rig.sim.ResetMasks().empty());
    EXPECT_LE(asked, 5u);
    EXPECT_TRUE(rig.progress.errors.empty());
    EXPECT_EQ(rig.progress.cancelOffers, (std::vector<std::string>{"offer Прервать", "withdraw"}));
    // The scale still serves its totals to the next read.
    rig.sim.ClearFaults();
    rig.sim.ServeFile(7, SoundTotals(256));
    rig.engine.SetTotalsReceiver([&](core::Progress &) { return received = true; });
    EXPECT_TRUE(
        rig.engine.StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeTotals, rig.window));
    EXPECT_TRUE(received);
}

TEST(DeadScale, NothingListeningGivesTheMessageAndReleasesTheWindow) {
    ScaleRig rig;
    ExchangeSettings s = rig.engine.Settings();
    rig.sim.Stop(); // its port is free now: nobody answers there
    rig.engine.SetSettings(s);
    EXPECT_FALSE(
        rig.engine.StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeSend, rig.window));
    ASSERT_EQ(rig.progress.boxes.size(), 1u);
    EXPECT_EQ(rig.progress.boxes[0],
              "Весы не отвечают либо ошибка открытия COM-порта!\n\r\n\rСообщение:WMDornConnected");
    EXPECT_EQ(rig.engine.Device(), nullptr);
}

TEST(RestoreFromAScale, TheFetchedFilesAreTheScaleFilesAndReadBack) {
    ScaleRig rig;
    TempDir scaleSide;
    // A catalogue the scale holds: sound records of each kind.
    scalefiles::ProductRecord p;
    p.pluNum = 12;
    p.name = *scalefiles::MakeScaleTextLine("Сметана", 1);
    p.contents = p.advert = scalefiles::EmptyScaleText();
    p.sertCode = "AB12";
    scalefiles::FormatRecord f;
    scalefiles::TextRecord t;
    t.scaleText = scalefiles::EmptyScaleText();
    scalefiles::KeyRecord k{1, 12, 0};
    scalefiles::BarcodeRecord b;
    for (auto &pos : b.positions)
        pos = "P2";
    scalefiles::LogoRecord l;
    l.dots = std::string(1024, '\x0F');
    const std::vector<std::pair<uint8_t, std::string>> served{
        {1, *scalefiles::Encode(p)}, {2, *scalefiles::Encode(f)}, {5, *scalefiles::Encode(t)},
        {6, *scalefiles::Encode(k)}, {3, *scalefiles::Encode(b)}, {4, *scalefiles::Encode(l)}};
    for (const auto &[type, bytes] : served)
        rig.sim.ServeFile(type, Vec(bytes));
    ASSERT_TRUE(rig.engine.StartScaleExchange(rig.progress, core::ltLan, "127.0.0.1", kModeGet, rig.window))
        << (rig.progress.boxes.empty() ? "" : rig.progress.boxes[0]);
    rig.Settle();
    for (const auto &[type, bytes] : served)
        EXPECT_EQ(ReadFile(rig.files + "/" + scalesim::FileName(type)), bytes);
    testsupport::RecordingProgress readerProgress;
    TScaleReader reader(rig.conn, readerProgress, rig.texts, rig.files);
    ASSERT_TRUE(reader.ImportScaleFiles(1));
    EXPECT_EQ(rig.Text("SELECT PLU_NAME_WATCH || '/' || SERT_CODE FROM TBL_PLU"), "Сметана /AB12");
}

// The search over the real library inside a private network of its own: three scales answer the
// broadcast. Never on the machine's own interfaces; skipped where namespaces cannot be made.
class SearchOnANetwork : public ::testing::Test {
protected:
    static void SetUpTestSuite() { net = TestNetwork::Create(why, 3); }
    static void TearDownTestSuite() { net.reset(); }
    void SetUp() override {
        if (!net)
            GTEST_SKIP() << "search tests skipped: " << why;
        for (int i = 0; i < 3; ++i) {
            TestNetwork::Inside in(*net, true, i);
            ASSERT_TRUE(in.ok());
            scalesim::Options o;
            o.transport = scalesim::Transport::Udp;
            o.bindAddress = "0.0.0.0"; // hears the broadcast
            o.port = kPort;
            o.identification[0] = uint8_t(i + 1);
            scales[i] = std::make_unique<scalesim::ScaleSimulator>(o);
            std::string error;
            ASSERT_TRUE(scales[i]->Start(&error)) << error;
        }
    }
    static constexpr uint16_t kPort = 5001;
    static inline std::unique_ptr<TestNetwork> net;
    static inline std::string why;
    std::unique_ptr<scalesim::ScaleSimulator> scales[3];
};

TEST_F(SearchOnANetwork, EveryAnsweringScaleIsAddedOnceUnderAFreeTitle) {
    TestNetwork::Inside in(*net, false);
    ASSERT_TRUE(in.ok());
    ScaleRig rig; // its own simulator listens on this side's loopback and takes no part
    ExchangeSettings s = rig.engine.Settings();
    s.LANudp = kPort;
    rig.engine.SetSettings(s);

    // The engine reports each answering address (a scale answers every poll of the search).
    std::set<std::string> answered;
    ASSERT_TRUE(rig.engine.SearchScales(rig.progress, rig.window,
                                        [&](const std::string &address) { answered.insert(address); }));
    EXPECT_EQ(answered, (std::set<std::string>{TestNetwork::ScaleAddress(0), TestNetwork::ScaleAddress(1),
                                               TestNetwork::ScaleAddress(2)}));
    EXPECT_TRUE(rig.progress.boxes.empty());
    for (const auto &scale : scales)
        EXPECT_GE(scale->RequestCount(0x00), 1u);

    // The scale list: a scale already listed stays as it is; the new ones get the search's numbered
    // titles, passing over a title another scale has.
    ASSERT_TRUE(core::cmdAddConf(rig.conn, core::ltLan, "Найденные № 1", "10.0.0.8").ok());
    ASSERT_TRUE(core::cmdAddConf(rig.conn, core::ltLan, "Весы в зале", TestNetwork::ScaleAddress(1)).ok());
    ASSERT_TRUE(SearchScales(rig.engine, rig.progress, rig.conn, rig.window, {}, "Найденные №"));
    rig.Settle();
    const std::string listed = "('10.0.0.8', '" + TestNetwork::ScaleAddress(1) + "')";
    EXPECT_EQ(rig.Text("SELECT GROUP_CONCAT(ADDR || ':' || TITLE, '|') FROM "
                       "(SELECT * FROM TBL_CONF WHERE ADDR IN " +
                       listed + " ORDER BY CONF_ID)"),
              "10.0.0.8:Найденные № 1|" + TestNetwork::ScaleAddress(1) + ":Весы в зале");
    // The answers come in any order: the numbers follow it.
    EXPECT_EQ(rig.Text("SELECT GROUP_CONCAT(ADDR, '|') FROM (SELECT ADDR FROM TBL_CONF WHERE TYPE_ID = 2 "
                       "AND ADDR NOT IN " +
                       listed + " ORDER BY ADDR)"),
              TestNetwork::ScaleAddress(0) + "|" + TestNetwork::ScaleAddress(2));
    EXPECT_EQ(rig.Text("SELECT GROUP_CONCAT(TITLE, '|') FROM (SELECT TITLE FROM TBL_CONF WHERE ADDR NOT IN " +
                       listed + " ORDER BY TITLE)"),
              "Найденные № 1_|Найденные № 2");
    EXPECT_EQ(rig.Int("SELECT COUNT(*) FROM TBL_CONF"), 4);
    EXPECT_TRUE(rig.progress.boxes.empty());
}
