#include "boundedfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace files {

ReadResult ReadRegularFile(const std::string &path, int64_t maxBytes) {
    ReadResult result;
    int64_t size = 0;
    const int fd = OpenRegularFile(path, maxBytes, size, result.error, result.reason);
    if (fd < 0)
        return result;
    // Read the size the file had, then look for more through a small buffer, so that a file read to
    // its end is never grown and copied; a file that grows meanwhile is still read up to the bound.
    result.bytes.resize(size_t(size));
    size_t done = 0;
    char probe[4096];
    for (;;) {
        const bool inPlace = done < result.bytes.size();
        char *into = inPlace ? result.bytes.data() + done : probe;
        const size_t room = inPlace
                                ? result.bytes.size() - done
                                : size_t(std::min<int64_t>(int64_t(sizeof probe), maxBytes - int64_t(done)));
        if (room == 0)
            break;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = ReadError::kUnreadable;
            result.reason = path + ": " + std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        if (!inPlace) {
            result.bytes.resize(done); // drops a tail left by a file that shrank meanwhile
            result.bytes.append(probe, size_t(n));
        }
        done += size_t(n);
    }
    if (result.error == ReadError::kNone && int64_t(done) >= maxBytes && done > size_t(size)) {
        // grown to the bound: more may follow
        char one;
        if (::read(fd, &one, 1) > 0) {
            result.error = ReadError::kTooLarge;
            result.reason = path + ": larger than " + std::to_string(maxBytes) + " bytes";
        }
    }
    result.bytes.resize(std::min(done, result.bytes.size()));
    ::close(fd);
    if (!result.ok())
        result.bytes.clear();
    return result;
}

} // namespace files
