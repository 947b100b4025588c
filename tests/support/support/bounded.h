// A piece of a test that could hang for ever (reading a named pipe, opening one without a writer) runs
// in a child process under a time bound, so that a regression fails the test instead of hanging it.
//
// The child runs the body and ends at once with its answer; it never returns into the test. Keep the
// body to the call under test and plain checks: the child has only the thread that forked it.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

struct BoundedRun {
    bool finished = false; // the body returned within the bound
    bool passed = false;   // ... and answered true
    std::string why;       // otherwise: how the child ended
};

inline BoundedRun RunBounded(const std::function<bool()> &body, unsigned seconds = 10) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return {false, false, "cannot fork"};
    if (pid == 0) {
        ::alarm(seconds);
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    BoundedRun run;
    if (WIFEXITED(status)) {
        run.finished = true;
        run.passed = WEXITSTATUS(status) == 0;
        if (!run.passed)
            run.why = "the body answered false";
    } else if (WIFSIGNALED(status)) {
        run.why = WTERMSIG(status) == SIGALRM ? "still running after " + std::to_string(seconds) + " s"
                                              : "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return run;
}

} // namespace testsupport
