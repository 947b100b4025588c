// Device requests against a simulated scale on loopback: notifications, files, order and lifetime.
#include "dornclass.h"
#include "log.h"
#include "scalefixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <regex>
#include <thread>

namespace {

using scalesim::Fault;
using scalesim::FaultKind;

class Requests : public ScaleFixture {};

// Every notice carries the device in lParam. The status answer's mask (0x25) is kept for
// Dorn_GetLastFileMask. Once disconnected, Dorn_GetStatus is refused at the call with -3 and posts
// nothing.
TEST_F(Requests, ConnectStatusDisconnect) {
    ASSERT_TRUE(Connect(dev, win));
    EXPECT_EQ(win.Notes(kConnectMsg)[0].lParam, AsParam(dev));
    EXPECT_EQ(Dorn_IsConnected(dev), 1);

    sim->SetFileMask(0x25);
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    ASSERT_TRUE(win.WaitCount(kStatusMsg, 1));
    EXPECT_EQ(win.Notes(kStatusMsg)[0].wParam, 1);
    EXPECT_EQ(win.Notes(kStatusMsg)[0].lParam, AsParam(dev));
    EXPECT_EQ(Dorn_GetLastFileMask(dev), 0x25);

    ASSERT_EQ(Dorn_Disconnect(dev, win.hwnd(), kDisconnectMsg), 0);
    ASSERT_TRUE(win.WaitCount(kDisconnectMsg, 1));
    EXPECT_EQ(win.Notes(kDisconnectMsg)[0].wParam, 1);
    EXPECT_EQ(Dorn_IsConnected(dev), 0);
    EXPECT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), -3);
}

// Only the low 16 bits of 0x10040 reach the scale (0x40). The mask then kept is 0x3F, which is the
// scale's 0x7F without the reset bit 0x40.
TEST_F(Requests, ResetSendsTheLowHalfOfTheMaskAndKeepsTheAnswer) {
    ASSERT_TRUE(Connect(dev, win));
    sim->SetFileMask(0x7F);
    // Message number 0: the main program's reset whose answer it does not await.
    ASSERT_EQ(Dorn_ResetFiles(dev, 0x10040, win.hwnd(), 0), 0);
    ASSERT_TRUE(win.WaitCount(0, 1));
    EXPECT_EQ(win.Notes(0)[0].wParam, 1);
    EXPECT_EQ(sim->ResetMasks(), std::vector<uint32_t>{0x40});
    EXPECT_EQ(Dorn_GetLastFileMask(dev), 0x3F);
}

TEST_F(Requests, FailedStatusClearsTheMask) {
    dorn::testhooks::SetWorkerTiming(2, 100);
    ASSERT_TRUE(Connect(dev, win));
    sim->SetFileMask(0x11);
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    ASSERT_TRUE(win.WaitCount(kStatusMsg, 1));
    EXPECT_EQ(Dorn_GetLastFileMask(dev), 0x11);
    // The status request now gets no answer, so the notice carries -4 and the kept mask becomes -1
    // instead of keeping the earlier 0x11.
    sim->AddFault(Fault{FaultKind::Silent, 0x80, -1, 2});
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    ASSERT_TRUE(win.WaitCount(kStatusMsg, 2));
    EXPECT_EQ(win.Notes(kStatusMsg)[1].wParam, -4);
    EXPECT_EQ(Dorn_GetLastFileMask(dev), -1);
}

// Blocks are 1024 bytes, rounded up: 0 bytes give 0 blocks, 1 and 1024 give 1, 1025 gives 2, and
// 5000 gives 5. An empty file gets only the final {0, 0, 0} notice and sends no block. Each case
// has its own window and file type, so neither notices nor received files mix.
TEST_F(Requests, SendWholeFilesWithEveryProgressStep) {
    ASSERT_TRUE(Connect(dev, win));
    struct Case {
        size_t size;
        int blocks;
    } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {5000, 5}};
    uint8_t type = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        WindowThread w;
        auto bytes = Pattern(c.size, type);
        auto path = dir / ("send" + std::to_string(c.size));
        WriteFile(path, bytes);
        ASSERT_EQ(Dorn_SendFile(dev, path.c_str(), type, w.hwnd(), kSendMsg), 0);
        ASSERT_TRUE(WaitFileEnd(w, kSendMsg, true));
        std::vector<Step> expected;
        for (int k = 1; k <= c.blocks; ++k)
            expected.push_back({1, k, c.blocks});
        expected.push_back({0, c.blocks, c.blocks});
        EXPECT_EQ(Steps(w, kSendMsg), expected);
        auto notes = w.Notes(kSendMsg);
        EXPECT_EQ(notes.back().filename, path.string());
        EXPECT_EQ(notes.back().record.FileType, type);
        EXPECT_EQ(notes.back().lParam, AsParam(dev));
        if (c.blocks) {
            auto got = sim->ReceivedFile(type);
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, bytes);
        } else {
            EXPECT_EQ(sim->RequestCount(0x82), 0u);
        }
        ++type;
    }
}

// A send refused at block 3 of 5 ends with the -4 notice and no final 0 notice. The scale saw
// exactly 3 block requests, so the refused block is not retried.
TEST_F(Requests, RefusedBlockEndsTheSendWithoutFinalNotice) {
    ASSERT_TRUE(Connect(dev, win));
    auto path = dir / "five";
    WriteFile(path, Pattern(5 * 1024, 3));
    sim->AddFault(Fault{FaultKind::Refuse, 0x82, 3, 1});
    ASSERT_EQ(Dorn_SendFile(dev, path.c_str(), 1, win.hwnd(), kSendMsg), 0);
    ASSERT_TRUE(WaitFileEnd(win, kSendMsg, true));
    // The -4 is the last notice: the worker gave the device up with it.
    EXPECT_EQ(Dorn_IsBusy(dev), 0);
    EXPECT_EQ(Steps(win, kSendMsg), (std::vector<Step>{{1, 1, 5}, {1, 2, 5}, {-4, 3, 5}}));
    EXPECT_EQ(sim->RequestCount(0x82), 3u);
}

// 65536 blocks of 1024 bytes are one block too many and get -1 at the call. A missing path or a
// folder gets -5. None of them sends a request or posts a notice.
TEST_F(Requests, FileOf65536BlocksIsRefusedAtTheCall) {
    ASSERT_TRUE(Connect(dev, win));
    auto path = dir / "huge";
    WriteFile(path, {});
    ASSERT_EQ(truncate(path.c_str(), 65536LL * 1024), 0); // sparse: costs no disk
    EXPECT_EQ(Dorn_SendFile(dev, path.c_str(), 1, win.hwnd(), kSendMsg), -1);
    EXPECT_EQ(Dorn_SendFile(dev, (dir / "missing").c_str(), 1, win.hwnd(), kSendMsg), -5);
    EXPECT_EQ(Dorn_SendFile(dev, dir.c_str(), 1, win.hwnd(), kSendMsg), -5); // a folder
    EXPECT_EQ(Dorn_IsBusy(dev), 0); // the connect worker ended with its notice
    EXPECT_EQ(sim->RequestCount(0x82), 0u);
    EXPECT_TRUE(win.Notes(kSendMsg).empty());
}

// A local path that is not a regular file is refused at the call, at once and without an exchange: a
// named pipe (whose open would wait for a writer), a device, a folder.
TEST_F(Requests, LocalPathsThatAreNotRegularFilesAreRefused) {
    ASSERT_TRUE(Connect(dev, win));
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    sim->ServeFile(1, Pattern(100, 1));
    struct Case {
        const char *name;
        bool fetch;
        std::string path;
    } cases[] = {{"send from a named pipe", false, fifo},    {"send from a device", false, "/dev/null"},
                 {"send from a folder", false, dir},         {"fetch into a named pipe", true, fifo},
                 {"fetch into a device", true, "/dev/null"}, {"fetch into a folder", true, dir}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The call runs on its own thread so that an open that blocks on the pipe cannot hang the
        // test; two seconds is the limit.
        auto call = std::async(std::launch::async, [&] {
            return c.fetch ? Dorn_GetFile(dev, c.path.c_str(), 1, win.hwnd(), kFetchMsg)
                           : Dorn_SendFile(dev, c.path.c_str(), 1, win.hwnd(), kSendMsg);
        });
        if (call.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            // Release a call stuck in opening the pipe, so that the test fails instead of hanging.
            int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            ADD_FAILURE() << "the call waited for the pipe";
            call.wait();
            if (writer >= 0)
                close(writer);
        }
        EXPECT_EQ(call.get(), -5);
        // Each case waits for the device to be idle before the next one starts.
        ASSERT_TRUE(WaitIdle(dev));
    }
    EXPECT_TRUE(win.Notes(kSendMsg).empty());
    EXPECT_TRUE(win.Notes(kFetchMsg).empty());
    EXPECT_EQ(sim->RequestCount(0x82) + sim->RequestCount(0x85), 0u);
}

// 2500 bytes come as 3 blocks (1024, 1024, 452). Each notice names the local path and the file
// type asked for.
TEST_F(Requests, FetchWholeFile) {
    ASSERT_TRUE(Connect(dev, win));
    auto bytes = Pattern(2500, 9);
    sim->ServeFile(2, bytes);
    auto path = dir / "format.dat";
    ASSERT_EQ(Dorn_GetFile(dev, path.c_str(), 2, win.hwnd(), kFetchMsg), 0);
    ASSERT_TRUE(WaitFileEnd(win, kFetchMsg, false));
    EXPECT_EQ(Steps(win, kFetchMsg), (std::vector<Step>{{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {0, 3, 3}}));
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(win.Notes(kFetchMsg)[0].filename, path.string());
    EXPECT_EQ(win.Notes(kFetchMsg)[0].record.FileType, 2);
    // Every request after the first asks with a block count of 0.
    for (const auto &r : sim->Requests()) {
        if (r.command == 0x85) {
            EXPECT_EQ(r.nums, 0);
        }
    }
}

// The local file is truncated when the call is made. A scale refusal at block 1 then gives -7
// followed by the final 0 notice, leaving an empty file. A path in a folder that does not exist
// gets -5 at the call.
TEST_F(Requests, FetchOfAMissingFileIsMinus7AndLeavesAnEmptyFile) {
    ASSERT_TRUE(Connect(dev, win));
    auto path = dir / "summary.dat";
    WriteFile(path, Pattern(100, 1)); // truncated at the call
    ASSERT_EQ(Dorn_GetFile(dev, path.c_str(), 7, win.hwnd(), kFetchMsg), 0);
    ASSERT_TRUE(WaitFileEnd(win, kFetchMsg, false));
    auto steps = Steps(win, kFetchMsg);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].result, -7);
    EXPECT_EQ(steps[0].current, 1);
    EXPECT_EQ(steps[1].result, 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(Dorn_GetFile(dev, (dir / "no/such/dir").c_str(), 7, win.hwnd(), kFetchMsg), -5);
}

// Block 1's 1024 bytes have already been written, so the refusal of block 2 is -4, not -7. A fetch
// still posts its final 0 notice after the failure, and the data received so far stays in the
// file.
TEST_F(Requests, RefusalAfterDataIsAFailedExchangeNotAMissingFile) {
    ASSERT_TRUE(Connect(dev, win));
    sim->ServeFile(7, Pattern(3000, 4));
    sim->AddFault(Fault{FaultKind::Refuse, 0x85, 2, 1});
    auto path = dir / "summary.dat";
    ASSERT_EQ(Dorn_GetFile(dev, path.c_str(), 7, win.hwnd(), kFetchMsg), 0);
    ASSERT_TRUE(WaitFileEnd(win, kFetchMsg, false));
    auto steps = Steps(win, kFetchMsg);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], (Step{1, 1, 3}));
    EXPECT_EQ(steps[1].result, -4);
    EXPECT_EQ(steps[1].current, 2);
    EXPECT_EQ(steps[2].result, 0);
    EXPECT_EQ(std::filesystem::file_size(path), 1024u); // what came stays
}

// Every block before the last carries 1,024 bytes and every block states the block count of the first:
// a block that breaks either fails the fetch as a failed exchange (so the caller resets nothing), and
// its data is not written.
TEST_F(Requests, AFetchWithAWrongMiddleBlockFailsAsAnExchange) {
    ASSERT_TRUE(Connect(dev, win));
    struct Case {
        const char *name;
        FaultKind kind;
        int block;
        std::vector<Step> steps;
        size_t kept;
    } cases[] = {
        {"a short middle block", FaultKind::ShortBlock, 2, {{1, 1, 3}, {-4, 2, 3}, {0, 2, 3}}, 1024},
        {"a middle block stating more than 1,024 bytes",
         FaultKind::LongBlock,
         2,
         {{1, 1, 3}, {-4, 2, 3}, {0, 2, 3}},
         1024},
        {"a later block stating another block count",
         FaultKind::ChangedNums,
         3,
         {{1, 1, 3}, {1, 2, 3}, {-4, 3, 4}, {0, 3, 4}},
         2048},
        {"a short last block is the end of the file",
         FaultKind::ShortBlock,
         3,
         {{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {0, 3, 3}},
         3 * 1024 - 28},
    };
    const auto bytes = Pattern(3 * 1024, 8);
    sim->ServeFile(7, bytes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowThread w;
        // Faults are cleared each round, so only this case's fault applies. The same path is
        // reused, and each call truncates it.
        sim->ClearFaults();
        sim->AddFault(Fault{c.kind, 0x85, c.block, 1});
        const auto path = dir / "summary.dat";
        ASSERT_EQ(Dorn_GetFile(dev, path.c_str(), 7, w.hwnd(), kFetchMsg), 0);
        ASSERT_TRUE(WaitFileEnd(w, kFetchMsg, false));
        EXPECT_EQ(Steps(w, kFetchMsg), c.steps);
        const auto got = ReadFile(path);
        ASSERT_EQ(got.size(), c.kept);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin()));
    }
}

// An answer is matched to its request by the block number, which is what tells a late answer from the
// awaited one; a scale that echoes another file type is still answering.
TEST_F(Requests, BlockAnswersAreMatchedByTheBlockNumberNotTheFileType) {
    dorn::testhooks::SetWorkerTiming(2, 100);
    ASSERT_TRUE(Connect(dev, win));
    struct Case {
        const char *name;
        bool fetch;
        uint8_t type;
        Fault fault;
        std::vector<Step> steps;
    } cases[] = {
        {"send, every answer names another type",
         false,
         4,
         Fault{FaultKind::OtherType, 0x82, -1, 3},
         {{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {0, 3, 3}}},
        {"fetch, every answer names another type",
         true,
         4,
         Fault{FaultKind::OtherType, 0x85, -1, 3},
         {{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {0, 3, 3}}},
        {"fetch of a missing file, the refusal names another type",
         true,
         5,
         Fault{FaultKind::OtherType, 0x85},
         {{-7, 1, 0}, {0, 1, 0}}},
        {"fetch, a late refusal of block 1 comes before block 2",
         true,
         4,
         Fault{FaultKind::StaleRefusal, 0x85, 2},
         {{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {0, 3, 3}}},
    };
    const auto bytes = Pattern(2500, 11);
    WriteFile(dir / "out", bytes);
    sim->ServeFile(4, bytes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowThread w;
        sim->ClearFaults();
        sim->AddFault(c.fault);
        const UINT msg = c.fetch ? kFetchMsg : kSendMsg;
        ASSERT_EQ(c.fetch ? Dorn_GetFile(dev, (dir / "in").c_str(), c.type, w.hwnd(), msg)
                          : Dorn_SendFile(dev, (dir / "out").c_str(), c.type, w.hwnd(), msg),
                  0);
        ASSERT_TRUE(WaitFileEnd(w, msg, !c.fetch));
        EXPECT_EQ(Steps(w, msg), c.steps);
        // Contents are compared only when blocks went through. value_or turns a send the scale
        // never stored into a mismatch instead of an exception.
        if (c.steps.size() > 2) {
            EXPECT_EQ(c.fetch ? ReadFile(dir / "in")
                              : sim->ReceivedFile(c.type).value_or(std::vector<uint8_t>{}),
                      bytes);
        }
    }
}

// A long transfer with the log on: the log keeps to its limit with one rotated copy, and every entry
// starts a line of its own.
TEST_F(Requests, TheLogKeepsToItsLimitWithOneRotatedCopy) {
    // 300 blocks at about 1.2 KiB each make roughly 360 KiB of log against a 64 KiB limit, so the
    // log is rotated several times. Each file must end up between half the limit and the limit,
    // start with "[" and end in CRLF.
    constexpr size_t kLimit = 64 * 1024;
    dorn::testhooks::SetLogLimit(kLimit);
    const std::string log = dir / "log.txt";
    Dorn_LogSetup(log.c_str());
    ASSERT_TRUE(Connect(dev, win));
    sim->ServeFile(2, Pattern(300 * 1024, 5)); // about 1.2 KiB of log per block
    ASSERT_EQ(Dorn_GetFile(dev, (dir / "in").c_str(), 2, win.hwnd(), kFetchMsg), 0);
    ASSERT_TRUE(WaitFileEnd(win, kFetchMsg, false));
    // Logging is turned off and the limit is set back before the files are read.
    Dorn_LogSetup(nullptr);
    dorn::testhooks::SetLogLimit(0);
    const std::regex stamp(R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] )");
    for (const std::string &path : {log, log + ".1"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(std::filesystem::exists(path));
        auto bytes = ReadFile(path);
        std::string text(bytes.begin(), bytes.end());
        EXPECT_LE(text.size(), kLimit);
        EXPECT_GT(text.size(), kLimit / 2);
        EXPECT_EQ(text.rfind("[", 0), 0u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        // Each time stamp found must be at the start of the text or right after CRLF, so no entry
        // continues another entry's line.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), stamp); it != std::sregex_iterator();
             ++it) {
            size_t at = static_cast<size_t>(it->position());
            EXPECT_TRUE(at == 0 || text.compare(at - 2, 2, "\r\n") == 0) << at;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(log + ".2"));
    EXPECT_NE(ReadFile(log).size(), 0u);
}

// A 10-byte fetch whose request goes unanswered fails at block 1 with a total of 0, then posts the
// final 0 notice.
TEST_F(Requests, FailedFetchExchangeReportsMinus4ThenTheEnd) {
    dorn::testhooks::SetWorkerTiming(2, 100);
    ASSERT_TRUE(Connect(dev, win));
    sim->ServeFile(1, Pattern(10, 4));
    sim->AddFault(Fault{FaultKind::Silent, 0x85, -1, 2});
    ASSERT_EQ(Dorn_GetFile(dev, (dir / "p").c_str(), 1, win.hwnd(), kFetchMsg), 0);
    ASSERT_TRUE(WaitFileEnd(win, kFetchMsg, false));
    EXPECT_EQ(Steps(win, kFetchMsg), (std::vector<Step>{{-4, 1, 0}, {0, 1, 0}}));
}

// The 150 ms delay on the status answer keeps the device busy, so the reset and the disconnect
// both queue behind it. The notices then come in call order, including the reset's notice with
// message number 0.
TEST_F(Requests, ResetThenDisconnectRunInTheOrderAsked) {
    ASSERT_TRUE(Connect(dev, win));
    // A slow request first, so that both later workers wait for the device together.
    sim->AddFault(Fault{FaultKind::Delay, 0x80, -1, 1, 150});
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    ASSERT_EQ(Dorn_ResetFiles(dev, 0x40, win.hwnd(), 0), 0);
    ASSERT_EQ(Dorn_Disconnect(dev, win.hwnd(), kDisconnectMsg), 0);
    EXPECT_EQ(Dorn_IsBusy(dev), 1);
    ASSERT_TRUE(win.WaitCount(kDisconnectMsg, 1));
    EXPECT_EQ(sim->ResetMasks(), std::vector<uint32_t>{0x40});
    auto all = win.All();
    std::vector<UINT> order;
    for (const Note &n : all)
        order.push_back(n.msg);
    EXPECT_EQ(order, (std::vector<UINT>{kConnectMsg, kStatusMsg, 0, kDisconnectMsg}));
    EXPECT_EQ(win.Notes(0)[0].wParam, 1);
}

// The disconnect asked for from block 1's handler returns 0 and queues behind the send. The file
// finishes (block 3 of 3) before the link closes, and the disconnect notice is the last one.
TEST_F(Requests, HandlerOfASentNoticeMayDisconnect) {
    ASSERT_TRUE(Connect(dev, win));
    auto path = dir / "three";
    WriteFile(path, Pattern(3000, 5));
    std::atomic<int> result{99};
    DORN_DEVICE d = dev;
    HWND h = win.hwnd();
    win.SetHook([&, d, h](const Note &n) {
        if (n.msg == kSendMsg && n.progress && n.record.nCurrentNum == 1 && n.record.nResult == 1)
            result = Dorn_Disconnect(d, h, kDisconnectMsg);
    });
    ASSERT_EQ(Dorn_SendFile(dev, path.c_str(), 1, win.hwnd(), kSendMsg), 0);
    ASSERT_TRUE(win.WaitCount(kDisconnectMsg, 1));
    EXPECT_EQ(result.load(), 0);
    // The disconnect waited for the file: the whole of it went, then the link closed.
    EXPECT_EQ(Steps(win, kSendMsg).back(), (Step{0, 3, 3}));
    EXPECT_EQ(win.All().back().msg, kDisconnectMsg);
    EXPECT_EQ(Dorn_IsConnected(dev), 0);
}

// 4000 bytes make 4 blocks, and block 2's answer is delayed 150 ms, so the destroy lands mid-file
// with a status, a reset and a fetch queued behind it. WaitForRequests waits up to 5000 ms for the
// second block request.
TEST_F(Requests, DestroyStopsTheRunningFileAndSkipsQueuedRequests) {
    ASSERT_TRUE(Connect(dev, win));
    const int alive = dorn::testhooks::DevicesAlive();
    auto path = dir / "four";
    WriteFile(path, Pattern(4000, 6));
    sim->AddFault(Fault{FaultKind::Delay, 0x82, 2, 1, 150});
    sim->ServeFile(1, Pattern(4000, 6));
    ASSERT_EQ(Dorn_SendFile(dev, path.c_str(), 1, win.hwnd(), kSendMsg), 0);
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    ASSERT_EQ(Dorn_ResetFiles(dev, 1, win.hwnd(), kResetMsg), 0);
    ASSERT_EQ(Dorn_GetFile(dev, (dir / "back").c_str(), 1, win.hwnd(), kFetchMsg), 0);
    ASSERT_TRUE(sim->WaitForRequests(0x82, 2, 5000)); // mid-file
    Dorn_DestroyDevice(dev);
    // The destroyed handle is kept in `gone` only to check that Dorn_EnumCreated no longer lists
    // it.
    DORN_DEVICE gone = dev;
    dev = nullptr;
    // Nobody was stuck, so the device went within the destroy.
    EXPECT_EQ(dorn::testhooks::DevicesAlive(), alive - 1);
    // The file stopped unreported at a block boundary; the queued requests never ran.
    constexpr UINT kMarker = WM_USER + 30;
    // The marker is posted after the destroy. Finding it as the last note, with every send step at
    // result 1, shows that no failure or end notice followed.
    PostMessage(win.hwnd(), kMarker, 0, 0);
    ASSERT_TRUE(win.WaitCount(kMarker, 1));
    EXPECT_EQ(win.All().back().msg, kMarker);
    for (const Step &s : Steps(win, kSendMsg))
        EXPECT_EQ(s.result, 1);
    EXPECT_TRUE(win.Notes(kStatusMsg).empty());
    EXPECT_TRUE(win.Notes(kResetMsg).empty());
    EXPECT_TRUE(win.Notes(kFetchMsg).empty());
    EXPECT_EQ(sim->RequestCount(0x80), 0u);
    EXPECT_TRUE(sim->ResetMasks().empty());
    EXPECT_EQ(sim->RequestCount(0x85), 0u);
    EXPECT_FALSE(sim->ReceivedFile(1).has_value());
    // The device is gone from the list.
    WindowThread w;
    // Dorn_EnumCreated posts one note per device with the device in lParam, and a last note with
    // wParam 0.
    ASSERT_EQ(Dorn_EnumCreated(w.hwnd(), 9), 1);
    ASSERT_TRUE(w.WaitUntil([](const std::vector<Note> &n) { return !n.empty() && n.back().wParam == 0; }));
    for (const Note &n : w.Notes(9))
        EXPECT_NE(n.lParam, AsParam(gone));
}

// The reset and the empty-file send queue behind the delayed status, for a window that is
// destroyed before they run. Neither reaches the scale, and that window gets nothing. The status
// still completes and keeps the scale's mask.
TEST_F(Requests, WindowGoneWhileWaitingGetsNoExchange) {
    ASSERT_TRUE(Connect(dev, win));
    WindowThread other;
    sim->AddFault(Fault{FaultKind::Delay, 0x80, -1, 1, 150});
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    ASSERT_EQ(Dorn_ResetFiles(dev, 1, other.hwnd(), kResetMsg), 0);
    WriteFile(dir / "empty", {});
    ASSERT_EQ(Dorn_SendFile(dev, (dir / "empty").c_str(), 1, other.hwnd(), kSendMsg), 0);
    other.DestroyWindow();
    ASSERT_TRUE(win.WaitCount(kStatusMsg, 1));
    ASSERT_TRUE(WaitIdle(dev)); // all ended
    EXPECT_EQ(Dorn_GetLastFileMask(dev), static_cast<int32_t>(sim->FileMask()));
    EXPECT_TRUE(sim->ResetMasks().empty());
    EXPECT_TRUE(other.All().empty());
}

// Dorn_SendPLU answers at the call. A record is stored as file type 101 in one block; a 0-byte
// record still sends one block with nums 1, curNum 1 and no data. 1025 bytes get -1 with no
// exchange, and a refused block gets -4.
TEST_F(Requests, SingleRecord) {
    ASSERT_TRUE(Connect(dev, win));
    std::vector<uint8_t> record = Pattern(1024, 7);
    EXPECT_EQ(Dorn_SendPLU(dev, record.data(), 1024), 0);
    auto got = sim->ReceivedFile(101);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, record);
    EXPECT_EQ(Dorn_SendPLU(dev, record.data(), 0), 0);
    auto reqs = sim->Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].fileType, 101);
    EXPECT_EQ(reqs[1].nums, 1);
    EXPECT_EQ(reqs[1].curNum, 1);
    EXPECT_EQ(reqs[1].dataLen, 0);
    EXPECT_EQ(Dorn_SendPLU(dev, record.data(), 1025), -1);
    sim->AddFault(Fault{FaultKind::Refuse, 0x82, -1, 1});
    EXPECT_EQ(Dorn_SendPLU(dev, record.data(), 10), -4);
}

// While the delayed status holds the link, Dorn_SendPLU fails at once with -4 and does not disturb
// the exchange. Once the status has ended, the same record goes through as the only block request.
TEST_F(Requests, SingleRecordNeverSharesTheLinkWithARequest) {
    ASSERT_TRUE(Connect(dev, win));
    sim->AddFault(Fault{FaultKind::Delay, 0x80, -1, 1, 200});
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    uint8_t record[4] = {1, 2, 3, 4};
    EXPECT_EQ(Dorn_SendPLU(dev, record, 4), -4);
    ASSERT_TRUE(win.WaitCount(kStatusMsg, 1));
    EXPECT_EQ(win.Notes(kStatusMsg)[0].wParam, 1); // the status exchange was not disturbed
    EXPECT_EQ(Dorn_GetLastFileMask(dev), static_cast<int32_t>(sim->FileMask()));
    EXPECT_EQ(Dorn_SendPLU(dev, record, 4), 0);
    EXPECT_EQ(sim->RequestCount(0x82), 1u);
}

// The last notice of a file ends the request: the caller may start the next one at once, from the
// handler of that notice or right after it.
struct NextRequestCase {
    const char *name;
    bool fetch;
    bool inHandler;
};

class NextRequestAfterTheLastNotice : public ScaleFixture,
                                      public ::testing::WithParamInterface<NextRequestCase> {};

// Twelve rounds, each waiting for its own end notice. The record is sent either from that notice's
// handler or right after it. Every record call must return 0, and the scale must store 12 type-101
// files.
TEST_P(NextRequestAfterTheLastNotice, IsNotRefusedAsBusy) {
    const NextRequestCase c = GetParam();
    ASSERT_TRUE(Connect(dev, win));
    WriteFile(dir / "out", Pattern(1500, 2));
    sim->ServeFile(2, Pattern(1500, 3));
    const UINT msg = c.fetch ? kFetchMsg : kSendMsg;
    const uint8_t record[3] = {1, 2, 3};
    std::mutex m;
    std::vector<int32_t> results;
    DORN_DEVICE d = dev;
    if (c.inHandler) {
        // The hook runs on the window thread, so `results` is guarded by `m` against the test
        // thread.
        win.SetHook([&, d](const Note &n) {
            if (n.msg == msg && n.progress && n.record.nResult == 0) {
                int32_t r = Dorn_SendPLU(d, record, sizeof record);
                std::lock_guard lock(m);
                results.push_back(r);
            }
        });
    }
    constexpr int kRounds = 12;
    for (int i = 0; i < kRounds; ++i) {
        int32_t started = c.fetch ? Dorn_GetFile(dev, (dir / "in").c_str(), 2, win.hwnd(), msg)
                                  : Dorn_SendFile(dev, (dir / "out").c_str(), 1, win.hwnd(), msg);
        ASSERT_EQ(started, 0);
        // The round is done once i + 1 end notices (result 0) of this transfer have been seen.
        ASSERT_TRUE(win.WaitUntil([&](const std::vector<Note> &notes) {
            int ends = 0;
            for (const Note &n : notes)
                ends += n.msg == msg && n.progress && n.record.nResult == 0;
            return ends == i + 1;
        }));
        if (!c.inHandler) {
            int32_t r = Dorn_SendPLU(dev, record, sizeof record);
            std::lock_guard lock(m);
            results.push_back(r);
        }
    }
    std::lock_guard lock(m);
    EXPECT_EQ(results, std::vector<int32_t>(kRounds, 0));
    EXPECT_EQ(sim->ReceivedFileCount(101), static_cast<size_t>(kRounds));
}

INSTANTIATE_TEST_SUITE_P(Cases, NextRequestAfterTheLastNotice,
                         ::testing::Values(NextRequestCase{"SendThenRecordInHandler", false, true},
                                           NextRequestCase{"SendThenRecordAfter", false, false},
                                           NextRequestCase{"FetchThenRecordInHandler", true, true},
                                           NextRequestCase{"FetchThenRecordAfter", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A scale that is gone does not end the connection: the status fails with -4, and Dorn_IsConnected
// still gives 1.
TEST_F(Requests, StaysConnectedAfterTheScaleWentAway) {
    dorn::testhooks::SetWorkerTiming(2, 100);
    ASSERT_TRUE(Connect(dev, win));
    sim->Stop();
    EXPECT_EQ(Dorn_IsConnected(dev), 1);
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    ASSERT_TRUE(win.WaitCount(kStatusMsg, 1));
    EXPECT_EQ(win.Notes(kStatusMsg)[0].wParam, -4);
    EXPECT_EQ(Dorn_IsConnected(dev), 1);
}

// The second connect replaces the first link; the status goes over the new one, and the scale
// counted 2 connections.
TEST_F(Requests, ConnectAgainDropsTheOldLink) {
    ASSERT_TRUE(Connect(dev, win));
    ASSERT_TRUE(Connect(dev, win));
    ASSERT_EQ(Dorn_GetStatus(dev, win.hwnd(), kStatusMsg), 0);
    ASSERT_TRUE(win.WaitCount(kStatusMsg, 1));
    EXPECT_EQ(win.Notes(kStatusMsg)[0].wParam, 1);
    EXPECT_EQ(sim->Connections(), 2u);
}

TEST_F(Requests, SeveralDevicesOnSeveralScalesAtOnce) {
    constexpr int kScales = 4;
    std::vector<std::unique_ptr<scalesim::ScaleSimulator>> sims;
    std::vector<DORN_DEVICE> devices;
    for (int i = 0; i < kScales; ++i) {
        std::string address = "127.0.0." + std::to_string(10 + i);
        sims.push_back(StartScale(address));
        ASSERT_TRUE(sims.back());
        devices.push_back(Dorn_CreateDevice());
        ASSERT_EQ(Dorn_Setup(devices.back(), "LAN:TCP", Settings(*sims.back(), address).c_str()), 0);
        ASSERT_TRUE(Connect(devices.back(), win));
    }
    for (int i = 0; i < kScales; ++i) {
        auto path = dir / ("f" + std::to_string(i));
        WriteFile(path, Pattern(3000 + 1000 * i, static_cast<uint8_t>(i)));
        sims[i]->ServeFile(7, Pattern(2000, static_cast<uint8_t>(50 + i)));
        ASSERT_EQ(Dorn_SendFile(devices[i], path.c_str(), 1, win.hwnd(), kSendMsg), 0);
        ASSERT_EQ(
            Dorn_GetFile(devices[i], (dir / ("g" + std::to_string(i))).c_str(), 7, win.hwnd(), kFetchMsg), 0);
    }
    ASSERT_TRUE(win.WaitUntil([&](const std::vector<Note> &notes) {
        int ends = 0;
        for (const Note &n : notes)
            ends += n.progress && n.record.nResult == 0;
        return ends == 2 * kScales;
    }));
    for (int i = 0; i < kScales; ++i) {
        auto got = sims[i]->ReceivedFile(1);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, Pattern(3000 + 1000 * i, static_cast<uint8_t>(i)));
        EXPECT_EQ(ReadFile(dir / ("g" + std::to_string(i))), Pattern(2000, static_cast<uint8_t>(50 + i)));
        Dorn_DestroyDevice(devices[i]);
    }
}

// A caller's window thread that sleeps until it is woken (its pump has no time-out) and is slow over
// every file notice: it keeps a copy of the record, waits a while, and checks that the record did not
// change under it.
class SlowWindow {
public:
    // The constructor blocks on the future until the window exists, so `made` is still alive when
    // the thread uses it and hwnd_ is set before it returns.
    explicit SlowWindow(std::chrono::microseconds handlerTime) : handlerTime_(handlerTime) {
        std::promise<HWND> made;
        thread_ = std::thread([&] {
            HWND h = CreateMessageWindow(&SlowWindow::Proc, this);
            made.set_value(h);
            while (!stop_)
                PumpMessages(h, -1);
            DestroyMessageWindow(h);
        });
        hwnd_ = made.get_future().get();
    }
    // The pump waits with no time-out, so the posted message is what wakes it to see stop_ and
    // leave its loop before the join.
    ~SlowWindow() {
        stop_ = true;
        PostMessage(hwnd_, WM_USER + 50, 0, 0);
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }

    struct Seen {
        Step step;
        std::string filename;
        bool steady;
        std::chrono::steady_clock::time_point at;
    };
    // Waits for the notice that ends a send (0 or -4); false after 20 s.
    bool WaitEnd() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return !seen_.empty() && seen_.back().step.result <= 0; });
    }
    std::vector<Seen> Notices() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    // wParam holds the address of the progress record. The handler copies it, sleeps for
    // handlerTime_, and compares the copy with the live record byte for byte to see whether it
    // changed during the handler.
    static LRESULT Proc(HWND, UINT msg, WPARAM wParam, LPARAM, void *ctx) {
        auto *self = static_cast<SlowWindow *>(ctx);
        if (msg != kSendMsg)
            return 0;
        const auto *record = reinterpret_cast<const FileProgress *>(wParam);
        const FileProgress before = *record;
        std::this_thread::sleep_for(self->handlerTime_);
        const bool steady = std::memcmp(&before, record, sizeof before) == 0;
        std::lock_guard lock(self->mutex_);
        // A null Filename is kept as an empty string.
        self->seen_.push_back({{before.nResult, before.nCurrentNum, before.nTotalCount},
                               before.Filename ? before.Filename : "",
                               steady,
                               std::chrono::steady_clock::now()});
        self->changed_.notify_all();
        return 1;
    }

    std::chrono::microseconds handlerTime_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
    std::atomic<bool> stop_{false};
    HWND hwnd_ = 0;
    std::thread thread_;
};

// 100 KiB plus 1 byte makes 101 blocks, the last of them 1 byte, so there are 102 notices with the
// final one {0, 101, 101}. Each is handled for 300 µs.
TEST_F(Requests, EveryBlockGetsItsNoticeInOrderWhileTheHandlerIsSlow) {
    ASSERT_TRUE(Connect(dev, win));
    SlowWindow slow(std::chrono::microseconds(300));
    auto path = dir / "long";
    auto bytes = Pattern(100 * 1024 + 1, 4);
    WriteFile(path, bytes);
    ASSERT_EQ(Dorn_SendFile(dev, path.c_str(), 2, slow.hwnd(), kSendMsg), 0);
    ASSERT_TRUE(slow.WaitEnd());
    const auto seen = slow.Notices();
    ASSERT_EQ(seen.size(), 102u);
    for (int k = 1; k <= 102; ++k) {
        SCOPED_TRACE(k);
        const Step expected = k <= 101 ? Step{1, k, 101} : Step{0, 101, 101};
        EXPECT_EQ(seen[k - 1].step, expected);
        EXPECT_EQ(seen[k - 1].filename, path.string());
        EXPECT_TRUE(seen[k - 1].steady); // a record is not reused while its handler runs
    }
    auto got = sim->ReceivedFile(2);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, bytes);
}

// The answer to block 30 is delayed 700 ms. Requiring block 30's notice to come at least 350 ms
// (half that delay) after block 29's shows that block 29's notice went out before the wait.
TEST_F(Requests, ABlocksNoticeDoesNotWaitForTheNextBlocksLateAnswer) {
    ASSERT_TRUE(Connect(dev, win));
    SlowWindow slow(std::chrono::microseconds(0));
    auto path = dir / "stall";
    WriteFile(path, Pattern(40 * 1024, 5));
    sim->AddFault(Fault{FaultKind::Delay, 0x82, 30, 1, 700});
    ASSERT_EQ(Dorn_SendFile(dev, path.c_str(), 1, slow.hwnd(), kSendMsg), 0);
    ASSERT_TRUE(slow.WaitEnd());
    const auto seen = slow.Notices();
    ASSERT_EQ(seen.size(), 41u);
    EXPECT_EQ(seen[28].step, (Step{1, 29, 40}));
    // Block 29's notice came while block 30 waited for its late answer, not together with block 30's.
    EXPECT_GE(seen[29].at - seen[28].at, std::chrono::milliseconds(350));
}

} // namespace
