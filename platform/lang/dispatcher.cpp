/*
 * Holds translated texts by component and identifier. Some are registered in code as built-in;
 * others are loaded from language files as one text per language, numbered from 1. Text looks up
 * the given or active language, then falls back to language 1 of the loaded data, then to the
 * built-in text. Loading replaces all stored texts and language names and keeps the name list at
 * least as long as the longest text list. Merged and Snapshot combine both sources for saving.
 * TextsChanged follows each change of texts, and LanguageChanged follows each change of the active
 * language.
 */
#include "dispatcher.h"

#include <QFile>

#include <algorithm>

namespace lang {

namespace {
const QStringList kDefaultLanguages = {QStringLiteral("Русский"), QStringLiteral("Не русский")};

void SetError(QString *error, const QString &text) {
    if (error)
        *error = text;
}
} // namespace

Dispatcher::Dispatcher(QObject *parent) : QObject(parent), languages_(kDefaultLanguages) {}

Dispatcher &Dispatcher::Instance() {
    // Never deleted, so the reference stays valid through static destruction.
    static Dispatcher *instance = new Dispatcher; // lives until the process ends
    return *instance;
}

void Dispatcher::RegisterBuiltIn(const QString &component, const QString &id, const QString &text) {
    // An empty component or id is ignored; an empty text is stored but later reads as missing in
    // Text.
    if (component.isEmpty() || id.isEmpty())
        return;
    builtIn_[component][id] = text;
}

bool Dispatcher::HasBuiltIn(const QString &component, const QString &id) const {
    const auto c = builtIn_.constFind(component);
    return c != builtIn_.cend() && c->contains(id);
}

QString Dispatcher::BuiltIn(const QString &component, const QString &id) const {
    // An unknown component or id yields an empty string.
    return builtIn_.value(component).value(id);
}

QString Dispatcher::StoredText(const QString &component, const QString &id, int language) const {
    // Language numbers start at 1; zero, negatives and languages past the stored list all give an
    // empty text.
    if (language < 1)
        return {};
    const QStringList texts = stored_.value(component).value(id);
    return language <= texts.size() ? texts[language - 1] : QString();
}

QString Dispatcher::Text(const QString &component, const QString &id) const {
    return Text(component, id, active_);
}

QString Dispatcher::Text(const QString &component, const QString &id, int language) const {
    // The text of the language, else the language-1 text of the loaded data, else the one built in.
    const QString own = StoredText(component, id, language);
    // An empty stored text counts as missing and falls through to the next source.
    if (!own.isEmpty())
        return own;
    const QString first = StoredText(component, id, 1);
    if (!first.isEmpty())
        return first;
    return BuiltIn(component, id);
}

void Dispatcher::SetText(const QString &component, const QString &id, int language, const QString &text) {
    if (component.isEmpty() || id.isEmpty() || language < 1)
        return;
    QStringList &texts = stored_[component][id];
    // Pads with empty texts up to the language, so setting language 3 on ["a"] gives ["a", "",
    // text].
    while (texts.size() < language)
        texts << QString();
    texts[language - 1] = text;
    // Trailing empty texts are dropped, so clearing the last language shortens the list and
    // clearing every language removes the id.
    while (!texts.isEmpty() && texts.back().isEmpty())
        texts.removeLast();
    if (texts.isEmpty())
        stored_[component].remove(id);
    // A language past the named ones gets its number as its name, e.g. "3".
    while (languages_.size() < language)
        languages_ << QStringLiteral("%1").arg(languages_.size() + 1);
    emit TextsChanged();
}

bool Dispatcher::SetActiveLanguage(int language) {
    // Out-of-range numbers are refused; choosing the active language again emits nothing but still
    // returns true.
    if (language < 1 || language > LanguageCount())
        return false;
    if (language != active_) {
        active_ = language;
        emit LanguageChanged(language);
    }
    return true;
}

QStringList Dispatcher::Components() const {
    QSet<QString> names;
    for (auto it = builtIn_.cbegin(); it != builtIn_.cend(); ++it)
        names.insert(it.key());
    for (auto it = stored_.cbegin(); it != stored_.cend(); ++it)
        names.insert(it.key());
    QStringList out(names.cbegin(), names.cend());
    // Sorted so the order is the same on every call.
    out.sort();
    return out;
}

QStringList Dispatcher::Identifiers(const QString &component) const {
    return Merged(component).keys();
}

// The built-in text fills language 1 only where the stored one is absent or empty. Every list is
// then padded to the language count so each language has a column, including built-in ids with no
// stored entry.
ComponentTexts Dispatcher::Merged(const QString &component) const {
    ComponentTexts out = stored_.value(component);
    const QMap<QString, QString> builtIn = builtIn_.value(component);
    for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it) {
        QStringList &texts = out[it.key()];
        if (texts.isEmpty())
            texts << it.value();
        else if (texts[0].isEmpty())
            texts[0] = it.value();
    }
    for (QStringList &texts : out)
        while (texts.size() < languages_.size())
            texts << QString();
    return out;
}

LangFileData Dispatcher::Snapshot() const {
    LangFileData data;
    data.languages = languages_;
    for (const QString &c : Components())
        data.components[c] = Merged(c);
    return data;
}

bool Dispatcher::LoadFromBytes(const QByteArray &bytes, const QString &source, QString *error) {
    LangFileData data;
    QString why;
    if (!ParseLangFile(bytes, &data, &why)) {
        SetError(error, QStringLiteral("%1: %2").arg(source, why));
        return false;
    }
    Take(data);
    return true;
}

bool Dispatcher::LoadFromFile(const QString &path, QString *error) {
    LangFileData data;
    QString why;
    if (!ReadLangFile(path, &data, &why)) {
        SetError(error, why);
        return false;
    }
    Take(data);
    return true;
}

void Dispatcher::Take(const LangFileData &data) {
    // Replaces the stored texts rather than merging into them.
    stored_ = data.components;
    languages_ = data.languages;
    // Data without language names falls back to the two default names.
    if (languages_.isEmpty())
        languages_ = kDefaultLanguages;
    int columns = 0;
    for (const ComponentTexts &c : stored_)
        for (const QStringList &t : c)
            columns = std::max(columns, int(t.size()));
    // Text columns beyond the named languages get numbered names.
    while (languages_.size() < columns)
        languages_ << QStringLiteral("%1").arg(languages_.size() + 1);
    // Keeps the active language valid by falling back to 1 and announcing it.
    if (active_ > LanguageCount()) {
        active_ = 1;
        emit LanguageChanged(active_);
    }
    emit TextsChanged();
}

void Dispatcher::UnloadTranslations() {
    stored_.clear();
    languages_ = kDefaultLanguages;
    if (active_ > LanguageCount()) {
        active_ = 1;
        emit LanguageChanged(active_);
    }
    emit TextsChanged();
}

bool Dispatcher::SaveToFile(const QString &path, QString *error) const {
    QString why;
    if (!WriteLangFile(path, Snapshot(), &why)) {
        SetError(error, why);
        return false;
    }
    return true;
}

bool Dispatcher::SaveComponentToFile(const QString &component, const QString &path, QString *error) const {
    LangFileData data;
    QString why;
    // A missing file starts from empty data; only an existing file that cannot be read stops the
    // save.
    if (QFile::exists(path) && !ReadLangFile(path, &data, &why)) {
        // Never overwrite a file we could not read: its other components would be lost.
        SetError(error, why);
        return false;
    }
    // The file's language names are kept unless it has fewer than the dispatcher.
    if (data.languages.size() < languages_.size())
        data.languages = languages_;
    // Only this component is replaced; the file's other components are written back as read.
    data.components[component] = Merged(component);
    if (!WriteLangFile(path, data, &why)) {
        SetError(error, why);
        return false;
    }
    return true;
}

} // namespace lang
