/*
 * Builds a pair of Linux network namespaces, one for the library and one for the scale, joined by
 * a veth link that carries kLibraryAddress and kScaleAddress on a /24, by running ip commands
 * through the shell. Create needs root. It first deletes namespaces left behind by test processes
 * that have ended. When it returns null, it puts the reason in whyNot. The destructor deletes
 * whichever namespaces were named. Inside moves the calling thread into one of the two namespaces
 * for its lifetime and moves it back when destroyed.
 */
#include "testnetwork.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Output is discarded; the caller sees only the system() status, and any non-zero value is treated
// as failure.
int Run(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Removes namespaces left behind by test processes that no longer run.
void RemoveStale() {
    std::error_code ec;
    // The error_code overload makes a missing /run/netns give an empty loop instead of an
    // exception.
    for (const auto &entry : std::filesystem::directory_iterator("/run/netns", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("dornif-", 0) != 0)
            continue;
        // Names have the form dornif-<pid>-<side>, so the pid sits between the 7-character prefix
        // and the next dash: "dornif-1234-lib" gives substr(7, 4) = "1234".
        auto dash = name.find('-', 7);
        pid_t pid = static_cast<pid_t>(std::atoi(name.substr(7, dash - 7).c_str()));
        // kill with signal 0 sends nothing; a failure is taken to mean that process is gone, so
        // its namespaces can be removed.
        if (pid > 0 && kill(pid, 0) != 0)
            Run("ip netns del " + name);
    }
}

} // namespace

std::unique_ptr<TestNetwork> TestNetwork::Create(std::string &whyNot) {
    if (geteuid() != 0) {
        whyNot = "needs root to make a private network namespace";
        return nullptr;
    }
    RemoveStale();
    std::unique_ptr<TestNetwork> net(new TestNetwork);
    // Tagging names with the pid keeps them apart between processes and lets RemoveStale tie each
    // one to its owner.
    std::string tag = std::to_string(getpid());
    net->library_ = "dornif-" + tag + "-lib";
    net->scale_ = "dornif-" + tag + "-scale";
    if (Run("ip netns add " + net->library_) != 0) {
        whyNot = "ip netns add failed (namespaces not allowed here)";
        // Clearing library_ stops the destructor from deleting a namespace that was never made.
        net->library_.clear();
        return nullptr;
    }
    const std::string veth = "dif" + tag;
    // Order matters: the scale namespace must exist before the veth peer is moved into it, and
    // addresses are set before the links come up. The default route gives the library side a way
    // out over the veth for addresses outside the /24, such as the limited broadcast address.
    const std::string cmds[] = {
        "ip netns add " + net->scale_,
        "ip -n " + net->library_ + " link add " + veth + "l type veth peer name " + veth + "s netns " +
            net->scale_,
        "ip -n " + net->library_ + " link set lo up",
        "ip -n " + net->scale_ + " link set lo up",
        "ip -n " + net->library_ + " addr add " + kLibraryAddress + "/24 dev " + veth + "l",
        "ip -n " + net->scale_ + " addr add " + kScaleAddress + "/24 dev " + veth + "s",
        "ip -n " + net->library_ + " link set " + veth + "l up",
        "ip -n " + net->scale_ + " link set " + veth + "s up",
        "ip -n " + net->library_ + " route add default dev " + veth + "l",
    };
    for (const std::string &c : cmds) {
        if (Run(c) != 0) {
            whyNot = "could not set up the test network: " + c;
            return nullptr; // the destructor removes what was made
        }
    }
    return net;
}

TestNetwork::~TestNetwork() {
    for (const std::string &name : {scale_, library_})
        if (!name.empty())
            Run("ip netns del " + name);
}

TestNetwork::Inside::Inside(const TestNetwork &net, bool scaleSide) {
    // thread-self is used because setns changes only the calling thread, so the saved handle must
    // be that thread's own namespace.
    saved_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    std::string path = "/run/netns/" + (scaleSide ? net.scale_ : net.library_);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // When any step fails, ok_ is false and the thread stays in the namespace it started in.
    ok_ = saved_ >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0)
        close(fd);
}

TestNetwork::Inside::~Inside() {
    if (saved_ >= 0) {
        setns(saved_, CLONE_NEWNET);
        close(saved_);
    }
}
