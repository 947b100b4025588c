// The show functions of the load, totals and log windows and their registration on the main window.
#pragma once

struct TShowFunctions;

int ShowLoadForm(bool wizard);
int ShowTotalForm(bool wizard);
void ShowLogForm();
// Fills in ShowLoadForm, ShowTotalForm and ShowLogForm of the main window, and the texts of the
// totals frame for the translation-mode dialog.
void RegisterExchangeWindows(TShowFunctions &functions);
