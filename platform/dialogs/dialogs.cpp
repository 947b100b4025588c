/*
 * Holds the toolkit-independent part of the dialog service: filter and line-break conversions,
 * names of box kinds and answers, and shortcut boxes that all go through the virtual Message.
 * Current() returns the service the latest Installer put in g_current, else one QtDialogs made on
 * first need. Installers nest like a stack: each restores the pointer it found, so they must end
 * in reverse order.
 */
#include "dialogs.h"

#include "qtdialogs.h"

#include <QStringList>

namespace dialogs {

namespace {
Dialogs *g_current = nullptr;
} // namespace

// Pairs of description and patterns become "Description (patterns)" joined by ";;". For example,
// "Text|*.txt;*.log|All|*" gives "Text (*.txt *.log);;All (*)".
QString QtFileFilter(const QString &filter) {
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
    }
    // An unpaired last part is kept as is, so "A|*.a|B" gives "A (*.a);;B". An empty one, as left
    // by a trailing '|', is dropped.
    if (parts.size() % 2 == 1 && !parts.back().isEmpty())
        out << parts.back();
    return out.join(QStringLiteral(";;"));
}

QString DisplayText(const QString &text) {
    QString out = text;
    // The pairs are replaced before lone CRs; otherwise "a\n\rb" would become "a\n\nb".
    out.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

const char *BoxKindName(BoxKind kind) {
    switch (kind) {
    case BoxKind::Error:
        return "error";
    case BoxKind::Information:
        return "information";
    case BoxKind::Warning:
        return "warning";
    case BoxKind::Confirmation:
        return "confirmation";
    }
    return "?";
}

const char *AnswerName(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return "OK";
    case Answer::Yes:
        return "Yes";
    case Answer::No:
        return "No";
    case Answer::Cancel:
        return "Cancel";
    }
    return "?";
}

// Only an Ok button is offered, and the answer is dropped.
void Dialogs::Error(const QString &text, const QString &caption) {
    Message(Box{BoxKind::Error, caption, text, Buttons::Ok, {}});
}

void Dialogs::Information(const QString &text, const QString &caption) {
    Message(Box{BoxKind::Information, caption, text, Buttons::Ok, {}});
}

Answer Dialogs::Warning(const QString &text, Buttons buttons, const QString &caption) {
    return Message(Box{BoxKind::Warning, caption, text, buttons, {}});
}

Answer Dialogs::Confirm(const QString &text, Buttons buttons, const QString &caption) {
    return Message(Box{BoxKind::Confirmation, caption, text, buttons, {}});
}

Dialogs &Dialogs::Current() {
    if (g_current)
        return *g_current;
    // Made on the first call that finds no installed service.
    static QtDialogs production;
    return production;
}

// The current pointer is saved before it is replaced, so the destructor can put it back.
Dialogs::Installer::Installer(Dialogs &service) : previous_(g_current) {
    g_current = &service;
}

Dialogs::Installer::~Installer() {
    g_current = previous_;
}

} // namespace dialogs
