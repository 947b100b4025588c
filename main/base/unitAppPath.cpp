#include "unitAppPath.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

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

} // namespace

QString AppPath() {
    if (!g_override.isEmpty())
        return g_override;
    const QByteArray home = qgetenv("TALEKO_HOME");
    if (!home.isEmpty())
        return WithSlash(QDir(QString::fromLocal8Bit(home)).absolutePath());
    static const QString folder = WithSlash(ExecutableFolder());
    return folder;
}

void SetAppPath(const QString &folder) {
    g_override = folder.isEmpty() ? QString() : WithSlash(QDir(folder).absolutePath());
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

QString LanguageFolder(const QString &code) {
    if (code == QLatin1String("RUS"))
        return AppPath() + QStringLiteral("DATA/");
    return AppPath() + QStringLiteral("LANGUAGE/") + code + QLatin1Char('/');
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
