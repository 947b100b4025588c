// The settings windows' place in the program: the main window's "Настройки".
#pragma once

struct TShowFunctions;

// Fills in ShowBaseForm.
void RegisterSettingsWindows(TShowFunctions &functions);
