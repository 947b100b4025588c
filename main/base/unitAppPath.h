// The program folder and paths below it.
//
// AppPath is the folder of the running executable, unless the environment variable TALEKO_HOME names
// another; it always ends with "/". Paths kept in settings may use "\" separators; ProgramPath turns
// them into paths of this machine.
#pragma once

#include <QString>

// The program folder with its trailing "/".
QString AppPath();
// Overrides the program folder for this process (tests); an empty text returns to the default.
void SetAppPath(const QString &folder);

// A path as stored in the settings, made usable here: "\" becomes "/", and a path longer than one
// character that begins with "." is taken relative to the program folder. The result is cleaned
// (no "." or ".." parts, no doubled separators).
QString ProgramPath(const QString &stored);

// The language folder of a language code: DATA/ for "RUS", otherwise LANGUAGE/<code>/.
QString LanguageFolder(const QString &code);

// True for a plain file or folder name: not empty, not "." or "..", no separator and no control
// character. Names that come from settings and pick files inside a known folder must be plain.
bool IsPlainName(const QString &name);
