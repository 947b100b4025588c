// Reading a database of the program's versions 1.0 and 2.0: the interface the old-database import
// reads through. The program's implementation reads Access files (accessDatabase.h); tests hand the
// import tables made in memory.
//
// Values: whole numbers as integers; money and floating-point numbers as reals; dates as reals
// holding the Access date value (days since 30 December 1899, the fraction the time of day); texts
// as UTF-8 text; pictures and other binary columns as blobs; an empty value as null.
//
// Threads: one thread at a time.
#pragma once

#include "db/status.h"
#include "db/value.h"

#include <string>
#include <vector>

namespace imports {

using OldRow = std::vector<db::Value>;

class OldDatabase {
public:
    virtual ~OldDatabase() = default;
    // The column names of a table (table names match without regard to ASCII case); a status naming
    // the table when there is none.
    virtual db::Status Columns(const std::string &table, std::vector<std::string> &names) = 0;
    // Every row of a table in stored order, with the given columns in the given order (names match
    // without regard to ASCII case); a missing table or column is an error and gives no rows.
    virtual db::Status Read(const std::string &table, const std::vector<std::string> &columns,
                            std::vector<OldRow> &rows) = 0;
};

} // namespace imports
