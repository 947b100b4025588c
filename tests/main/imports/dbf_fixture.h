// dBase product files made by the tests themselves: a small writer of level III tables (and level IV
// memo files), and the two layouts of the accounting system's product file.
#pragma once

#include "codepage/codepage.h"
#include "codepage/cp866.h"
#include "imports/dbfReader.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace dbffixture {

struct Field {
    std::string name;
    char type = 'C';
    int length = 10;
    int decimals = 0;
};

struct Record {
    std::map<std::string, std::string> values; // UTF-8; missing fields are blank
    bool deleted = false;
};

inline void Put16(std::string &b, size_t at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
inline void Put32(std::string &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// The bytes of a table; `page` encodes the texts, `driver` is the language-driver byte written.
inline std::string MakeTable(const std::vector<Field> &fields, const std::vector<Record> &records,
                             imports::CodePage page, uint8_t driver, uint8_t version = 0x03) {
    size_t recordLength = 1;
    for (const Field &f : fields)
        recordLength += size_t(f.length);
    const size_t headerLength = 32 + 32 * fields.size() + 1;
    std::string b(headerLength, '\0');
    b[0] = char(version);
    b[1] = 124, b[2] = 1, b[3] = 1;
    Put32(b, 4, uint32_t(records.size()));
    Put16(b, 8, uint16_t(headerLength));
    Put16(b, 10, uint16_t(recordLength));
    b[29] = char(driver);
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t at = 32 + 32 * i;
        for (size_t k = 0; k < fields[i].name.size() && k < 10; ++k)
            b[at + k] = fields[i].name[k];
        b[at + 11] = fields[i].type;
        // Character fields longer than 255 keep the high byte of their length in the decimals byte.
        b[at + 16] = char(fields[i].length & 0xFF);
        b[at + 17] = char(fields[i].type == 'C' ? fields[i].length >> 8 : fields[i].decimals);
    }
    b[headerLength - 1] = '\x0D';
    for (const Record &r : records) {
        b += r.deleted ? '*' : ' ';
        for (const Field &f : fields) {
            const auto it = r.values.find(f.name);
            std::string value = it == r.values.end() ? std::string() : it->second;
            if (f.type == 'C')
                value = page == imports::CodePage::kDos866 ? codepage::cp866::Utf8ToBytes(value)
                                                           : codepage::Utf8ToBytes(value);
            value = value.substr(0, size_t(f.length));
            if (f.type == 'N' || f.type == 'M')
                value = std::string(size_t(f.length) - value.size(), ' ') + value;
            else
                value += std::string(size_t(f.length) - value.size(), ' ');
            b += value;
        }
    }
    b += '\x1A';
    return b;
}

inline bool WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

// The accounting system's product file: 19 fields (one advertising field PRD_INFO) or 22 fields
// (four contents fields, PRD_INF1 and PRD_INF2).
inline std::vector<Field> ProductFields(int layout) {
    std::vector<Field> f = {
        {"FLG_CNTR", 'N', 1},  {"PRD_CODE", 'N', 10}, {"PRD_PLU", 'N', 6},    {"PRD_PREF", 'N', 2},
        {"PRD_BAR", 'C', 13},  {"GRP_ID", 'N', 6},    {"GRP_NAME", 'C', 40},  {"MSR_ID", 'N', 3},
        {"MSR_NAME", 'C', 10}, {"PRD_PRCE", 'C', 15}, {"PRD_CERT", 'C', 4},   {"PRD_TARE", 'N', 6},
        {"PRD_LIFE", 'N', 4},  {"PRD_DATE", 'D', 8},  {"PRD_CMP1", 'C', 254}, {"PRD_CMP2", 'C', 254},
    };
    if (layout == 22) {
        f.push_back({"PRD_CMP3", 'C', 100});
        f.push_back({"PRD_CMP4", 'C', 100});
        f.push_back({"PRD_INF1", 'C', 100});
        f.push_back({"PRD_INF2", 'C', 100});
    } else {
        f.push_back({"PRD_INFO", 'C', 200});
    }
    f.push_back({"PRD_ID", 'C', 60});
    f.push_back({"PRD_NAME", 'C', 300});
    return f;
}

} // namespace dbffixture
