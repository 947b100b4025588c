#include "boundedfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

ReadResult ReadRegularFile(const std::string &path, int64_t maxBytes) {
    ReadResult result;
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
        // Read to the end, but never past the bound, even if the file grows meanwhile.
        result.bytes.resize(size_t(st.st_size));
        size_t done = 0;
        for (;;) {
            if (done == result.bytes.size()) {
                if (int64_t(done) >= maxBytes)
                    break;
                result.bytes.resize(size_t(std::min<int64_t>(maxBytes, int64_t(done) + 65536)));
            }
            const ssize_t n = ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.error = ReadError::kUnreadable;
                result.reason = path + ": " + std::strerror(errno);
                break;
            }
            if (n == 0)
                break;
            done += size_t(n);
        }
        result.bytes.resize(done);
        if (result.error == ReadError::kNone && int64_t(done) >= maxBytes && done > size_t(st.st_size)) {
            result.error = ReadError::kTooLarge;
            result.reason = path + ": larger than " + std::to_string(maxBytes) + " bytes";
        }
    }
    ::close(fd);
    if (!result.ok())
        result.bytes.clear();
    return result;
}

} // namespace files
