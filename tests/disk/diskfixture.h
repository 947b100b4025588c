// Shared by the disk menu's tests: the application object, files of the disk, and a stand-in for the
// desktop's opener, so that no test opens anything on the real desktop.
#pragma once

#include "support/qttempdir.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace disktest {

inline QApplication &App() {
    static int argc = 1;
    static char name[] = "test_disk";
    static char *argv[] = {name, nullptr};
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication *>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

inline void Write(const QString &path, const QByteArray &content = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

inline void Touch(const QString &path) {
    Write(path);
}

// Runs the event loop until the condition holds or the time is up; true when it holds.
template <class Condition> bool WaitFor(Condition condition, int ms = 10000) {
    return QTest::qWaitFor(condition, ms);
}

// A shell script in a folder of its own that writes each target it is given to a log, one a line,
// and then runs its body (e.g. "exit 3").
class StandInOpener {
public:
    explicit StandInOpener(const QByteArray &body = "exit 0") {
        Write(Path(), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + dir_.filePath("opened.log").toUtf8() + "'\n" +
                          body + "\n");
        QFile(Path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Path() const { return dir_.filePath("opener"); }
    QString File(const QString &name) const { return dir_.filePath(name); }
    // The targets it was started with, in order.
    QStringList Opened() const {
        QFile log(dir_.filePath("opened.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    testsupport::QtTempDir dir_;
};

} // namespace disktest
