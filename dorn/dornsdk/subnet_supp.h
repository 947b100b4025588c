// Choice of the local interface (source address) of a TCP or UDP port.
//
// A subnet is named either by the port's settings string ("SUBNET" items) or by the machine
// registry's [SOFTWARE/Taleko/Network/Common] Subnet and Mask. The local interface whose subnet and
// mask equal the given ones is chosen; mask 255.255.255.255 (or a mask that is no address) selects
// the interface whose own address is the given one. Every choice appends its reasoning, with the
// machine's address table, to a log text. Addresses are IPv4 in network byte order; 0 = none.
#pragma once

#include <cstdint>
#include <string>

#include "../classes/lan_multihomed.h"

namespace dorn {

enum class RegistryRoot { LocalMachine, CurrentUser };

// 1 chosen (address in out), -1 not. The table is the machine's unless one is given.
int SelectLocalIP(uint32_t &out, const std::string &subnet, const std::string &mask, std::string &log,
                  const LocalIPTable *table = nullptr);

// The chosen address, or 0 when none was chosen.
uint32_t SubnetToLocalIP(const std::string &subnet, const std::string &mask, std::string &log,
                         const LocalIPTable *table = nullptr);

// 1 chosen, 0 the registry names no subnet, -1 the registry's subnet fits no interface or is invalid.
int ReadRegistrySubnet(uint32_t &out, std::string &log, const LocalIPTable *table = nullptr);

// 1 when the port has a source address (already set, or now from the registry), else 0. Writes the
// registry's log text as one entry when it reads the registry.
int ApplyRegistrySubnet(uint32_t &source, const LocalIPTable *table = nullptr);

// The text of a registry value, or an empty text (missing, or 1024 bytes or more with its NUL).
std::string RegReadString(RegistryRoot root, const std::string &keyPath, const std::string &name);

// Dotted text of an address in network byte order.
std::string DottedAddress(uint32_t address);

} // namespace dorn
