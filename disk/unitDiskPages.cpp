/*
 * Draws the menu's pictures from the same areas TDiskMenu uses for hit tests, so each drawn
 * button, arrow and footer lies inside its click area. A page picture stacks a gradient, the mark,
 * a title fitted by TitleFont, the close button, one button per item caption, the back arrow on
 * inner pages and the footer. The icon reuses the mark, and the flags are painted from fixed
 * stripes.
 */
#include "unitDiskPages.h"

#include "unitDiskMenu.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace disk {

// Entry i is the caption of item i + 1. DrawPage pairs it with ItemRect(page, language, i + 1), so
// the order and count must match the area tables.
QStringList PageItems(int page, int language) {
    const bool rus = language == Russian;
    switch (page) {
    case 1:
        if (rus)
            return {
                "Установить программу Pondera 3.0", "Установить Adobe Reader 6", "Стандартный режим работы",
                "Расширенный режим работы",         "Обзор продукции  ›",        "Документация  ›"};
        return {"Install Pondera 3.0",   "Install Adobe Reader 6", "Standard working mode",
                "Extended working mode", "Product overview  ›",    "Documentation  ›"};
    case 2:
        if (rus)
            return {"Статья о весах серии Kestal",
                    "Kestal-A7",
                    "Kestal-B7",
                    "Kestal-A",
                    "Kestal-B",
                    "Lumet-C",
                    "Lumet-D"};
        return {"", "Dravo-AX", "Dravo-BX", "Dravo-A", "Dravo-B", "Lumet-C", "Lumet-D"};
    case 3:
        if (rus)
            return {"Руководство: серия Kestal", "Руководство: серия Lumet-E", "Сертификат: серия Kestal",
                    "Сертификат: серия Lumet"};
        return {"User manual: Dravo series", "User manual: Lumet-E series", "Certificate: Dravo series",
                "Certificate: Lumet series"};
    default:
        return {};
    }
}

QString CloseText(int language) {
    return language == Russian ? QStringLiteral("Закрыть") : QStringLiteral("Close");
}

QString BackText(int language) {
    return language == Russian ? QStringLiteral("Назад") : QStringLiteral("Back");
}

QString NewsText(int language, const QString &newsUrl) {
    return (language == Russian ? QStringLiteral("Новости: ") : QStringLiteral("News: ")) + newsUrl;
}

// Any page other than 2 or 3, an invalid one included, gets the disk's title.
QString PageTitle(int page, int language) {
    const bool rus = language == Russian;
    switch (page) {
    case 2:
        return rus ? "Обзор продукции" : "Product overview";
    case 3:
        return rus ? "Документация" : "Documentation";
    default:
        return rus ? "Диск программы Pondera 3.0" : "Pondera 3.0 program disk";
    }
}

// The right edge is 485 - 2 - 8 = 475, so the title spans x 64..475. The mark ends at x 53.
QRect TitleArea() {
    // The frame around the selected flag reaches 2 dots left of it; 8 dots of space before it.
    return QRect(QPoint(64, 12), QPoint(BritishFlagLeft - 2 - 8, 51));
}

QFont TitleFont(const QString &title) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    // Sizes are tried from 24 down to 11 pixels, and the first that fits is kept. A title too wide
    // even at 11 pixels keeps 11.
    for (int pixels = 24; pixels > 10; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(title) <= TitleArea().width())
            break;
    }
    return font;
}

namespace {

// The disk's mark: a square in a disk, filling `box` (a square).
void DrawMark(QPainter &p, const QRect &box) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 170, 40));
    p.drawEllipse(box);
    p.setBrush(QColor(22, 52, 96));
    // For the 40-wide box at x 14, center() gives 33 and side is 16. The square then covers
    // 26..41, the middle of the disk's 14..53.
    const int side = box.width() * 2 / 5;
    p.drawRect(QRect(box.center() - QPoint(side / 2 - 1, side / 2 - 1), QSize(side, side)));
}

// Rect edges are not part of the area, while a QRect built from two points includes both.
// ExitRect's 566..586 therefore becomes a QRect 20 pixels wide.
QRect ToQRect(const Rect &r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

QImage DrawPage(int page, int language, const QString &newsUrl) {
    // The format has no alpha, and the gradient then fills every pixel.
    QImage image(PageWidth, PageHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, PageHeight);
    background.setColorAt(0, QColor(22, 52, 96));
    background.setColorAt(1, QColor(8, 22, 44));
    p.fillRect(image.rect(), background);

    // The mark and the title line.
    DrawMark(p, QRect(14, 12, 40, 40));
    const QString title = PageTitle(page, language);
    p.setFont(TitleFont(title));
    p.setPen(Qt::white);
    p.drawText(TitleArea(), Qt::AlignVCenter | Qt::AlignLeft, title);

    // The close button.
    const QRect exit = ToQRect(TDiskMenu::ExitRect);
    p.setBrush(QColor(200, 30, 30));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(exit);
    p.drawLine(exit.center() + QPoint(-4, -4), exit.center() + QPoint(4, 4));
    p.drawLine(exit.center() + QPoint(-4, 4), exit.center() + QPoint(4, -4));

    // The items, right-aligned inside their click areas.
    QFont item(QStringLiteral("Sans Serif"));
    item.setPixelSize(18);
    p.setFont(item);
    const QStringList items = PageItems(page, language);
    for (int i = 0; i < items.size(); ++i) {
        const Rect area = TDiskMenu::ItemRect(page, language, i + 1);
        // An empty caption, or the empty area returned for a missing item, draws nothing.
        if (items[i].isEmpty() || area.right <= area.left)
            continue;
        const QRect box = ToQRect(area);
        // The caption width plus 24 pixels of padding, capped at the area's width. The button is
        // aligned to the area's right edge, so a short caption draws less than the whole click
        // area.
        const int width = QFontMetrics(item).horizontalAdvance(items[i]) + 24;
        const QRect button(box.right() - std::min(width, box.width()), box.top(),
                           std::min(width, box.width()), box.height());
        p.setPen(QPen(QColor(120, 170, 230), 1));
        p.setBrush(QColor(36, 80, 140));
        p.drawRoundedRect(button, 6, 6);
        p.setPen(Qt::white);
        // Keeps 12 pixels of the padding on the right of the text.
        p.drawText(button.adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, items[i]);
    }

    // The back arrow of the inner pages.
    if (page != 1) {
        const QRect back = ToQRect(TDiskMenu::BackRect);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 170, 40));
        // A triangle whose point is at the left middle of the area, pointing back.
        p.drawPolygon(QPolygon({QPoint(back.right(), back.top()), QPoint(back.left(), back.center().y()),
                                QPoint(back.right(), back.bottom())}));
    }

    // The footer strip with the news address, when there is one.
    const QRect footer = ToQRect(TDiskMenu::NewsRect).adjusted(0, -3, 0, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 170, 40));
    p.drawRect(footer);
    if (!newsUrl.isEmpty()) {
        QFont small(QStringLiteral("Sans Serif"));
        small.setPixelSize(11);
        p.setFont(small);
        p.setPen(QColor(8, 22, 44));
        p.drawText(footer, Qt::AlignCenter, NewsText(language, newsUrl));
    }
    return image;
}

QImage DrawIcon() {
    QImage image(64, 64, QImage::Format_ARGB32);
    // The corners around the disk stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawMark(p, image.rect().adjusted(2, 2, -2, -2));
    return image;
}

QImage DrawFlag(int language) {
    QImage image(32, 20, QImage::Format_RGB32);
    QPainter p(&image);
    if (language == Russian) {
        // Three stripes of 7, 6 and 7 rows fill all 20 rows.
        p.fillRect(0, 0, 32, 7, Qt::white);
        p.fillRect(0, 7, 32, 6, QColor(0, 57, 166));
        p.fillRect(0, 13, 32, 7, QColor(213, 43, 30));
        return image;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(1, 33, 105));
    // Wide white diagonals go first, then thin red ones over them, then the white and red crosses
    // cover the middle.
    p.setPen(QPen(Qt::white, 4));
    p.drawLine(0, 0, 32, 20);
    p.drawLine(0, 20, 32, 0);
    p.setPen(QPen(QColor(200, 16, 46), 1.5));
    p.drawLine(0, 0, 32, 20);
    p.drawLine(0, 20, 32, 0);
    p.fillRect(13, 0, 6, 20, Qt::white);
    p.fillRect(0, 7, 32, 6, Qt::white);
    p.fillRect(14, 0, 4, 20, QColor(200, 16, 46));
    p.fillRect(0, 8, 32, 4, QColor(200, 16, 46));
    return image;
}

} // namespace disk
