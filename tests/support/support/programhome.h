// A program folder of its own for a test with windows: the folders the program expects below the
// folder AppPath names, with DATA/ holding private copies of the shipped databases.
#pragma once

#include "support/qttempdir.h"
#include "support/shipped_db.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <filesystem>
#include <system_error>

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
    // The language folder LANGUAGE/<code>/ as the build made it (the test's target must depend on
    // taleko_languages).
    bool AddLanguage(const QString &code) const {
        const std::filesystem::path built =
            std::filesystem::path(TALEKO_TEST_DATA_DIR).parent_path() / "LANGUAGE" / code.toStdString();
        std::error_code ec;
        std::filesystem::copy(built, Path("LANGUAGE/" + code.toStdString()),
                              std::filesystem::copy_options::recursive, ec);
        return !ec && std::filesystem::exists(built / "Data.mdb");
    }
    // A user database BASES/<name>, made from the empty one in DATA/.
    bool AddUserBase(const QString &name) const { return Copy("DATA/Default.mdb", "BASES/" + name); }
    // Copies a file of the folder to another place in it (or outside it, by an absolute path).
    bool Copy(const QString &from, const QString &to) const {
        return QFile::copy(filePath(from), filePath(to));
    }
};

} // namespace testsupport
