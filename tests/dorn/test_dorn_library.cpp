// The shared library: loads, starts with its log off, and shows nothing but its exported functions.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

#include "dorn_test_util.h"

TEST(Library, ExportsOnlyItsInterface) {
    void *library = dlopen(DORN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using LogSetup = void (*)(const char *);
    auto setup = reinterpret_cast<LogSetup>(dlsym(library, "Dorn_LogSetup"));
    ASSERT_NE(setup, nullptr);
    // Internal classes and the static layers linked in stay hidden.
    EXPECT_EQ(dlsym(library, "_ZN4dorn8LogSetupEPKc"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN4dorn5Crc16EtPKht"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN9serialmap10DevicePathB5cxx11Ei"), nullptr);

    dorntest::TempHome home("library");
    std::string path = home.Path("log.txt").string();
    setup(path.c_str());
    setup(nullptr);
    setup("");
    EXPECT_FALSE(std::filesystem::exists(path));
    dlclose(library);
}
