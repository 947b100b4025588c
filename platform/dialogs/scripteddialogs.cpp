/*
 * Implements the test double of the dialog service: Reply queues steps in script_, and each dialog
 * call builds a Call, takes the front step, records the Call in calls_ and reports a mismatch
 * through Fail. Message accepts only a button step that the box offers. Input, OpenFile, SaveFile
 * and ChooseFolder share TextAnswer and accept only a text step. ShellOpen takes no step and
 * answers shellResult_. A call is recorded before any failure is raised, so Calls() still holds
 * the offending box when the default handler throws.
 */
#include "scripteddialogs.h"

namespace dialogs {

namespace {

// True when the answer is one of the box's buttons; for Yes/No/Cancel that is every answer but Ok.
bool Offers(Buttons buttons, Answer answer) {
    switch (buttons) {
    case Buttons::Ok:
        return answer == Answer::Ok;
    case Buttons::YesNo:
        return answer == Answer::Yes || answer == Answer::No;
    case Buttons::YesNoCancel:
        return answer != Answer::Ok;
    }
    return false;
}

// What a box returns when the script cannot answer it: the answer a user gives by dismissing it,
// which is Cancel, No or OK.
Answer Refusal(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    return Answer::Cancel;
}

const char *ButtonsName(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return "OK";
    case Buttons::YesNo:
        return "Yes/No";
    case Buttons::YesNoCancel:
        return "Yes/No/Cancel";
    }
    return "?";
}

} // namespace

const char *CallKindName(CallKind kind) {
    switch (kind) {
    case CallKind::Message:
        return "message box";
    case CallKind::Input:
        return "input box";
    case CallKind::OpenFile:
        return "open-file dialog";
    case CallKind::SaveFile:
        return "save-file dialog";
    case CallKind::ChooseFolder:
        return "folder dialog";
    case CallKind::ShellOpen:
        return "shell open";
    }
    return "?";
}

// Message calls also name the box kind and the button set; other calls name only the call kind,
// the caption and the text.
QString Describe(const Call &call) {
    if (call.kind == CallKind::Message)
        return QStringLiteral("%1 box [%2] \"%3\" (%4)")
            .arg(QString::fromLatin1(BoxKindName(call.boxKind)), call.caption, call.text,
                 QString::fromLatin1(ButtonsName(call.buttons)));
    return QStringLiteral("%1 [%2] \"%3\"")
        .arg(QString::fromLatin1(CallKindName(call.kind)), call.caption, call.text);
}

ScriptedDialogs &ScriptedDialogs::Reply(dialogs::Answer answer) {
    script_.push_back(Step{false, answer, {}});
    return *this;
}

// The answer field of a text step is never read; only isText and text matter.
ScriptedDialogs &ScriptedDialogs::Reply(const QString &text) {
    script_.push_back(Step{true, dialogs::Answer::Cancel, text});
    return *this;
}

std::vector<Call> ScriptedDialogs::Boxes() const {
    std::vector<Call> out;
    for (const Call &c : calls_)
        if (c.kind == CallKind::Message)
            out.push_back(c);
    return out;
}

// Empties the script, the record and the failures; the shell result and the failure handler stay
// as they were set.
void ScriptedDialogs::Clear() {
    script_.clear();
    calls_.clear();
    failures_.clear();
}

// The failure is stored before the handler runs, so Finished() reports it even when the thrown
// ScriptError is caught.
void ScriptedDialogs::Fail(const QString &message) {
    failures_.push_back(message);
    if (onFailure_)
        onFailure_(message);
    else
        throw ScriptError(message.toStdString());
}

dialogs::Answer ScriptedDialogs::Message(const Box &box) {
    Call call;
    call.kind = CallKind::Message;
    call.boxKind = box.kind;
    call.buttons = box.buttons;
    call.buttonTexts = box.buttonTexts;
    call.caption = box.caption;
    call.text = box.text;
    // Starts as the refusal so that every failing path returns it.
    dialogs::Answer answer = Refusal(box.buttons);
    QString problem;
    if (script_.empty()) {
        problem = QStringLiteral("Unexpected %1: no scripted answer left").arg(Describe(call));
    } else if (script_.front().isText) {
        problem = QStringLiteral("Unexpected %1: the script's next answer is the text \"%2\"")
                      .arg(Describe(call), script_.front().text);
        // A step of the wrong kind is still consumed, so the next call meets the step after it
        // instead of failing on the same one again.
        script_.pop_front();
    } else {
        const dialogs::Answer scripted = script_.front().answer;
        script_.pop_front();
        // Example: Reply(Answer::Yes) against an OK box gives Offers false, so the box gets Ok,
        // the step is gone and Fail names both.
        if (Offers(box.buttons, scripted))
            answer = scripted;
        else
            problem = QStringLiteral("Scripted answer %1 is not a button of %2")
                          .arg(QString::fromLatin1(AnswerName(scripted)), Describe(call));
    }
    // The record holds the answer actually returned, which is the refusal after a failure.
    call.answer = QString::fromLatin1(AnswerName(answer));
    calls_.push_back(call);
    if (!problem.isEmpty())
        Fail(problem);
    return answer;
}

// Takes the Call by value because it fills in the answer before storing it; an empty result stands
// for Cancel.
QString ScriptedDialogs::TextAnswer(Call call) {
    QString answer;
    QString problem;
    if (script_.empty()) {
        problem = QStringLiteral("Unexpected %1: no scripted answer left").arg(Describe(call));
    } else if (!script_.front().isText) {
        problem = QStringLiteral("Unexpected %1: the script's next answer is the button %2")
                      .arg(Describe(call), QString::fromLatin1(AnswerName(script_.front().answer)));
        script_.pop_front();
    } else {
        answer = script_.front().text;
        script_.pop_front();
    }
    call.answer = answer;
    calls_.push_back(call);
    if (!problem.isEmpty())
        Fail(problem);
    return answer;
}

QString ScriptedDialogs::Input(const QString &caption, const QString &prompt, const QString &text) {
    Call call;
    call.kind = CallKind::Input;
    call.caption = caption;
    call.text = prompt;
    call.initial = text;
    return TextAnswer(call);
}

QString ScriptedDialogs::OpenFile(const FileRequest &request) {
    Call call;
    call.kind = CallKind::OpenFile;
    call.caption = request.caption;
    call.initial = request.folder;
    call.file = request;
    return TextAnswer(call);
}

QString ScriptedDialogs::SaveFile(const FileRequest &request) {
    Call call;
    call.kind = CallKind::SaveFile;
    call.caption = request.caption;
    call.initial = request.folder;
    call.file = request;
    return TextAnswer(call);
}

QString ScriptedDialogs::ChooseFolder(const QString &caption, const QString &folder) {
    Call call;
    call.kind = CallKind::ChooseFolder;
    call.caption = caption;
    call.initial = folder;
    return TextAnswer(call);
}

// Uses no script step, so it never fails and never changes Pending().
bool ScriptedDialogs::ShellOpen(const QString &pathOrUrl) {
    Call call;
    call.kind = CallKind::ShellOpen;
    call.text = pathOrUrl;
    call.answer = shellResult_ ? QStringLiteral("opened") : QStringLiteral("failed");
    calls_.push_back(call);
    return shellResult_;
}

} // namespace dialogs
