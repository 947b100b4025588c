/*
 * Opens outside files through OpenRegularFile, which checks type and size on the open descriptor,
 * then reads them with positioned reads. ReadRegularFileOnce reads the opened size once into a
 * fresh buffer. RegularFile keeps the descriptor for ReadAt.
 */
#include "regularfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

int OpenRegularFile(const std::string &path, int64_t maxBytes, int64_t &size, ReadError &error,
                    std::string &reason) {
    // O_NONBLOCK keeps the open from waiting for a writer on a pipe; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENOENT || errno == ENOTDIR ? ReadError::kMissing : ReadError::kUnreadable;
        reason = path + ": " + std::strerror(errno);
        return -1;
    }
    // The checks use fstat on the descriptor already open, so they apply to the very file that
    // will be read.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = ReadError::kUnreadable;
        reason = path + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = ReadError::kNotRegular;
        reason = path + ": not a regular file";
    } else if (st.st_size > maxBytes) {
        error = ReadError::kTooLarge;
        reason = path + ": larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        size = int64_t(st.st_size);
        return fd;
    }
    ::close(fd);
    return -1;
}

namespace {

// pread leaves the descriptor's file position alone; the result is the count read, which is short
// at the end of the file.
int64_t ReadFully(int fd, int64_t offset, char *into, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, into + done, count - done, off_t(offset + int64_t(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break; // shrunk meanwhile
        done += size_t(n);
    }
    return int64_t(done);
}

} // namespace

WholeFile ReadRegularFileOnce(const std::string &path, int64_t maxBytes) {
    WholeFile result;
    int64_t size = 0;
    const int fd = OpenRegularFile(path, maxBytes, size, result.error, result.reason);
    if (fd < 0)
        return result;
    // An empty file still gets a one-byte buffer, so data is not null while size stays 0.
    result.data = std::make_unique_for_overwrite<char[]>(size ? size_t(size) : 1);
    const int64_t n = ReadFully(fd, 0, result.data.get(), size_t(size));
    if (n < 0) {
        result.error = ReadError::kUnreadable;
        result.reason = path + ": " + std::strerror(errno);
        result.data.reset();
    } else {
        result.size = size_t(n);
    }
    ::close(fd);
    return result;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

// A descriptor from an earlier Open is closed first; after a failed Open fd_ is -1, so ReadAt
// returns -1.
ReadError RegularFile::Open(const std::string &path, int64_t maxBytes, std::string &reason) {
    if (fd_ >= 0)
        ::close(fd_);
    size_ = 0;
    ReadError error = ReadError::kNone;
    fd_ = OpenRegularFile(path, maxBytes, size_, error, reason);
    return error;
}

int64_t RegularFile::ReadAt(int64_t offset, char *into, size_t count) const {
    return fd_ < 0 ? -1 : ReadFully(fd_, offset, into, count);
}

} // namespace files
