/*
 * Writes a file of records through a buffered stdio stream and reads a whole data file through a
 * size-bounded read, turning each failure into an Error that carries the file name, an errno
 * value, the full path and a sentence about the cause. RecordFileWriter::Create opens the file for
 * binary writing, Append adds one record and counts records and bytes, and Close flushes and
 * closes the stream. The writer alone owns its FILE handle: a move hands the handle over and
 * leaves the source with none, and the destructor closes whatever is still open without reporting
 * errors.
 */
#include "scalefiles/recordfile.h"

#include "files/boundedfile.h"

#include <cerrno>
#include <cstring>

namespace scalefiles {
namespace {

// The Error's number is the errno value, and its extra words are the full path and strerror's
// wording of that value.
Error FileError(ErrorCode code, const std::filesystem::path &path, Reason reason, int err) {
    return Error{code, path.filename().string(), err, 0, reason, {path.string(), std::strerror(err)}};
}

} // namespace

Result<RecordFileWriter> RecordFileWriter::Create(const std::filesystem::path &path) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return FileError(ErrorCode::kFileCreate, path, Reason::kFileCreate, errno);
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16); // many small records: write them in large blocks
    return RecordFileWriter(file, path);
}

RecordFileWriter::RecordFileWriter(RecordFileWriter &&other) noexcept
    : file_(other.file_), path_(std::move(other.path_)), records_(other.records_), bytes_(other.bytes_) {
    // Nulling the source's handle keeps its destructor and Close from closing the file that this
    // writer now owns.
    other.file_ = nullptr;
}

RecordFileWriter &RecordFileWriter::operator=(RecordFileWriter &&other) noexcept {
    if (this != &other) {
        // The handle held before the move is closed first, with its errors unreported, so that it
        // is not leaked.
        if (file_)
            std::fclose(file_);
        file_ = other.file_;
        path_ = std::move(other.path_);
        records_ = other.records_;
        bytes_ = other.bytes_;
        other.file_ = nullptr;
    }
    return *this;
}

RecordFileWriter::~RecordFileWriter() {
    if (file_)
        std::fclose(file_);
}

Status RecordFileWriter::Append(std::string_view record) {
    if (!file_)
        return FileError(ErrorCode::kFileWrite, path_, Reason::kFileClosed, EBADF);
    // errno is cleared first so that a short write which sets no errno is reported as EIO instead
    // of with a stale value.
    errno = 0;
    if (std::fwrite(record.data(), 1, record.size(), file_) != record.size())
        return FileError(ErrorCode::kFileWrite, path_, Reason::kFileWrite, errno ? errno : EIO);
    ++records_;
    bytes_ += record.size();
    return {};
}

Status RecordFileWriter::Close() {
    if (!file_)
        return {};
    errno = 0;
    // The flush's errno is kept ahead of fclose's, so the first failure is the one reported. The
    // handle is dropped even on failure, so a later Close returns success and a later Append
    // refuses with EBADF.
    bool flushed = std::fflush(file_) == 0;
    int err = errno;
    bool closed = std::fclose(file_) == 0;
    if (!err)
        err = errno;
    file_ = nullptr;
    if (!flushed || !closed)
        return FileError(ErrorCode::kFileWrite, path_, Reason::kFileWrite, err ? err : EIO);
    return {};
}

Result<std::string> ReadFileBytes(const std::filesystem::path &path) {
    // Through the bounded read: a pipe, a device or a folder under a data file's name is refused at
    // once instead of being waited on or read without end.
    files::ReadResult read = files::ReadRegularFile(path.string(), kMaxDataFileBytes);
    if (read.ok())
        return std::move(read.bytes);
    if (read.error == files::ReadError::kMissing)
        return FileError(ErrorCode::kFileOpen, path, Reason::kFileOpen, ENOENT);
    // The bounded read's reason is the path followed by what is wrong with the file.
    const std::string prefix = path.string() + ": ";
    // The path prefix is stripped because the Error already carries the path in its own field.
    std::string why = read.reason.starts_with(prefix) ? read.reason.substr(prefix.size()) : read.reason;
    // Something that is not a regular file counts as an open failure with EINVAL; a file that is
    // too large is a read failure with EFBIG, and any other problem is a read failure with EIO.
    const bool open = read.error == files::ReadError::kNotRegular;
    return Error{open ? ErrorCode::kFileOpen : ErrorCode::kFileRead,
                 path.filename().string(),
                 read.error == files::ReadError::kTooLarge ? EFBIG
                 : open                                    ? EINVAL
                                                           : EIO,
                 0,
                 open ? Reason::kFileOpen : Reason::kFileRead,
                 {path.string(), std::move(why)}};
}

} // namespace scalefiles
