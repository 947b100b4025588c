// A stand-in for the Access reading program, for the tests of the program's side: what it does is
// chosen by FAKE_ACCESS_READER.
//   answer      "open" ends well; "read" gives one row: the first bytes of descriptor 0 as text, the
//               asked column names joined by ',', the price 12.5 and a null
//   noisy       as answer, after writing to its standard output and error
//   crash       "open" ends well; "read" crashes
//   hang        "open" ends well; "read" never answers
//   linger      "open" ends well; "read" answers, closes its pipe and never ends
//   cut         "open" ends well; "read" gives a row and stops without the end mark
//   missing     "read" names a missing column
#include "imports/accessRows.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Send(const std::string &bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(3, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            std::exit(3);
        at += size_t(n);
    }
}

} // namespace

int main(int argc, char **argv) {
    const char *modeText = std::getenv("FAKE_ACCESS_READER");
    const std::string mode = modeText ? modeText : "answer";
    const std::string command = argc > 1 ? argv[1] : "";
    std::string out;
    if (command == "open") {
        imports::PutEnd(out);
        Send(out);
        return 0;
    }
    if (mode == "crash")
        std::raise(SIGSEGV);
    if (mode == "hang")
        for (;;)
            ::pause();
    if (mode == "noisy") {
        const char noise[] = "library: page 17 is damaged\n";
        (void)!::write(1, noise, sizeof noise - 1);
        (void)!::write(2, noise, sizeof noise - 1);
    }
    if (mode == "missing") {
        imports::PutFailure(out, imports::ReaderFailure::kNoColumn,
                            {argc > 3 ? argv[3] : "", argc > 2 ? argv[2] : ""});
        imports::PutEnd(out);
        Send(out);
        return 0;
    }
    char head[16] = {};
    const ssize_t n = ::pread(0, head, sizeof head, 0);
    std::string columns;
    for (int i = 3; i < argc; ++i)
        columns += std::string(i > 3 ? "," : "") + argv[i];
    imports::PutRow(out, {db::Value(std::string(head, size_t(n > 0 ? n : 0))), db::Value(columns),
                          db::Value(12.5), db::Value()});
    if (mode != "cut")
        imports::PutEnd(out);
    Send(out);
    if (mode == "linger") {
        ::close(3);
        for (;;)
            ::pause();
    }
    return 0;
}
