// The label windows' place in the program: the label page of working mode 2000 (also step 1 of the
// set-up wizard) and the label library.
#pragma once

struct TShowFunctions;

// Fills in ShowLabelSetupForm and ShowLabelRVForm.
void RegisterLabelWindows(TShowFunctions &functions);
