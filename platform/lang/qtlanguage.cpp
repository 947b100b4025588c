/*
 * Maps a language code to a locale, keeps at most one Qt translation installed for it, and formats
 * dates after the default locale that UseLanguage sets.
 */
#include "qtlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace lang {

namespace {

// The Qt translation in use (none for English).
std::unique_ptr<QTranslator> g_qtTexts;

} // namespace

QLocale LocaleOfLanguage(const QString &code) {
    // The code is lower-cased first, e.g. "RUS" -> "rus"; an unknown code (AnyLanguage) and the C
    // locale both become English.
    const QLocale::Language language = QLocale::codeToLanguage(code.toLower(), QLocale::ISO639Part2);
    return QLocale(language == QLocale::AnyLanguage || language == QLocale::C ? QLocale::English : language);
}

bool UseLanguage(const QString &code) {
    const QLocale locale = LocaleOfLanguage(code);
    // The default locale changes even when no translation is found below; the old translator is
    // removed before it is destroyed, so a failed load leaves Qt's English texts.
    QLocale::setDefault(locale);
    if (g_qtTexts) {
        QCoreApplication::removeTranslator(g_qtTexts.get());
        g_qtTexts.reset();
    }
    if (locale.language() == QLocale::English)
        return true;
    auto texts = std::make_unique<QTranslator>();
    if (!texts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(texts.get());
    g_qtTexts = std::move(texts);
    return true;
}

QString DateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // E.g. "dd.MM.yy" -> "dd.MM.yyyy".
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString DateText(const QDate &date) {
    return QLocale().toString(date, DateFormat());
}

} // namespace lang
