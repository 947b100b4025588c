#include "framebuf.h"

#include <algorithm>
#include <cstring>

namespace dorn {

int FrameBuffer::TakeFrame(FrameTest test, uint8_t *out, std::size_t capacity) {
    if (!test || size_ == 0)
        return 0;
    for (;;) {
        uint16_t count = static_cast<uint16_t>(std::min<std::size_t>(size_, 0xFFFF));
        std::size_t before = count;
        int whole = test(data_.data(), &count);
        std::size_t dropped = before - count;
        if (dropped) {
            // The test moved the rest of what it saw to the front; bring along what it did not see.
            std::memmove(data_.data() + count, data_.data() + before, size_ - before);
            size_ -= dropped;
        }
        if (whole <= 0)
            return 0;
        std::size_t n = static_cast<std::size_t>(whole);
        if (n > capacity) {
            // The caller's buffer cannot take it: drop its first byte and look for the next frame.
            std::memmove(data_.data(), data_.data() + 1, size_ - 1);
            --size_;
            continue;
        }
        std::memcpy(out, data_.data(), n);
        std::memmove(data_.data(), data_.data() + n, size_ - n);
        size_ -= n;
        return whole;
    }
}

std::size_t FrameBuffer::TakeRaw(uint8_t *out, std::size_t capacity) {
    std::size_t n = std::min(size_, capacity);
    std::memcpy(out, data_.data(), n);
    std::memmove(data_.data(), data_.data() + n, size_ - n);
    size_ -= n;
    return n;
}

} // namespace dorn
