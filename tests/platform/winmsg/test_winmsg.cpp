/*
 * Tests a message window tied to the thread that creates it. PostMessage queues from any thread;
 * SendMessage runs the handler at once on the owner thread and otherwise blocks until the owner's
 * PumpMessages handles it; a wake fd is readable while anything is queued. Sent messages go before
 * posted ones, posts made during a pump wait for the next one, and destroying a window drops its
 * queue and releases waiting senders with 0. BeginSendMessage and FinishSendMessage split a send
 * in two, and a key given to Begin lets CancelSentMessages withdraw queued sends until
 * ReleaseSentMessageKey.
 */
#include "winmsg/winmsg.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace {

struct Log {
    std::vector<UINT> msgs;
    std::vector<WPARAM> params;
};

// Returns twice lParam so each check can tell which send produced a result: lParam 21 gives 42.
LRESULT recordProc(HWND, UINT msg, WPARAM w, LPARAM l, void *ctx) {
    auto *log = static_cast<Log *>(ctx);
    log->msgs.push_back(msg);
    log->params.push_back(w);
    return l * 2;
}

// A zero timeout makes poll only check, never wait.
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Pumps the window until `done` is true; gives up after a few seconds so a bug fails, not hangs.
void pumpUntil(HWND hwnd, const std::function<bool()> &done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until)
        PumpMessages(hwnd, 20);
}

} // namespace

TEST(WinMsg, PostFromOtherThreadRunsOnOwnerInOrderAndMessageZeroIsValid) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    ASSERT_NE(hwnd, 0u);
    EXPECT_EQ(IsWindow(hwnd), 1);
    std::thread([&] {
        // PostMessage returns 1 once queued; message number 0 is accepted like any other.
        EXPECT_EQ(PostMessage(hwnd, 0, 1, 0), 1);
        EXPECT_EQ(PostMessage(hwnd, WM_USER + 1, 2, 0), 1);
    }).join();
    // Nothing ran until the owner pumped; the pump returns how many it handled, here 2, in posting
    // order.
    EXPECT_EQ(PumpMessages(hwnd, 0), 2);
    EXPECT_EQ(log.msgs, (std::vector<UINT>{0, WM_USER + 1}));
    EXPECT_EQ(PumpMessages(hwnd, 0), 0);
    DestroyMessageWindow(hwnd);
    EXPECT_EQ(IsWindow(hwnd), 0);
    // Posting to a destroyed handle fails with 0.
    EXPECT_EQ(PostMessage(hwnd, 1, 0, 0), 0);
}

TEST(WinMsg, SendFromOtherThreadBlocksUntilHandledAndReturnsResult) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    std::atomic<bool> returned{false};
    auto result = std::async(std::launch::async, [&] {
        LRESULT r = SendMessage(hwnd, 7, 0, 21);
        returned = true;
        return r;
    });
    // The sleep gives the sender time to queue; it must still be blocked because the owner has not
    // pumped.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    pumpUntil(hwnd, [&] { return returned.load(); });
    EXPECT_EQ(result.get(), 42);
    DestroyMessageWindow(hwnd);
}

TEST(WinMsg, SendFromOwnerThreadCallsHandlerDirectly) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    // On the owner thread the handler runs inside the call, so the result, 5 doubled to 10, and
    // the log entry exist without a pump.
    EXPECT_EQ(SendMessage(hwnd, 3, 0, 5), 10);
    EXPECT_EQ(log.msgs, (std::vector<UINT>{3}));
    DestroyMessageWindow(hwnd);
}

TEST(WinMsg, SendToDestroyedWindowReturnsZeroAtOnce) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    DestroyMessageWindow(hwnd);
    EXPECT_EQ(SendMessage(hwnd, 1, 0, 5), 0);
    // Another thread gets 0 too, with no owner left to wait for.
    EXPECT_EQ(std::async(std::launch::async, [&] { return SendMessage(hwnd, 1, 0, 5); }).get(), 0);
    EXPECT_TRUE(log.msgs.empty());
}

TEST(WinMsg, DestroyWhileSenderWaitsReleasesIt) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    auto result = std::async(std::launch::async, [&] { return SendMessage(hwnd, 1, 0, 5); });
    // Wait until the message is queued (the wake fd says so), then destroy without pumping.
    int fd = MessageWakeFd(hwnd);
    for (int i = 0; i < 500 && !readable(fd); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    DestroyMessageWindow(hwnd);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The released sender gets 0, and the handler never ran.
    EXPECT_EQ(result.get(), 0);
    EXPECT_TRUE(log.msgs.empty());
}

TEST(WinMsg, SentMessagesRunBeforePostedOnes) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    PostMessage(hwnd, 1, 0, 0);
    PostMessage(hwnd, 2, 0, 0);
    auto sender = std::async(std::launch::async, [&] { return SendMessage(hwnd, 9, 0, 1); });
    int fd = MessageWakeFd(hwnd);
    // Both posts are queued already; wait until the send is queued as well.
    for (int i = 0; i < 50; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pumpUntil(hwnd, [&] { return log.msgs.size() >= 3; });
    EXPECT_EQ(sender.get(), 2);
    // The send ran first although both posts were queued before it.
    EXPECT_EQ(log.msgs, (std::vector<UINT>{9, 1, 2}));
    EXPECT_FALSE(readable(fd));
    DestroyMessageWindow(hwnd);
}

TEST(WinMsg, WakeFdIsReadableExactlyWhileMessagesArePending) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    int fd = MessageWakeFd(hwnd);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(readable(fd));
    PostMessage(hwnd, 1, 0, 0);
    PostMessage(hwnd, 2, 0, 0);
    EXPECT_TRUE(readable(fd));
    EXPECT_EQ(PumpMessages(hwnd, 0), 2);
    EXPECT_FALSE(readable(fd));
    DestroyMessageWindow(hwnd);
    // Once destroyed, the window has no wake fd and reports -1.
    EXPECT_EQ(MessageWakeFd(hwnd), -1);
}

TEST(WinMsg, PumpWaitsForTheFirstMessageAndTimesOut) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    // With nothing queued, a 30 ms pump returns 0 after the timeout.
    EXPECT_EQ(PumpMessages(hwnd, 30), 0);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessage(hwnd, 4, 0, 0);
    });
    // -1 waits without limit until the post arrives about 30 ms later, then handles just that one.
    EXPECT_EQ(PumpMessages(hwnd, -1), 1);
    poster.join();
    DestroyMessageWindow(hwnd);
}

TEST(WinMsg, PostsMadeByAHandlerWaitForTheNextPump) {
    struct Ctx {
        HWND self = 0;
        int runs = 0;
    } ctx;
    auto proc = [](HWND hwnd, UINT, WPARAM, LPARAM, void *c) -> LRESULT {
        auto *x = static_cast<Ctx *>(c);
        // Each run posts again until runs reaches 3; those posts wait for the next pump, so three
        // pumps handle one each and the fourth finds none.
        if (++x->runs < 3)
            PostMessage(hwnd, 1, 0, 0);
        return 0;
    };
    ctx.self = CreateMessageWindow(proc, &ctx);
    PostMessage(ctx.self, 1, 0, 0);
    EXPECT_EQ(PumpMessages(ctx.self, 0), 1);
    EXPECT_EQ(PumpMessages(ctx.self, 0), 1);
    EXPECT_EQ(PumpMessages(ctx.self, 0), 1);
    EXPECT_EQ(PumpMessages(ctx.self, 0), 0);
    DestroyMessageWindow(ctx.self);
}

TEST(WinMsg, HandlerDestroyingItsWindowDropsTheRest) {
    auto proc = [](HWND hwnd, UINT msg, WPARAM, LPARAM, void *c) -> LRESULT {
        ++*static_cast<int *>(c);
        if (msg == 1)
            DestroyMessageWindow(hwnd);
        return 0;
    };
    int runs = 0;
    HWND hwnd = CreateMessageWindow(proc, &runs);
    PostMessage(hwnd, 1, 0, 0);
    PostMessage(hwnd, 2, 0, 0);
    // The second posted message is dropped with the window: the pump counts 1 and the handler ran
    // once.
    EXPECT_EQ(PumpMessages(hwnd, 0), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(IsWindow(hwnd), 0);
}

TEST(WinMsg, ThreadsSendingToEachOtherDoNotDeadlock) {
    // A worker owns a window and sends to the main window, whose handler sends back to the worker.
    struct Shared {
        HWND worker = 0;
        std::atomic<bool> ready{false};
        std::atomic<bool> stop{false};
    } shared;
    // Returns lParam plus 1, so 10 sent by the worker comes back as 11 through the main handler's
    // nested send.
    auto workerProc = [](HWND, UINT, WPARAM, LPARAM l, void *) -> LRESULT { return l + 1; };
    auto mainProc = [](HWND, UINT, WPARAM, LPARAM l, void *c) -> LRESULT {
        // Runs on the main thread and sends to the worker while the worker is itself blocked
        // sending to main, so the worker has to handle incoming sends while it waits or neither
        // call would return.
        return SendMessage(static_cast<Shared *>(c)->worker, 1, 0, l);
    };
    HWND mainWnd = CreateMessageWindow(mainProc, &shared);
    std::promise<LRESULT> answer;
    std::thread worker([&] {
        shared.worker = CreateMessageWindow(workerProc, nullptr);
        shared.ready = true;
        answer.set_value(SendMessage(mainWnd, 1, 0, 10));
        DestroyMessageWindow(shared.worker);
    });
    auto fut = answer.get_future();
    pumpUntil(mainWnd, [&] { return fut.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    worker.join();
    EXPECT_EQ(fut.get(), 11);
    DestroyMessageWindow(mainWnd);
}

TEST(WinMsg, OnlyTheOwnerPumpsAndBadHandlesFail) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    PostMessage(hwnd, 1, 0, 0);
    // A pump on a thread other than the owner handles nothing and returns 0; the message stays for
    // the owner.
    EXPECT_EQ(std::async(std::launch::async, [&] { return PumpMessages(hwnd, 0); }).get(), 0);
    EXPECT_EQ(PumpMessages(hwnd, 0), 1);
    // A null handler is refused with handle 0.
    EXPECT_EQ(CreateMessageWindow(nullptr, nullptr), 0u);
    EXPECT_EQ(IsWindow(0), 0);
    DestroyMessageWindow(hwnd);
    // A second destroy of the same handle is accepted.
    DestroyMessageWindow(hwnd);
}

TEST(WinMsg, MessagesThatComeWhileAHandlerRunsMakeTheWakeFdReadable) {
    // A handler that runs a loop of its own (a modal dialog) waits on the wake fd for the messages
    // that come meanwhile: the pump that called the handler does not see them then.
    struct Ctx {
        int fd = -1;
        bool sawFd = false;
        std::vector<UINT> msgs;
    } ctx;
    auto proc = [](HWND hwnd, UINT msg, WPARAM, LPARAM, void *c) -> LRESULT {
        auto *x = static_cast<Ctx *>(c);
        x->msgs.push_back(msg);
        if (msg == 1) {
            std::thread([hwnd] { SendMessage(hwnd, 2, 0, 0); }).detach();
            pollfd p{x->fd, POLLIN, 0};
            // The fd turns readable for the message sent meanwhile, although the outer pump is
            // busy inside this handler.
            x->sawFd = poll(&p, 1, 5000) == 1;
            PumpMessages(hwnd, 0); // the inner loop runs the sent message
        }
        return 0;
    };
    HWND hwnd = CreateMessageWindow(proc, &ctx);
    ctx.fd = MessageWakeFd(hwnd);
    PostMessage(hwnd, 1, 0, 0);
    EXPECT_EQ(PumpMessages(hwnd, 0), 1);
    EXPECT_TRUE(ctx.sawFd);
    EXPECT_EQ(ctx.msgs, (std::vector<UINT>{1, 2}));
    // After both ran, nothing is pending.
    EXPECT_FALSE(readable(ctx.fd));
    DestroyMessageWindow(hwnd);
}

TEST(WinMsg, BeginSendQueuesAndFinishWaitsForTheResult) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    int fd = MessageWakeFd(hwnd);
    std::promise<void> begun;
    auto result = std::async(std::launch::async, [&] {
        // A nonzero handle means the message was queued; 0 means it could not be.
        uintptr_t sent = BeginSendMessage(hwnd, 5, 0, 4, 0);
        begun.set_value();
        // Finish waits until the owner has handled the message and returns the handler's result: 4
        // doubled is 8.
        return sent ? FinishSendMessage(sent) : -1;
    });
    // Queued by the time it returns: the owner's fd says so.
    begun.get_future().wait();
    EXPECT_TRUE(readable(fd));
    pumpUntil(hwnd, [&] { return !log.msgs.empty(); });
    EXPECT_EQ(result.get(), 8);
    EXPECT_EQ(FinishSendMessage(0), 0);
    DestroyMessageWindow(hwnd);
    EXPECT_EQ(BeginSendMessage(hwnd, 5, 0, 4, 0), 0u); // gone
    // From the owner thread the message waits for the owner's own pump or finish.
    HWND own = CreateMessageWindow(recordProc, &log);
    uintptr_t sent = BeginSendMessage(own, 6, 0, 5, 0);
    ASSERT_NE(sent, 0u);
    // The log still holds only message 5, so Begin did not run the handler inline.
    EXPECT_EQ(log.msgs.size(), 1u);
    // Finish on the owner thread runs the queued message: 5 doubled is 10.
    EXPECT_EQ(FinishSendMessage(sent), 10);
    EXPECT_EQ(log.msgs.back(), 6u);
    DestroyMessageWindow(own);
}

TEST(WinMsg, CancelWithdrawsTheQueuedMessagesOfAKeyUntilItIsReleased) {
    Log log;
    HWND hwnd = CreateMessageWindow(recordProc, &log);
    int fd = MessageWakeFd(hwnd);
    const uintptr_t key = 0x1234, other = 0x5678;
    auto keyed = std::async(std::launch::async,
                            [&] { return FinishSendMessage(BeginSendMessage(hwnd, 1, 0, 3, key)); });
    auto unkeyed = std::async(std::launch::async,
                              [&] { return FinishSendMessage(BeginSendMessage(hwnd, 2, 0, 4, other)); });
    for (int i = 0; i < 500 && !readable(fd); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The fd shows only that the first send is queued; the extra wait lets the second queue too.
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // both queued
    // Cancel withdraws the one queued message with that key and returns the count; its sender then
    // finishes with 0.
    EXPECT_EQ(CancelSentMessages(key), 1);
    ASSERT_EQ(keyed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(keyed.get(), 0);
    // A later send with the key is refused at once; others go on.
    EXPECT_EQ(std::async(std::launch::async, [&] { return BeginSendMessage(hwnd, 3, 0, 0, key); }).get(), 0u);
    // The key stays refused, so pumping runs only the other key's message 2, giving 4 doubled to
    // 8.
    pumpUntil(hwnd, [&] { return !log.msgs.empty(); });
    EXPECT_EQ(unkeyed.get(), 8);
    EXPECT_EQ(log.msgs, (std::vector<UINT>{2}));
    // After release the key may be used again: message 4 runs and returns 1 doubled to 2.
    ReleaseSentMessageKey(key);
    auto again = std::async(std::launch::async,
                            [&] { return FinishSendMessage(BeginSendMessage(hwnd, 4, 0, 1, key)); });
    pumpUntil(hwnd, [&] { return log.msgs.size() == 2; });
    EXPECT_EQ(again.get(), 2);
    EXPECT_EQ(CancelSentMessages(0), 0);
    DestroyMessageWindow(hwnd);
}

TEST(WinMsg, CancelWaitsForAMessageWhoseHandlerRuns) {
    struct Ctx {
        std::promise<void> entered;
        std::promise<void> leave;
    } ctx;
    auto proc = [](HWND, UINT, WPARAM, LPARAM, void *c) -> LRESULT {
        auto *x = static_cast<Ctx *>(c);
        x->entered.set_value();
        x->leave.get_future().wait();
        return 7;
    };
    HWND hwnd = CreateMessageWindow(proc, &ctx);
    auto result =
        std::async(std::launch::async, [&] { return FinishSendMessage(BeginSendMessage(hwnd, 1, 0, 0, 9)); });
    std::thread canceller([&] {
        ctx.entered.get_future().wait();
        // A message whose handler already runs is not withdrawn, so the count is 0, and its sender
        // is not released early: it still waits 50 ms later.
        EXPECT_EQ(CancelSentMessages(9), 0);
        EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        ctx.leave.set_value();
    });
    pumpUntil(hwnd, [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    canceller.join();
    EXPECT_EQ(result.get(), 7);
    // Cancel left key 9 refused until released, even though nothing was withdrawn.
    ReleaseSentMessageKey(9);
    DestroyMessageWindow(hwnd);
}

// A handler that runs a message loop of its own (a modal box) gets what other threads send meanwhile,
// while the sender of the message it handles still waits for it to return.
TEST(WinMsg, AHandlersOwnLoopRunsOtherSentMessagesWhileItsSenderWaits) {
    struct Ctx {
        std::vector<UINT> order;
        std::promise<void> entered;
        std::atomic<bool> firstReturned{false};
        bool firstReturnedInside = true;
    } ctx;
    auto proc = [](HWND hwnd, UINT msg, WPARAM, LPARAM, void *c) -> LRESULT {
        auto *x = static_cast<Ctx *>(c);
        x->order.push_back(msg);
        if (msg == 1) {
            x->entered.set_value();
            // The handler's own loop runs message 2 from the second sender while the sender of
            // message 1 still waits.
            pumpUntil(hwnd, [&] { return x->order.size() == 2; });
            // Records whether the first sender had returned by then; it cannot have, since the
            // handler of message 1 has not returned yet.
            x->firstReturnedInside = x->firstReturned.load();
        }
        return msg;
    };
    HWND hwnd = CreateMessageWindow(proc, &ctx);
    auto first = std::async(std::launch::async, [&] {
        LRESULT r = SendMessage(hwnd, 1, 0, 0);
        ctx.firstReturned = true;
        return r;
    });
    auto second = std::async(std::launch::async, [&] {
        ctx.entered.get_future().wait();
        return SendMessage(hwnd, 2, 0, 0);
    });
    pumpUntil(hwnd, [&] { return ctx.order.size() == 2; });
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(second.get(), 2);
    EXPECT_EQ(ctx.order, (std::vector<UINT>{1, 2}));
    EXPECT_FALSE(ctx.firstReturnedInside);
    DestroyMessageWindow(hwnd);
}
