// A private network for tests that broadcast: a network namespace for the side that searches (the
// library's, or the program's) and one for each scale, joined by a bridge on the searching side.
// The searching side is 10.213.77.1/24 with its default route on the bridge, scale i is
// 10.213.77.(2 + i)/24, so a broadcast reaches every scale. Nothing of it touches the machine's own
// interfaces; it is removed again when the object goes (stale ones of dead test processes are
// removed at creation).
#pragma once

#include <memory>
#include <string>
#include <vector>

class TestNetwork {
public:
    static constexpr const char *kLibraryAddress = "10.213.77.1";
    static constexpr const char *kScaleAddress = "10.213.77.2"; // the first scale's
    static std::string ScaleAddress(int scale) { return "10.213.77." + std::to_string(2 + scale); }

    // Null with the reason when namespaces cannot be made here (not root, no ip netns, ...).
    static std::unique_ptr<TestNetwork> Create(std::string &whyNot, int scales = 1);
    ~TestNetwork();

    // Moves the calling thread into one side for the scope (threads it starts meanwhile stay there):
    // the searching side, or scale `scale` of the scales' side.
    class Inside {
    public:
        Inside(const TestNetwork &net, bool scaleSide, int scale = 0);
        ~Inside();
        bool ok() const { return ok_; }
        Inside(const Inside &) = delete;
        Inside &operator=(const Inside &) = delete;

    private:
        int saved_ = -1;
        bool ok_ = false;
    };

private:
    TestNetwork() = default;
    std::string library_;
    std::vector<std::string> scales_;
};
