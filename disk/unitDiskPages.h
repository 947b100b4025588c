// The menu's pictures, drawn when the window is made: one picture per page and language with its items
// in their click areas, and the two language flags.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace disk {

constexpr int PageWidth = 599;
constexpr int PageHeight = 431;
// Left edges of the two flags that lie over every page at the top right.
constexpr int RussianFlagLeft = 524;
constexpr int BritishFlagLeft = 485;

// The title of a page in a language.
QString PageTitle(int page, int language);
// Where a page's title is written: from the mark to short of the flags and the frame around them.
QRect TitleArea();
// The title's font: bold, 24 pixels, or smaller as far as the title needs to fit its area.
QFont TitleFont(const QString &title);

// The item captions of a page in a language, in item order (an item with no area in that language
// has an empty caption).
QStringList PageItems(int page, int language);
// What a screen reader calls the drawn controls that show no words: the close button, the back arrow.
QString CloseText(int language);
QString BackText(int language);
// The footer's text with the news page address.
QString NewsText(int language, const QString &newsUrl);
QImage DrawPage(int page, int language, const QString &newsUrl);
// The window's icon: the disk's mark, 64 x 64.
QImage DrawIcon();
// 0: the Russian flag, 1: the British flag; 32 x 20.
QImage DrawFlag(int language);

} // namespace disk
