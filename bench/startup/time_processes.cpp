// Times whole processes from outside: each program is started with posix_spawn and waited for, the
// clock read in this process just before the start and just after the end (no shell, no extra fork
// or exec on either side). The programs alternate round by round; output goes to /dev/null.
// Prints the first round of each (the first start after the build: cold caches) and
// min / median / max of the others, and the ratio of the first program to the second.
//   time_processes ROUNDS PROGRAM_A PROGRAM_B
#include "bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

double Run(const char *program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program), nullptr};
    pid_t pid = 0;
    const auto t0 = benchsupport::Clock::now();
    if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
        std::perror(program);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = benchsupport::Ms(benchsupport::Clock::now() - t0);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program, status);
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: time_processes ROUNDS PROGRAM_A PROGRAM_B\n");
        return 2;
    }
    const int rounds = std::max(2, std::atoi(argv[1]));
    std::printf("%s\n", benchsupport::Load().c_str());
    std::vector<double> a, b;
    for (int r = 0; r < rounds; ++r) {
        a.push_back(Run(argv[2]));
        b.push_back(Run(argv[3]));
    }
    const double firstA = a.front(), firstB = b.front();
    a.erase(a.begin());
    b.erase(b.begin());
    const auto sa = benchsupport::SpreadOf(a), sb = benchsupport::SpreadOf(b);
    std::printf("first start: %.1f ms against %.1f ms (%.2fx)\n", firstA, firstB, firstA / firstB);
    std::printf("next %d rounds, min / median / max: %s against %s, ratio %s\n", rounds - 1,
                benchsupport::Show(sa).c_str(), benchsupport::Show(sb).c_str(),
                benchsupport::Ratio(sa, sb).c_str());
    std::printf("%s\n", benchsupport::Load().c_str());
    return 0;
}
