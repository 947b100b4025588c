// A small reader of dBase tables (the product file the accounting system exports): level III/IV
// headers, character (C), numeric (N, F), date (D) and logical (L) fields, memo fields (M) from the
// .dbt file beside the table when there is one, deleted records marked as such.
//
// A file on disk is opened within a bound and its header read and checked before any record is handed
// out; its records are then read in place, a window of about a megabyte at a time, so a large file is
// never held whole (its memo file is read whole). A table parsed from memory keeps its bytes. A header,
// field list or record area that does not fit the file is an error, never a guess. Texts are decoded
// from the table's code page (Windows-1251 or DOS 866) to UTF-8: the one its header names, else the one
// chosen.
//
// Threads: a table is read by one thread at a time; any thread.
#pragma once

#include "core/unitTextLookup.h"
#include "files/regularfile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imports {

enum class CodePage { kUnknown, kWindows1251, kDos866 };

// The code page a table's language-driver byte names; kUnknown for 0 and bytes we do not know.
CodePage CodePageOfDriver(uint8_t driver);
// Bytes of the code page to UTF-8 (kUnknown reads as Windows-1251).
std::string DecodeText(std::string_view bytes, CodePage page);

struct DbfField {
    std::string name; // as in the header, upper case ASCII
    char type = 'C';
    int length = 0;
    int decimals = 0;
    int offset = 0; // within the record, behind the deletion flag
};

// The largest table file the import reads.
inline constexpr int64_t kMaxDbfBytes = int64_t(1) << 30;

class DbfTable {
public:
    DbfTable() = default;
    // Its fields view its own bytes: not copied or moved.
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // The texts of the reasons Open and Parse give (the data module's table, strDBF_*); the built-in
    // table when none is set. The look-up must outlive the calls.
    void SetTexts(const core::TextLookup &texts) { texts_ = &texts; }

    // Opens the table at `path` (and reads its memo file when a memo field needs one). On failure returns
    // false with a message for the operator in `error` (the path and what is wrong). A record that
    // cannot be read later (the file shrank or failed meanwhile) gives no text for any of its fields.
    bool Open(const std::string &path, std::string &error);
    // The same from bytes in memory (memo bytes: the .dbt file, empty when there is none).
    bool Parse(std::string bytes, std::string memo, std::string &error);

    const std::vector<DbfField> &Fields() const { return fields_; }
    int FieldCount() const { return int(fields_.size()); }
    // Index of a field by name (ASCII case ignored); -1 when the table has none.
    int FieldIndex(std::string_view name) const;
    size_t RecordCount() const { return count_; }

    // The code page of a table whose header names none (set before Open or Parse); a code page the
    // header names always wins. kUnknown leaves such a table to Windows-1251.
    void SetCodePage(CodePage page) { chosen_ = page; }
    // The code page the texts are decoded from (after Open or Parse).
    CodePage Page() const { return page_; }

    bool IsDeleted(size_t record) const;
    // The raw bytes of a field of a record (no trimming).
    std::string_view Raw(size_t record, int field) const;
    // The field as UTF-8 text: character and memo fields decoded and trimmed of trailing blanks,
    // numeric fields trimmed, dates as "YYYYMMDD", logical fields as their letter; fields of any other
    // kind trimmed and decoded from the code page. None when the value cannot be read (a memo block
    // outside the memo file).
    std::optional<std::string> Text(size_t record, int field) const;

private:
    bool ParseHeld(size_t fileSize, std::string &error);
    // The bytes of a record: from memory, or from the file through the window; empty when they cannot
    // be read. Valid until a record outside the window is asked for.
    std::string_view Record(size_t record) const;
    std::optional<std::string> Memo(std::string_view pointer) const;
    std::string Reason(std::string_view id, std::string_view value = {}) const;

    // What Parse was given (the whole table), or what Open read (the header only); bytes_ and memo_
    // view the one held.
    std::string heldBytes_, heldMemo_;
    std::unique_ptr<char[]> fileMemo_;
    std::string_view bytes_, memo_;
    // The file's records, read a window at a time (Open only).
    std::unique_ptr<files::RegularFile> file_;
    mutable std::string window_;
    mutable size_t windowFirst_ = 0, windowCount_ = 0;
    std::vector<DbfField> fields_;
    size_t count_ = 0, headerLength_ = 0, recordLength_ = 0;
    uint8_t driver_ = 0;
    CodePage chosen_ = CodePage::kUnknown, page_ = CodePage::kUnknown;
    size_t memoBlock_ = 512;
    bool memoLevel4_ = false;
    const core::TextLookup *texts_ = nullptr;
};

} // namespace imports
