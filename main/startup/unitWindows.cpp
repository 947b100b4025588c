/*
 * Each accessor returns one shared registry, built on first call.
 */
#include "unitWindows.h"

TShowFunctions &ShowFunctions() {
    static TShowFunctions functions;
    return functions;
}

TFrameTexts &FrameTexts() {
    static TFrameTexts texts;
    return texts;
}
