// The program folder of a benchmark that drives the program's windows: made by the parent process (a
// FILES/ folder and a copy of the empty user database) and named in an environment variable, so the
// fresh processes the parent starts for their first uses work in the same folder. Header only: its
// users bring Qt.
//
// With BENCH_KEEP_HOME set in the environment the folder made is kept after the run and named on
// stderr, so that one first use can be run again by hand (under a profiler) with the variable naming
// it, e.g. `BENCH_EXCHANGE_HOME=<folder> bench_exchange --first=button`.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace benchsupport {

// The folder named in `variable`, or a new one made from `emptyBase` and kept alive by `made`; true in
// `created` when this process made it (the caller then fills it).
inline QString ProgramHome(const char *variable, const QString &emptyBase,
                           std::unique_ptr<QTemporaryDir> &made, bool &created) {
    QString home = qEnvironmentVariable(variable);
    created = home.isEmpty();
    if (created) {
        made = std::make_unique<QTemporaryDir>();
        home = made->path();
        if (qEnvironmentVariableIsSet("BENCH_KEEP_HOME")) {
            made->setAutoRemove(false);
            std::fprintf(stderr, "%s=%s (kept)\n", variable, qPrintable(home));
        }
        qputenv(variable, QFile::encodeName(home));
        QDir(home).mkdir(QStringLiteral("FILES"));
        QFile::copy(emptyBase, home + QStringLiteral("/Taleko.mdb"));
    }
    return home;
}

} // namespace benchsupport
