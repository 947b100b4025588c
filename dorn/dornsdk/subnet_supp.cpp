/*
 * Chooses a port's source address from a subnet and mask given as dotted text, or read from the
 * registry. SelectLocalIP parses both, logs them with the machine's address table, and takes the
 * first interface that matches. SubnetToLocalIP and ReadRegistrySubnet build on it.
 * ApplyRegistrySubnet consults the registry only for a port that has no source address yet, and
 * writes the collected log text.
 */
#include "subnet_supp.h"

#include <arpa/inet.h>

#include "log.h"
#include "registry/registry.h"

namespace dorn {

namespace {

constexpr const char *kNetworkKey = "SOFTWARE\\Taleko\\Network\\Common";
constexpr uint32_t kNone = 0xFFFFFFFFu; // what the dotted-address parser gives for "no address"

} // namespace

std::string DottedAddress(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

int SelectLocalIP(uint32_t &out, const std::string &subnetText, const std::string &maskText, std::string &log,
                  const LocalIPTable *given) {
    uint32_t subnet = inet_addr(subnetText.c_str());
    uint32_t mask = inet_addr(maskText.c_str());
    bool staticMode = mask == kNone;
    log += "Taleko subnet configuration: " + DottedAddress(subnet) + "/" + DottedAddress(mask);
    if (staticMode)
        log += " (static local IP)";
    log += "\r\n";
    if (subnet == kNone) {
        log += "Error in Taleko subnet configuration! Using default parameters.\r\n";
        return -1;
    }
    LocalIPTable own;
    // The machine's table is read only when none is given, into a local that lives until this
    // function returns.
    if (!given) {
        own = GetLocalIPTable();
        given = &own;
    }
    const LocalIPTable &table = *given;
    log += "System network settings:\r\n";
    for (std::size_t i = 0; i < table.addresses.size(); ++i) {
        log += "\tLocal IP: " + DottedAddress(table.addresses[i]) + "  \t(" +
               DottedAddress(table.subnets[i]) + "/" + DottedAddress(table.masks[i]) + ")\r\n";
    }
    for (std::size_t i = 0; i < table.addresses.size(); ++i) {
        // In static mode the interface's own address must equal the subnet text. Otherwise both
        // its subnet and its mask must be equal. The first match in table order wins.
        bool fits =
            staticMode ? table.addresses[i] == subnet : table.subnets[i] == subnet && table.masks[i] == mask;
        if (fits) {
            out = table.addresses[i];
            log += "Local IP selected (source IP address): " + DottedAddress(out) + "\r\n";
            return 1;
        }
    }
    log +=
        "Subnet selection error: Can't assign local IP with selected subnet! Using default parameters.\r\n";
    return -1;
}

uint32_t SubnetToLocalIP(const std::string &subnet, const std::string &mask, std::string &log,
                         const LocalIPTable *table) {
    uint32_t address = 0;
    // A result of -1 leaves address at 0, which is returned as "none".
    return SelectLocalIP(address, subnet, mask, log, table) == 1 ? address : 0;
}

int ReadRegistrySubnet(uint32_t &out, std::string &log, const LocalIPTable *table) {
    // The log is replaced here, not appended to.
    log = "Registry subnet settings: ";
    std::string subnet = RegReadString(RegistryRoot::LocalMachine, kNetworkKey, "Subnet");
    std::string mask = RegReadString(RegistryRoot::LocalMachine, kNetworkKey, "Mask");
    // Both values are needed. If either one is missing or too long, the result is 0 ("no subnet
    // named").
    if (!subnet.empty() && !mask.empty()) {
        log += subnet + "/" + mask + "\r\n";
        return SelectLocalIP(out, subnet, mask, log, table);
    }
    log += "auto-config by winsock2 library\r\n";
    return 0;
}

int ApplyRegistrySubnet(uint32_t &source, const LocalIPTable *table) {
    // A source already set is kept: the registry is not read and nothing is logged.
    if (source != 0)
        return 1;
    std::string log;
    uint32_t chosen = 0;
    int result = ReadRegistrySubnet(chosen, log, table);
    // The log is written for every outcome, 0 and -1 included.
    LogWrite(log);
    if (result == 1) {
        source = chosen;
        return 1;
    }
    return 0;
}

std::string RegReadString(RegistryRoot root, const std::string &keyPath, const std::string &name) {
    // Any root other than LocalMachine maps to the current user's hive.
    auto hive =
        root == RegistryRoot::LocalMachine ? registry::Hive::LocalMachine : registry::Hive::CurrentUser;
    auto value = registry::ReadString(hive, keyPath, name);
    // The value and its terminating NUL must fit a 1,024-byte buffer.
    if (!value || value->size() + 1 > 1024)
        return {};
    // A text stops at its first NUL.
    return std::string(value->c_str());
}

} // namespace dorn
