// Helpers shared by the data set's source files (dataset.cpp, datasetposting.cpp,
// datasetordering.cpp); not part of the database layer's interface.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace db::internal {

inline bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

// What a sort works in, kept by the data set from one sort to the next until it closes: a sort of
// many rows then takes no fresh memory from the system, whose first touch of every page is most of
// such a sort's time.
struct SortRoom {
    // One sort field's texts, folded, one after the other; a row's start and length in them.
    struct Folded {
        std::string arena;
        std::vector<uint32_t> start, length;
    };
    struct Item {
        const char *text;
        uint64_t chunk; // text: eight of its bytes from the run's depth on, zeros after its end
        double number;
        uint32_t length;
        uint32_t row;
        uint32_t pos; // place in the order before sorting: equal rows keep it
        uint8_t kind;
        uint8_t left; // text: bytes from the run's depth on, 9 standing for more than eight
    };
    // Items [from, to) that agree on their first depth bytes, to be sorted on what follows.
    struct Run {
        size_t from, to;
        uint32_t depth;
    };
    std::vector<Folded> folded;
    std::vector<Item> items;
    std::vector<Run> runs;
};

} // namespace db::internal
