/*
 * Connects the bar-code and logo editors and standard pickers to the program's shared table of
 * show functions.
 */
#include "unitFormatWindows.h"

#include "frmBarForm.h"
#include "frmLogoForm.h"
#include "frmStdBarForm.h"
#include "frmStdLogoForm.h"

#include "startup/unitWindows.h"

void RegisterFormatWindows(TShowFunctions &functions) {
    functions.ShowBarForm = ShowBarForm;
    functions.ShowLogoForm = ShowLogoForm;
    functions.PickStandardBarcode = PickStandardBarcode;
    functions.PickStandardLogo = PickStandardLogo;
}
