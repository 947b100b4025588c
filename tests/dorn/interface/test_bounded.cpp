// Calls and process ends that once never returned, each in a child process with a bound (see
// bounded_child.cpp): a child still running after the bound is killed and its case fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// posix_spawn takes the environment explicitly; environ hands the child the registry variables set
// just before the spawn.
extern char **environ;

namespace {

constexpr auto kBound = std::chrono::seconds(15);

class Bounded : public ::testing::TestWithParam<const char *> {};

TEST_P(Bounded, EndsWithinTheBound) {
    const std::string name = GetParam();
    // A folder per process keeps parallel runs from sharing hives or output files.
    const auto dir = std::filesystem::temp_directory_path() / ("dorn-bounded-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / (name + ".out")).string();
    // Registry hives of the child alone, and empty.
    setenv("TALEKO_MACHINE_REGISTRY", (dir / "machine.ini").c_str(), 1);
    setenv("TALEKO_USER_REGISTRY", (dir / "user.ini").c_str(), 1);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to the file, and the dup2 puts stderr there too, where Fail writes
    // its messages.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string path = DORN_CHILD_PATH;
    char *argv[] = {path.data(), const_cast<char *>(name.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    int status = 0;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < until) {
        // Polling with WNOHANG instead of a blocking wait is what lets the bound be enforced.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        // SIGKILL cannot be caught or ignored; the blocking waitpid then reaps the child so status
        // is filled and no zombie stays.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    std::stringstream said;
    // Read before the folder is removed, so the failure messages can quote it.
    said << std::ifstream(out).rdbuf();
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(ended) << name << " was still running after " << kBound.count() << " s: " << said.str();
    // A child killed by a signal of its own, such as a crash in the library, fails here, apart
    // from one killed after the bound.
    ASSERT_TRUE(WIFEXITED(status)) << name << " ended by signal " << WTERMSIG(status) << ": " << said.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << said.str();
}

INSTANTIATE_TEST_SUITE_P(Cases, Bounded,
                         ::testing::Values("exit-in-file-notice", "exit-in-search-notice",
                                           "mask-in-file-notice", "setup-in-file-notice",
                                           "connect-in-file-notice", "mask-while-file-queued",
                                           "setup-while-file-queued", "connect-while-file-queued"),
                         [](const auto &info) {
                             // gtest parameter names allow only letters, digits and underscores,
                             // so exit-in-file-notice becomes exit_in_file_notice.
                             std::string n = info.param;
                             for (char &ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

} // namespace
