#include "unitExchangeDialogWindows.h"

#include "frmConfForm.h"

#include "startup/unitWindows.h"

void RegisterExchangeDialogWindows(TShowFunctions &functions) {
    functions.ShowConfForm = ShowConfForm;
}
