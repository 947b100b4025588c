// The program folder and paths below it.
//
// Where the program finds its parts is decided here and nowhere else. Two folders take part:
//
// - The installed folder holds the read-only parts as the build or the installation put them:
//   DATA/ (the reference database, the empty user database Default.mdb, the scale fonts, the help
//   files), LANGUAGE/ (one folder per further language) and PIC/ (picture sets). It is the folder of
//   the running executable when that holds DATA/ (the build's program folder, build/Taleko/, which
//   runs where it stands); otherwise the installation's data folder beside the executable's
//   (<prefix>/share/taleko for <prefix>/bin/Taleko).
// - AppPath, the user's program folder, holds the user's data: BASES/ (user databases), FILES/ (scale
//   data files), EXPORT/ (grid exports), log.txt, and the user's own copies of DATA/, LANGUAGE/ and
//   PIC/ (a reference database keeps the user's settings, a language file the user's translations).
//   It is TALEKO_HOME when that is set; else the installed folder when that is the build's program
//   folder; else $XDG_DATA_HOME/taleko (~/.local/share/taleko).
//
// PrepareProgramFolder makes AppPath ready before the program opens anything. Every path below the
// program folder ends in "/"; paths kept in settings may use "\" separators and are read by
// ProgramPath.
#pragma once

#include <QString>

struct ProgramFolders {
    QString installed; // the read-only parts, with trailing "/"
    QString home;      // AppPath, with trailing "/"
};

// The two folders for a program whose executable lies in `executableFolder`, by the rules above and
// the environment (TALEKO_HOME, XDG_DATA_HOME, HOME).
ProgramFolders FindProgramFolders(const QString &executableFolder);

// The installed folder of the running program, with its trailing "/".
QString InstalledFolder();
// The program folder with its trailing "/".
QString AppPath();
// Overrides the program folder for this process (tests); an empty text returns to the default.
void SetAppPath(const QString &folder);

// Makes a program folder ready from the installed folder: every file of the installed DATA/,
// LANGUAGE/ and PIC/ that the program folder lacks is copied in (files it holds are kept: they may
// carry the user's settings and translations), those three and BASES/, FILES/ and EXPORT/ are
// made, and a program
// folder that got its reference database just now also gets its first user database,
// BASES/Taleko.mdb, a copy of DATA/Default.mdb. Nothing is copied when both are the same folder. A
// copy is written under a temporary name and renamed when whole. False, with *error telling why,
// when a folder or file cannot be made or the program folder still lacks DATA/Data.mdb.
bool PrepareProgramFolder(const QString &installed, const QString &home, QString *error);
// The first user database the call above made in this process (made before any language was
// chosen, from DATA/Default.mdb), once: empty when none was made or it was taken already.
QString TakeFreshFirstBase();
// The same for the running program: AppPath() from InstalledFolder().
bool PrepareProgramFolder(QString *error);

// A path as stored in the settings, made usable here and written the one way messages show paths:
// "\" becomes "/", and a path longer than one character that begins with "." is taken relative to
// the program folder. The result is cleaned (no "." or ".." parts, no doubled separators).
QString ProgramPath(const QString &stored);

// The code of the built-in language, the one whose files are DATA/ itself; every other language is a
// folder LANGUAGE/<code>/. The registry keeps the chosen code, so its text never changes.
inline constexpr QLatin1StringView kBuiltInLanguage("RUS");

// True for a code that names a language: the built-in one or a plain folder name (IsPlainName) of
// LANGUAGE/. Empty, ".", ".." and names with a separator are none.
bool IsLanguageCode(const QString &code);

// The language folder of a language code: DATA/ for the built-in language, LANGUAGE/<code>/ for another
// language code. A code that names no language (IsLanguageCode) gets the built-in language's folder,
// so no code reaches a path outside LANGUAGE/.
QString LanguageFolder(const QString &code);

// The empty user database a new user database is copied from for a language: the language folder's
// Default.mdb (titles and texts in that language) when it has one, otherwise DATA/Default.mdb.
QString EmptyUserBase(const QString &code);

// True for a plain file or folder name: not empty, not "." or "..", no separator and no control
// character. Names that come from settings and pick files inside a known folder must be plain.
bool IsPlainName(const QString &name);
