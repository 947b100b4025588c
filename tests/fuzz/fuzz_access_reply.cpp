// Fuzz target of the Access reader's reply as the program reads it: any bytes are either refused or
// give a reply that, written again, reads back to the same bytes; nothing may read out of bounds or
// take memory the bytes do not account for.
#include "imports/accessRows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string Written(const imports::ReaderReply &reply) {
    std::string out;
    if (!reply.columns.empty())
        imports::PutColumns(out, reply.columns);
    for (const imports::OldRow &row : reply.rows)
        imports::PutRow(out, row);
    if (reply.failure != imports::ReaderFailure::kNone)
        imports::PutFailure(out, reply.failure, reply.failureNames);
    imports::PutEnd(out);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    imports::ReaderReply reply;
    if (!imports::ParseReply(std::string_view(reinterpret_cast<const char *>(data), size), reply)) {
        if (!reply.rows.empty() || !reply.columns.empty())
            std::abort(); // a refused reply hands on nothing
        return 0;
    }
    const std::string once = Written(reply);
    imports::ReaderReply again;
    if (!imports::ParseReply(once, again) || Written(again) != once)
        std::abort();
    return 0;
}
