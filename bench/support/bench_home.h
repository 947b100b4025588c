// The program folder of a benchmark that drives the program's windows: made by the parent process (a
// FILES/ folder and a copy of the empty user database) and named in an environment variable, so the
// fresh processes the parent starts for their first uses work in the same folder. Header only: its
// users bring Qt.
//
// With BENCH_KEEP_HOME set in the environment the folder made is kept after the run and named on
// stderr, so that one first use can be run again by hand (under a profiler) with the variable naming
// it, e.g. `BENCH_EXCHANGE_HOME=<folder> bench_exchange --first=button`.
//
// BenchProgram also needs the program's base and dialogs layers and the shipped databases' folder
// (TALEKO_BENCH_DATA_DIR, given by taleko_add_bench_program).
#pragma once

#include "base/unitAppPath.h"
#include "dialogs/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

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

// A bench process that drives the program's windows: its program folder (ProgramHome named in
// `variable`, made from the shipped empty user database), the user and machine registry files in it,
// the folder as the program's own and the scripted dialog service, installed while the object lives.
// With `machinePerProcess` each process has a machine registry file of its own (each maps a serial
// port to a simulator of its own).
struct BenchProgram {
    BenchProgram(const char *variable, bool machinePerProcess) {
        home = ProgramHome(variable, QStringLiteral(TALEKO_BENCH_DATA_DIR "/Default.mdb"), made, created);
        machineRegistry = home + (machinePerProcess ? QStringLiteral("/machine.%1.ini").arg(getpid())
                                                    : QStringLiteral("/machine.ini"));
        qputenv("TALEKO_USER_REGISTRY", QFile::encodeName(home + "/user.ini"));
        qputenv("TALEKO_MACHINE_REGISTRY", QFile::encodeName(machineRegistry));
        SetAppPath(home);
    }
    BenchProgram(const BenchProgram &) = delete;
    BenchProgram &operator=(const BenchProgram &) = delete;

    std::unique_ptr<QTemporaryDir> made; // the folder, when this process made it
    bool created = false;                // this process made the folder (and fills it)
    QString home;
    QString machineRegistry;
    dialogs::ScriptedDialogs script;
    dialogs::Dialogs::Installer use{script};
};

} // namespace benchsupport
