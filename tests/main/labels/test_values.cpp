// The value routines of the label: field values, bar-code digits, geometry.
#include "fixture.h"

#include "labels/elementValues.h"
#include "support/hex.h"

#include <climits>

namespace {

using namespace labels;

using scalefiles::test::ToHex;

PluRecord Product() {
    PluRecord p;
    p.pluNum = 42;
    p.pluPrice = 12345;
    p.packWeig = 15;
    p.codeNum = 12345;
    p.mainGroup = 7;
    p.barPr = 22;
    p.sertCode = "АЯ45";
    return p;
}

TEST(Values, EachFieldAndItsTotalsTwin) {
    const PluRecord p = Product();
    ValueContext c = labeltest::Options().values;
    const struct {
        int64_t field;
        const char *text;
    } cases[] = {
        {4, "42"},        {36, "42"},       {5, "1.540"},     {37, "1.540"},    {6, "123.45"},
        {7, "190.11"},    {39, "190.11"},   {8, "15"},        {40, "23"},       {9, "12345"},
        {10, "05/03/24"}, {11, "14:07:09"}, {12, "05/03/24"}, {13, "14:07:09"}, {14, "7"},
        {17, "АЯ45"},     {49, "АЯ45"},     {1, ""},          {3, ""},          {15, ""},
        {16, ""},         {18, ""},         {0, ""},          {65, ""},         {-4, ""},
    };
    for (const auto &k : cases)
        EXPECT_EQ(ElementValueText(k.field, p, c), k.text) << "field " << k.field;

    c.decimalSeparator = ",";
    c.priceDecimal = 0;
    EXPECT_EQ(ElementValueText(5, p, c), "1,540");
    EXPECT_EQ(ElementValueText(6, p, c), "12345");
    EXPECT_EQ(ElementValueText(7, p, c), "19011");
    c.priceDecimal = 3;
    EXPECT_EQ(ElementValueText(6, p, c), "12,345");
    PluRecord cheap = p;
    cheap.pluPrice = -5;
    c.priceDecimal = 2;
    EXPECT_EQ(ElementValueText(6, cheap, c), "-0,05");
    cheap.pluPrice = INT64_MIN; // the cost of the largest price neither overflows nor fails
    EXPECT_FALSE(ElementValueText(7, cheap, c).empty());
}

TEST(Values, SellByDateAndTime) {
    PluRecord p = Product();
    ValueContext c = labeltest::Options().values;
    p.uptimeDay = 1;
    p.uptimeHour = 2;
    p.uptimeMin = 30;
    EXPECT_EQ(ElementValueText(12, p, c), "06/03/24");
    EXPECT_EQ(ElementValueText(13, p, c), "16:37:09"); // the days do not count for the time
    c.now = {2024, 2, 28, 23, 0, 0};                   // across midnight into a leap day
    EXPECT_EQ(ElementValueText(44, p, c), "01/03/24");
    EXPECT_EQ(ElementValueText(45, p, c), "01:30:00");
    c.now = {2099, 12, 31, 23, 59, 0};
    p.uptimeDay = 0;
    p.uptimeHour = 0;
    p.uptimeMin = 1;
    EXPECT_EQ(ElementValueText(12, p, c), "01/01/00");

    // A stored sell-by date wins over the shelf life.
    p.datSale = db::DateTime{2009, 3, 5, 4, 7, 0};
    EXPECT_EQ(ElementValueText(12, p, c), "05/03/09");
    EXPECT_EQ(ElementValueText(13, p, c), "04:07:00");

    // Past any date that can be written: a placeholder, never a failure.
    p.datSale.reset();
    const int64_t huge[][3] = {
        {4000000, 0, 0}, {0, INT64_MAX, 0}, {INT64_MAX, 0, INT64_MAX}, {0, 0, INT64_MIN}};
    for (const auto &h : huge) {
        p.uptimeDay = h[0];
        p.uptimeHour = h[1];
        p.uptimeMin = h[2];
        EXPECT_EQ(ElementValueText(12, p, c), kDatePlaceholder) << h[0] << " " << h[1] << " " << h[2];
    }
    p.uptimeDay = 4000000; // the time of a far date is still written
    p.uptimeHour = p.uptimeMin = 0;
    EXPECT_EQ(ElementValueText(13, p, c), "23:59:00");
    p.uptimeHour = INT64_MAX;
    EXPECT_EQ(ElementValueText(13, p, c), kTimePlaceholder);
    p.datSaleUnreadable = true; // a stored value that is no date
    EXPECT_EQ(ElementValueText(12, p, c), kDatePlaceholder);
    EXPECT_EQ(ElementValueText(13, p, c), kTimePlaceholder);
}

TEST(Values, ScaleTextsAndAlignment) {
    PluRecord p = Product();
    const ValueContext c = labeltest::Options().values;
    p.nameScale = std::string("\x03\x02\x41\x42\x0D", 5);
    EXPECT_EQ(ToHex(ElementScaleText(1, p, c)), "03 02 41 42 0D");
    EXPECT_EQ(ToHex(ElementScaleText(33, p, c)), "03 02 41 42 0D");
    EXPECT_EQ(ToHex(ElementScaleText(2, p, c)), "00 00 0D"); // empty column
    EXPECT_EQ(ToHex(ElementScaleText(4, p, c)), "00 02 34 32 0D");
    EXPECT_EQ(ToHex(ElementScaleText(99, p, c)), "00 00 0D");

    EXPECT_EQ(ToHex(MakeScaleTextLine("АЯ45", 0)), "00 04 C0 DF 34 35 0D");
    EXPECT_EQ(ToHex(MakeScaleTextLine("x", 300)), "2C 01 78 0D");                  // the low byte of the font
    EXPECT_EQ(ToHex(MakeScaleTextLine("中", 1)), "01 01 3F 0D");                   // outside the code page
    EXPECT_EQ(MakeScaleTextLine(std::string(300, 'a'), 1).size(), 2u + 255u + 1u); // cut to what a line holds

    for (int64_t f : {1, 2, 3, 33, 34, 35})
        EXPECT_EQ(ElementAlignment(f), taLeft) << f;
    for (int64_t f : {4, 5, 17, 36, 40, 0, 99})
        EXPECT_EQ(ElementAlignment(f), taRight) << f;
}

TEST(Values, DigitsAndCheckDigit) {
    const struct {
        const char *value;
        int64_t n;
        const char *digit;
    } digits[] = {{"42", 1, "2"}, {"42", 2, "4"},  {"42", 5, "0"},
                  {"42", 0, "0"}, {"42", -1, "0"}, {"", 1, "0"}};
    for (const auto &d : digits)
        EXPECT_EQ(DigitFromRight(d.value, d.n), d.digit) << d.value << " " << d.n;
    EXPECT_EQ(PadTwoDigits("5"), "05");
    EXPECT_EQ(PadTwoDigits("12"), "12");
    EXPECT_EQ(PadTwoDigits(""), "");
    EXPECT_EQ(CalcEanCheckDigit("12345678901"), CalcEanCheckDigit("012345678901")); // leading zeros
    EXPECT_EQ(CalcEanCheckDigit("123456789012"), "8");                              // the placeholder digits
    EXPECT_EQ(CalcEanCheckDigit("1234567890"), "5");
    EXPECT_EQ(CalcEanCheckDigit("400638133393"), "1"); // a published EAN-13
    EXPECT_EQ(CalcEanCheckDigit("12a4"), std::string(1, '\0'));
}

BarcodeFormat Pattern(const std::string &pattern) {
    BarcodeFormat f;
    for (size_t i = 0; i < f.positions.size() && 2 * i + 1 < pattern.size(); ++i)
        f.positions[i] = {pattern.substr(2 * i, 1), pattern.substr(2 * i + 1, 1)};
    return f;
}

TEST(Values, BarcodeDigitsFollowTheFormat) {
    const PluRecord p = Product(); // prefix 22, PLU 42, price 12345, group 7, code 12345
    const ValueContext c = labeltest::Options().values;
    const auto groups = [&](const std::string &pattern) {
        const BarcodeFormat f = Pattern(pattern);
        const auto g = BarcodeDigitGroups(p, &f, c);
        return g[0] + "|" + g[1] + "|" + g[2];
    };
    // The cleared pattern: prefix, PLU number, the sample weight 01540 and the check digit.
    EXPECT_EQ(groups("P2P1T5T4T3T2T1W5W4W3W2W1K1"), "2|200042|01540" + CalcEanCheckDigit("220004201540"));
    EXPECT_EQ(groups("P2P1T5T4T3T2T1C5C4C3C2C1K1").substr(0, 13), "2|200042|1901"); // cost 19011
    EXPECT_EQ(groups("P2P1T5T4T3T2T1Z5Z4Z3Z2Z1K1").substr(9, 5), "12345");
    EXPECT_EQ(groups("P2P1G2G1N3N2N1W5W4W3W2W1K1").substr(0, 8), "2|207345");
    // Class 0 is the digit itself; an unknown letter keeps the value before it; k 0 and a b column
    // that is not a digit give 0.
    EXPECT_EQ(groups("07P1X1T1T0TxT2W5W4W3W2W1K1").substr(0, 8), "7|222004");
    // Halves of the cost go to even: price 25 x 1.54 = 38.5 -> 38; price 75 x 1.54 = 115.5 -> 116.
    PluRecord half = p;
    half.pluPrice = 25;
    const BarcodeFormat cost = Pattern("C1C3C2C1C3C2C1C3C2C1C3C2K1");
    EXPECT_EQ(BarcodeDigitGroups(half, &cost, c)[1], "038038");
    half.pluPrice = 75;
    EXPECT_EQ(BarcodeDigitGroups(half, &cost, c)[1], "116116");
    // No format row: every position empty, every digit 0.
    const auto none = BarcodeDigitGroups(p, nullptr, c);
    EXPECT_EQ(none[0] + none[1] + none[2], "0000000000000");
    // As ScaleTexts: one line each in font 4.
    const BarcodeFormat cleared = Pattern("P2P1T5T4T3T2T1W5W4W3W2W1K1");
    EXPECT_EQ(ToHex(BuildBarcodeDigits(p, &cleared, c)[0]), "04 01 32 0D");
}

TEST(Values, GeometryInDots) {
    const struct {
        int64_t field, x, y, l, h;
        int dx, dy, dw, dh;
    } cases[] = {
        {5, 0, 0, 54, 3, 16, 696, 432, 24},   // the whole printable width: columns 16..447
        {5, 1, 0, 54, 3, 24, 696, 432, 24},   // one further right ends past 448
        {5, 0, 85, 10, 10, 16, -40, 80, 80},  // above the picture
        {15, 1, 1, 10, 12, 24, 616, 208, 96}, // the bar code is always 26 mm wide
        {47, 1, 1, 10, 12, 24, 616, 208, 96}, {16, 1, 24, 1, 1, 24, 464, 128, 64},  // the logo 16 x 8 mm
        {48, 1, 24, 1, 1, 24, 464, 128, 64},  {17, 44, 24, 1, 1, 368, 448, 72, 80}, // the mark 9 x 10 mm
        {28, 0, 0, 54, 0, 16, 720, 432, 0}, // a line at Y 0 lies on row 720, below the picture
    };
    for (const auto &k : cases) {
        const DotRect r = ElementGeometry(k.field, k.x, k.y, k.l, k.h);
        EXPECT_EQ(r.x, k.dx) << k.field;
        EXPECT_EQ(r.y, k.dy) << k.field;
        EXPECT_EQ(r.w, k.dw) << k.field;
        EXPECT_EQ(r.h, k.dh) << k.field;
    }
    // Millimetres far off any label are held, never overflowing.
    const DotRect far = ElementGeometry(5, INT64_MAX, INT64_MIN, INT64_MAX, INT64_MAX);
    EXPECT_GT(far.x, 100000);
    EXPECT_GT(far.w, 100000);
}

TEST(Values, LabelLengthAndSides) {
    EXPECT_EQ(LabelTopRow(1), 480); // 30 mm
    EXPECT_EQ(LabelTopRow(7), 0);   // 90 mm: no backing
    EXPECT_EQ(LabelTopRow(0), 720); // no size: all backing
    EXPECT_EQ(LabelTopRow(9), 0);
    EXPECT_EQ(LabelTopRow(-3), 720);
    EXPECT_EQ(LabelTopRow(INT64_MAX), 0);
    EXPECT_EQ(MainFieldOf(33), 1);
    EXPECT_EQ(MainFieldOf(40), 40);
    EXPECT_EQ(MainFieldOf(64), 32);
    EXPECT_EQ(MainFieldOf(65), 65);
    EXPECT_EQ(ScaleFontOf(0).number, 1);
    EXPECT_EQ(ScaleFontOf(11).number, 1);
    EXPECT_EQ(ScaleFontOf(10).cellWidth, 24);
}

} // namespace
