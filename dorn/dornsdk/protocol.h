// The four request/answer exchanges of the scales' wire protocol over a connector (status, reset,
// send one file block, fetch one file block); the frames they carry are in protocol_frame.h.
//
// The exchanges run on the calling thread and return only when answered or given up; they take no
// lock of their own (each read and write locks the connector for that call only). One exchange at a
// time per connector is the caller's duty.
#pragma once

#include "protocol_frame.h"

namespace dorn {

class CConnector;

// Timing of the exchanges. The defaults are the scales': five tries, a window of one second each,
// 50 ms between the reads of the status and reset exchanges.
struct ProtocolTiming {
    unsigned tries = 5;
    unsigned tryWindowMs = 1000;
    unsigned pollPauseMs = 50;
};

// Runs the exchanges on one connector. Results: 1 answered, 0 failed (logged why).
class CProtocol {
public:
    explicit CProtocol(CConnector *connector, ProtocolTiming timing = {});

    int CmdTCPGetStatus(uint32_t *mask);
    int CmdTCPResetFiles(uint32_t *outMask, uint32_t mask);
    // accepted: 1 for CMD_TCP_ACK_DFILE, 0 for CMD_TCP_BAD_DFILE; answer: the block reference echoed.
    int CmdTCPDFile(const FileBlockHeader *header, const uint8_t *data, int *accepted, FileBlockRef *answer);
    // error: 0 block delivered (header and up to 1,024 data bytes), 1 CMD_TCP_ERR_UFILE (the first
    // three header fields filled from the answer's reference).
    int CmdTCPRFile(const FileBlockRef *request, int *error, FileBlockHeader *header, uint8_t *data);

private:
    CConnector *connector_;
    ProtocolTiming timing_;
};

// The exchanges with the default timing.
int CmdTCPGetStatus(CConnector *connector, uint32_t *mask);
int CmdTCPResetFiles(CConnector *connector, uint32_t *outMask, uint32_t mask);
int CmdTCPDFile(CConnector *connector, const FileBlockHeader *header, const uint8_t *data, int *accepted,
                FileBlockRef *answer);
int CmdTCPRFile(CConnector *connector, const FileBlockRef *request, int *error, FileBlockHeader *header,
                uint8_t *data);

} // namespace dorn
