// Starts what the menu's items point at with the desktop's opener (xdg-open), relative to the menu's
// own folder, and turns every failure into a shell-style result code for the error box.
//
// Only files inside the menu's folder are opened: a path that leads out of it (through a link or
// "..") is refused as access denied, as is anything that is not a plain file; the news page must be a
// web address. The opener runs on its own: its exit status is taken when it comes, within a bound,
// and a failure then is reported by LaunchFailed. An opener still running at the bound is left alone
// and no longer listened to; it is never stopped, neither then nor when the menu ends.
#pragma once

#include "unitDiskMenu.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QProcess;

namespace disk {

// Result codes for the error box, as the shell reports them; CommandFailed is outside the error
// table and gets the generic command error.
enum LaunchCode {
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    BadFormat = 11,
    NoAssociation = 31,
    CommandFailed = -1
};

// The error code for an opener that ended normally with this exit status; nullopt on success.
std::optional<int> OpenerExitResult(int exitStatus);

class TDiskLauncher : public QObject {
    Q_OBJECT
public:
    static QString DefaultOpener() { return QStringLiteral("xdg-open"); }
    static constexpr int DefaultWaitMs = 10000;

    // opener: the program that opens a file or address given as its one argument.
    explicit TDiskLauncher(const QString &folder, const QString &opener = DefaultOpener(),
                           QObject *parent = nullptr);

    const QString &Folder() const { return folder_; }
    // How long an opener's exit status is waited for, in milliseconds.
    void SetWaitLimit(int ms) { waitMs_ = ms; }
    // Openers whose exit status is still awaited.
    int Waiting() const { return int(waiting_.size()); }

    // Carries out a launching action (Document, Installer, Program, Url). A failure found before the
    // opener starts is returned; a later one comes through LaunchFailed. Other actions do nothing.
    std::optional<int> Launch(const Action &action);

    // The main program's installer: the first file of the install folder, by name without regard to
    // case, that matches the installer pattern, as a path relative to the menu's folder.
    std::optional<int> FindInstaller(QString &relative) const;
    // The absolute path of a file below the menu's folder, checked to exist and to stay inside it.
    std::optional<int> Resolve(const QString &relative, QString &absolute) const;

signals:
    // A started opener failed; code as for the error box.
    void LaunchFailed(int code);

private:
    std::optional<int> OpenFile(const QString &relative);
    std::optional<int> OpenUrl(const QString &url);
    void StartOpener(const QString &target);
    // Ends the wait for an opener (once); an error is reported.
    void Settle(QProcess *process, std::optional<int> error);

    QString folder_;
    QString opener_;
    int waitMs_ = DefaultWaitMs;
    QSet<QProcess *> waiting_;
};

} // namespace disk
