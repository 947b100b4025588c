/*
 * Keeps the log path, an on/off flag and a debug sink in function-local statics, each guarded by
 * its own mutex. LogWrite stamps the text, adds the dump and the closing CR LF, then opens the
 * file under the log lock. It rotates the file to ".1" when the entry would pass the limit, writes
 * the entry with one fwrite and closes the file. LogWriteDump and LogSystemError only build text
 * for LogWrite. Format and FormatSystemError build strings, and DebugOutput sends text to the
 * installed sink or to standard error.
 */
#include "log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace dorn {

namespace {

// A function-local static is built on first call, thread-safely, so a logging call from another
// file's static initializer still finds the lock ready.
std::mutex &LogLock() {
    static std::mutex lock;
    return lock;
}

std::string &LogPath() {
    static std::string path;
    return path;
}

// Mirrors whether the path is non-empty, so LogIsOn needs no lock; relaxed order is enough because
// LogWrite checks the path again under the lock.
std::atomic<bool> g_logOn{false};
std::atomic<std::size_t> g_logLimit{0};

// 0 means no override, so the test hook's 0 brings kLogLimit back.
std::size_t LogLimit() {
    std::size_t limit = g_logLimit.load(std::memory_order_relaxed);
    return limit ? limit : kLogLimit;
}

std::mutex &DebugLock() {
    static std::mutex lock;
    return lock;
}

std::function<void(const std::string &)> &DebugSink() {
    static std::function<void(const std::string &)> sink;
    return sink;
}

} // namespace

void LogSetup(const char *path) {
    std::lock_guard<std::mutex> guard(LogLock());
    // Null becomes the empty path, which switches logging off.
    LogPath() = path ? path : "";
    g_logOn.store(!LogPath().empty(), std::memory_order_relaxed);
}

bool LogIsOn() {
    return g_logOn.load(std::memory_order_relaxed);
}

std::string LogStamp(const std::tm &t) {
    char stamp[64];
    // tm_mon counts from 0 and tm_year from 1900, hence +1 and +1900; %2.2i pads with zeros, so
    // day 5 prints as "05".
    std::snprintf(stamp, sizeof stamp, "[%2.2i.%2.2i.%4.4i %2.2i:%2.2i:%2.2i] ", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return stamp;
}

void LogWrite(std::string_view text, const void *dump, std::size_t dumpLength) {
    // Check without the lock; a path cleared before the lock is taken is caught by the empty test
    // under it.
    if (!LogIsOn())
        return;
    std::lock_guard<std::mutex> guard(LogLock());
    if (LogPath().empty())
        return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct rather than a shared static, so entries written at the
    // same time on other threads cannot overwrite it.
    localtime_r(&now, &local);
    std::string entry = LogStamp(local);
    entry.append(text);
    // After a dump, CR LF always follows, because the raw bytes may not end in one; without a dump
    // it is added only when missing, so "abc" gets one and "abc\r\n" none.
    if (dump && dumpLength) {
        entry.append(static_cast<const char *>(dump), dumpLength);
        entry.append("\r\n");
    } else if (entry.size() < 2 || entry.compare(entry.size() - 2, 2, "\r\n") != 0) {
        entry.append("\r\n");
    }
    const std::string &path = LogPath();
    std::FILE *file = std::fopen(path.c_str(), "ab");
    if (!file)
        return;
    struct stat info {};
    // Compares the current file length plus this entry with the limit; with a limit of 100, a
    // 90-byte file and a 20-byte entry rotate. An empty file never rotates, so an entry longer
    // than the limit is still written whole.
    if (fstat(fileno(file), &info) == 0 && info.st_size > 0 &&
        static_cast<std::size_t>(info.st_size) + entry.size() > LogLimit()) {
        // Full: the file becomes the one rotated copy and the entry starts a new file.
        std::fclose(file);
        // On POSIX, rename replaces an existing ".1" copy.
        std::rename(path.c_str(), (path + ".1").c_str());
        file = std::fopen(path.c_str(), "ab");
        if (!file)
            return;
    }
    std::fwrite(entry.data(), 1, entry.size(), file);
    std::fclose(file);
}

void LogWriteDump(std::string_view text, const void *bytes, std::size_t count) {
    if (!LogIsOn())
        return;
    // "Dump:" goes into the text, so LogWrite places the raw bytes right after it.
    std::string entry(text);
    entry += "\r\nDump:\r\n";
    LogWrite(entry, bytes, count);
}

std::string FormatSystemError(unsigned error) {
    std::string result = Format("Error #%u: ", error);
    char buffer[256];
    // The GNU strerror_r gives a pointer to the text, which may or may not be in our buffer.
    const char *text = strerror_r(static_cast<int>(error), buffer, sizeof buffer);
    // glibc answers numbers it has no name for with "Unknown error ...", so only "Error #n: " is
    // kept then.
    if (text && *text && std::strncmp(text, "Unknown error", 13) != 0) {
        result += text;
        result += "\r\n";
    }
    return result;
}

void LogSystemError(std::string_view text, unsigned error) {
    if (!LogIsOn())
        return;
    std::string entry(text);
    entry += FormatSystemError(error);
    LogWrite(entry);
}

std::string Format(const char *format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up the argument list, so a copy is kept for a second pass when the text is
    // too long for the stack buffer.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string result;
    // A negative result is a formatting error and yields an empty string.
    if (n < 0) {
        va_end(copy);
        return result;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        result.assign(small, static_cast<std::size_t>(n));
    } else {
        // One extra byte for the terminating null that vsnprintf writes, removed by the next
        // resize; n = 600 gives 601, then 600.
        result.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(result.data(), result.size(), format, copy);
        result.resize(static_cast<std::size_t>(n));
    }
    va_end(copy);
    return result;
}

void SetDebugOutputSink(std::function<void(const std::string &)> sink) {
    std::lock_guard<std::mutex> guard(DebugLock());
    // Moving in an empty function brings the standard error output back, because DebugOutput tests
    // whether the sink is set.
    DebugSink() = std::move(sink);
}

void DebugOutput(const std::string &text) {
    std::lock_guard<std::mutex> guard(DebugLock());
    if (DebugSink()) {
        // The sink runs while the non-recursive DebugLock is held, so it must not call DebugOutput
        // or SetDebugOutputSink itself.
        DebugSink()(text);
        return;
    }
    // One write for the whole line, so that lines of several threads never mix.
    std::string line = text + "\n";
    // The result is dropped: a failed write to standard error is ignored.
    ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    (void)written;
}

namespace testhooks {
void SetLogLimit(std::size_t bytes) {
    // Applies from the next entry's size check on.
    g_logLimit.store(bytes);
}
} // namespace testhooks

} // namespace dorn
