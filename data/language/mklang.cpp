// mklang: makes a language file (lang.sil) from its readable sources.
//
//   mklang OUT.sil SOURCE.txt...
//
// A source uses the language file's own syntax (platform/lang/langfile.h), one text a line, in the
// language being made:
//
//   !Languages=English       the language's name, given once in all the sources
//   [TMainForm]              the texts of one component (window, frame, data module)
//   btnExit.Caption=Exit
//   [TMainForm|TLogForm]     texts several components hold (those of their base form)
//   IDS_01=Help file
//   [*]                      texts every component of the sources holds (box captions and buttons)
//   Box.Error=Error
//
// The file made names two languages, the built-in "Русский" and the sources' one, and gives every
// text as the second language's, leaving the first empty so the program's built-in texts stay in
// force there. A component's own text wins over the texts of a group that names it, which win over
// the "[*]" texts. The tool fails, writing nothing, on a line that is not one of the above, a line
// with more than one text, an empty text, an identifier given twice in one section, or a missing or
// repeated language name.
#include "lang/langfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString kEvery = QStringLiteral("*");
const QChar kOr = QLatin1Char('|');

struct Sources {
    QString language;
    QMap<QString, QMap<QString, QString>> texts; // section ("*", "A|B" or a component) -> identifier -> text
};

bool Fail(const QString &where, const QString &why) {
    std::fprintf(stderr, "mklang: %s: %s\n", qPrintable(where), qPrintable(why));
    return false;
}

bool ReadSource(const QString &path, Sources &sources) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(path, file.errorString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString component;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString where = QStringLiteral("%1:%2").arg(path).arg(n + 1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        QString why;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3)
                return Fail(where, QStringLiteral("bad component line"));
            if (!lang::Unescape(line.mid(1, line.size() - 2), &component, &why))
                return Fail(where, why);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return Fail(where, QStringLiteral("expected identifier=text"));
        const QString field = line.mid(eq + 1);
        if (field.contains(QString::fromLatin1(lang::kDelimiter)))
            return Fail(where, QStringLiteral("one text a line"));
        QString text;
        if (!lang::Unescape(field, &text, &why))
            return Fail(where, why);
        if (text.isEmpty())
            return Fail(where, QStringLiteral("empty text"));
        if (line.left(eq) == QLatin1String("!Languages")) {
            if (!sources.language.isEmpty())
                return Fail(where, QStringLiteral("the language is named twice"));
            sources.language = text;
            continue;
        }
        if (component.isEmpty())
            return Fail(where, QStringLiteral("text outside of a component"));
        QString id;
        if (!lang::Unescape(line.left(eq), &id, &why))
            return Fail(where, why);
        QMap<QString, QString> &texts = sources.texts[component];
        if (texts.contains(id))
            return Fail(where, QStringLiteral("%1 given twice in [%2]").arg(id, component));
        texts.insert(id, text);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mklang OUT.sil SOURCE.txt...\n");
        return 2;
    }
    Sources sources;
    for (int i = 2; i < argc; ++i)
        if (!ReadSource(QString::fromLocal8Bit(argv[i]), sources))
            return 1;
    if (sources.language.isEmpty()) {
        Fail(QString::fromLocal8Bit(argv[1]), QStringLiteral("no !Languages= line names the language"));
        return 1;
    }
    lang::LangFileData data;
    data.languages = {QStringLiteral("Русский"), sources.language};
    // The components: every one a section names, alone or in a group.
    QStringList components;
    for (auto c = sources.texts.cbegin(); c != sources.texts.cend(); ++c)
        if (c.key() != kEvery)
            components << c.key().split(kOr);
    components.removeDuplicates();
    auto put = [&data](const QString &component, const QMap<QString, QString> &texts) {
        for (auto t = texts.cbegin(); t != texts.cend(); ++t)
            data.components[component][t.key()] = {QString(), t.value()};
    };
    for (const QString &component : components) {
        put(component, sources.texts.value(kEvery));
        for (auto c = sources.texts.cbegin(); c != sources.texts.cend(); ++c)
            if (c.key().contains(kOr) && c.key().split(kOr).contains(component))
                put(component, c.value());
        put(component, sources.texts.value(component));
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(out).absolutePath());
    QString why;
    if (!lang::WriteLangFile(out, data, &why)) {
        Fail(out, why);
        return 1;
    }
    return 0;
}
