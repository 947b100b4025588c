#include "memprobe.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace dorn {
namespace {

// Copies through the kernel, which reports an unmapped address instead of faulting. Where the
// call is not allowed at all, only the null check stands.
bool KernelCopy(void *to, const void *from, std::size_t count) {
    iovec local{to, count};
    iovec remote{const_cast<void *>(from), count};
    ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (n < 0)
        return errno != EFAULT;
    return static_cast<std::size_t>(n) == count;
}

} // namespace

bool IsReadable(const void *p, std::size_t count) {
    if (!p)
        return false;
    std::vector<unsigned char> copy(count);
    return count == 0 || KernelCopy(copy.data(), p, count);
}

bool IsWritable(void *p, std::size_t count) {
    if (!p)
        return false;
    if (count == 0)
        return true;
    // Write back what is there: the probe changes nothing.
    std::vector<unsigned char> copy(count);
    if (!KernelCopy(copy.data(), p, count))
        return false;
    iovec local{copy.data(), count};
    iovec remote{p, count};
    ssize_t n = process_vm_writev(getpid(), &local, 1, &remote, 1, 0);
    if (n < 0)
        return errno != EFAULT;
    return static_cast<std::size_t>(n) == count;
}

bool IsReadableText(const char *p, std::size_t limit) {
    if (!p)
        return false;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t done = 0;
    while (done < limit) {
        // Read up to the end of the page: the next page may not exist behind a short text.
        uintptr_t at = reinterpret_cast<uintptr_t>(p + done);
        std::size_t chunk = std::min(limit - done, page - at % page);
        char buf[4096];
        chunk = std::min(chunk, sizeof buf);
        if (!KernelCopy(buf, p + done, chunk))
            return false;
        for (std::size_t i = 0; i < chunk; ++i)
            if (buf[i] == '\0')
                return done + i > 0;
        done += chunk;
    }
    return true;
}

} // namespace dorn
