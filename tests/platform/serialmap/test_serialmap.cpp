/*
 * Checks how COM numbers map to device paths and which ports are listed from a sysfs-like
 * directory. Without a registry entry a number maps by fixed device blocks, an entry under the
 * machine hive's Serial key overrides one number, and numbers out of range give an empty path.
 */
#include "registry/registry.h"
#include "serialmap/serialmap.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(SerialMap, FixedNumbersMappedEntriesAndListingFromSysfs) {
    const testsupport::TempDir home("taleko-serial");
    ASSERT_TRUE(home.Valid());
    const fs::path dir = home.Root();
    fs::create_directories(dir / "tty");
    setenv("TALEKO_MACHINE_REGISTRY", (dir / "machine.ini").c_str(), 1);
    registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM7", "/dev/pts/9");
    registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM34", "/dev/ttyUSB0");

    EXPECT_EQ(serialmap::DevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(serialmap::DevicePath(7), "/dev/pts/9");
    EXPECT_EQ(serialmap::DevicePath(33), "/dev/ttyUSB0");
    EXPECT_EQ(serialmap::DevicePath(66), "/dev/ttyACM1");
    EXPECT_EQ(serialmap::DevicePath(0), "");
    EXPECT_EQ(serialmap::DevicePath(200), "");

    // Fake sysfs: ttyS0 real (type 4), ttyS1 a placeholder (type 0), ttyUSB0 mapped to COM34, ttyACM0,
    // console.
    auto tty = [&](const std::string &name, int type) {
        fs::create_directories(dir / "tty" / name / "device");
        if (type >= 0)
            std::ofstream(dir / "tty" / name / "type") << type << "\n";
    };
    tty("ttyS0", 4);
    tty("ttyS1", 0);
    tty("ttyUSB0", -1);
    tty("ttyACM0", -1);
    fs::create_directories(dir / "tty" / "tty0");
    // ttyS1 with type 0 and tty0 without a device directory are skipped, ttyUSB0 is listed as
    // COM34 because of its registry entry, and COM7 comes from the registry alone.
    EXPECT_EQ(serialmap::ListPorts((dir / "tty").string()),
              (std::vector<std::string>{"COM1", "COM7", "COM34", "COM65"}));
}
