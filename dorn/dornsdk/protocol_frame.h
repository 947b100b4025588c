// The frames of the scales' wire protocol, without a link: the command set, the file block layouts,
// the CRC, building and parsing one frame, and the reassembly test of received bytes.
//
// Frame: magic F8 55 CE, u16 length L (1 + payload length), command byte, payload, u16 CRC of the
// command byte and the payload. All numbers little-endian. A frame is payload + 8 bytes long.
//
// No state of their own: safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dorn {

enum : uint8_t {
    CMD_UDP_POLL = 0x00,
    CMD_UDP_RES_ID = 0x01,
    CMD_TCP_GET_STATUS = 0x80,
    CMD_TCP_FILE_STATUS = 0x40,
    CMD_TCP_RESET_FILES = 0x81,
    CMD_TCP_ACK_RESET_FILES = 0x41,
    CMD_TCP_DFILE = 0x82,
    CMD_TCP_ACK_DFILE = 0x42,
    CMD_TCP_BAD_DFILE = 0x43,
    CMD_TCP_REQ_UFILES = 0x85,
    CMD_TCP_UFILE = 0x45,
    CMD_TCP_ERR_UFILE = 0x46,
    CMD_TCP_NACK = 0xF0,
};

constexpr std::size_t kFrameOverhead = 8;   // magic, length, command, CRC
constexpr std::size_t kMaxBlockData = 1024; // data bytes of one file block
constexpr std::size_t kMaxFrameSize = 2048; // hard maximum of any frame read or built
constexpr std::size_t kResIdSize = 26;      // payload of CMD_UDP_RES_ID
constexpr std::size_t kFileBlockHeaderSize = 7;
constexpr std::size_t kFileBlockRefSize = 5;

struct FileBlockHeader {
    uint8_t FileType = 0;
    uint16_t Nums = 0;   // number of blocks of the file
    uint16_t CurNum = 0; // number of this block, from 1
    uint16_t DataLen = 0;
};

struct FileBlockRef {
    uint8_t FileType = 0;
    uint16_t Nums = 0;
    uint16_t CurNum = 0;
};

// CRC over count bytes: polynomial 0x1021, MSB first, no reflection, no final XOR, not augmented.
uint16_t Crc16(uint16_t start, const uint8_t *bytes, uint16_t count);

// Writes a whole frame into buffer; its length (payload + 8), or 0 when it does not fit.
uint16_t BuildFrame(uint8_t command, const uint8_t *payload, uint16_t length, uint8_t *buffer,
                    uint16_t capacity);

struct ParsedFrame {
    int verdict = 0; // 1 valid, 0 invalid
    uint8_t command = 0;
    uint16_t length = 0; // the length field L
    const uint8_t *payload = nullptr;
    uint16_t payloadLength() const { return length ? static_cast<uint16_t>(length - 1) : 0; }
};

// Valid only when the bytes are exactly one whole frame with a correct CRC.
ParsedFrame ParseFrame(const uint8_t *bytes, uint16_t count);

// Reassembly test of received bytes: drops the bytes before the first magic (all of them when there
// is none, and a magic whose length field exceeds the hard maximum), and gives the length of the
// whole frame now at the start of the buffer, or 0 when there is none yet.
int IsFrameComplete(uint8_t *buffer, uint16_t *count);

void PutFileBlockHeader(uint8_t *out, const FileBlockHeader &header);
FileBlockHeader GetFileBlockHeader(const uint8_t *in);
void PutFileBlockRef(uint8_t *out, const FileBlockRef &ref);
FileBlockRef GetFileBlockRef(const uint8_t *in);

} // namespace dorn
