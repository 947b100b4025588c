// The program's routines that write the scale data files into AppPath + "FILES/" from the attached
// user database, driving the calling window's two progress bars (pbProc for the file, pbTotal for the
// whole operation) and showing a box on failure. Both bars belong to one window derived from
// TSimpleForm; while a routine runs that window is busy (client panel disabled, no closing).
#pragma once

#include "engine/scaleFileBuilder.h"
#include "startup/unitWindowProgress.h"

#include <functional>
#include <optional>

class QProgressBar;

// products.dat, format.dat, text.dat, barcode.dat and logo.dat; true when all five are written. A
// failure shows in a box of the data module.
bool BuildScaleFiles(QProgressBar *pbProc, QProgressBar *pbTotal);
// keyboard.dat of the layout whose NUM is `layout` (layout 0 in working mode 2000).
bool BuildKeyboardFile(QProgressBar *pbProc, QProgressBar *pbTotal, int layout);

// The one way from a window to the builder: runs `run` on a builder over the attached user database
// that writes into AppPath + "FILES/" and shows on the caller's `progress`, its bars showing the
// builder's captions alone meanwhile. The bars are stopped and the window enabled again on every way
// out, before `report` shows a failure; afterwards the progress shows its bars as before. False without
// a box when no user database is open.
using BuildRun = std::function<std::optional<engine::BuildFailure>(engine::ScaleFileBuilder &)>;
using BuildReport = std::function<void(const engine::BuildFailure &)>;
bool BuildOnWindow(TWindowProgress &progress, const BuildRun &run, const BuildReport &report);
