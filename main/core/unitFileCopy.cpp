#include "unitFileCopy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The failure of the last system call on a path.
FileCopyError SystemError(const std::string &what, const std::string &path) {
    const int err = errno;
    return FileCopyError(what + " " + path + ": " + std::strerror(err), err);
}

// Closes a descriptor once.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

void CopyFileKeepDate(const std::string &source, const std::string &destination) {
    Fd in;
    // Opened without waiting (a named pipe without a writer would block the open for ever) and
    // taken only when the opened file is a regular one; reading a regular file never waits anyway.
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in.fd < 0)
        throw SystemError("Cannot open", source);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        throw SystemError("Cannot read", source);
    if (!S_ISREG(st.st_mode))
        throw FileCopyError("Not a regular file: " + source, 0, true);
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);

    const std::string temporary = destination + ".tmp";
    Fd out;
    out.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0)
        throw SystemError("Cannot create", destination);
    auto fail = [&](const FileCopyError &why) {
        ::unlink(temporary.c_str());
        throw why;
    };
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(SystemError("Cannot read", source));
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                fail(SystemError("Cannot write", destination));
            }
            done += w;
        }
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd, times);
    if (::fsync(out.fd) != 0)
        fail(SystemError("Cannot write", destination));
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0)
        fail(SystemError("Cannot write", destination));
    if (::rename(temporary.c_str(), destination.c_str()) != 0)
        fail(SystemError("Cannot write", destination));
}
