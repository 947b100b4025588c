// The run-time translation editor: the texts of one translation component in the built-in language
// and in the translated language, the latter editable. Confirmed edits go into the dispatcher and are
// saved into the current language file.
#pragma once

#include "lang/translator.h"

#include <QDialog>
#include <QTableWidget>

class TTransEditor : public QDialog {
    Q_OBJECT
public:
    TTransEditor(lang::Translator &component, QWidget *parent = nullptr);
    QTableWidget *grTexts = nullptr;
    // Writes the edited texts into the dispatcher; true when any text changed.
    bool ApplyEdits();

private:
    lang::Translator &component_;
};

// Edits the translations of a component; on confirmation stores them and saves them into the language
// file (LanguageFile). True when confirmed and saved.
bool EditTranslations(lang::Translator &component, QWidget *parent = nullptr);
