// The renderer: a table of element cases, the text cells, lines and frames, clipping to the picture,
// the sides, highlighting and drawing through a painter.
#include "fixture.h"

#include "codepage/codepage.h"
#include "scalefiles/scaletext.h"
#include "support/recording_progress.h"

#include <QPainter>

#include <climits>
#include <set>

namespace {

using namespace labels;
using labeltest::Colours;
using labeltest::Element;
using labeltest::OneElement;
using labeltest::Options;
using labeltest::Resources;

// The rectangle holding every dot that is not white or silver: x0, y0, x1, y1 (exclusive); empty when
// there is none.
QRect Ink(const QImage &picture) {
    QRect r;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (c != kWhite && c != kSilver)
                r |= QRect(x, y, 1, 1);
        }
    return r;
}

std::set<QRgb> InkColours(const QImage &picture) {
    std::set<QRgb> out;
    for (const auto &[colour, count] : Colours(picture))
        if (colour != kSilver)
            out.insert(colour);
    return out;
}

std::string Line(int font, const std::string &text) {
    return MakeScaleTextLine(text, font);
}

// Two lines of one ScaleText.
std::string Lines(int font1, const std::string &text1, int font2, const std::string &text2) {
    return *scalefiles::EncodeScaleText(
        {{uint8_t(font1), codepage::Utf8ToBytes(text1)}, {uint8_t(font2), codepage::Utf8ToBytes(text2)}});
}

LabelElement TextElement(int64_t x, int64_t y, int64_t l, int64_t h, int64_t font,
                         const std::string &scaleText) {
    LabelElement e = Element(18, ptText, x, y, l, h, font);
    e.textScale = scaleText;
    return e;
}

PluRecord Product() {
    PluRecord p;
    p.pluNum = 1234567890;
    p.pluPrice = 45990;
    p.barPr = 22;
    p.sertCode = "АЯ45";
    p.nameScale = Line(0, "Колбаса");
    return p;
}

LabelElement Named(LabelElement e, const char *shortName) {
    e.shortName = shortName;
    return e;
}

QImage DrawMain(const LabelDocument &doc, RenderOptions options = Options()) {
    return RenderLabelPictures(doc, Resources(), options).main;
}

TEST(Renderer, ElementCases) {
    const QImage logo = [] {
        QImage l(kLogoWidthDots, kLogoHeightDots, QImage::Format_RGB32);
        l.fill(kWhite);
        QPainter(&l).fillRect(10, 10, 20, 20, Qt::black);
        return l;
    }();
    const struct Case {
        const char *name;
        LabelElement element;
        PreviewSource source;
        std::set<QRgb> colours; // of the main picture's ink
        QRect within;           // the ink lies inside (null: not checked)
    } cases[] = {
        {"unplaced element", Element(4, ptValue, 0, 0, 0, 0, 1), psProduct, {}, {}},
        {"placeholder",
         Named(Element(4, ptValue, 0, 10, 20, 3, 1), "PLU"),
         psPlaceholders,
         {kPlaceholderBlue},
         QRect(16, 616, 160, 24)},
        {"product value",
         Element(4, ptValue, 0, 10, 20, 3, 1),
         psProduct,
         {kValueGreen},
         QRect(16, 616, 160, 24)},
        {"reference value", Element(4, ptValue, 0, 10, 20, 3, 1), psReferenceProduct, {kValueGreen}, {}},
        {"value too wide: product",
         Element(4, ptValue, 0, 10, 6, 3, 1),
         psProduct,
         {kOverflowRed},
         QRect(16, 616, 48, 24)},
        {"value too wide: reference product",
         Element(4, ptValue, 0, 10, 6, 3, 1),
         psReferenceProduct,
         {kValueGreen},
         QRect(16, 616, 48, 24)},
        {"value too low: product",
         Element(4, ptValue, 0, 10, 20, 1, 1),
         psProduct,
         {kOverflowRed},
         QRect(16, 632, 160, 8)},
        {"left of the printable width", Element(4, ptValue, -1, 10, 20, 3, 1), psProduct, {kOverflowRed}, {}},
        {"right of the printable width",
         Element(4, ptValue, 40, 10, 15, 3, 1),
         psProduct,
         {kOverflowRed},
         {}},
        {"above the picture",
         Element(4, ptValue, 0, 85, 20, 6, 1),
         psProduct,
         {kOverflowRed},
         QRect(16, 0, 160, 8)},
        {"below the picture",
         Element(4, ptValue, 0, -2, 20, 3, 1),
         psProduct,
         {kOverflowRed},
         QRect(16, 712, 160, 8)},
        {"wholly off the picture", Element(4, ptValue, 60, 100, 20, 3, 1), psProduct, {}, {}},
        {"text", TextElement(0, 10, 20, 3, 1, Line(0, "Цена")), psProduct, {kBlack}, QRect(16, 616, 160, 24)},
        {"empty text", TextElement(0, 10, 20, 3, 1, scalefiles::EmptyScaleText()), psProduct, {}, {}},
        {"text without bytes", TextElement(0, 10, 20, 3, 1, std::string()), psProduct, {}, {}},
        {"text that is not a ScaleText", TextElement(0, 10, 20, 3, 1, "\x01\x09zz"), psProduct, {}, {}},
        {"horizontal line",
         Element(28, ptLine, 0, 10, 54, 0, 3),
         psProduct,
         {kBlack},
         QRect(16, 638, 432, 3)},
        {"line at Y 0", Element(28, ptLine, 0, 0, 54, 0, 3), psProduct, {kBlack}, QRect(16, 718, 432, 2)},
        {"line of width 0", Element(28, ptLine, 0, 10, 54, 0, 0), psProduct, {}, {}},
        {"vertical line", Element(29, ptLine, 10, 0, 0, 20, 2), psProduct, {kBlack}, QRect(96, 560, 2, 160)},
        {"frame", Element(30, ptLine, 0, 0, 54, 10, 2), psProduct, {kBlack}, QRect(17, 641, 430, 78)},
        {"frame narrower than twice its width",
         Element(30, ptLine, 10, 0, 1, 10, 10),
         psProduct,
         {kBlack},
         QRect(96, 640, 8, 80)},
        {"bar code without format", Element(15, ptBarcode, 1, 1, 26, 12, 0), psProduct, {}, {}},
        {"bar code of placeholders",
         Element(15, ptBarcode, 1, 1, 26, 12, 1),
         psPlaceholders,
         {kBlack, kPlaceholderBlue},
         QRect(24, 616, 208, 96)},
        {"bar code of a product",
         Element(15, ptBarcode, 1, 1, 26, 12, 1),
         psProduct,
         {kBlack, kValueGreen},
         QRect(24, 616, 208, 96)},
        {"bar code past the right edge",
         Element(15, ptBarcode, 40, 1, 26, 12, 1),
         psProduct,
         {kBlack, kValueGreen, kOverflowRed},
         QRect(336, 616, 128, 96)},
        {"logo", Element(16, ptLogo, 1, 1, 0, 0, 1), psProduct, {kBlack}, QRect(34, 658, 20, 20)},
        {"logo without picture", Element(16, ptLogo, 1, 1, 0, 0, 3), psProduct, {}, {}},
        {"logo 0", Element(16, ptLogo, 1, 1, 0, 0, 0), psProduct, {}, {}},
        {"mark without picture: the code only",
         Element(17, ptCertificationMark, 1, 1, 9, 10, 0),
         psProduct,
         {kValueGreen},
         QRect(44, 696, 32, 16)},
        {"mark code of the placeholders",
         Element(17, ptCertificationMark, 1, 1, 9, 10, 0),
         psPlaceholders,
         {kPlaceholderBlue},
         QRect(44, 696, 32, 16)},
        {"unknown parameter type", Element(4, 9, 0, 10, 20, 3, 1), psProduct, {}, {}},
    };
    for (const Case &c : cases) {
        LabelDocument doc = OneElement(c.element, c.source);
        doc.product = Product();
        doc.logos.emplace(1, logo);
        const QImage main = DrawMain(doc);
        EXPECT_EQ(InkColours(main), c.colours) << c.name;
        if (!c.within.isNull()) {
            EXPECT_TRUE(c.within.contains(Ink(main)))
                << c.name << ": ink at " << Ink(main).x() << "," << Ink(main).y() << " " << Ink(main).width()
                << "x" << Ink(main).height();
        }
        EXPECT_EQ(Colours(RenderLabelPictures(doc, Resources(), Options()).totals), (std::map<QRgb, int>{}))
            << c.name << ": the totals picture stays empty";
    }
}

TEST(Renderer, EveryFontDrawsInItsCell) {
    for (const ScaleFont &font : kScaleFonts) {
        const QImage main = DrawMain(OneElement(TextElement(0, 0, 54, 10, font.number, Line(0, "ЖЖЖ"))));
        const QRect ink = Ink(main);
        EXPECT_GT(ink.width(), 2 * font.cellWidth) << font.picture;
        EXPECT_LE(ink.right(), 16 + 3 * font.cellWidth - 1) << font.picture;
        EXPECT_GE(ink.top(), 640) << font.picture;
        EXPECT_LE(ink.bottom(), 640 + font.builtInHeight - 1) << font.picture;
        EXPECT_EQ(InkColours(main), std::set<QRgb>{kBlack}) << font.picture;
    }
    // Any other font number draws as font 1.
    EXPECT_EQ(DrawMain(OneElement(TextElement(0, 0, 54, 10, 0, Line(0, "Ж")))),
              DrawMain(OneElement(TextElement(0, 0, 54, 10, 1, Line(0, "Ж")))));
    EXPECT_EQ(DrawMain(OneElement(TextElement(0, 0, 54, 10, 1, Line(77, "Ж")))),
              DrawMain(OneElement(TextElement(0, 0, 54, 10, 1, Line(0, "Ж")))));
}

class Cells : public ::testing::Test {
protected:
    QImage Draw(const std::string &text, TextCell cell, QRgb *colour = nullptr) {
        QImage picture = CreateFilledBitmap(kPictureHeight, kPictureWidth, kWhite);
        const QRgb c = DrawTextCell(picture, Resources(), text, cell);
        if (colour)
            *colour = c;
        return picture;
    }
    TextCell Cell(int width, int height, int64_t font = 1) {
        TextCell c;
        c.x = 100;
        c.y = 100;
        c.width = width;
        c.height = height;
        c.defaultFont = font;
        c.colour = kValueGreen;
        return c;
    }
    // The rows of the cell that hold ink.
    std::set<int> InkRows(const QImage &picture) {
        std::set<int> rows;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != kWhite)
                    rows.insert(y - 100);
        return rows;
    }
};

TEST_F(Cells, LinesThatDoNotFit) {
    QRgb colour = 0;
    // Two lines of font 1 (16 dots) in 24 rows: the second is drawn cut, and the text turns red.
    QImage p = Draw(Lines(1, "ЖЖ", 1, "ЖЖ"), Cell(100, 24), &colour);
    EXPECT_EQ(colour, kOverflowRed);
    EXPECT_LE(*InkRows(p).rbegin(), 23);
    EXPECT_GE(*InkRows(p).rbegin(), 16);
    // Font 0 in every line takes the default font: both lines in font 4 (20 dots), the second cut.
    p = Draw(Lines(0, "ЖЖ", 0, "ЖЖ"), Cell(100, 24, 4), &colour);
    EXPECT_EQ(colour, kOverflowRed);
    EXPECT_EQ(p, Draw(Lines(4, "ЖЖ", 4, "ЖЖ"), Cell(100, 24, 1)));
    EXPECT_GE(*InkRows(p).rbegin(), 20);
    // Without the check the second line is dropped and nothing turns red; a later, lower font may still
    // fit at the same row.
    TextCell unchecked = Cell(100, 24);
    unchecked.checkLines = false;
    p = Draw(Lines(5, "ЖЖ", 1, "ЖЖ"), unchecked, &colour); // 24 rows of font 5, then font 1 does not fit
    EXPECT_EQ(colour, kValueGreen);
    const std::string three = *scalefiles::EncodeScaleText({{1, "A"}, {3, "B"}, {1, "C"}});
    p = Draw(three, unchecked, &colour); // 16 rows, then 22 do not fit, then 16 + 16 do not either
    EXPECT_LE(*InkRows(p).rbegin(), 15);
    unchecked.height = 32;
    p = Draw(three, unchecked, &colour); // "B" is dropped, "C" fits on rows 16..31
    EXPECT_GE(*InkRows(p).rbegin(), 20);
    EXPECT_EQ(colour, kValueGreen);
}

TEST_F(Cells, WideLinesAreCutOrWidened) {
    QRgb colour = 0;
    // 10 characters of font 1 in 48 dots: the first 6, in red.
    QImage p = Draw(Line(0, "ЖЖЖЖЖЖЖЖЖЖ"), Cell(48, 16), &colour);
    EXPECT_EQ(colour, kOverflowRed);
    EXPECT_GE(Ink(p).left(), 100);
    EXPECT_LE(Ink(p).left(), 102);
    EXPECT_LE(Ink(p).right(), 147);
    EXPECT_GE(Ink(p).right(), 140);
    TextCell unchecked = Cell(48, 16);
    unchecked.checkWidth = false;
    Draw(Line(0, "ЖЖЖЖЖЖЖЖЖЖ"), unchecked, &colour);
    EXPECT_EQ(colour, kValueGreen);
    // Right and centred: the cut line fills the cell from its left edge too.
    TextCell right = Cell(48, 16);
    right.alignment = taRight;
    EXPECT_EQ(Draw(Line(0, "ЖЖЖЖЖЖЖЖЖЖ"), right), p);
    right.alignment = taCentre;
    EXPECT_EQ(Draw(Line(0, "ЖЖЖЖЖЖЖЖЖЖ"), right), p);
    // Widened, the line is laid whole but shows only inside the cell; centred it starts at the left.
    TextCell widened = Cell(32, 16);
    widened.widen = true;
    widened.alignment = taCentre;
    p = Draw(Line(0, "ЖЖЖЖЖЖ"), widened, &colour);
    EXPECT_EQ(colour, kOverflowRed);
    EXPECT_LE(Ink(p).right(), 131);
    // A right-aligned short line ends at the cell's right edge; centred it sits in the middle.
    right.alignment = taRight;
    EXPECT_LE(Ink(Draw(Line(0, "Ж"), right)).right(), 147);
    EXPECT_GE(Ink(Draw(Line(0, "Ж"), right)).left(), 140);
    right.alignment = taCentre;
    EXPECT_GE(Ink(Draw(Line(0, "Ж"), right)).left(), 120);
    // Any other alignment draws nothing.
    right.alignment = 4000;
    EXPECT_TRUE(Ink(Draw(Line(0, "Ж"), right)).isNull());
}

TEST_F(Cells, GlyphsNeverRunPastTheCell) {
    // Glyph spacing lays the digits past a narrow cell: what lies past it is not drawn.
    TextCell digits = Cell(30, 20, 4);
    digits.glyphSpacing = 2;
    digits.widen = true;
    const QImage p = Draw(Line(4, "888888"), digits);
    EXPECT_TRUE(QRect(100, 100, 30, 20).contains(Ink(p)));
    // A cell of no width or a negative height draws nothing (and turns red when checked).
    QRgb colour = 0;
    EXPECT_TRUE(Ink(Draw(Line(0, "Ж"), Cell(0, 16), &colour)).isNull());
    EXPECT_EQ(colour, kOverflowRed);
    EXPECT_TRUE(Ink(Draw(Line(0, "Ж"), Cell(40, -16))).isNull());
}

TEST_F(Cells, StandardModeReadsEveryFontByteAsZero) {
    TextCell cell = Cell(200, 60, 1);
    const QImage own = Draw(Line(10, "Ж"), cell);
    cell.zeroFonts = true;
    const QImage zeroed = Draw(Line(10, "Ж"), cell);
    EXPECT_EQ(zeroed, Draw(Line(1, "Ж"), Cell(200, 60, 1)));
    EXPECT_NE(own, zeroed);
}

TEST(Renderer, FramesAndLines) {
    // A frame of width 5 and 1 mm height: 2 x 5 > 8, so two outlines (2.5 rounds to 2).
    const QImage p = DrawMain(OneElement(Element(30, ptLine, 0, 0, 10, 1, 5)));
    const QRect ink = Ink(p);
    EXPECT_EQ(ink, QRect(17, 713, 78, 6)); // outline 1: x + 1 .. x + w - 2, y + 1 .. y + h - 2
    EXPECT_EQ(p.pixel(18, 714), kBlack);   // outline 2
    EXPECT_EQ(p.pixel(19, 715), kWhite);   // inside it
    EXPECT_EQ(Colours(p)[kBlack], 2 * (78 + 6) - 4 + 2 * (76 + 4) - 4);
    // Width 3 fits twice into 8 rows: three outlines.
    const QImage three = DrawMain(OneElement(Element(30, ptLine, 0, 0, 10, 1, 3)));
    EXPECT_EQ(three.pixel(19, 715), kBlack);
    // A frame narrower than twice its width keeps its outlines inside the element.
    const QImage narrow = DrawMain(OneElement(Element(30, ptLine, 10, 0, 1, 10, 10)));
    EXPECT_TRUE(QRect(96, 640, 8, 80).contains(Ink(narrow)));
    EXPECT_EQ(narrow.pixel(99, 700), kBlack);
}

// A picture inside a larger block of memory whose margins hold a colour no drawing uses, so that a
// dot written outside the picture shows.
class GuardedPicture {
public:
    static constexpr int kPad = 64;
    static constexpr QRgb kGuard = 0xFF123456;
    GuardedPicture(int width, int height)
        : width_(width), height_(height), stride_(width + 2 * kPad),
          memory_(size_t(stride_) * size_t(height + 2 * kPad), kGuard),
          picture_(reinterpret_cast<uchar *>(memory_.data() + kPad * stride_ + kPad), width, height,
                   stride_ * 4, QImage::Format_RGB32) {
        picture_.fill(kWhite);
    }
    QImage &picture() { return picture_; }
    bool MarginsUntouched() const {
        for (int y = 0; y < height_ + 2 * kPad; ++y)
            for (int x = 0; x < stride_; ++x) {
                const bool inside = y >= kPad && y < kPad + height_ && x >= kPad && x < kPad + width_;
                if (!inside && memory_[size_t(y) * size_t(stride_) + size_t(x)] != kGuard)
                    return false;
            }
        return true;
    }

private:
    int width_, height_, stride_;
    std::vector<QRgb> memory_;
    QImage picture_;
};

TEST(Renderer, NothingIsWrittenOutsideThePicture) {
    const int64_t far = 1000000;
    LabelDocument doc;
    doc.format.sizeId = 3;
    doc.source = psProduct;
    doc.product = Product();
    doc.product.nameScale = Lines(10, std::string(200, 'W'), 10, std::string(200, 'W'));
    QImage mark(kMarkWidthDots, kMarkHeightDots, QImage::Format_RGB32);
    mark.fill(kBlack);
    doc.marks.emplace(kMarkBlack, mark);
    QImage logo(kLogoWidthDots, kLogoHeightDots, QImage::Format_RGB32);
    logo.fill(kBlack);
    doc.logos.emplace(1, logo);
    const LabelElement elements[] = {
        Element(28, ptLine, 0, 0, 54, 0, 10), // a thick line at Y 0, below the picture
        Element(28, ptLine, -5, -5, 70, 0, 10),
        Element(29, ptLine, 55, 80, 0, 30, 10),         // vertical, off the right edge
        Element(29, ptLine, -10, 0, 0, 100, INT64_MAX), // the widest line there is
        Element(30, ptLine, -3, -3, 70, 100, 3),        // a frame round the whole picture
        Element(30, ptLine, 50, 5, 1, 2, 255),          // narrower than twice its width
        Element(30, ptLine, far, far, far, far, far),
        Element(30, ptLine, -far, -far, far, far, 2),
        Element(1, ptValue, 40, 80, 54, 20, 10), // the long name past the right and the top
        Element(1, ptValue, -4, -4, 54, 20, 10),
        Element(4, ptValue, 60, 0, 20, 3, 9),
        Element(4, ptValue, far, -far, far, far, 1),
        Element(15, ptBarcode, 45, -2, 26, 110, 1), // taller than the stripes, past the right edge
        Element(15, ptBarcode, -5, 85, 26, 12, 1),
        Element(16, ptLogo, 50, 88, 0, 0, 1),
        Element(16, ptLogo, -3, -3, 0, 0, 1),
        Element(17, ptCertificationMark, 52, 85, 9, 10, kMarkBlack),
        Element(17, ptCertificationMark, -2, -2, 9, 10, kMarkBlack),
    };
    for (const LabelElement &e : elements)
        doc.format.elements.push_back(e);
    for (LabelElement &e : doc.format.elements)
        e.side = lsMain;
    for (const QSize size : {QSize(kPictureWidth, kPictureHeight), QSize(100, 50), QSize(1, 1)}) {
        GuardedPicture guarded(size.width(), size.height());
        DrawLabelSide(guarded.picture(), doc, lsMain, Resources(), Options());
        EXPECT_TRUE(guarded.MarginsUntouched()) << size.width() << "x" << size.height();
        HighlightPreviewElement(guarded.picture(), 30, -3, 3, hmMark, 100, 70, -3);
        HighlightPreviewElement(guarded.picture(), 30, -3, 3, hmUnmark, 100, 70, -3);
        EXPECT_TRUE(guarded.MarginsUntouched()) << size.width() << "x" << size.height();
    }
}

TEST(Renderer, SidesFollowTheFieldsSide) {
    LabelDocument doc;
    doc.format.sizeId = 7;
    // 40 elements: the 33rd and later ones on the main side still go to the main picture, and a
    // totals field listed early goes to the totals picture.
    for (int i = 0; i < 40; ++i)
        doc.format.elements.push_back(Element(28, ptLine, 0, 10 + i, 54, 0, 1));
    doc.format.elements[35].side = lsMain;
    doc.format.elements[2].side = lsTotals;
    const LabelPictures pictures = RenderLabelPictures(doc, Resources(), Options());
    EXPECT_EQ(pictures.main.pixel(16, 720 - 8 * (10 + 35)), kBlack);
    EXPECT_EQ(pictures.totals.pixel(16, 720 - 8 * (10 + 35)), kWhite);
    EXPECT_EQ(pictures.totals.pixel(16, 720 - 8 * (10 + 2)), kBlack);
    EXPECT_EQ(pictures.main.pixel(16, 720 - 8 * (10 + 2)), kWhite);
    EXPECT_EQ(Colours(pictures.main)[kBlack], 39 * 432);
}

TEST(Renderer, BackingAboveTheLabel) {
    for (const auto &[size, top] :
         std::vector<std::pair<int64_t, int>>{{1, 480}, {7, 0}, {0, 720}, {4, 240}}) {
        LabelDocument doc;
        doc.format.sizeId = size;
        const LabelPictures p = RenderLabelPictures(doc, Resources(), Options());
        EXPECT_EQ(Colours(p.main)[kSilver], top * kPictureWidth) << size;
        EXPECT_EQ(Colours(p.totals), Colours(p.main)) << size;
    }
}

// Drawing again into the same pictures keeps their memory and leaves nothing of the drawing before; a
// copy somebody still holds is never drawn over, and a picture of another size or format is replaced.
TEST(Renderer, DrawingAgainKeepsThePicturesButNotTheirContents) {
    LabelDocument full;
    full.format.sizeId = 7;
    for (int i = 0; i < 10; ++i)
        full.format.elements.push_back(Element(28, ptLine, 0, 10 + i, 54, 0, 1));
    LabelDocument shortLabel; // no elements, silver above a 1 label
    shortLabel.format.sizeId = 1;
    const LabelPictures fullAlone = RenderLabelPictures(full, Resources(), Options());
    const LabelPictures shortAlone = RenderLabelPictures(shortLabel, Resources(), Options());

    LabelPictures kept = RenderLabelPictures(full, Resources(), Options());
    const uchar *mainBits = kept.main.constBits();
    const uchar *totalsBits = kept.totals.constBits();
    RenderLabelPictures(kept, shortLabel, Resources(), Options());
    EXPECT_EQ(kept.main.constBits(), mainBits);
    EXPECT_EQ(kept.totals.constBits(), totalsBits);
    EXPECT_EQ(kept.main, shortAlone.main);
    EXPECT_EQ(kept.totals, shortAlone.totals);

    const QImage held = kept.main; // shown somewhere, say
    RenderLabelPictures(kept, full, Resources(), Options());
    EXPECT_EQ(held, shortAlone.main);
    EXPECT_EQ(kept.main, fullAlone.main);

    LabelPictures other{QImage(10, 10, QImage::Format_Indexed8), QImage()};
    RenderLabelPictures(other, full, Resources(), Options());
    EXPECT_EQ(other.main, fullAlone.main);
    EXPECT_EQ(other.totals, fullAlone.totals);
}

// The elements are counted on the file bar of the progress given; an empty format starts the bar at
// 1, never at a maximum of 0 (a busy bar). Stopping is the caller's.
TEST(Renderer, ProgressAfterEachElement) {
    for (const int elements : {5, 0}) {
        LabelDocument doc;
        doc.format.elements.resize(size_t(elements));
        testsupport::RecordingProgress progress;
        RenderLabelPictures(doc, Resources(), Options(), &progress);
        EXPECT_EQ(progress.starts,
                  (std::vector<std::string>{"file " + std::to_string(std::max(1, elements)) + " "}));
        EXPECT_EQ(progress.file.steps, elements);
        EXPECT_EQ(progress.total.starts, 0);
        EXPECT_EQ(progress.stops, 0);
    }
}

TEST(Renderer, HighlightMarksAndUnmarks) {
    LabelDocument doc;
    doc.format.sizeId = 1; // rows 0..479 silver
    doc.format.elements.push_back(Element(4, ptValue, 0, 28, 10, 4, 1));
    doc.source = psPlaceholders;
    doc.format.elements[0].shortName = "PLU";
    QImage p = RenderLabelPictures(doc, Resources(), Options()).main;
    const QImage before = p;
    // Field 4 at X 0, Y 28, l 10, h 4: rows 464..495, columns 16..95, across the label's top row 480.
    HighlightPreviewElement(p, 4, 0, 1, hmMark, 4, 10, 28);
    EXPECT_EQ(p.pixel(90, 470), kHighlightYellow);                              // was silver
    EXPECT_EQ(p.pixel(90, 490), kHighlightYellow);                              // was white
    EXPECT_EQ(Colours(p)[kPlaceholderBlue], Colours(before)[kPlaceholderBlue]); // the text stays
    EXPECT_EQ(p.pixel(96, 490), kWhite);
    HighlightPreviewElement(p, 4, 0, 1, hmUnmark, 4, 10, 28);
    EXPECT_EQ(p, before);
    QImage empty;
    HighlightPreviewElement(empty, 4, 0, 1, hmMark, 4, 10, 28);
    EXPECT_TRUE(empty.isNull());
}

TEST(Renderer, AnyPictureFormatGetsTheSameDots) {
    LabelDocument doc;
    doc.format.sizeId = 2;
    doc.source = psPlaceholders;
    doc.format.elements.push_back(Element(15, ptBarcode, 1, 1, 26, 12, 1));
    doc.format.elements.push_back(Element(28, ptLine, 0, 13, 54, 0, 2));
    const QImage direct = RenderLabelPictures(doc, Resources(), Options()).main;
    // Any picture format is drawn on as RGB32.
    QImage indexed =
        CreateFilledBitmap(kPictureHeight, kPictureWidth, kWhite).convertToFormat(QImage::Format_Indexed8);
    DrawLabelSide(indexed, doc, lsMain, Resources(), Options());
    EXPECT_EQ(indexed, direct);
}

} // namespace
