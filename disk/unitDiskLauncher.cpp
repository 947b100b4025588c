#include "unitDiskLauncher.h"

#include "dialogs/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace disk {

TDiskLauncher::TDiskLauncher(const QString &folder) : folder_(QDir::cleanPath(QDir(folder).absolutePath())) {}

std::optional<int> TDiskLauncher::Launch(const Action &action) const {
    QString relative = action.target, absolute;
    switch (action.kind) {
    case ActionKind::Document:
        return OpenFile(action.target);
    case ActionKind::Installer:
        if (auto error = FindInstaller(relative))
            return error;
        [[fallthrough]];
    case ActionKind::Program:
        // The disk's installers are Windows programs: one that is there is reported as a bad format.
        if (auto error = Resolve(relative, absolute))
            return error;
        return BadFormat;
    case ActionKind::Url:
        return OpenUrl(action.target);
    default:
        return std::nullopt;
    }
}

std::optional<int> TDiskLauncher::FindInstaller(QString &relative) const {
    const QDir install(folder_ + '/' + TDiskMenu::InstallFolder());
    if (!install.exists())
        return PathNotFound;
    const QStringList names =
        install.entryList({TDiskMenu::InstallerPattern()}, QDir::Files | QDir::Hidden | QDir::System,
                          QDir::Name | QDir::IgnoreCase);
    if (names.isEmpty())
        return FileNotFound;
    relative = TDiskMenu::InstallFolder() + '/' + names.first();
    return std::nullopt;
}

std::optional<int> TDiskLauncher::Resolve(const QString &relative, QString &absolute) const {
    // Paths are relative to the menu's folder; a stored '\' separator is read as '/'.
    QString path = relative;
    path.replace('\\', '/');
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return AccessDenied;
    const QFileInfo file(folder_ + '/' + path);
    if (!file.exists())
        return QFileInfo(file.absolutePath()).isDir() ? FileNotFound : PathNotFound;
    const QString root = QFileInfo(folder_).canonicalFilePath();
    const QString target = file.canonicalFilePath();
    if (root.isEmpty() || !target.startsWith(root + '/') || !QFileInfo(target).isFile())
        return AccessDenied;
    absolute = target;
    return std::nullopt;
}

std::optional<int> TDiskLauncher::OpenFile(const QString &relative) const {
    QString absolute;
    if (auto error = Resolve(relative, absolute))
        return error;
    if (!dialogs::Dialogs::Current().ShellOpen(absolute))
        return NoAssociation;
    return std::nullopt;
}

std::optional<int> TDiskLauncher::OpenUrl(const QString &url) const {
    // Only web addresses go to the shell: anything else could name a program or a file off the disk.
    if (!TDiskMenu::IsWebAddress(url))
        return AccessDenied;
    if (!dialogs::Dialogs::Current().ShellOpen(url))
        return NoAssociation;
    return std::nullopt;
}

} // namespace disk
