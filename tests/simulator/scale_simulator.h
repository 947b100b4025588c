// A scale on the far side of the wire, for tests and benchmarks.
//
// The simulator plays the scale's side of the framed protocol (magic F8 55 CE, u16 length,
// command, payload, u16 CRC) over TCP, UDP or a pseudo-terminal, on a thread of its own. It has its
// own frame codec and CRC and shares no code with the library it talks to, so a fault cannot hide
// in both.
//
// What it answers:
//   0x00 poll            -> 0x01 identification (26 bytes, settable)
//   0x80 status          -> 0x40 u32 file mask
//   0x81 reset (u32)     -> 0x41 u32 file mask after clearing the reset bits; the files of the reset
//                           bits (bit n - 1: type n) are no longer served
//   0x82 file block      -> 0x42 accepted (echoes type, block count, block number); blocks of one
//                           file are collected, and the file is kept when its last block arrives
//   0x85 block request   -> 0x45 block of a served file, or 0x46 when it has no such file/block
//   a frame with a bad CRC -> 0xF0 (NACK); unknown commands are ignored.
// Faults are queued on cue (AddFault) and applied to the next matching requests.
//
// Use: construct with Options, Start() (returns once the socket is bound or the pseudo-terminal
// made, so Port()/PtyPath() are ready), talk to it, Stop() or destroy it. Every method may be
// called from any thread while it runs. TCP accepts any number of connections, one after another
// or at once; UDP answers every datagram to its sender (bind "0.0.0.0" inside a test's own network
// namespace to hear broadcasts). A pseudo-terminal is reached by mapping a COM number to PtyPath()
// in the machine registry's [Serial] section; lineBaud paces the answers like a real line.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace scalesim {

enum class Transport { Tcp, Udp, Pty };

enum class FaultKind {
    Silent,       // no answer at all (a lost request or answer)
    Delay,        // the answer comes delayMs late
    Corrupt,      // the answer's CRC is wrong
    Nack,         // 0xF0 in place of the answer
    Refuse,       // file block refused with 0x43 (block requests: 0x46)
    WrongCommand, // a status answer (0x40) in place of the answer
    Disconnect,   // TCP: the connection is dropped instead of answering (others: silent)
    SlowBytes,    // the answer goes byte by byte, byteDelayUs apart
    Split,        // the answer goes in two pieces, delayMs apart
    Duplicate,    // the answer goes twice in one write
    Garbage,      // noise bytes before the answer, in the same write
    Short,        // the answer's payload is cut short (length and CRC consistent)
    StaleFirst,   // an answer for the previous block goes first, in the same write
    LongBlock,    // a block answer that declares and carries 1,500 data bytes
    ShortBlock,   // a block answer short of its block's last 28 bytes (one totals record), DataLen saying
                  // so; the next block starts where it would have anyway
    ChangedNums,  // a block answer that states one block more than the file has
    Truncated,    // only the first half of the answer is ever sent
    OtherType,    // a file block answer names another file type (the requested one + 1)
    StaleRefusal, // block requests: a refusal (0x46) of the previous block goes first, in the same write
};

struct Fault {
    FaultKind kind = FaultKind::Silent;
    int command = -1; // request command it applies to; -1 any
    int block = -1;   // for file blocks and block requests: the block number; -1 any
    int times = 1;    // how many matching requests it spoils
    unsigned delayMs = 0;
    unsigned byteDelayUs = 0;
};

struct Options {
    Transport transport = Transport::Tcp;
    std::string bindAddress = "127.0.0.1"; // TCP and UDP
    uint16_t port = 0;                     // 0: any free port (see Port())
    uint32_t fileMask = 0x7F;
    std::array<uint8_t, 26> identification{};
    unsigned lineBaud = 0;        // pty: pace answers as a line of this speed (0: at once)
    std::string receiveDirectory; // when set, complete received files are also written here
};

struct Request {
    uint8_t command = 0;
    uint8_t fileType = 0;
    uint16_t nums = 0;
    uint16_t curNum = 0;
    uint16_t dataLen = 0;
    bool crcOk = true;
};

// File names of the scale's file types (1 products.dat .. 7 summary.dat); others "file<n>.dat".
std::string FileName(uint8_t type);

class ScaleSimulator {
public:
    explicit ScaleSimulator(Options options = {});
    ~ScaleSimulator();
    ScaleSimulator(const ScaleSimulator &) = delete;
    ScaleSimulator &operator=(const ScaleSimulator &) = delete;

    // Binds (or makes the pseudo-terminal) and starts the thread; false with a reason on failure.
    bool Start(std::string *error = nullptr);
    void Stop();

    uint16_t Port() const { return port_; }          // TCP, UDP: the bound port
    std::string PtyPath() const { return ptyPath_; } // Pty: the device the library opens

    void AddFault(const Fault &fault);
    void ClearFaults();

    void ServeFile(uint8_t type, std::vector<uint8_t> bytes);
    // A scale that states a file of `blocks` full blocks (Nums) and answers every one of them, each
    // block's 1,024 bytes taken from `pattern` over and over (the file is never held whole): a lying
    // or huge file, e.g. 65,534 blocks of sound totals records. Replaces a file served of that type.
    void ServeRepeatedFile(uint8_t type, std::vector<uint8_t> pattern, uint16_t blocks);
    // The scale no longer holds a file of that type (block requests are refused).
    void StopServing(uint8_t type);
    // Serves every known file name found in the folder; with `exactly`, a type whose file the folder
    // lacks is no longer served.
    void ServeDirectory(const std::string &folder, bool exactly = false);
    // A file whose last block has arrived (the latest one of that type).
    std::optional<std::vector<uint8_t>> ReceivedFile(uint8_t type) const;
    std::size_t ReceivedFileCount(uint8_t type) const;

    void SetFileMask(uint32_t mask);
    uint32_t FileMask() const;
    std::vector<uint32_t> ResetMasks() const;

    std::vector<Request> Requests() const;
    std::size_t RequestCount(uint8_t command) const;
    void ClearRequests();
    // Waits until at least n requests of the command have come (readiness, not a sleep).
    bool WaitForRequests(uint8_t command, std::size_t n, int timeoutMs) const;
    std::size_t Connections() const;

    // The simulator's own codec (also for tests that build raw frames).
    static uint16_t Crc(const uint8_t *bytes, std::size_t count);
    // The same CRC by its definition: the remainder of the message, bit by bit, divided by
    // x^16+x^12+x^5+1 (Crc takes a byte at a time, with a table made from this).
    static uint16_t CrcByBits(const uint8_t *bytes, std::size_t count);
    static std::vector<uint8_t> Frame(uint8_t command, const std::vector<uint8_t> &payload);

private:
    struct Client {
        int fd = -1;
        std::vector<uint8_t> in;
    };

    void Run();
    void HandleStream(Client &client, bool &drop);
    // Builds what to write for one request (empty: nothing); sets drop for a dropped connection.
    std::vector<uint8_t> Answer(const std::vector<uint8_t> &frame, bool &drop, unsigned &byteDelayUs,
                                unsigned &splitDelayMs);
    void Send(int fd, const std::vector<uint8_t> &bytes, unsigned byteDelayUs, unsigned splitDelayMs,
              const void *to = nullptr, unsigned toLength = 0);
    std::optional<Fault> TakeFault(uint8_t command, int block);

    Options options_;
    uint16_t port_ = 0;
    std::string ptyPath_;
    int listenFd_ = -1;
    int udpFd_ = -1;
    int ptyMaster_ = -1;
    int ptySlave_ = -1;
    int wake_[2] = {-1, -1};
    std::vector<Client> clients_;
    std::thread thread_;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<Fault> faults_;
    std::map<uint8_t, std::vector<uint8_t>> served_;
    struct RepeatedFile {
        std::vector<uint8_t> pattern;
        uint16_t blocks = 0;
    };
    std::map<uint8_t, RepeatedFile> repeated_;
    std::map<uint8_t, std::vector<uint8_t>> incoming_;
    std::map<uint8_t, std::vector<uint8_t>> received_;
    std::map<uint8_t, std::size_t> receivedCount_;
    std::vector<uint32_t> resets_;
    std::vector<Request> requests_;
    uint32_t fileMask_ = 0;
    std::size_t connections_ = 0;
    uint16_t lastBlock_ = 0;
};

} // namespace scalesim
