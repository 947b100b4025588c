// What the bar-code and logo windows show beside their lists: the help text of the position letters or
// of what a logo is, and a logo's picture.
#pragma once

#include <QLabel>

#include <span>
#include <string_view>

// The help label `labHelp` of `parent`: the lines one under the other.
QLabel *NewHelpLabel(QWidget *parent, std::span<const std::string_view> lines);

// The picture label `imgLogo` of `parent`: 132 x 68 in a box, the picture stretched to it.
QLabel *NewLogoPicture(QWidget *parent);
// Shows a logo stored in the database (its bytes); a row without a readable picture shows none.
void ShowLogoPicture(QLabel *label, std::string_view stored);
