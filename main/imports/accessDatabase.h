// The old databases as the Access files the program's versions 1.0 and 2.0 wrote, read through the
// mdbtools library (libmdb): Jet 3 (Access 97) and Jet 4 (Access 2000-2003) files. The library
// reads the files without their database password (it is not a key of the data).
//
// Values follow oldDatabase.h: dates are handed on raw (the stored day number); text of Jet 3 files
// is Windows-1251 (the library hands its bytes through unchanged and they are decoded here); binary
// and OLE columns are read whole.
//
// Threads: one thread at a time per database; the library's character-set choice is made once per
// process.
#pragma once

#include "oldDatabase.h"

#include <memory>
#include <string>

namespace imports {

// Opens an Access file; null with the reason in `error` when it is none the library can read.
std::unique_ptr<OldDatabase> OpenAccessDatabase(const std::string &path, std::string &error);

} // namespace imports
