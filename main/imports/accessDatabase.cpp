#include "accessDatabase.h"

#include "codepage/codepage.h"
#include "files/boundedfile.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace imports {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
}

// Jet 3 files hold single-byte text; the library converts it with the character set this variable
// names. Latin-1 maps every byte to the character of the same number, so the bytes come through
// unchanged and are decoded here with the program's own total Windows-1251 table.
void ChooseJet3Charset() {
    static std::once_flag once;
    std::call_once(once, [] { ::setenv("MDB_JET3_CHARSET", "ISO-8859-1", 1); });
}

// UTF-8 of Latin-1 characters back to their bytes.
std::string Latin1Bytes(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const uint8_t b = uint8_t(utf8[i]);
        if (b >= 0xC2 && b <= 0xC3 && i + 1 < utf8.size()) {
            out += char(((b & 0x03) << 6) | (uint8_t(utf8[i + 1]) & 0x3F));
            ++i;
        } else {
            out += char(b);
        }
    }
    return out;
}

class AccessDatabase : public OldDatabase {
public:
    explicit AccessDatabase(MdbHandle *mdb) : mdb_(mdb) {}
    ~AccessDatabase() override { mdb_close(mdb_); }

    db::Status Columns(const std::string &table, std::vector<std::string> &names) override {
        names.clear();
        MdbTableDef *def = Find(table);
        if (!def)
            return db::Status(db::ErrorCode::Sql, "no table " + table);
        for (unsigned i = 0; i < def->num_cols; ++i)
            names.emplace_back(static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i))->name);
        mdb_free_tabledef(def);
        return {};
    }

    db::Status Read(const std::string &table, const std::vector<std::string> &columns,
                    std::vector<OldRow> &rows) override {
        rows.clear();
        MdbTableDef *def = Find(table);
        if (!def)
            return db::Status(db::ErrorCode::Sql, "no table " + table);
        std::vector<int> index;
        for (const std::string &name : columns) {
            int found = -1;
            for (unsigned i = 0; i < def->num_cols; ++i)
                if (SameName(static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i))->name, name))
                    found = int(i);
            if (found < 0) {
                mdb_free_tabledef(def);
                return db::Status(db::ErrorCode::NoSuchField, "no column " + name + " in " + table);
            }
            index.push_back(found);
        }
        std::vector<std::vector<char>> bound(def->num_cols, std::vector<char>(MDB_BIND_SIZE));
        std::vector<int> lengths(def->num_cols);
        mdb_rewind_table(def);
        for (unsigned i = 0; i < def->num_cols; ++i)
            mdb_bind_column(def, int(i) + 1, bound[i].data(), &lengths[i]);
        while (mdb_fetch_row(def)) {
            OldRow row;
            row.reserve(index.size());
            for (int i : index) {
                auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, unsigned(i)));
                row.push_back(Value(col, bound[size_t(i)].data(), lengths[size_t(i)]));
            }
            rows.push_back(std::move(row));
        }
        mdb_free_tabledef(def);
        return {};
    }

private:
    MdbTableDef *Find(const std::string &table) {
        for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb_->catalog, i));
            if (entry->object_type == MDB_TABLE && SameName(entry->object_name, table)) {
                MdbTableDef *def = mdb_read_table(entry);
                if (def && mdb_read_columns(def))
                    return def;
                if (def)
                    mdb_free_tabledef(def);
                return nullptr;
            }
        }
        return nullptr;
    }

    db::Value Value(MdbColumn *col, const char *text, int length) {
        if (col->cur_value_len == 0)
            return db::Value();
        const unsigned char *raw = reinterpret_cast<unsigned char *>(mdb_->pg_buf) + col->cur_value_start;
        switch (col->col_type) {
        case MDB_BOOL:
            return db::Value(int64_t(text[0] == '1' || text[0] == 'T' || text[0] == 't'));
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return db::Value(int64_t(std::strtoll(text, nullptr, 10)));
        case MDB_DATETIME:
            if (col->cur_value_len == 8)
                return db::Value(mdb_get_double(const_cast<unsigned char *>(raw), 0));
            return db::Value();
        case MDB_MONEY:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_NUMERIC:
            return db::Value(std::strtod(text, nullptr));
        case MDB_OLE:
        case MDB_BINARY: {
            size_t size = 0;
            void *data = col->col_type == MDB_OLE ? mdb_ole_read_full(mdb_, col, &size) : nullptr;
            if (col->col_type == MDB_BINARY)
                return db::Value::Blob(std::string_view(reinterpret_cast<const char *>(raw), size_t(col->cur_value_len)));
            std::string bytes(static_cast<const char *>(data), size);
            std::free(data);
            return db::Value::Blob(bytes);
        }
        default: {
            const std::string_view utf8(text, size_t(std::max(0, length)));
            if (mdb_->f->jet_version == MDB_VER_JET3)
                return db::Value(codepage::BytesToUtf8(Latin1Bytes(utf8)));
            return db::Value(std::string(utf8));
        }
        }
    }

    MdbHandle *mdb_;
};

} // namespace

std::unique_ptr<OldDatabase> OpenAccessDatabase(const std::string &path, std::string &error) {
    // Only a regular file is handed to the library (never a device or a pipe).
    const files::ReadResult probe = files::ReadRegularFile(path, 0);
    if (probe.error == files::ReadError::kMissing || probe.error == files::ReadError::kNotRegular) {
        error = probe.reason;
        return nullptr;
    }
    ChooseJet3Charset();
    MdbHandle *mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb) {
        error = path + ": not an Access database";
        return nullptr;
    }
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        mdb_close(mdb);
        error = path + ": the Access catalogue cannot be read";
        return nullptr;
    }
    return std::make_unique<AccessDatabase>(mdb);
}

} // namespace imports
