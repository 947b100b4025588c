// taleko_mkdb: builds one shipped database file from readable SQL sources.
//
//   taleko_mkdb --out FILE --password-file FILE --base DIR SOURCE.sql...
//
// The sources run in order on a new, keyed database, inside one transaction. The file is written
// under a temporary name beside FILE and renamed over it only when every source ran, so a failed
// build never leaves a half-made database behind.
//
// Besides plain SQL the sources may use three functions of this tool (documented in data/CONTENT.md).
// They make their values through the scale-file library, so the databases hold what the program
// itself would write:
//   SCALE_TEXT(font, text, font, text, ...)  the ScaleText bytes of these lines (BLOB); no argument
//                                           gives the empty ScaleText 00 00 0D. Text is UTF-8 in
//                                           the source and Windows-1251 in the result.
//   WATCH_TEXT(font, text, ...)              the DisplayText of the same lines: the texts joined by
//                                           one blank, cut to 250 characters.
//   MONO_BMP('pic/name.txt')                 a one-bit BMP file (BLOB) from a text picture below
//                                           --base: one line per row, '#' black, '.' white.
#include "codepage/codepage.h"
#include "db/connection.h"
#include "scalefiles/logo.h"
#include "scalefiles/scaletext.h"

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

// The lines of SCALE_TEXT and WATCH_TEXT: pairs of font and UTF-8 text, in the code page of the
// scales. A font outside 0..255, a character outside the code page or a line over 250 bytes is refused
// (the build fails rather than store a text the program would cut or refuse).
bool LinesOf(int argc, sqlite3_value **argv, std::vector<scalefiles::ScaleLine> &lines) {
    if (argc % 2 != 0)
        return false;
    for (int i = 0; i < argc; i += 2) {
        const int font = sqlite3_value_int(argv[i]);
        bool lossless = true;
        std::string text = codepage::Utf8ToBytes(ArgText(argv[i + 1]), '?', &lossless);
        if (!lossless || font < 0 || font > 255 || text.size() > scalefiles::kEditorLineChars)
            return false;
        lines.push_back(scalefiles::ScaleLine{uint8_t(font), std::move(text)});
    }
    return true;
}

void ScaleTextFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    std::vector<scalefiles::ScaleLine> lines;
    if (!LinesOf(argc, argv, lines)) {
        sqlite3_result_error(
            ctx,
            "SCALE_TEXT: pairs of font and text; a line is not in the code page, too long, or has a bad font",
            -1);
        return;
    }
    const auto bytes = scalefiles::EncodeScaleText(lines);
    if (!bytes) {
        sqlite3_result_error(
            ctx, ("SCALE_TEXT: refused, reason " + std::to_string(int(bytes.error().reason))).c_str(), -1);
        return;
    }
    sqlite3_result_blob(ctx, bytes->data(), int(bytes->size()), SQLITE_TRANSIENT);
}

void WatchTextFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    std::vector<scalefiles::ScaleLine> lines;
    if (!LinesOf(argc, argv, lines)) {
        sqlite3_result_error(
            ctx,
            "WATCH_TEXT: pairs of font and text; a line is not in the code page, too long, or has a bad font",
            -1);
        return;
    }
    const std::string text = scalefiles::DisplayTextOf(lines, scalefiles::DisplayStyle::kEditor);
    sqlite3_result_text(ctx, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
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
        const int width = int(rows.front().size());
        const size_t rowBytes = scalefiles::MonoBmpRowBytes(width);
        std::string dots;
        for (size_t r = rows.size(); r-- > 0;) { // the bottom row first
            std::string line(rowBytes, '\0');
            for (size_t x = 0; x < rows[r].size(); ++x)
                if (rows[r][x] != '#')
                    line[x / 8] = char(uint8_t(line[x / 8]) | (0x80 >> (x % 8)));
            dots += line;
        }
        const auto made = scalefiles::MonoBmpFromRows(width, int(rows.size()), dots);
        if (!made)
            throw std::runtime_error("MONO_BMP: " + name + ": refused, reason " +
                                     std::to_string(int(made.error().reason)));
        const std::string &bmp = *made;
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
