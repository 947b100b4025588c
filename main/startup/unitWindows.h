// The show functions of the windows the main window opens, and of the windows of one group that a
// window of another group opens. Each creates its window, shows it modally, frees it and returns the
// modal result (or what its comment says). A window that is not part of the program yet has no
// function here, and the buttons that would open it stay disabled.
#pragma once

#include <QString>

#include <functional>

struct TShowFunctions {
    std::function<int(bool wizard)> ShowLabelSetupForm;
    std::function<int(bool wizard)> ShowPLUForm;
    std::function<int(int layout, bool wizard)> ShowKeyDetailForm;
    std::function<int(bool wizard)> ShowLoadForm;
    std::function<int(bool wizard)> ShowTotalForm;
    // The log window; the exchange dialog opens it too.
    std::function<void()> ShowLogForm;
    std::function<int()> ShowLabelRVForm;
    std::function<int()> ShowKeyForm;
    std::function<int()> ShowConfForm;
    std::function<int()> ShowUpLoadForm;
    std::function<int()> ShowBaseForm;
    // The product import; the product catalogue opens it and refreshes its list afterwards.
    std::function<int()> ShowImportForm;
    // The bar-code and logo editors, opened on a number; they return the number current at closing.
    std::function<int(int number)> ShowBarForm;
    std::function<int(int number)> ShowLogoForm;
    // The standard bar-code and logo pickers: true when a standard row was copied over the user
    // database's row of that number (the target's current title chooses the row shown first).
    std::function<bool(int number, const QString &title)> PickStandardBarcode;
    std::function<bool(int number, const QString &title)> PickStandardLogo;
};

// The program's show functions. The executable fills them once, before the main window is made, from
// the window groups it links (each group offers a Register...Windows function); the start-up layer
// itself knows no window above it.
TShowFunctions &ShowFunctions();

namespace lang {
class Translator;
}

// The texts of the frames that live in a window group, for the translation-mode dialog: each fills a
// translation component of the frame's name with the frame's built-in texts. Filled with the show
// functions; a frame without one cannot be translated there.
struct TFrameTexts {
    std::function<void(lang::Translator &)> LogFrame; // TLogFrame
    // TPreviewFrame: makes a frame of its own and hands its translation component to `edit`.
    std::function<void(const std::function<void(lang::Translator &)> &edit)> PreviewFrame;
};
TFrameTexts &FrameTexts();
