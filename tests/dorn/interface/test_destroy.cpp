// Destroying a device while its requests run or wait: the window's own thread may destroy it, no
// notification follows the destroy, and the device is freed exactly once, by whoever ends last.
#include "dornclass.h"
#include "scalefixture.h"
#include "turnqueue.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using scalesim::Fault;
using scalesim::FaultKind;
using Clock = std::chrono::steady_clock;

constexpr UINT kDestroyMsg = WM_USER + 20;
constexpr UINT kMarkerMsg = WM_USER + 21;

class Destroy : public ScaleFixture {
protected:
    void SetUp() override {
        ScaleFixture::SetUp();
        dorn::testhooks::SetDestroyWait(300);
    }
    void TearDown() override {
        dorn::testhooks::SetDestroyWait(0);
        ScaleFixture::TearDown();
    }
};

struct OnWindowCase {
    const char *name;
    bool inHandler;   // destroyed from the handler of the first block's notice (its sender waits)
    bool queued;      // a status request waits behind the file
    bool noticeWaits; // destroyed from another handler while the first block's notice waits for it
};

class DestroyOnWindowThread : public Destroy, public ::testing::WithParamInterface<OnWindowCase> {};

TEST_P(DestroyOnWindowThread, ReturnsAndNothingIsReportedAfterwards) {
    const OnWindowCase c = GetParam();
    ASSERT_TRUE(Connect(dev, win));
    const int alive = dorn::testhooks::DevicesAlive();
    auto path = dir / "five";
    WriteFile(path, Pattern(5000, 7));
    sim->AddFault(Fault{FaultKind::Delay, 0x82, 2, 1, 400}); // the scale is slow on block 2

    std::promise<size_t> destroyed; // the number of notes when the destroy returned
    auto done = destroyed.get_future();
    std::atomic<long> tookMs{-1};
    std::atomic<int> aliveAfterDestroy{-1};
    std::atomic<bool> noticeWaited{false};
    // The queued request is made before the destroy, however late this thread runs.
    std::promise<void> queuedMade;
    auto queuedReady = queuedMade.get_future().share();
    if (!c.queued)
        queuedMade.set_value();
    std::promise<void> inHook; // the window thread has taken the destroy message
    auto hookEntered = inHook.get_future();
    DORN_DEVICE d = dev;
    if (c.noticeWaits)
        dorn::testhooks::SetDestroyWait(5000); // far beyond what releasing the worker takes
    win.SetHook([&, d, queuedReady](const Note &n) {
        bool now =
            c.inHandler ? n.msg == kSendMsg && n.progress && n.record.nCurrentNum == 1 : n.msg == kDestroyMsg;
        if (!now)
            return;
        if (c.noticeWaits)
            inHook.set_value();
        queuedReady.wait_for(std::chrono::seconds(5));
        if (c.noticeWaits) {
            // Block 1 is answered; its worker sends the notice to this very thread, which is busy
            // here, and waits for it (with the fault mended, the destroy releases it however far it
            // has come by then).
            noticeWaited = sim->WaitForRequests(0x82, 1, 5000);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        auto start = Clock::now();
        Dorn_DestroyDevice(d);
        tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        aliveAfterDestroy = dorn::testhooks::DevicesAlive();
        destroyed.set_value(win.All().size());
    });
    if (c.noticeWaits) {
        // Posted before the file starts, so that the window thread is already inside the hook when
        // the first notice is sent (a sent notice would otherwise go before a posted message).
        PostMessage(win.hwnd(), kDestroyMsg, 0, 0);
        ASSERT_EQ(hookEntered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    }
    ASSERT_EQ(Dorn_SendFile(dev, path.c_str(), 1, win.hwnd(), kSendMsg), 0);
    if (c.queued) {
        const int32_t queued = Dorn_GetStatus(dev, win.hwnd(), kStatusMsg);
        queuedMade.set_value();
        ASSERT_EQ(queued, 0);
    }
    if (!c.noticeWaits && !c.inHandler) {
        // Mid-file: block 1 reported, block 2 being answered slowly.
        ASSERT_TRUE(sim->WaitForRequests(0x82, 2, 5000));
        PostMessage(win.hwnd(), kDestroyMsg, 0, 0);
    }
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "deadlock";
    dev = nullptr;
    const size_t notesAtDestroy = done.get();
    EXPECT_LT(tookMs.load(), 3000);
    if (c.noticeWaits) {
        EXPECT_TRUE(noticeWaited.load());
        // The waiting notice was withdrawn and its worker released: the device went within the
        // destroy, and no notice of it ever came.
        EXPECT_EQ(aliveAfterDestroy.load(), alive - 1);
        EXPECT_TRUE(win.Notes(kSendMsg).empty());
    }
    // Freed once every request has ended; after the message being handled only the marker came.
    ASSERT_TRUE(dorn::testhooks::WaitDevicesAlive(alive - 1, 5000));
    PostMessage(win.hwnd(), kMarkerMsg, 0, 0);
    ASSERT_TRUE(win.WaitCount(kMarkerMsg, 1));
    EXPECT_EQ(win.All().size(), notesAtDestroy + 2);
    EXPECT_TRUE(win.Notes(kStatusMsg).empty());
    EXPECT_EQ(sim->RequestCount(0x80), 0u); // the queued request skipped its exchange
    EXPECT_FALSE(sim->ReceivedFile(1).has_value());
    EXPECT_LT(sim->RequestCount(0x82), 5u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyOnWindowThread,
                         ::testing::Values(OnWindowCase{"InNoticeHandler", true, false, false},
                                           OnWindowCase{"InNoticeHandlerWithQueue", true, true, false},
                                           OnWindowCase{"MidBlockWithQueue", false, true, false},
                                           OnWindowCase{"WhileItsNoticeWaits", false, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Destroy, WithNothingPendingFreesAtOnce) {
    ASSERT_TRUE(Connect(dev, win));
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    ASSERT_TRUE(win.WaitCount(kStatusMsg, 1));
    ASSERT_TRUE(sim->WaitForRequests(0x80, 1, 5000));
    const int alive = dorn::testhooks::DevicesAlive();
    auto start = Clock::now();
    Dorn_DestroyDevice(dev);
    dev = nullptr;
    EXPECT_EQ(dorn::testhooks::DevicesAlive(), alive - 1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
    // A device never connected goes at once as well.
    DORN_DEVICE idle = Dorn_CreateDevice();
    ASSERT_NE(idle, nullptr);
    Dorn_DestroyDevice(idle);
    EXPECT_EQ(dorn::testhooks::DevicesAlive(), alive - 1);
}

// The hand-off of the queue: the release runs once, after the lock, by whatever brings the turn to
// the last ticket, also through cancelled tickets and in any order of ending.
TEST(TurnQueueHandOff, ReleaseRunsOnceWhenTheTurnReachesTheLastTicket) {
    enum Step { EndHeld, CancelWaiting, EndWaiting };
    const std::vector<std::vector<Step>> orders = {
        {EndHeld, EndWaiting}, {EndHeld, CancelWaiting}, {CancelWaiting, EndHeld}};
    for (const auto &order : orders) {
        auto queue = std::make_unique<dorn::TurnQueue>();
        dorn::TurnQueue::Ticket held, waiting;
        ASSERT_TRUE(queue->Take(held));
        ASSERT_TRUE(queue->Take(waiting));
        queue->Wait(held);
        dorn::TurnQueue::Ticket last = queue->TakeLast();
        dorn::TurnQueue::Ticket late;
        EXPECT_FALSE(queue->Take(late));
        int released = 0;
        dorn::TurnQueue *raw = queue.release();
        ASSERT_FALSE(raw->WaitLast(last, std::chrono::milliseconds(20), [&] {
            ++released;
            delete raw; // the owner may go in the release
        }));
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(released, 0);
            if (order[i] == EndHeld)
                raw->End(held);
            else if (order[i] == CancelWaiting)
                raw->Cancel(waiting);
            else {
                raw->Wait(waiting);
                raw->End(waiting);
            }
        }
        EXPECT_EQ(released, 1);
    }
    // Nothing pending: the turn is there at once and nothing is kept.
    dorn::TurnQueue idle;
    EXPECT_TRUE(idle.WaitLast(idle.TakeLast(), std::chrono::milliseconds(0), [] { FAIL(); }));
}

} // namespace
