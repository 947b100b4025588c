// The machine's table of local IPv4 interface addresses.
#pragma once

#include <cstdint>
#include <vector>

namespace dorn {

// Three parallel lists, each value an IPv4 address in network byte order: the interface address,
// its subnet (address AND mask) and its mask. Sorted by address; 0.0.0.0 and 127.0.0.1 left out.
struct LocalIPTable {
    std::vector<uint32_t> addresses;
    std::vector<uint32_t> subnets;
    std::vector<uint32_t> masks;

    void Add(uint32_t address, uint32_t mask);
};

// Fills the table from the host's interfaces (getifaddrs); the lists are emptied first and stay
// empty when the system cannot list its interfaces.
void GetLocalIPTable(std::vector<uint32_t> &addresses, std::vector<uint32_t> &subnets,
                     std::vector<uint32_t> &masks);
LocalIPTable GetLocalIPTable();

} // namespace dorn
