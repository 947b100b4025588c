// The menu's pictures, drawn when the window is made: one picture per page and language with its items
// in their click areas, and the two language flags.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace disk {

constexpr int PageWidth = 599;
constexpr int PageHeight = 431;

// The item captions of a page in a language, in item order (an item with no area in that language
// has an empty caption).
QStringList PageItems(int page, int language);
QImage DrawPage(int page, int language, const QString &newsUrl);
// 0: the Russian flag, 1: the British flag; 32 x 20.
QImage DrawFlag(int language);

} // namespace disk
