/*
 * Converts between DateTime and the values stored in a database. ReadDateTime trims the text,
 * parses the fixed-width ISO form into DateTime fields and checks them with IsValid; it treats
 * NULL, a numeric zero, "0" and blank text as no date at all. DateTimeValue goes the other way
 * through ToIso, or gives NULL for none. FromTimeT and Now fill a DateTime from the local clock.
 */
#include "datetime.h"

#include <cstdio>

namespace db {

namespace {

// The Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12 or the table is read out of range; IsValid checks the month before
    // calling this, and && stops early.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads exactly n decimal digits starting at pos; *out is written only on success, so a failed
// read leaves the field unchanged. A run that would pass the end of the string fails, so "2024-0"
// yields no month.
bool Digits(const std::string &s, size_t pos, size_t n, int *out) {
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = v;
    return true;
}

} // namespace

bool DateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

DateTime DateTime::FromTimeT(std::time_t t) {
    std::tm tm{};
    // localtime_r applies the local time zone; tm_year counts from 1900 and tm_mon from 0, hence
    // the offsets below.
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

DateTime DateTime::Now() {
    return FromTimeT(std::time(nullptr));
}

std::string DateTime::ToIso() const {
    char buf[32];
    // Four-digit years give 19 characters, which fits in 32; snprintf truncates rather than
    // overflowing for larger field values.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<DateTime> ReadDateTime(const Value &value, Status *error) {
    auto fail = [&](const std::string &why) -> std::optional<DateTime> {
        if (error)
            *error = Status(ErrorCode::InvalidArgument, why);
        return std::nullopt;
    };
    // Cleared first, so a result of "none" or a parsed date leaves an empty status behind.
    if (error)
        *error = {};
    switch (value.type()) {
    case ValueType::Null:
        return std::nullopt;
    case ValueType::Integer:
    case ValueType::Real:
        // Any numeric zero, integer or real, is an old form of "no date"; every other number is an
        // error.
        if (value.AsDouble() == 0)
            return std::nullopt;
        return fail("Not a date/time: a number other than 0");
    case ValueType::Blob:
        return fail("Not a date/time: binary data");
    case ValueType::Text:
        break;
    }
    std::string s(value.Text());
    // Only spaces are trimmed, at both ends; tabs or newlines make the text fail.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    size_t lead = s.find_first_not_of(' ');
    s = lead == std::string::npos ? std::string() : s.substr(lead);
    if (s.empty() || s == "0")
        return std::nullopt;
    DateTime dt;
    // Length 10 is a date alone, and the time fields stay 0, which is midnight; length 19 adds the
    // time. For example, "2024-02-30" reads its digits but fails IsValid, because February 2024
    // has 29 days.
    bool ok = (s.size() == 10 || s.size() == 19) && Digits(s, 0, 4, &dt.year) && s[4] == '-' &&
              Digits(s, 5, 2, &dt.month) && s[7] == '-' && Digits(s, 8, 2, &dt.day);
    if (ok && s.size() == 19)
        ok = (s[10] == ' ' || s[10] == 'T') && Digits(s, 11, 2, &dt.hour) && s[13] == ':' &&
             Digits(s, 14, 2, &dt.minute) && s[16] == ':' && Digits(s, 17, 2, &dt.second);
    if (!ok || !dt.IsValid())
        return fail("Not a date/time in the form YYYY-MM-DD HH:MM:SS: " + s.substr(0, 40));
    return dt;
}

Value DateTimeValue(const std::optional<DateTime> &dt) {
    return dt ? Value(dt->ToIso()) : Value();
}

} // namespace db
