#include "unitWindows.h"

TShowFunctions &ShowFunctions() {
    static TShowFunctions functions;
    return functions;
}
