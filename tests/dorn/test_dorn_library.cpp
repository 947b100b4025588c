// The shared library: loads, starts with its log off, and shows nothing but its exported functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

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

namespace {

// The names in the library's dynamic symbol table that it defines, as nm lists them.
std::set<std::string> ExportedNames(const std::string &library) {
    const std::string command = std::string("'") + DORN_NM + "' -D --defined-only -P '" + library + "'";
    std::set<std::string> names;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string name;
        if (fields >> name)
            names.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

} // namespace

// Exactly the functions of dorni.h: no internal class, no test hook, nothing of the standard library
// or of the static layers linked in, and no interface function left out.
TEST(Library, ExportsExactlyTheFunctionsOfItsHeader) {
    const std::set<std::string> expected = {
        "Dorn_LogSetup",
        "Dorn_CreateDevice",
        "Dorn_DestroyDevice",
        "Dorn_DestoryDevice",
        "Dorn_SetID",
        "Dorn_GetIDUserString",
        "Dorn_GetIDUserParam",
        "Dorn_Setup",
        "Dorn_GetConnectionType",
        "Dorn_GetConnectionSettings",
        "Dorn_Connect",
        "Dorn_Disconnect",
        "Dorn_IsConnected",
        "Dorn_GetStatus",
        "Dorn_GetLastFileMask",
        "Dorn_ResetFiles",
        "Dorn_IsBusy",
        "Dorn_SendFile",
        "Dorn_GetFile",
        "Dorn_SendPLU",
        "Dorn_Search",
        "Dorn_IsDeviceConnected",
        "Dorn_LookupLANDevice",
        "Dorn_EnumCreated",
        "EnumPrintablePorts",
    };
    EXPECT_EQ(ExportedNames(DORN_LIBRARY_PATH), expected);
}
