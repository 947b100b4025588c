// The production dialog service: Qt message boxes, input and file dialogs, the desktop's opener.
// Every box is modal to the active window.
#pragma once

#include "dialogs.h"

#include <utility>

namespace dialogs {

class QtDialogs : public Dialogs {
public:
    static QString DefaultOpener() { return QStringLiteral("xdg-open"); }
    static constexpr int DefaultOpenerWaitMs = 5000;

    // opener: the desktop's program that opens a file or an address (its one argument) with the
    // application the user chose. Its exit status is waited for at most waitMs: a failure is reported
    // (no application for the file, no file), one still running then is taken as having opened it.
    explicit QtDialogs(QString opener = DefaultOpener(), int waitMs = DefaultOpenerWaitMs)
        : opener_(std::move(opener)), waitMs_(waitMs) {}

    Answer Message(const Box &box) override;
    QString Input(const QString &caption, const QString &prompt, const QString &text) override;
    QString OpenFile(const FileRequest &request) override;
    QString SaveFile(const FileRequest &request) override;
    QString ChooseFolder(const QString &caption, const QString &folder) override;
    bool ShellOpen(const QString &pathOrUrl) override;

private:
    QString opener_;
    int waitMs_;
};

} // namespace dialogs
