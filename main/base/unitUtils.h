// Small helpers every window uses: values with defaults, the user settings store, lists of ports,
// drives and files, a file copy that keeps the file date, powers of ten.
//
// Folder listings are sorted by name without regard to case, so "the first file" is the same on
// every machine.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "core/unitFileCopy.h"

// The registry key of the program's own values under the current user.
inline constexpr const char *kProgramKey = "SOFTWARE\\Taleko\\Pondera3";

// A text value is trimmed first; null, an empty text and a numeric 0 give the default; any other
// value is returned (trimmed when it is a text).
QVariant VariantOrDefault(const QVariant &value, const QVariant &defaultValue);

// A string value under the current user; an absent or empty value gives the default. The key is
// created when missing.
QString ReadUserRegString(const QString &name, const QString &defaultValue,
                          const QString &keyPath = kProgramKey);
// Writes a string value under the current user, creating the key when missing.
bool WriteUserRegString(const QString &name, const QString &text, const QString &keyPath = kProgramKey);

// The serial ports of the machine ("COM" + number), by number.
QStringList ListSerialPorts();

// The mount points of the mounted removable drives.
QStringList ListRemovableDrives();
// Replaces where ListRemovableDrives looks (tests); an empty function returns to the machine's drives.
void SetRemovableDrivesSource(std::function<QStringList()> source);

// CopyFileKeepDate of core/unitFileCopy.h for the windows' texts.
void CopyFileKeepDate(const QString &source, const QString &destination);

// Names in a folder matching a wildcard mask (empty: every name). Folders only: sub-folder names;
// otherwise file names without their extension. Missing folder: empty list.
QStringList ListFiles(const QString &folder, const QString &mask, bool foldersOnly);
// The names (without extension) of the "*.mdb" files of a folder.
QStringList ListMdbFiles(const QString &folder);
// The whole names (extension included, as the folder holds them) of the files matching a wildcard
// mask, which matches without regard to case ("*.mdb" finds "Shop.MDB").
QStringList ListFileNames(const QString &folder, const QString &mask);

// 10 to the power n; 1 for n <= 0, 10^18 from n = 18 on (fixedpoint/fixedpoint.h).
qint64 PowerOfTen(int n);

// A free file name in a folder, built from a base name and an extension: "base.ext" when free,
// otherwise "base_1.ext", "base_2.ext", ... . Returns the full path.
QString FreeFileName(const QString &folder, const QString &base, const QString &extension);
