// Fuzz target of the registry's hive reader: any bytes as the user hive file. Every key the file
// names is read; then one value is written into the first key, after which it reads back and the
// key's other values are still there.
#include "fuzz_check.h"

#include "registry/registry.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The hive file of this process, in a folder of its own (in memory where the machine has it: every
// write is synced), removed at exit.
const std::string &HivePath() {
    static const std::string *path = [] {
        auto *file = new std::string(FuzzFolder("registry") + "/user.ini");
        ::setenv("TALEKO_USER_REGISTRY", file->c_str(), 1);
        std::atexit([] {
            const std::string &file = HivePath();
            ::unlink(file.c_str());
            ::rmdir(file.substr(0, file.rfind('/')).c_str());
        });
        return file;
    }();
    return *path;
}

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    using registry::Hive;
    const std::string &path = HivePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
        FUZZ_CHECK(out.good());
    }
    // The keys the file names: the text between '[' and the next ']' of each line that has both.
    std::vector<std::string> keys;
    const std::string text(FuzzBytes(data, size));
    for (std::size_t at = 0; (at = text.find('[', at)) != std::string::npos && keys.size() < 8; ++at) {
        const std::size_t end = text.find_first_of("]\n", at);
        if (end != std::string::npos && text[end] == ']')
            keys.push_back(text.substr(at + 1, end - at - 1));
    }
    for (const std::string &key : keys) {
        const auto values = registry::ListValues(Hive::CurrentUser, key);
        FUZZ_CHECK(values.empty() || registry::KeyExists(Hive::CurrentUser, key));
        // Each look-up reads the whole file again: a few names a key keep one input fast.
        for (std::size_t i = 0; i < values.size() && i < 16; ++i)
            FUZZ_CHECK(registry::ReadString(Hive::CurrentUser, key, values[i].first).has_value());
    }
    FUZZ_CHECK(registry::LastProblem(Hive::CurrentUser).empty());

    const std::string key = keys.empty() ? "SOFTWARE\\Fuzz" : keys.front();
    const std::string probe = "FuzzProbe";
    const auto before = registry::ListValues(Hive::CurrentUser, key);
    if (registry::WriteString(Hive::CurrentUser, key, probe, "written value")) {
        FUZZ_CHECK(registry::ReadString(Hive::CurrentUser, key, probe) == "written value");
        const auto after = registry::ListValues(Hive::CurrentUser, key);
        std::size_t kept = 0;
        for (const auto &entry : before)
            if (Lower(entry.first) != Lower(probe))
                for (const auto &later : after)
                    if (later == entry) {
                        ++kept;
                        break;
                    }
        std::size_t others = 0;
        for (const auto &entry : before)
            others += Lower(entry.first) != Lower(probe);
        FUZZ_CHECK(kept == others);
    }
    return 0;
}
