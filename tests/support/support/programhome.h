// A program folder of its own for a test with windows: the folders the program expects below the
// folder AppPath names, with DATA/ holding private copies of the shipped databases.
#pragma once

#include "support/qttempdir.h"
#include "support/shipped_db.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace testsupport {

class ProgramHome : public QtTempDir {
public:
    ProgramHome() : QtTempDir("talekohome") {}

    // Makes DATA/ with copies of Data.mdb and Default.mdb, BASES/, LANGUAGE/, PIC/ and the folders
    // `more` names; false when any of it fails.
    bool Prepare(const QStringList &more = {}) const {
        if (!Valid())
            return false;
        const QDir root(path());
        for (const QString &folder : QStringList{"DATA", "BASES", "LANGUAGE", "PIC"} + more)
            if (!root.mkpath(folder))
                return false;
        for (const char *file : {"Data.mdb", "Default.mdb"})
            if (!CopyShipped(file, Path(std::string("DATA/") + file)))
                return false;
        return true;
    }
    // A user database BASES/<name>, made from the empty one in DATA/.
    bool AddUserBase(const QString &name) const { return Copy("DATA/Default.mdb", "BASES/" + name); }
    // Copies a file of the folder to another place in it (or outside it, by an absolute path).
    bool Copy(const QString &from, const QString &to) const { return QFile::copy(filePath(from), filePath(to)); }
};

} // namespace testsupport
