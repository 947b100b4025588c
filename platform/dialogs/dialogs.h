// Dialog services: every message box, question, input box, file dialog and shell "open" of the
// program goes through one injectable service, so that windows run headless under a script in tests.
//
// Texts are passed as the program holds them: a line break inside a message is the pair LF CR. The
// service records and hands them on unchanged; only what is put on the screen is normalised
// (DisplayText). Dialogs::Current() is the process-wide service: the production QtDialogs unless a test
// installed another one with Dialogs::Installer. Use it from the window thread only.
#pragma once

#include <QString>

#include <memory>

namespace dialogs {

enum class BoxKind { Error, Information, Warning, Confirmation };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

// Captions of the box buttons; an empty text keeps the service's own caption.
struct ButtonTexts {
    QString ok, cancel, yes, no;
};

struct Box {
    BoxKind kind = BoxKind::Information;
    QString caption; // window title; empty: the service chooses one by kind
    QString text;    // exact text, LF CR line breaks kept
    Buttons buttons = Buttons::Ok;
    ButtonTexts buttonTexts;
};

struct FileRequest {
    QString caption;
    QString folder;   // initial folder; empty: the current one
    QString fileName; // proposed file name (save dialogs)
    QString filter;   // "Description|*.ext;*.ext2|..." or Qt's "Description (*.ext);;..."
    QString defaultSuffix;
    // What the type column of a file dialog says of a folder and of a file ("%1": the file's suffix),
    // in the program's language; empty: Qt's own words.
    QString folderType;
    QString fileType;
};

// Converts a "Description|*.a;*.b|Other|*.c" filter to Qt's form; a filter without '|' is returned as is.
QString QtFileFilter(const QString &filter);
// The text as shown on screen: LF CR, CR LF and lone CR become one "\n" each.
QString DisplayText(const QString &text);
const char *BoxKindName(BoxKind kind);
const char *AnswerName(Answer answer);

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows a message box and returns the pressed button; closing the box counts as Cancel for
    // Yes/No/Cancel, No for Yes/No and Ok for Ok.
    virtual Answer Message(const Box &box) = 0;
    // Input box with one text; Cancel gives an empty answer.
    virtual QString Input(const QString &caption, const QString &prompt, const QString &text) = 0;
    // File dialogs; an empty answer means cancelled.
    virtual QString OpenFile(const FileRequest &request) = 0;
    virtual QString SaveFile(const FileRequest &request) = 0;
    virtual QString ChooseFolder(const QString &caption, const QString &folder) = 0;
    // Opens a file (local path) or a URL with the desktop's default application; false on failure.
    virtual bool ShellOpen(const QString &pathOrUrl) = 0;

    // Shortcuts for the usual boxes.
    void Error(const QString &text, const QString &caption = {});
    void Information(const QString &text, const QString &caption = {});
    Answer Warning(const QString &text, Buttons buttons = Buttons::YesNo, const QString &caption = {});
    Answer Confirm(const QString &text, Buttons buttons = Buttons::YesNo, const QString &caption = {});

    // The process-wide service.
    static Dialogs &Current();

    // Makes a service current for its lifetime and puts the previous one back afterwards.
    class Installer {
    public:
        explicit Installer(Dialogs &service);
        ~Installer();
        Installer(const Installer &) = delete;
        Installer &operator=(const Installer &) = delete;

    private:
        Dialogs *previous_;
    };
};

} // namespace dialogs
