#include "unitPluCheck.h"

#include "codepage/codepage.h"
#include "core/unitDataServices.h"
#include "db/unocase.h"
#include "scalefiles/bytefields.h"
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include <algorithm>

namespace plu {

namespace {

bool IsCodePageLetter(char32_t ch) {
    if ((ch >= U'A' && ch <= U'Z') || (ch >= U'a' && ch <= U'z'))
        return true;
    // Every character of the Cyrillic block that the code page holds is a letter.
    return ch >= 0x0400 && ch <= 0x04FF && codepage::FromUnicode(ch).has_value();
}

int64_t Field(int bytes) {
    return scalefiles::UnsignedFieldMax(bytes);
}

// Checks `row`; with `fit`, also sets each column that does not fit in *fit (a copy of row), and the
// texts that go with it.
std::vector<RowProblem> Check(const core::PluValues &row, core::PluValues *fit, const ShelfUnits &units) {
    std::vector<RowProblem> out;
    // The number columns in TBL_PLU's order: the writer's field of that many bytes, or the card's
    // narrower range.
    auto number = [&](const char *column, int64_t value, int64_t high, auto set) {
        if (value >= 0 && value <= high)
            return;
        out.push_back({column, 0, high});
        if (fit)
            set(*fit, std::clamp<int64_t>(value, 0, high));
    };
    number("PLU_NUM", row.pluNum, Field(4), [](auto &r, int64_t v) { r.pluNum = int(v); });
    number("PLU_STAT", row.pluStat, Field(2), [](auto &r, int64_t v) { r.pluStat = int(v); });
    if (row.labelFmt)
        number("LABEL_FMT", *row.labelFmt, Field(1), [](auto &r, int64_t v) { r.labelFmt = int(v); });
    if (row.barFmt)
        number("BAR_FMT", *row.barFmt, Field(1), [](auto &r, int64_t v) { r.barFmt = int(v); });
    number("BAR_PR", row.barPr, Field(1), [](auto &r, int64_t v) { r.barPr = int(v); });
    number("PLU_PRICE", row.pluPrice, kMaxPriceUnits, [](auto &r, int64_t v) { r.pluPrice = v; });
    number("PACK_WEIG", row.packWeig, Field(4), [](auto &r, int64_t v) { r.packWeig = int(v); });
    number("MAIN_GROUP", row.mainGroup, kMaxMainGroup, [](auto &r, int64_t v) { r.mainGroup = int(v); });
    if (!SaleDateFits(row.datSale)) {
        out.push_back({"DAT_SALE"});
        if (fit)
            fit->datSale.reset();
    }
    if (!row.sertCode.empty() && !IsSertCode(row.sertCode)) {
        out.push_back({"SERT_CODE"});
        if (fit)
            fit->sertCode.clear();
    }
    const size_t beforeShelfLife = out.size();
    number("UPTIMEDAY", row.uptimeDay, kMaxShelfDays, [](auto &r, int64_t v) { r.uptimeDay = v; });
    number("UPTIMEHOUR", row.uptimeHour, kMaxShelfHours, [](auto &r, int64_t v) { r.uptimeHour = int(v); });
    number("UPTIMEMIN", row.uptimeMin, kMaxShelfMinutes, [](auto &r, int64_t v) { r.uptimeMin = int(v); });
    // The shelf-life text says what the card and the scale get.
    if (fit && out.size() != beforeShelfLife)
        fit->uptime = ShelfLifeText(fit->uptimeDay, fit->uptimeHour, fit->uptimeMin, units);
    number("CODE_NUM", row.codeNum, Field(4), [](auto &r, int64_t v) { r.codeNum = v; });

    // The texts: each well-formed, and the record that holds all three within its 2-byte length field
    // (which counts the bytes from offset 6 on, checksum included). A text set to fit takes the
    // DisplayText of what is left of it, so the lists show what the scale prints.
    struct Text {
        const char *column;
        const std::string &value;
        std::string *fitted, *fittedDisplay;
    };
    const Text texts[] = {{"PLU_NAME_SCALE", row.pluNameScale, fit ? &fit->pluNameScale : nullptr,
                           fit ? &fit->pluNameWatch : nullptr},
                          {"PLU_CONT_SCALE", row.pluContScale, fit ? &fit->pluContScale : nullptr,
                           fit ? &fit->pluContWatch : nullptr},
                          {"ADVERT_SCALE", row.advertScale, fit ? &fit->advertScale : nullptr,
                           fit ? &fit->advertWatch : nullptr}};
    auto fitText = [&](const Text &text, size_t room) {
        if (!fit)
            return;
        scalefiles::Result<std::vector<scalefiles::ScaleLine>> parsed =
            scalefiles::ParseScaleText(text.value);
        const std::vector<scalefiles::ScaleLine> lines =
            parsed ? scalefiles::LinesWithin(std::move(*parsed), room) : std::vector<scalefiles::ScaleLine>{};
        scalefiles::Result<std::string> bytes = scalefiles::EncodeScaleText(lines);
        *text.fitted = bytes ? *bytes : scalefiles::EmptyScaleText();
        *text.fittedDisplay = scalefiles::DisplayTextOf(lines, scalefiles::DisplayStyle::kEditor);
    };
    size_t sizes[3];
    size_t length = scalefiles::kProductFixedBytes + 1 - 6;
    for (size_t i = 0; i < 3; ++i) {
        sizes[i] = texts[i].value.empty() ? 3 : texts[i].value.size();
        if (!texts[i].value.empty() && !scalefiles::ValidateScaleText(texts[i].value)) {
            out.push_back({texts[i].column});
            sizes[i] = 3;
            fitText(texts[i], 0);
        }
        length += sizes[i];
    }
    // Too long together: the last texts give way first, each cut to what is left of the record.
    const size_t most = size_t(Field(2));
    for (size_t i = 3; length > most && i-- > 0;) {
        if (sizes[i] <= 3)
            continue; // empty already
        const size_t room = sizes[i] > length - most + 3 ? sizes[i] - (length - most) : 3;
        out.push_back({texts[i].column});
        length = length - sizes[i] + room;
        fitText(texts[i], room);
    }
    return out;
}

} // namespace

bool IsSertCode(std::string_view utf8) {
    std::vector<char32_t> chars;
    for (size_t pos = 0; pos < utf8.size() && chars.size() <= 4;)
        chars.push_back(db::NextCodePoint(utf8, pos));
    if (chars.size() != 4)
        return false;
    auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    return IsCodePageLetter(chars[0]) && IsCodePageLetter(chars[1]) && digit(chars[2]) && digit(chars[3]);
}

bool SaleDateFits(const std::optional<db::DateTime> &date) {
    return !date || (date->IsValid() && date->year >= kFirstSaleYear && date->year <= kLastSaleYear);
}

bool ShelfLifeFits(int64_t days, int64_t hours, int64_t minutes) {
    return days >= 0 && days <= kMaxShelfDays && hours >= 0 && hours <= kMaxShelfHours && minutes >= 0 &&
           minutes <= kMaxShelfMinutes;
}

ShelfUnits ShelfUnitsOf(const core::TextLookup &texts) {
    return {texts.Text("IDS_44"), texts.Text("IDS_45"), texts.Text("IDS_46")};
}

std::string ShelfLifeText(int64_t days, int64_t hours, int64_t minutes, const ShelfUnits &units) {
    return core::FormatShelfLife(days, hours, minutes, units.day, units.hour, units.minute);
}

std::vector<RowProblem> CheckProductRow(const core::PluValues &row) {
    return Check(row, nullptr, {});
}

std::vector<RowProblem> FitProductRow(core::PluValues &row, const ShelfUnits &units) {
    core::PluValues fitted = row;
    std::vector<RowProblem> problems = Check(row, &fitted, units);
    if (!problems.empty())
        row = std::move(fitted);
    return problems;
}

} // namespace plu
