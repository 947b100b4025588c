/*
 * Puts the catalogue's show function into the program's table of show functions.
 */
#include "unitProductWindows.h"

#include "frmPLUForm.h"

#include "startup/unitWindows.h"

void RegisterProductWindows(TShowFunctions &functions) {
    functions.ShowPLUForm = ShowPLUForm;
}
