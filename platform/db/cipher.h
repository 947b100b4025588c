// The encryption settings of every database file the program writes or reads.
//
// They are pinned, not left to the library's defaults, so that a newer SQLCipher still reads our
// files and the sqlcipher shell opens them with nothing but the key. The key goes through the C API
// only: it is never part of SQL text and never logged.
#pragma once

#include <sqlite3.h>

#include <string>

namespace db {

struct CipherSettings {
    int pageSize = 1024;   // cipher_page_size
    int kdfIterations = 64000;
    bool useHmac = true;   // HMAC-SHA1 per page
};

// Keys an open handle and applies the pinned settings. SQLITE_OK or the failing step's code.
int ApplyKey(sqlite3 *handle, const std::string &password, const CipherSettings &settings = {});

} // namespace db
