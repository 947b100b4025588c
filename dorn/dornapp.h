// The library's application object: made when the library is loaded, destroyed when it is unloaded.
#pragma once

namespace dorn {

class CDornApp {
public:
    CDornApp();
    ~CDornApp();
    CDornApp(const CDornApp &) = delete;
    CDornApp &operator=(const CDornApp &) = delete;

    // Start-up after the global objects exist: logging off.
    bool InitInstance();
    // Shut-down before the global objects go.
    void ExitInstance();
};

} // namespace dorn
