// TalekoAccessReader: reads an Access file of the program's versions 1.0 and 2.0 through mdbtools
// (libmdb), Jet 3 (Access 97) and Jet 4 (Access 2000-2003), for the program, which starts it as a
// child process (accessDatabase.h). A damaged file that makes the library crash or loop ends or hangs
// this process only; the program bounds its time.
//
//   TalekoAccessReader open                    the file opens and its tables can be listed
//   TalekoAccessReader columns TABLE           the column names of a table
//   TalekoAccessReader read TABLE COLUMN...    every row of a table, those columns in that order
//
// The file is the caller's open descriptor 0 (read again through /proc/self/fd/0, so the same file the
// caller checked is read, whatever its path names meanwhile). The reply (accessRows.h) goes to
// descriptor 3; the library's own messages go to descriptors 1 and 2, which the program sends nowhere.
// Table and column names match without regard to ASCII case.
//
// Values follow oldDatabase.h: dates are handed on raw (the stored day number); text of Jet 3 files
// is Windows-1251 (the library hands its bytes through unchanged and they are decoded here); binary
// and OLE columns are read whole. The library reads the files without their database password (it is
// not a key of the data).
#include "accessRows.h"
#include "codepage/codepage.h"

#include <mdbtools.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using imports::OldRow;
using imports::ReaderFailure;

constexpr int kReplyFd = 3;

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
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

// The reply, written out about 64 KiB at a time as it grows.
class Reply {
public:
    std::string &Buffer() { return buffer_; }
    bool Flush(bool always) {
        if (!always && buffer_.size() < 64 * 1024)
            return true;
        const char *p = buffer_.data();
        size_t left = buffer_.size();
        while (left > 0) {
            const ssize_t n = ::write(kReplyFd, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= size_t(n);
        }
        buffer_.clear();
        return true;
    }
    int Fail(ReaderFailure failure, const std::vector<std::string> &names) {
        imports::PutFailure(buffer_, failure, names);
        return End();
    }
    int End() {
        imports::PutEnd(buffer_);
        return Flush(true) ? 0 : 1;
    }

private:
    std::string buffer_;
};

class Reader {
public:
    explicit Reader(MdbHandle *mdb) : mdb_(mdb) {}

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
        const std::string_view shown(text, size_t(std::max(0, length)));
        switch (col->col_type) {
        case MDB_BOOL:
            return db::Value(int64_t(text[0] == '1' || text[0] == 'T' || text[0] == 't'));
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            if (const auto n = imports::AccessInteger(shown))
                return db::Value(*n);
            return db::Value();
        case MDB_DATETIME:
            if (col->cur_value_len == 8)
                return db::Value(mdb_get_double(const_cast<unsigned char *>(raw), 0));
            return db::Value();
        case MDB_MONEY:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_NUMERIC:
            if (const auto x = imports::AccessReal(shown))
                return db::Value(*x);
            return db::Value();
        case MDB_OLE:
        case MDB_BINARY: {
            if (col->col_type == MDB_BINARY)
                return db::Value::Blob(
                    std::string_view(reinterpret_cast<const char *>(raw), size_t(col->cur_value_len)));
            size_t size = 0;
            void *data = mdb_ole_read_full(mdb_, col, &size);
            std::string bytes(static_cast<const char *>(data), data ? size : 0);
            std::free(data);
            return db::Value::Blob(bytes);
        }
        default:
            if (mdb_->f->jet_version == MDB_VER_JET3)
                return db::Value(codepage::BytesToUtf8(Latin1Bytes(shown)));
            return db::Value(std::string(shown));
        }
    }

    int Columns(const std::string &table, Reply &reply) {
        MdbTableDef *def = Find(table);
        if (!def)
            return reply.Fail(ReaderFailure::kNoTable, {table});
        std::vector<std::string> names;
        for (unsigned i = 0; i < def->num_cols; ++i)
            names.emplace_back(static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i))->name);
        mdb_free_tabledef(def);
        imports::PutColumns(reply.Buffer(), names);
        return reply.End();
    }

    int Read(const std::string &table, const std::vector<std::string> &columns, Reply &reply) {
        MdbTableDef *def = Find(table);
        if (!def)
            return reply.Fail(ReaderFailure::kNoTable, {table});
        std::vector<int> index;
        for (const std::string &name : columns) {
            int found = -1;
            for (unsigned i = 0; i < def->num_cols; ++i)
                if (SameName(static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i))->name, name))
                    found = int(i);
            if (found < 0) {
                mdb_free_tabledef(def);
                return reply.Fail(ReaderFailure::kNoColumn, {name, table});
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
            imports::PutRow(reply.Buffer(), row);
            if (!reply.Flush(false)) {
                mdb_free_tabledef(def);
                return 1;
            }
        }
        mdb_free_tabledef(def);
        return reply.End();
    }

private:
    MdbHandle *mdb_;
};

} // namespace

int main(int argc, char **argv) {
    Reply reply;
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const std::string command = args.empty() ? std::string() : args[0];
    if (!(command == "open" && args.size() == 1) && !(command == "columns" && args.size() == 2) &&
        !(command == "read" && args.size() >= 2))
        return reply.Fail(ReaderFailure::kUsage, {}) == 0 ? 2 : 1;
    // Jet 3 files hold single-byte text; the library converts it with the character set this variable
    // names. Latin-1 maps every byte to the character of the same number, so the bytes come through
    // unchanged and are decoded here with the program's own total Windows-1251 table.
    ::setenv("MDB_JET3_CHARSET", "ISO-8859-1", 1);
    MdbHandle *mdb = mdb_open("/proc/self/fd/0", MDB_NOFLAGS);
    if (!mdb)
        return reply.Fail(ReaderFailure::kNotAccess, {});
    int result = 0;
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        result = reply.Fail(ReaderFailure::kNoCatalogue, {});
    } else {
        Reader reader(mdb);
        if (command == "open")
            result = reply.End();
        else if (command == "columns")
            result = reader.Columns(args[1], reply);
        else
            result = reader.Read(args[1], std::vector<std::string>(args.begin() + 2, args.end()), reply);
    }
    mdb_close(mdb);
    return result;
}
