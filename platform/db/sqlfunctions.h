// Internal: the collation UNOCASE, UFOLD(text) and the Unicode LIKE, registered on every connection.
#pragma once

#include <sqlite3.h>

namespace db::detail {

int RegisterFunctions(sqlite3 *handle);

} // namespace db::detail
