// Helpers shared by the data set's source files (dataset.cpp, datasetposting.cpp,
// datasetordering.cpp); not part of the database layer's interface.
#pragma once

#include <cctype>
#include <string_view>

namespace db::internal {

inline bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

} // namespace db::internal
