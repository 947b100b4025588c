/*
 * Helpers shared by the bench programs: order statistics of timings and their formatting, readings
 * from /proc for load, idle time and memory, and the fresh-process protocol. RunFresh starts this
 * same binary again with "--first=<what>"; the child takes that argument out with TakeFirstArg and
 * prints "name: value" lines through PrintFigure. The parent reads those lines back from a pipe
 * into Figures. RunFreshRounds interleaves such runs, and Column pulls one named figure out of
 * them for SpreadOf and PairedRatios.
 */
#include "bench_support.h"

#include <ctime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace benchsupport {

// The values are taken by value, so sorting leaves the caller's vector untouched. For an even
// count the median is the upper middle value: {1, 2, 3, 4} gives 3.
Spread SpreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

std::string Show(const Spread &s, const char *unit, int decimals) {
    char text[128];
    std::snprintf(text, sizeof text, "%.*f / %.*f / %.*f %s", decimals, s.min, decimals, s.median, decimals,
                  s.max, unit);
    return text;
}

// Divides each order statistic by its counterpart, not round by round; a zero in b gives inf or
// nan.
std::string Ratio(const Spread &a, const Spread &b) {
    char text[128];
    std::snprintf(text, sizeof text, "%.2f / %.2f / %.2fx", a.min / b.min, a.median / b.median,
                  a.max / b.max);
    return text;
}

// Pairs values by position up to the shorter vector. For example a = {10, 12} and b = {5, 4} give
// ratios 2 and 3, so min 2, median 3, max 3.
Spread PairedRatios(const std::vector<double> &a, const std::vector<double> &b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    return SpreadOf(ratios);
}

// If the file cannot be read, all three values print as 0.
std::string Load() {
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    in >> one >> five >> fifteen;
    char text[96];
    std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f", one, five, fifteen);
    return text;
}

double IdleCoreSeconds() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0;
    // The first line of /proc/stat is the aggregate "cpu" line, counted in clock ticks, hence the
    // division by _SC_CLK_TCK.
    stat >> cpu >> user >> nice >> system >> idle >> iowait;
    return double(idle + iowait) / double(sysconf(_SC_CLK_TCK));
}

// Removes only the first matching argument.
std::string TakeFirstArg(int &argc, char **argv) {
    static const char kFlag[] = "--first=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) != 0)
            continue;
        std::string what = argv[i] + sizeof kFlag - 1;
        // The shift also copies the terminating argv[argc] null, so argv stays null-terminated.
        for (int j = i; j < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return what;
    }
    return {};
}

void PrintFirst(double ms) {
    PrintFigure("first", ms);
}

void PrintFigure(const char *name, double value) {
    std::printf("%s: %.3f\n", name, value);
    // Stdout to a pipe is fully buffered; flushing makes each figure reach the parent even if the
    // child does not end through a normal exit.
    std::fflush(stdout);
}

Figures RunFresh(const std::string &what, const std::vector<std::string> &extra) {
    char self[4096];
    // readlink does not add a terminator, hence the size minus one and the explicit self[n] = 0.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::perror("readlink");
        std::exit(1);
    }
    self[n] = 0;
    std::vector<std::string> args{self, "--first=" + what};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char *> argv;
    // The pointers point into args, which outlives the posix_spawn call.
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end; both original descriptors are closed in the
    // child, so only fd 1 holds the pipe there.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read below would never see end of file.
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    // The parent reads to end of file before waitpid, so a child printing more than a pipe buffer
    // holds is never stuck on a full pipe.
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Figures figures;
    size_t from = 0;
    // Each "name: value" line whose whole remainder parses as a number is kept: "first: 12.345"
    // gives figures["first"] = 12.345. Other lines are ignored, and a repeated name keeps its last
    // value.
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(from, end - from);
        const size_t colon = line.find(": ");
        char *stop = nullptr;
        if (colon != std::string::npos) {
            const double v = std::strtod(line.c_str() + colon + 2, &stop);
            if (stop && *stop == 0)
                figures[line.substr(0, colon)] = v;
        }
        from = end + 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !figures.count("first")) {
        std::fprintf(stderr, "the fresh run --first=%s failed:\n%s\n", what.c_str(), text.c_str());
        std::exit(1);
    }
    return figures;
}

std::vector<std::vector<Figures>> RunFreshRounds(int rounds, const std::vector<std::string> &whats,
                                                 const std::vector<std::string> &extra) {
    // With 2 rounds and whats {a, b} the runs go a b a b, and runs[0] holds both runs of a.
    std::vector<std::vector<Figures>> runs(whats.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < whats.size(); ++i)
            runs[i].push_back(RunFresh(whats[i], extra));
    return runs;
}

// Runs that lack the figure are skipped, so the column can be shorter than runs, and PairedRatios
// then pairs values by position.
std::vector<double> Column(const std::vector<Figures> &runs, const std::string &name) {
    std::vector<double> values;
    for (const Figures &f : runs) {
        auto it = f.find(name);
        if (it != f.end())
            values.push_back(it->second);
    }
    return values;
}

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long StatusKb(const char *key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

void ResetPeak() {
    // Writing 5 to clear_refs is the Linux way to reset this process's peak resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace benchsupport
