/*
 * Paints the bar's text and its window at once, without waiting for the event loop.
 */
#include "unitProgress.h"

void ShowProgressText(QProgressBar *bar, const QString &text) {
    if (!bar)
        return;
    bar->show();
    bar->setTextVisible(true);
    bar->setFormat(text);
    bar->repaint();
    if (QWidget *window = bar->window())
        window->repaint();
}
