// The translation component of one window, frame or data module.
//
// A component has a name (the window's class name, e.g. "TLogForm") and built-in texts registered in
// code: its messages ("IDS_0", "strSCALE_TITLE", ...) and, through Bind(), the captions of its widgets.
// Widget texts are keyed by object name: "<objectName>.Caption" (button, label, check box text, group
// box title, menu title or action text; the root widget's window title) and "<objectName>.Hint" (tool
// tip); the column headers of a table widget are "<objectName>.Column<n>.Caption" (n from 0), and so are
// those of a table view over a model (set through the model's setHeaderData; a view without a name
// of its own is named by its parent, the grid widget that wraps it; numbered columns are left as they
// are); the tab titles of a tab widget are "<objectName>.Tab<n>.Caption". Objects without a name, or
// with the dynamic property "noTranslate" set to true (labels that show run-time values, grids whose
// window translates their columns itself), are left alone. Bind() records the texts the widgets were
// built with as the built-in ones, shows the active language at once and again whenever the language
// or the texts change. Every control is named for screen readers by what the operator sees, in the
// language shown, unless the window gave it a name of its own: a button by its text (a sign such as
// "?" by its tool tip, or after its row's label), a field or a check box without text by its label
// (or hint), a grid, picture or bar without words by the group it stands in or the window's caption;
// a name that is only the object's internal name stays only where nothing shown names the control.
// A widget with the dynamic property "accessibleTextId" (the grid's filter bar and footer) takes its
// accessible name from that standard text ("Grid.Filter", ...); one with "standardTextIds" (a list
// of standard texts: the filter bar's words, the grid's words for a tick's state) gets them back in the
// language shown as the property "standardTexts".
//
// Message boxes, input boxes and file dialogs asked through a Translator get their captions and button
// texts from the component's translation data ("Box.Error", "Button.Yes", ... below; a file dialog's
// words for a folder and a file type "File.Folder", "File.Type"), then go through
// the dialog service (dialogs.h).
#pragma once

#include "dialogs/dialogs.h"
#include "dispatcher.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <utility>

namespace lang {

class Translator : public QObject {
    Q_OBJECT
public:
    explicit Translator(const QString &component, Dispatcher &dispatcher = Dispatcher::Instance(),
                        QObject *parent = nullptr);

    const QString &Component() const { return component_; }
    Dispatcher &Owner() const { return dispatcher_; }

    // Registers built-in texts of this component.
    void Add(const QString &id, const QString &builtIn);
    void Add(std::initializer_list<std::pair<const char *, const char *>> texts);
    // Text in the active language, falling back to the built-in text.
    QString Text(const QString &id) const;
    QString operator()(const QString &id) const { return Text(id); }

    // Records the widget texts below root (root included) as built-in texts, shows the active language
    // and keeps showing it when the language or the texts change.
    void Bind(QWidget *root);
    // Shows the active language's texts on the widgets below root now, and names the buttons by them.
    void Apply(QWidget *root) const;
    // Names the controls below root for screen readers by what they show (see above), and gives the
    // parts with an "accessibleTextId" or "standardTextIds" their texts (Apply does it; a widget that
    // sets its texts itself calls it after them).
    void NameForScreenReaders(QWidget *root) const;
    // Records the texts of the widgets below root as built-in texts (identifiers already registered are
    // left alone).
    void Capture(QWidget *root);

    // Translated boxes (captions "Ошибка", "Внимание", "Информация", "Подтвердить" and the button texts
    // come from this component's data).
    void Error(const QString &text) const;
    void Information(const QString &text) const;
    dialogs::Answer Warning(const QString &text, dialogs::Buttons buttons = dialogs::Buttons::YesNo) const;
    dialogs::Answer Confirm(const QString &text, dialogs::Buttons buttons = dialogs::Buttons::YesNo) const;
    dialogs::Answer Message(dialogs::BoxKind kind, const QString &text, dialogs::Buttons buttons) const;
    QString Input(const QString &caption, const QString &prompt, const QString &text) const;
    QString OpenFile(dialogs::FileRequest request) const;
    QString SaveFile(dialogs::FileRequest request) const;

    // Saves this component's translations into a language file, keeping the file's other components.
    bool SaveToFile(const QString &path, QString *error = nullptr) const;

private:
    QString component_;
    Dispatcher &dispatcher_;
    QList<QPointer<QWidget>> bound_;
};

} // namespace lang
