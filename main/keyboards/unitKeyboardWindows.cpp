/*
 * Puts the two keyboard windows into the program's show-function table; the layout list's true or
 * false becomes 1 or 0.
 */
#include "unitKeyboardWindows.h"

#include "frmKeyDetailForm.h"
#include "frmKeyForm.h"

#include "startup/unitWindows.h"

void RegisterKeyboardWindows(TShowFunctions &functions) {
    functions.ShowKeyForm = [] { return ShowKeyForm() ? 1 : 0; };
    functions.ShowKeyDetailForm = ShowKeyDetailForm;
}
