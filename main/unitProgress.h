// Progress bars of long operations.
#pragma once

#include <QProgressBar>
#include <QString>

// Shows the bar with a text and repaints it and its window at once.
void ShowProgressText(QProgressBar *bar, const QString &text);
