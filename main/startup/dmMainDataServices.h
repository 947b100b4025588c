// The data module's services for windows: progress display on a window's bars, and exports of a grid
// to files in AppPath + "EXPORT/". The widget-free services (title checks, look-ups, numbering,
// clearing a database) are in core/dmMainServices.h and take their connection explicitly.
#pragma once

#include <QString>

class QProgressBar;
namespace grid {
class GridView;
}

// Shows the bar (minimum 0, the maximum, position 0, the caption as its text when not null), gives its
// window the hourglass cursor and disables the window's client panel panForm (the bar still shows).
void ProgressStart(QProgressBar *bar, int maximum, const QString &caption = QString());
// Position 0 advances the bar by one, any other value sets it; a maximum other than 0 replaces the
// maximum. Lets the application process pending messages.
void ProgressStep(QProgressBar *bar, int position = 0, int maximum = 0);
// ProgressStep without processing pending messages, for steps taken inside a message handler.
void ProgressMove(QProgressBar *bar, int position = 0, int maximum = 0);
// The bar's visibility := stayVisible; minimum, maximum and position 0, no text; the window gets its
// cursor back and its client panel is enabled again.
void ProgressStop(QProgressBar *bar, bool stayVisible = false);
// Sets only the bar's text.
void ShowProgressText(QProgressBar *bar, const QString &text);

// Exports what the grid shows to AppPath + "EXPORT/" + name + extension. The name must be a plain file
// name (no folder part); any other name, or a failed write, gives an error box and false.
// Spreadsheet (.xlsx): without a spreadsheet program the path is shown in a warning box; otherwise the
// file is opened. Text (.txt) is opened; CSV (.csv, ';'-separated, quoted where needed) shows its path.
bool ExportGridToExcel(const grid::GridView &grid, const QString &name);
bool ExportGridToText(const grid::GridView &grid, const QString &name);
bool ExportGridToCsv(const grid::GridView &grid, const QString &name);
