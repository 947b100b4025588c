// The machine's printable ports: the serial and parallel ports that a device on a line may use.
//
// The port source stands in for a print spooler's port list: serial ports of the serial-port map
// as "COMn:", printer devices (/dev/lpN, then /dev/usb/lpN) as "LPTn:". Tests replace the source.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dorn {

using PortSource = std::function<std::vector<std::string>()>;

// The machine's port list in the system's order (what EnumPrintablePorts filters).
std::vector<std::string> SystemPortList(const std::string &devRoot = "/dev",
                                        const std::string &sysClassTty = "/sys/class/tty");

// Replaces the port source (an empty function restores the machine's own list).
void SetPortSource(PortSource source);

// The sort order: the first three bytes, then the shorter name, then byte by byte.
int PortNameCompare(const std::string &a, const std::string &b);

// Lists the kept names packed into the library's block; see EnumPrintablePorts.
int32_t EnumPrintablePorts(char ***ports);

} // namespace dorn
