// A private temporary folder (support/tempdir.h) with QString paths, for tests with Qt.
#pragma once

#include "support/tempdir.h"

#include <QDir>
#include <QString>

namespace testsupport {

class QtTempDir : public TempDir {
public:
    using TempDir::TempDir;
    QString path() const { return QString::fromStdString(Path()); }
    // `relative` inside the folder; an absolute path stays as it is.
    QString filePath(const QString &relative) const { return QDir(path()).filePath(relative); }
};

} // namespace testsupport
