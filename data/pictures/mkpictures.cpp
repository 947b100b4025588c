// Build-time tool: draws the program's built-in pictures, scale fonts, flags and icons.
//
//   mkpictures <source-out.cpp> <program-folder> <icon-folder> [<language code>...]
//
// Writes a C++ source holding every built-in picture as encoded bytes (PNG, the scale picture as JPEG)
// and, below the program folder, the scale fonts of the built-in language (DATA/FONTS/*.bmp), one
// replaceable picture set (PIC/Modern/*.png) and, for each language code given, the language folder's
// fonts and flag (LANGUAGE/<code>/FONTS/*.bmp, LANGUAGE/<code>/flag.bmp). The icon folder receives
// the desktop icons of the two programs, taleko-<size>.png and taleko2000-<size>.png. The scale fonts
// are cut from DejaVu Sans Mono: one row of 256 glyph cells in the order of the scales' code page,
// black glyphs on white, one bit per dot; every language folder gets the same strips.
#include "codepage/codepage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

// One entry of kFonts. cellWidth and height give the glyph cell of the drawn strip, and scale
// multiplies both afterwards. For example, font_m_8x16 is drawn as an 8x16-cell strip of 2048 x 16
// dots and then doubled to 4096 x 32.
struct FontSpec {
    const char *name;
    int cellWidth;
    int height;
    int scale; // 2 for the large fonts: the small font's cells doubled
};

// Five cell sizes, each in a scale-1 and a scale-2 form. The name is the BMP's file name under
// FONTS/ and, with "std_" before it, the entry's name in the generated source.
const FontSpec kFonts[] = {
    {"font_s_8x16", 8, 16, 1},   {"font_s_8x19", 8, 19, 1},   {"font_s_8x22", 8, 22, 1},
    {"font_s_12x20", 12, 20, 1}, {"font_s_12x24", 12, 24, 1}, {"font_m_8x16", 8, 16, 2},
    {"font_m_8x19", 8, 19, 2},   {"font_m_8x22", 8, 22, 2},   {"font_m_12x20", 12, 20, 2},
    {"font_m_12x24", 12, 24, 2},
};

// The family names that main reads after registering the DejaVu files. SmallFont, ScalePicture and
// the "Total" button draw with them, so they must be set before any picture is drawn.
QString g_monoFamily;
QString g_sansFamily;

// Dots whose gray value is below 128 become index 1 (black) and all others index 0 (white).
// Because the colour table puts white at index 0, fill(0) starts the picture all white and only
// dark dots are set.
QImage ToMono(const QImage &image) {
    QImage mono(image.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                mono.setPixel(x, y, 1);
    return mono;
}

// The first pixel size is the smaller of height/1.2 and cellWidth/0.61, each truncated. For 8x16
// both give 13; for 12x24 they give 20 and 19, so 19 is used. The loop then shrinks the size while
// ascent plus descent exceeds the cell height by more than 2, stopping at 6.
QImage SmallFont(int cellWidth, int height) {
    QImage strip(cellWidth * 256, height, QImage::Format_RGB32);
    strip.fill(Qt::white);
    int pixel = std::min(int(height / 1.2), int(cellWidth / 0.61));
    QFont font(g_monoFamily);
    font.setPixelSize(pixel);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    QFontMetrics fm(font);
    while (pixel > 6 && fm.ascent() + fm.descent() > height + 2) {
        font.setPixelSize(--pixel);
        fm = QFontMetrics(font);
    }
    // The spare rows of the cell are split above and below the font's height. For example, 4 spare
    // rows put the baseline 2 rows below the ascent. It never goes above the ascent, and drawText
    // below clamps it to the last row.
    const int baseline = std::max(fm.ascent(), (height - (fm.ascent() + fm.descent())) / 2 + fm.ascent());
    QPainter p(&strip);
    p.setFont(font);
    p.setPen(Qt::black);
    // Cells 0 to 31 stay blank. So does any code whose Unicode value is a control character (below
    // 0x20, or 0x7F to 0x9F). Each glyph is centred in its cell by its advance, and the clip
    // rectangle keeps a wide glyph from spilling into its neighbours.
    for (int code = 32; code < 256; ++code) {
        const char32_t ch = codepage::ToUnicode(uint8_t(code));
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))
            continue;
        const QString text = QString::fromUcs4(&ch, 1);
        const int x = code * cellWidth + (cellWidth - fm.horizontalAdvance(text)) / 2;
        p.setClipRect(code * cellWidth, 0, cellWidth, height);
        p.drawText(x, std::min(baseline, height - 1), text);
    }
    // Painting must end before ToMono reads the strip's dots.
    p.end();
    return ToMono(strip);
}

// FastTransformation copies the nearest dot, so each dot becomes a scale x scale block. The
// doubled strip stays pure black and white, with no gray edges.
QImage FontStrip(const FontSpec &font) {
    QImage small = SmallFont(font.cellWidth, font.height);
    if (font.scale == 1)
        return small;
    return small.scaled(small.width() * font.scale, small.height() * font.scale, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

// Button pictures: a rounded tile with a drawn symbol.
struct Palette {
    // top and bottom are the tile's gradient ends. ink draws outlines and symbols, and accent
    // draws the arrows and the star; Gear also uses top for its hole.
    QColor top, bottom, ink, accent;
};

// Every button starts from this 64 x 64 transparent picture. It holds a rounded square inset 3
// dots on each side, outlined in the bottom colour darkened.
QImage Tile(const Palette &pal) {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, pal.top);
    g.setColorAt(1, pal.bottom);
    p.setBrush(g);
    p.setPen(QPen(pal.bottom.darker(140), 2));
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 12, 12);
    return img;
}

void Gear(QPainter &p, QPointF c, double r, const QColor &ink, const QColor &hole) {
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i * M_PI) / teeth, a1 = ((i + 1) * M_PI) / teeth;
        const double rr = (i % 2 == 0) ? r : r * 0.75;
        QPointF p0 = c + QPointF(rr * std::cos(a0), rr * std::sin(a0));
        QPointF p1 = c + QPointF(rr * std::cos(a1), rr * std::sin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    p.drawPath(path);
    p.setBrush(hole);
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

// The tag's left end comes to a point 10 dots deep. The nine stripes start 16 dots in and are
// spaced (width - 20) / 9 apart. For the 44-wide single label that is 2.67 dots, giving stripes
// from x 26 to about 47.3.
void LabelShape(QPainter &p, QRectF r, const Palette &pal) {
    QPainterPath tag;
    tag.moveTo(r.left() + 10, r.top());
    tag.lineTo(r.right(), r.top());
    tag.lineTo(r.right(), r.bottom());
    tag.lineTo(r.left() + 10, r.bottom());
    tag.lineTo(r.left(), r.center().y());
    tag.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(QPen(pal.ink, 2));
    p.drawPath(tag);
    p.setPen(QPen(pal.ink, 1.5));
    for (int i = 0; i < 9; ++i) {
        const double x = r.left() + 16 + i * (r.width() - 20) / 9.0;
        p.drawLine(QPointF(x, r.top() + 5), QPointF(x, r.bottom() - 5));
    }
}

// The head's tip is 4 dots past `to`, and its base is 8 dots back with 8 dots to each side. from
// and to must differ, because the direction is divided by their distance.
void Arrow(QPainter &p, QPointF from, QPointF to, const QColor &color) {
    p.setPen(QPen(color, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    const QPointF u = d / len, n(-u.y(), u.x());
    QPolygonF head;
    head << to + u * 4 << to - u * 8 + n * 8 << to - u * 8 - n * 8;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(head);
}

// A 10-dot base runs along the bottom of r, and a dark display fills the upper-right 45% of its
// width and height.
void SmallScale(QPainter &p, QRectF r, const Palette &pal) {
    p.setPen(QPen(pal.ink, 2));
    p.setBrush(QColor(230, 230, 235));
    p.drawRoundedRect(QRectF(r.left(), r.bottom() - 10, r.width(), 10), 2, 2);
    p.setBrush(QColor(40, 60, 40));
    p.drawRect(QRectF(r.left() + r.width() * 0.55, r.top(), r.width() * 0.45, r.height() * 0.45));
}

// The symbol is drawn on Tile's picture according to the name; a name matched by no branch leaves
// a plain tile. main calls this with the classic palette for the built-in copy and the modern
// palette for the PIC/Modern file.
QImage Button(const QString &name, const Palette &pal) {
    QImage img = Tile(pal);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (name == "Close") {
        p.setPen(QPen(pal.ink, 3));
        p.setBrush(QColor(120, 80, 40));
        p.drawRect(QRectF(14, 12, 22, 40));
        Arrow(p, QPointF(30, 32), QPointF(52, 32), pal.accent);
    } else if (name == "Master") {
        p.setPen(QPen(pal.ink, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 50), QPointF(38, 26));
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // The star has ten points. Even points lie at radius 14 and odd ones at 6, starting
            // straight up and stepping pi/5, which makes five points around (44, 20).
            const double a = -M_PI / 2 + i * M_PI / 5, rr = (i % 2) ? 6 : 14;
            const QPointF pt(44 + rr * std::cos(a), 20 + rr * std::sin(a));
            i == 0 ? star.moveTo(pt) : star.lineTo(pt);
        }
        star.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accent);
        p.drawPath(star);
    } else if (name == "Label") {
        LabelShape(p, QRectF(10, 18, 44, 28), pal);
    } else if (name == "Labels") {
        LabelShape(p, QRectF(16, 10, 38, 22), pal);
        LabelShape(p, QRectF(12, 22, 38, 22), pal);
        LabelShape(p, QRectF(8, 34, 38, 22), pal);
    } else if (name == "Product") {
        p.setPen(QPen(pal.ink, 2));
        p.setBrush(QColor(214, 170, 110));
        QPolygonF front, top, side;
        front << QPointF(12, 26) << QPointF(40, 26) << QPointF(40, 52) << QPointF(12, 52);
        top << QPointF(12, 26) << QPointF(24, 14) << QPointF(52, 14) << QPointF(40, 26);
        side << QPointF(40, 26) << QPointF(52, 14) << QPointF(52, 40) << QPointF(40, 52);
        p.drawPolygon(front);
        p.setBrush(QColor(236, 200, 140));
        p.drawPolygon(top);
        p.setBrush(QColor(180, 135, 80));
        p.drawPolygon(side);
    } else if (name == "Key") {
        p.setPen(QPen(pal.ink, 2));
        p.setBrush(QColor(60, 60, 70));
        p.drawRoundedRect(QRectF(8, 18, 48, 30), 4, 4);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        // Three rows of six 5-dot keys on a 7-dot pitch, then a space bar under them.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 6; ++col)
                p.drawRect(QRectF(12 + col * 7, 22 + row * 7, 5, 5));
        p.drawRect(QRectF(19, 43, 26, 3));
    } else if (name == "Load") {
        SmallScale(p, QRectF(10, 30, 44, 24), pal);
        Arrow(p, QPointF(24, 6), QPointF(24, 30), pal.accent);
    } else if (name == "Total") {
        QFont f(g_sansFamily);
        f.setPixelSize(40);
        f.setBold(true);
        p.setFont(f);
        p.setPen(pal.ink);
        // The Greek capital sigma, bold at 40 dots, centred on the whole tile.
        p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QString(QChar(0x03A3)));
    } else if (name == "Conf") {
        p.setPen(QPen(pal.ink, 2));
        p.drawLine(QPointF(32, 20), QPointF(16, 44));
        p.drawLine(QPointF(32, 20), QPointF(48, 44));
        p.drawLine(QPointF(16, 44), QPointF(48, 44));
        p.setBrush(QColor(200, 225, 255));
        // The boxes are drawn after the lines, so they cover the line ends at the triangle's
        // corners.
        for (QPointF c : {QPointF(32, 18), QPointF(16, 44), QPointF(48, 44)})
            p.drawRect(QRectF(c.x() - 9, c.y() - 7, 18, 14));
    } else if (name == "UpLoad") {
        Arrow(p, QPointF(22, 52), QPointF(22, 16), pal.accent);
        Arrow(p, QPointF(42, 12), QPointF(42, 48), pal.ink);
    } else if (name == "Options") {
        Gear(p, QPointF(32, 32), 22, pal.ink, pal.top);
    }
    return img;
}

// The scale picture (192 x 64): a shop scale drawn with soft shading, stored as JPEG.
QImage ScalePicture() {
    // The picture is not filled first because the gradient fillRect below covers every dot. The
    // parts are the body, the pan, the mast and the display head, which shows "0.000" in the mono
    // family.
    QImage img(192, 64, QImage::Format_RGB32);
    QLinearGradient bg(0, 0, 0, 64);
    bg.setColorAt(0, QColor(245, 247, 250));
    bg.setColorAt(1, QColor(210, 215, 225));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), bg);
    QLinearGradient body(0, 30, 0, 60);
    body.setColorAt(0, QColor(235, 235, 240));
    body.setColorAt(1, QColor(150, 155, 165));
    p.setPen(QPen(QColor(80, 80, 90), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(20, 40, 150, 18), 4, 4);
    QLinearGradient pan(0, 30, 0, 40);
    pan.setColorAt(0, QColor(250, 250, 252));
    pan.setColorAt(1, QColor(180, 185, 195));
    p.setBrush(pan);
    p.drawRoundedRect(QRectF(28, 32, 96, 9), 3, 3);
    p.setBrush(QColor(90, 95, 105));
    p.drawRect(QRectF(140, 14, 8, 27));
    p.setBrush(QColor(60, 65, 75));
    p.drawRoundedRect(QRectF(128, 4, 56, 22), 3, 3);
    p.setBrush(QColor(120, 200, 120));
    p.drawRect(QRectF(133, 9, 46, 12));
    p.setPen(QColor(20, 60, 20));
    QFont f(g_monoFamily);
    f.setPixelSize(10);
    p.setFont(f);
    p.drawText(QRectF(133, 9, 46, 12), Qt::AlignCenter, QStringLiteral("0.000"));
    return img;
}

// Fixed bar-code stripes, 208 x 800: the EAN-13 code of the placeholder digits 1 234567 890128, two
// dots a module, the start guard at column 14. A bar-code element draws the picture's bottom rows and
// its three digit cells along the bottom 20 rows (the first digit at column 0, the groups at 10 and
// 103), so the cells line up under their bars: the guard bars run down to the bottom row, the digit
// bars end 20 rows above it and leave the digits legible.
QImage BarStripes() {
    static const char *const right[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                          "1001110", "1010000", "1000100", "1001000", "1110100"};
    // Left half: odd parity is the complement of the right-hand code, even parity its mirror image.
    const auto left = [](int digit, bool even) {
        std::string code = right[digit];
        if (even)
            std::reverse(code.begin(), code.end());
        else
            for (char &c : code)
                c = c == '1' ? '0' : '1';
        return code;
    };
    const char *const digits = "1234567890128";
    const char *const parity = "LLGLGG"; // of the first digit 1
    // modules and guards grow in step, one character per module, so index m means the same module
    // in both. A '1' in guards marks a start, centre or end guard module. The total is 3 + 42 + 5
    // + 42 + 3 = 95 modules, which at 2 dots each from column 14 ends at column 204, inside the
    // 208-dot width.
    std::string modules = "101";
    std::string guards = "111";
    for (int i = 0; i < 6; ++i) {
        // The first digit is drawn as no bars; only the parity pattern of the six left digits
        // carries it.
        modules += left(digits[i + 1] - '0', parity[i] == 'G');
        guards += std::string(7, '0');
    }
    modules += "01010";
    guards += "11111";
    // Digits 7 to 12 form the right half, taken straight from the table.
    for (int i = 7; i < 13; ++i) {
        modules += right[digits[i] - '0'];
        guards += std::string(7, '0');
    }
    modules += "101";
    guards += "111";

    QImage img(208, 800, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    img.fill(0);
    const int start = 14, digitRows = 20;
    for (size_t m = 0; m < modules.size(); ++m) {
        if (modules[m] != '1')
            continue;
        // Guard modules run to row 800 and all other bars stop at row 780, leaving the 20 digit
        // rows free.
        const int bottom = guards[m] == '1' ? img.height() : img.height() - digitRows;
        for (int x = start + 2 * int(m); x < start + 2 * int(m) + 2; ++x)
            for (int y = 0; y < bottom; ++y)
                img.setPixel(x, y, 1);
    }
    return img;
}

// The 24 x 16 flag of a language: the built-in "RUS" or a language folder's code; a null picture for
// a code without one.
QImage Flag(const QString &code) {
    // The picture is not filled first: both known flags paint every dot, and any other code
    // returns before the painter is used.
    QImage img(24, 16, QImage::Format_RGB32);
    QPainter p(&img);
    if (code == "RUS") {
        p.fillRect(0, 0, 24, 6, Qt::white);
        p.fillRect(0, 5, 24, 6, QColor(0, 57, 166));
        p.fillRect(0, 10, 24, 6, QColor(213, 43, 30));
    } else if (code == "ENG") {
        const QColor blue(1, 33, 105), red(200, 16, 46);
        p.fillRect(img.rect(), blue);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(0, 0, 24, 16);
        p.drawLine(0, 16, 24, 0);
        p.setPen(QPen(red, 1));
        p.drawLine(0, 0, 24, 16);
        p.drawLine(0, 16, 24, 0);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(9, 0, 6, 16, Qt::white);
        p.fillRect(0, 5, 24, 6, Qt::white);
        p.fillRect(10, 0, 4, 16, red);
        p.fillRect(0, 6, 24, 4, red);
    } else {
        return {};
    }
    // A 1-dot outline drawn at 0, 0, 23, 15 covers the picture's last column and row, so the
    // border sits inside the 24 x 16 picture.
    p.setPen(QColor(120, 120, 120));
    p.drawRect(0, 0, 23, 15);
    return img;
}

// The program's icon, 256 x 256: a shop scale with a printed label on a rounded tile, in the colours
// of the working mode's build.
QImage Icon(const Palette &pal) {
    // The icon is drawn once at 256 dots, and main scales it to every size it needs. Outlines are
    // 4 to 6 dots thick so they still show after scaling down.
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, pal.top);
    tile.setColorAt(1, pal.bottom);
    p.setBrush(tile);
    p.setPen(QPen(pal.bottom.darker(150), 6));
    p.drawRoundedRect(QRectF(10, 10, 236, 236), 44, 44);
    // The scale: body, pan and the display on its mast.
    p.setPen(QPen(pal.ink, 6));
    p.setBrush(QColor(235, 236, 240));
    p.drawRoundedRect(QRectF(36, 168, 184, 44), 10, 10);
    p.setBrush(QColor(250, 250, 252));
    p.drawRoundedRect(QRectF(46, 146, 112, 20), 8, 8);
    p.setBrush(QColor(90, 95, 105));
    p.drawRect(QRectF(176, 96, 16, 72));
    p.setBrush(QColor(60, 65, 75));
    p.drawRoundedRect(QRectF(146, 50, 84, 52), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 200, 120));
    p.drawRect(QRectF(156, 60, 64, 32));
    // The label coming out of the scale, with its bar code.
    QPainterPath tag;
    tag.moveTo(40, 60);
    tag.lineTo(128, 60);
    tag.lineTo(128, 128);
    tag.lineTo(40, 128);
    tag.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(QPen(pal.ink, 5));
    p.drawPath(tag);
    p.setPen(QPen(pal.ink, 4));
    // Nine bars 7.5 dots apart, from x 54 to 114, inside the tag's 40 to 128.
    for (int i = 0; i < 9; ++i) {
        const double x = 54 + i * 7.5;
        p.drawLine(QPointF(x, 74), QPointF(x, 114));
    }
    return img;
}

// The PNG is written through a QBuffer into the returned byte array rather than to a file.
QByteArray Png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// RGB888 stores each row as packed R, G, B bytes, which matches input_components 3 and JCS_RGB.
// jpeg_mem_dest has libjpeg allocate the output, so out and outSize are only complete after
// jpeg_finish_compress. The bytes are copied before the compressor is destroyed and the buffer
// freed.
QByteArray Jpeg(const QImage &image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = rgb.width();
    cinfo.image_height = rgb.height();
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char *>(out), int(outSize));
    jpeg_destroy_compress(&cinfo);
    free(out);
    return bytes;
}

// name becomes the entry's name in kItems, and bytes become its d<i> array.
struct Entry {
    QString name;
    QByteArray bytes;
};

// The arrays are named d0, d1 and so on by position, with 24 decimal bytes to a line. kItems ends
// with a null entry, so a reader can walk it without a count. Names go between quotes as they are,
// so they must not contain quotes or backslashes. The result is true only when every byte is
// written.
bool WriteSource(const QString &path, const std::vector<Entry> &entries) {
    QByteArray src;
    src += "// Generated by mkpictures: the program's built-in pictures.\n#include <cstddef>\n\n"
           "namespace builtin_pictures_data {\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        src += "static const unsigned char d" + QByteArray::number(qulonglong(i)) + "[] = {";
        const QByteArray &b = entries[i].bytes;
        for (int k = 0; k < b.size(); ++k) {
            if (k % 24 == 0)
                src += "\n";
            src += QByteArray::number(uint(uchar(b[k]))) + ",";
        }
        src += "\n};\n";
    }
    src += "struct Item { const char *name; const unsigned char *data; std::size_t size; };\n"
           "extern const Item kItems[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i)
        src += "    {\"" + entries[i].name.toUtf8() + "\", d" + QByteArray::number(qulonglong(i)) +
               ", sizeof d" + QByteArray::number(qulonglong(i)) + "},\n";
    src += "    {nullptr, nullptr, 0},\n};\n}\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(src) == src.size();
}

} // namespace

int main(int argc, char **argv) {
    // The offscreen platform is set before QGuiApplication exists, so the tool needs no display.
    // QFont and QPainter on a QImage need the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: mkpictures <source.cpp> <program-folder> <icon-folder> [<language code>...]\n");
        return 2;
    }
    // Both DejaVu files must load from this fixed folder, or the tool stops before drawing
    // anything.
    const QString fontDir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    const int mono = QFontDatabase::addApplicationFont(fontDir + "DejaVuSansMono.ttf");
    const int sans = QFontDatabase::addApplicationFont(fontDir + "DejaVuSans.ttf");
    if (mono < 0 || sans < 0) {
        std::fprintf(stderr, "mkpictures: DejaVu fonts not found in %s\n", qPrintable(fontDir));
        return 1;
    }
    g_monoFamily = QFontDatabase::applicationFontFamilies(mono).value(0);
    g_sansFamily = QFontDatabase::applicationFontFamilies(sans).value(0);

    const QString home = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(home + "/DATA/FONTS");
    QDir().mkpath(home + "/PIC/Modern");

    // The language folders: DATA/ for the built-in language, then those of the codes given.
    QStringList languageFolders = {home + "/DATA/"};
    // Language codes start at the fourth argument. Each one must have a flag before its folder is
    // made; an unknown code stops the tool.
    for (int i = 4; i < argc; ++i) {
        const QString code = QString::fromLocal8Bit(argv[i]);
        const QString folder = home + "/LANGUAGE/" + code + "/";
        const QImage flag = Flag(code);
        if (flag.isNull()) {
            std::fprintf(stderr, "mkpictures: no flag for the language %s\n", argv[i]);
            return 1;
        }
        if (!QDir().mkpath(folder + "FONTS") || !flag.save(folder + "flag.bmp", "BMP")) {
            std::fprintf(stderr, "mkpictures: cannot write the flag of %s\n", argv[i]);
            return 1;
        }
        languageFolders << folder;
    }

    std::vector<Entry> entries;
    // Each font is drawn once. The same strip is saved under every language folder's FONTS/ (DATA/
    // first) and embedded as PNG.
    for (const FontSpec &font : kFonts) {
        const QImage strip = FontStrip(font);
        entries.push_back({QStringLiteral("std_") + font.name, Png(strip)});
        for (const QString &folder : languageFolders) {
            if (!strip.save(folder + "FONTS/" + font.name + ".bmp", "BMP")) {
                std::fprintf(stderr, "mkpictures: cannot write the font %s\n", font.name);
                return 1;
            }
        }
    }
    const Palette classic{QColor(250, 252, 255), QColor(190, 205, 230), QColor(30, 40, 70),
                          QColor(30, 150, 60)};
    const Palette modern{QColor(255, 244, 214), QColor(240, 180, 90), QColor(70, 40, 20),
                         QColor(20, 110, 190)};
    const char *buttons[] = {"Close",  "Conf",    "Key",     "Label", "Labels", "Load",
                             "Master", "Options", "Product", "Total", "UpLoad"};
    // The classic buttons go into the built-in source, and the modern ones are written as
    // replaceable PNG files.
    for (const char *b : buttons) {
        entries.push_back({QStringLiteral("imgStd") + b, Png(Button(b, classic))});
        if (!Button(b, modern).save(home + "/PIC/Modern/" + b + ".png", "PNG"))
            return 1;
    }
    const QImage scale = ScalePicture();
    entries.push_back({QStringLiteral("imgStdScale"), Jpeg(scale)});
    // QImage copies are detached on write, so inverting this copy leaves scale unchanged. The
    // replaceable version is saved as PNG, while the built-in one is JPEG.
    QImage modernScale = scale;
    modernScale.invertPixels();
    if (!modernScale.save(home + "/PIC/Modern/Scale.png", "PNG"))
        return 1;
    entries.push_back({QStringLiteral("imgBar"), Png(BarStripes())});
    // The built-in language's flag is embedded as well as saved in language folders.
    entries.push_back({QStringLiteral("imgFlag"), Png(Flag("RUS"))});
    // The icons: the extended build's and the standard build's, for the windows and the desktop.
    const QString icons = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(icons);
    const Palette standard{QColor(255, 236, 196), QColor(236, 150, 50), QColor(70, 40, 20),
                           QColor(20, 110, 190)};
    // "taleko" uses the classic palette of the built-in buttons, and "taleko2000" uses the
    // standard palette. The embedded copy is 64 dots, and the files are 48, 64, 128 and 256; 256
    // leaves the drawn size unchanged.
    for (const auto &[name, palette] :
         {std::pair{QStringLiteral("taleko"), classic}, std::pair{QStringLiteral("taleko2000"), standard}}) {
        const QImage icon = Icon(palette);
        entries.push_back({QStringLiteral("ico_") + name,
                           Png(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation))});
        for (int size : {48, 64, 128, 256}) {
            const QImage sized = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (!sized.save(QStringLiteral("%1/%2-%3.png").arg(icons, name).arg(size), "PNG")) {
                std::fprintf(stderr, "mkpictures: cannot write the icon %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    // The source is written last, so it is only written after every picture, font, flag and icon
    // file has been saved.
    if (!WriteSource(QString::fromLocal8Bit(argv[1]), entries)) {
        std::fprintf(stderr, "mkpictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
