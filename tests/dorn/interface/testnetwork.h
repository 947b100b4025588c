// A private network for tests that broadcast: two network namespaces joined by a veth pair, the
// library's side 10.213.77.1/24 (with its default route on the pair) and the scale's side
// 10.213.77.2/24. Nothing of it touches the machine's own interfaces; it is removed again when the
// object goes (stale ones of dead test processes are removed at creation).
#pragma once

#include <memory>
#include <string>

class TestNetwork {
public:
    static constexpr const char *kLibraryAddress = "10.213.77.1";
    static constexpr const char *kScaleAddress = "10.213.77.2";

    // Null with the reason when namespaces cannot be made here (not root, no ip netns, ...).
    static std::unique_ptr<TestNetwork> Create(std::string &whyNot);
    ~TestNetwork();

    // Moves the calling thread into one side for the scope (threads it starts meanwhile stay there).
    class Inside {
    public:
        Inside(const TestNetwork &net, bool scaleSide);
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
    std::string scale_;
};
