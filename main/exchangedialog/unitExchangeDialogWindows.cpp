/*
 * Fills the program's table of show functions with the exchange dialog's two windows.
 */
#include "unitExchangeDialogWindows.h"

#include "frmConfForm.h"
#include "frmUpLoadForm.h"

#include "startup/unitWindows.h"

void RegisterExchangeDialogWindows(TShowFunctions &functions) {
    functions.ShowConfForm = ShowConfForm;
    functions.ShowUpLoadForm = ShowUpLoadForm;
}
