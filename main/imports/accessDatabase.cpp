/*
 * Reads an old database file through a separate reader program, one child process per request.
 * OpenAccessDatabase opens the file once as a regular non-blocking descriptor, wraps it in
 * AccessDatabase and has the reader check it with "open". Columns and Read then each spawn a new
 * child, with that descriptor as its input and a pipe as descriptor 3 for the reply. RunReader
 * collects the reply under a deadline, giving the caller a turn about every 50 ms, and kills the
 * child on timeout or an oversized reply. Call maps each outcome to a db::Status with a text from
 * the lookup.
 */
#include "accessDatabase.h"

#include "accessRows.h"
#include "core/unitMainDataTexts.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// posix_spawn hands this process's environment on to the child.
extern char **environ;

namespace imports {

namespace {

using Clock = std::chrono::steady_clock;

// More than any database of the old versions holds; a reply that grows past it is not read on.
constexpr size_t kMaxReplyBytes = size_t(1) << 30;
// How often the caller gets its turn while a child reads.
constexpr std::chrono::milliseconds kTurn(50);

class Fd {
public:
    // Owns one descriptor and closes it on destruction or Reset, with -1 meaning none; copying is
    // deleted so that one descriptor is not closed twice.
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { Reset(); }
    int get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

std::string ReaderBesideProgram() {
    char buffer[4096];
    // readlink adds no terminator, so the string is built from the length n it returns.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string self = n > 0 ? std::string(buffer, size_t(n)) : std::string();
    const size_t slash = self.rfind('/');
    // For example, a program at "/opt/app/bin/prog" gives "/opt/app/bin/" followed by the reader's
    // name; when the link cannot be read, "." is used instead.
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/TalekoAccessReader";
}

// kDone means a clean exit with a parsed reply, kNotStarted means the pipe or the spawn failed,
// and kDamaged, the default, covers everything else once the child has started.
enum class Outcome { kDone, kDamaged, kNotStarted };

struct Run {
    Outcome outcome = Outcome::kDamaged;
    ReaderReply reply;
    std::string why; // kNotStarted: the system's reason
};

// Ends the child if it still runs and collects it.
void EndChild(pid_t pid, int &status) {
    ::kill(pid, SIGKILL);
    // The child has just been sent SIGKILL, so this wait ends; an interrupted wait is retried so
    // the child is collected.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// One reading child on the open file `fd`: its reply, or what went wrong.
Run RunReader(const AccessReaderOptions &options, int fd, const std::vector<std::string> &args) {
    Run run;
    const std::string reader = options.reader.empty() ? ReaderBesideProgram() : options.reader;
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child, except where dup2 places the write end as
    // descriptor 3, since dup2 clears that flag on the copy.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.outcome = Outcome::kNotStarted;
        run.why = std::strerror(errno);
        return run;
    }
    // Both ends are owned from here on, so every early return closes them.
    Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

    // The child: the file as its descriptor 0, the reply pipe as 3, its own messages nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The database file becomes the child's standard input; the descriptor itself stays owned by
    // AccessDatabase.
    posix_spawn_file_actions_adddup2(&actions, fd, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Every other inherited descriptor from 4 upward is closed in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    // The child starts with no signals blocked and with SIGPIPE and SIGTERM at their default
    // action, whatever this process has set for them.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(reader.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno.
    const int spawned = ::posix_spawn(&pid, reader.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        run.outcome = Outcome::kNotStarted;
        // The reader's path and the reason are joined by a newline, which Call splits apart again.
        run.why = reader + "\n" + std::strerror(spawned);
        return run;
    }
    // The parent's copy of the write end is closed so that the pipe reports end of file once the
    // child closes its own.
    writeEnd.Reset();

    // One deadline covers both the read loop and the wait for exit; with a 10 s timeout, both must
    // be finished 10 s from now.
    const Clock::time_point deadline = Clock::now() + options.timeout;
    std::string bytes;
    bool ended = false, cutShort = false;
    Clock::time_point lastTurn = Clock::now();
    // Calls whileWaiting at most once per 50 ms, however often the loops come round.
    auto giveTurn = [&] {
        if (options.whileWaiting && Clock::now() - lastTurn >= kTurn) {
            options.whileWaiting();
            lastTurn = Clock::now();
        }
    };
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            cutShort = true;
            break;
        }
        pollfd p{readEnd.get(), POLLIN, 0};
        // Each poll waits for 50 ms or what is left of the deadline, whichever is less, so the
        // turn and the deadline are checked often.
        const int ready = ::poll(&p, 1, int(std::min<long long>(left, kTurn.count())));
        // An EINTR is not a failure; the loop simply polls again.
        if (ready < 0 && errno != EINTR) {
            cutShort = true;
            break;
        }
        if (ready > 0) {
            char buffer[65536];
            const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, size_t(n));
                // Reading stops once the collected reply passes 1 GiB, and the child is then
                // killed below.
                if (bytes.size() > kMaxReplyBytes) {
                    cutShort = true;
                    break;
                }
            } else if (n == 0 || errno != EINTR) {
                // End of file, or a read error other than EINTR, ends the read loop.
                ended = true;
            }
        }
        giveTurn();
    }
    readEnd.Reset();
    // The pipe is closed: the child has nothing left to do but end, within what is left of its time.
    int status = 0;
    // Checks for the exit without blocking, every 5 ms, until the child ends, waitpid fails or the
    // deadline passes.
    for (;;) {
        if (cutShort) {
            EndChild(pid, status);
            break;
        }
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // A failed waitpid sets status to -1, which the final check treats as not done.
        if (done < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        // Past the deadline, the next pass of the loop kills and collects the child.
        if (Clock::now() >= deadline) {
            cutShort = true;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        giveTurn();
    }
    // A run counts as kDone only if it was not cut short, exited by itself with status 0 and
    // produced a reply that parses; anything else stays kDamaged.
    if (!cutShort && status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        ParseReply(bytes, run.reply))
        run.outcome = Outcome::kDone;
    return run;
}

class AccessDatabase : public OldDatabase {
public:
    // Takes ownership of fd; only a reference to texts is kept, so the lookup must outlive the
    // database.
    AccessDatabase(int fd, const core::TextLookup &texts, AccessReaderOptions options)
        : fd_(fd), texts_(texts), options_(std::move(options)) {}

    db::Status Columns(const std::string &table, std::vector<std::string> &names) override {
        names.clear();
        ReaderReply reply;
        // The reply's columns are taken only on success; on failure names stays empty.
        db::Status s = Call({"columns", table}, reply);
        if (s.ok())
            names = std::move(reply.columns);
        return s;
    }

    db::Status Read(const std::string &table, const std::vector<std::string> &columns,
                    std::vector<OldRow> &rows) override {
        rows.clear();
        std::vector<std::string> args = {"read", table};
        args.insert(args.end(), columns.begin(), columns.end());
        ReaderReply reply;
        db::Status s = Call(args, reply);
        if (!s.ok())
            return s;
        // Each row must hold exactly one value per requested column; any mismatch is reported as a
        // damaged file and rows stays empty.
        for (const OldRow &row : reply.rows)
            if (row.size() != columns.size())
                return db::Status(db::ErrorCode::Other, texts_.Text("strOLDBASE_DAMAGED"));
        rows = std::move(reply.rows);
        return {};
    }

    // The reader's answer, or its refusal or failure in the table's texts.
    db::Status Call(const std::vector<std::string> &args, ReaderReply &reply) {
        Run run = RunReader(options_, fd_.get(), args);
        auto T = [this](std::string_view id) { return texts_.Text(id); };
        if (run.outcome == Outcome::kNotStarted) {
            // Splits what RunReader stored: a spawn failure gives "path\nreason", while a pipe
            // failure has no newline, so the program part stays empty and the whole text becomes
            // the reason.
            const size_t cut = run.why.find('\n');
            const std::string program = cut == std::string::npos ? std::string() : run.why.substr(0, cut);
            return db::Status(db::ErrorCode::Other,
                              core::FillIn(T("strOLDBASE_NO_READER"), {program, run.why.substr(cut + 1)}));
        }
        if (run.outcome == Outcome::kDamaged)
            return db::Status(db::ErrorCode::Other, T("strOLDBASE_DAMAGED"));
        reply = std::move(run.reply);
        const std::vector<std::string> &names = reply.failureNames;
        // A missing name in the reply gives an empty text instead of an out-of-range index.
        auto name = [&names](size_t i) {
            return i < names.size() ? std::string_view(names[i]) : std::string_view();
        };
        switch (reply.failure) {
        case ReaderFailure::kNone:
            return {};
        case ReaderFailure::kNotAccess:
            return db::Status(db::ErrorCode::NotADatabase, T("strOLDBASE_NOT_ACCESS"));
        case ReaderFailure::kNoCatalogue:
            return db::Status(db::ErrorCode::NotADatabase, T("strOLDBASE_NO_CATALOGUE"));
        case ReaderFailure::kNoTable:
            return db::Status(db::ErrorCode::Sql, core::FillIn(T("strOLDBASE_NO_TABLE"), {name(0)}));
        case ReaderFailure::kNoColumn:
            return db::Status(db::ErrorCode::NoSuchField,
                              core::FillIn(T("strOLDBASE_NO_COLUMN"), {name(0), name(1)}));
        // A usage refusal falls through to the damaged-file message below.
        case ReaderFailure::kUsage:
            break;
        }
        return db::Status(db::ErrorCode::Other, T("strOLDBASE_DAMAGED"));
    }

private:
    Fd fd_;
    const core::TextLookup &texts_;
    AccessReaderOptions options_;
};

// Maps the errno from open to a text for a missing file, a denied file, a symlink loop or a
// non-regular file; any other error quotes strerror.
std::string OpenFailure(int error, const core::TextLookup &texts) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return texts.Text("strOLDBASE_MISSING");
    case EACCES:
    case EPERM:
        return texts.Text("strOLDBASE_DENIED");
    case ELOOP:
        return texts.Text("strOLDBASE_LOOP");
    case ENXIO: // a socket, or a device with nothing behind it
    case ENODEV:
        return texts.Text("strOLDBASE_NOT_REGULAR");
    default:
        return core::FillIn(texts.Text("strOLDBASE_OPEN_FAILED"), {std::strerror(error)});
    }
}

} // namespace

std::unique_ptr<OldDatabase> OpenAccessDatabase(const std::string &path, const core::TextLookup &texts,
                                                std::string &error, AccessReaderOptions options) {
    error.clear();
    // Opened once and never blocking (a pipe or a device would wait for a writer); only a regular
    // file goes on to the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = OpenFailure(errno, texts);
        return nullptr;
    }
    struct stat st {};
    // A failed fstat or a non-regular file closes the descriptor by hand here, because no Fd owns
    // it yet.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = texts.Text("strOLDBASE_NOT_REGULAR");
        return nullptr;
    }
    // From here on, AccessDatabase owns fd and closes it when destroyed, including when the check
    // below fails.
    auto database = std::make_unique<AccessDatabase>(fd, texts, std::move(options));
    ReaderReply reply;
    // A first "open" request shows whether the reader can start and read the file; its failure
    // text becomes `error`.
    const db::Status s = database->Call({"open"}, reply);
    if (!s.ok()) {
        error = s.message();
        return nullptr;
    }
    return database;
}

} // namespace imports
