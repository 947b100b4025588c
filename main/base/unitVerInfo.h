// The program's version: four numbers taken from the build's project version.
#pragma once

#include <QString>

struct TVersionInfo {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
    bool read = false; // the numbers were found
};

// Fills the record once; later calls return the same record.
const TVersionInfo &ReadVersionInfo();
// "major.minor.release.build" in decimal; 0.0.0.0 when the version is unknown.
QString GetVersionText();
QString VersionText(const TVersionInfo &info);
