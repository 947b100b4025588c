// Frame codec of the wire protocol (pure functions, no transport).
#include <array>
#include <cstring>

#include "protocol_frame.h"

namespace dorn {

namespace {

// Encodes and checks the scales' frames without any link. BuildFrame writes magic, length,
// command, payload and CRC into a caller's buffer, and ParseFrame accepts a byte run only when it
// is exactly one such frame. IsFrameComplete works on a receive buffer in place: it shifts out
// bytes up to the next magic and reports a whole frame's length once all of it has arrived. Crc16
// uses a 256-entry table built at compile time, and Get16/Put16 give the little-endian fields that
// the file block codecs also use.
constexpr uint8_t kMagic[3] = {0xF8, 0x55, 0xCE};

// Entry n is the register after byte n has been shifted through eight MSB-first steps of
// polynomial 0x1021.
constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        uint16_t reg = static_cast<uint16_t>(n << 8);
        for (int bit = 0; bit < 8; ++bit)
            reg = static_cast<uint16_t>((reg & 0x8000) ? (reg << 1) ^ 0x1021 : reg << 1);
        table[n] = reg;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

uint16_t Get16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Put16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

uint16_t Crc16(uint16_t start, const uint8_t *bytes, uint16_t count) {
    uint16_t reg = start;
    for (uint16_t i = 0; i < count; ++i)
        reg = static_cast<uint16_t>(kTable[reg >> 8] ^ (reg << 8) ^ bytes[i]);
    return reg;
}

uint16_t BuildFrame(uint8_t command, const uint8_t *payload, uint16_t length, uint8_t *buffer,
                    uint16_t capacity) {
    // The sum is taken in size_t so it cannot wrap in 16 bits. For example, length 65530 plus 8
    // would wrap to 2, but here it is refused against any capacity.
    if (!buffer || (length && !payload) || std::size_t(length) + kFrameOverhead > capacity)
        return 0;
    std::memcpy(buffer, kMagic, 3);
    // The length field counts the command byte as well, so an empty payload writes 1.
    Put16(buffer + 3, static_cast<uint16_t>(length + 1));
    buffer[5] = command;
    if (length)
        std::memmove(buffer + 6, payload, length);
    // The CRC starts at offset 5 and covers the command byte and the payload. For a 5-byte payload
    // it goes at bytes 11-12, and 13 is returned.
    Put16(buffer + 6 + length, Crc16(0, buffer + 5, static_cast<uint16_t>(length + 1)));
    return static_cast<uint16_t>(length + kFrameOverhead);
}

ParsedFrame ParseFrame(const uint8_t *bytes, uint16_t count) {
    ParsedFrame frame;
    // The shortest frame, with an empty payload, is 8 bytes.
    if (!bytes || count <= 7)
        return frame;
    uint16_t length = Get16(bytes + 3);
    // The count is payload + 8 and L is payload + 1, so they must differ by 7. For example, 13
    // bytes need L = 6.
    if (length != count - 7 || std::memcmp(bytes, kMagic, 3) != 0)
        return frame;
    // The CRC covers L bytes from the command byte and is compared with the frame's last two
    // bytes.
    if (Crc16(0, bytes + 5, static_cast<uint16_t>(count - 7)) != Get16(bytes + count - 2))
        return frame;
    frame.verdict = 1;
    frame.command = bytes[5];
    frame.length = length;
    frame.payload = bytes + 6;
    return frame;
}

int IsFrameComplete(uint8_t *buffer, uint16_t *count) {
    if (!buffer || !count)
        return 0;
    for (;;) {
        if (*count < 3)
            return 0;
        uint16_t p = 0;
        bool found = false;
        for (; p + 3 <= *count; ++p) {
            if (buffer[p] == kMagic[0] && buffer[p + 1] == kMagic[1] && buffer[p + 2] == kMagic[2]) {
                found = true;
                break;
            }
        }
        if (!found) {
            // Keep a tail that may be the start of a magic split over two reads.
            uint16_t keep = 0;
            // Only a trailing F8 55 or F8 can start a magic whose remaining bytes are still to
            // come.
            if (*count >= 2 && buffer[*count - 2] == kMagic[0] && buffer[*count - 1] == kMagic[1])
                keep = 2;
            else if (buffer[*count - 1] == kMagic[0])
                keep = 1;
            std::memmove(buffer, buffer + *count - keep, keep);
            *count = keep;
            return 0;
        }
        if (p > 0) {
            std::memmove(buffer, buffer + p, *count - p);
            *count = static_cast<uint16_t>(*count - p);
        }
        // This waits until at least seven bytes (magic, length and command) are buffered.
        if (*count < 7)
            return 0;
        // The whole frame is L + 7 bytes long, so L = 1 gives 8.
        std::size_t whole = std::size_t(Get16(buffer + 3)) + 7;
        // L = 0 gives 7, which is below the overhead. Only the first magic byte is dropped, so a
        // magic starting inside it can still be found.
        if (whole < kFrameOverhead || whole > kMaxFrameSize) {
            // No frame can be this long (or this short): this magic is noise; look further on.
            std::memmove(buffer, buffer + 1, *count - 1);
            *count = static_cast<uint16_t>(*count - 1);
            continue;
        }
        // Bytes after the whole frame stay in the buffer for the next call.
        return *count >= whole ? static_cast<int>(whole) : 0;
    }
}

// The header is the type byte then three u16 values at offsets 1, 3 and 5, 7 bytes in all. The
// reference below has the same first 5 bytes.
void PutFileBlockHeader(uint8_t *out, const FileBlockHeader &h) {
    out[0] = h.FileType;
    Put16(out + 1, h.Nums);
    Put16(out + 3, h.CurNum);
    Put16(out + 5, h.DataLen);
}

FileBlockHeader GetFileBlockHeader(const uint8_t *in) {
    return FileBlockHeader{in[0], Get16(in + 1), Get16(in + 3), Get16(in + 5)};
}

void PutFileBlockRef(uint8_t *out, const FileBlockRef &r) {
    out[0] = r.FileType;
    Put16(out + 1, r.Nums);
    Put16(out + 3, r.CurNum);
}

FileBlockRef GetFileBlockRef(const uint8_t *in) {
    return FileBlockRef{in[0], Get16(in + 1), Get16(in + 3)};
}

} // namespace dorn
