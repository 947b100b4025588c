// A stand-alone scale for trying the programs by hand and for the end-to-end stages:
//   scalesim [--tcp PORT] [--udp PORT] [--pty] [--dir FOLDER] [--bind ADDRESS] [--events]
//            [--fault KIND[:COMMAND[:BLOCK[:TIMES[:DELAY_MS]]]]]... [--stated-blocks TYPE:BLOCKS]...
// It serves the scale files found in FOLDER, keeps received files there, and runs until stopped.
// SIGHUP reads FOLDER again: the scale then holds exactly the files found there (new totals, or none
// once summary.dat is gone), and "served" is printed. With --events every request it gets is printed
// as "request 0x<command> type <t> block <n>" and every reset as "reset 0x<mask>", as they come.
// A scale that misbehaves on cue:
// - --fault spoils the next TIMES (default 1; -1 every) requests of COMMAND (hex or decimal, -1 any)
//   for BLOCK (-1 any) with KIND: silent, delay, corrupt, nack, refuse, wrong-command, disconnect,
//   slow-bytes, split, duplicate, garbage, short, stale-first, long-block, short-block, changed-nums,
//   truncated, other-type, stale-refusal; DELAY_MS is the delay of delay and split and the gap between
//   bytes (in microseconds) of slow-bytes. E.g. a short block 2 of a fetch: --fault short-block:0x85:2;
//   a scale answering each fetched block 900 ms late: --fault delay:0x85:-1:-1:900.
// - --stated-blocks serves the file of TYPE (FOLDER's, or its first 1,024 bytes) as BLOCKS full blocks
//   made of it over and over, as a scale that states a huge file does: --stated-blocks 7:65534.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "scale_simulator.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_reload = 0;
void OnSignal(int) {
    g_stop = 1;
}
void OnReload(int) {
    g_reload = 1;
}

std::optional<scalesim::FaultKind> KindNamed(const std::string &name) {
    using K = scalesim::FaultKind;
    static const std::map<std::string, K> kinds = {{"silent", K::Silent},
                                                   {"delay", K::Delay},
                                                   {"corrupt", K::Corrupt},
                                                   {"nack", K::Nack},
                                                   {"refuse", K::Refuse},
                                                   {"wrong-command", K::WrongCommand},
                                                   {"disconnect", K::Disconnect},
                                                   {"slow-bytes", K::SlowBytes},
                                                   {"split", K::Split},
                                                   {"duplicate", K::Duplicate},
                                                   {"garbage", K::Garbage},
                                                   {"short", K::Short},
                                                   {"stale-first", K::StaleFirst},
                                                   {"long-block", K::LongBlock},
                                                   {"short-block", K::ShortBlock},
                                                   {"changed-nums", K::ChangedNums},
                                                   {"truncated", K::Truncated},
                                                   {"other-type", K::OtherType},
                                                   {"stale-refusal", K::StaleRefusal}};
    const auto it = kinds.find(name);
    return it == kinds.end() ? std::nullopt : std::optional<K>(it->second);
}

// The items of a text separated by ':'.
std::vector<std::string> Items(const std::string &text) {
    std::vector<std::string> items(1);
    for (char c : text) {
        if (c == ':')
            items.emplace_back();
        else
            items.back().push_back(c);
    }
    return items;
}

// A number of an option: decimal, or hexadecimal after 0x; nothing for anything else.
std::optional<long> Number(const std::string &text) {
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    return *end == '\0' ? std::optional<long>(v) : std::nullopt;
}

// KIND[:COMMAND[:BLOCK[:TIMES[:DELAY_MS]]]]
std::optional<scalesim::Fault> FaultOf(const std::string &text) {
    const std::vector<std::string> items = Items(text);
    const std::optional<scalesim::FaultKind> kind = KindNamed(items[0]);
    if (!kind || items.size() > 5)
        return std::nullopt;
    scalesim::Fault f;
    f.kind = *kind;
    std::optional<long> values[4];
    for (std::size_t k = 1; k < items.size(); ++k)
        if (!(values[k - 1] = Number(items[k])))
            return std::nullopt;
    f.command = int(values[0].value_or(-1));
    f.block = int(values[1].value_or(-1));
    f.times = int(values[2].value_or(1));
    if (f.times == -1)
        f.times = 1'000'000'000;
    const long delay = values[3].value_or(0);
    f.delayMs = unsigned(delay);
    f.byteDelayUs = unsigned(delay);
    return f;
}

struct Stated {
    uint8_t type = 0;
    uint16_t blocks = 0;
};

// TYPE:BLOCKS, a scale-file type 1-7 and 1-65535 blocks.
std::optional<Stated> StatedOf(const std::string &text) {
    const std::vector<std::string> items = Items(text);
    if (items.size() != 2)
        return std::nullopt;
    const std::optional<long> type = Number(items[0]), blocks = Number(items[1]);
    if (!type || !blocks || *type < 1 || *type > 7 || *blocks < 1 || *blocks > 65535)
        return std::nullopt;
    return Stated{uint8_t(*type), uint16_t(*blocks)};
}

// The file of a type in the folder, as a pattern to serve over and over (never empty).
std::vector<uint8_t> PatternOf(const std::string &folder, uint8_t type) {
    std::vector<uint8_t> bytes;
    if (!folder.empty()) {
        std::FILE *f = std::fopen((folder + "/" + scalesim::FileName(type)).c_str(), "rb");
        if (f) {
            for (int c; (c = std::fgetc(f)) != EOF;)
                bytes.push_back(uint8_t(c));
            std::fclose(f);
        }
    }
    if (bytes.empty())
        bytes.assign(1024, 0);
    return bytes;
}
} // namespace

int main(int argc, char **argv) {
    std::vector<scalesim::Options> wanted;
    std::string folder, bind = "127.0.0.1";
    bool events = false;
    std::vector<scalesim::Fault> faults;
    std::vector<Stated> stated;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        scalesim::Options o;
        if (a == "--tcp" || a == "--udp") {
            o.transport = a == "--tcp" ? scalesim::Transport::Tcp : scalesim::Transport::Udp;
            o.port = static_cast<uint16_t>(std::atoi(next().c_str()));
            wanted.push_back(o);
        } else if (a == "--pty") {
            o.transport = scalesim::Transport::Pty;
            wanted.push_back(o);
        } else if (a == "--dir") {
            folder = next();
        } else if (a == "--bind") {
            bind = next();
        } else if (a == "--events") {
            events = true;
        } else if (std::optional<scalesim::Fault> f; a == "--fault" && (f = FaultOf(next()))) {
            faults.push_back(*f);
        } else if (std::optional<Stated> st; a == "--stated-blocks" && (st = StatedOf(next()))) {
            stated.push_back(*st);
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--tcp PORT] [--udp PORT] [--pty] [--dir FOLDER] [--bind ADDRESS] [--events]\n"
                "          [--fault KIND[:COMMAND[:BLOCK[:TIMES[:DELAY_MS]]]]]... "
                "[--stated-blocks TYPE:BLOCKS]...\n",
                argv[0]);
            return 2;
        }
    }
    if (wanted.empty())
        wanted.push_back(scalesim::Options{});
    std::vector<std::unique_ptr<scalesim::ScaleSimulator>> sims;
    for (auto o : wanted) {
        o.bindAddress = bind;
        o.receiveDirectory = folder;
        auto sim = std::make_unique<scalesim::ScaleSimulator>(o);
        std::string error;
        if (!sim->Start(&error)) {
            std::fprintf(stderr, "scalesim: %s\n", error.c_str());
            return 1;
        }
        if (!folder.empty())
            sim->ServeDirectory(folder);
        for (const Stated &st : stated)
            sim->ServeRepeatedFile(st.type, PatternOf(folder, st.type), st.blocks);
        for (const scalesim::Fault &f : faults)
            sim->AddFault(f);
        if (o.transport == scalesim::Transport::Pty)
            std::printf("pty %s\n", sim->PtyPath().c_str());
        else
            std::printf("%s %s:%u\n", o.transport == scalesim::Transport::Tcp ? "tcp" : "udp", bind.c_str(),
                        unsigned(sim->Port()));
        sims.push_back(std::move(sim));
    }
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnReload);
    std::vector<std::size_t> requestsShown(sims.size()), resetsShown(sims.size());
    while (!g_stop) {
        if (g_reload) {
            g_reload = 0;
            for (auto &sim : sims) {
                if (!folder.empty())
                    sim->ServeDirectory(folder, true);
                for (const Stated &st : stated)
                    sim->ServeRepeatedFile(st.type, PatternOf(folder, st.type), st.blocks);
            }
            std::printf("served\n");
        }
        for (std::size_t i = 0; events && i < sims.size(); ++i) {
            const std::vector<scalesim::Request> requests = sims[i]->Requests();
            for (std::size_t k = requestsShown[i]; k < requests.size(); ++k)
                std::printf("request 0x%02x type %u block %u\n", unsigned(requests[k].command),
                            unsigned(requests[k].fileType), unsigned(requests[k].curNum));
            requestsShown[i] = requests.size();
            const std::vector<uint32_t> resets = sims[i]->ResetMasks();
            for (std::size_t k = resetsShown[i]; k < resets.size(); ++k)
                std::printf("reset 0x%02x\n", unsigned(resets[k]));
            resetsShown[i] = resets.size();
        }
        std::fflush(stdout);
        usleep(20'000);
    }
    return 0;
}
