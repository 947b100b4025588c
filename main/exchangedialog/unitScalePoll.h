// The presence poll as both scale windows run it: every listed scale asked in turn on the window's
// bar, with the main window's scale picture shown in the window while it runs.
#pragma once

#include "db/status.h"

#include <QLabel>
#include <QProgressBar>

namespace lang {
class Translator;
}

// A hidden picture for a scale window's poll (`imgScale`).
QLabel *MakeScalePicture(QWidget *parent);

// Polls every row of TBL_CONF (STATUS 1 for a scale that answered, else 0). The picture shows the
// main window's scale picture from the start and is hidden again at the end when `hidePicture` (the
// search keeps it up for its own part). An engine busy with an exchange polls nothing (ok status).
db::Status PollScalesShown(QProgressBar &bar, QLabel &picture, lang::Translator &texts, bool hidePicture);
