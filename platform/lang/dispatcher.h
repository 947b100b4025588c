// The language dispatcher: the texts of every window and data module ("component") of the program,
// keyed by (component, identifier), in each language.
//
// Language 1 is the built-in language (Russian): its texts are registered by the components in code.
// A language file (see langfile.h) adds the texts of the other languages and may override those of
// language 1. Look-up takes the text of the active language and falls back to the built-in language
// (language 1: the file's text when it has one, else the text registered in code) when the active
// language has none. Changing the language or loading a file notifies every component
// through the signals below. One instance per process (Instance()); tests may create their own.
// Window thread only.
#pragma once

#include "langfile.h"

#include <QObject>
#include <QSet>

namespace lang {

class Dispatcher : public QObject {
    Q_OBJECT
public:
    explicit Dispatcher(QObject *parent = nullptr);
    static Dispatcher &Instance();

    // Built-in (language 1) texts. Registering again replaces the built-in text.
    void RegisterBuiltIn(const QString &component, const QString &id, const QString &text);
    bool HasBuiltIn(const QString &component, const QString &id) const;
    QString BuiltIn(const QString &component, const QString &id) const;

    // Text in the active language, falling back to the built-in text; empty when neither exists.
    QString Text(const QString &component, const QString &id) const;
    QString Text(const QString &component, const QString &id, int language) const;
    // Text stored for exactly that language (file or editor), empty when none.
    QString StoredText(const QString &component, const QString &id, int language) const;
    // Sets (an empty text removes) the text of one language, as a translation editor does.
    void SetText(const QString &component, const QString &id, int language, const QString &text);

    // Languages are numbered from 1. The defaults are "Русский" and "Не русский".
    int ActiveLanguage() const { return active_; }
    // False for a number outside 1..LanguageCount().
    bool SetActiveLanguage(int language);
    int LanguageCount() const { return int(languages_.size()); }
    QStringList LanguageNames() const { return languages_; }

    // All components known: registered in code or read from a file.
    QStringList Components() const;
    // Identifiers of one component, sorted.
    QStringList Identifiers(const QString &component) const;

    // Loads all translations from a language file, replacing those loaded before (the built-in texts
    // stay). On failure nothing changes and *error tells why.
    bool LoadFromFile(const QString &path, QString *error = nullptr);
    // The same from the bytes of a language file read by the caller; `source` names it in *error.
    bool LoadFromBytes(const QByteArray &bytes, const QString &source, QString *error = nullptr);
    // Drops every loaded translation: only the built-in texts remain.
    void UnloadTranslations();
    // Saves all translations of all components (with the built-in texts in language 1).
    bool SaveToFile(const QString &path, QString *error = nullptr) const;
    // Saves one component into a language file, keeping every other component the file holds.
    bool SaveComponentToFile(const QString &component, const QString &path, QString *error = nullptr) const;
    // The current data in file form.
    LangFileData Snapshot() const;

signals:
    void LanguageChanged(int language);
    // Loaded or edited texts changed; components should show their texts again.
    void TextsChanged();

private:
    ComponentTexts Merged(const QString &component) const;
    // Replaces the loaded translations by a file's.
    void Take(const LangFileData &data);

    QMap<QString, QMap<QString, QString>> builtIn_;
    QMap<QString, ComponentTexts> stored_;
    QStringList languages_;
    int active_ = 1;
};

} // namespace lang
