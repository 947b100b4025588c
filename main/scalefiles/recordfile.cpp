#include "scalefiles/recordfile.h"

#include <cerrno>
#include <cstring>

namespace scalefiles {
namespace {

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
    other.file_ = nullptr;
}

RecordFileWriter &RecordFileWriter::operator=(RecordFileWriter &&other) noexcept {
    if (this != &other) {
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
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return FileError(ErrorCode::kFileOpen, path, Reason::kFileOpen, errno);
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    bool failed = std::ferror(file) != 0;
    int err = errno;
    std::fclose(file);
    if (failed)
        return FileError(ErrorCode::kFileRead, path, Reason::kFileRead, err ? err : EIO);
    return bytes;
}

} // namespace scalefiles
