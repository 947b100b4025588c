// The old databases as the Access files the program's versions 1.0 and 2.0 wrote (Jet 3 and Jet 4
// files). The Access library never runs inside the program: every call starts the reading program
// TalekoAccessReader (accessReader.cpp) as a child process with a time bound and takes its rows back
// over a pipe (accessRows.h). A file that makes the library crash or hang is told as damaged; the
// library's messages never reach the program's standard error.
//
// The file is opened once, by OpenAccessDatabase, without blocking and only when it is a regular
// file; every reading child reads that open file, whatever its path names meanwhile.
//
// Values follow oldDatabase.h. Every reason the reader gives (opening, a missing table or column, a
// damaged file) is a text of the data module's table in the current language (`texts`, which must
// outlive the database).
//
// Threads: one thread at a time per database. While a child reads, `whileWaiting` is called about
// every 50 ms (the program lets its window repaint there).
#pragma once

#include "core/unitTextLookup.h"
#include "oldDatabase.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace imports {

struct AccessReaderOptions {
    // The reading program; empty: TalekoAccessReader beside the running program.
    std::string reader;
    // The longest one reading child may take; a child still at work then is ended and the file told
    // as damaged.
    std::chrono::milliseconds timeout{std::chrono::minutes(2)};
    std::function<void()> whileWaiting;
};

// Opens an Access file and has it read once; null with the reason in `error` (without the path) when
// it cannot be opened or is none the library can read.
std::unique_ptr<OldDatabase> OpenAccessDatabase(const std::string &path, const core::TextLookup &texts,
                                                std::string &error, AccessReaderOptions options = {});

} // namespace imports
