// Removable drives: the mounted file systems of removable block devices (memory cards, USB sticks).
//
// A block device counts as removable when /sys/block/<dev>/removable holds 1, or when it is an MMC
// device whose card type (/sys/block/<dev>/device/type) is "SD" (built-in card readers report
// removable 0). Its partitions are the sub-folders of /sys/block/<dev> that hold a "partition" file.
// Mount points come from /proc/mounts, whose octal escapes (\040 for a blank, ...) are decoded; a
// mount source is matched by its device name (symbolic links below /dev are followed). The roots are
// injectable so tests use a fake tree. No Qt.
#pragma once

#include <string>
#include <vector>

namespace drives {

struct Roots {
    std::string sysBlock = "/sys/block";
    std::string procMounts = "/proc/mounts";
};

struct MountEntry {
    std::string source;
    std::string mountPoint;
    std::string type;
};

// Decodes the octal escapes of one /proc/mounts field ("\040" -> ' '); other text is kept.
std::string DecodeMountField(const std::string &field);
std::vector<MountEntry> ParseMounts(const std::string &text);

// Names of the removable block devices and their partitions ("sdb", "sdb1", "mmcblk0p1").
std::vector<std::string> RemovableDevices(const Roots &roots = {});

// Mount points of removable file systems, without duplicates, sorted by name without regard to case.
std::vector<std::string> RemovableMountPoints(const Roots &roots = {});

} // namespace drives
