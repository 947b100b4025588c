// Crossing a shown window with the keyboard, as an operator without a mouse does: Tab (or Shift+Tab)
// pressed again and again from the first control, until the focus is back where it began.
#pragma once

#include <QApplication>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// The controls of a window that Tab stops at: shown, enabled, taking the focus by Tab; the parts of a
// control (the line inside a spin box) are the control.
inline QList<QWidget *> TabStops(QWidget *window) {
    QList<QWidget *> stops;
    QWidget *w = window;
    do {
        w = w->nextInFocusChain();
        if (w->window() == window && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) &&
            w->isEnabled() && w->isVisibleTo(window) && !stops.contains(w))
            stops << w;
    } while (w != window);
    return stops;
}

// The control that holds the focus, as a tab stop (the spin box, not the line inside it).
inline QWidget *FocusedStop(const QList<QWidget *> &stops) {
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (stops.contains(w))
            return w;
    return QApplication::focusWidget();
}

inline QString Describe(const QWidget *w) {
    if (!w)
        return QStringLiteral("(nothing)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

struct TabWalk {
    QList<QWidget *> passed; // every stop the focus came to, in order, the first included
    bool closed = false;     // the focus came back to the first stop
    QStringList faults;      // where the walk went wrong, for the message
};

// Presses Tab (forward) or Shift+Tab from `first` (the window's first stop when null) until the focus
// comes back to it. A control may take several presses of its own (the parts of a date), at most
// `perStop`; one that keeps the focus longer is a trap. Every stop of the window must be passed.
inline TabWalk WalkTab(QWidget *window, bool forward, QWidget *first = nullptr, int perStop = 8) {
    TabWalk walk;
    const QList<QWidget *> stops = TabStops(window);
    if (stops.isEmpty())
        return walk;
    QWidget *start = first ? first : stops.front();
    start->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    QApplication::processEvents();
    QWidget *at = FocusedStop(stops);
    if (at != start) {
        walk.faults << QStringLiteral("%1 takes no focus").arg(Describe(start));
        return walk;
    }
    walk.passed << at;
    int same = 0;
    const int limit = perStop * int(stops.size()) + 8;
    for (int press = 0; press < limit; ++press) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        if (forward)
            QTest::keyClick(target, Qt::Key_Tab);
        else
            QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget *now = FocusedStop(stops);
        if (now == at) {
            if (++same > perStop) {
                walk.faults << QStringLiteral("%1 keeps the focus").arg(Describe(at));
                return walk;
            }
            continue;
        }
        same = 0;
        at = now;
        if (at == start) {
            walk.closed = true;
            break;
        }
        walk.passed << at;
    }
    if (!walk.closed)
        walk.faults << QStringLiteral("the focus never came back to %1").arg(Describe(start));
    for (QWidget *w : stops)
        if (!walk.passed.contains(w))
            walk.faults << QStringLiteral("%1 is never reached").arg(Describe(w));
    return walk;
}

// Where the stops of a walk inside `area` break the order in which the eye reads it: each one on the
// line of the one before and right of it, or on a line below.
inline QStringList ReadingOrderFaults(const QList<QWidget *> &passed, QWidget *area) {
    QStringList faults;
    const QWidget *before = nullptr;
    QRect was;
    for (QWidget *w : passed) {
        if (!area->isAncestorOf(w))
            continue;
        const QRect r(w->mapTo(area, QPoint(0, 0)), w->size());
        if (before) {
            const bool sameLine =
                std::abs(r.center().y() - was.center().y()) < std::min(r.height(), was.height()) / 2;
            const bool follows = sameLine ? r.left() >= was.right() : r.center().y() > was.center().y();
            if (!follows)
                faults << QStringLiteral("%1 after %2").arg(Describe(w), Describe(before));
        }
        before = w;
        was = r;
    }
    return faults;
}

// Shows a window and makes it the active one, so that key presses reach its focus.
inline bool ActivateWindow(QWidget *window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace testsupport
