// The label renderer: draws a label document the way the scale prints it, in printer dots (8 to the
// millimetre), with the scale's bitmap fonts, line widths, bar stripes, logos and certification mark.
// The preview, the label editor and any later output draw through this one path; it knows no widget.
//
// Pictures are 32-bit QImages (RGB32); the label picture is 464 x 720 dots, row 0 at the top. Dark
// dots of text, stripes, logos and marks are laid onto the picture with AND: a white dot of the source
// leaves the picture unchanged, a dark one prints (a coloured text prints in its colour). Every drawing
// step is clipped: nothing is read or written outside the picture, a glyph never runs past its text
// cell, and a stripe, logo or mark picture is read only inside itself, whatever an element's place or
// size.
//
// Colours: white, silver (the backing above a short label), black text and lines, blue placeholders,
// green product values, red for a text that leaves the printable area or does not fit its element,
// and yellow for the element the label editor marks.
//
// Threads: a LabelResources is read-only once made and may be shared; everything else runs on the
// caller's thread with its own pictures.
#pragma once

#include "elementValues.h"
#include "labelModel.h"

#include "core/unitProgress.h"

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace labels {

inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kSilver = 0xFFC0C0C0;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kPlaceholderBlue = 0xFF0000FF;
inline constexpr QRgb kValueGreen = 0xFF008000;
inline constexpr QRgb kOverflowRed = 0xFFFF0000;
inline constexpr QRgb kHighlightYellow = 0xFFFFFF00;

// The scale's ten fonts and the bar-stripe picture, prepared once for drawing (each dot as ink or
// paper: a dot is ink when it is dark, luminance below 128).
class LabelResources {
public:
    // Fonts 1..10 in order (a null strip leaves its font without glyphs) and the stripes (208 x 800).
    LabelResources(const std::array<QImage, kScaleFontCount> &fontStrips, const QImage &barStripes);
    LabelResources() = default;

    // One font: its glyph cell width, its height (the strip's) and the strip's ink.
    struct Font {
        int cellWidth = 8;
        int width = 0, height = 0;
        std::vector<uint8_t> ink; // width x height, 1 = dark
        bool Ink(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)] != 0; }
    };
    // The font of a number; any other number is font 1.
    const Font &FontOf(int64_t number) const;
    const QImage &Stripes() const { return stripes_; } // RGB32

private:
    std::array<Font, kScaleFontCount> fonts_;
    QImage stripes_;
};

// A picture of that size filled with the colour (CreateFilledBitmap); a side of 0 gives a null picture.
QImage CreateFilledBitmap(int height, int width, QRgb colour);

// One text cell (DrawTextCell): the lines of a ScaleText drawn from the cell's top row down. A line
// whose font byte is 0 is drawn in the default font. A line that does not fit under the lines before
// it is dropped, except that with checkLines the first such line is drawn cut at the cell's bottom. A
// line wider than the cell is cut to the cell, or with widen drawn whole and cut where the cell ends.
// The text turns red when the cell leaves the printable area or the picture's rows, or when a checked
// line did not fit (checkLines) or a checked line was too wide (checkWidth).
struct TextCell {
    int x = 0, y = 0, width = 0, height = 0;
    int glyphSpacing = 0; // dots between two glyph cells
    bool widen = false;
    bool checkLines = true;
    bool checkWidth = true;
    QRgb colour = kBlack;
    int alignment = taLeft; // a TextAlignment; any other value draws no line
    int64_t defaultFont = 1;
    bool zeroFonts = false; // working mode 2000: every font byte reads 0
};
// Draws the cell onto the picture; returns the colour the text was drawn in.
QRgb DrawTextCell(QImage &picture, const LabelResources &resources, const std::string &scaleText,
                  const TextCell &cell);

struct RenderOptions {
    ValueContext values;
    int workMode = 3000;                 // 2000: the font bytes of every text read 0
    std::string sampleCertCode = "АЯ45"; // the certification code among the placeholders
};

// The main and the totals picture of a label.
struct LabelPictures {
    QImage main, totals;
};

// Both pictures of a document, fresh (464 x 720, white, silver above the label), its elements drawn in
// order, each onto the picture of its field's side. `progress` (may be null) counts the elements on
// its file bar: started at their number (at least 1, so that an empty format never looks busy), one
// step after each; the caller stops it with the rest of its work.
LabelPictures RenderLabelPictures(const LabelDocument &document, const LabelResources &resources,
                                  const RenderOptions &options, core::Progress *progress = nullptr);
// The same into the given pictures, keeping their memory when they are label pictures that nobody
// else shares (as a preview that draws again and again does); any other picture is replaced.
void RenderLabelPictures(LabelPictures &pictures, const LabelDocument &document,
                         const LabelResources &resources, const RenderOptions &options,
                         core::Progress *progress = nullptr);

// One side of a document onto an existing picture (any size; it is turned into RGB32 when it is not
// a 32-bit picture): the backing above the label, then the side's elements.
void DrawLabelSide(QImage &picture, const LabelDocument &document, LabelSide side,
                   const LabelResources &resources, const RenderOptions &options);

// HighlightPreviewElement on a picture drawn before: mode 1000 turns every white or silver dot of the
// element's rectangle yellow; any other mode turns its yellow dots back, silver above the label's top
// row and white on the label. Only the part of the rectangle inside the picture is touched.
enum HighlightMode { hmMark = 1000, hmUnmark = 2000 };
void HighlightPreviewElement(QImage &picture, int64_t fieldNumber, int64_t x, int64_t sizeId, int mode,
                             int64_t h, int64_t l, int64_t y);

} // namespace labels
