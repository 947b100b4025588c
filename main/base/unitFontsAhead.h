// The system's font configuration, read on a worker thread while the program starts.
//
// Reading it (the configuration files and the font caches) takes a few milliseconds the first time
// any text is measured; the main window's first text would wait for it. Started at the top of main,
// the read overlaps the opening of the databases. The thread must be joined before the first text is
// measured: the font library does not wait for a read under way, it starts a second one of its own.
#pragma once

#include <thread>

// Starts the read; the returned thread ends by itself and is joined when the value is destroyed.
std::jthread ReadFontConfigurationAhead();
