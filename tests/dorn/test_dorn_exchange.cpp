// The four exchanges against the scale simulator over TCP, UDP and a pseudo-terminal, with the
// simulator misbehaving on cue.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cntptr.h"
#include "dorn_test_util.h"
#include "log.h"
#include "protocol.h"
#include "registry/registry.h"
#include "scale_simulator.h"

using namespace dorn;
using scalesim::Fault;
using scalesim::FaultKind;
using scalesim::Transport;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

// Short windows keep the suite fast; the scales' own timing is the default of ProtocolTiming.
constexpr ProtocolTiming kFast{5, 150, 20};

// Deterministic test data. For seed 1 the first bytes are 7, 38 and 69. The i / 251 term shifts
// the sequence, so it does not repeat every 256 bytes.
Bytes Pattern(std::size_t size, unsigned seed = 1) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>((i * 31 + seed * 7 + i / 251) & 0xFF);
    return b;
}

// Milliseconds on the steady clock since start, used for the time bounds on exchanges.
long MsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The block loop of a file transfer, as the device's workers run it.
int SendFile(CProtocol &protocol, uint8_t type, const Bytes &file) {
    // The block count rounds up. 2049 bytes give (2049 + 1023) / 1024 = 3 blocks of 1024, 1024 and
    // 1 bytes. An empty file sends nothing and returns 0.
    uint16_t nums = static_cast<uint16_t>((file.size() + 1023) / 1024);
    for (uint16_t k = 1; k <= nums; ++k) {
        std::size_t from = (k - 1u) * 1024u;
        FileBlockHeader h{type, nums, k,
                          static_cast<uint16_t>(std::min<std::size_t>(1024, file.size() - from))};
        int accepted = 0;
        FileBlockRef answer;
        // A failed exchange and a refused block both end the transfer with -4.
        if (protocol.CmdTCPDFile(&h, file.data() + from, &accepted, &answer) != 1)
            return -4;
        if (!accepted)
            return -4;
        EXPECT_EQ(answer.CurNum, k);
    }
    return 0;
}

int FetchFile(CProtocol &protocol, uint8_t type, Bytes &file) {
    file.clear();
    // Starts at 1 so the first request is made; the real count comes from the first answer's Nums.
    uint16_t nums = 1;
    for (uint16_t k = 1; k <= nums; ++k) {
        FileBlockRef request{type, 0, k};
        FileBlockHeader header;
        uint8_t data[kMaxBlockData];
        int error = 0;
        if (protocol.CmdTCPRFile(&request, &error, &header, data) != 1)
            return -4;
        // An error answer from the scale ends the fetch with -7, which is distinct from the -4 of
        // a failed exchange.
        if (error)
            return -7;
        if (k == 1)
            nums = header.Nums;
        // DataLen is clamped to kMaxBlockData, so a header claiming more never copies beyond what
        // data holds.
        file.insert(file.end(), data, data + std::min<std::size_t>(header.DataLen, kMaxBlockData));
    }
    return 0;
}

class Link {
public:
    // Starts the simulator with file mask 0x5A on the chosen transport and points a connector at
    // it. Failures are not thrown: they are left in created and opened for the caller to assert.
    Link(Transport transport, dorntest::TempHome &home, unsigned baud = 115200, unsigned lineBaud = 0) {
        scalesim::Options options;
        options.transport = transport;
        options.fileMask = 0x5A;
        options.lineBaud = lineBaud;
        sim = std::make_unique<scalesim::ScaleSimulator>(options);
        std::string error;
        EXPECT_TRUE(sim->Start(&error)) << error;
        std::string port = std::to_string(sim->Port());
        switch (transport) {
        case Transport::Tcp:
            created = connector.Create("LAN:TCP", "CONNECT:127.0.0.1:" + port);
            break;
        case Transport::Udp:
            created = connector.Create("LAN:UDP", "TO:127.0.0.1:" + port);
            break;
        case Transport::Pty:
            // For serial, the port name COM9 is mapped to the simulator's pseudo-terminal in the
            // registry before the connector is created with that name.
            registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM9", sim->PtyPath());
            created = connector.Create("SERIAL", "COM9:" + std::to_string(baud) + ",N,8,1");
            break;
        }
        (void)home;
        connector.SetTimeouts(10, 500, 500);
        opened = connector.Open();
    }

    std::unique_ptr<scalesim::ScaleSimulator> sim;
    CConnector connector;
    int created = 0;
    int opened = 0;
};

class Exchange : public ::testing::TestWithParam<Transport> {
protected:
    // The log starts before the link exists, so opening the link is logged. TearDown later
    // destroys the link before the home it logs into.
    void SetUp() override {
        home_ = std::make_unique<dorntest::TempHome>("exchange");
        home_->StartLog();
        link_ = std::make_unique<Link>(GetParam(), *home_);
        ASSERT_EQ(link_->created, 1);
        ASSERT_EQ(link_->opened, 1);
    }
    void TearDown() override {
        link_.reset();
        home_.reset();
    }
    scalesim::ScaleSimulator &Sim() { return *link_->sim; }
    // Each test builds its own CProtocol over the fixture's connector, using the short kFast
    // timing unless another is passed.
    CProtocol Protocol(ProtocolTiming timing = kFast) { return CProtocol(&link_->connector, timing); }
    std::string Log() { return home_->Log(); }

    std::unique_ptr<dorntest::TempHome> home_;
    std::unique_ptr<Link> link_;
};

// Gives each parameter a readable suffix in the test names.
std::string Name(const ::testing::TestParamInfo<Transport> &info) {
    switch (info.param) {
    case Transport::Tcp:
        return "Tcp";
    case Transport::Udp:
        return "Udp";
    default:
        return "Pty";
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Links, Exchange, ::testing::Values(Transport::Tcp, Transport::Udp, Transport::Pty),
                         Name);

TEST_P(Exchange, StatusAndResetAreAnsweredAndLoggedWithTheirFrames) {
    CProtocol protocol = Protocol();
    uint32_t mask = 0;
    ASSERT_EQ(protocol.CmdTCPGetStatus(&mask), 1);
    EXPECT_EQ(mask, 0x5Au);
    uint32_t after = 0;
    // Reset clears the bits asked for: 0x5A with 0x40 removed is 0x1A.
    ASSERT_EQ(protocol.CmdTCPResetFiles(&after, 0x40), 1);
    EXPECT_EQ(after, 0x1Au);
    EXPECT_EQ(Sim().ResetMasks(), (std::vector<uint32_t>{0x40}));

    std::string log = Log();
    // The literal contains zero bytes, so the string is built with an explicit length; sizeof
    // minus one drops only the final terminator.
    const char status[] = "Send CMD_TCP_GET_STATUS\r\nDump:\r\n\xF8\x55\xCE\x01\x00\x80\x80\x00\r\n";
    EXPECT_NE(log.find(std::string(status, sizeof status - 1)), std::string::npos);
    EXPECT_NE(log.find("Recv CMD_TCP_FILE_STATUS from "), std::string::npos);
    EXPECT_NE(log.find("Send CMD_TCP_RESET_FILES\r\nDump:\r\n"), std::string::npos);
    EXPECT_NE(log.find("Recv CMD_TCP_ACK_RESET_FILES from "), std::string::npos);
    // The sender named in the log depends on the transport.
    switch (GetParam()) {
    case Transport::Pty:
        EXPECT_NE(log.find("from COM9:\r\n"), std::string::npos);
        break;
    case Transport::Tcp:
        EXPECT_NE(log.find("from 127.0.0.1\r\n"), std::string::npos);
        EXPECT_NE(log.find("] [TCPPort::Open] connected, src=127.0.0.1:"), std::string::npos);
        EXPECT_NE(log.find(", dst=127.0.0.1:" + std::to_string(Sim().Port()) + "\r\n"), std::string::npos);
        break;
    case Transport::Udp:
        EXPECT_NE(log.find("from 127.0.0.1\r\n"), std::string::npos);
        EXPECT_NE(log.find("] [UDPPort::Open] bind src=0.0.0.0:"), std::string::npos);
        break;
    }
}

TEST_P(Exchange, FilesGoInBlocksAndComeBackWhole) {
    CProtocol protocol = Protocol();
    Bytes file = Pattern(2049);
    // 2049 bytes go as three blocks, and the third holds one byte.
    ASSERT_EQ(SendFile(protocol, 1, file), 0);
    EXPECT_EQ(Sim().ReceivedFile(1), file);
    auto requests = Sim().Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].nums, 3);
    EXPECT_EQ(requests[2].curNum, 3);
    EXPECT_EQ(requests[2].dataLen, 1);

    Bytes served = Pattern(2500, 9);
    Sim().ServeFile(7, served);
    Sim().ClearRequests();
    Bytes fetched;
    // 2500 bytes come back in three requests; each request carries Nums 0 and asks for the next
    // CurNum.
    ASSERT_EQ(FetchFile(protocol, 7, fetched), 0);
    EXPECT_EQ(fetched, served);
    requests = Sim().Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].command, CMD_TCP_REQ_UFILES);
        EXPECT_EQ(requests[i].nums, 0);
        EXPECT_EQ(requests[i].curNum, i + 1);
    }
    EXPECT_NE(Log().find("Recv CMD_TCP_UFILE from "), std::string::npos);

    // A file the scale does not have.
    EXPECT_EQ(FetchFile(protocol, 6, fetched), -7);
    EXPECT_NE(Log().find("Recv CMD_TCP_ERR_UFILE from "), std::string::npos);
}

TEST_P(Exchange, CorruptedNackedOrShortAnswersAreAskedForAgain) {
    CProtocol protocol = Protocol();
    // The three faults each spoil one answer in turn, so the fourth request succeeds, making four
    // requests in all.
    Sim().AddFault(Fault{FaultKind::Corrupt, CMD_TCP_GET_STATUS});
    Sim().AddFault(Fault{FaultKind::Nack, CMD_TCP_GET_STATUS});
    Sim().AddFault(Fault{FaultKind::Short, CMD_TCP_GET_STATUS});
    uint32_t mask = 0;
    auto start = Clock::now();
    ASSERT_EQ(protocol.CmdTCPGetStatus(&mask), 1);
    EXPECT_EQ(mask, 0x5Au);
    EXPECT_EQ(Sim().RequestCount(CMD_TCP_GET_STATUS), 4u);
    EXPECT_LT(MsSince(start), 400); // none of them waits out its window
    // A bad answer is retried at once, so no timeout message appears.
    std::string log = Log();
    EXPECT_EQ(dorntest::Occurrences(log, "Error on recv: CRC-ERROR from "), 1u);
    EXPECT_EQ(dorntest::Occurrences(log, "Recv CMD_TCP_NACK from "), 1u);
    EXPECT_EQ(dorntest::Occurrences(log, "Timeout 1 sec"), 0u);
}

TEST_P(Exchange, FiveNacksEndTheExchangeWithoutTimeOuts) {
    CProtocol protocol = Protocol();
    // All five tries are nacked, so the exchange fails with 0 after exactly five requests, again
    // without waiting out a window.
    Sim().AddFault(Fault{FaultKind::Nack, CMD_TCP_GET_STATUS, -1, 5});
    uint32_t mask = 0;
    EXPECT_EQ(protocol.CmdTCPGetStatus(&mask), 0);
    EXPECT_EQ(Sim().RequestCount(CMD_TCP_GET_STATUS), 5u);
    std::string log = Log();
    EXPECT_EQ(dorntest::Occurrences(log, "Timeout 1 sec"), 0u);
    EXPECT_NE(log.find("[CmdTCPGetStatus] Bad line (out of 5 retries)\r\n"), std::string::npos);
}

TEST_P(Exchange, ASilentScaleFailsAfterFiveTries) {
    CProtocol protocol = Protocol();
    // Five unanswered requests each wait out their 150 ms window, so at least 5 × 150 − 20 = 730
    // ms must pass.
    Sim().AddFault(Fault{FaultKind::Silent, CMD_TCP_DFILE, -1, 5});
    Bytes block = Pattern(100);
    FileBlockHeader h{1, 1, 1, 100};
    int accepted = 1;
    FileBlockRef answer;
    auto start = Clock::now();
    EXPECT_EQ(protocol.CmdTCPDFile(&h, block.data(), &accepted, &answer), 0);
    long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 5 * 150 - 20);
    EXPECT_LT(elapsed, 5 * 150 + 1500);
    EXPECT_EQ(Sim().RequestCount(CMD_TCP_DFILE), 5u);
    std::string log = Log();
    EXPECT_EQ(dorntest::Occurrences(log, "[CmdTCPDFile] Timeout 1 sec - no answer\r\n"), 5u);
    EXPECT_NE(log.find("[CmdTCPDFile] Bad line (out of 5 retries)\r\n"), std::string::npos);
    // The sixth request is answered again.
    EXPECT_EQ(protocol.CmdTCPDFile(&h, block.data(), &accepted, &answer), 1);
    EXPECT_EQ(accepted, 1);
}

TEST_P(Exchange, AnAnswerForAnotherBlockIsNeverTakenForThisOne) {
    CProtocol protocol = Protocol();
    // Block 2's acknowledgement is preceded by a late one for block 1: it must be passed over.
    Sim().AddFault(Fault{FaultKind::StaleFirst, CMD_TCP_DFILE, 2});
    Sim().AddFault(Fault{FaultKind::StaleFirst, CMD_TCP_REQ_UFILES, 2});
    Bytes file = Pattern(3000);
    // 3000 bytes make three blocks, so block 2 is both sent and fetched.
    ASSERT_EQ(SendFile(protocol, 3, file), 0);
    EXPECT_EQ(Sim().ReceivedFile(3), file);
    Sim().ServeFile(2, file);
    Bytes fetched;
    ASSERT_EQ(FetchFile(protocol, 2, fetched), 0);
    EXPECT_EQ(fetched, file);
    std::string log = Log();
    std::string from = GetParam() == Transport::Pty ? "COM9:" : "127.0.0.1";
    // The stale answer is logged as not an answer and passed over rather than treated as a CRC
    // error.
    EXPECT_NE(log.find("Recv CMD_TCP_ACK_DFILE from " + from + " for FileType=3, CurNum=1 - not an answer"),
              std::string::npos);
    EXPECT_NE(log.find("Recv CMD_TCP_UFILE from " + from + " for FileType=2, CurNum=1 - not an answer"),
              std::string::npos);
    EXPECT_EQ(dorntest::Occurrences(log, "CRC-ERROR"), 0u);
}

TEST_P(Exchange, LateAnswersDoNotDerailATransfer) {
    CProtocol protocol = Protocol();
    // The first try of block 1 is answered after its window: the retry is answered too, and that
    // second acknowledgement of block 1 arrives while block 2 is waiting for its own.
    Sim().AddFault(Fault{FaultKind::Delay, CMD_TCP_DFILE, 1, 1, 200});
    // The 200 ms delay exceeds kFast's 150 ms window, so the first try of block 1 times out.
    Bytes file = Pattern(4000, 3);
    ASSERT_EQ(SendFile(protocol, 4, file), 0);
    EXPECT_EQ(Sim().ReceivedFile(4), file);
    EXPECT_EQ(Sim().ReceivedFileCount(4), 1u);
}

TEST_P(Exchange, ARefusedBlockAndAnUnexpectedCommand) {
    CProtocol protocol = Protocol();
    Sim().AddFault(Fault{FaultKind::Refuse, CMD_TCP_DFILE, 1});
    Bytes block = Pattern(10);
    FileBlockHeader h{5, 1, 1, 10};
    int accepted = 1;
    FileBlockRef answer;
    // A refusal counts as an answer: the call returns 1 with accepted 0, and only one request is
    // made.
    EXPECT_EQ(protocol.CmdTCPDFile(&h, block.data(), &accepted, &answer), 1);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(Sim().RequestCount(CMD_TCP_DFILE), 1u);

    Sim().AddFault(Fault{FaultKind::WrongCommand, CMD_TCP_DFILE});
    // The request count is cumulative. Only one more request is made, so an unexpected command
    // ends the exchange without a retry.
    EXPECT_EQ(protocol.CmdTCPDFile(&h, block.data(), &accepted, &answer), 0);
    EXPECT_EQ(Sim().RequestCount(CMD_TCP_DFILE), 2u);
    EXPECT_NE(Log().find("Recv UNKNOWN_CMD (!) from "), std::string::npos);
}

TEST_P(Exchange, ABlockDeclaringMoreThanAKilobyteDeliversOneKilobyte) {
    CProtocol protocol = Protocol();
    Sim().ServeFile(7, Pattern(100));
    Sim().AddFault(Fault{FaultKind::LongBlock, CMD_TCP_REQ_UFILES});
    FileBlockRef request{7, 0, 1};
    FileBlockHeader header;
    // Sixteen spare bytes filled with 0xEE expose any write beyond 1024 bytes.
    uint8_t data[kMaxBlockData + 16];
    std::fill(std::begin(data), std::end(data), 0xEE);
    int error = 1;
    ASSERT_EQ(protocol.CmdTCPRFile(&request, &error, &header, data), 1);
    EXPECT_EQ(error, 0);
    // The header still reports the declared 1500; only the copy is limited.
    EXPECT_EQ(header.DataLen, 1500);
    EXPECT_EQ(data[1023], static_cast<uint8_t>(1023 * 7));
    EXPECT_EQ(data[1024], 0xEE); // nothing beyond the 1,024 bytes
}

TEST_P(Exchange, InvalidArgumentsAreRefusedAndLogged) {
    CProtocol protocol = Protocol();
    int accepted;
    FileBlockRef answer;
    // 1025 is one past the 1024-byte block limit.
    FileBlockHeader tooLong{1, 1, 1, 1025};
    uint8_t data[1100] = {};
    EXPECT_EQ(protocol.CmdTCPDFile(&tooLong, data, &accepted, &answer), 0);
    EXPECT_EQ(protocol.CmdTCPDFile(nullptr, data, &accepted, &answer), 0);
    int error;
    FileBlockHeader header;
    EXPECT_EQ(protocol.CmdTCPRFile(nullptr, &error, &header, data), 0);
    EXPECT_EQ(protocol.CmdTCPGetStatus(nullptr), 0);
    std::string log = Log();
    EXPECT_EQ(dorntest::Occurrences(log, "[CmdTCPDFile] Error: invalid arguments\r\n"), 2u);
    EXPECT_EQ(dorntest::Occurrences(log, "[CmdTCPRFile] Error: invalid arguments\r\n"), 1u);
    // Every refusal happens before anything is sent.
    EXPECT_EQ(Sim().Requests().size(), 0u);
}

// TCP only: the stream cuts and joins frames as it likes, and connections break.
class TcpExchange : public Exchange {};
// The TcpExchange tests run over TCP only.
INSTANTIATE_TEST_SUITE_P(Links, TcpExchange, ::testing::Values(Transport::Tcp), Name);

TEST_P(TcpExchange, FramesInPiecesOrTwoInOneReadAreReassembled) {
    CProtocol protocol = Protocol();
    Sim().ServeFile(7, Pattern(4096, 5));
    // Blocks 1 to 4 each get one stream fault: sent slowly, split, preceded by garbage, and sent
    // twice. 4096 bytes are exactly four blocks.
    Sim().AddFault(Fault{FaultKind::SlowBytes, CMD_TCP_REQ_UFILES, 1, 1, 0, 50});
    Sim().AddFault(Fault{FaultKind::Split, CMD_TCP_REQ_UFILES, 2, 1, 30});
    Sim().AddFault(Fault{FaultKind::Garbage, CMD_TCP_REQ_UFILES, 3});
    Sim().AddFault(Fault{FaultKind::Duplicate, CMD_TCP_REQ_UFILES, 4});
    Bytes fetched;
    ASSERT_EQ(FetchFile(protocol, 7, fetched), 0);
    EXPECT_EQ(fetched, Pattern(4096, 5));
    EXPECT_EQ(Sim().RequestCount(CMD_TCP_REQ_UFILES), 4u); // not one retry
    // The duplicate of block 4 is still waiting; the next exchange is not fooled by it.
    uint32_t mask = 0;
    EXPECT_EQ(protocol.CmdTCPGetStatus(&mask), 1);
    EXPECT_EQ(dorntest::Occurrences(Log(), "CRC-ERROR"), 0u);
}

TEST_P(TcpExchange, TheRestOfAnAnswerThatNeverCameIsDroppedBeforeTheRetry) {
    CProtocol protocol = Protocol();
    // Only part of the first answer is sent. That try times out once, its leftover bytes are
    // dropped, and the retry's answer parses without a CRC error.
    Sim().AddFault(Fault{FaultKind::Truncated, CMD_TCP_GET_STATUS});
    uint32_t mask = 0;
    ASSERT_EQ(protocol.CmdTCPGetStatus(&mask), 1);
    EXPECT_EQ(mask, 0x5Au);
    EXPECT_EQ(Sim().RequestCount(CMD_TCP_GET_STATUS), 2u);
    std::string log = Log();
    EXPECT_EQ(dorntest::Occurrences(log, "[CmdTCPGetStatus] Timeout 1 sec - no answer\r\n"), 1u);
    EXPECT_EQ(dorntest::Occurrences(log, "CRC-ERROR"), 0u);
}

TEST_P(TcpExchange, ADroppedConnectionEndsTheTransferAtOnce) {
    // A 1000 ms window lets the time bound below tell an immediate failure from a timeout. 5000
    // bytes make five blocks, and the connection drops at block 2.
    CProtocol protocol = Protocol(ProtocolTiming{5, 1000, 50});
    Sim().AddFault(Fault{FaultKind::Disconnect, CMD_TCP_DFILE, 2});
    Bytes file = Pattern(5000);
    auto start = Clock::now();
    EXPECT_EQ(SendFile(protocol, 1, file), -4);
    EXPECT_LT(MsSince(start), 900); // well within the first window: no waiting on a dead link
    EXPECT_NE(Log().find("[CmdTCPDFile] Can't recv CMD_TCP_ACK_DFILE - network error\r\n"),
              std::string::npos);
    EXPECT_NE(Log().find("[TCP::ReadFrom] disconnect: "), std::string::npos);
    // The port has closed its socket: the next exchange fails at once, and the process lives on
    // (no SIGPIPE).
    uint32_t mask;
    EXPECT_EQ(protocol.CmdTCPGetStatus(&mask), 0);
    EXPECT_NE(Log().find("[CmdTCPGetStatus] Can't send CMD_TCP_GET_STATUS - network error\r\n"),
              std::string::npos);
    // Opening again makes a new connection.
    EXPECT_EQ(link_->connector.Open(), 1);
    EXPECT_EQ(protocol.CmdTCPGetStatus(&mask), 1);
    // Two connections: the first one and the one made by the new Open.
    EXPECT_EQ(Sim().Connections(), 2u);
}

TEST_P(TcpExchange, WritingToAClosedConnectionFailsWithoutASignal) {
    // The scale drops the connection on the first request; the library goes on writing. Without
    // MSG_NOSIGNAL the second write would raise SIGPIPE and end this process.
    Sim().AddFault(Fault{FaultKind::Disconnect, CMD_TCP_GET_STATUS});
    uint8_t frame[8];
    BuildFrame(CMD_TCP_GET_STATUS, nullptr, 0, frame, sizeof frame);
    CConnector &c = link_->connector;
    ASSERT_EQ(c.WriteTo("", frame, sizeof frame), 8);
    ASSERT_TRUE(Sim().WaitForRequests(CMD_TCP_GET_STATUS, 1, 2000));
    int result = 0;
    // A write after the peer has closed can still succeed until the peer's reset has arrived. The
    // loop therefore keeps writing, waiting for data between writes, until one fails or 100 tries
    // have passed.
    for (int i = 0; i < 100 && result >= 0; ++i) {
        c.WaitForData(10);
        result = c.WriteTo("", frame, sizeof frame);
    }
    EXPECT_EQ(result, -1);
    EXPECT_NE(Log().find("[TCP::WriteTo] disconnect: Error #"), std::string::npos);
    EXPECT_EQ(c.WriteTo("", frame, sizeof frame), -1); // the port has closed its socket
}

TEST(TcpPort, ConnectGivesUpWithinItsOwnTimeOut) {
    dorntest::TempHome home("connect");
    home.StartLog();
    // A listener whose queue is full drops further connection requests unanswered, like an absent
    // host; all on loopback.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    // Backlog 0 plus three nonblocking connects fill the accept queue, and the listener never
    // accepts.
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t size = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr *>(&a), &size);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        fillers.push_back(fd);
    }
    // Gives the filler connections 50 ms to occupy the queue before the port connects.
    usleep(50000);
    TCPPort port;
    ASSERT_EQ(port.IOControl("CONNECT:127.0.0.1:" + std::to_string(ntohs(a.sin_port))), 1);
    // 300 ms instead of the 3000 ms default checked at the end; the elapsed time must be at least
    // 250 ms and stay well under the default.
    port.SetConnectTimeout(300);
    auto start = Clock::now();
    EXPECT_EQ(port.Open(), 0);
    long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 2000);
    // The log names the errno of a timed-out connect.
    EXPECT_NE(home.Log().find("[TCPPort::Open] error on connect: Error #" + std::to_string(ETIMEDOUT) + ": "),
              std::string::npos);
    for (int fd : fillers)
        close(fd);
    close(listener);
    EXPECT_EQ(TCPPort::kDefaultConnectTimeoutMs, 3000u);
}

TEST(TcpPort, ARefusedConnectionIsLoggedAndOpenFails) {
    dorntest::TempHome home("refused");
    home.StartLog();
    // Binding to port 0 takes a free port and getsockname reads it back. Closing the socket then
    // leaves that port with no listener, so connect is refused.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size);
    close(fd); // nothing listens on that port now
    TCPPort port;
    ASSERT_EQ(port.IOControl("CONNECT:127.0.0.1:" + std::to_string(ntohs(a.sin_port))), 1);
    EXPECT_EQ(port.Open(), 0);
    EXPECT_NE(home.Log().find("[TCPPort::Open] error on connect: Error #" + std::to_string(ECONNREFUSED)),
              std::string::npos);
    EXPECT_NE(home.Log().find("Registry subnet settings: auto-config by winsock2 library\r\n"),
              std::string::npos);
}

TEST(SerialLine, AWholeBlockPassesAt9600Baud) {
    dorntest::TempHome home("baud");
    home.StartLog();
    // The simulator answers at the pace of a 9,600-baud line: a full block takes about 1.1 s, longer
    // than the window of a try, which must therefore grow with the line's transfer time.
    Link link(Transport::Pty, home, 9600, 9600);
    ASSERT_EQ(link.opened, 1);
    link.sim->ServeFile(7, Pattern(1024, 4));
    // The 300 ms window is shorter than a block's transfer time, yet one request and no Timeout
    // line are expected.
    CProtocol protocol(&link.connector, ProtocolTiming{5, 300, 20});
    Bytes fetched;
    timespec before{}, after{};
    // Thread CPU time, not wall time, is measured: waiting costs little CPU, while a busy loop
    // costs a lot. The fetch must use less than 300 ms of CPU.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    ASSERT_EQ(FetchFile(protocol, 7, fetched), 0);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    // Waiting for the rest of a frame on a slow line is a wait, not a loop.
    EXPECT_LT((after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6, 300.0);
    EXPECT_EQ(fetched, Pattern(1024, 4));
    EXPECT_EQ(link.sim->RequestCount(CMD_TCP_REQ_UFILES), 1u);
    EXPECT_EQ(dorntest::Occurrences(home.Log(), "Timeout"), 0u);
}

TEST(SerialLine, AHungUpLineIsWaitedOnNotPolledInALoop) {
    dorntest::TempHome home("hangup");
    Link link(Transport::Pty, home);
    ASSERT_EQ(link.opened, 1);
    // The far end goes away (a USB adapter pulled out, a pseudo-terminal closed): the line now
    // reports a hang-up at once on every wait, and every read fails.
    link.sim->Stop();
    std::atomic<int> readFailures{0};
    // Counts read-failure log lines during the exchange. The sink captures readFailures by
    // reference, so it is removed again before the test ends.
    SetDebugOutputSink([&](const std::string &text) {
        if (text.find("[CSerialPort::ReadFrom]") != std::string::npos)
            ++readFailures;
    });
    // Only two tries, to keep the test short.
    CProtocol protocol(&link.connector, ProtocolTiming{2, 200, 20});
    uint32_t mask = 0;
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    EXPECT_EQ(protocol.CmdTCPGetStatus(&mask), 0);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    SetDebugOutputSink(nullptr);
    // Two windows of 200 ms with a pause of 20 ms allow about 20 reads, not thousands; the
    // exchange waits out its windows instead of burning them.
    EXPECT_LE(readFailures.load(), 25);
    double cpuMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 150.0);
}

TEST(UdpPort, ReportsTheSenderAndSendsToAGivenAddress) {
    dorntest::TempHome home("udp");
    scalesim::Options options;
    options.transport = Transport::Udp;
    options.bindAddress = "127.0.0.2";
    scalesim::ScaleSimulator sim(options);
    ASSERT_TRUE(sim.Start());
    CConnector c;
    // The peer is another loopback address; the destination text overrides it for one write.
    ASSERT_EQ(c.Create("LAN:UDP", "TO:127.0.0.3:" + std::to_string(sim.Port())), 1);
    ASSERT_EQ(c.Open(), 1);
    uint8_t poll[8];
    BuildFrame(CMD_UDP_POLL, nullptr, 0, poll, sizeof poll);
    ASSERT_EQ(c.WriteTo("127.0.0.2", poll, sizeof poll), 8);
    uint8_t answer[kMaxFrameSize];
    std::string sender;
    int n = 0;
    // Up to 100 waits of 20 for the answer; the loop repeats while ReadFrom returns 0.
    for (int i = 0; i < 100 && n == 0; ++i) {
        c.WaitForData(20);
        n = c.ReadFrom(sender, answer, sizeof answer, IsFrameComplete);
    }
    // 34 bytes is L + 7 with L = 27: the command byte and 26 bytes of payload.
    ASSERT_EQ(n, 8 + 26);
    // The sender is reported as the simulator's bind address.
    EXPECT_EQ(sender, "127.0.0.2");
    EXPECT_EQ(ParseFrame(answer, static_cast<uint16_t>(n)).command, CMD_UDP_RES_ID);
}
