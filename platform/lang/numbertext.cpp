#include "numbertext.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

#include <cmath>

namespace lang {

namespace {

int64_t Power(int decimals) {
    int64_t p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

} // namespace

QChar DecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

// What a reader takes for the decimal separator: a comma or a point whatever the desktop uses (the
// format has no group separator, so neither can mean anything else), and the desktop's own.
static bool IsSeparator(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char('.') || c == DecimalSeparator();
}

QString FixedText(int64_t units, int decimals) {
    decimals = std::clamp(decimals, 0, 18);
    const bool negative = units < 0;
    // The magnitude as unsigned, so the smallest int64 is written too.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    QString digits = QString::number(magnitude);
    if (decimals > 0) {
        if (digits.size() <= decimals)
            digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - decimals, DecimalSeparator());
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

QString FixedText(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 18);
    const double scaled = std::round(value * double(Power(decimals)));
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return QString();
    return FixedText(int64_t(scaled), decimals);
}

std::optional<int64_t> ParseFixed(const QString &text, int decimals) {
    decimals = std::clamp(decimals, 0, 18);
    const QString t = text.trimmed();
    int i = 0;
    const bool negative = i < t.size() && t[i] == QLatin1Char('-');
    if (negative)
        ++i;
    uint64_t value = 0;
    int digits = 0;
    auto take = [&](QChar c) {
        if (++digits > 18)
            return false;
        value = value * 10 + uint64_t(c.unicode() - '0');
        return true;
    };
    int whole = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i, ++whole)
        if (!take(t[i]))
            return std::nullopt;
    if (whole == 0)
        return std::nullopt;
    int fraction = 0;
    if (i < t.size() && decimals > 0 && IsSeparator(t[i])) {
        for (++i; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i, ++fraction)
            if (fraction >= decimals || !take(t[i]))
                return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    for (; fraction < decimals; ++fraction)
        if (!take(QLatin1Char('0')))
            return std::nullopt;
    const int64_t units = int64_t(value);
    return negative ? -units : units;
}

QString FixedPattern(int decimals, int wholeDigits) {
    const QString whole = QStringLiteral("\\d{0,%1}").arg(wholeDigits);
    if (decimals <= 0)
        return whole;
    QString separators = QStringLiteral(",\\.");
    if (DecimalSeparator() != QLatin1Char(',') && DecimalSeparator() != QLatin1Char('.'))
        separators += QRegularExpression::escape(QString(DecimalSeparator()));
    return whole + QStringLiteral("(?:[%1]\\d{0,%2})?").arg(separators).arg(decimals);
}

} // namespace lang
