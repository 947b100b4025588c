/*
 * Hands the settings dialog's entry point to the program's show functions.
 */
#include "unitSettingsWindows.h"

#include "frmBaseForm.h"
#include "startup/unitWindows.h"

void RegisterSettingsWindows(TShowFunctions &functions) {
    functions.ShowBaseForm = ShowBaseForm;
}
