// The end-to-end stage's look at the scale data files: writes the data files of a user database with
// the program's own writer (working mode 3000) into a folder, and prints every record of format.dat:
// a line "format <number>", then one line "<slot> <x> <y> <h> <l> <param> <status>" per slot that is
// not all zero.
//
//   e2e_scalefiles <user database> <password file> <folder>
#include "core/unitMainDataTexts.h"
#include "core/unitProgress.h"
#include "db/connection.h"
#include "engine/scaleFileBuilder.h"
#include "scalefiles/records.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: e2e_scalefiles <database> <password file> <folder>\n");
        return 2;
    }
    std::ifstream passwordFile(argv[2]);
    std::string password;
    std::getline(passwordFile, password);
    db::Connection conn;
    if (db::Status s = conn.Open(argv[1], password); !s.ok()) {
        std::fprintf(stderr, "open: %s\n", s.message().c_str());
        return 1;
    }
    core::NoProgress progress;
    core::BuiltInTexts texts;
    engine::ScaleFileBuilder builder(conn, 3000, argv[3], progress, texts);
    if (auto failure = builder.BuildScaleFiles()) {
        std::fprintf(stderr, "build: %s\n", failure->message.c_str());
        return 1;
    }
    std::ifstream in(std::string(argv[3]) + "/format.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (size_t at = 0; at + scalefiles::kFormatRecordBytes <= bytes.size();
         at += scalefiles::kFormatRecordBytes) {
        auto record =
            scalefiles::DecodeFormat(std::string_view(bytes).substr(at, scalefiles::kFormatRecordBytes));
        if (!record) {
            std::fprintf(stderr, "format.dat: reason %s\n",
                         std::to_string(int(record.error().reason)).c_str());
            return 1;
        }
        const scalefiles::FormatRecord &f = record->record;
        std::printf("format %d\n", int(f.number));
        for (size_t k = 0; k < f.slots.size(); ++k) {
            const scalefiles::LabelSlot &s = f.slots[k];
            if (s == scalefiles::LabelSlot{})
                continue;
            std::printf("%d %d %d %d %d %d %d\n", int(k) + scalefiles::kFirstSlot, int(s.x), int(s.y),
                        int(s.h), int(s.l), int(s.param), int(s.status));
        }
    }
    return 0;
}
