// The import windows' place in the program: their show functions on the main window's table.
#pragma once

struct TShowFunctions;

// Fills in ShowImportForm (the product catalogue's "Импорт").
void RegisterImportWindows(TShowFunctions &functions);
