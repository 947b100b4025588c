/*
 * Turns a product row and a ValueContext into the texts, scale bytes, bar-code digits and dot
 * rectangles that a label preview draws. ElementValueText is the hub. ElementScaleText wraps it
 * for fields without their own ScaleText, and BarcodeDigitGroups reuses it for the PLU number,
 * group and code, so the bar code and the printed fields agree. Dates are turned into a minute
 * count from 1 March of year 0, so a shelf life adds as plain minutes. No state is kept between
 * calls.
 */
#include "elementValues.h"

#include "codepage/codepage.h"
#include "fixedpoint/fixedpoint.h"
#include "scalefiles/scaletext.h"

#include <algorithm>
#include <climits>

namespace labels {

namespace {

// The price of the sample weight (price x 1.54) in whole price units; halves go away from zero as a
// shown amount does, or to even as the scale's bar code rounds them.
int64_t CostOfSampleWeight(int64_t price, bool halvesToEven) {
    // The product has one extra decimal place, so this is the cost in hundredths of a price unit.
    // Price 25 gives 3850, so whole is 38 and rest is 50: an exact half.
    const __int128 hundredths = __int128(price) * kSampleWeightGrams / 10; // price x 154
    __int128 whole = hundredths / 100;
    const __int128 rest = hundredths % 100; // same sign as hundredths
    const __int128 away = rest < 0 ? -1 : 1;
    const __int128 twice = (rest < 0 ? -rest : rest) * 2;
    // With twice == 100 the value sits exactly on a half. For price 25, away-from-zero gives 39;
    // to-even keeps 38 because 38 is even. For price -25, away is -1 and the result is -39.
    if (twice > 100 || (twice == 100 && (!halvesToEven || whole % 2 != 0)))
        whole += away;
    // An __int128 product of an int64 price and a small constant cannot overflow, so only the
    // final narrowing needs the clamp.
    return int64_t(std::clamp<__int128>(whole, INT64_MIN, INT64_MAX));
}

// The year keeps two digits, so 2005 prints as 05; PadTwoDigits turns the "5" from to_string into
// "05".
std::string DateText(const db::DateTime &dt) {
    return PadTwoDigits(std::to_string(dt.day)) + "/" + PadTwoDigits(std::to_string(dt.month)) + "/" +
           PadTwoDigits(std::to_string(dt.year % 100));
}

std::string TimeText(const db::DateTime &dt) {
    return PadTwoDigits(std::to_string(dt.hour)) + ":" + PadTwoDigits(std::to_string(dt.minute)) + ":" +
           PadTwoDigits(std::to_string(dt.second));
}

// Days since 1 March of year 0 in the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as months 11 and 12 of the previous year, so a leap day falls at
    // the end of a year.
    y -= m <= 2;
    // Floors the division for negative years, so each era is a full 400-year cycle of 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 March 2000: era 5, yoe 0, doy 0, giving 730485 = 5 x 146097.
    return era * 146097 + doe;
}

void CivilFromDays(int64_t z, int64_t &y, int64_t &m, int64_t &d) {
    // The inverse steps: find the era, then the year of the era, then the day of the March-based
    // year. mp is 0 for March and 11 for February, so months 1 and 2 move the year back up by one.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

// The sell-by moment of a product: its DAT_SALE, else now plus the shelf life (days only for the
// date); none when it cannot be written.
std::optional<db::DateTime> SellBy(const PluRecord &plu, const ValueContext &context, bool withDays) {
    // A stored DAT_SALE that could not be read gives the placeholder rather than a computed
    // moment.
    if (plu.datSaleUnreadable)
        return std::nullopt;
    if (plu.datSale)
        return plu.datSale;
    // The time passes 0 days, so the time of day still shows when a long shelf life pushes the
    // date out of range.
    return AddShelfLife(context.now, withDays ? plu.uptimeDay : 0, plu.uptimeHour, plu.uptimeMin);
}

} // namespace

std::optional<db::DateTime> AddShelfLife(const db::DateTime &start, int64_t days, int64_t hours,
                                         int64_t minutes) {
    // Every overflow builtin returns true on overflow, so a huge shelf life gives none rather than
    // a wrapped moment.
    if (!start.IsValid())
        return std::nullopt;
    int64_t total = 0, part = 0;
    if (__builtin_mul_overflow(hours, int64_t(60), &part) || __builtin_add_overflow(minutes, part, &total) ||
        __builtin_mul_overflow(days, int64_t(1440), &part) || __builtin_add_overflow(total, part, &total))
        return std::nullopt;
    const int64_t startMinutes =
        DaysFromCivil(start.year, start.month, start.day) * 1440 + start.hour * 60 + start.minute;
    int64_t moment = 0;
    if (__builtin_add_overflow(startMinutes, total, &moment))
        return std::nullopt;
    // Floor division, so a negative moment still gives a minute of day from 0 to 1439.
    const int64_t day = moment >= 0 ? moment / 1440 : (moment - 1439) / 1440;
    const int64_t minuteOfDay = moment - day * 1440;
    int64_t y = 0, m = 0, d = 0;
    CivilFromDays(day, y, m, d);
    if (y < 1 || y > 9999)
        return std::nullopt;
    // Seconds are carried over from start unchanged. Example: 28 Feb 2000 23:30 plus 1 day and 45
    // minutes is 1485 minutes, which gives 1 Mar 2000 00:15, because 2000 has 29 February.
    return db::DateTime{int(y), int(m), int(d), int(minuteOfDay / 60), int(minuteOfDay % 60), start.second};
}

std::string ElementValueText(int64_t fieldNumber, const PluRecord &plu, const ValueContext &context) {
    // MainFieldOf maps each totals twin onto its main field, so both take the same case.
    switch (MainFieldOf(fieldNumber)) {
    case field::kPluNumber:
        return std::to_string(plu.pluNum);
    case field::kWeight:
        return fixedpoint::Format(kSampleWeightGrams, 3, context.decimalSeparator);
    case field::kPrice:
        return fixedpoint::Format(plu.pluPrice, context.priceDecimal, context.decimalSeparator);
    case field::kCost:
        // Cost rounds halves away from zero, as a shown amount; the bar-code digits round the same
        // cost to even.
        return fixedpoint::Format(CostOfSampleWeight(plu.pluPrice, false), context.priceDecimal,
                                  context.decimalSeparator);
    case field::kTare:
        return std::to_string(plu.packWeig);
    case field::kPackCount:
        return std::string(kSamplePackCount);
    case field::kCode:
        return std::to_string(plu.codeNum);
    case field::kDate:
        return DateText(context.now);
    case field::kTime:
        return TimeText(context.now);
    case field::kSellByDate: {
        const auto when = SellBy(plu, context, true);
        return when ? DateText(*when) : std::string(kDatePlaceholder);
    }
    case field::kSellByTime: {
        const auto when = SellBy(plu, context, false);
        return when ? TimeText(*when) : std::string(kTimePlaceholder);
    }
    case field::kGroup:
        return std::to_string(plu.mainGroup);
    case field::kCertificationMark:
        return plu.sertCode;
    default:
        return {};
    }
}

// The name, contents and advertisement columns are already ScaleText bytes and go out as stored.
// Every other field is built from its plain text.
std::string ElementScaleText(int64_t fieldNumber, const PluRecord &plu, const ValueContext &context) {
    const std::string *own = nullptr;
    switch (MainFieldOf(fieldNumber)) {
    case field::kName:
        own = &plu.nameScale;
        break;
    case field::kContents:
        own = &plu.contScale;
        break;
    case field::kAdvert:
        own = &plu.advertScale;
        break;
    default:
        return MakeScaleTextLine(ElementValueText(fieldNumber, plu, context), 0);
    }
    // An empty column gives the scale's empty ScaleText, never an empty string.
    return own->empty() ? scalefiles::EmptyScaleText() : *own;
}

TextAlignment ElementAlignment(int64_t fieldNumber) {
    const int64_t main = MainFieldOf(fieldNumber);
    // Only a field whose main number lies between kName and kAdvert is left-aligned; every other
    // field, and any unknown one, is right-aligned.
    return main >= field::kName && main <= field::kAdvert ? taLeft : taRight;
}

std::string MakeScaleTextLine(std::string_view text, int64_t font) {
    std::string bytes = codepage::Utf8ToBytes(text);
    // The cut comes before encoding, so the length byte always fits. After the conversion each
    // character is one byte, so the cut never splits a character.
    if (bytes.size() > scalefiles::kMaxLineBytes)
        bytes.resize(scalefiles::kMaxLineBytes);
    // One line of at most 255 bytes always encodes.
    return *scalefiles::EncodeScaleText({scalefiles::ScaleLine{uint8_t(font & 0xFF), std::move(bytes)}});
}

std::string PadTwoDigits(std::string_view text) {
    // Only a one-character text is padded: "7" gives "07", while "" and "123" stay as they are.
    return text.size() == 1 ? "0" + std::string(text) : std::string(text);
}

std::string DigitFromRight(std::string_view value, int64_t n) {
    // Example: value "1540" with n = 2 gives "4". n = 0 gives "0", and so does n = 5.
    if (n < 1 || uint64_t(n) > value.size())
        return "0";
    return std::string(1, value[value.size() - size_t(n)]);
}

std::string CalcEanCheckDigit(std::string_view digits) {
    // Weights run 3, 1, 3 and so on from the rightmost digit. The sum is kept mod 10, so it never
    // grows. "12" gives 2 x 3 + 1 = 7, so the check digit is 3. An empty string gives "0".
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        const char c = digits[digits.size() - 1 - i];
        if (c < '0' || c > '9')
            return std::string(1, '\0');
        sum = (sum + (c - '0') * (i % 2 == 0 ? 3 : 1)) % 10;
    }
    return std::string(1, char('0' + (10 - sum) % 10));
}

std::array<std::string, 3> BarcodeDigitGroups(const PluRecord &plu, const BarcodeFormat *format,
                                              const ValueContext &context) {
    std::array<std::string, 3> groups;
    // Declared outside the loop, so a position with an unknown letter reuses the previous
    // position's value. The first position in that case gets "" and therefore "0".
    std::string value;
    for (int n = 1; n <= kBarcodePositions; ++n) {
        const BarcodePosition empty;
        const BarcodePosition &position = format ? format->positions[size_t(n - 1)] : empty;
        const char letter = position.letter.empty() ? '\0' : position.letter[0];
        const char digit = position.digit.empty() ? '\0' : position.digit[0];
        // k picks the digit from the right of value. For a weight position with index 3, "1540"
        // gives "5".
        int64_t k = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        switch (letter) {
        case barclass::kPrefix:
            value = std::to_string(plu.barPr);
            break;
        case barclass::kPluNumber:
            value = ElementValueText(field::kPluNumber, plu, context);
            break;
        case barclass::kWeight:
            value = std::to_string(kSampleWeightGrams);
            break;
        case barclass::kCost:
            value = std::to_string(CostOfSampleWeight(plu.pluPrice, true));
            break;
        case barclass::kPrice:
            value = std::to_string(plu.pluPrice);
            break;
        case barclass::kGroup:
            value = ElementValueText(field::kGroup, plu, context);
            break;
        case barclass::kCode:
            value = ElementValueText(field::kCode, plu, context);
            break;
        case barclass::kLiteral:
            value = position.digit;
            // A literal position writes the last character of its own digit text.
            k = 1;
            break;
        case barclass::kCheckDigit:
            // Uses only the digits already written, so a check-digit position covers every
            // position before it.
            value = CalcEanCheckDigit(groups[0] + groups[1] + groups[2]);
            break;
        default:
            break; // the value of the position before
        }
        // Position 1 fills the first group, positions 2 to 7 the left group, and every later
        // position the right group.
        groups[n == 1 ? 0 : n <= 7 ? 1 : 2] += DigitFromRight(value, k);
    }
    return groups;
}

std::array<std::string, 3> BuildBarcodeDigits(const PluRecord &plu, const BarcodeFormat *format,
                                              const ValueContext &context) {
    std::array<std::string, 3> lines = BarcodeDigitGroups(plu, format, context);
    for (std::string &line : lines)
        line = MakeScaleTextLine(line, kBarcodeDigitFont);
    return lines;
}

DotRect ElementGeometry(int64_t fieldNumber, int64_t x, int64_t y, int64_t l, int64_t h) {
    // The clamp keeps the product with kDotsPerMm inside int for any stored millimetres.
    const auto dots = [](int64_t mm) { return int(std::clamp<int64_t>(mm, -100000, 100000) * kDotsPerMm); };
    DotRect r{dots(x) + kPrintableLeft, 0, dots(l), dots(h)};
    switch (MainFieldOf(fieldNumber)) {
    case field::kBarcode:
        r.w = kBarStripesWidth;
        break;
    case field::kLogo:
        r.w = kLogoWidthDots;
        r.h = kLogoHeightDots;
        break;
    case field::kCertificationMark:
        r.w = kMarkWidthDots;
        r.h = kMarkHeightDots;
        break;
    default:
        break;
    }
    // Rows count from the top while Y counts from the bottom, so the height has to be set first. X
    // 10, Y 5, l 20, h 4 give x 96, w 160, h 32 and y 720 - 40 - 32 = 648.
    r.y = kPictureHeight - dots(y) - r.h;
    return r;
}

} // namespace labels
