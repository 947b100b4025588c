// The language file "lang.sil": every translation of every window and data module of the program.
//
// Plain UTF-8 text, one item per line (LF or CR LF line ends; a leading byte order mark is skipped):
//
//   ; comment
//   !Languages=Русский~!@#Не русский
//   [TMainForm]
//   btnExit.Caption=Выход~!@#Exit
//   IDS_12=Сообщение:~!@#Message:
//
// "!Languages=" names the languages, in order (language 1 first). "[name]" starts the texts of one
// component (a window, frame or data module). Every other line is "identifier=texts": the texts of
// languages 1, 2, ... separated by the storage delimiter "~!@#". An empty text means "no text in this
// language" (the look-up then falls back to the built-in text). Blank lines and lines beginning with
// ';' are ignored.
//
// Escapes keep every text on one line and make the delimiter unambiguous: "\\" backslash, "\n" LF,
// "\r" CR, "\t" TAB and "\xHH" for any other character below U+0020, for '~' (so "~!@#" never occurs
// inside a text) and for a blank at the end of a text (so trimming editors cannot lose it). Component
// names and identifiers also escape '=', '[', ']', ';' and '!' this way. Any other backslash sequence
// is an error. Reading reports the first bad line and loads nothing.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace lang {

inline constexpr const char *kDelimiter = "~!@#";

// identifier -> texts of languages 1, 2, ... (index 0 = language 1).
using ComponentTexts = QMap<QString, QStringList>;

struct LangFileData {
    QStringList languages;                    // names of languages 1, 2, ...
    QMap<QString, ComponentTexts> components; // component name -> its texts
};

QString EscapeText(const QString &text);
QString EscapeName(const QString &name);
// False (and *error set) on a bad escape sequence.
bool Unescape(const QString &field, QString *out, QString *error);

QByteArray FormatLangFile(const LangFileData &data);
bool ParseLangFile(const QByteArray &bytes, LangFileData *out, QString *error);

// Reads only a regular file of at most files::kMaxLanguageFileBytes (never a device, a pipe or a
// folder, whatever a link names); anything else is refused with a reason that names the file.
bool ReadLangFile(const QString &path, LangFileData *out, QString *error);
// Writes through a temporary file, so a failed write leaves the old file whole.
bool WriteLangFile(const QString &path, const LangFileData &data, QString *error);

} // namespace lang
