/*
 * Holds the scale's font table and the pure helpers that turn a font number, a label size or a
 * field number into drawing values. The renderer and editors call these instead of reading the
 * tables themselves.
 */
#include "labelModel.h"

#include <algorithm>

namespace labels {

const std::array<ScaleFont, kScaleFontCount> kScaleFonts = {{
    {1, "font_s_8x16", 8, 16},
    {2, "font_s_8x19", 8, 19},
    {3, "font_s_8x22", 8, 22},
    {4, "font_s_12x20", 12, 20},
    {5, "font_s_12x24", 12, 24},
    {6, "font_m_8x16", 16, 32},
    {7, "font_m_8x19", 16, 38},
    {8, "font_m_8x22", 16, 44},
    {9, "font_m_12x20", 24, 40},
    {10, "font_m_12x24", 24, 48},
}};

const ScaleFont &ScaleFontOf(int64_t number) {
    // Any number outside 1..10 falls back to the first entry, so 0 or 11 both give font 1 (8 dots
    // wide).
    return number >= 1 && number <= kScaleFontCount ? kScaleFonts[size_t(number - 1)] : kScaleFonts[0];
}

int LabelLengthDots(int64_t sizeId) {
    if (sizeId == 0)
        return 0;
    // Any size past the picture (or below nothing) draws as the whole picture (or no label).
    const int64_t length = std::clamp<int64_t>(sizeId, -100, 100) * 80 + 160;
    return int(std::clamp<int64_t>(length, 0, kPictureHeight));
}

int LabelTopRow(int64_t sizeId) {
    // With SIZE_ID 3 the label starts at row 720 - 400 = 320. With SIZE_ID 0 it starts at 720, so
    // the whole picture is backing.
    return kPictureHeight - LabelLengthDots(sizeId);
}

int64_t MainFieldOf(int64_t fieldNumber) {
    // Pack count (40) lies inside 33..64, so it must be tested first; otherwise it would map to 8,
    // the tare.
    if (fieldNumber == field::kPackCount)
        return fieldNumber;
    if (fieldNumber > field::kTotalsOffset && fieldNumber <= 2 * field::kTotalsOffset)
        return fieldNumber - field::kTotalsOffset;
    return fieldNumber;
}

} // namespace labels
