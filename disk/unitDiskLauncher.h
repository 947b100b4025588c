// Starts what the menu's items point at through the shell's "open" action, relative to the menu's own
// folder, and turns every failure into a shell-style result code (below 32) for the error box.
//
// Only files inside the menu's folder are opened: a path that leads out of it (through a link or
// "..") is refused as access denied, as is anything that is not a plain file. Launches are not waited for.
#pragma once

#include "unitDiskMenu.h"

#include <QString>

#include <optional>

namespace disk {

// Result codes used for failures that the shell would report the same way.
enum LaunchCode { FileNotFound = 2, PathNotFound = 3, AccessDenied = 5, BadFormat = 11, NoAssociation = 31 };

class TDiskLauncher {
public:
    explicit TDiskLauncher(const QString &folder);

    const QString &Folder() const { return folder_; }

    // Carries out a launching action (Document, Installer, Program, Url); nullopt on success, else the
    // result code. Other actions do nothing.
    std::optional<int> Launch(const Action &action) const;

    // The main program's installer: the first file of the install folder, by name without regard to
    // case, that matches the installer pattern, as a path relative to the menu's folder.
    std::optional<int> FindInstaller(QString &relative) const;
    // The absolute path of a file below the menu's folder, checked to exist and to stay inside it.
    std::optional<int> Resolve(const QString &relative, QString &absolute) const;

private:
    std::optional<int> OpenFile(const QString &relative) const;
    std::optional<int> OpenUrl(const QString &url) const;

    QString folder_;
};

} // namespace disk
