// taleko_mkdb: builds one shipped database file from readable SQL sources.
//
//   taleko_mkdb --out FILE --password-file FILE --base DIR SOURCE.sql...
//
// The sources run in order on a new, keyed database, inside one transaction. The file is written
// under a temporary name beside FILE and renamed over it only when every source ran, so a failed
// build never leaves a half-made database behind.
//
// Besides plain SQL the sources may use three functions of this tool (documented in data/CONTENT.md):
//   SCALE_TEXT(font, text, font, text, ...)  the ScaleText bytes of these lines (BLOB); no argument
//                                           gives the empty ScaleText 00 00 0D. Text is UTF-8 in
//                                           the source and Windows-1251 in the result.
//   WATCH_TEXT(font, text, ...)              the DisplayText of the same lines: the texts joined by
//                                           one blank, cut to 250 characters.
//   MONO_BMP('pic/name.txt')                 a one-bit BMP file (BLOB) from a text picture below
//                                           --base: one line per row, '#' black, '.' white.
#include "codepage/codepage.h"
#include "db/connection.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ArgText(sqlite3_value *value) {
    const unsigned char *text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char *>(text), size_t(sqlite3_value_bytes(value)))
                : std::string();
}

// Count of UTF-8 characters, and the first n characters of a UTF-8 text.
size_t Utf8Length(const std::string &text) {
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}
std::string Utf8Left(const std::string &text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count)
                return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

void ScaleTextFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (argc % 2 != 0) {
        sqlite3_result_error(ctx, "SCALE_TEXT takes pairs of font and text", -1);
        return;
    }
    std::string bytes;
    if (argc == 0)
        bytes = std::string("\x00\x00\x0D", 3);
    for (int i = 0; i < argc; i += 2) {
        const int font = sqlite3_value_int(argv[i]);
        bool lossless = true;
        const std::string line = codepage::Utf8ToBytes(ArgText(argv[i + 1]), '?', &lossless);
        if (!lossless || font < 0 || font > 255 || line.size() > 250) {
            sqlite3_result_error(
                ctx, "SCALE_TEXT: a line is not in the code page, too long, or has a bad font", -1);
            return;
        }
        bytes += char(font);
        bytes += char(line.size());
        bytes += line;
        bytes += (i + 2 < argc) ? '\x0C' : '\x0D';
    }
    sqlite3_result_blob(ctx, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

void WatchTextFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    std::string text;
    for (int i = 1; i < argc; i += 2) {
        if (i > 1)
            text += ' ';
        text += ArgText(argv[i]);
    }
    if (Utf8Length(text) > 250)
        text = Utf8Left(text, 250);
    sqlite3_result_text(ctx, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

void AppendLE(std::string &out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i, value >>= 8)
        out += char(value & 0xFF);
}

// A one-bit BMP: colour 0 black, colour 1 white, rows bottom first, each padded to 4 bytes.
std::string MonoBmp(const std::vector<std::string> &rows) {
    const uint32_t height = uint32_t(rows.size());
    const uint32_t width = uint32_t(rows.front().size());
    const uint32_t stride = (width + 31) / 32 * 4;
    const uint32_t dataSize = stride * height;
    std::string bmp = "BM";
    AppendLE(bmp, 62 + dataSize, 4);
    AppendLE(bmp, 0, 4);
    AppendLE(bmp, 62, 4);
    AppendLE(bmp, 40, 4);
    AppendLE(bmp, width, 4);
    AppendLE(bmp, height, 4);
    AppendLE(bmp, 1, 2);
    AppendLE(bmp, 1, 2);
    AppendLE(bmp, 0, 4);
    AppendLE(bmp, dataSize, 4);
    AppendLE(bmp, 0, 16);
    AppendLE(bmp, 0x00000000, 4);
    AppendLE(bmp, 0x00FFFFFF, 4);
    for (uint32_t r = height; r-- > 0;) {
        std::string line(stride, '\0');
        for (uint32_t x = 0; x < width; ++x)
            if (rows[r][x] != '#')
                line[x / 8] = char(uint8_t(line[x / 8]) | (0x80 >> (x % 8)));
        bmp += line;
    }
    return bmp;
}

fs::path g_base;

void MonoBmpFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    try {
        if (argc != 1)
            throw std::runtime_error("MONO_BMP takes one file name");
        const std::string name = ArgText(argv[0]);
        if (name.empty() || name.find("..") != std::string::npos || name[0] == '/')
            throw std::runtime_error("MONO_BMP: file name must stay below the source folder");
        std::istringstream text(ReadFile(g_base / name));
        std::vector<std::string> rows;
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            if (line.find_first_not_of("#.") != std::string::npos)
                throw std::runtime_error("MONO_BMP: " + name + " holds a character other than # and .");
            rows.push_back(line);
        }
        if (rows.empty())
            throw std::runtime_error("MONO_BMP: " + name + " is empty");
        for (const auto &row : rows)
            if (row.size() != rows.front().size())
                throw std::runtime_error("MONO_BMP: rows of " + name + " differ in length");
        const std::string bmp = MonoBmp(rows);
        sqlite3_result_blob(ctx, bmp.data(), int(bmp.size()), SQLITE_TRANSIENT);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void Check(const db::Status &status, const std::string &what) {
    if (!status.ok())
        throw std::runtime_error(what + ": " + status.message());
}

void CheckRc(sqlite3 *db, int rc, const std::string &what) {
    if (rc != SQLITE_OK)
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

int Usage() {
    std::cerr << "usage: taleko_mkdb --out FILE --password-file FILE --base DIR SOURCE.sql...\n";
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    fs::path out, passwordFile;
    std::vector<fs::path> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--out" || arg == "--password-file" || arg == "--base") && i + 1 < argc) {
            const char *value = argv[++i];
            (arg == "--out" ? out : arg == "--base" ? g_base : passwordFile) = value;
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else {
            sources.emplace_back(arg);
        }
    }
    if (out.empty() || passwordFile.empty() || sources.empty())
        return Usage();

    const fs::path temp = out.string() + ".tmp";
    try {
        std::string password = ReadFile(passwordFile);
        while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
            password.pop_back();
        fs::create_directories(out.parent_path());
        fs::remove(temp);
        {
            // The connection brings the collation UNOCASE that the text columns are declared with.
            db::Connection conn;
            Check(conn.Create(temp.string(), password), "cannot create " + temp.string());
            sqlite3 *handle = conn.Handle();
            CheckRc(handle,
                    sqlite3_create_function(handle, "SCALE_TEXT", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                            nullptr, ScaleTextFunction, nullptr, nullptr),
                    "SCALE_TEXT");
            CheckRc(handle,
                    sqlite3_create_function(handle, "WATCH_TEXT", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                            nullptr, WatchTextFunction, nullptr, nullptr),
                    "WATCH_TEXT");
            CheckRc(handle,
                    sqlite3_create_function(handle, "MONO_BMP", 1, SQLITE_UTF8, nullptr, MonoBmpFunction,
                                            nullptr, nullptr),
                    "MONO_BMP");
            Check(conn.Exec("BEGIN"), "begin");
            for (const auto &source : sources)
                Check(conn.Exec(ReadFile(source)), source.filename().string());
            Check(conn.Exec("COMMIT"), "commit");
            conn.Close();
        }
        fs::rename(temp, out);
    } catch (const std::exception &e) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        std::cerr << "taleko_mkdb: " << out.filename().string() << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
