// Date/time values as the databases store them: ISO text "YYYY-MM-DD HH:MM:SS".
//
// NULL means "none"; so do the old forms 0 (a number) and an empty text. Pure functions: any thread.
#pragma once

#include "status.h"
#include "value.h"

#include <ctime>
#include <optional>
#include <string>

namespace db {

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    bool IsValid() const;
    // Local time of a time_t, and now.
    static DateTime FromTimeT(std::time_t t);
    static DateTime Now();
    // "YYYY-MM-DD HH:MM:SS".
    std::string ToIso() const;
    bool operator==(const DateTime &) const = default;
    auto operator<=>(const DateTime &) const = default;
};

// Reads a stored value: none for NULL, 0, "0" or an empty (or blank) text; a date for
// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD" (also with 'T' between date and time). Any other value
// gives none and, when `error` is given, an InvalidArgument status there.
std::optional<DateTime> ReadDateTime(const Value &value, Status *error = nullptr);

// The value to store: ISO text, or NULL for none.
Value DateTimeValue(const std::optional<DateTime> &dt);

} // namespace db
