#include "unitVerInfo.h"

#include "taleko_version.h"

const TVersionInfo &ReadVersionInfo() {
    // The lambda runs only on the first call, and later calls return the same static record.
    static const TVersionInfo info = [] {
        TVersionInfo v;
        v.major = TALEKO_VERSION_MAJOR;
        v.minor = TALEKO_VERSION_MINOR;
        v.release = TALEKO_VERSION_RELEASE;
        v.build = TALEKO_VERSION_BUILD;
        v.read = true;
        return v;
    }();
    return info;
}

QString VersionText(const TVersionInfo &info) {
    if (!info.read)
        return QStringLiteral("0.0.0.0");
    return QStringLiteral("%1.%2.%3.%4").arg(info.major).arg(info.minor).arg(info.release).arg(info.build);
}

QString GetVersionText() {
    return VersionText(ReadVersionInfo());
}
