#include "unitDiskLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace disk {

std::optional<int> OpenerExitResult(int exitStatus) {
    // The opener's statuses: 0 done, 1 bad command line, 2 no such file, 3 no tool for the file,
    // 4 the opening failed.
    switch (exitStatus) {
    case 0:
        return std::nullopt;
    case 2:
        return FileNotFound;
    case 3:
        return NoAssociation;
    default:
        return CommandFailed;
    }
}

TDiskLauncher::TDiskLauncher(const QString &folder, const QString &opener, QObject *parent)
    : QObject(parent), folder_(QDir::cleanPath(QDir(folder).absolutePath())), opener_(opener) {}

std::optional<int> TDiskLauncher::Launch(const Action &action) {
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

std::optional<int> TDiskLauncher::OpenFile(const QString &relative) {
    QString absolute;
    if (auto error = Resolve(relative, absolute))
        return error;
    StartOpener(absolute);
    return std::nullopt;
}

std::optional<int> TDiskLauncher::OpenUrl(const QString &url) {
    // Only web addresses are opened: anything else could name a program or a file off the disk.
    if (!TDiskMenu::IsWebAddress(url))
        return AccessDenied;
    StartOpener(url.trimmed());
    return std::nullopt;
}

void TDiskLauncher::StartOpener(const QString &target) {
    // No parent: destroying a QProcess stops its program, and the opener may outlive the wait and the
    // menu. The object goes once its program has ended.
    auto *process = new QProcess;
    process->setProgram(opener_);
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });

    connect(process, &QProcess::finished, this, [this, process](int exitStatus, QProcess::ExitStatus how) {
        Settle(process, how == QProcess::NormalExit ? OpenerExitResult(exitStatus) : CommandFailed);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Settle(process, NoAssociation); // no opener to run
    });
    auto *bound = new QTimer(process);
    bound->setSingleShot(true);
    connect(bound, &QTimer::timeout, this, [this, process] { Settle(process, std::nullopt); });

    waiting_.insert(process);
    bound->start(waitMs_);
    process->start();
}

void TDiskLauncher::Settle(QProcess *process, std::optional<int> error) {
    if (!waiting_.remove(process))
        return;
    disconnect(process, nullptr, this, nullptr);
    if (error)
        emit LaunchFailed(*error);
}

} // namespace disk
