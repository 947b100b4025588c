// Frame codec: CRC, building, checking and reassembling frames.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framebuf.h"
#include "protocol_frame.h"
#include "scale_simulator.h"

using namespace dorn;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds into a kMaxFrameSize buffer and trims it to the size BuildFrame returns; a refused build
// returns 0 and gives an empty vector.
Bytes Build(uint8_t command, const Bytes &payload) {
    Bytes out(kMaxFrameSize);
    uint16_t n = BuildFrame(command, payload.data(), static_cast<uint16_t>(payload.size()), out.data(),
                            static_cast<uint16_t>(out.size()));
    out.resize(n);
    return out;
}

// Crc16 starting from 0 over the text's bytes, with no terminating zero.
uint16_t CrcOf(const std::string &text) {
    return Crc16(0, reinterpret_cast<const uint8_t *>(text.data()), static_cast<uint16_t>(text.size()));
}

} // namespace

TEST(Crc16, CheckValuesAndItsRelationToXmodem) {
    EXPECT_EQ(CrcOf("abc"), 0x1EE4);
    EXPECT_EQ(CrcOf("123456789"), 0xBEEF);
    for (int b : {0, 1, 0x7F, 0xFF}) {
        uint8_t byte = static_cast<uint8_t>(b);
        // The CRC of a single byte equals the byte, so each empty-payload frame below ends with
        // its command byte followed by zero.
        EXPECT_EQ(Crc16(0, &byte, 1), b);
    }
    // CRC-16/XMODEM("123456789") is 0x31C3: the same CRC of the text followed by two zero bytes.
    std::string augmented = std::string("123456789") + '\0' + '\0';
    EXPECT_EQ(CrcOf(augmented), 0x31C3);
}

TEST(Crc16, AgreesWithTheSimulatorsOwnBitwiseDivision) {
    std::mt19937 random(7);
    // Seed 7 makes the 200 rounds repeatable; lengths run from 0 to 1099, covering empty input and
    // data longer than a kilobyte.
    for (int round = 0; round < 200; ++round) {
        Bytes data(random() % 1100);
        for (auto &b : data)
            b = static_cast<uint8_t>(random());
        const uint16_t crc = Crc16(0, data.data(), static_cast<uint16_t>(data.size()));
        ASSERT_EQ(crc, scalesim::ScaleSimulator::CrcByBits(data.data(), data.size()));
        ASSERT_EQ(crc, scalesim::ScaleSimulator::Crc(data.data(), data.size()));
    }
}

TEST(Frame, WorkedFramesAreBuiltExactly) {
    EXPECT_EQ(Build(CMD_UDP_POLL, {}), (Bytes{0xF8, 0x55, 0xCE, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Build(CMD_TCP_GET_STATUS, {}), (Bytes{0xF8, 0x55, 0xCE, 0x01, 0x00, 0x80, 0x80, 0x00}));
    EXPECT_EQ(Build(CMD_TCP_RESET_FILES, {0x40, 0, 0, 0}),
              (Bytes{0xF8, 0x55, 0xCE, 0x05, 0x00, 0x81, 0x40, 0x00, 0x00, 0x00, 0xA6, 0x01}));
    uint8_t ref[5];
    // Five-byte block reference (type 7, block 1), used as the REQ_UFILES payload.
    PutFileBlockRef(ref, FileBlockRef{7, 0, 1});
    EXPECT_EQ(Build(CMD_TCP_REQ_UFILES, Bytes(ref, ref + 5)),
              (Bytes{0xF8, 0x55, 0xCE, 0x06, 0x00, 0x85, 0x07, 0x00, 0x00, 0x01, 0x00, 0xED, 0xE5}));
    // And the simulator's own codec builds the same bytes.
    EXPECT_EQ(scalesim::ScaleSimulator::Frame(0x81, {0x40, 0, 0, 0}),
              Build(CMD_TCP_RESET_FILES, {0x40, 0, 0, 0}));
}

TEST(Frame, BuildRefusesABufferTooSmall) {
    uint8_t buffer[16];
    uint8_t payload[9] = {};
    // Payload 9 needs 9 + 8 = 17 bytes, with L + 7 and L counting the command byte, one more than
    // the buffer; payload 8 fits in exactly 16.
    EXPECT_EQ(BuildFrame(CMD_TCP_DFILE, payload, 9, buffer, sizeof buffer), 0);
    EXPECT_EQ(BuildFrame(CMD_TCP_DFILE, payload, 8, buffer, sizeof buffer), 16);
    // A null payload with a nonzero length is refused as well.
    EXPECT_EQ(BuildFrame(CMD_TCP_DFILE, nullptr, 3, buffer, sizeof buffer), 0);
}

TEST(Frame, ParseAcceptsOnlyOneWholeValidFrame) {
    Bytes good = Build(CMD_TCP_FILE_STATUS, {1, 2, 3, 4});
    ParsedFrame f = ParseFrame(good.data(), static_cast<uint16_t>(good.size()));
    ASSERT_EQ(f.verdict, 1);
    EXPECT_EQ(f.command, CMD_TCP_FILE_STATUS);
    // length is L: the command byte plus four payload bytes. The payload follows three magic
    // bytes, two length bytes and the command, at offset 6.
    EXPECT_EQ(f.length, 5);
    EXPECT_EQ(f.payload, good.data() + 6);

    struct Case {
        const char *what;
        Bytes bytes;
    };
    Bytes extra = Build(CMD_TCP_GET_STATUS, {});
    extra.push_back(0);
    Bytes longL = Build(CMD_TCP_GET_STATUS, {});
    longL[3] = 2;
    Bytes firstByte = Build(CMD_TCP_GET_STATUS, {});
    firstByte[0] = 0xF9;
    Bytes badCrc = good;
    badCrc[10] ^= 1; // the CRC's low byte
    Bytes two = good;
    two.insert(two.end(), good.begin(), good.end());
    const Case cases[] = {
        {"one byte more", extra},
        {"L one too large", longL},
        {"wrong first byte", firstByte},
        {"wrong CRC", badCrc},
        {"two frames", two},
        {"seven bytes", Bytes(good.begin(), good.begin() + 7)},
        {"empty", {}},
    };
    // Each case must be rejected: one frame has to start at byte 0 and end exactly at the buffer's
    // end.
    for (const Case &c : cases)
        EXPECT_EQ(ParseFrame(c.bytes.data(), static_cast<uint16_t>(c.bytes.size())).verdict, 0) << c.what;
}

TEST(Frame, CompletenessTestDropsNoiseAndWaitsForTheRest) {
    uint8_t buffer[kMaxFrameSize];
    uint16_t count;
    auto load = [&](const Bytes &b) {
        std::copy(b.begin(), b.end(), buffer);
        count = static_cast<uint16_t>(b.size());
    };

    load({0x02, 0xF8, 0x55, 0xCE, 0x01, 0x00, 0x80, 0x80});
    EXPECT_EQ(IsFrameComplete(buffer, &count), 0);
    EXPECT_EQ(count, 7); // the leading 02 is gone; 7 < L + 7 = 8
    buffer[count++] = 0x00;
    EXPECT_EQ(IsFrameComplete(buffer, &count), 8);
    EXPECT_EQ(ParseFrame(buffer, count).verdict, 1);

    load({0x01, 0x02, 0x03, 0x04, 0x05});
    // Five bytes with no magic in them are all discarded.
    EXPECT_EQ(IsFrameComplete(buffer, &count), 0);
    EXPECT_EQ(count, 0);

    load({0x01, 0x02});
    // These two bytes stay as they are: nothing is found and nothing is dropped.
    EXPECT_EQ(IsFrameComplete(buffer, &count), 0);
    EXPECT_EQ(count, 2);

    // A magic cut by the end of a read is kept for the next read.
    load({0x01, 0x02, 0x03, 0xF8, 0x55});
    EXPECT_EQ(IsFrameComplete(buffer, &count), 0);
    EXPECT_EQ(count, 2);

    // A length no frame can have is noise: the search goes on behind it.
    Bytes status = Build(CMD_TCP_GET_STATUS, {});
    Bytes noisy{0xF8, 0x55, 0xCE, 0xFF, 0xFF, 0x00};
    noisy.insert(noisy.end(), status.begin(), status.end());
    load(noisy);
    EXPECT_EQ(IsFrameComplete(buffer, &count), 8);
    // The impossible length made the search move past the first magic, and the real frame has been
    // moved to the start of the buffer.
    EXPECT_EQ(Bytes(buffer, buffer + 8), status);
}

TEST(FrameBuffer, HandsOutOneFrameAtATimeFromAStream) {
    Bytes a = Build(CMD_TCP_ACK_DFILE, {1, 2, 0, 1, 0});
    Bytes b = Build(CMD_TCP_ACK_DFILE, {1, 2, 0, 2, 0});
    Bytes stream{0x33};
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), b.begin(), b.end());

    FrameBuffer buffer;
    uint8_t out[kMaxFrameSize];
    // Byte by byte: exactly two frames come out, each when its last byte arrives.
    std::vector<Bytes> frames;
    // Feeds one byte per Commit and asks for a frame after each; the leading 0x33 is noise that
    // TakeFrame has to skip.
    for (uint8_t byte : stream) {
        *buffer.WritePtr() = byte;
        buffer.Commit(1);
        int n = buffer.TakeFrame(IsFrameComplete, out, sizeof out);
        if (n > 0)
            frames.emplace_back(out, out + n);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], a);
    EXPECT_EQ(frames[1], b);

    // Both in one piece: one call gives the first, the next call the second.
    std::copy(stream.begin(), stream.end(), buffer.WritePtr());
    buffer.Commit(stream.size());
    EXPECT_EQ(buffer.TakeFrame(IsFrameComplete, out, sizeof out), static_cast<int>(a.size()));
    EXPECT_EQ(buffer.TakeFrame(IsFrameComplete, out, sizeof out), static_cast<int>(b.size()));
    EXPECT_EQ(Bytes(out, out + b.size()), b);
    // Taking both frames leaves nothing buffered.
    EXPECT_EQ(buffer.Size(), 0u);
}
