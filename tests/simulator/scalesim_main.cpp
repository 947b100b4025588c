// A stand-alone scale for trying the programs by hand:
//   scalesim [--tcp PORT] [--udp PORT] [--pty] [--dir FOLDER] [--bind ADDRESS]
// It serves the scale files found in FOLDER, keeps received files there, and runs until stopped.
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
void OnSignal(int) {
    g_stop = 1;
}
} // namespace

int main(int argc, char **argv) {
    std::vector<scalesim::Options> wanted;
    std::string folder, bind = "127.0.0.1";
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
        } else {
            std::fprintf(stderr,
                         "usage: %s [--tcp PORT] [--udp PORT] [--pty] [--dir FOLDER] [--bind ADDRESS]\n",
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
    while (!g_stop)
        pause();
    return 0;
}
