// The exchange dialog and the scale list in the program's table of show functions.
#pragma once

struct TShowFunctions;

void RegisterExchangeDialogWindows(TShowFunctions &functions);
