#include "connection.h"

#include "sqlerror.h"
#include "sqlfunctions.h"
#include "statement.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Opening waits less for a lock: a file another program holds is told at once, not after a long,
// silent wait.
constexpr int kOpenBusyTimeoutMs = 1500;
// Upper bound of a connection's page cache, in KiB. The library's default (2 MB) is smaller than a
// user database of 10,000 products, and a scan through a cache smaller than the file keeps none of
// it, so every build of the scale files read and decrypted every page again. 32 MB holds a database
// of about 100,000 products; the cache takes memory only as pages are read, up to this bound, and
// keeps it while the connection is open.
constexpr int kPageCacheKib = 32 * 1024;

// Whether a change to the file can be written: the file itself and its folder (a change writes its
// journal beside the file). A read-only file system fails both.
bool Writable(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Shape of the file: what can be said about it without the key.
// An encrypted file's first 16 bytes are its key's salt: handed back in `salt` when read.
Status CheckShape(const std::string &path, int pageSize, bool *looksEncrypted,
                  std::optional<CipherSalt> *salt) {
    *looksEncrypted = false;
    salt->reset();
    // Opened without waiting and looked at through the descriptor: what is read is the file that was
    // looked at, and a pipe put under the name is never waited on.
    struct stat st {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        return {ErrorCode::FileNotFound, "Database file not found: " + path};
    if (fd < 0 ? ::stat(path.c_str(), &st) != 0 : ::fstat(fd, &st) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        if (err == ENOENT || err == ENOTDIR)
            return {ErrorCode::FileNotFound, "Database file not found: " + path};
        return {ErrorCode::Other, "Cannot access the database file " + path + ": " + std::strerror(err)};
    }
    CipherSalt header{};
    bool read = false;
    if (fd >= 0) {
        if (S_ISREG(st.st_mode))
            read = ::pread(fd, header.data(), header.size(), 0) == ssize_t(header.size());
        ::close(fd);
    }
    if (!S_ISREG(st.st_mode))
        return {ErrorCode::NotADatabase, "Not a database file (not a regular file): " + path};
    if (st.st_size == 0)
        return {ErrorCode::NotADatabase, "Not a database file (the file is empty): " + path};
    if (read && std::memcmp(header.data(), "SQLite format 3", 16) == 0)
        return {ErrorCode::NotADatabase, "Not an encrypted database (a plain SQLite file): " + path};
    if (st.st_size < pageSize || st.st_size % pageSize != 0)
        return {ErrorCode::NotADatabase,
                "Not a database file (its size is not a whole number of pages): " + path};
    *looksEncrypted = true;
    if (read)
        *salt = header;
    return {};
}

} // namespace

Connection::~Connection() {
    Close();
}

Connection::Connection(Connection &&other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)),
      readOnly_(std::exchange(other.readOnly_, false)), file_(std::exchange(other.file_, {})) {
    WatchFile();
}

Connection &Connection::operator=(Connection &&other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        readOnly_ = std::exchange(other.readOnly_, false);
        file_ = std::exchange(other.file_, {});
        WatchFile(); // the check now reports to this object
    }
    return *this;
}

void Connection::Close() {
    if (handle_) {
        // Statements still alive keep the handle open after this; a file found gone never takes a
        // commit from them either.
        sqlite3_commit_hook(handle_, file_.lost ? RefuseCommit : nullptr, nullptr);
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
    }
    path_.clear();
    readOnly_ = false;
    file_ = {};
}

void Connection::SetFileLostHandler(std::function<void()> handler) {
    onFileLost_ = std::move(handler);
}

void Connection::IdentifyFile() {
    file_ = {};
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        file_.device = st.st_dev;
        file_.inode = st.st_ino;
        file_.known = true;
    }
    WatchFile();
}

void Connection::WatchFile() {
    if (handle_)
        sqlite3_commit_hook(handle_, file_.known ? CheckBeforeCommit : nullptr, this);
}

bool Connection::CheckFile() {
    if (!handle_ || !file_.known)
        return true;
    if (file_.lost)
        return false;
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && st.st_dev == file_.device && st.st_ino == file_.inode &&
        st.st_nlink > 0)
        return true;
    file_.lost = true;
    return false;
}

void Connection::FileGone() {
    const bool told = file_.told;
    file_.lost = file_.told = true;
    if (!told && onFileLost_)
        onFileLost_();
}

int Connection::CheckBeforeCommit(void *self) {
    auto *conn = static_cast<Connection *>(self);
    if (conn->CheckFile())
        return 0;
    conn->FileGone();
    return 1; // turns the commit into a rollback
}

int Connection::RefuseCommit(void *) {
    return 1;
}

Status Connection::Open(const std::string &path, const std::string &password,
                        const CipherSettings &settings) {
    Close();
    bool looksEncrypted = false;
    std::optional<CipherSalt> salt;
    if (Status s = CheckShape(path, settings.pageSize, &looksEncrypted, &salt); !s)
        return s;
    if (password.empty()) // every database is keyed; the cipher takes an empty key as "no cipher"
        return {ErrorCode::WrongPassword, "Wrong password for the database " + path};
    // Never create: a file that vanished since the check fails here. Read-only when a change could
    // not be written. No per-call mutex: a connection is used by one thread at a time.
    const int access = Writable(path) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(path.c_str(), &handle_, access | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Status s = detail::SqlStatus(rc, handle_, "Cannot open the database " + path);
        Close();
        return s;
    }
    path_ = path;
    Status s = Finish(password, salt, settings);
    if (!s) {
        Close();
        if (s.code() == ErrorCode::NotADatabase && looksEncrypted)
            return {ErrorCode::WrongPassword, "Wrong password for the database " + path};
        return s;
    }
    readOnly_ = sqlite3_db_readonly(handle_, "main") == 1;
    IdentifyFile();
    return s;
}

Status Connection::Create(const std::string &path, const std::string &password,
                          const CipherSettings &settings) {
    Close();
    if (password.empty())
        return {ErrorCode::InvalidArgument, "A database needs a password"};
    // Exclusive creation: an existing file is never touched.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            return {ErrorCode::AlreadyExists, "The file already exists: " + path};
        if (errno == ENOENT || errno == ENOTDIR)
            return {ErrorCode::FileNotFound, "The folder of the new database does not exist: " + path};
        if (errno == ENOSPC)
            return {ErrorCode::DiskFull, "The disk is full: " + path};
        if (errno == EROFS)
            return {ErrorCode::FileReadOnly, "The folder can only be read: " + path};
        return {ErrorCode::Other, "Cannot create the database " + path + ": " + std::strerror(errno)};
    }
    ::close(fd);
    int rc = sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Status s =
        rc == SQLITE_OK ? Status() : detail::SqlStatus(rc, handle_, "Cannot create the database " + path);
    if (s) {
        path_ = path;
        s = Finish(password, NewSalt(), settings);
    }
    // Write the first page now, so the new file is a database on disk at once.
    if (s)
        s = Exec("PRAGMA user_version = 0");
    if (s)
        IdentifyFile();
    if (!s) {
        Close();
        ::unlink(path.c_str());
    }
    return s;
}

Status Connection::Finish(const std::string &password, const std::optional<CipherSalt> &salt,
                          const CipherSettings &settings) {
    int rc = ApplyKey(handle_, password, salt, settings);
    if (rc != SQLITE_OK)
        return {ErrorCode::Other, "Cannot apply the database key: " + std::string(sqlite3_errstr(rc))};
    rc = detail::RegisterFunctions(handle_);
    if (rc != SQLITE_OK)
        return detail::SqlStatus(rc, handle_, "Cannot register the text functions");
    sqlite3_busy_timeout(handle_, kOpenBusyTimeoutMs);
    // The probe read: the first page is decrypted here, so a wrong key fails now.
    sqlite3_stmt *probe = nullptr;
    rc = sqlite3_prepare_v2(handle_, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(probe);
        if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(probe);
    sqlite3_busy_timeout(handle_, kBusyTimeoutMs);
    if (rc == SQLITE_OK) {
        const std::string cache = "PRAGMA cache_size = -" + std::to_string(kPageCacheKib);
        rc = sqlite3_exec(handle_, cache.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return detail::SqlStatus(rc, handle_, "Cannot size the page cache of " + path_);
        return {};
    }
    if ((rc & 0xFF) == SQLITE_NOTADB)
        return {ErrorCode::NotADatabase, "Not a database file: " + path_};
    return detail::SqlStatus(rc, handle_, "Cannot read the database " + path_);
}

Status Connection::Exec(std::string_view sql) {
    if (!handle_)
        return {ErrorCode::NotOpen, "The database is not open"};
    std::string text(sql);
    char *err = nullptr;
    int rc = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &err);
    Status s;
    if (rc != SQLITE_OK) {
        const ErrorCode code = detail::CodeOf(rc, handle_);
        s = Status(code, code == ErrorCode::FileGone ? detail::kFileGoneText
                         : err                       ? err
                                                     : sqlite3_errstr(rc));
        if (code == ErrorCode::FileGone)
            FileGone();
    }
    sqlite3_free(err);
    return s;
}

Status Connection::Exec(std::string_view sql, const Params &params) {
    Statement st;
    if (Status s = st.Prepare(*this, sql); !s)
        return s;
    if (Status s = st.BindAll(params); !s)
        return s;
    return st.Exec();
}

Status Connection::Compact() {
    if (InTransaction())
        return {ErrorCode::InvalidState, "Cannot compact the database inside a transaction"};
    return Exec("VACUUM");
}

int64_t Connection::LastInsertId() const {
    return handle_ ? sqlite3_last_insert_rowid(handle_) : 0;
}

int Connection::Changes() const {
    return handle_ ? sqlite3_changes(handle_) : 0;
}

bool Connection::InTransaction() const {
    return handle_ && sqlite3_get_autocommit(handle_) == 0;
}

} // namespace db
