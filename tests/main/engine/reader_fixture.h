// A private copy of the empty user database and a FILES folder, for the reader and exchange tests.
#pragma once

#include "db/connection.h"
#include "db/statement.h"
#include "engine/unitScaleReader.h"
#include "support/checked_texts.h"
#include "support/recording_progress.h"
#include "support/shipped_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace enginetest {

using testsupport::TempDir;

// The stream is opened with trunc, so an existing file is replaced and not appended to; binary
// mode writes the bytes exactly, with no newline translation.
inline void WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into one string; a file that cannot be opened leaves the stream failed,
    // so the range is empty and the result is an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct UserBase : testsupport::UserBaseCopy {
    const std::string files = filesDir;
    // The check is EXPECT and not ASSERT, so a copy that failed to open still lets the test body
    // run.
    UserBase() { EXPECT_TRUE(opened.ok()) << opened.message(); }
    int64_t Int(const std::string &sql) {
        db::Statement st(conn, sql);
        // -999999 is returned when the query yields no row, so that case shows up plainly in a
        // failed comparison.
        return st.Next() ? st.Column(0).AsInt64() : -999999;
    }
    std::string Text(const std::string &sql) {
        db::Statement st(conn, sql);
        if (!st.Next())
            return "<no row>";
        // The "<no row>" and "<null>" markers keep a missing row and a NULL column apart from each
        // other and from real text.
        return st.Column(0).IsNull() ? "<null>" : st.Column(0).AsText();
    }
};

} // namespace enginetest
