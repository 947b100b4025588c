// Reading a large file from outside the program once, straight into a buffer of its size: the bytes
// are not zero-filled first and never copied (a product file of hundreds of megabytes is read in
// one pass and held once). The same checks as the bounded read of boundedfile.h: only a regular file,
// opened without blocking, never more than the bound.
//
// Threads: any; no shared state.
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

} // namespace files
