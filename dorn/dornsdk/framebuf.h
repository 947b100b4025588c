// Bytes received on a stream link (TCP, serial line) but not yet handed out as a frame.
//
// Data is appended as it arrives; TakeFrame hands out exactly one whole frame at a time, found with
// the protocol's reassembly test, and keeps what follows it for the next call. The buffer never
// grows beyond its fixed capacity: the test drops noise and impossible lengths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dorn {

// The protocol's reassembly test: may drop leading bytes (count in/out); gives the length of the
// whole frame at the start of the buffer, or 0.
using FrameTest = int (*)(uint8_t *buffer, uint16_t *count);

class FrameBuffer {
public:
    static constexpr std::size_t kCapacity = 4096;

    // Room left for incoming bytes, and where to put them; Commit adds n bytes written there.
    uint8_t *WritePtr() { return data_.data() + size_; }
    std::size_t Room() const { return kCapacity - size_; }
    void Commit(std::size_t n) { size_ += n; }

    std::size_t Size() const { return size_; }
    void Clear() { size_ = 0; }

    // Runs the test; when a whole frame is held and fits out, copies it there, removes it and gives
    // its length; else 0 (the bytes held stay, less what the test dropped).
    int TakeFrame(FrameTest test, uint8_t *out, std::size_t capacity);

    // Copies out up to capacity raw bytes and removes them (reads without a test).
    std::size_t TakeRaw(uint8_t *out, std::size_t capacity);

private:
    std::array<uint8_t, kCapacity> data_{};
    std::size_t size_ = 0;
};

} // namespace dorn
