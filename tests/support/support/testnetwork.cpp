/*
 * Builds the private test network by running the ip tool through the shell, and takes it down
 * again. Create checks for root and a scale count of one to eight, removes namespaces of dead
 * processes, adds the searching side's namespace with a bridge, then one namespace per scale
 * joined to the bridge by a veth pair. The destructor deletes every namespace recorded. Inside
 * moves the calling thread into one namespace and back again when it goes.
 */
#include "support/testnetwork.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char *kPrefix = "tnet-";

// Output is thrown away; the shell's exit status comes back, nonzero when the command failed.
int Run(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Removes namespaces left behind by test processes that no longer run.
void RemoveStale() {
    std::error_code ec;
    const std::string prefix = kPrefix;
    for (const auto &entry : std::filesystem::directory_iterator("/run/netns", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        // Names look like "tnet-<pid>-lib": atoi reads the digits and stops at the dash. kill with
        // signal 0 only tests whether that process still exists.
        pid_t pid = static_cast<pid_t>(std::atoi(name.substr(prefix.size()).c_str()));
        if (pid > 0 && kill(pid, 0) != 0)
            Run("ip netns del " + name);
    }
}

} // namespace

std::unique_ptr<TestNetwork> TestNetwork::Create(std::string &whyNot, int scales) {
    if (geteuid() != 0) {
        whyNot = "needs root to make a private network namespace";
        return nullptr;
    }
    if (scales < 1 || scales > 8) {
        whyNot = "one to eight scales";
        return nullptr;
    }
    RemoveStale();
    std::unique_ptr<TestNetwork> net(new TestNetwork);
    // The pid keeps namespaces of test processes running at the same time apart, and lets
    // RemoveStale find their owner.
    const std::string tag = std::to_string(getpid());
    const std::string lib = kPrefix + tag + "-lib";
    if (Run("ip netns add " + lib) != 0) {
        whyNot = "ip netns add failed (namespaces not allowed here)";
        return nullptr;
    }
    // Recorded at once, so that a failure further on lets the destructor of `net` delete it.
    net->library_ = lib;
    std::vector<std::string> cmds = {
        "ip -n " + lib + " link set lo up",
        "ip -n " + lib + " link add tbr0 type bridge",
        "ip -n " + lib + " addr add " + kLibraryAddress + "/24 dev tbr0",
        "ip -n " + lib + " link set tbr0 up",
        "ip -n " + lib + " route add default dev tbr0",
    };
    for (int i = 0; i < scales; ++i) {
        const std::string scale = kPrefix + tag + "-scale" + std::to_string(i);
        if (Run("ip netns add " + scale) != 0) {
            whyNot = "ip netns add failed for a scale";
            return nullptr; // the destructor removes what was made
        }
        net->scales_.push_back(scale);
        const std::string veth = "tv" + std::to_string(i);
        cmds.insert(
            cmds.end(),
            {
                "ip -n " + lib + " link add " + veth + "l type veth peer name " + veth + "s netns " + scale,
                "ip -n " + lib + " link set " + veth + "l master tbr0",
                "ip -n " + lib + " link set " + veth + "l up",
                "ip -n " + scale + " link set lo up",
                "ip -n " + scale + " addr add " + ScaleAddress(i) + "/24 dev " + veth + "s",
                "ip -n " + scale + " link set " + veth + "s up",
            });
    }
    // These run only after every namespace exists, since each veth peer is moved into its scale's
    // namespace by name.
    for (const std::string &c : cmds) {
        if (Run(c) != 0) {
            whyNot = "could not set up the test network: " + c;
            return nullptr;
        }
    }
    return net;
}

TestNetwork::~TestNetwork() {
    for (const std::string &name : scales_)
        Run("ip netns del " + name);
    if (!library_.empty())
        Run("ip netns del " + library_);
}

TestNetwork::Inside::Inside(const TestNetwork &net, bool scaleSide, int scale) {
    // Opened before any early return, so the destructor can restore it; a scale out of range
    // leaves ok_ false and the thread where it was.
    saved_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (scaleSide && (scale < 0 || static_cast<size_t>(scale) >= net.scales_.size()))
        return;
    std::string path = "/run/netns/" + (scaleSide ? net.scales_[static_cast<size_t>(scale)] : net.library_);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
