// The product import from the accounting system's dBase file: every record becomes a product of
// TBL_PLU, matched on 1C_CODE (updated when a product has that code, inserted otherwise), and gets one
// row of the result list with its outcome.
//
// The whole file goes in one transaction: a failure of the database rolls every record back, so the
// user database is either as before or holds the whole file. Records the import refuses (no
// identifier or name, a product number another product holds, values the product card or the scale
// files do not accept) are not written and are reported in their row.
//
// Texts come from the data module's table through the look-up; progress goes to the file bar.
// Threads: as the connection.
#pragma once

#include "core/unitProgress.h"
#include "core/unitTextLookup.h"
#include "db/connection.h"
#include "dbfReader.h"

#include <string>
#include <vector>

namespace imports {

// Outcome of a record (IS_ERROR of the result list).
enum RecordOutcome { kLoaded = 0, kRefused = 1, kWarning = 2 };

struct DbfResultRow {
    std::string num;   // the record's ordinal in the file, from 1
    std::string title; // the product name, at most 250 characters
    std::string state; // the outcome text, at most 1000 characters
    int isError = kLoaded;
};

struct DbfImportOptions {
    int workMode = 3000; // chooses the default label format of new products
    int pluInsert = 1;   // numbering of new products (PLUinsert)
};

// The result lists the records by the imports' list rule (importText.h): the first kListedEntries
// records written without a remark and the first kListedEntries records with one (a warning or a
// refusal) get a row of their own, in file order; the others of each kind are counted, and a closing
// row for each kind says how many there were.
struct DbfImportResult {
    std::vector<DbfResultRow> rows;
    size_t unlisted = 0;        // records written without a remark that have no row
    size_t unlistedRemarks = 0; // records with a remark that have no row
    // The record numbers of the rows with problems, as the closing message lists them: LF CR "№" n
    // for the first 24, then LF CR "...".
    std::string errorLines;
    int problemRecords = 0;
    int written = 0;
    db::Status status; // a database failure: nothing of the file was kept
};

// The longest 1C_CODE the catalogue keeps. The product's other fields must pass the product check
// that the card shares (plu/unitPluCheck.h): what the scale files cannot carry is refused.
inline constexpr size_t kMaxCode1CChars = 50;

// Imports every record of the table that is not deleted, reading the records in place. The result
// carries the database status; its rows are filled either way.
DbfImportResult ImportDbfProducts(db::Connection &conn, const DbfTable &table,
                                  const DbfImportOptions &options, const core::TextLookup &texts,
                                  core::Progress &progress);

} // namespace imports
