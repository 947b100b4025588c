// The exported interface without a scale: argument checks, device life cycle, identity,
// enumeration, notifications that need no link, and worker start failures.
#include "dorn/dorni.h"
#include "dornthreads.h"
#include "windowthread.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

constexpr UINT kConnect = WM_USER + 2;
constexpr UINT kDisconnect = WM_USER + 3;
constexpr UINT kStatus = WM_USER + 4;

// Notes carry the device handle in lParam; this lets them be compared.
LPARAM P(DORN_DEVICE d) {
    return reinterpret_cast<LPARAM>(d);
}

// A loopback TCP port where nobody listens.
uint16_t ClosedPort() {
    // Binding to port 0 lets the kernel pick a free port; it is read back and the socket closed
    // without listening, so a connect there is refused.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// Each function has its own failure value: -1 for calls returning a code, nullptr for texts, 0 for
// the parameter and the two state queries; the void calls must simply return, under both destroy
// spellings.
TEST(DornInterface, NullHandleGivesEachFunctionsFailureValue) {
    HWND w = 0;
    EXPECT_EQ(Dorn_Setup(nullptr, "LAN:TCP", "CONNECT:127.0.0.1:1"), -1);
    EXPECT_EQ(Dorn_Connect(nullptr, w, 1), -1);
    EXPECT_EQ(Dorn_Disconnect(nullptr, w, 1), -1);
    EXPECT_EQ(Dorn_GetStatus(nullptr, w, 1), -1);
    EXPECT_EQ(Dorn_GetLastFileMask(nullptr), -1);
    EXPECT_EQ(Dorn_ResetFiles(nullptr, 1, w, 1), -1);
    EXPECT_EQ(Dorn_SendPLU(nullptr, "x", 1), -1);
    EXPECT_EQ(Dorn_SendFile(nullptr, "/etc/hostname", 1, w, 1), -1);
    EXPECT_EQ(Dorn_GetFile(nullptr, "/tmp/x", 1, w, 1), -1);
    EXPECT_EQ(Dorn_GetIDUserString(nullptr), nullptr);
    EXPECT_EQ(Dorn_GetIDUserParam(nullptr), 0);
    EXPECT_EQ(Dorn_GetConnectionType(nullptr), nullptr);
    EXPECT_EQ(Dorn_GetConnectionSettings(nullptr), nullptr);
    EXPECT_EQ(Dorn_IsConnected(nullptr), 0);
    EXPECT_EQ(Dorn_IsBusy(nullptr), 0);
    Dorn_SetID(nullptr, "x", 1);
    Dorn_DestroyDevice(nullptr);
    Dorn_DestoryDevice(nullptr);
}

TEST(DornInterface, IdentityAndSettingsAreKeptOnTheDevice) {
    DORN_DEVICE d = Dorn_CreateDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Dorn_GetIDUserParam(d), 0);
    EXPECT_STREQ(Dorn_GetIDUserString(d), "");
    // A fresh device reports -1 for its mask, the same value as a null handle.
    EXPECT_EQ(Dorn_GetLastFileMask(d), -1);
    EXPECT_EQ(Dorn_IsConnected(d), 0);
    Dorn_SetID(d, "CONNECT:127.0.0.1:5001", 1);
    EXPECT_STREQ(Dorn_GetIDUserString(d), "CONNECT:127.0.0.1:5001");
    EXPECT_EQ(Dorn_GetIDUserParam(d), 1);
    // A null text is stored as empty, while the number is stored as given, negative too.
    Dorn_SetID(d, nullptr, -5);
    EXPECT_STREQ(Dorn_GetIDUserString(d), "");
    EXPECT_EQ(Dorn_GetIDUserParam(d), -5);

    EXPECT_EQ(Dorn_Setup(d, "LAN:TCP", "CONNECT:127.0.0.1:5001"), 0);
    EXPECT_STREQ(Dorn_GetConnectionType(d), "LAN:TCP");
    EXPECT_STREQ(Dorn_GetConnectionSettings(d), "CONNECT:127.0.0.1:5001");
    Dorn_DestroyDevice(d);
    Dorn_DestoryDevice(Dorn_CreateDevice());
}

TEST(DornInterface, SetupRefusesMissingEmptyOrUnreadableTexts) {
    DORN_DEVICE d = Dorn_CreateDevice();
    // A page that cannot be read stands for a pointer the caller got wrong.
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    struct Case {
        const char *type;
        const char *settings;
    } cases[] = {{nullptr, "CONNECT:1.2.3.4:1"},
                 {"LAN:TCP", nullptr},
                 {"", "CONNECT:1.2.3.4:1"},
                 {"LAN:TCP", ""},
                 {static_cast<const char *>(page), "x"},
                 {"LAN:TCP", static_cast<const char *>(page)}};
    // Each case must give -1 without crashing, including the two that point into the unreadable
    // page.
    for (const Case &c : cases)
        EXPECT_EQ(Dorn_Setup(d, c.type, c.settings), -1);
    // The refused calls left the type empty, so none of them stored anything.
    EXPECT_STREQ(Dorn_GetConnectionType(d), "");
    // A text that runs into an unreadable page after its NUL is fine.
    char *rw =
        static_cast<char *>(mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(rw + 4096, 4096, PROT_NONE);
    // "SERIAL" and its NUL fill 7 of the last 8 readable bytes, so the check must stop at the NUL
    // rather than read a fixed length into the guard page.
    std::strcpy(rw + 4096 - 8, "SERIAL");
    EXPECT_EQ(Dorn_Setup(d, rw + 4096 - 8, "COM1:9600,N,8,1"), 0);
    munmap(rw, 8192);
    munmap(page, 4096);
    Dorn_DestroyDevice(d);
}

TEST(DornInterface, RequestsOnADeviceNeverConnected) {
    WindowThread win;
    DORN_DEVICE d = Dorn_CreateDevice();
    ASSERT_EQ(Dorn_Setup(d, "LAN:TCP", "CONNECT:127.0.0.1:5001"), 0);
    char plu[1025] = {};
    // The paths below do not exist either, yet each call gives -3, so the missing link is reported
    // ahead of them.
    EXPECT_EQ(Dorn_GetStatus(d, win.hwnd(), kStatus), -3);
    EXPECT_EQ(Dorn_ResetFiles(d, 64, win.hwnd(), 0), -3);
    EXPECT_EQ(Dorn_SendFile(d, "/no/such/file", 1, win.hwnd(), WM_USER + 6), -3);
    EXPECT_EQ(Dorn_GetFile(d, "/no/such/dir/file", 1, win.hwnd(), WM_USER + 7), -3);
    EXPECT_EQ(Dorn_SendPLU(d, plu, 10), -3);
    // A length of 1025 and a null record are argument errors, -1, ahead of the missing link's -3.
    EXPECT_EQ(Dorn_SendPLU(d, plu, 1025), -1);
    EXPECT_EQ(Dorn_SendPLU(d, nullptr, 1), -1);

    // A disconnect needs no link and still reports.
    EXPECT_EQ(Dorn_Disconnect(d, win.hwnd(), kDisconnect), 0);
    ASSERT_TRUE(win.WaitCount(kDisconnect, 1));
    auto n = win.Notes(kDisconnect);
    EXPECT_EQ(n[0].wParam, 1);
    EXPECT_EQ(n[0].lParam, P(d));
    Dorn_DestroyDevice(d);
}

TEST(DornInterface, ConnectChecksWindowAndLinkSettings) {
    WindowThread win;
    DORN_DEVICE d = Dorn_CreateDevice();
    // Setup stores the lowercase type; Connect refuses it, so the type is matched case-sensitively
    // there.
    ASSERT_EQ(Dorn_Setup(d, "lan:tcp", "CONNECT:127.0.0.1:5001"), 0); // checked only at connect
    EXPECT_EQ(Dorn_Connect(d, win.hwnd(), kConnect), -1);
    // A CONNECT setting without a port is refused at connect as well.
    ASSERT_EQ(Dorn_Setup(d, "LAN:TCP", "CONNECT:127.0.0.1"), 0);
    EXPECT_EQ(Dorn_Connect(d, win.hwnd(), kConnect), -1);
    ASSERT_EQ(Dorn_Setup(d, "LAN:TCP", "CONNECT:127.0.0.1:5001"), 0);
    // A null window is refused at the call, for connect and disconnect alike.
    EXPECT_EQ(Dorn_Connect(d, 0, kConnect), -1);
    EXPECT_EQ(Dorn_Disconnect(d, 0, kDisconnect), -1);

    // A peer that refuses the connection: the call starts, the notification says -2.
    ASSERT_EQ(Dorn_Setup(d, "LAN:TCP", ("CONNECT:127.0.0.1:" + std::to_string(ClosedPort())).c_str()), 0);
    // A refused peer is no call failure: the call returns 0 and the -2 comes in the notification,
    // with the device in lParam.
    EXPECT_EQ(Dorn_Connect(d, win.hwnd(), kConnect), 0);
    ASSERT_TRUE(win.WaitCount(kConnect, 1));
    EXPECT_EQ(win.Notes(kConnect)[0].wParam, -2);
    EXPECT_EQ(win.Notes(kConnect)[0].lParam, P(d));
    EXPECT_EQ(Dorn_IsConnected(d), 0);
    Dorn_DestroyDevice(d);
}

TEST(DornInterface, EnumCreatedPostsEveryDeviceThenTheEnd) {
    WindowThread win;
    // A null window makes the call fail with -1 before anything is posted.
    EXPECT_EQ(Dorn_EnumCreated(0, 9), -1);
    DORN_DEVICE a = Dorn_CreateDevice(), b = Dorn_CreateDevice(), c = Dorn_CreateDevice();
    // With b destroyed, only a and c are posted, in creation order and with wParam 1, followed by
    // an end note with wParam 0 and lParam 0.
    Dorn_DestroyDevice(b);
    // Success here is 1, not the 0 that the other calls return.
    EXPECT_EQ(Dorn_EnumCreated(win.hwnd(), 0), 1); // message number 0 is a message like any other
    ASSERT_TRUE(win.WaitCount(0, 3));
    auto n = win.Notes(0);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].wParam, 1);
    EXPECT_EQ(n[0].lParam, P(a));
    EXPECT_EQ(n[1].lParam, P(c));
    EXPECT_EQ(n[2].wParam, 0);
    EXPECT_EQ(n[2].lParam, 0);
    Dorn_DestroyDevice(a);
    Dorn_DestroyDevice(c);

    WindowThread empty;
    // With every device here destroyed, only the end note comes, wParam 0.
    EXPECT_EQ(Dorn_EnumCreated(empty.hwnd(), 5), 1);
    ASSERT_TRUE(empty.WaitCount(5, 1));
    EXPECT_EQ(empty.Notes(5)[0].wParam, 0);
}

TEST(DornInterface, RequestWhoseThreadCannotStartFailsAndLeavesTheQueueWorking) {
    WindowThread win;
    DORN_DEVICE d = Dorn_CreateDevice();
    // With a thread start made to fail, the request returns -1, and IsBusy 0 shows it left nothing
    // queued or running.
    dorn::testhooks::FailThreadStarts(1);
    EXPECT_EQ(Dorn_Disconnect(d, win.hwnd(), kDisconnect), -1);
    EXPECT_EQ(Dorn_IsBusy(d), 0);
    // The refused request holds up nobody behind it.
    EXPECT_EQ(Dorn_Disconnect(d, win.hwnd(), kDisconnect), 0);
    ASSERT_TRUE(win.WaitCount(kDisconnect, 1));
    EXPECT_EQ(Dorn_GetLastFileMask(d), -1);
    // Exactly one note: the refused request never reported.
    EXPECT_EQ(win.Notes(kDisconnect).size(), 1u);

    ASSERT_EQ(Dorn_Setup(d, "LAN:TCP", ("CONNECT:127.0.0.1:" + std::to_string(ClosedPort())).c_str()), 0);
    dorn::testhooks::FailThreadStarts(1);
    EXPECT_EQ(Dorn_Connect(d, win.hwnd(), kConnect), -1);
    // The connect after the refused one starts; its notification will say -2 for the closed port,
    // but only its arrival is awaited.
    EXPECT_EQ(Dorn_Connect(d, win.hwnd(), kConnect), 0);
    ASSERT_TRUE(win.WaitCount(kConnect, 1));
    Dorn_DestroyDevice(d);
}

TEST(DornInterface, DisconnectToAWindowGoneMeanwhileClosesWithoutNotice) {
    WindowThread win;
    DORN_DEVICE d = Dorn_CreateDevice();
    HWND h = win.hwnd();
    win.DestroyWindow();
    // The handle is already gone, so the call refuses it with -1 instead of starting a request
    // that would post to no window.
    EXPECT_EQ(Dorn_Disconnect(d, h, kDisconnect), -1); // refused at the call
    EXPECT_EQ(Dorn_GetLastFileMask(d), -1);
    Dorn_DestroyDevice(d);
}

TEST(DornInterface, PollAndLookupArgumentChecks) {
    // BROADCAST is refused with TCP, the lowercase type is refused, and so is a null type.
    EXPECT_EQ(Dorn_IsDeviceConnected("LAN:TCP", "BROADCAST:5001", 100), -1);
    EXPECT_EQ(Dorn_IsDeviceConnected("lan:udp", "TO:127.0.0.1:5001", 100), -1);
    EXPECT_EQ(Dorn_IsDeviceConnected(nullptr, "TO:127.0.0.1:5001", 100), -1);
    EXPECT_EQ(Dorn_LookupLANDevice(100, 5001, 5001, nullptr), -1);
    void *page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A page that can be read but not written stands for an output record the library cannot fill:
    // refused with -1 instead of a fault.
    EXPECT_EQ(Dorn_LookupLANDevice(100, 5001, 5001, static_cast<LANDeviceInfo *>(page)), -1);
    munmap(page, 4096);
    EXPECT_EQ(Dorn_Search("LAN:UDP", "TO:127.0.0.1:5001", 0, WM_USER + 1), -1);
    WindowThread win;
    // A search over TCP gives -2, apart from the -1 of the null window above.
    EXPECT_EQ(Dorn_Search("LAN:TCP", "BROADCAST:5001", win.hwnd(), WM_USER + 1), -2);
}

TEST(DornInterface, RecordLayouts) {
    // Callers share these records in a fixed layout. On 64-bit, FileProgress has nResult at 0,
    // Filename at 8, FileType at 16, nTotalCount at 18 and nCurrentNum at 20; SearchAnswer has
    // ResIdWord at 8, ResIdBlock at 10 and ResIdDword at 32.
    EXPECT_EQ(sizeof(LANDeviceInfo), 160u);
    EXPECT_EQ(offsetof(FileProgress, nResult), 0u);
    EXPECT_EQ(offsetof(FileProgress, Filename), sizeof(void *));
    EXPECT_EQ(offsetof(FileProgress, FileType), 2 * sizeof(void *));
    EXPECT_EQ(offsetof(FileProgress, nTotalCount), 2 * sizeof(void *) + 2);
    EXPECT_EQ(offsetof(FileProgress, nCurrentNum), 2 * sizeof(void *) + 4);
    EXPECT_EQ(offsetof(SearchAnswer, ResIdWord), sizeof(void *));
    EXPECT_EQ(offsetof(SearchAnswer, ResIdBlock), sizeof(void *) + 2);
    EXPECT_EQ(offsetof(SearchAnswer, ResIdDword), sizeof(void *) + 24);
}

} // namespace
