// A device on the other link types: UDP to one address, and a serial line (a pseudo-terminal that
// the serial-port map names COM12).
#include "registry/registry.h"
#include "scalefixture.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using scalesim::Transport;

// Each test runs once per transport, with its own simulator, device and temporary folder.
class Links : public ::testing::TestWithParam<Transport> {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.Valid());
        dir = home.Root();
        // A machine hive of this process alone: other tests map serial ports at the same time.
        if (const char *old = std::getenv("TALEKO_MACHINE_REGISTRY"))
            savedHive = old;
        setenv("TALEKO_MACHINE_REGISTRY", (dir / "machine.ini").c_str(), 1);
        scalesim::Options o;
        o.transport = GetParam();
        sim = std::make_unique<scalesim::ScaleSimulator>(o);
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;
        dev = Dorn_CreateDevice();
        // For the serial case, COM12 is mapped in the machine hive to the simulator's
        // pseudo-terminal, so "COM12" in the setup string opens that terminal. For UDP, the target
        // is the loopback address and the simulator's port after "TO:".
        if (GetParam() == Transport::Pty) {
            registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM12", sim->PtyPath());
            ASSERT_EQ(Dorn_Setup(dev, "SERIAL", "COM12:115200,N,8,1"), 0);
        } else {
            ASSERT_EQ(Dorn_Setup(dev, "LAN:UDP", ("TO:127.0.0.1:" + std::to_string(sim->Port())).c_str()), 0);
        }
    }
    // The device is destroyed before the simulator it talks to, and the hive variable is restored
    // last.
    void TearDown() override {
        Dorn_DestroyDevice(dev);
        sim.reset();
        if (savedHive.empty())
            unsetenv("TALEKO_MACHINE_REGISTRY");
        else
            setenv("TALEKO_MACHINE_REGISTRY", savedHive.c_str(), 1);
    }
    std::unique_ptr<scalesim::ScaleSimulator> sim;
    DORN_DEVICE dev = nullptr;
    WindowThread win;
    testsupport::TempDir home{"dorn-links"};
    std::filesystem::path dir; // home's folder
    std::string savedHive;
};

// Steps are {result, current block, total}. 2100 bytes make 3 blocks of up to 1024 bytes, and 1500
// bytes make 2. The disconnect is asked for last, so its notice (given up to 20 s on the slower
// link) comes after both transfers have ended.
TEST_P(Links, ConnectSendFetchDisconnect) {
    ASSERT_EQ(Dorn_Connect(dev, win.hwnd(), kConnectMsg), 0);
    ASSERT_TRUE(win.WaitCount(kConnectMsg, 1));
    ASSERT_EQ(win.Notes(kConnectMsg)[0].wParam, 1);

    auto bytes = Pattern(2100, 8);
    WriteFile(dir / "out", bytes);
    sim->ServeFile(3, Pattern(1500, 9));
    ASSERT_EQ(Dorn_SendFile(dev, (dir / "out").c_str(), 1, win.hwnd(), kSendMsg), 0);
    ASSERT_EQ(Dorn_GetFile(dev, (dir / "in").c_str(), 3, win.hwnd(), kFetchMsg), 0);
    ASSERT_EQ(Dorn_Disconnect(dev, win.hwnd(), kDisconnectMsg), 0);
    ASSERT_TRUE(win.WaitCount(kDisconnectMsg, 1, std::chrono::seconds(20)));
    EXPECT_EQ(Steps(win, kSendMsg), (std::vector<Step>{{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {0, 3, 3}}));
    EXPECT_EQ(Steps(win, kFetchMsg), (std::vector<Step>{{1, 1, 2}, {1, 2, 2}, {0, 2, 2}}));
    auto got = sim->ReceivedFile(1);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, bytes);
    EXPECT_EQ(ReadFile(dir / "in"), Pattern(1500, 9));
    EXPECT_EQ(Dorn_IsConnected(dev), 0);
}

INSTANTIATE_TEST_SUITE_P(Device, Links, ::testing::Values(Transport::Udp, Transport::Pty),
                         [](const auto &info) { return info.param == Transport::Udp ? "Udp" : "Serial"; });

// A serial line that fails says so on standard error, where it can be seen without a debugger.
TEST(SerialFailures, AreWrittenToStandardErrorByDefault) {
    auto dir = std::filesystem::temp_directory_path() / ("dorn-serial-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string savedHive;
    if (const char *old = std::getenv("TALEKO_MACHINE_REGISTRY"))
        savedHive = old;
    setenv("TALEKO_MACHINE_REGISTRY", (dir / "machine.ini").c_str(), 1);
    registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM13", (dir / "no-such-line").string());
    WindowThread win;
    DORN_DEVICE d = Dorn_CreateDevice();
    ASSERT_EQ(Dorn_Setup(d, "SERIAL", "COM13:9600,N,8,1"), 0);

    const std::string caught = (dir / "stderr").string();
    // Flushing first keeps earlier buffered output out of the capture file. `saved` keeps the real
    // descriptor 2 so it can be put back.
    std::fflush(stderr);
    int saved = dup(2);
    int file = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, 2);
    close(file);
    EXPECT_EQ(Dorn_Connect(d, win.hwnd(), kConnectMsg), 0);
    // The notice is awaited while the capture is still in place, so the worker's message lands in
    // the file. Assertions wait until after descriptor 2 is restored, so a failing one cannot
    // leave standard error redirected.
    bool notified = win.WaitCount(kConnectMsg, 1);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);

    ASSERT_TRUE(notified);
    EXPECT_EQ(win.Notes(kConnectMsg)[0].wParam, -2);
    std::stringstream text;
    text << std::ifstream(caught).rdbuf();
    EXPECT_NE(text.str().find("[CSerialPort::Open] Ошибка открытия COM-порта! (COM13:)\n"), std::string::npos)
        << text.str();
    Dorn_DestroyDevice(d);
    std::filesystem::remove_all(dir);
    if (savedHive.empty())
        unsetenv("TALEKO_MACHINE_REGISTRY");
    else
        setenv("TALEKO_MACHINE_REGISTRY", savedHive.c_str(), 1);
}

} // namespace
