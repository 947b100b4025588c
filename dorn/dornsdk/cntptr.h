// The connector: owns at most one port, made from a link type ("LAN:TCP", "LAN:UDP", "SERIAL") and
// a settings string, and guards every operation with its own recursive lock (taken before the
// port's). No call throws: a failure inside a port call gives -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "cntport.h"

namespace dorn {

class CConnector {
public:
    CConnector();
    ~CConnector();
    CConnector(const CConnector &) = delete;
    CConnector &operator=(const CConnector &) = delete;

    // 1 created (configured, not opened), 0 unknown type or settings not accepted (no port then).
    int Create(const std::string &type, const std::string &settings);
    // The configured port that Create would make, or null; takes no lock and opens nothing.
    static std::unique_ptr<CPort> MakePort(const std::string &type, const std::string &settings);
    // Replaces the port (closing the old link) with one made by MakePort; 1, or 0 for null.
    int Install(std::unique_ptr<CPort> port);
    // The port's Open (1 or 0); -1 without a port.
    int Open();
    // Closes the link, keeps the port (1); -1 without a port.
    int ClosePort();
    // Deletes the port, closing its link; 1.
    int Close();
    int ReadFrom(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test);
    int WriteTo(const std::string &destination, const uint8_t *bytes, std::size_t count);
    // Reach a serial line when it is next opened; nothing without a port.
    void SetTimeouts(uint32_t readInterval, uint32_t readTotal, uint32_t writeTotal);

    // Waits up to timeoutMs for data (true when some may be there; also without a port).
    bool WaitForData(int timeoutMs);
    // WaitForData and ReadFrom in one (0 when nothing came in time; -1 without a port).
    int WaitAndRead(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test,
                    int timeoutMs);
    // Drops input received but not yet read.
    void DiscardInput();
    // Time the line needs for count bytes (0 for network links and without a port).
    unsigned LineTimeMs(std::size_t count);
    bool HasPort();

    // For tests and diagnostics: the port, under no lock (valid until Close or Create).
    CPort *Port() { return port_.get(); }

private:
    std::recursive_mutex lock_;
    std::unique_ptr<CPort> port_;
};

} // namespace dorn
