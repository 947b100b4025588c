// Copying a file whole, keeping its modification time: the scale data files travel this way between
// FILES/ and a memory card, and a fresh user database is made this way from Default.mdb.
//
// Threads: any; no shared state.
#pragma once

#include <stdexcept>
#include <string>

class FileCopyError : public std::runtime_error {
public:
    // `errorNumber`: the system's error number of the failed call (0 when none); `notRegular`: the
    // source is no regular file.
    explicit FileCopyError(const std::string &what, int errorNumber = 0, bool notRegular = false)
        : std::runtime_error(what), errorNumber_(errorNumber), notRegular_(notRegular) {}
    int ErrorNumber() const { return errorNumber_; }
    bool NotRegular() const { return notRegular_; }

private:
    int errorNumber_;
    bool notRegular_;
};

// Copies the source into the destination and gives it the source's modification time. Only a regular
// file is copied: a pipe, a device or a folder is refused at once, without waiting on it. The copy is
// written beside the destination under a temporary name and renamed over it only once complete, so
// an existing destination is never left half-written. Throws FileCopyError on failure (the
// temporary file is removed).
void CopyFileKeepDate(const std::string &source, const std::string &destination);
