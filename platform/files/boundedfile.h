// Reading a whole file that comes from outside the program (a language file, a registry file, a
// picture, a font, an imported file) without trusting it: only a regular file is read, never a
// device, a pipe or a folder (a link is followed to what it names), and never more than a bound that
// fits the kind of file. Opening never blocks, even on a pipe.
//
// Threads: any; no shared state.
#pragma once

#include <cstdint>
#include <string>

namespace files {

enum class ReadError { kNone, kMissing, kNotRegular, kTooLarge, kUnreadable };

struct ReadResult {
    ReadError error = ReadError::kNone;
    std::string bytes;  // the file's content when error is kNone
    std::string reason; // for the user: the path and what is wrong with it (English, system texts)
    bool ok() const { return error == ReadError::kNone; }
};

// The whole file when it is a regular file of at most maxBytes bytes.
ReadResult ReadRegularFile(const std::string &path, int64_t maxBytes);

// The checks every read of an outside file makes: opens `path` without blocking and, when it is a
// regular file of at most maxBytes bytes, returns its descriptor (to be closed by the caller) and its
// size; otherwise -1, with the error and the reason for the user (the path and what is wrong).
int OpenRegularFile(const std::string &path, int64_t maxBytes, int64_t &size, ReadError &error,
                    std::string &reason);

// Bounds of the kinds of file the program reads whole.
inline constexpr int64_t kMaxLanguageFileBytes = 16 * 1024 * 1024;
inline constexpr int64_t kMaxPictureBytes = 8 * 1024 * 1024;

} // namespace files
