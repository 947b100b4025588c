#include "unitWindows.h"

TShowFunctions &ShowFunctions() {
    static TShowFunctions functions;
    return functions;
}

// Each window's unit adds its show function here as it joins the program.
void RegisterWindows() {}
