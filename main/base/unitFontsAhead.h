// The system's font configuration, read on a worker thread while the program starts.
//
// Reading it (the configuration files and the font caches) takes a few milliseconds the first time
// any text is measured; the main window's first text would wait for it. Started at the top of main,
// the read overlaps the opening of the databases and the making of the windows, and the window
// system's font database then finds it done. Should the first text come before it ends, the font
// library reads the configuration there too: slower, never wrong.
#pragma once

#include <thread>

// Starts the read; the returned thread ends by itself and is joined when the value is destroyed.
std::jthread ReadFontConfigurationAhead();
