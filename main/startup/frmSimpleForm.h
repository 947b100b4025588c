// The base of every window of the operator program: the client panel panForm with the content panel
// panMain and the command button panel panButton at the bottom, the window's translation component
// siLangRT, help on F1 and, in translation mode, the button btnTrans that opens the translation
// editor on the window's texts.
//
// A derived window builds its widgets in its constructor and ends it with FormCreate(), which records
// the widget texts as the built-in ones and applies the active language.
#pragma once

#include "lang/translator.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <utility>

class TSimpleForm : public QDialog {
    Q_OBJECT
public:
    explicit TSimpleForm(const QString &component, QWidget *parent = nullptr);
    ~TSimpleForm() override;

    QWidget *panForm = nullptr;
    QWidget *panMain = nullptr;
    QWidget *panButton = nullptr;
    QPushButton *btnTrans = nullptr;
    lang::Translator siLangRT;

    // The creation handler: btnTrans by translation mode, the language file reloaded, the built-in
    // language made active for it.
    virtual void FormCreate();
    // Opens the help file of the working mode from the help folder.
    void OpenHelpFile();
    void btnTransClick();

    // The row of command buttons on panButton, made on first use.
    QBoxLayout *ButtonRow();
    // A named command button (see AddNamedButton) at the end of ButtonRow().
    QPushButton *AddButton(const char *name, const char *text);

    // The window has been shown: from then on it keeps its size and place until the user changes them.
    bool HasBeenShown() const { return shown_; }

    // Shows a window modally. Tests replace the runner to answer windows without an event loop.
    static int RunModal(QDialog &dialog);
    static std::function<int(QDialog &)> ModalRunner;

protected:
    // Every window opens within the screen's available area (see KeepOnScreen), its frame included:
    // the window manager puts its frame around a window only after it is shown, so the window is
    // fitted again once its frame is known.
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

    bool bound_ = false;

private:
    bool counted_ = false;      // told the data module that it opened (every window but the main one)
    bool shown_ = false;        // shown once (see HasBeenShown)
    bool framePending_ = false; // shown, and its frame not yet known
};

// Shrinks a top-level window to the available geometry of its screen (never below the minimum its
// layout needs) and moves it so that its frame lies within that area; grids scroll instead.
void KeepOnScreen(QWidget *window);

// A part of a window that would show more in a wider window (a grid's fitted columns) asks for the
// width here. A window not shown yet widens to it (never narrows), within its screen; a shown window
// keeps the size and place it has until the user changes them, and the part scrolls instead.
void WidenBeforeShown(QWidget *window, int width);

// The path of the help file of the working mode, or empty when the setting names no PDF document of
// the help folder.
QString HelpFilePath();

// Opens the translation editor on a component; on confirmation the edits take effect and are saved
// into the language file (LanguageFile), a failure to save shown in an error box. True when confirmed
// and saved.
bool EditTranslations(lang::Translator &component, QWidget *parent = nullptr);

// A push button of `owner` with its object name (the key of its translated caption) and built-in
// caption, added to the end of `row`.
QPushButton *AddNamedButton(QWidget *owner, QBoxLayout *row, const char *name, const char *text);

// What a window's export button offers: each format with a handler is an item of its drop-down.
struct ExportChoices {
    std::function<void()> excel, text, csv;
};
// The button "Перенести в..." (btnExport) of `owner`, not yet placed, with its drop-down of the formats
// offered, in this order: "Excel" (miExcel), "Текст" (miText), "CSV" (miCSV).
QPushButton *MakeExportButton(QWidget *owner, const ExportChoices &choices);

// A drop-down list of numbered rows shown in two columns, the title and its number, without a
// header; the number is the row's data (currentData, findData).
QComboBox *MakeNumberedList(QWidget *owner, const char *name);
// Replaces the rows of a MakeNumberedList list; nothing is chosen afterwards.
void FillNumberedList(QComboBox *list, const QList<std::pair<qlonglong, QString>> &rows);
