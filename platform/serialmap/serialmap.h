// Serial ports by number ("COM" + n), as the rest of the system names them.
//
// The machine hive's section [Serial] maps numbers to devices (COM3=/dev/ttyUSB0). A number without
// an entry is a fixed device: COM1..COM32 are /dev/ttyS0..ttyS31, COM33..COM64 /dev/ttyUSB0..31 and
// COM65..COM96 /dev/ttyACM0..31.
#pragma once

#include <string>
#include <vector>

namespace serialmap {

// The device path of port n (n >= 1); empty for n < 1 or beyond the fixed ranges without an entry.
std::string DevicePath(int n);

// The ports of the machine, "COM" + n, by number: the mapped entries plus the ttyS/ttyUSB/ttyACM
// devices that really exist (their folders under sysClassTty with a device link; for ttyS a port
// whose hardware type is not 0). A device reached through a mapped number is listed once.
std::vector<std::string> ListPorts(const std::string &sysClassTty = "/sys/class/tty");

} // namespace serialmap
