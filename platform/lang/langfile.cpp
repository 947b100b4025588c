/*
 * Turns LangFileData into the text of a language file and back. Writing escapes every name and
 * text and joins the texts of one identifier with kDelimiter. Reading splits each line at its
 * first '=' and at the delimiter before unescaping the pieces. That split is exact only because
 * writing escaped every '~', and in names every '='. ParseLangFile builds its result in a local
 * copy and hands it over only when every line parsed, while ReadLangFile and WriteLangFile wrap
 * parsing and formatting in the bounded read and the QSaveFile write.
 */
#include "langfile.h"

#include "files/boundedfile.h"

#include <QFile>
#include <QSaveFile>

namespace lang {

namespace {

// Compared with the still escaped left side of a line; EscapeName writes '!' as \x21, so no
// identifier is ever written as this key.
const QString kLanguagesKey = QStringLiteral("!Languages");

// Always two upper-case hex digits, e.g. '~' (U+007E) -> "\x7E", U+0001 -> "\x01"; Unescape reads
// exactly two digits, and every character passed here is below U+0100.
QString Hex(QChar c) {
    return QStringLiteral("\\x") +
           QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// With name set, '=', '[', ']', ';' and '!' are escaped too, so a name cannot end the identifier
// early or make its line look like a header, a comment or the languages key. Examples: text "a b "
// -> "a b\x20", name "x=1" -> "x\x3D1".
QString Escape(const QString &text, bool name) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        // Each backslash is doubled, so every backslash in the output starts an escape that
        // Unescape reads back.
        case '\\':
            out += QStringLiteral("\\\\");
            continue;
        case '\n':
            out += QStringLiteral("\\n");
            continue;
        case '\r':
            out += QStringLiteral("\\r");
            continue;
        case '\t':
            out += QStringLiteral("\\t");
            continue;
        // Escaped in texts as well as names, which keeps "~!@#" out of every escaped field and
        // lets SplitTexts split with no quoting rules.
        case '~':
            out += Hex(c);
            continue;
        case '=':
        case '[':
        case ']':
        case ';':
        case '!':
            if (name) {
                out += Hex(c);
                continue;
            }
            break;
        // Only a blank that is the very last character is escaped; inner blanks stay as they are.
        case ' ':
            if (i == text.size() - 1) {
                out += Hex(c);
                continue;
            }
            break;
        default:
            if (c.unicode() < 0x20) {
                out += Hex(c);
                continue;
            }
            break;
        }
        out += c;
    }
    return out;
}

// 0..15 for a hex digit of either case, -1 for anything else.
int HexDigit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Splits "a~!@#b~!@#c"; escaped fields never contain '~', so a plain split is exact.
QStringList SplitTexts(const QString &field) {
    return field.split(QString::fromLatin1(kDelimiter));
}

} // namespace

QString EscapeText(const QString &text) {
    return Escape(text, false);
}
QString EscapeName(const QString &name) {
    return Escape(name, true);
}

// Reverses Escape; *out is written only on success, and error must not be null. Example:
// "a\x7Eb\\" -> "a~b\".
bool Unescape(const QString &field, QString *out, QString *error) {
    QString result;
    result.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != QLatin1Char('\\')) {
            result += c;
            continue;
        }
        if (i + 1 >= field.size()) {
            *error = QStringLiteral("backslash at the end of a field");
            return false;
        }
        const QChar e = field[++i];
        switch (e.unicode()) {
        case '\\':
            result += QLatin1Char('\\');
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 'r':
            result += QLatin1Char('\r');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        case 'x': {
            // Each digit is checked against the end of the field before it is read, so "\x7" at
            // the end fails.
            const int hi = i + 1 < field.size() ? HexDigit(field[i + 1]) : -1;
            const int lo = i + 2 < field.size() ? HexDigit(field[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                *error = QStringLiteral("bad \\x escape");
                return false;
            }
            result += QChar(hi * 16 + lo);
            // Skips the two digits; the loop's ++i then steps past the last one.
            i += 2;
            break;
        }
        // Any other character after a backslash is an error, not passed through.
        default:
            *error = QStringLiteral("unknown escape \\%1").arg(e);
            return false;
        }
    }
    *out = result;
    return true;
}

// The languages line always comes first, even for an empty list ("!Languages="); components and
// identifiers follow in QMap key order, i.e. sorted.
QByteArray FormatLangFile(const LangFileData &data) {
    const QString delimiter = QString::fromLatin1(kDelimiter);
    QString text = QStringLiteral("; Taleko language file: UTF-8, one text per language separated by %1\n")
                       .arg(delimiter);
    QStringList names;
    for (const QString &n : data.languages)
        names << EscapeText(n);
    text += kLanguagesKey + QLatin1Char('=') + names.join(delimiter) + QLatin1Char('\n');
    for (auto c = data.components.cbegin(); c != data.components.cend(); ++c) {
        text += QLatin1Char('[') + EscapeName(c.key()) + QStringLiteral("]\n");
        for (auto e = c.value().cbegin(); e != c.value().cend(); ++e) {
            QStringList texts;
            for (const QString &t : e.value())
                texts << EscapeText(t);
            text += EscapeName(e.key()) + QLatin1Char('=') + texts.join(delimiter) + QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

bool ParseLangFile(const QByteArray &bytes, LangFileData *out, QString *error) {
    // A copy, so the byte order mark can be removed without touching the caller's bytes.
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const QString text = QString::fromUtf8(body);
    // fromUtf8 puts U+FFFD in place of invalid bytes; a U+FFFD with no encoded EF BF BD in the
    // input can only come from such bytes.
    if (text.contains(QChar::ReplacementCharacter) && !body.contains("\xEF\xBF\xBD")) {
        *error = QStringLiteral("the file is not UTF-8 text");
        return false;
    }
    LangFileData data;
    QString component;
    bool inComponent = false;
    // Messages count lines from 1 over these pieces, so CR LF and LF files report the same
    // numbers.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        auto fail = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // Needs at least one character between the brackets; "[]" is refused.
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3)
                return fail(QStringLiteral("bad component line"));
            QString why;
            if (!Unescape(line.mid(1, line.size() - 2), &component, &why))
                return fail(why);
            inComponent = true;
            // operator[] inserts the component, so a header with no lines after it is still kept;
            // a repeated header adds to the same component.
            data.components[component]; // an empty component is kept
            continue;
        }
        // The first '=' ends the identifier because names escape theirs, while texts may hold
        // plain '='; 0 (empty identifier) and -1 (no '=') both fail.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return fail(QStringLiteral("expected identifier=texts"));
        QStringList texts;
        QString why;
        for (const QString &field : SplitTexts(line.mid(eq + 1))) {
            QString t;
            if (!Unescape(field, &t, &why))
                return fail(why);
            texts << t;
        }
        // Matched on the raw text; the line may stand anywhere, and a later languages line
        // replaces an earlier one.
        if (line.left(eq) == kLanguagesKey) {
            data.languages = texts;
            continue;
        }
        if (!inComponent)
            return fail(QStringLiteral("text outside of a component"));
        QString id;
        if (!Unescape(line.left(eq), &id, &why))
            return fail(why);
        // A repeated identifier keeps the texts of its last line; empty texts stay in the list as
        // "no text in this language".
        data.components[component][id] = texts;
    }
    *out = data;
    return true;
}

// Parse errors get the path in front; the reader's reason is shown as it comes.
bool ReadLangFile(const QString &path, LangFileData *out, QString *error) {
    const files::ReadResult read =
        files::ReadRegularFile(QFile::encodeName(path).toStdString(), files::kMaxLanguageFileBytes);
    if (!read.ok()) {
        *error = QString::fromLocal8Bit(read.reason.c_str());
        return false;
    }
    QString why;
    if (!ParseLangFile(QByteArray::fromStdString(read.bytes), out, &why)) {
        *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}

// QSaveFile writes a temporary file and replaces path only in commit(); a failed write() is
// remembered and makes commit() fail, so its result needs no own check.
bool WriteLangFile(const QString &path, const LangFileData &data, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(FormatLangFile(data));
    if (!file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace lang
