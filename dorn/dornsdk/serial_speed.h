// Line speeds that have no termios constant (14400, 128000, 256000 baud).
#pragma once

namespace dorn {

// Sets both speeds of the open line to baud through the kernel's arbitrary-rate interface;
// false when the driver refuses.
bool SetArbitrarySpeed(int fd, unsigned baud);

} // namespace dorn
