/*
 * Turns a LabelDocument into dot pictures. Each placed element is dispatched by its field's
 * parameter type and drawn as clipped black runs, ANDed pictures or text cells. Text takes two
 * passes: LayTextLine places glyphs line by line while tracking width and row overflow, then
 * DrawCell picks the colour from the result and PaintGlyphs ANDs the ink in that colour. A Dots
 * view is built over a picture only after EnsureRgb32 or WhitePicture has made it 32-bit, because
 * it writes QRgb values directly. LabelResources thresholds the font strips once, so drawing never
 * converts a font.
 */
#include "labelRenderer.h"

#include "scalefiles/scaletext.h"

#include <algorithm>

namespace labels {

namespace {

// --- Dots ------------------------------------------------------------------------------------------

// Direct access to a 32-bit picture's dots; every write is clipped by its caller.
class Dots {
public:
    // Keeps the picture's raw bits, so the picture must not be reassigned or converted while this
    // view is in use. The stride is counted in whole dots: bytesPerLine divided by 4 bytes per
    // QRgb.
    explicit Dots(QImage &picture)
        : bits_(picture.bits()), stride_(picture.bytesPerLine() / 4), width_(picture.width()),
          height_(picture.height()) {}
    int width() const { return width_; }
    int height() const { return height_; }
    QRgb *Row(int y) const { return reinterpret_cast<QRgb *>(bits_) + ptrdiff_t(y) * stride_; }

private:
    uchar *bits_;
    ptrdiff_t stride_;
    int width_, height_;
};

// A rectangle clipped to the picture: columns x0 .. x1 - 1, rows y0 .. y1 - 1 (empty when x0 >= x1 or
// y0 >= y1). Works on 64-bit ends so that no sum of a far-off element overflows.
struct Span {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
// A negative size counts as 0, and both ends are clamped the same way, so x1 never falls below x0.
// Example: x = -5, w = 10 on a 464-wide picture gives columns 0..4; x = 500 gives x0 = x1 = 464,
// which is empty.
Span Clip(int64_t x, int64_t y, int64_t w, int64_t h, int width, int height) {
    const auto clamp = [](int64_t v, int hi) { return int(std::clamp<int64_t>(v, 0, hi)); };
    return {clamp(x, width), clamp(y, height), clamp(x + std::max<int64_t>(w, 0), width),
            clamp(y + std::max<int64_t>(h, 0), height)};
}

// Takes a span that Clip has already produced; an empty span writes nothing.
void Fill(Dots &dots, Span s, QRgb colour) {
    for (int y = s.y0; y < s.y1; ++y)
        std::fill(dots.Row(y) + s.x0, dots.Row(y) + s.x1, colour);
}

// ANDs the source picture's rectangle (sx, sy, w, h) onto the picture at (x, y). Dots outside the
// source leave the picture unchanged.
void AndPicture(Dots &dots, int64_t x, int64_t y, const QImage &source, int64_t sx, int64_t sy, int64_t w,
                int64_t h) {
    if (source.isNull())
        return;
    // Keep the part of the rectangle that lies inside the source, then inside the picture.
    const Span inSource = Clip(sx, sy, w, h, source.width(), source.height());
    if (inSource.Empty())
        return;
    const int64_t dx = x - sx, dy = y - sy; // source dot (u, v) lands on (u + dx, v + dy)
    // Example: y = 300, sy = 640 gives dy = -340, so source row 640 lands on picture row 300. The
    // loop maps each target row back to its source row with row - dy.
    const Span target = Clip(inSource.x0 + dx, inSource.y0 + dy, inSource.x1 - inSource.x0,
                             inSource.y1 - inSource.y0, dots.width(), dots.height());
    for (int row = target.y0; row < target.y1; ++row) {
        // Source rows are read as QRgb, so the source must be a 32-bit picture; the stripes are
        // converted to RGB32 for this reason.
        const QRgb *from = reinterpret_cast<const QRgb *>(source.constScanLine(int(row - dy)));
        QRgb *to = dots.Row(row);
        for (int col = target.x0; col < target.x1; ++col)
            to[col] &= from[col - dx];
    }
}

void BlackRun(Dots &dots, int64_t x, int64_t y, int64_t w, int64_t h) {
    Fill(dots, Clip(x, y, w, h, dots.width(), dots.height()), kBlack);
}

// --- Text cells ------------------------------------------------------------------------------------

struct PlacedGlyph {
    // Points into the LabelResources' font array, so a glyph list must not outlive the resources
    // it was laid with.
    const LabelResources::Font *font;
    uint8_t code;
    // Column and row are offsets from the cell's top-left dot, not picture coordinates.
    int64_t column, row; // in the cell
};

// DrawTextLine: lays one line into the cell. Returns false when the alignment draws nothing.
struct CellState {
    // Starts at the cell's width. With widen, later lines are aligned inside the widened width.
    int64_t width;    // grows when a line widens the cell
    int64_t row = 0;  // the running row
    bool lines, fits; // cleared when a line runs past the bottom / the width
};

// Appends the glyphs of one line and advances the running row by the font height. No dots are
// touched here, so the colour can be decided once all lines are known.
void LayTextLine(const TextCell &cell, CellState &state, const std::string &text,
                 const LabelResources::Font &font, std::vector<PlacedGlyph> &glyphs) {
    const int64_t cw = font.cellWidth, gh = font.height;
    // Example: cell height 20, font height 16. The first line fits and the row becomes 16. The
    // second needs 32 > 20, so with lines set it is drawn cut and lines clears. A third line is
    // dropped.
    if (state.row + gh > cell.height) {
        if (!state.lines)
            return;
        state.lines = false; // drawn, cut at the cell's bottom
    }
    int64_t chars = int64_t(text.size());
    // Example: width 32, cw 8 gives fit 4. A 5-byte line either widens the width to 40 or is cut
    // to 4 glyphs; in both cases fits clears.
    const int64_t fit = state.width / cw;
    if (chars > fit) {
        if (cell.widen)
            state.width += cw * (chars - fit);
        else
            chars = std::max<int64_t>(fit, 0);
        state.fits = false;
    }
    int64_t column = 0;
    switch (cell.alignment) {
    case taLeft:
        break;
    case taRight:
        // Example: width 40, cw 8, 3 glyphs: right alignment starts at column 16 and centring at
        // column 8. The offset counts cw per glyph only.
        column = state.width - cw * chars;
        break;
    case taCentre:
        column = (state.width - cw * chars) / 2;
        break;
    default:
        // An unknown alignment returns before the row advances, so every line of the cell is
        // dropped.
        return;
    }
    for (int64_t i = 0; i < chars; ++i) {
        // Each byte is a glyph code 0..255 into the strip; the uint8_t cast keeps bytes above 127
        // from becoming negative.
        glyphs.push_back({&font, uint8_t(text[size_t(i)]), column, state.row});
        column += cw + cell.glyphSpacing;
    }
    // The row advances even for a line drawn cut at the bottom.
    state.row += gh;
}

// ANDs the ink of the placed glyphs in the colour onto the picture, inside the cell's first `width`
// columns and `height` rows, and inside the picture.
void PaintGlyphs(Dots &dots, const TextCell &cell, const std::vector<PlacedGlyph> &glyphs, QRgb colour) {
    // Clipping to cell.width rather than the widened width is what cuts a widened line where the
    // cell ends.
    const Span area = Clip(cell.x, cell.y, cell.width, cell.height, dots.width(), dots.height());
    if (area.Empty())
        return;
    for (const PlacedGlyph &g : glyphs) {
        const LabelResources::Font &font = *g.font;
        // Example: cw 8, code 65 starts at strip column 520.
        const int64_t glyphLeft = int64_t(g.code) * font.cellWidth; // in the strip
        // The glyph cell, within the strip, placed on the picture.
        const int64_t x = cell.x + g.column, y = cell.y + g.row;
        // A glyph past the strip's right end gets 0 columns. For example, an 800-wide strip with
        // cw 8 and code 200 starts at 1600 and draws nothing; a null strip (width 0) never draws.
        const int64_t stripW = std::clamp<int64_t>(font.width - glyphLeft, 0, font.cellWidth);
        const int x0 = int(std::max<int64_t>(x, area.x0)), x1 = int(std::min<int64_t>(x + stripW, area.x1));
        const int y0 = int(std::max<int64_t>(y, area.y0)),
                  y1 = int(std::min<int64_t>(y + font.height, area.y1));
        for (int row = y0; row < y1; ++row) {
            // The ink row is picture row minus glyph top, so it stays within the font's height
            // thanks to y1.
            const uint8_t *ink = font.ink.data() + size_t(row - y) * size_t(font.width) + size_t(glyphLeft);
            QRgb *to = dots.Row(row);
            for (int col = x0; col < x1; ++col)
                if (ink[col - x])
                    to[col] &= colour;
        }
    }
}

QRgb DrawCell(Dots &dots, const LabelResources &resources, const std::string &scaleText,
              const TextCell &cell) {
    // lines and fits start as the check flags. With checkLines off, a line past the bottom is
    // dropped outright rather than drawn cut.
    CellState state{cell.width, 0, cell.checkLines, cell.checkWidth};
    std::vector<PlacedGlyph> glyphs;
    // A copy that TakeScaleTextLine consumes line by line; the loop stops after a line whose more
    // flag is false.
    std::string rest = scaleText;
    bool more = true;
    while (more) {
        auto line = scalefiles::TakeScaleTextLine(rest, cell.zeroFonts);
        if (!line)
            break; // a malformed text: the lines before stay drawn
        more = line->more;
        LayTextLine(cell, state, line->text,
                    resources.FontOf(line->font == 0 ? cell.defaultFont : line->font), glyphs);
    }
    // Measured against the printable columns 16..448 and the 720 label rows, whatever the
    // picture's real size. The sums are done in 64 bits.
    const bool outside = cell.x < kPrintableLeft || int64_t(cell.x) + cell.width > kPrintableRight ||
                         cell.y < 0 || int64_t(cell.y) + cell.height > kPictureHeight;
    const bool overflow = (cell.checkWidth && !state.fits) || (cell.checkLines && !state.lines);
    // Red overrides the cell's colour for all glyphs of the cell, not just the offending line.
    const QRgb colour = outside || overflow ? kOverflowRed : cell.colour;
    PaintGlyphs(dots, cell, glyphs, colour);
    return colour;
}

// --- Elements --------------------------------------------------------------------------------------

// Keeps a value inside the int range used for dots.
int Dot(int64_t v) {
    // Keeps a coordinate far outside any picture yet small enough that adding an offset or size in
    // int cannot overflow.
    return int(std::clamp<int64_t>(v, -10000000, 10000000));
}

void DrawLine(Dots &dots, const DotRect &r, int64_t width) {
    // A zero or negative width, or a rectangle with no extent, draws nothing.
    if (width <= 0 || (r.w == 0 && r.h == 0))
        return;
    width = std::min<int64_t>(width, 10000000); // wider than any picture
    if (r.h == 0) {                             // horizontal lines on the rows y, y - 1, ..., y - width + 1
        BlackRun(dots, r.x, int64_t(r.y) - width + 1, r.w, width);
    } else if (r.w == 0) { // vertical lines on the columns x, x + 1, ..., x + width - 1
        BlackRun(dots, r.x, r.y, width, r.h);
    } else {
        // A frame of nested one-dot outlines; a frame lower than twice its width gets half as many.
        int64_t n = width;
        if (2 * width > r.h)
            n = width / 2 + ((width % 2 != 0 && (width / 2) % 2 != 0) ? 1 : 0); // halves to even
        for (int64_t i = 1; i <= n; ++i) {
            // Outline i is inset by i dots, so the outermost outline is one dot inside the
            // element: x 0, w 10 gives columns 1..8.
            const int64_t left = r.x + i, right = int64_t(r.x) + r.w - i - 1;
            const int64_t top = r.y + i, bottom = int64_t(r.y) + r.h - i - 1;
            if (left > right || top > bottom)
                break; // the outline would turn inside out and leave the element
            BlackRun(dots, left, top, right - left + 1, 1);
            BlackRun(dots, left, bottom, right - left + 1, 1);
            BlackRun(dots, left, top, 1, bottom - top + 1);
            BlackRun(dots, right, top, 1, bottom - top + 1);
        }
    }
}

class ElementPainter {
public:
    ElementPainter(const LabelDocument &document, const LabelResources &resources,
                   const RenderOptions &options)
        : doc_(document), res_(resources), opt_(options),
          valueColour_(document.source == psPlaceholders ? kPlaceholderBlue : kValueGreen),
          zeroFonts_(options.workMode == 2000) {}

    void Draw(Dots &dots, const LabelElement &e) const {
        // Unplaced elements are skipped before any geometry is computed.
        if (!e.Placed())
            return;
        const DotRect r = ElementGeometry(e.num, e.x, e.y, e.l, e.h);
        switch (e.paramType) {
        case ptCertificationMark:
            DrawMark(dots, e, r);
            break;
        case ptText:
            Text(dots, e.textScale, Cell(r, kBlack, taLeft, e.param)); // no bytes read as 00 00 0D
            break;
        case ptLine:
            DrawLine(dots, r, e.param);
            break;
        case ptBarcode:
            DrawBarcode(dots, e, r);
            break;
        case ptLogo:
            if (e.param != 0)
                DrawPicture(dots, doc_.logos, e.param, r.x, r.y);
            break;
        case ptValue:
            DrawValue(dots, e, r);
            break;
        default:
            break;
        }
    }

private:
    // checkLines, checkWidth, widen and glyphSpacing keep the TextCell defaults (on, on, off, 0)
    // unless the caller changes them.
    TextCell Cell(const DotRect &r, QRgb colour, int alignment, int64_t font) const {
        TextCell c;
        c.x = r.x;
        c.y = r.y;
        c.width = r.w;
        c.height = r.h;
        c.colour = colour;
        c.alignment = alignment;
        c.defaultFont = font;
        c.zeroFonts = zeroFonts_;
        return c;
    }
    void Text(Dots &dots, const std::string &scaleText, const TextCell &cell) const {
        DrawCell(dots, res_, scaleText, cell);
    }
    void DrawPicture(Dots &dots, const std::map<int64_t, QImage> &pictures, int64_t num, int64_t x,
                     int64_t y) const {
        auto it = pictures.find(num);
        if (it != pictures.end())
            AndPicture(dots, x, y, it->second, 0, 0, it->second.width(), it->second.height());
    }

    void DrawMark(Dots &dots, const LabelElement &e, const DotRect &r) const {
        if (e.param != 0)
            DrawPicture(dots, doc_.marks, e.param, r.x, int64_t(r.y) + r.h - kMarkHeightDots);
        // A 32 × 16 cell on the element's bottom 16 rows; 20 + 32 + 20 = 72 centres it across the
        // mark's width. It is drawn even when PARAM is 0.
        TextCell code = Cell({Dot(int64_t(r.x) + 20), Dot(int64_t(r.y) + r.h - 16), 32, 16}, valueColour_,
                             taCentre, kCertificationCodeFont);
        // A code wider than 32 dots widens the cell, so it starts at the cell's left edge and is
        // cut at the right. checkWidth stays on, so it also turns red.
        code.widen = true;
        Text(dots,
             doc_.source == psPlaceholders ? MakeScaleTextLine(opt_.sampleCertCode, 0)
                                           : ElementScaleText(e.num, doc_.product, opt_.values),
             code);
    }

    void DrawBarcode(Dots &dots, const LabelElement &e, const DotRect &r) const {
        if (e.param == 0)
            return;
        const QImage &stripes = res_.Stripes();
        // Uses the bottom r.h rows of the stripes: h = 160 reads rows 640..799. A taller element
        // gets a negative sy, which Clip confines to the picture.
        AndPicture(dots, r.x, r.y, stripes, 0, int64_t(stripes.height()) - r.h, r.w, r.h);
        std::array<std::string, 3> digits;
        if (doc_.source == psPlaceholders) {
            for (size_t i = 0; i < digits.size(); ++i)
                digits[i] = MakeScaleTextLine(kPlaceholderBarcodeDigits[i], kBarcodeDigitFont);
        } else {
            // Without a bar-code row, BuildBarcodeDigits gets a null format.
            digits = BuildBarcodeDigits(doc_.product, doc_.barcode ? &*doc_.barcode : nullptr, opt_.values);
        }
        // The digits take a 20-row strip at the element's bottom, over the stripes already laid.
        const int top = Dot(int64_t(r.y) + r.h - 20);
        // The first cell holds the lone leading digit and the other two hold the six-digit groups;
        // each is placed dx dots right of the element's left edge.
        const struct { int dx, width; } cells[3] = {{0, 14}, {10, 92}, {103, 92}};
        for (size_t i = 0; i < 3; ++i) {
            TextCell c = Cell({Dot(int64_t(r.x) + cells[i].dx), top, cells[i].width, 20}, valueColour_,
                              taCentre, kBarcodeDigitFont);
            c.glyphSpacing = 2;
            c.widen = true;
            Text(dots, digits[i], c);
        }
    }

    void DrawValue(Dots &dots, const LabelElement &e, const DotRect &r) const {
        if (doc_.source == psPlaceholders) {
            TextCell c = Cell(r, kPlaceholderBlue, taLeft, e.param);
            // A placeholder name wider than its element stays blue. Lines past the bottom still
            // count, since checkLines keeps its default.
            c.checkWidth = false;
            Text(dots, MakeScaleTextLine(e.shortName, e.param), c);
            return;
        }
        int alignment = ElementAlignment(e.num);
        if (MainFieldOf(e.num) == field::kName) // the name is centred on a product marked so
            alignment = doc_.product.pluStat == 1 ? taCentre : taLeft;
        TextCell c = Cell(r, kValueGreen, alignment, e.param);
        // The reference product never turns red for size, only for leaving the printable area.
        c.checkLines = c.checkWidth = doc_.source == psProduct;
        Text(dots, ElementScaleText(e.num, doc_.product, opt_.values), c);
    }

    const LabelDocument &doc_;
    const LabelResources &res_;
    const RenderOptions &opt_;
    QRgb valueColour_;
    bool zeroFonts_;
};

void EnsureRgb32(QImage &picture) {
    // Any 32-bit format is kept as it is. Any other format is converted, which replaces the
    // picture's data.
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
}

void DrawBacking(Dots &dots, int64_t sizeId) {
    // Paints the rows above the label's top row silver. With SIZE_ID 0 the top row is 720, so the
    // whole picture is backing.
    Fill(dots, Clip(0, 0, dots.width(), LabelTopRow(sizeId), dots.width(), dots.height()), kSilver);
}

// A strip's dots as ink (dark) or paper.
void FontInk(const QImage &strip, LabelResources::Font &font) {
    // Each strip dot becomes 1 (ink) when its grey level is below 128, otherwise 0.
    const QImage gray = strip.convertToFormat(QImage::Format_Grayscale8);
    font.width = gray.width();
    font.height = gray.height();
    font.ink.assign(size_t(font.width) * size_t(font.height), 0);
    for (int y = 0; y < font.height; ++y) {
        const uchar *row = gray.constScanLine(y);
        for (int x = 0; x < font.width; ++x)
            font.ink[size_t(y) * size_t(font.width) + size_t(x)] = row[x] < 128 ? 1 : 0;
    }
}

} // namespace

// --- LabelResources ----------------------------------------------------------------------------------

LabelResources::LabelResources(const std::array<QImage, kScaleFontCount> &fontStrips,
                               const QImage &barStripes) {
    for (size_t i = 0; i < fonts_.size(); ++i) {
        // The cell width comes from the table even for a null strip. Such a font keeps width and
        // height 0, so its glyphs paint nothing and its lines take no rows.
        fonts_[i].cellWidth = kScaleFonts[i].cellWidth;
        if (!fontStrips[i].isNull())
            FontInk(fontStrips[i], fonts_[i]);
    }
    if (!barStripes.isNull())
        stripes_ = barStripes.convertToFormat(QImage::Format_RGB32);
}

const LabelResources::Font &LabelResources::FontOf(int64_t number) const {
    // ScaleFontOf has already mapped any out-of-range number to font 1, so the index stays within
    // 0..9.
    return fonts_[size_t(ScaleFontOf(number).number - 1)];
}

// --- Drawing -----------------------------------------------------------------------------------------

QImage CreateFilledBitmap(int height, int width, QRgb colour) {
    if (height <= 0 || width <= 0)
        return {};
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

QRgb DrawTextCell(QImage &picture, const LabelResources &resources, const std::string &scaleText,
                  const TextCell &cell) {
    // The conversion must come before the Dots view takes the picture's bits.
    EnsureRgb32(picture);
    Dots dots(picture);
    return DrawCell(dots, resources, scaleText, cell);
}

namespace {

// A white label picture of its own: the picture's memory is kept when it is a label picture that
// nobody else shares (a fresh picture of this size costs a page fault for every 4 KiB it touches).
void WhitePicture(QImage &picture) {
    // isDetached keeps the fill from writing into data another QImage still shares; a shared
    // picture is replaced instead.
    if (picture.width() == kPictureWidth && picture.height() == kPictureHeight &&
        picture.format() == QImage::Format_RGB32 && picture.isDetached())
        picture.fill(kWhite);
    else
        picture = CreateFilledBitmap(kPictureHeight, kPictureWidth, kWhite);
}

} // namespace

LabelPictures RenderLabelPictures(const LabelDocument &document, const LabelResources &resources,
                                  const RenderOptions &options, core::Progress *progress) {
    LabelPictures pictures;
    // Fresh pictures are null, so WhitePicture creates both.
    RenderLabelPictures(pictures, document, resources, options, progress);
    return pictures;
}

void RenderLabelPictures(LabelPictures &pictures, const LabelDocument &document,
                         const LabelResources &resources, const RenderOptions &options,
                         core::Progress *progress) {
    WhitePicture(pictures.main);
    WhitePicture(pictures.totals);
    // Both views are made after WhitePicture, so they point at the pictures' final data.
    Dots main(pictures.main), totals(pictures.totals);
    DrawBacking(main, document.format.sizeId);
    DrawBacking(totals, document.format.sizeId);
    const ElementPainter painter(document, resources, options);
    if (progress)
        progress->Start(core::Bar::kFile, std::max<int64_t>(1, int64_t(document.format.elements.size())), "");
    for (const LabelElement &e : document.format.elements) {
        // Any side value other than lsTotals is drawn on the main picture.
        painter.Draw(e.side == lsTotals ? totals : main, e);
        if (progress)
            progress->Step(core::Bar::kFile);
    }
}

void DrawLabelSide(QImage &picture, const LabelDocument &document, LabelSide side,
                   const LabelResources &resources, const RenderOptions &options) {
    EnsureRgb32(picture);
    Dots dots(picture);
    // No white fill here: the label area keeps whatever the picture held, and only the backing
    // rows are repainted.
    DrawBacking(dots, document.format.sizeId);
    const ElementPainter painter(document, resources, options);
    for (const LabelElement &e : document.format.elements)
        if ((e.side == lsTotals) == (side == lsTotals))
            painter.Draw(dots, e);
}

void HighlightPreviewElement(QImage &picture, int64_t fieldNumber, int64_t x, int64_t sizeId, int mode,
                             int64_t h, int64_t l, int64_t y) {
    if (picture.isNull())
        return;
    EnsureRgb32(picture);
    Dots dots(picture);
    const DotRect r = ElementGeometry(fieldNumber, x, y, l, h);
    const Span s = Clip(r.x, r.y, r.w, r.h, dots.width(), dots.height());
    const int top = LabelTopRow(sizeId);
    for (int row = s.y0; row < s.y1; ++row) {
        QRgb *dot = dots.Row(row);
        for (int col = s.x0; col < s.x1; ++col) {
            // Alpha is forced opaque so that ARGB pictures compare against the opaque colour
            // constants.
            const QRgb c = dot[col] | 0xFF000000;
            if (mode == hmMark) {
                // Only white and silver dots turn yellow, so drawn ink stays visible through the
                // mark.
                if (c == kWhite || c == kSilver)
                    dot[col] = kHighlightYellow;
            } else if (c == kHighlightYellow) {
                // Rows above the label's top row go back to silver; rows on the label go back to
                // white.
                dot[col] = row < top ? kSilver : kWhite;
            }
        }
    }
}

} // namespace labels
