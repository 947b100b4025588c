// What a caller's window sees of a file transfer: every block's notice is sent with the one progress
// record of the transfer and waited for, and the worker goes on to the next block only once the
// caller's handler has returned.
#include "scalefixture.h"

#include <atomic>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

class Notices : public ScaleFixture {};

// One transfer of each direction: its message number, the command of its blocks at the scale, and
// how it is started.
struct Transfer {
    const char *name;
    bool fetch;
};

const Transfer kTransfers[] = {{"send", false}, {"fetch", true}};

void PrintTo(const Transfer &t, std::ostream *os) {
    *os << t.name;
}

class EachTransfer : public ScaleFixture, public ::testing::WithParamInterface<Transfer> {
protected:
    UINT Msg() const { return GetParam().fetch ? kFetchMsg : kSendMsg; }
    uint8_t Command() const { return GetParam().fetch ? 0x85 : 0x82; }
    // Starts a transfer of `blocks` full blocks (the fetch from a file the scale serves).
    int32_t Start(int blocks) {
        const auto bytes = Pattern(static_cast<size_t>(blocks) * 1024, 3);
        if (GetParam().fetch) {
            sim->ServeFile(2, bytes);
            return Dorn_GetFile(dev, (dir / "in").c_str(), 2, win.hwnd(), Msg());
        }
        WriteFile(dir / "out", bytes);
        return Dorn_SendFile(dev, (dir / "out").c_str(), 2, win.hwnd(), Msg());
    }
};

std::string TransferName(const ::testing::TestParamInfo<Transfer> &info) {
    return info.param.name;
}

// Inside the handler of block k the scale has been asked for block k and no further, the record is
// the same one at the same address for the whole transfer, and it does not change under the handler.
TEST_P(EachTransfer, TheWorkerWaitsForEachHandlerWithTheOneRecord) {
    ASSERT_TRUE(Connect(dev, win));
    constexpr int kBlocks = 20;
    struct Seen {
        int current;
        size_t asked;
        bool steady;
    };
    std::vector<Seen> seen; // the window thread's alone until the transfer has ended
    const UINT msg = Msg();
    const uint8_t command = Command();
    win.SetHook([&](const Note &n) {
        if (n.msg != msg || !n.progress)
            return;
        const size_t asked = sim->RequestCount(command);
        std::this_thread::sleep_for(1ms); // time enough for a worker running ahead to be caught
        const auto *record = reinterpret_cast<const FileProgress *>(n.recordAddress);
        seen.push_back({n.record.nCurrentNum, asked,
                        record->nResult == n.record.nResult && record->nCurrentNum == n.record.nCurrentNum &&
                            record->nTotalCount == n.record.nTotalCount});
    });
    ASSERT_EQ(Start(kBlocks), 0);
    ASSERT_TRUE(WaitFileEnd(win, msg, !GetParam().fetch));
    const auto notes = win.Notes(msg);
    ASSERT_EQ(notes.size(), static_cast<size_t>(kBlocks + 1));
    ASSERT_EQ(seen.size(), notes.size());
    std::set<uintptr_t> addresses;
    std::vector<size_t> asked, expected;
    for (size_t i = 0; i < notes.size(); ++i) {
        addresses.insert(notes[i].recordAddress);
        asked.push_back(seen[i].asked);
        expected.push_back(static_cast<size_t>(seen[i].current));
        EXPECT_TRUE(seen[i].steady) << i;
    }
    EXPECT_EQ(addresses.size(), 1u);
    EXPECT_EQ(asked, expected); // the last notice: the last block, nothing asked after it
    EXPECT_EQ(notes.back().record.nResult, 0);
}

// The link closed by Dorn_Connect from another thread while block 3's handler runs: the next notice
// is block 4's failure, nothing succeeds after it, and the scale got blocks 1 to 3 only.
TEST_P(EachTransfer, ALinkClosedInAHandlerStopsTheTransferAtTheNextBlock) {
    ASSERT_TRUE(Connect(dev, win));
    const UINT msg = Msg();
    std::atomic<int32_t> reconnect{99};
    DORN_DEVICE d = dev;
    HWND h = win.hwnd();
    win.SetHook([&, d, h](const Note &n) {
        if (n.msg == msg && n.progress && n.record.nResult == 1 && n.record.nCurrentNum == 3) {
            // Dorn_Connect closes the link before it returns.
            std::thread([&] { reconnect = Dorn_Connect(d, h, kConnectMsg); }).join();
        }
    });
    ASSERT_EQ(Start(10), 0);
    ASSERT_TRUE(WaitFileEnd(win, msg, !GetParam().fetch));
    EXPECT_EQ(reconnect.load(), 0);
    std::vector<Step> expected{{1, 1, 10}, {1, 2, 10}, {1, 3, 10}};
    if (GetParam().fetch)
        expected.insert(expected.end(), {{-4, 4, 0}, {0, 4, 0}});
    else
        expected.push_back({-4, 4, 10});
    EXPECT_EQ(Steps(win, msg), expected);
    std::vector<int> blocks;
    for (const scalesim::Request &r : sim->Requests())
        if (r.command == Command())
            blocks.push_back(r.curNum);
    EXPECT_EQ(blocks, (std::vector<int>{1, 2, 3}));
    // The new link comes up once the transfer has ended.
    ASSERT_TRUE(win.WaitCount(kConnectMsg, 2));
    EXPECT_EQ(win.Notes(kConnectMsg).back().wParam, 1);
}

// A handler that runs a message loop of its own (as a modal box does) for 300 ms at block 3: the loop
// gets what else comes to the window, but no other notice of that transfer.
TEST_P(EachTransfer, ANestedLoopInAHandlerGetsNoOtherNoticeOfTheTransfer) {
    ASSERT_TRUE(Connect(dev, win));
    const UINT msg = Msg();
    constexpr UINT kOwn = WM_USER + 40;
    HWND h = win.hwnd();
    bool nested = false;
    int noticesInside = 0, ownInside = 0; // the window thread's alone
    win.SetHook([&, h](const Note &n) {
        if (nested) {
            noticesInside += n.msg == msg;
            ownInside += n.msg == kOwn;
            return;
        }
        if (n.msg == msg && n.progress && n.record.nResult == 1 && n.record.nCurrentNum == 3) {
            PostMessage(h, kOwn, 0, 0);
            nested = true;
            const auto until = std::chrono::steady_clock::now() + 300ms;
            while (std::chrono::steady_clock::now() < until)
                PumpMessages(h, 10);
            nested = false;
        }
    });
    ASSERT_EQ(Start(12), 0);
    ASSERT_TRUE(WaitFileEnd(win, msg, !GetParam().fetch));
    EXPECT_EQ(noticesInside, 0);
    EXPECT_EQ(ownInside, 1);
    std::vector<Step> expected;
    for (int k = 1; k <= 12; ++k)
        expected.push_back({1, k, 12});
    expected.push_back({0, 12, 12});
    EXPECT_EQ(Steps(win, msg), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, EachTransfer, ::testing::ValuesIn(kTransfers), TransferName);

// A message the caller posts itself at the first notice of a 40-block send, with a handler of a few
// milliseconds, is handled right after that notice, not behind the rest of the file.
TEST_F(Notices, TheCallersOwnMessageIsNotHeldBehindTheFile) {
    ASSERT_TRUE(Connect(dev, win));
    WriteFile(dir / "out", Pattern(40 * 1024, 5));
    constexpr UINT kOwn = WM_USER + 41;
    HWND h = win.hwnd();
    win.SetHook([h](const Note &n) {
        if (n.msg != kSendMsg || !n.progress)
            return;
        if (n.record.nResult == 1 && n.record.nCurrentNum == 1)
            PostMessage(h, kOwn, 0, 0);
        std::this_thread::sleep_for(3ms);
    });
    ASSERT_EQ(Dorn_SendFile(dev, (dir / "out").c_str(), 1, win.hwnd(), kSendMsg), 0);
    ASSERT_TRUE(WaitFileEnd(win, kSendMsg, true));
    ASSERT_TRUE(win.WaitCount(kOwn, 1));
    std::vector<std::string> order; // "own", or the block number of a notice
    for (const Note &n : win.All()) {
        if (n.msg == kOwn)
            order.push_back("own");
        else if (n.msg == kSendMsg)
            order.push_back(n.record.nResult == 0 ? "end" : std::to_string(n.record.nCurrentNum));
    }
    ASSERT_EQ(order.size(), 42u);
    // Right after block 1's notice; one more notice may come first, but no more.
    const auto own = std::find(order.begin(), order.end(), "own") - order.begin();
    EXPECT_LE(own, 2) << testing::PrintToString(order);
}

} // namespace
