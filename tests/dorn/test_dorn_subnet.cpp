// Choice of the local interface from a subnet, in the settings string or in the registry.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "dorn_test_util.h"
#include "registry/registry.h"
#include "subnet_supp.h"

using namespace dorn;

namespace {

// Network byte order, the form in which LocalIPTable holds addresses and SelectLocalIP writes its
// choice.
uint32_t Ip(const char *text) {
    return inet_addr(text);
}

// Add takes each row's address and mask, both as inet_addr gives them.
LocalIPTable Table(std::initializer_list<std::pair<const char *, const char *>> rows) {
    LocalIPTable t;
    for (auto [address, mask] : rows)
        t.Add(Ip(address), Ip(mask));
    return t;
}

// The key under LocalMachine whose Subnet and Mask values the registry functions read.
const char *kKey = "SOFTWARE\\Taleko\\Network\\Common";

} // namespace

TEST(Subnet, SelectionTable) {
    LocalIPTable machine = Table({{"10.0.0.7", "255.0.0.0"},
                                  {"192.168.1.17", "255.255.255.0"},
                                  {"192.168.1.30", "255.255.255.0"},
                                  {"192.168.5.9", "255.255.0.0"}});
    struct Case {
        const char *subnet;
        const char *mask;
        int result;
        const char *chosen;
    };
    const Case cases[] = {
        {"192.168.1.0", "255.255.255.0", 1, "192.168.1.17"}, // the first of two on the subnet
        {"192.168.1.5", "255.255.255.0", -1, nullptr},       // a host address is no subnet
        {"192.168.5.0", "255.255.255.0", -1, nullptr},       // the interface's mask differs
        {"192.168.0.0", "255.255.0.0", 1, "192.168.5.9"},
        {"10.0.0.7", "255.255.255.255", 1, "10.0.0.7"}, // static local address
        {"10.0.0.8", "255.255.255.255", -1, nullptr},
        {"10.0.0.7", "no mask", 1, "10.0.0.7"}, // a mask that is no address: static
        {"not an address", "255.255.255.0", -1, nullptr},
    };
    for (const Case &c : cases) {
        uint32_t out = 0;
        std::string log;
        // SelectLocalIP answers 1 with the chosen address in out, or -1. SubnetToLocalIP gives the
        // same choice as its value, with 0 for any failure. The log string only grows across rows
        // and is not checked here.
        EXPECT_EQ(SelectLocalIP(out, c.subnet, c.mask, log, &machine), c.result) << c.subnet << "/" << c.mask;
        if (c.result == 1) {
            EXPECT_EQ(out, Ip(c.chosen)) << c.subnet;
        }
        EXPECT_EQ(SubnetToLocalIP(c.subnet, c.mask, log, &machine), c.result == 1 ? Ip(c.chosen) : 0u);
    }
}

// Each log line ends in CRLF. The configuration comes first, then the machine table row by row
// with each interface's subnet and mask, then the choice.
TEST(Subnet, LogShowsTheConfigurationTheTableAndTheChoice) {
    LocalIPTable machine = Table({{"192.168.1.17", "255.255.255.0"}});
    uint32_t out = 0;
    std::string log;
    ASSERT_EQ(SelectLocalIP(out, "192.168.1.0", "255.255.255.0", log, &machine), 1);
    EXPECT_EQ(log, "Taleko subnet configuration: 192.168.1.0/255.255.255.0\r\n"
                   "System network settings:\r\n"
                   "\tLocal IP: 192.168.1.17  \t(192.168.1.0/255.255.255.0)\r\n"
                   "Local IP selected (source IP address): 192.168.1.17\r\n");
    log.clear();
    // A static address absent from the table fails after the table is listed, and the
    // configuration line is marked as static.
    EXPECT_EQ(SelectLocalIP(out, "10.0.0.7", "255.255.255.255", log, &machine), -1);
    EXPECT_EQ(
        log,
        "Taleko subnet configuration: 10.0.0.7/255.255.255.255 (static local IP)\r\n"
        "System network settings:\r\n"
        "\tLocal IP: 192.168.1.17  \t(192.168.1.0/255.255.255.0)\r\n"
        "Subnet selection error: Can't assign local IP with selected subnet! Using default parameters.\r\n");
    log.clear();
    EXPECT_EQ(SelectLocalIP(out, "x", "255.255.255.0", log, &machine), -1);
    EXPECT_EQ(log, "Taleko subnet configuration: 255.255.255.255/255.255.255.0\r\n"
                   "Error in Taleko subnet configuration! Using default parameters.\r\n");
}

// ApplyRegistrySubnet reads the registry only while source is 0. With no values it logs the
// auto-config line, answers 0 and leaves source at 0. With a subnet that fits, it answers 1 and
// sets source to the chosen interface.
TEST(Subnet, RegistryValuesChooseWhenThePortHasNoSource) {
    dorntest::TempHome home("regsubnet");
    home.StartLog();
    LocalIPTable machine = Table({{"192.168.1.17", "255.255.255.0"}});

    uint32_t source = 0;
    EXPECT_EQ(ApplyRegistrySubnet(source, &machine), 0);
    EXPECT_EQ(source, 0u);
    EXPECT_NE(home.Log().find("] Registry subnet settings: auto-config by winsock2 library\r\n"),
              std::string::npos);

    registry::WriteString(registry::Hive::LocalMachine, kKey, "Subnet", "192.168.1.0");
    registry::WriteString(registry::Hive::LocalMachine, kKey, "Mask", "255.255.255.0");
    EXPECT_EQ(ApplyRegistrySubnet(source, &machine), 1);
    EXPECT_EQ(source, Ip("192.168.1.17"));
    EXPECT_NE(home.Log().find(
                  "Registry subnet settings: 192.168.1.0/255.255.255.0\r\nTaleko subnet configuration: "),
              std::string::npos);

    // A source already set is kept; nothing is read or logged.
    std::string before = home.Log();
    source = Ip("10.1.1.1");
    EXPECT_EQ(ApplyRegistrySubnet(source, &machine), 1);
    EXPECT_EQ(source, Ip("10.1.1.1"));
    EXPECT_EQ(home.Log(), before);

    // Only the mask: the registry names no subnet.
    registry::WriteString(registry::Hive::LocalMachine, kKey, "Subnet", "");
    uint32_t out = 0;
    std::string log;
    // ReadRegistrySubnet answers 0 when Subnet is empty even though Mask is set, and -1 when the
    // subnet fits no interface.
    EXPECT_EQ(ReadRegistrySubnet(out, log, &machine), 0);
    // A subnet that fits nothing.
    registry::WriteString(registry::Hive::LocalMachine, kKey, "Subnet", "10.9.9.0");
    EXPECT_EQ(ReadRegistrySubnet(out, log, &machine), -1);
}

// RegReadString keeps texts of up to 1,023 characters. One of 1,024 comes back empty, as does a
// missing value or a missing key.
TEST(Subnet, RegistryTextsOfAKilobyteOrMoreCountAsEmpty) {
    dorntest::TempHome home("regread");
    registry::WriteString(registry::Hive::LocalMachine, kKey, "Subnet", std::string(1023, '1'));
    EXPECT_EQ(RegReadString(RegistryRoot::LocalMachine, kKey, "Subnet").size(), 1023u);
    registry::WriteString(registry::Hive::LocalMachine, kKey, "Subnet", std::string(1024, '1'));
    EXPECT_EQ(RegReadString(RegistryRoot::LocalMachine, kKey, "Subnet"), "");
    EXPECT_EQ(RegReadString(RegistryRoot::LocalMachine, kKey, "Missing"), "");
    EXPECT_EQ(RegReadString(RegistryRoot::LocalMachine, "SOFTWARE\\Nowhere", "Subnet"), "");
}

// This runs against the real machine's interfaces. The three vectors run in parallel, each subnet
// is its address ANDed with its mask, and loopback and zero addresses are left out.
TEST(Subnet, MachineTableLeavesOutLoopbackAndIsSorted) {
    LocalIPTable t = GetLocalIPTable();
    ASSERT_EQ(t.addresses.size(), t.subnets.size());
    ASSERT_EQ(t.addresses.size(), t.masks.size());
    for (std::size_t i = 0; i < t.addresses.size(); ++i) {
        EXPECT_NE(t.addresses[i], Ip("127.0.0.1"));
        EXPECT_NE(t.addresses[i], 0u);
        EXPECT_EQ(t.subnets[i], t.addresses[i] & t.masks[i]);
        if (i) {
            // Addresses are held in network byte order, so ntohl turns them into numbers that
            // order as the dotted form does before they are compared.
            EXPECT_LE(ntohl(t.addresses[i - 1]), ntohl(t.addresses[i]));
        }
    }
}
