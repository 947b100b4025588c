/*
 * Thin wrappers that give the registry, serial-port, drive and fixed-point libraries Qt types, a
 * replaceable source of removable drives for tests, and folder listings that all go through one
 * Entries helper for the mask, the filters and the case-blind name order.
 */
#include "unitUtils.h"

#include "fixedpoint/fixedpoint.h"
#include "registry/registry.h"
#include "serialmap/serialmap.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "drives/drives.h"

// Texts are trimmed and tested before the numeric cases; a bool falls to default and is returned
// as is, so false is kept while 0 and 0.0 give the default. " 7 " gives "7", "  " gives the
// default.
QVariant VariantOrDefault(const QVariant &value, const QVariant &defaultValue) {
    if (!value.isValid() || value.isNull())
        return defaultValue;
    const int type = value.typeId();
    if (type == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return defaultValue;
        return text;
    }
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong() == 0 ? defaultValue : value;
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() == 0.0 ? defaultValue : value;
    default:
        return value;
    }
}

QString ReadUserRegString(const QString &name, const QString &defaultValue, const QString &keyPath) {
    const std::string key = keyPath.toStdString();
    // Even a read creates the key when it is missing, so a first read leaves an empty key behind.
    if (!registry::KeyExists(registry::Hive::CurrentUser, key))
        registry::CreateKey(registry::Hive::CurrentUser, key);
    const auto value = registry::ReadString(registry::Hive::CurrentUser, key, name.toStdString());
    if (!value || value->empty())
        return defaultValue;
    return QString::fromStdString(*value);
}

bool WriteUserRegString(const QString &name, const QString &text, const QString &keyPath) {
    return registry::WriteString(registry::Hive::CurrentUser, keyPath.toStdString(), name.toStdString(),
                                 text.toStdString());
}

QStringList ListSerialPorts() {
    QStringList out;
    for (const std::string &port : serialmap::ListPorts())
        out << QString::fromStdString(port);
    return out;
}

namespace {
std::function<QStringList()> &DrivesSource() {
    // Empty until SetRemovableDrivesSource sets it; while empty, ListRemovableDrives asks the
    // machine.
    static std::function<QStringList()> source;
    return source;
}
} // namespace

void SetRemovableDrivesSource(std::function<QStringList()> source) {
    DrivesSource() = std::move(source);
}

QStringList ListRemovableDrives() {
    if (DrivesSource())
        return DrivesSource()();
    QStringList out;
    for (const std::string &mountPoint : drives::RemovableMountPoints())
        out << QString::fromStdString(mountPoint);
    return out;
}

void CopyFileKeepDate(const QString &source, const QString &destination) {
    CopyFileKeepDate(source.toStdString(), destination.toStdString());
}

namespace {

// Entries of a folder matching a mask without regard to case, sorted by name without regard to case.
QFileInfoList Entries(const QString &folder, const QString &mask, bool foldersOnly) {
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QString pattern =
        mask.isEmpty() ? QStringLiteral("*") : (mask == QLatin1String("*.*") ? "*" : mask);
    // No QDir::CaseSensitive: the mask matches whatever the case of the name.
    const QDir::Filters filters =
        (foldersOnly ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files) | QDir::Hidden;
    return dir.entryInfoList(QStringList{pattern}, filters, QDir::Name | QDir::IgnoreCase);
}

} // namespace

QStringList ListFiles(const QString &folder, const QString &mask, bool foldersOnly) {
    QStringList out;
    for (const QFileInfo &e : Entries(folder, mask, foldersOnly))
        out << (foldersOnly ? e.fileName() : e.completeBaseName());
    return out;
}

QStringList ListFileNames(const QString &folder, const QString &mask) {
    QStringList out;
    for (const QFileInfo &e : Entries(folder, mask, false))
        out << e.fileName();
    return out;
}

QStringList ListMdbFiles(const QString &folder) {
    return ListFiles(folder, QStringLiteral("*.mdb"), false);
}

qint64 PowerOfTen(int n) {
    return fixedpoint::PowerOfTen(n);
}

QString FreeFileName(const QString &folder, const QString &base, const QString &extension) {
    QString dir = folder;
    // A separator is added when missing; extension is appended as given, so it carries its own
    // dot. With "grid.csv" and "grid_1.csv" present, base "grid" and ".csv" give "grid_2.csv".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    QString candidate = dir + base + extension;
    for (int i = 1; QFileInfo::exists(candidate); ++i)
        candidate = dir + base + QStringLiteral("_%1").arg(i) + extension;
    return candidate;
}
