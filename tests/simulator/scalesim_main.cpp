// A stand-alone scale for trying the programs by hand and for the end-to-end stages:
//   scalesim [--tcp PORT] [--udp PORT] [--pty] [--dir FOLDER] [--bind ADDRESS] [--events]
// It serves the scale files found in FOLDER, keeps received files there, and runs until stopped.
// SIGHUP reads FOLDER again: the scale then holds exactly the files found there (new totals, or none
// once summary.dat is gone), and "served" is printed. With --events every request it gets is printed
// as "request 0x<command> type <t> block <n>" and every reset as "reset 0x<mask>", as they come.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
} // namespace

int main(int argc, char **argv) {
    std::vector<scalesim::Options> wanted;
    std::string folder, bind = "127.0.0.1";
    bool events = false;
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
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--tcp PORT] [--udp PORT] [--pty] [--dir FOLDER] [--bind ADDRESS] [--events]\n",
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
            for (auto &sim : sims)
                if (!folder.empty())
                    sim->ServeDirectory(folder, true);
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
