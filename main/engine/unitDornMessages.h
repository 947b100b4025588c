// Message numbers of an exchange: the library never chooses them; the engine passes them with each
// call and the main window hands them to the engine's handlers.
#pragma once

#include "winmsg/winmsg.h"

namespace engine {

enum : UINT {
    WMDornSearch = WM_USER + 1,
    WMDornConnected = WM_USER + 2,
    WMDornDisconnected = WM_USER + 3,
    WMDornResetFiles = WM_USER + 5,
    WMDornSendFile = WM_USER + 6,
    WMDornGetFile = WM_USER + 7,
    WMFileNext = WM_USER + 100,
};

} // namespace engine
