// The data module's services for windows: progress display on a window's bars, and exports of a grid
// to files in AppPath + "EXPORT/". The widget-free services (title checks, look-ups, numbering,
// clearing a database) are in core/unitDataServices.h and take their connection explicitly.
#pragma once

#include <QString>

class QProgressBar;
namespace grid {
class GridView;
}

// Progress on a window's bar. A bar is redrawn only when what it shows changes: its integer
// percentage (or whether it has a maximum at all) and its text. The services keep the bar's count
// beside it and hand the bar a new position only then, on its way at most every 50 ms (at once at its
// start, its end and its stop), and never paint it at once: the event loop paints it. So a step costs
// a compare, and work may step its bars as often as it likes.
//
// Shows the bar (minimum 0, the maximum, position 0, the caption as its text when not null), gives its
// window the hourglass cursor and disables the window's client panel panForm (the bar still shows);
// while any bar of the window runs, the window refuses to close.
void ProgressStart(QProgressBar *bar, int maximum, const QString &caption = QString());
// Position 0 advances the bar by one, any other value sets it; a maximum other than 0 replaces the
// maximum. Then lets the application process pending events (ProgressKeepAlive).
void ProgressStep(QProgressBar *bar, int position = 0, int maximum = 0);
// ProgressStep without processing pending events, for steps taken inside an event's handler.
void ProgressMove(QProgressBar *bar, int position = 0, int maximum = 0);
// Puts a running bar back at 0; a maximum other than 0 replaces the maximum.
void ProgressRewind(QProgressBar *bar, int maximum = 0);
// The bar's visibility := stayVisible; emptied (position 0 of a range 0..1, never the busy look of a
// 0..0 range), no text; the window gets its
// cursor back and its client panel is enabled again once none of its bars runs.
void ProgressStop(QProgressBar *bar, bool stayVisible = false);
// The bar's runs leave its window free (no disabled client panel, no hourglass, closing allowed): for
// short work inside one of the window's message handlers, which takes no input meanwhile anyway.
void ProgressLeavesWindowFree(QProgressBar *bar);
// Sets only the bar's text.
void ShowProgressText(QProgressBar *bar, const QString &text);
// Lets the application process pending events (painting, input, the device library's reports), at
// most about every 20 ms: calls in between return at once. For loops of long work on the window thread.
// Returns the milliseconds until it next processes events.
int ProgressKeepAlive();

// Exports what the grid shows to AppPath + "EXPORT/" + name + extension. The name must be a plain file
// name (no folder part); any other name, or a failed write, gives an error box and false.
// Spreadsheet (.xlsx): without a spreadsheet program the path is shown in a warning box; otherwise the
// file is opened. Text (.txt) is opened; CSV (.csv, ';'-separated, quoted where needed) shows its path.
bool ExportGridToExcel(const grid::GridView &grid, const QString &name);
bool ExportGridToText(const grid::GridView &grid, const QString &name);
bool ExportGridToCsv(const grid::GridView &grid, const QString &name);
