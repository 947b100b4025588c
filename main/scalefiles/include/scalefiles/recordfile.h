// Writing and reading the data files record by record, so that a catalogue of any size is streamed
// from the database to the file without being held in memory.
#pragma once

#include "scalefiles/records.h"
#include "scalefiles/result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace scalefiles {

// A data file being written: created anew (an old file of the name is overwritten), one record a call.
// Errors: kFileCreate from Create, kFileWrite from Append and Close, or the encoder's own error from
// Write (then nothing of that record is written). Whatever was written before a failure stays in the
// file. Not for use from several threads at once.
class RecordFileWriter {
public:
    static Result<RecordFileWriter> Create(const std::filesystem::path &path);

    RecordFileWriter(RecordFileWriter &&other) noexcept;
    RecordFileWriter &operator=(RecordFileWriter &&other) noexcept;
    RecordFileWriter(const RecordFileWriter &) = delete;
    RecordFileWriter &operator=(const RecordFileWriter &) = delete;
    ~RecordFileWriter(); // closes the file if Close was not called; errors then go unreported

    // Writes one whole record.
    Status Append(std::string_view record);
    // Encodes and writes one record.
    template <class R> Status Write(const R &record) {
        auto bytes = Encode(record);
        if (!bytes)
            return bytes.error();
        return Append(*bytes);
    }
    // Flushes and closes; the file is complete only when this succeeds.
    Status Close();

    uint64_t records() const { return records_; }
    uint64_t bytes() const { return bytes_; }
    const std::filesystem::path &path() const { return path_; }

private:
    RecordFileWriter(std::FILE *file, std::filesystem::path path) : file_(file), path_(std::move(path)) {}
    std::FILE *file_ = nullptr;
    std::filesystem::path path_;
    uint64_t records_ = 0;
    uint64_t bytes_ = 0;
};

// The bound on a data file read whole: far above what a scale's memory holds.
inline constexpr int64_t kMaxDataFileBytes = 256 * 1024 * 1024;

// The whole content of a data file: only a regular file within kMaxDataFileBytes (kFileOpen when it
// cannot be opened or is no regular file, kFileRead on a read error or when it is larger).
Result<std::string> ReadFileBytes(const std::filesystem::path &path);

// Walks the records of a file's bytes: `Next` decodes the record at the current position and moves past
// it; `pos` is the progress within the bytes. At the end Next is not to be called (check atEnd).
template <class R> class RecordCursor {
public:
    using Decoder = Result<Decoded<R>> (*)(std::string_view);
    RecordCursor(std::string_view bytes, Decoder decode) : bytes_(bytes), decode_(decode) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    size_t pos() const { return pos_; }
    // The error's offset is made absolute (within the whole bytes).
    Result<R> Next() {
        auto decoded = decode_(bytes_.substr(pos_));
        if (!decoded) {
            Error e = decoded.error();
            e.offset += pos_;
            return e;
        }
        pos_ += decoded->size;
        return std::move(decoded->record);
    }

private:
    std::string_view bytes_;
    Decoder decode_;
    size_t pos_ = 0;
};

} // namespace scalefiles
