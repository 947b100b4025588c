/*
 * Registers on a connection a case-insensitive collation, a folding function and a replacement for
 * the two- and three-argument like() that SQLite's LIKE operator calls. All of them fold and match
 * through unocase.h and read their arguments as UTF-8 through TextArg.
 */
#include "sqlfunctions.h"

#include "unocase.h"

#include <string_view>

namespace db::detail {

namespace {

// Lengths are byte counts of UTF-8 text, as the collation is registered with SQLITE_UTF8.
int CollateNoCase(void *, int lenA, const void *a, int lenB, const void *b) {
    return CompareNoCase(std::string_view(static_cast<const char *>(a), size_t(lenA)),
                         std::string_view(static_cast<const char *>(b), size_t(lenB)));
}

// The text is fetched before its byte count, so the count is that of the UTF-8 form; a null
// pointer gives an empty view.
std::string_view TextArg(sqlite3_value *v) {
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

void UFold(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string folded = FoldText(TextArg(argv[0]));
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since folded is destroyed on return.
    sqlite3_result_text(ctx, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

struct CachedPattern {
    LikePattern pattern;
    std::optional<char32_t> escape;
};

// like(pattern, text [, escape]) implements "text LIKE pattern [ESCAPE escape]".
void Like(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    std::optional<char32_t> escape;
    if (argc == 3) {
        std::string_view e = TextArg(argv[2]);
        size_t pos = 0;
        char32_t ch = e.empty() ? 0 : NextCodePoint(e, pos);
        // The escape must decode to exactly one code point: "" and "ab" are refused, while a
        // single multi-byte letter is accepted.
        if (e.empty() || pos != e.size()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = ch;
    }
    std::string_view pattern = TextArg(argv[0]);
    if (pattern.size() > 50000) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    // The prepared pattern is kept with the statement while the pattern argument stays the same.
    auto *cached = static_cast<CachedPattern *>(sqlite3_get_auxdata(ctx, 0));
    // SQLite keeps auxiliary data only while the pattern argument stays the same, so only the
    // escape, which may change from row to row, is compared here.
    if (!cached || cached->escape != escape) {
        cached = new CachedPattern{LikePattern(pattern, escape), escape};
        sqlite3_set_auxdata(ctx, 0, cached, [](void *p) { delete static_cast<CachedPattern *>(p); });
        // SQLite may free the data at once when it does not keep it, so the pointer is read back
        // rather than used; when it is null, a pattern is built for this call alone.
        cached = static_cast<CachedPattern *>(sqlite3_get_auxdata(ctx, 0)); // null when not kept
        if (!cached) {
            sqlite3_result_int(ctx, LikePattern(pattern, escape).Matches(TextArg(argv[1])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, cached->pattern.Matches(TextArg(argv[1])) ? 1 : 0);
}

} // namespace

// Stops at the first failure and returns its SQLite code, so SQLITE_OK means all four were
// registered.
int RegisterFunctions(sqlite3 *handle) {
    int rc = sqlite3_create_collation_v2(handle, "UNOCASE", SQLITE_UTF8, nullptr, CollateNoCase, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "UFOLD", 1, flags, nullptr, UFold, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "like", 2, flags, nullptr, Like, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "like", 3, flags, nullptr, Like, nullptr, nullptr, nullptr);
    return rc;
}

} // namespace db::detail
