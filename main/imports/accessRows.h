// What the Access reader (the program TalekoAccessReader, run as a child process) hands back over its
// pipe, and the reading of it in the program; plus the reader's step from the library's number texts
// to numbers.
//
// A reply is a sequence of records, each starting with one letter, ended by 'Z':
//   'C' n, then n strings            the column names of a table
//   'R' n, then n values             one row
//   'E' failure byte, n, n strings   the reader's refusal and what it names (table, column)
//   'Z'                              the end: nothing may follow
// Counts and lengths are 32-bit little-endian; a string is its length and its bytes. A value is one
// letter: 'N' null, 'I' a 64-bit integer, 'D' a double (both 8 bytes little-endian), 'T' text (UTF-8)
// or 'B' a blob, the last two with their length and bytes.
//
// The program trusts nothing in a reply: a cut-off or malformed one is refused as a whole.
//
// Threads: no shared state.
#pragma once

#include "oldDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imports {

enum class ReaderFailure : uint8_t {
    kNone = 0,
    kNotAccess = 1,   // the library does not open the file as an Access database
    kNoCatalogue = 2, // the file's list of tables cannot be read
    kNoTable = 3,     // names: the table
    kNoColumn = 4,    // names: the column, the table
    kUsage = 5,       // the reader was called wrongly
};

struct ReaderReply {
    ReaderFailure failure = ReaderFailure::kNone;
    std::vector<std::string> failureNames;
    std::vector<std::string> columns;
    std::vector<OldRow> rows;
};

// Records appended to `out`.
void PutColumns(std::string &out, const std::vector<std::string> &names);
void PutRow(std::string &out, const OldRow &row);
void PutFailure(std::string &out, ReaderFailure failure, const std::vector<std::string> &names);
void PutEnd(std::string &out);

// A whole reply; false (and `reply` emptied) when it is cut off, malformed or goes on after its end.
bool ParseReply(std::string_view bytes, ReaderReply &reply);

// The library's text of a money, decimal or floating-point value ("12.5000", "-0.125", "1e+20"),
// read with a point as the decimal separator whatever the process locale; none when it is no number.
std::optional<double> AccessReal(std::string_view text);
// The text of a whole-number value; none when it is no whole number in the 64-bit range.
std::optional<int64_t> AccessInteger(std::string_view text);

} // namespace imports
