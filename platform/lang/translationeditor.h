// The run-time translation editor: the texts of one translation component in the built-in language and
// in the translated language (the one a language file adds), the latter editable. ApplyEdits hands the
// edited texts to the dispatcher; saving them into a language file is up to the caller. The editor's
// own texts are those of the component "TTransEditor" of the same dispatcher.
#pragma once

#include "translator.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace lang {

class TranslationEditor : public QDialog {
    Q_OBJECT
public:
    explicit TranslationEditor(Translator &component, QWidget *parent = nullptr);

    // The name of the component whose texts are edited.
    QLabel *labComponent = nullptr;
    // Columns: the identifier, the text in language 1, the text in the translated language.
    QTableWidget *grTexts = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    Translator siLangRT;

    // Writes the edited texts into the dispatcher; true when any text changed. Nothing is written
    // while no translated language is loaded.
    bool ApplyEdits();

private:
    Translator &component_;
};

} // namespace lang
