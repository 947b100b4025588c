/*
 * Reads one regular file into a single buffer sized from fstat, without zero-filling it. The file
 * is opened without blocking, its kind and size are checked against the bound, and then read is
 * called in a loop until the recorded size is reached. Every failure leaves data empty and size
 * zero, with an error kind and a reason that names the path.
 */
#include "wholefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

WholeFile ReadRegularFileOnce(const std::string &path, int64_t maxBytes) {
    WholeFile result;
    // O_NONBLOCK keeps the open of a FIFO or device from hanging before fstat can refuse it as not
    // regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.error = errno == ENOENT || errno == ENOTDIR ? ReadError::kMissing : ReadError::kUnreadable;
        result.reason = path + ": " + std::strerror(errno);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = ReadError::kUnreadable;
        result.reason = path + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result.error = ReadError::kNotRegular;
        result.reason = path + ": not a regular file";
    } else if (st.st_size > maxBytes) {
        result.error = ReadError::kTooLarge;
        result.reason = path + ": larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        const size_t size = size_t(st.st_size);
        // An empty file still gets one byte, so data is non-null and bytes() views a real pointer
        // with size 0.
        result.data = std::make_unique_for_overwrite<char[]>(size ? size : 1);
        while (result.size < size) {
            const ssize_t n = ::read(fd, result.data.get() + result.size, size - result.size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.error = ReadError::kUnreadable;
                result.reason = path + ": " + std::strerror(errno);
                break;
            }
            if (n == 0)
                break; // shrunk meanwhile
            result.size += size_t(n);
        }
    }
    ::close(fd);
    if (!result.ok()) {
        result.data.reset();
        result.size = 0;
    }
    return result;
}

} // namespace files
