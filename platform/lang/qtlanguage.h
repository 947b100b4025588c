// The program's language beyond its own texts: Qt's own texts (the standard dialogs, buttons and
// context menus) and the formats of dates. Numbers with decimals keep the desktop's decimal separator
// whatever the language (lang/numbertext.h).
//
// A language is named by the three-letter code of ISO 639-2 that names its language folder ("RUS",
// the built-in language; "ENG"; "DEU" ...). UseLanguage takes Qt's translation of that language,
// qtbase_<xx>.qm from Qt's translations folder (Debian's qt6-translations-l10n), where there is one
// (English needs none), and makes the language's locale the default one, so QLocale() and every
// date and number widget made afterwards follow it. Window thread only.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace lang {

// The locale of a language code; English for a code that names no known language.
QLocale LocaleOfLanguage(const QString &code);

// Makes the language of a code the one of Qt's texts and of the default locale. True when Qt speaks
// it: English, or a language whose Qt translation was found.
bool UseLanguage(const QString &code);

// The default locale's short date format with the year in four digits.
QString DateFormat();
// A date as the language writes it in messages: DateFormat().
QString DateText(const QDate &date);

} // namespace lang
