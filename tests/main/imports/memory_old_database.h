// Old databases made in memory for the tests: tables with columns and rows, read through the same
// interface as the Access files.
#pragma once

#include "imports/oldDatabase.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// In-memory old database for import tests. Tables are keyed by their upper-cased name, and each
// holds its column names and rows of values in column order. Columns and Read answer through the
// OldDatabase interface, so import code can be tested without a real file.
class MemoryOldDatabase : public imports::OldDatabase {
public:
    struct Table {
        std::vector<std::string> columns;
        std::vector<imports::OldRow> rows;
    };

    // Upper-cases ASCII letters only, so "Conf" and "CONF" name the same table and "h" matches
    // "H"; all other bytes stay as they are.
    static std::string Key(std::string name) {
        for (char &c : name)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
        return name;
    }
    // Adding a name that is already present replaces that table, rows included.
    void Add(const std::string &table, std::vector<std::string> columns) {
        tables[Key(table)] = {std::move(columns), {}};
    }
    // A row by column name; columns not given are null.
    void Row(const std::string &table, const std::map<std::string, db::Value> &values) {
        // at throws std::out_of_range for a table that was never added.
        Table &t = tables.at(Key(table));
        // The row is sized to all columns, so value positions line up with the column list.
        imports::OldRow row(t.columns.size());
        for (const auto &[name, value] : values) {
            // Column names match without regard to ASCII case. An unknown name throws, so a
            // misspelt column in a test fails at once instead of being silently dropped.
            const auto it = std::find_if(t.columns.begin(), t.columns.end(),
                                         [&](const std::string &c) { return Key(c) == Key(name); });
            if (it == t.columns.end())
                throw std::logic_error("no column " + name + " in " + table);
            row[size_t(it - t.columns.begin())] = value;
        }
        t.rows.push_back(std::move(row));
    }
    void DropColumn(const std::string &table, const std::string &column) {
        Table &t = tables.at(Key(table));
        const auto it = std::find_if(t.columns.begin(), t.columns.end(),
                                     [&](const std::string &c) { return Key(c) == Key(column); });
        // The position is taken before the erase, so the same index can then be removed from every
        // row and rows keep their alignment with the columns.
        const size_t i = size_t(it - t.columns.begin());
        t.columns.erase(it);
        for (auto &r : t.rows)
            r.erase(r.begin() + long(i));
    }

    db::Status Columns(const std::string &table, std::vector<std::string> &names) override {
        const auto it = tables.find(Key(table));
        // An unknown table is an Sql error, as opposed to the NoSuchField error for an unknown
        // column in Read.
        if (it == tables.end())
            return db::Status(db::ErrorCode::Sql, "no table " + table);
        names = it->second.columns;
        return {};
    }
    db::Status Read(const std::string &table, const std::vector<std::string> &columns,
                    std::vector<imports::OldRow> &rows) override {
        // Rows are cleared first, so any failure below leaves the output empty.
        rows.clear();
        const auto it = tables.find(Key(table));
        if (it == tables.end())
            return db::Status(db::ErrorCode::Sql, "no table " + table);
        // Every asked column is resolved before any row is copied. A missing column therefore
        // returns NoSuchField with no partial output.
        std::vector<size_t> index;
        for (const std::string &c : columns) {
            const auto &cols = it->second.columns;
            const auto found = std::find_if(cols.begin(), cols.end(),
                                            [&](const std::string &x) { return Key(x) == Key(c); });
            if (found == cols.end())
                return db::Status(db::ErrorCode::NoSuchField, "no column " + c + " in " + table);
            index.push_back(size_t(found - cols.begin()));
        }
        // Output values follow the order of the asked columns, not the table's order: asking Label
        // for {"NUM","ID_LABEL"} gives NUM first.
        for (const auto &r : it->second.rows) {
            imports::OldRow out;
            for (size_t i : index)
                out.push_back(r[i]);
            rows.push_back(std::move(out));
        }
        return {};
    }

    // Kept public so tests can inspect or edit tables directly.
    std::map<std::string, Table> tables;
};

// Appends 24 position columns after head: 1a, 1b, 2a, up to 12b.
inline std::vector<std::string> WithBarPositions(std::vector<std::string> head) {
    for (int i = 1; i <= 12; ++i) {
        head.push_back(std::to_string(i) + "a");
        head.push_back(std::to_string(i) + "b");
    }
    return head;
}

// Every table of a version 2.0 database, empty.
inline void AddTables20(MemoryOldDatabase &db) {
    db.Add("TBL_CONF", {"CONF_ID", "TYPE_ID", "KEY_ID", "NAME", "ADDR", "PORT", "LAST_LOAD_DATE",
                        "LAST_UPLOAD_DATE", "LAST_TOTAL_DATE"});
    db.Add("TBL_LOG", {"LOG_ID", "PLU_NUM", "DAY_WEIGHT", "DAY_COUNT", "MONTH_WEIGHT", "MONTH_COUNT",
                       "TRANS_DATE", "CREATE_DATE", "BALANCE"});
    db.Add("TBL_PLU", {"PLU_ID", "PLU_NUM", "PLU_STAT", "MODE", "LABEL_FMT", "BARCOD_FMT", "BARCOD_PR",
                       "PLU_PRICE", "PACK_WEIG", "CODE_NUM", "DAT_SALE", "UPTIMEMIN", "UPTIMEHOUR",
                       "UPTIMEDAY", "UPTIME", "SERT_CODE", "MAIN_GROUP", "1C_CODE", "PLU_NAME"});
    db.Add("TBL_TEXT", {"TEXT_ID", "PLU_ID", "TEXT_TYPE", "LABEL_TEXT_ID"});
    db.Add("TBL_MULTITEXT", {"MULTITEXT_ID", "TEXT_ID", "FONT_ID", "NUM", "TEXT"});
    db.Add("TBL_LABEL", {"LABEL_ID", "NUM", "MODE", "NAME", "SIZE_ID", "DEF"});
    db.Add("TBL_LABEL_DETAIL",
           {"LABEL_DETAIL_ID", "LABEL_ID", "NUM", "X", "Y", "h", "l", "PARAM", "STATUS_ID"});
    db.Add("TBL_LABEL_TEXT", {"LABEL_TEXT_ID", "LABEL_ID", "NUM"});
    db.Add("TBL_KEY", {"KEY_ID", "NUM", "MODE", "NAME"});
    db.Add("TBL_KEY_DETAIL", {"KEY_DETAIL_ID", "KEY_ID", "NO_KEY", "PLU_NUM", "KEY_TYPE"});
    db.Add("TBL_BAR", WithBarPositions({"BAR_ID", "NUM", "MODE", "NAME"}));
    db.Add("TBL_LOGO", {"LOGO_ID", "NUM", "MODE", "NAME", "LOGO"});
    db.Add("SPR_LABEL_NAME", {"NUM", "NAME", "SHORT_NAME"});
}

// Every table of a version 1.0 database, empty.
inline void AddTables10(MemoryOldDatabase &db) {
    // Version 1.0 uses different table and column names; the four multitext tables share a single
    // column set.
    db.Add("Conf", {"ID_CONF", "TYPE", "NO_FK", "NAME", "TITLE", "ADDR", "PORT", "LAST_LOAD_DATE",
                    "LAST_UPLOAD_DATE"});
    db.Add("Total", {"ID_LOG", "PLU_NUM", "DAY_WEIGHT", "DAY_COUNT", "MONTH_WEIGHT", "MONTH_COUNT",
                     "TRANS_DATE", "CREATE_DATE", "BALANCE"});
    db.Add("Product", {"PLU_ID", "PLU_NUM", "PLU_STAT", "LABEL_FMT", "BARCOD_FMT", "BARCOD_PR", "PLU_PRICE",
                       "PACK_WEIG", "CODE_NUM", "DAT_SALE", "UPTIMEMIN", "UPTIMEHOUR", "UPTIMEDAY", "UPTIME",
                       "SERT_CODE", "MAIN_GROUP", "PLU_NAME"});
    for (const char *t : {"MultiTextName", "MultiTextCont", "MultiTextAdvert", "MULTITEXT"})
        db.Add(t, {"ID", "RECORD", "ID_FONT", "NUM", "TEXT"});
    db.Add("Label", {"ID_LABEL", "NUM", "TITLE", "ID_SIZE", "DEF"});
    db.Add("LABEL_DETAIL", {"ID_LABEL_DETAIL", "ID_LABEL", "NUM", "X", "Y", "h", "l", "PARAM", "STATUS"});
    db.Add("TEXT", {"ID_TEXT", "ID_LABEL", "NUM"});
    db.Add("FK", {"ID_FK", "NUM", "TITLE"});
    db.Add("FK_DETAIL", {"ID_FK", "NO_KEY", "PLU_NUM", "KEY_TYPE"});
    db.Add("Barcode", WithBarPositions({"NUM", "TITLE"}));
    db.Add("Logo", {"NUM", "TITLE", "LOGO"});
}
