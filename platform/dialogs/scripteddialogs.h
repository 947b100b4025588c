// A dialog service for tests: records every call and answers from a script.
//
//   dialogs::ScriptedDialogs script;
//   dialogs::Dialogs::Installer use(script);
//   script.Reply(dialogs::Answer::Yes).Reply(QStringLiteral("New name"));
//   ... drive the window ...
//   EXPECT_EQ(script.Calls()[0].text, "Вы уверены?");
//   EXPECT_TRUE(script.Finished());
//
// Message boxes take the next answer of the script; input boxes and file or folder dialogs take the
// next text (an empty text is Cancel). A box or dialog with no answer left, an answer of the wrong kind
// or a button the box does not offer is a script failure: the failure handler gets a message that names
// the box and its text. The default handler throws ScriptError; a test that drives windows through the
// event loop should set a handler that reports to its test framework instead, e.g.
// script.SetFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
// After a failure the service answers Cancel (No, OK) or an empty text. Shell "open" needs no answer:
// it is recorded and succeeds unless SetShellResult(false) was called.
#pragma once

#include "dialogs.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

namespace dialogs {

class ScriptError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

enum class CallKind { Message, Input, OpenFile, SaveFile, ChooseFolder, ShellOpen };
const char *CallKindName(CallKind kind);

struct Call {
    CallKind kind = CallKind::Message;
    BoxKind boxKind = BoxKind::Information; // Message only
    Buttons buttons = Buttons::Ok;          // Message only
    ButtonTexts buttonTexts;                // Message only
    QString caption;
    QString text;    // box text, input prompt, or the target of a shell "open"
    QString initial; // input text, initial folder of a file or folder dialog
    FileRequest file;
    QString answer; // what the script answered ("Yes", the text, ...)
};

// One line describing a call, for failure messages and test output.
QString Describe(const Call &call);

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs &Reply(dialogs::Answer answer);
    ScriptedDialogs &Reply(const QString &text);
    ScriptedDialogs &Reply(const char *text) { return Reply(QString::fromUtf8(text)); }
    void SetShellResult(bool ok) { shellResult_ = ok; }
    void SetFailureHandler(std::function<void(const QString &)> handler) { onFailure_ = std::move(handler); }

    const std::vector<Call> &Calls() const { return calls_; }
    // The message boxes only, in order.
    std::vector<Call> Boxes() const;
    // Answers not used yet.
    size_t Pending() const { return script_.size(); }
    // True when every answer was used and no failure happened.
    bool Finished() const { return script_.empty() && failures_.empty(); }
    void Clear();

    dialogs::Answer Message(const Box &box) override;
    QString Input(const QString &caption, const QString &prompt, const QString &text) override;
    QString OpenFile(const FileRequest &request) override;
    QString SaveFile(const FileRequest &request) override;
    QString ChooseFolder(const QString &caption, const QString &folder) override;
    bool ShellOpen(const QString &pathOrUrl) override;

private:
    struct Step {
        bool isText = false;
        dialogs::Answer answer = dialogs::Answer::Cancel;
        QString text;
    };
    QString TextAnswer(Call call);
    void Fail(const QString &message);

    std::deque<Step> script_;
    std::vector<Call> calls_;
    std::vector<QString> failures_;
    bool shellResult_ = true;
    std::function<void(const QString &)> onFailure_;
};

} // namespace dialogs
