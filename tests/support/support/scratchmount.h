// File systems a test makes for itself, to meet a full disk or a read-only folder for real: a small
// tmpfs on a private temporary folder, and read-only bind mounts of single files. Both need the right
// to mount (root, as in CI); without it Mounted() is false and Why() says so, and the test skips.
//
// As root, file modes do not stop a write: only a read-only mount (or an immutable file) does.
// Everything mounted is unmounted (lazily, so an open file does not keep it) when its owner goes.
#pragma once

#include "support/tempdir.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class ScratchMount {
public:
    // A tmpfs of `bytes` bytes on a fresh temporary folder.
    explicit ScratchMount(uint64_t bytes) : dir_("talekomount") {
        if (!dir_.Valid()) {
            why_ = "no temporary folder";
            return;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs here (") + std::strerror(errno) + ")";
            return;
        }
        mounted_ = true;
    }
    ~ScratchMount() {
        for (auto it = binds_.rbegin(); it != binds_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        if (mounted_)
            ::umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool Mounted() const { return mounted_; }
    const std::string &Why() const { return why_; }
    // The mounted folder, or `relative` inside it.
    std::string Path(const std::string &relative = {}) const { return dir_.Path(relative); }

    // The whole file system read-only from now on (files open for writing keep their descriptors).
    bool MakeReadOnly() {
        return ::mount(nullptr, dir_.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // One file (or folder) read-only, wherever it is: bound onto itself, then made read-only.
    bool BindReadOnly(const std::string &path) {
        if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        binds_.push_back(path);
        return ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    // Takes every free byte of the file system with one file (`name` inside it); true when it is full.
    bool Fill(const std::string &name = "filler") {
        const int fd = ::open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        std::vector<char> block(4096, 'x');
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const bool full = n < 0 && errno == ENOSPC;
                ::close(fd);
                return full;
            }
        }
    }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string why_;
    std::vector<std::string> binds_;
};

} // namespace testsupport
