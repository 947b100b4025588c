// A connection to one password-protected database file.
//
// Open() only opens a file that exists (it never creates one) and proves the password with a read,
// so a wrong password fails here and not at the first query. Create() is for the tool that builds
// the shipped databases. Every connection has the collation UNOCASE, the function UFOLD(text) and a
// case-insensitive, Unicode-aware LIKE (unocase.h).
//
// How open failures are told apart (the cipher cannot tell a wrong key from random bytes):
//   - FileNotFound:  no file at the path;
//   - NotADatabase:  not a regular file, an empty file, a plain (unencrypted) SQLite file, or a file
//                    shorter than one cipher page or whose size is not a whole number of pages;
//   - WrongPassword: a file shaped like an encrypted database (whole pages) that the key does not
//                    open; a random file of whole pages is reported so too;
//                    an empty password is always wrong (every database is keyed);
//   - Busy:          another connection or program holds the file locked; the open waits a short,
//                    bounded time for the lock first;
//   - Other:         anything else (permissions, I/O), with the library's text.
// No message ever holds the password.
//
// A file that can only be read (the file, or its folder where a change writes its journal, is not
// writable, or the file system is mounted read-only) opens read-only: ReadOnly() tells it, and every
// change fails with FileReadOnly. A change that finds the disk full fails with DiskFull.
//
// The file is known by what it is (device and inode) from the moment it is opened. Every commit, of
// a transaction or of a single change, first checks (one stat of the path) that the path still names
// that file: when it was deleted or replaced from outside, the commit is refused (FileGone) and rolled
// back, so nothing more goes into a file no one will see again, and so does every later commit on the
// connection. (The library finds a file moved away on its own when a change begins; that is FileGone
// too.) The file-lost handler is told once, at the first refusal.
//
// Threads: a connection and everything made on it (statements, transactions, data sets) belong to
// one thread at a time. Use one connection per thread; different connections may run concurrently.
#pragma once

#include "cipher.h"
#include "status.h"
#include "value.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

struct sqlite3;

namespace db {

// Named parameters for Connection::Exec: {"name", value} (the name with or without its colon).
using Params = std::vector<std::pair<std::string, Value>>;

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens an existing database file (closing this connection first when open).
    Status Open(const std::string &path, const std::string &password, const CipherSettings &settings = {});
    // Makes a new, empty encrypted database file and opens it; AlreadyExists when the path is taken,
    // InvalidArgument for an empty password.
    Status Create(const std::string &path, const std::string &password, const CipherSettings &settings = {});
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    const std::string &Path() const { return path_; }
    // True when the open file can only be read (see above).
    bool ReadOnly() const { return readOnly_; }
    // True while the path names the very file that was opened (same device and inode, still linked);
    // false, from then on, once it was deleted or replaced from outside. One stat of the path.
    bool CheckFile();
    // Called (once per opened file, inside the refused commit: it must not use this connection) when a
    // commit is refused because the file has gone. The handler belongs to this object: it stays
    // through Close() and a move into it, and does not go along when the connection is moved away.
    void SetFileLostHandler(std::function<void()> handler);

    // Runs SQL that returns no rows. Without parameters the text may hold several statements.
    Status Exec(std::string_view sql);
    // One statement with named parameters; every parameter of the statement must be given.
    Status Exec(std::string_view sql, const Params &params);

    // Compacts the open database in place (VACUUM): the file keeps its key and settings; the work
    // goes through a temporary copy inside the engine, so a failure leaves the file as it was.
    // Fails (Busy) while another statement of this connection is still running.
    Status Compact();

    // Key of the last row inserted on this connection (the auto-numbered key).
    int64_t LastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    bool InTransaction() const;

    sqlite3 *Handle() const { return handle_; }

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        bool known = false;
        bool lost = false;
        bool told = false; // the file-lost handler has been called
    };
    friend class Statement;
    // A change was refused because the file has gone: noted, and the handler told the first time.
    void FileGone();
    void IdentifyFile();
    void WatchFile();
    static int CheckBeforeCommit(void *self);
    static int RefuseCommit(void *);

    Status Finish(const std::string &password, const std::optional<CipherSalt> &salt,
                  const CipherSettings &settings);
    sqlite3 *handle_ = nullptr;
    std::string path_;
    bool readOnly_ = false;
    FileIdentity file_;
    std::function<void()> onFileLost_;
};

} // namespace db
