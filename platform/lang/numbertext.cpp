/*
 * Binds the fixedpoint writing and reading to the desktop's decimal separator and builds the
 * line-edit pattern for such numbers.
 */
#include "numbertext.h"

#include "fixedpoint/fixedpoint.h"

#include <QLocale>
#include <QRegularExpression>

namespace lang {

namespace {

std::string SeparatorUtf8() {
    return QString(DecimalSeparator()).toStdString();
}

} // namespace

// decimalPoint() is a string in Qt 6; only its first character is used, and '.' when the locale
// gives none.
QChar DecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

QString FixedText(int64_t units, int decimals) {
    return QString::fromStdString(fixedpoint::Format(units, decimals, SeparatorUtf8()));
}

QString FixedText(double value, int decimals) {
    const std::optional<int64_t> units = fixedpoint::UnitsOf(value, decimals);
    return units ? FixedText(*units, decimals) : QString();
}

std::optional<int64_t> ParseFixed(const QString &text, int decimals) {
    // Trimmed here of every blank Qt knows (a no-break space typed around the number too).
    return fixedpoint::Parse(text.trimmed().toStdString(), decimals, SeparatorUtf8());
}

QString FixedPattern(int decimals, int wholeDigits) {
    const QString whole = QStringLiteral("\\d{0,%1}").arg(wholeDigits);
    if (decimals <= 0)
        return whole;
    QString separators = QStringLiteral(",\\.");
    if (DecimalSeparator() != QLatin1Char(',') && DecimalSeparator() != QLatin1Char('.'))
        separators += QRegularExpression::escape(QString(DecimalSeparator()));
    // E.g. decimals 2, wholeDigits 5 -> "\d{0,5}(?:[,\.]\d{0,2})?": comma and point always match,
    // the system's separator only when it is neither; every part may be empty, so an empty field
    // matches.
    return whole + QStringLiteral("(?:[%1]\\d{0,%2})?").arg(separators).arg(decimals);
}

} // namespace lang
