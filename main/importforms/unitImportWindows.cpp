/*
 * Registers the product import window in the shared show-function table.
 */
#include "unitImportWindows.h"

#include "frmImportForm.h"
#include "startup/unitWindows.h"

void RegisterImportWindows(TShowFunctions &functions) {
    functions.ShowImportForm = ShowImportForm;
}
