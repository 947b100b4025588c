// The request/answer exchanges of the wire protocol.
#include <algorithm>
#include <cstring>

#include "cntptr.h"
#include "deadline.h"
#include "log.h"
#include "protocol.h"

namespace dorn {

namespace {

// Little-endian: bytes 01 02 00 00 give 0x201, which is 513.
uint32_t Get32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The inverse of Get32: the least significant byte goes first.
void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// What an exchange makes of a valid frame that is not a NACK.
enum class Verdict {
    Ignore,  // not the answer to this request (another command, or a late answer to an earlier one)
    Accept,  // the answer: the exchange succeeded
    Corrupt, // the answer's command with a payload too short for it: send the request again
    Fail,    // the exchange ends with 0 at once
};

// The log lines of one command for its four failure ends: a send error, a read error, a window
// that ends with no answer, and every try used up.
struct ExchangeTexts {
    const char *sendFailure;
    const char *receiveFailure;
    const char *timeout;
    const char *giveUp;
};

// Sends the request frame up to `tries` times; after each send reads for one window, handing every
// valid frame to `judge`. A CRC error, a NACK or a damaged answer ends the window at once.
template <class Judge>
int RunExchange(CConnector *connector, const ProtocolTiming &timing, const ExchangeTexts &texts,
                const std::string &sendText, const uint8_t *frame, uint16_t frameLength,
                std::size_t longestAnswer, Judge &&judge) {
    // Holds one whole frame of up to kMaxFrameSize bytes.
    uint8_t received[kMaxFrameSize];
    std::string sender;
    // A slow line needs time to carry the request and the answer, on top of the scale's window.
    unsigned window = timing.tryWindowMs + connector->LineTimeMs(frameLength + longestAnswer);
    // tries is at least 1 when timing comes through the CProtocol constructor.
    for (unsigned attempt = 1; attempt <= timing.tries; ++attempt) {
        // What has come and not been taken (a late answer to an earlier request, the rest of a
        // damaged frame) is no answer to this one.
        connector->DiscardInput();
        if (LogIsOn())
            LogWriteDump(sendText, frame, frameLength);
        // A failed send ends the whole exchange with no further try; only trouble with answers
        // leads to a resend.
        if (connector->WriteTo("", frame, frameLength) < 0) {
            LogWrite(texts.sendFailure);
            return 0;
        }
        // Each try gets a fresh window that starts after the send returns.
        Deadline deadline(window);
        bool again = false;
        bool mayRead = false; // read without waiting: another whole frame may be held already
        for (;;) {
            int n;
            // Right after a frame was taken, a read without waiting drains any further frame
            // already held; a 0 from it switches back to waiting.
            if (mayRead) {
                n = connector->ReadFrom(sender, received, sizeof received, IsFrameComplete);
            } else {
                int left = deadline.MsLeft();
                // MsLeft gives 0 only once the window is over, so no wait is ever endless.
                if (left == 0)
                    break;
                // Each wait lasts pollPauseMs (50 when that is 0) or the rest of the window,
                // whichever is shorter; with 30 ms left and a 50 ms pause, it waits 30.
                int pause = static_cast<int>(timing.pollPauseMs ? timing.pollPauseMs : 50);
                n = connector->WaitAndRead(sender, received, sizeof received, IsFrameComplete,
                                           std::min(left, pause));
            }
            // Any negative read result ends the exchange with 0 and no resend.
            if (n < 0) {
                LogWrite(texts.receiveFailure);
                return 0;
            }
            // Nothing came in time: wait again, and the window test at the top of the loop ends
            // the try.
            if (n == 0) {
                mayRead = false;
                continue;
            }
            mayRead = true;
            uint16_t count = static_cast<uint16_t>(n);
            ParsedFrame parsed = ParseFrame(received, count);
            // A false verdict means the frame failed ParseFrame's check; it is logged as a CRC
            // error.
            if (!parsed.verdict) {
                if (LogIsOn())
                    LogWriteDump(Format("Error on recv: CRC-ERROR from %s", sender.c_str()), received, count);
                // Marks that the window ended on a bad frame rather than on time, so the timeout
                // text is skipped and the next try resends at once.
                again = true;
                break;
            }
            if (parsed.command == CMD_TCP_NACK) {
                if (LogIsOn())
                    LogWriteDump(Format("Recv CMD_TCP_NACK from %s", sender.c_str()), received, count);
                again = true;
                break;
            }
            // judge sees only frames that passed the check and are not a NACK.
            Verdict verdict = judge(parsed, sender, received, count);
            if (verdict == Verdict::Accept)
                return 1;
            if (verdict == Verdict::Fail)
                return 0;
            if (verdict == Verdict::Corrupt) {
                again = true;
                break;
            }
            // Ignored: another frame may already be waiting; read on while the window lasts.
            if (deadline.MsLeft() == 0)
                break;
        }
        // Only a window that ran out of time logs the timeout text.
        if (!again)
            LogWrite(texts.timeout);
    }
    // Reached after the last try, however its window ended.
    LogWrite(texts.giveUp);
    return 0;
}

// Logs an answer of the expected command whose payload is too short to be whole.
Verdict Damaged(const char *name, const std::string &sender, const uint8_t *bytes, uint16_t count) {
    if (LogIsOn())
        LogWriteDump(Format("Error on recv: %s from %s is too short", name, sender.c_str()), bytes, count);
    // Corrupt makes RunExchange end the window and resend at once.
    return Verdict::Corrupt;
}

// Logs an answer of the expected command that belongs to an earlier request.
Verdict Stale(const char *name, const std::string &sender, unsigned fileType, unsigned curNum,
              const uint8_t *bytes, uint16_t count) {
    if (LogIsOn())
        LogWriteDump(
            Format("Recv %s from %s for FileType=%u, CurNum=%u - not an answer to this request, ignored",
                   name, sender.c_str(), fileType, curNum),
            bytes, count);
    // Ignore keeps reading in the same window, so the awaited answer may still arrive behind the
    // stale one.
    return Verdict::Ignore;
}

// Logs an answer for the requested block that names another file type. Only the block number tells a
// late answer from the awaited one; the file type is the scale's to echo, and some echo another.
void OtherType(const char *name, const std::string &sender, unsigned sent, unsigned answered) {
    // Only logs; the caller goes on to accept the frame.
    if (LogIsOn())
        LogWrite(Format("Recv %s from %s for FileType=%u, sent FileType=%u - taken as the answer\r\n", name,
                        sender.c_str(), answered, sent));
}

} // namespace

CProtocol::CProtocol(CConnector *connector, ProtocolTiming timing) : connector_(connector), timing_(timing) {
    // With 0 tries the send loop would never run and the exchange would give up without sending,
    // so the count is raised to 1.
    if (timing_.tries == 0)
        timing_.tries = 1;
}

int CProtocol::CmdTCPGetStatus(uint32_t *mask) {
    // A missing connector or output gives 0 with nothing sent or logged.
    if (!connector_ || !mask)
        return 0;
    uint8_t frame[64];
    uint16_t length = BuildFrame(CMD_TCP_GET_STATUS, nullptr, 0, frame, sizeof frame);
    static const ExchangeTexts texts{
        "[CmdTCPGetStatus] Can't send CMD_TCP_GET_STATUS - network error\r\n",
        "[CmdTCPGetStatus] Can't recv CMD_TCP_FILE_STATUS - network error\r\n",
        "[CmdTCPGetStatus] Timeout 1 sec - no answer\r\n",
        "[CmdTCPGetStatus] Bad line (out of 5 retries)\r\n",
    };
    // The longest answer is a 4-byte mask plus frame overhead; it only sizes the window.
    return RunExchange(
        connector_, timing_, texts, "Send CMD_TCP_GET_STATUS", frame, length, 4 + kFrameOverhead,
        [&](const ParsedFrame &f, const std::string &sender, const uint8_t *bytes, uint16_t count) {
            // Another command is ignored rather than failed, so a stray frame does not end the
            // exchange.
            if (f.command != CMD_TCP_FILE_STATUS)
                return Verdict::Ignore;
            if (f.payloadLength() < 4)
                return Damaged("CMD_TCP_FILE_STATUS", sender, bytes, count);
            if (LogIsOn())
                LogWriteDump(Format("Recv CMD_TCP_FILE_STATUS from %s", sender.c_str()), bytes, count);
            *mask = Get32(f.payload);
            return Verdict::Accept;
        });
}

int CProtocol::CmdTCPResetFiles(uint32_t *outMask, uint32_t mask) {
    if (!connector_ || !outMask)
        return 0;
    uint8_t payload[4];
    // The mask is sent little-endian, and the scale's answer mask is written to outMask.
    Put32(payload, mask);
    uint8_t frame[64];
    uint16_t length = BuildFrame(CMD_TCP_RESET_FILES, payload, sizeof payload, frame, sizeof frame);
    static const ExchangeTexts texts{
        "[CmdTCPResetFiles] Can't send CMD_TCP_RESET_FILES - network error\r\n",
        "[CmdTCPResetFiles] Can't recv CMD_TCP_ACK_RESET_FILES - network error\r\n",
        "[CmdTCPResetFiles] Timeout 1 sec - no answer\r\n",
        "[CmdTCPResetFiles] Bad line (out of 5 retries)\r\n",
    };
    return RunExchange(
        connector_, timing_, texts, "Send CMD_TCP_RESET_FILES", frame, length, 4 + kFrameOverhead,
        [&](const ParsedFrame &f, const std::string &sender, const uint8_t *bytes, uint16_t count) {
            if (f.command != CMD_TCP_ACK_RESET_FILES)
                return Verdict::Ignore;
            if (f.payloadLength() < 4)
                return Damaged("CMD_TCP_ACK_RESET_FILES", sender, bytes, count);
            if (LogIsOn())
                LogWriteDump(Format("Recv CMD_TCP_ACK_RESET_FILES from %s", sender.c_str()), bytes, count);
            *outMask = Get32(f.payload);
            return Verdict::Accept;
        });
}

int CProtocol::CmdTCPDFile(const FileBlockHeader *header, const uint8_t *data, int *accepted,
                           FileBlockRef *answer) {
    // These checks come before accepted is set, so on failure the caller's value stays. A zero
    // DataLen allows a null data pointer, and a DataLen above kMaxBlockData is refused because the
    // payload holds no more.
    if (!connector_ || !header || !accepted || !answer || (header->DataLen && !data) ||
        header->DataLen > kMaxBlockData) {
        LogWrite("[CmdTCPDFile] Error: invalid arguments\r\n");
        return 0;
    }
    *accepted = 0;
    // The header is followed by the data, so a DataLen of 100 gives kFileBlockHeaderSize + 100
    // payload bytes.
    uint8_t payload[kFileBlockHeaderSize + kMaxBlockData];
    PutFileBlockHeader(payload, *header);
    if (header->DataLen)
        std::memcpy(payload + kFileBlockHeaderSize, data, header->DataLen);
    uint8_t frame[kMaxFrameSize];
    uint16_t length =
        BuildFrame(CMD_TCP_DFILE, payload, static_cast<uint16_t>(kFileBlockHeaderSize + header->DataLen),
                   frame, sizeof frame);
    static const ExchangeTexts texts{
        "[CmdTCPDFile] Can't send CMD_TCP_DFILE - network error\r\n",
        "[CmdTCPDFile] Can't recv CMD_TCP_ACK_DFILE - network error\r\n",
        "[CmdTCPDFile] Timeout 1 sec - no answer\r\n",
        "[CmdTCPDFile] Bad line (out of 5 retries)\r\n",
    };
    // The text is formatted only while logging is on; otherwise the empty string is passed and
    // never logged.
    std::string sendText = LogIsOn()
                               ? Format("Send CMD_TCP_DFILE: FileType=%u, Nums=%u, CurNum=%u, DataLen=%u",
                                        header->FileType, header->Nums, header->CurNum, header->DataLen)
                               : std::string();
    return RunExchange(
        connector_, timing_, texts, sendText, frame, length, kFileBlockRefSize + kFrameOverhead,
        [&](const ParsedFrame &f, const std::string &sender, const uint8_t *bytes, uint16_t count) {
            // Unlike the other exchanges, any frame other than ACK or BAD ends this one with 0 at
            // once, without a resend.
            if (f.command != CMD_TCP_ACK_DFILE && f.command != CMD_TCP_BAD_DFILE) {
                if (LogIsOn())
                    LogWriteDump(Format("Recv UNKNOWN_CMD (!) from %s", sender.c_str()), bytes, count);
                *accepted = 0;
                return Verdict::Fail;
            }
            const char *name = f.command == CMD_TCP_ACK_DFILE ? "CMD_TCP_ACK_DFILE" : "CMD_TCP_BAD_DFILE";
            if (f.payloadLength() < kFileBlockRefSize)
                return Damaged(name, sender, bytes, count);
            FileBlockRef ref = GetFileBlockRef(f.payload);
            // An answer for another block is a late answer to an earlier try or request.
            if (ref.CurNum != header->CurNum)
                return Stale(name, sender, ref.FileType, ref.CurNum, bytes, count);
            // A differing file type is only logged; the block number alone decides.
            if (ref.FileType != header->FileType)
                OtherType(name, sender, header->FileType, ref.FileType);
            if (LogIsOn())
                LogWriteDump(Format("Recv %s from %s", name, sender.c_str()), bytes, count);
            *answer = ref;
            *accepted = f.command == CMD_TCP_ACK_DFILE ? 1 : 0;
            return Verdict::Accept;
        });
}

int CProtocol::CmdTCPRFile(const FileBlockRef *request, int *error, FileBlockHeader *header, uint8_t *data) {
    // data must have room for kMaxBlockData bytes, the most that is ever copied into it.
    if (!connector_ || !request || !error || !header || !data) {
        LogWrite("[CmdTCPRFile] Error: invalid arguments\r\n");
        return 0;
    }
    uint8_t payload[kFileBlockRefSize];
    PutFileBlockRef(payload, *request);
    uint8_t frame[64];
    uint16_t length = BuildFrame(CMD_TCP_REQ_UFILES, payload, sizeof payload, frame, sizeof frame);
    static const ExchangeTexts texts{
        "[CmdTCPRFile] Can't send CMD_TCP_REQ_UFILES - network error\r\n",
        "[CmdTCPRFile] Can't recv CMD_TCP_UFILE - network error\r\n",
        "[CmdTCPRFile] Timeout 1 sec - no answer\r\n",
        "[CmdTCPRFile] Bad line (out of 5 retries)\r\n",
    };
    std::string sendText = LogIsOn() ? Format("Send CMD_TCP_REQ_UFILES: FileType=%u, Nums=%u, CurNum=%u",
                                              request->FileType, request->Nums, request->CurNum)
                                     : std::string();
    return RunExchange(
        connector_, timing_, texts, sendText, frame, length,
        kFileBlockHeaderSize + kMaxBlockData + kFrameOverhead,
        [&](const ParsedFrame &f, const std::string &sender, const uint8_t *bytes, uint16_t count) {
            if (f.command == CMD_TCP_UFILE) {
                // Two checks: first the header must fit so that DataLen can be read, then the
                // payload must hold DataLen data bytes after it.
                if (f.payloadLength() < kFileBlockHeaderSize)
                    return Damaged("CMD_TCP_UFILE", sender, bytes, count);
                FileBlockHeader h = GetFileBlockHeader(f.payload);
                if (f.payloadLength() < kFileBlockHeaderSize + h.DataLen)
                    return Damaged("CMD_TCP_UFILE", sender, bytes, count);
                if (h.CurNum != request->CurNum)
                    return Stale("CMD_TCP_UFILE", sender, h.FileType, h.CurNum, bytes, count);
                if (h.FileType != request->FileType)
                    OtherType("CMD_TCP_UFILE", sender, request->FileType, h.FileType);
                if (LogIsOn())
                    LogWriteDump(
                        Format("Recv CMD_TCP_UFILE from %s - FileType=%u, Nums=%u, CurNum=%u, DataLen=%u",
                               sender.c_str(), h.FileType, h.Nums, h.CurNum, h.DataLen),
                        bytes, count);
                *header = h;
                // The copy is capped at kMaxBlockData whatever DataLen says.
                std::memcpy(data, f.payload + kFileBlockHeaderSize,
                            std::min<std::size_t>(h.DataLen, kMaxBlockData));
                *error = 0;
                return Verdict::Accept;
            }
            // A refusal also ends the exchange with 1, and error = 1 tells the caller.
            if (f.command == CMD_TCP_ERR_UFILE) {
                if (f.payloadLength() < kFileBlockRefSize)
                    return Damaged("CMD_TCP_ERR_UFILE", sender, bytes, count);
                FileBlockRef ref = GetFileBlockRef(f.payload);
                // A late refusal of an earlier block must not end this one.
                if (ref.CurNum != request->CurNum)
                    return Stale("CMD_TCP_ERR_UFILE", sender, ref.FileType, ref.CurNum, bytes, count);
                if (ref.FileType != request->FileType)
                    OtherType("CMD_TCP_ERR_UFILE", sender, request->FileType, ref.FileType);
                if (LogIsOn())
                    LogWriteDump(Format("Recv CMD_TCP_ERR_UFILE from %s - FileType=%u, Nums=%u, CurNum=%u",
                                        sender.c_str(), ref.FileType, ref.Nums, ref.CurNum),
                                 bytes, count);
                // Only these three fields are set; DataLen and data keep what the caller had.
                header->FileType = ref.FileType;
                header->Nums = ref.Nums;
                header->CurNum = ref.CurNum;
                *error = 1;
                return Verdict::Accept;
            }
            // Any other command is ignored and the window reads on.
            return Verdict::Ignore;
        });
}

int CmdTCPGetStatus(CConnector *connector, uint32_t *mask) {
    // Each call builds a temporary CProtocol with the constructor's default timing.
    return CProtocol(connector).CmdTCPGetStatus(mask);
}

int CmdTCPResetFiles(CConnector *connector, uint32_t *outMask, uint32_t mask) {
    return CProtocol(connector).CmdTCPResetFiles(outMask, mask);
}

int CmdTCPDFile(CConnector *connector, const FileBlockHeader *header, const uint8_t *data, int *accepted,
                FileBlockRef *answer) {
    return CProtocol(connector).CmdTCPDFile(header, data, accepted, answer);
}

int CmdTCPRFile(CConnector *connector, const FileBlockRef *request, int *error, FileBlockHeader *header,
                uint8_t *data) {
    return CProtocol(connector).CmdTCPRFile(request, error, header, data);
}

} // namespace dorn
