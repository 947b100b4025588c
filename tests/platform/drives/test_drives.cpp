/*
 * Checks the drive helpers against a fake kernel tree written into a temporary folder. The fixture
 * points drives::Roots at that folder, each test writes device entries and a mounts text there,
 * and the helpers decide which devices and mount points count as removable. Mount fields are
 * unescaped, and folders are listed by a mask.
 */
#include "drives/drives.h"
#include "drives/folderlist.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Every path the helpers read lies under the temporary folder, so the host's own disks never
// affect a result.
class FakeTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test before any root is set when the temporary folder could not be made.
        ASSERT_TRUE(home.Valid());
        root = home.Root();
        roots.sysBlock = (root / "sys" / "block").string();
        roots.procMounts = (root / "mounts").string();
    }
    void Put(const fs::path &file, const std::string &text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Writes the removable flag with a trailing newline, as the kernel's files have it, and gives
    // each partition its own subfolder holding a partition file of "1".
    void Device(const std::string &name, const std::string &removable, std::vector<std::string> parts = {}) {
        Put(fs::path(roots.sysBlock) / name / "removable", removable + "\n");
        for (const std::string &p : parts)
            Put(fs::path(roots.sysBlock) / name / p / "partition", "1\n");
    }
    testsupport::TempDir home{"taleko-drives"};
    fs::path root;
    drives::Roots roots;
};

} // namespace

TEST(MountFields, OctalEscapesAreDecoded) {
    EXPECT_EQ(drives::DecodeMountField("/media/user/MY\\040CARD"), "/media/user/MY CARD");
    EXPECT_EQ(drives::DecodeMountField("a\\011b\\012c\\134d"), "a\tb\nc\\d");
    // Only a backslash followed by three octal digits is decoded: "\\04" has two digits and
    // "\\999" is not octal, so both stay as written.
    EXPECT_EQ(drives::DecodeMountField("trailing\\04"), "trailing\\04"); // incomplete: kept
    EXPECT_EQ(drives::DecodeMountField("not\\999octal"), "not\\999octal");
    // The line "broken" has too few fields and is dropped, leaving one entry.
    const auto entries = drives::ParseMounts("/dev/sdb1 /media/a\\040b vfat rw 0 0\nbroken\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, "/media/a b");
    EXPECT_EQ(entries[0].type, "vfat");
}

TEST_F(FakeTree, ListsMountPointsOfRemovableDevicesAndTheirPartitionsOnly) {
    Device("sda", "0", {"sda1", "sda2"});  // fixed disk
    Device("sdb", "1", {"sdb1"});          // USB stick
    Device("sdc", "1");                    // card without partition table
    // mmcblk0 says it is not removable, yet its device type "SD" makes it and its partition count,
    // while mmcblk1 of type "MMC" stays out.
    Device("mmcblk0", "0", {"mmcblk0p1"}); // built-in SD reader
    Put(fs::path(roots.sysBlock) / "mmcblk0" / "device" / "type", "SD\n");
    Device("mmcblk1", "0", {"mmcblk1p1"}); // eMMC storage: not removable
    Put(fs::path(roots.sysBlock) / "mmcblk1" / "device" / "type", "MMC\n");
    Put(roots.procMounts, "/dev/sda1 / ext4 rw 0 0\n"
                          "/dev/sda2 /home ext4 rw 0 0\n"
                          "/dev/sdb1 /media/user/KINGSTON\\040USB vfat rw 0 0\n"
                          "/dev/sdb1 /media/user/KINGSTON\\040USB vfat rw 0 0\n" // mounted twice, same place
                          "/dev/sdc /mnt/card vfat rw 0 0\n"
                          "/dev/mmcblk0p1 /media/user/sd vfat rw 0 0\n"
                          "/dev/mmcblk1p1 /data ext4 rw 0 0\n"
                          "tmpfs /tmp tmpfs rw 0 0\n");
    // Devices come back in name order, whole disks and partitions alike; the fixed disk sda and
    // the tmpfs mount never appear.
    EXPECT_EQ(drives::RemovableDevices(roots),
              (std::vector<std::string>{"mmcblk0", "mmcblk0p1", "sdb", "sdb1", "sdc"}));
    // Mount points are sorted and the doubled sdb1 line gives one entry; sdc counts though it is
    // mounted as a whole device.
    EXPECT_EQ(drives::RemovableMountPoints(roots),
              (std::vector<std::string>{"/media/user/KINGSTON USB", "/media/user/sd", "/mnt/card"}));
}

TEST_F(FakeTree, MissingTreeGivesNoDrives) {
    // With neither the block tree nor the mounts file written, the result is empty rather than an
    // error.
    EXPECT_TRUE(drives::RemovableMountPoints(roots).empty());
}

TEST_F(FakeTree, FolderListingsByMaskSortedWithoutCase) {
    const fs::path f = root / "BASES";
    for (const char *name : {"b.mdb", "A.MDB", "c.txt", "x.y.mdb", "noext"})
        Put(f / name, "x");
    fs::create_directories(f / "sub");
    fs::create_directories(f / "Other.mdb");
    // The mask matches without case, and names come back without their last extension, sorted
    // without case: "x.y.mdb" gives "x.y". The folder "Other.mdb" is left out when files are
    // listed.
    EXPECT_EQ(drives::ListFolder(f.string(), "*.mdb", false), (std::vector<std::string>{"A", "b", "x.y"}));
    EXPECT_EQ(drives::ListFolder(f.string(), "*.*", false),
              (std::vector<std::string>{"A", "b", "c", "noext", "x.y"}));
    // With folders asked for, names are kept whole and an empty mask takes every folder; "?"
    // stands for one character.
    EXPECT_EQ(drives::ListFolder(f.string(), "", true), (std::vector<std::string>{"Other.mdb", "sub"}));
    EXPECT_EQ(drives::ListFolder(f.string(), "s?b", true), (std::vector<std::string>{"sub"}));
    EXPECT_TRUE(drives::ListFolder((root / "missing").string(), "*.*", false).empty());
    EXPECT_TRUE(drives::MaskMatches("DATA.MDB", "*.mdb"));
    EXPECT_FALSE(drives::MaskMatches("data.mdbx", "*.mdb"));
}
