// The bar-code and logo windows' place in the program: the editors and the standard pickers, opened by
// the label windows through the show functions.
#pragma once

struct TShowFunctions;

// Fills in ShowBarForm, ShowLogoForm, PickStandardBarcode and PickStandardLogo.
void RegisterFormatWindows(TShowFunctions &functions);
