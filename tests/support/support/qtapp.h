// One QApplication for the whole test program (widgets need it; tests run offscreen).
#pragma once

#include <QApplication>

inline void EnsureApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
