/*
 * CConnector owns at most one CPort, chosen by type name ("LAN:TCP", "LAN:UDP", "SERIAL") and
 * configured in Create. Every later call is forwarded to that port under the connector's own
 * recursive lock, and any exception becomes an error code. Open and ClosePort may cycle the same
 * port, while Close destroys it. With no port installed, most calls return -1, WaitForData returns
 * true and LineTimeMs returns 0.
 */
#include "cntptr.h"

namespace dorn {

CConnector::CConnector() = default;

CConnector::~CConnector() {
    Close();
}

// The old port is destroyed before the new one is built, so a failed Create leaves no port and
// returns 0. The new port starts with zero time-outs until SetTimeouts is called again.
int CConnector::Create(const std::string &type, const std::string &settings) {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        port_.reset();
    }
    return Install(MakePort(type, settings));
}

// IOControl must return exactly 1: "SERIAL" with "CONNECT:…" gets 0 (wrong prefix) and a wrong
// item count gets -1, and both give null. An unknown type or a thrown exception also gives null.
std::unique_ptr<CPort> CConnector::MakePort(const std::string &type, const std::string &settings) {
    try {
        std::unique_ptr<CPort> port;
        if (type == "LAN:TCP")
            port = std::make_unique<TCPPort>();
        else if (type == "LAN:UDP")
            port = std::make_unique<UDPPort>();
        else if (type == "SERIAL")
            port = std::make_unique<CSerialPort>();
        else
            return nullptr;
        if (port->IOControl(settings) != 1)
            return nullptr;
        return port;
    } catch (...) {
        return nullptr;
    }
}

int CConnector::Install(std::unique_ptr<CPort> port) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        port_ = std::move(port);
    } catch (...) {
    }
    return port_ ? 1 : 0;
}

int CConnector::Open() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        return port_ ? port_->Open() : -1;
    } catch (...) {
        return -1;
    }
}

int CConnector::ClosePort() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        return port_ ? port_->Close() : -1;
    } catch (...) {
        return -1;
    }
}

// Unlike ClosePort, this frees the port itself; later calls return -1 until the next Create.
int CConnector::Close() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        port_.reset();
    } catch (...) {
    }
    return 1;
}

int CConnector::ReadFrom(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        return port_ ? port_->ReadFrom(sender, buffer, capacity, test) : -1;
    } catch (...) {
        return -1;
    }
}

int CConnector::WriteTo(const std::string &destination, const uint8_t *bytes, std::size_t count) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        return port_ ? port_->WriteTo(destination, bytes, count) : -1;
    } catch (...) {
        return -1;
    }
}

void CConnector::SetTimeouts(uint32_t readInterval, uint32_t readTotal, uint32_t writeTotal) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (port_)
        port_->SetTimeouts(readInterval, readTotal, writeTotal);
}

bool CConnector::WaitForData(int timeoutMs) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        // With no port this reports that data may be there, so the caller goes on to a read, which
        // returns -1.
        return port_ ? port_->WaitForData(timeoutMs) : true;
    } catch (...) {
        return true;
    }
}

int CConnector::WaitAndRead(std::string &sender, uint8_t *buffer, std::size_t capacity, FrameTest test,
                            int timeoutMs) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        return port_ ? port_->WaitAndRead(sender, buffer, capacity, test, timeoutMs) : -1;
    } catch (...) {
        return -1;
    }
}

void CConnector::DiscardInput() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        if (port_)
            port_->DiscardInput();
    } catch (...) {
    }
}

unsigned CConnector::LineTimeMs(std::size_t count) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return port_ ? port_->LineTimeMs(count) : 0;
}

bool CConnector::HasPort() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return port_ != nullptr;
}

} // namespace dorn
