// Settings strings of the three ports, the connector's choice of port, and serial line details.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <pty.h>
#include <unistd.h>

#include "cntptr.h"
#include "dorn_test_util.h"
#include "registry/registry.h"

using namespace dorn;

namespace {

// inet_addr gives the address in network byte order, the form PeerAddress and SourceAddress are
// compared in below.
uint32_t Ip(const char *text) {
    return inet_addr(text);
}

} // namespace

// Empty items between separators are dropped, not counted. "COM1:9600,N,,8,1," splits into COM1,
// 9600, N, 8 and 1, so the doubled comma and the trailing one add nothing, and a string of
// separators alone gives 0.
TEST(Settings, SplitCountsRunsOfSeparatorsAsOne) {
    std::vector<std::string> items;
    EXPECT_EQ(SplitSettings(items, "CONNECT::10.0.0.5::5001", ":;/"), 3);
    EXPECT_EQ(items, (std::vector<std::string>{"CONNECT", "10.0.0.5", "5001"}));
    EXPECT_EQ(SplitSettings(items, ";;;", ":;/"), 0);
    EXPECT_EQ(SplitSettings(items, "COM1:9600,N,,8,1,", ":,"), 5);
}

// IOControl answers 1 for a string it takes and 0 for one that is not its own: TCP knows only
// CONNECT, UDP only TO and BROADCAST, both in upper case. It answers -1 for its own keyword with a
// wrong item count. In these rows CONNECT and TO take three or six items and BROADCAST two or
// five, so SUBNET without its mask is refused while any trailing pair, even NET:1:2, passes. Port
// 70001 keeps its low 16 bits: 70001 - 65536 = 4465.
TEST(Settings, NetworkStringsTable) {
    dorntest::TempHome home("settings");
    struct Case {
        bool udp;
        const char *settings;
        int result;
        const char *peer = nullptr;
        uint16_t port = 0;
        bool broadcast = false;
    };
    const Case cases[] = {
        {false, "CONNECT:10.0.0.5:5001", 1, "10.0.0.5", 5001},
        {false, "CONNECT:10.0.0.5:5001:subnet:192.168.1.0:255.255.255.0", 1, "10.0.0.5", 5001},
        {false, "CONNECT:10.0.0.5", -1},
        {false, "CONNECT:10.0.0.5:5001:SUBNET:192.168.1.0", -1},
        {false, "connect:10.0.0.5:5001", 0},
        {false, "CONNECT::10.0.0.5::5001", 1, "10.0.0.5", 5001},
        {false, "CONNECT:10.0.0.5/5001", 1, "10.0.0.5", 5001},
        {false, "CONNECT:10.0.0.5;5001", 1, "10.0.0.5", 5001},
        {false, "CONNECT:10.0.0.5:5001:NET:1:2", 1, "10.0.0.5", 5001},
        {false, "CONNECT:10.0.0.5:70001", 1, "10.0.0.5", 4465},
        {false, "CONNECT:localhost:5001", 1, "127.0.0.1", 5001},
        {false, "TO:10.0.0.5:5001", 0},
        {true, "TO:10.0.0.5:5001", 1, "10.0.0.5", 5001, false},
        {true, "TO:10.0.0.5", -1},
        {true, "BROADCAST:5001", 1, "255.255.255.255", 5001, true},
        {true, "BROADCAST:5001:SUBNET:192.168.1.0:255.255.255.0", 1, "255.255.255.255", 5001, true},
        {true, "BROADCAST:5001:6", -1},
        {true, "BROADCAST:", -1},
        {true, "broadcast:5001", 0},
        {true, "CONNECT:10.0.0.5:5001", 0},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CNetPort> port;
        if (c.udp)
            port = std::make_unique<UDPPort>();
        else
            port = std::make_unique<TCPPort>();
        // ASSERT ends the test at the first wrong answer, and the streamed settings string names
        // the failing row.
        ASSERT_EQ(port->IOControl(c.settings), c.result) << c.settings;
        if (c.result != 1)
            continue;
        EXPECT_EQ(port->PeerAddress(), Ip(c.peer)) << c.settings;
        EXPECT_EQ(port->PeerPort(), c.port) << c.settings;
        // Only a UDP port has the broadcast flag, hence the downcast from the CNetPort base.
        if (c.udp) {
            EXPECT_EQ(static_cast<UDPPort *>(port.get())->IsBroadcast(), c.broadcast) << c.settings;
        }
    }
}

TEST(Settings, SubnetPartIsLoggedWithThePortsPrefix) {
    dorntest::TempHome home("subnetlog");
    home.StartLog();
    TCPPort tcp;
    ASSERT_EQ(tcp.IOControl("CONNECT:10.0.0.5:5001"), 1);
    EXPECT_EQ(tcp.SourceAddress(), 0u);
    UDPPort udp;
    ASSERT_EQ(udp.IOControl("TO:10.0.0.5:5001:Subnet:300.1.1.0:255.255.255.0"), 1);
    EXPECT_EQ(udp.SourceAddress(), 0u);
    std::string log = home.Log();
    EXPECT_NE(
        log.find(
            "] [TCPPort::IOControl] Using default subnet settings (auto-config by winsock2 library).\r\n"),
        std::string::npos);
    EXPECT_NE(log.find("] [UDPPort::IOControl] Taleko subnet configuration: 255.255.255.255/255.255.255.0\r\n"
                       "Error in Taleko subnet configuration! Using default parameters.\r\n"),
              std::string::npos);
}

// The port name keeps its colon, and the parity is the first letter of its item in upper case
// ("odd" gives 'O'). Handshake is on only for a sixth item of exactly "H"; "h" or "HH" are taken
// but leave it off. Four items or seven are refused with -1, and a lowercase or non-COM prefix
// with 0.
TEST(Settings, SerialStringsTable) {
    struct Case {
        const char *settings;
        int result;
        const char *name = "";
        uint32_t baud = 0;
        char parity = 0;
        int dataBits = 0;
        int stopBits = 0;
        bool handshake = false;
    };
    const Case cases[] = {
        {"COM2:19200,e,8,2,H", 1, "COM2:", 19200, 'E', 8, 2, true},
        {"COM2:19200,e,8,2,h", 1, "COM2:", 19200, 'E', 8, 2, false},
        {"COM2:19200,e,8,2,HH", 1, "COM2:", 19200, 'E', 8, 2, false},
        {"COM1:9600,N,8,1", 1, "COM1:", 9600, 'N', 8, 1, false},
        {"COM3::9600,,odd,7,,1", 1, "COM3:", 9600, 'O', 7, 1, false},
        {"COM1:9600,N,8", -1},
        {"COM1:9600,N,8,1,H,X", -1},
        {"com1:9600,N,8,1", 0},
        {"CONNECT:1.2.3.4:5", 0},
    };
    for (const Case &c : cases) {
        CSerialPort port;
        ASSERT_EQ(port.IOControl(c.settings), c.result) << c.settings;
        if (c.result != 1)
            continue;
        EXPECT_EQ(port.PortName(), c.name) << c.settings;
        EXPECT_EQ(port.Baud(), c.baud) << c.settings;
        EXPECT_EQ(port.Parity(), c.parity) << c.settings;
        EXPECT_EQ(port.DataBits(), c.dataBits) << c.settings;
        EXPECT_EQ(port.StopBits(), c.stopBits) << c.settings;
        EXPECT_EQ(port.Handshake(), c.handshake) << c.settings;
    }
}

// EffectiveBaud passes the twelve listed rates unchanged and turns any other rate, zero included,
// into 9600.
TEST(Settings, BaudRatesOutsideTheListRunAt9600) {
    for (uint32_t baud :
         {600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u, 57600u, 115200u, 128000u, 256000u})
        EXPECT_EQ(CSerialPort::EffectiveBaud(baud), baud);
    for (uint32_t baud : {0u, 110u, 300u, 230400u, 9601u})
        EXPECT_EQ(CSerialPort::EffectiveBaud(baud), 9600u);
    CSerialPort port;
    // 110 is off the list, so LineTimeMs works at 9600. 1,039 × 10 = 10,390 bits take 1,082.3 ms,
    // which comes out as 1,083.
    ASSERT_EQ(port.IOControl("COM2:110,N,8,1"), 1);
    // A whole 1,024-byte block frame (1,039 bytes) at 9,600 baud, 10 bits a character.
    EXPECT_EQ(port.LineTimeMs(1039), 1083u);
    // Even parity and two stop bits give 1 start + 8 data + 1 parity + 2 stop = 12 bits. So 1,152
    // × 12 = 13,824 bits at 115,200 baud take exactly 120 ms.
    ASSERT_EQ(port.IOControl("COM2:115200,E,8,2"), 1);
    EXPECT_EQ(port.LineTimeMs(1152), 120u); // 12 bits a character
}

// Create takes the exact type text, case included, plus settings the chosen port accepts. It
// answers 0 for either failure and then leaves no port at all, even where an earlier Create had
// made one. Each successful Create replaces the port before it.
TEST(Connector, CreatesThePortNamedByTheExactType) {
    dorntest::TempHome home("connector");
    CConnector c;
    // With no port made yet, Open, ClosePort, ReadFrom and WriteTo all answer -1.
    EXPECT_EQ(c.Open(), -1);
    EXPECT_EQ(c.ClosePort(), -1);
    std::string sender;
    uint8_t buffer[16];
    EXPECT_EQ(c.ReadFrom(sender, buffer, sizeof buffer, nullptr), -1);
    EXPECT_EQ(c.WriteTo("", buffer, 1), -1);

    EXPECT_EQ(c.Create("LAN:TCP", "CONNECT:10.0.0.5:5001"), 1);
    EXPECT_NE(dynamic_cast<TCPPort *>(c.Port()), nullptr);
    EXPECT_EQ(c.Create("LAN:UDP", "BROADCAST:5001"), 1);
    EXPECT_NE(dynamic_cast<UDPPort *>(c.Port()), nullptr);
    EXPECT_EQ(c.Create("SERIAL", "COM1:9600,N,8,1"), 1);
    EXPECT_NE(dynamic_cast<CSerialPort *>(c.Port()), nullptr);
    // A closed port reads and writes -1.
    EXPECT_EQ(c.ReadFrom(sender, buffer, sizeof buffer, nullptr), -1);

    EXPECT_EQ(c.Create("lan:tcp", "CONNECT:10.0.0.5:5001"), 0);
    EXPECT_FALSE(c.HasPort());
    // BROADCAST is not a TCP string, so Create fails and drops the port.
    EXPECT_EQ(c.Create("LAN:TCP", "BROADCAST:5001"), 0);
    EXPECT_FALSE(c.HasPort());
    // The UDP port's -1 for a TO string without its port also comes out of Create as 0.
    EXPECT_EQ(c.Create("LAN:UDP", "TO:10.0.0.5"), 0);
    EXPECT_FALSE(c.HasPort());
    EXPECT_EQ(c.Create("LAN:UDP", "TO:10.0.0.5:1"), 1);
    // Close answers 1 and drops the port, leaving HasPort false.
    EXPECT_EQ(c.Close(), 1);
    EXPECT_FALSE(c.HasPort());
}

// The registry's LocalMachine "Serial" key maps a COM name to a device path: COM9 to the pseudo
// terminal's slave, COM8 to a file that is never made. Texts sent to the debug sink are collected
// so their count and wording can be checked.
TEST(SerialPort, OpensAPseudoTerminalNamedByItsComNumber) {
    dorntest::TempHome home("serial");
    std::vector<std::string> debug;
    SetDebugOutputSink([&](const std::string &text) { debug.push_back(text); });
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM9", name);
    registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM8", home.Path("absent").string());

    for (const char *settings :
         {"COM9:9600,N,8,1", "COM9:14400,E,7,2,H", "COM9:256000,M,8,1", "COM9:600,S,5,1"}) {
        CSerialPort port;
        ASSERT_EQ(port.IOControl(settings), 1);
        EXPECT_EQ(port.Open(), 1) << settings;
        // Opened exclusively: a second opener is turned away.
        CSerialPort second;
        second.IOControl("COM9:9600,N,8,1");
        EXPECT_EQ(second.Open(), 0) << settings;
        EXPECT_EQ(port.Close(), 1);
    }
    EXPECT_EQ(debug.size(), 4u);

    debug.clear();
    CSerialPort absent;
    ASSERT_EQ(absent.IOControl("COM8:9600,N,8,1"), 1);
    // COM8's path does not exist, so Open answers 0 with the open-failure text, naming the port
    // with its colon.
    EXPECT_EQ(absent.Open(), 0);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "[CSerialPort::Open] Ошибка открытия COM-порта! (COM8:)");

    debug.clear();
    CSerialPort badBits;
    // IOControl takes nine data bits; the failure comes only at Open, with the
    // initialization-failure text.
    ASSERT_EQ(badBits.IOControl("COM9:9600,N,9,1"), 1);
    EXPECT_EQ(badBits.Open(), 0);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "[CSerialPort::Open] Ошибка инициализации COM-порта. (COM9:)");
    // The sink's lambda holds debug by reference, so the sink is cleared before debug goes out of
    // scope.
    SetDebugOutputSink(nullptr);
    close(master);
    close(slave);
}
