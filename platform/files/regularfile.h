// Reading a large file from outside the program without holding it twice: the same checks as the
// bounded read of boundedfile.h (only a regular file, opened without blocking, never more than the
// bound), then either the whole file read once straight into a buffer of its size (not zero-filled
// first, never copied), or the file kept open and read piece by piece where the caller asks.
//
// Threads: any; no shared state (a RegularFile is used by one thread at a time).
#pragma once

#include "boundedfile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace files {

struct WholeFile {
    ReadError error = ReadError::kNone;
    std::unique_ptr<char[]> data; // the bytes when error is kNone
    size_t size = 0;
    std::string reason; // for the user: the path and what is wrong with it (English, system texts)
    bool ok() const { return error == ReadError::kNone; }
    std::string_view bytes() const { return {data.get(), size}; }
};

// The regular file at `path` when it holds at most maxBytes bytes. Its size is taken once when it is
// opened and that many bytes are read; what the file gains meanwhile is not read, a file that shrinks
// gives the bytes it still had.
WholeFile ReadRegularFileOnce(const std::string &path, int64_t maxBytes);

// A regular file of at most a bound, open for reading pieces at given places.
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    // Opens the file when it is a regular file of at most maxBytes bytes; otherwise the error, with
    // the reason for the user (the path and what is wrong) in `reason`.
    ReadError Open(const std::string &path, int64_t maxBytes, std::string &reason);
    // The size when it was opened.
    int64_t Size() const { return size_; }
    // Up to `count` bytes from `offset` into `into`: fewer at the end of the file (or of a file that
    // shrank since), -1 when the file cannot be read.
    int64_t ReadAt(int64_t offset, char *into, size_t count) const;

private:
    int fd_ = -1;
    int64_t size_ = 0;
};

} // namespace files
