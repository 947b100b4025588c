// Fuzz target of the frame reader: arbitrary bytes arrive in arbitrary pieces; every frame handed
// out must be one whole, bounded frame, and nothing may read or write out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framebuf.h"
#include "protocol_frame.h"

using namespace dorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    // The first byte chooses the piece sizes, the rest is the stream.
    unsigned step = 1 + data[0] % 97;
    const uint8_t *stream = data + 1;
    std::size_t left = size - 1;

    static FrameBuffer buffer;
    buffer.Clear();
    uint8_t frame[kMaxFrameSize];
    while (left > 0) {
        std::size_t n = std::min<std::size_t>({left, step, buffer.Room()});
        if (n == 0)
            std::abort(); // the buffer must never fill up without handing out or dropping bytes
        std::memcpy(buffer.WritePtr(), stream, n);
        buffer.Commit(n);
        stream += n;
        left -= n;
        step = 1 + (step * 7 + 3) % 1500;
        int whole;
        while ((whole = buffer.TakeFrame(IsFrameComplete, frame, sizeof frame)) > 0) {
            if (whole < 8 || static_cast<std::size_t>(whole) > kMaxFrameSize)
                std::abort();
            if (frame[0] != 0xF8 || frame[1] != 0x55 || frame[2] != 0xCE)
                std::abort();
            if (std::size_t(frame[3] | frame[4] << 8) + 7 != static_cast<std::size_t>(whole))
                std::abort();
            ParsedFrame parsed = ParseFrame(frame, static_cast<uint16_t>(whole));
            if (parsed.verdict) {
                // A valid frame is rebuilt byte for byte from its parts.
                uint8_t rebuilt[kMaxFrameSize];
                uint16_t m = BuildFrame(parsed.command, parsed.payload, parsed.payloadLength(), rebuilt,
                                        sizeof rebuilt);
                if (m != whole || std::memcmp(rebuilt, frame, m) != 0)
                    std::abort();
            }
        }
    }
    // The plain parser on the raw input, at every length.
    uint16_t count = static_cast<uint16_t>(std::min<std::size_t>(size, 0xFFFF));
    ParseFrame(data, count);
    return 0;
}
