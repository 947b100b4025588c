#include "unitFileCopy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(const std::string &what, const std::string &path) {
    return what + " " + path + ": " + std::strerror(errno);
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
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        throw FileCopyError(Reason("Cannot open", source));
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw FileCopyError("Not a regular file: " + source);

    const std::string temporary = destination + ".tmp";
    Fd out;
    out.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0)
        throw FileCopyError(Reason("Cannot create", destination));
    auto fail = [&](const std::string &why) {
        ::unlink(temporary.c_str());
        throw FileCopyError(why);
    };
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(Reason("Cannot read", source));
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                fail(Reason("Cannot write", destination));
            }
            done += w;
        }
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd, times);
    if (::fsync(out.fd) != 0)
        fail(Reason("Cannot write", destination));
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0)
        fail(Reason("Cannot write", destination));
    if (::rename(temporary.c_str(), destination.c_str()) != 0)
        fail(Reason("Cannot write", destination));
}
