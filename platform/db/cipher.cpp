#include "cipher.h"

namespace db {

int ApplyKey(sqlite3 *handle, const std::string &password, const CipherSettings &settings) {
    int rc = sqlite3_key(handle, password.data(), int(password.size()));
    if (rc != SQLITE_OK)
        return rc;
    const std::string pragmas = "PRAGMA cipher_page_size = " + std::to_string(settings.pageSize) +
                                "; PRAGMA kdf_iter = " + std::to_string(settings.kdfIterations) +
                                "; PRAGMA cipher_use_hmac = " + (settings.useHmac ? "ON" : "OFF") + ";";
    return sqlite3_exec(handle, pragmas.c_str(), nullptr, nullptr, nullptr);
}

} // namespace db
