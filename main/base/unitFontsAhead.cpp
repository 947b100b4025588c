#include "unitFontsAhead.h"

#include <fontconfig/fontconfig.h>

std::jthread ReadFontConfigurationAhead() {
    // FcInit loads the library's current configuration once for the process; later calls, the font
    // database's own among them, return at once.
    return std::jthread([] { FcInit(); });
}
