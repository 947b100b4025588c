#include "unitAppPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <utility>

// TALEKO_INSTALLED_DATA (set by the build): the installation's data folder relative to the folder of
// its executables.

namespace {

QString g_override;

QString ExecutableFolder() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return QDir::currentPath();
    buffer[n] = '\0';
    return QFileInfo(QString::fromLocal8Bit(buffer)).absolutePath();
}

QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString Absolute(const QString &folder) {
    return WithSlash(QDir::cleanPath(QDir(folder).absolutePath()));
}

// The parts of the installed folder a program folder takes its copies from.
const char *const kReadOnlyParts[] = {"DATA", "LANGUAGE", "PIC"};
// The folders of the user's data.
const char *const kDataFolders[] = {"BASES", "FILES", "EXPORT"};

bool Fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

bool MakeFolder(const QString &path, QString *error) {
    if (QDir().mkpath(path))
        return true;
    return Fail(error, QStringLiteral("cannot make the folder %1").arg(path));
}

// Copies a file under a temporary name and renames it when whole; the copy may be written by its
// owner whatever the installed file allows.
bool CopyWhole(const QString &from, const QString &to, QString *error) {
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    QFile source(from);
    if (!source.copy(part))
        return Fail(error, QStringLiteral("cannot copy %1 to %2: %3").arg(from, to, source.errorString()));
    QFile::setPermissions(part, QFile::permissions(part) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(part, to)) {
        QFile::remove(part);
        return Fail(error, QStringLiteral("cannot write %1").arg(to));
    }
    return true;
}

// Copies every file below installed/part that home/part lacks.
bool CopyMissing(const QString &installed, const QString &home, const QString &part, QString *error) {
    const QDir from(installed + part);
    if (!from.exists())
        return true;
    QDirIterator it(from.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = home + part + QLatin1Char('/') + from.relativeFilePath(source);
        if (QFileInfo::exists(target))
            continue;
        if (!MakeFolder(QFileInfo(target).absolutePath(), error) || !CopyWhole(source, target, error))
            return false;
    }
    return true;
}

// AppPath for an executable's folder that does or does not hold DATA/.
QString HomeFolder(const QString &own, bool standsAlone) {
    const QString home = qEnvironmentVariable("TALEKO_HOME");
    if (!home.isEmpty())
        return Absolute(home);
    if (standsAlone)
        return own;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return Absolute(data + QStringLiteral("/taleko"));
}

ProgramFolders FoldersOf(const QString &own, bool standsAlone) {
    return {standsAlone ? own : Absolute(own + QStringLiteral(TALEKO_INSTALLED_DATA)),
            HomeFolder(own, standsAlone)};
}

// The folders of the running program; its executable does not move while it runs.
ProgramFolders Running() {
    static const QString own = Absolute(ExecutableFolder());
    static const bool standsAlone = QFileInfo(own + QStringLiteral("DATA")).isDir();
    return FoldersOf(own, standsAlone);
}

} // namespace

ProgramFolders FindProgramFolders(const QString &executableFolder) {
    const QString own = Absolute(executableFolder);
    return FoldersOf(own, QFileInfo(own + QStringLiteral("DATA")).isDir());
}

QString InstalledFolder() {
    return Running().installed;
}

QString AppPath() {
    if (!g_override.isEmpty())
        return g_override;
    return Running().home;
}

namespace {
// The first user database PrepareProgramFolder made in this process, until it is taken.
QString g_freshFirstBase;
} // namespace

void SetAppPath(const QString &folder) {
    g_override = folder.isEmpty() ? QString() : WithSlash(QDir(folder).absolutePath());
}

bool PrepareProgramFolder(const QString &installed, const QString &home, QString *error) {
    const QString from = Absolute(installed), to = Absolute(home);
    const QString reference = to + QStringLiteral("DATA/Data.mdb");
    const bool hadReference = QFileInfo::exists(reference);
    if (!MakeFolder(to, error))
        return false;
    for (const char *part : kReadOnlyParts)
        if (!MakeFolder(to + QString::fromLatin1(part), error) ||
            (from != to && !CopyMissing(from, to, QString::fromLatin1(part), error)))
            return false;
    for (const char *folder : kDataFolders)
        if (!MakeFolder(to + QString::fromLatin1(folder), error))
            return false;
    if (!QFileInfo(reference).isFile())
        return Fail(error, QStringLiteral("%1 holds no DATA/Data.mdb").arg(from == to ? to : from));
    // The reference database names .\BASES\Taleko.mdb as the user database of a fresh folder.
    const QString firstBase = to + QStringLiteral("BASES/Taleko.mdb");
    const QString empty = to + QStringLiteral("DATA/Default.mdb");
    if (!hadReference && !QFileInfo::exists(firstBase) && QFileInfo(empty).isFile()) {
        if (!CopyWhole(empty, firstBase, error))
            return false;
        g_freshFirstBase = firstBase;
    }
    return true;
}

QString TakeFreshFirstBase() {
    return std::exchange(g_freshFirstBase, QString());
}

bool PrepareProgramFolder(QString *error) {
    return PrepareProgramFolder(InstalledFolder(), AppPath(), error);
}

QString ProgramPath(const QString &stored) {
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.size() > 1 && path.startsWith(QLatin1Char('.')))
        path = AppPath() + path.mid(1);
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(path);
}

bool IsLanguageCode(const QString &code) {
    return code == kBuiltInLanguage || IsPlainName(code);
}

QString LanguageFolder(const QString &code) {
    if (code == kBuiltInLanguage || !IsLanguageCode(code))
        return AppPath() + QStringLiteral("DATA/");
    return AppPath() + QStringLiteral("LANGUAGE/") + code + QLatin1Char('/');
}

QString EmptyUserBase(const QString &code) {
    const QString own = LanguageFolder(code) + QStringLiteral("Default.mdb");
    if (QFileInfo(own).isFile())
        return own; // the built-in language's own is DATA/Default.mdb itself
    return AppPath() + QStringLiteral("DATA/Default.mdb");
}

bool IsPlainName(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
