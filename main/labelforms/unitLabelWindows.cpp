/*
 * Hands the label set-up and label library show functions to the program's table of window show
 * functions.
 */
#include "unitLabelWindows.h"

#include "frmLabelRVForm.h"
#include "frmLabelSRForm.h"

#include "startup/unitWindows.h"

void RegisterLabelWindows(TShowFunctions &functions) {
    functions.ShowLabelSetupForm = ShowLabelSetupForm;
    functions.ShowLabelRVForm = ShowLabelRVForm;
}
