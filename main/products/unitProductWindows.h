// The product windows' place in the program: their show function on the main window and the wizard.
#pragma once

struct TShowFunctions;

// Fills in ShowPLUForm (the catalogue, also step 2 of the set-up wizard).
void RegisterProductWindows(TShowFunctions &functions);
