/*
 * Puts the load, totals and log windows' show functions into the main window's function table and
 * registers the log frame's texts for the translation dialog.
 */
#include "unitExchangeRegistration.h"

#include "exchangeshared/fraLogFrame.h"
#include "startup/unitWindows.h"

void RegisterExchangeWindows(TShowFunctions &functions) {
    functions.ShowLoadForm = ShowLoadForm;
    functions.ShowTotalForm = ShowTotalForm;
    functions.ShowLogForm = ShowLogForm;
    FrameTexts().LogFrame = RegisterLogFrameTexts;
}
