/*
 * Builds a table of the host's IPv4 interface addresses. For each one it stores the address, the
 * subnet (address AND mask) and the mask, all in network byte order and at the same index across
 * the three lists. GetLocalIPTable reads the addresses with getifaddrs, drops unusable ones, sorts
 * the rest and fills the lists. The struct-returning overload fills a fresh LocalIPTable through
 * the vector overload.
 */
#include "lan_multihomed.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <numeric>
#include <sys/socket.h>

namespace dorn {

void LocalIPTable::Add(uint32_t address, uint32_t mask) {
    addresses.push_back(address);
    subnets.push_back(address & mask);
    masks.push_back(mask);
}

void GetLocalIPTable(std::vector<uint32_t> &addresses, std::vector<uint32_t> &subnets,
                     std::vector<uint32_t> &masks) {
    // The lists are emptied before the call, so a failing getifaddrs leaves them empty rather than
    // holding stale rows.
    addresses.clear();
    subnets.clear();
    masks.clear();
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return;
    std::vector<std::pair<uint32_t, uint32_t>> rows; // (address, mask), network byte order
    for (ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        uint32_t address = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr.s_addr;
        // An interface without a netmask gets mask 0, which also makes its subnet 0.
        uint32_t mask = entry->ifa_netmask
                            ? reinterpret_cast<const sockaddr_in *>(entry->ifa_netmask)->sin_addr.s_addr
                            : 0;
        if (address == htonl(INADDR_ANY) || address == htonl(INADDR_LOOPBACK))
            continue;
        rows.emplace_back(address, mask);
    }
    freeifaddrs(list);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return ntohl(a.first) < ntohl(b.first); });
    for (const auto &[address, mask] : rows) {
        addresses.push_back(address);
        subnets.push_back(address & mask);
        masks.push_back(mask);
    }
}

LocalIPTable GetLocalIPTable() {
    LocalIPTable table;
    GetLocalIPTable(table.addresses, table.subnets, table.masks);
    return table;
}

} // namespace dorn
