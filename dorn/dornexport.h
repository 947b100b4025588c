// Export macro of the device library: everything is hidden unless marked DORN_API.
#pragma once

#if defined(DORN_BUILD)
#define DORN_API extern "C" __attribute__((visibility("default")))
#else
#define DORN_API extern "C"
#endif
