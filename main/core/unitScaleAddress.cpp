/*
 * Checks scale addresses by parsing them by hand. Byte reads one to three decimal digits whose
 * value is at most 255. The COM check also needs a value of at least 1. The IPv4 check splits the
 * text at points and passes each of the four parts through Byte.
 */
#include "unitScaleAddress.h"

namespace core {

namespace {

// One to three digits of a value up to 255; the number's value in `value`.
bool Byte(std::string_view text, int &value) {
    // Texts that are empty or longer than three characters fail before the loop, so the value
    // stays below 1000; leading zeros pass, e.g. "007" reads 7.
    if (text.empty() || text.size() > 3)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

} // namespace

bool IsComNumber(std::string_view address) {
    int value = 0;
    return Byte(address, value) && value >= 1;
}

bool IsIpv4Address(std::string_view address) {
    for (int part = 0; part < 4; ++part) {
        const size_t dot = address.find('.');
        // The first three parts must end at a point and the last must not: "1.2.3" fails at its
        // third part, and "1.2.3.4.5" fails at its fourth, which still holds a point.
        if ((part < 3) != (dot != std::string_view::npos))
            return false;
        int value = 0;
        if (!Byte(address.substr(0, dot), value))
            return false;
        address = part < 3 ? address.substr(dot + 1) : std::string_view();
    }
    return true;
}

bool IsScaleAddress(LinkType linkType, std::string_view address) {
    switch (linkType) {
    case ltSerial:
        return IsComNumber(address);
    case ltLan:
        return IsIpv4Address(address);
    default:
        return false;
    }
}

} // namespace core
