// Unloading the library deletes the devices its caller left alive, closing their links.
#include "winmsg/winmsg.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using CreateFn = void *(*)();
using SetupFn = int32_t (*)(void *, const char *, const char *);
using ConnectFn = int32_t (*)(void *, HWND, UINT);

// ctx points at the test's counter; each note with wParam 1 adds one, and the test takes that as a
// finished connect.
LRESULT Count(HWND, UINT, WPARAM wParam, LPARAM, void *ctx) {
    if (static_cast<intptr_t>(wParam) == 1)
        ++*static_cast<int *>(ctx);
    return 0;
}

TEST(DornUnload, DeletesEveryDeviceStillAlive) {
    // sin_port is left zero by the value-initialisation, so bind picks a port, which getsockname
    // then reads back for the settings.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    // A backlog of 8 holds all three connections until the test accepts them.
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
    std::string settings = "CONNECT:127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    // Loading by hand instead of linking lets dlclose run the library's unload; RTLD_LOCAL keeps
    // its symbols out of the global scope.
    void *lib = dlopen(DORN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto create = reinterpret_cast<CreateFn>(dlsym(lib, "Dorn_CreateDevice"));
    auto setup = reinterpret_cast<SetupFn>(dlsym(lib, "Dorn_Setup"));
    auto connect = reinterpret_cast<ConnectFn>(dlsym(lib, "Dorn_Connect"));
    ASSERT_TRUE(create && setup && connect);

    int connected = 0;
    HWND window = CreateMessageWindow(Count, &connected);
    for (int i = 0; i < 3; ++i) {
        // The test never deletes these devices, so only the unload can close their connections.
        void *device = create();
        ASSERT_EQ(setup(device, "LAN:TCP", settings.c_str()), 0);
        ASSERT_EQ(connect(device, window, WM_USER + 2), 0);
    }
    // Up to 500 pumps of 20 ms each, about ten seconds, for all three connects to be reported.
    for (int spins = 0; connected < 3 && spins < 500; ++spins)
        PumpMessages(window, 20);
    ASSERT_EQ(connected, 3);
    std::vector<int> peers;
    for (int i = 0; i < 3; ++i)
        peers.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));

    ASSERT_EQ(dlclose(lib), 0);
    // Every link was closed: each peer reads the end of its stream.
    for (int fd : peers) {
        ASSERT_GE(fd, 0);
        pollfd p{fd, POLLIN, 0};
        // poll waits up to five seconds for the socket to become readable; recv returning 0 is the
        // orderly end of stream, so the library closed the socket while the process lives on.
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        char c;
        EXPECT_EQ(recv(fd, &c, 1, 0), 0);
        close(fd);
    }
    DestroyMessageWindow(window);
    close(listener);
}

} // namespace
