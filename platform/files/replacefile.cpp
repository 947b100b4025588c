/*
 * Writes the bytes into a fresh temporary file, applies the mode, flushes and closes it, then
 * renames it over the target. It returns the errno of the first failing step and unlinks the
 * temporary file.
 */
#include "replacefile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

int ReplaceFile(const std::string &path, std::string_view bytes, mode_t mode, std::string temp) {
    // temp is a copy, so mkostemp may overwrite its trailing XXXXXX with the unique suffix.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    if (::fchmod(fd, mode) != 0)
        err = errno;
    // A write of zero bytes is taken as EIO instead of being retried forever.
    for (size_t done = 0; !err && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0)
            err = EIO;
        else if (errno != EINTR)
            err = errno;
    }
    // Flushing before the rename keeps the target's name from being given to data not yet on disk.
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err && errno != EINTR) // the descriptor is gone even then
        err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err)
        ::unlink(temp.c_str());
    return err;
}

} // namespace files
