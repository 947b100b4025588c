// The keyboard layout windows' place in the program.
#pragma once

struct TShowFunctions;

// Fills the show functions of the layout list and of the keys of a layout.
void RegisterKeyboardWindows(TShowFunctions &functions);
