// Copying a file whole, keeping its modification time: the scale data files travel this way between
// FILES/ and a memory card, and a fresh user database is made this way from Default.mdb.
//
// Threads: any; no shared state.
#pragma once

#include <stdexcept>
#include <string>

class FileCopyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies the source into the destination and gives it the source's modification time. The copy is
// written beside the destination under a temporary name and renamed over it only once complete, so
// an existing destination is never left half-written. Throws FileCopyError on failure (the
// temporary file is removed).
void CopyFileKeepDate(const std::string &source, const std::string &destination);
