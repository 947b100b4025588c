#include "unitWindows.h"

#ifdef TALEKO_HAS_EXCHANGE_FORMS
#include "unitExchangeWindows.h"
#endif

TShowFunctions &ShowFunctions() {
    static TShowFunctions functions;
    return functions;
}

// Each window's unit adds its show function here as it joins the program.
void RegisterWindows() {
#ifdef TALEKO_HAS_EXCHANGE_FORMS
    RegisterExchangeWindows(ShowFunctions());
#endif
}
