// Start-up and shut-down of the library, and the log switch.
#include "dornapp.h"

#include "dorn/dorni.h"
#include "log.h"

namespace dorn {

CDornApp::CDornApp() {
    InitInstance();
}

CDornApp::~CDornApp() {
    ExitInstance();
}

bool CDornApp::InitInstance() {
    // Sockets need no start-up on this system; the library begins with its log off.
    LogSetup(nullptr);
    return true;
}

void CDornApp::ExitInstance() {
    LogSetup(nullptr);
}

namespace {
// Made at load, destroyed at unload.
CDornApp theApp;
} // namespace

} // namespace dorn

// Sets the log file path; a null or empty path switches logging off.
void Dorn_LogSetup(const char *path) {
    try {
        dorn::LogSetup(path);
    } catch (...) {
    }
}
