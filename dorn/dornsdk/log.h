// The library's optional text log and the texts of system errors.
//
// The log is a plain byte file whose path the caller sets; an empty path switches it off. Every
// entry is "[dd.mm.yyyy hh:mm:ss] " followed by the caller's text as it is (callers end their texts
// with CR LF) and, when a dump is given, its raw bytes and CR LF; an entry that would not end with
// CR LF gets one, so that no entry runs into the next. The file is opened in append mode and closed
// again for every entry, so it may be moved or deleted while the library runs.
//
// The log never grows past kLogLimit: an entry that would take it past that first renames the file
// to the same path with ".1" appended (replacing the copy before) and starts a new one, so at most
// the limit plus one rotated copy of it is kept.
//
// Thread safety: every function may be called from any thread. The log lock is the innermost lock
// of the library: nothing else is locked while it is held.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace dorn {

constexpr std::size_t kLogLimit = 16u << 20;

// Sets the log path; null or empty switches logging off. Opens nothing.
void LogSetup(const char *path);

// True while a log path is set (a cheap check to skip formatting texts nobody will see).
bool LogIsOn();

// Appends one entry; never reports a failure (an entry that cannot be written is lost).
void LogWrite(std::string_view text, const void *dump = nullptr, std::size_t dumpLength = 0);

// An entry for a frame: the text, a line break, "Dump:", a line break, then the frame's raw bytes
// and CR LF. The form of every frame sent or received in the log.
void LogWriteDump(std::string_view text, const void *bytes, std::size_t count);

// The stamp that begins every entry, for the given local time: "[05.03.2009 07:04:09] ".
std::string LogStamp(const std::tm &local);

// "Error #<n>: " followed by the system's text for n (ending in CR LF); only the first part when
// the system has no text for the number.
std::string FormatSystemError(unsigned error);

// One entry: text followed by FormatSystemError(error), without a dump.
void LogSystemError(std::string_view text, unsigned error);

// printf-style formatting into a std::string (for log texts).
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Stand-in for the system debugger output, where the serial port reports its failures. By default
// each text goes to standard error as a line of its own; a process (or a test) may install a sink
// instead, and a null sink brings the default back. The sink is called under a lock.
void SetDebugOutputSink(std::function<void(const std::string &)> sink);
void DebugOutput(const std::string &text);

namespace testhooks {
// Replaces kLogLimit (0: back to it).
void SetLogLimit(std::size_t bytes);
} // namespace testhooks

} // namespace dorn
