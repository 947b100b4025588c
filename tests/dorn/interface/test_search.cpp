// Search, direct poll and LAN look-up. Directed polls run over loopback; broadcasts only inside a
// private network namespace pair made by the test (skipped where that is not allowed).
#include "broadcast.h"
#include "scalefixture.h"
#include "support/testnetwork.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes run 0xA0 to 0xB9, each different, so a field copied from the wrong offset shows up in
// ExpectIdentification.
std::array<uint8_t, 26> Identification() {
    std::array<uint8_t, 26> id{};
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(0xA0 + i);
    return id;
}

// On a failed start this records a non-fatal failure and returns null, so callers check the result
// with ASSERT_TRUE.
std::unique_ptr<scalesim::ScaleSimulator> UdpScale(const std::string &address) {
    scalesim::Options o;
    o.transport = scalesim::Transport::Udp;
    o.bindAddress = address;
    o.identification = Identification();
    auto s = std::make_unique<scalesim::ScaleSimulator>(o);
    std::string error;
    if (!s->Start(&error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return s;
}

// A UDP port on loopback where nobody answers.
uint16_t QuietPort() {
    // The simulator is started only to learn a port it bound, then stopped, so polls sent there
    // get no answer.
    auto s = UdpScale("127.0.0.1");
    uint16_t port = s->Port();
    s->Stop();
    return port;
}

// The answer splits the 26 bytes as bytes 0–1 ResIdWord, 2–21 ResIdBlock and 22–25 ResIdDword;
// memcpy reads them in host order without unaligned access.
void ExpectIdentification(const SearchAnswer &a) {
    auto id = Identification();
    uint16_t word;
    uint32_t dword;
    std::memcpy(&word, id.data(), 2);
    std::memcpy(&dword, id.data() + 22, 4);
    EXPECT_EQ(a.ResIdWord, word);
    EXPECT_EQ(0, std::memcmp(a.ResIdBlock, id.data() + 2, 20));
    EXPECT_EQ(a.ResIdDword, dword);
}

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        // A shorter search than the scales' three seconds keeps the suite quick.
        dorn::SearchTiming t;
        t.durationMs = 700;
        t.pollPeriodMs = 200;
        t.readPauseMs = 10;
        // TearDown puts back a default SearchTiming so later tests do not inherit these short
        // values.
        dorn::testhooks::SetSearchTiming(t);
    }
    void TearDown() override { dorn::testhooks::SetSearchTiming(dorn::SearchTiming{}); }

    // Runs a search and waits for its end message.
    std::vector<Note> RunSearch(const std::string &type, const std::string &settings) {
        WindowThread win;
        EXPECT_EQ(Dorn_Search(type.c_str(), settings.c_str(), win.hwnd(), kSearchMsg), 0);
        // Answers arrive with wParam 1 and the end with wParam 0, so once the last note is the
        // end, Notes holds the whole search.
        EXPECT_TRUE(
            win.WaitUntil([](const std::vector<Note> &n) { return !n.empty() && n.back().wParam == 0; }));
        return win.Notes(kSearchMsg);
    }
};

TEST_F(Search, ReportsEveryAnswerThenTheEndOnce) {
    auto scale = UdpScale("127.0.0.1");
    ASSERT_TRUE(scale);
    auto notes = RunSearch("LAN:UDP", "TO:127.0.0.1:" + std::to_string(scale->Port()));
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.back().wParam, 0);
    EXPECT_EQ(notes.back().lParam, 0);
    // The final note is the end message, so every earlier one is an answer.
    size_t answers = notes.size() - 1;
    // Every poll (at 0, 200, 400, 600 ms) is answered and reported: no de-duplication.
    EXPECT_EQ(answers, scale->RequestCount(0x00));
    // Four polls are expected, but only three are required, which leaves one poll of slack.
    EXPECT_GE(answers, 3u);
    for (size_t i = 0; i < answers; ++i) {
        EXPECT_EQ(notes[i].wParam, 1);
        EXPECT_EQ(notes[i].address, "127.0.0.1");
        ExpectIdentification(notes[i].answer);
    }
}

TEST_F(Search, CorruptAnswerIsLoggedAndTheSearchGoesOn) {
    auto scale = UdpScale("127.0.0.1");
    ASSERT_TRUE(scale);
    scale->AddFault(scalesim::Fault{scalesim::FaultKind::Garbage, 0x00, -1, 1});
    const testsupport::TempDir home("dorn-search");
    const auto log = home.Root() / "log.txt";
    // Logging goes to a file in a temporary directory and is switched off with nullptr before the
    // file is read.
    Dorn_LogSetup(log.c_str());
    std::string settings = "TO:127.0.0.1:" + std::to_string(scale->Port());
    auto notes = RunSearch("LAN:UDP", settings);
    Dorn_LogSetup(nullptr);
    std::ifstream in(log, std::ios::binary);
    // The log ends its lines with CRLF, which the searches below match literally; binary mode
    // keeps the bytes as written.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[BroadcastDevices] init, settings: \"LAN:UDP\", \"" + settings + "\"\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("BROADCAST CMD_UDP_POLL\r\nDump:\r\n"), std::string::npos);
    EXPECT_NE(text.find("[fnBroadcastThread] CRC error, from 127.0.0.1\r\nDump:\r\n"), std::string::npos);
    EXPECT_NE(text.find("Recv CMD_UDP_RES_ID from 127.0.0.1"), std::string::npos);
    // The first answer was spoilt; every later poll was answered and reported.
    ASSERT_GE(notes.size(), 2u);
    // The simulator counts the spoilt poll as a request, but it yields no note, so there is one
    // answer fewer than requests.
    EXPECT_EQ(notes.size() - 1, scale->RequestCount(0x00) - 1);
}

TEST_F(Search, WithNobodyAnsweringEndsOnce) {
    auto start = Clock::now();
    auto notes = RunSearch("LAN:UDP", "TO:127.0.0.1:" + std::to_string(QuietPort()));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, 0);
    // With no answer the search runs its full 700 ms; the 650 ms bound allows for timer slack.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(650));
}

TEST_F(Search, ReportThatReturnsZeroEndsTheSearchEarly) {
    auto scale = UdpScale("127.0.0.1");
    ASSERT_TRUE(scale);
    struct Seen {
        int answers = 0;
        int ends = 0;
        std::mutex m;
        std::condition_variable cv;
    } seen;
    // The callback runs while this thread waits, so its counters change only under the mutex and
    // each change wakes the waiter.
    auto report = [](void *user, int32_t status, const char *, const uint8_t *) -> int32_t {
        auto *s = static_cast<Seen *>(user);
        std::lock_guard lock(s->m);
        (status == 1 ? s->answers : s->ends)++;
        s->cv.notify_all();
        // Returning 0 asks the search to stop, so the first answer should also be the last and
        // only one poll should be sent.
        return 0;
    };
    ASSERT_EQ(
        dorn::BroadcastDevices("LAN:UDP", "TO:127.0.0.1:" + std::to_string(scale->Port()), report, &seen), 1);
    std::unique_lock lock(seen.m);
    // The predicate covers a notify that comes before the wait starts; the five-second limit keeps
    // a missing end from hanging the suite.
    ASSERT_TRUE(seen.cv.wait_for(lock, std::chrono::seconds(5), [&] { return seen.ends == 1; }));
    EXPECT_EQ(seen.answers, 1);
    EXPECT_EQ(scale->RequestCount(0x00), 1u);
}

TEST_F(Search, DirectPollOverLoopback) {
    auto scale = UdpScale("127.0.0.1");
    ASSERT_TRUE(scale);
    std::string to = "TO:127.0.0.1:" + std::to_string(scale->Port());
    // 0 means the poll was answered; the quiet port below gives -3.
    EXPECT_EQ(Dorn_IsDeviceConnected("LAN:UDP", to.c_str(), 1000), 0);
    std::string address;
    uint8_t payload[26];
    // CmdUDPPoll returns the sender's address and the raw 26 identification bytes, checked here
    // against the source array.
    EXPECT_EQ(dorn::CmdUDPPoll("LAN:UDP", to, 1000, address, payload), 0);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(0, std::memcmp(payload, Identification().data(), 26));

    // The time-out is held to 100 .. 3,000 ms.
    std::string quiet = "TO:127.0.0.1:" + std::to_string(QuietPort());
    auto start = Clock::now();
    // A time-out of 0 must be raised to the 100 ms floor, and under 1,500 ms shows it was not
    // raised toward the ceiling.
    EXPECT_EQ(Dorn_IsDeviceConnected("LAN:UDP", quiet.c_str(), 0), -3);
    auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(100));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
}

class LanNetwork : public Search {
protected:
    // One private network for the whole suite: making it takes a while.
    static void SetUpTestSuite() { net = TestNetwork::Create(why); }
    static void TearDownTestSuite() { net.reset(); }
    void SetUp() override {
        // Skipping here happens before Search::SetUp, so a skipped test never changes the search
        // timing.
        if (!net)
            GTEST_SKIP() << "broadcast tests skipped: " << why;
        Search::SetUp();
    }
    // A simulator of the given transport in the scale's namespace.
    std::unique_ptr<scalesim::ScaleSimulator> ScaleInside(scalesim::Transport transport, const char *bind) {
        // Sockets opened by Start while in is alive belong to the scale's namespace and stay there
        // after the thread switches back.
        TestNetwork::Inside in(*net, true);
        EXPECT_TRUE(in.ok());
        scalesim::Options o;
        o.transport = transport;
        o.bindAddress = bind;
        o.identification = Identification();
        // 0x5A is the mask BroadcastPollAndLookup expects to read back through the TCP step.
        o.fileMask = 0x5A;
        auto s = std::make_unique<scalesim::ScaleSimulator>(o);
        std::string error;
        EXPECT_TRUE(s->Start(&error)) << error;
        return s;
    }
    static inline std::unique_ptr<TestNetwork> net;
    static inline std::string why;
};

TEST_F(LanNetwork, BroadcastSearchFindsTheScale) {
    auto scale = ScaleInside(scalesim::Transport::Udp, "0.0.0.0");
    // The test thread then moves to the library side, so the search goes out over the veth link
    // toward the scale.
    TestNetwork::Inside in(*net, false);
    ASSERT_TRUE(in.ok());
    auto notes = RunSearch("LAN:UDP", "BROADCAST:" + std::to_string(scale->Port()));
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.front().address, TestNetwork::kScaleAddress);
    ExpectIdentification(notes.front().answer);
    EXPECT_EQ(notes.back().wParam, 0);
}

TEST_F(LanNetwork, BroadcastPollAndLookup) {
    auto udp = ScaleInside(scalesim::Transport::Udp, "0.0.0.0");
    // The TCP simulator is bound to the scale's own address, where the look-up connects after the
    // UDP answer to fetch the mask with request 0x80.
    auto tcp = ScaleInside(scalesim::Transport::Tcp, TestNetwork::kScaleAddress);
    TestNetwork::Inside in(*net, false);
    ASSERT_TRUE(in.ok());
    std::string broadcast = "BROADCAST:" + std::to_string(udp->Port());
    EXPECT_EQ(Dorn_IsDeviceConnected("LAN:UDP", broadcast.c_str(), 1000), 0);

    LANDeviceInfo info;
    // Filling with 0xEE marks every byte, so the checks can tell written fields from untouched
    // ones.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(Dorn_LookupLANDevice(1000, udp->Port(), tcp->Port(), &info), 0);
    EXPECT_STREQ(info.Address, TestNetwork::kScaleAddress);
    EXPECT_EQ(info.Address[127], 0);
    // The byte after the terminator is also zero, which shows the field was padded instead of one
    // NUL written over 0xEE.
    EXPECT_EQ(info.Address[std::strlen(TestNetwork::kScaleAddress) + 1], 0); // padded with NULs
    EXPECT_EQ(info.FileMask, 0x5Au);
    SearchAnswer as{};
    // Byte copies move the identity into a SearchAnswer so ExpectIdentification can check it,
    // whatever the field types in LANDeviceInfo.
    std::memcpy(&as.ResIdWord, &info.ResIdWord, 2);
    std::memcpy(as.ResIdBlock, info.ResIdBlock, 20);
    std::memcpy(&as.ResIdDword, &info.ResIdDword, 4);
    ExpectIdentification(as);
    EXPECT_EQ(tcp->RequestCount(0x80), 1u);

    // A scale that answers the poll but takes no TCP connection: address and identity, no mask.
    uint16_t closed = tcp->Port();
    tcp->Stop();
    std::memset(&info, 0xEE, sizeof info);
    // With the TCP port closed the look-up returns -31 after writing the address; FileMask keeps
    // its 0xEE fill.
    EXPECT_EQ(Dorn_LookupLANDevice(300, udp->Port(), closed, &info), -31);
    EXPECT_STREQ(info.Address, TestNetwork::kScaleAddress);
    EXPECT_EQ(info.FileMask, 0xEEEEEEEEu);

    // Nobody answers: nothing written.
    udp->Stop();
    std::memset(&info, 0xEE, sizeof info);
    // The port number is still valid after Stop, so the poll goes to a port where nothing listens
    // and the call returns -22.
    EXPECT_EQ(Dorn_LookupLANDevice(200, udp->Port(), closed, &info), -22);
    EXPECT_EQ(static_cast<uint8_t>(info.Address[0]), 0xEE);
}

} // namespace
