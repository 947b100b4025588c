// The production dialog service: Qt message boxes, input and file dialogs, the desktop's opener.
// Every box is modal to the active window.
#pragma once

#include "dialogs.h"

namespace dialogs {

class QtDialogs : public Dialogs {
public:
    Answer Message(const Box &box) override;
    QString Input(const QString &caption, const QString &prompt, const QString &text) override;
    QString OpenFile(const FileRequest &request) override;
    QString SaveFile(const FileRequest &request) override;
    QString ChooseFolder(const QString &caption, const QString &folder) override;
    bool ShellOpen(const QString &pathOrUrl) override;
};

} // namespace dialogs
