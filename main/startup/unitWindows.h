// The show functions of the windows the main window opens. Each creates its window, shows it
// modally, frees it and returns the modal result. A window that is not part of the program yet has no
// function here, and its button on the main window stays disabled.
#pragma once

#include <functional>

struct TShowFunctions {
    std::function<int(bool wizard)> ShowLabelSetupForm;
    std::function<int(bool wizard)> ShowPLUForm;
    std::function<int(int layout, bool wizard)> ShowKeyDetailForm;
    std::function<int(bool wizard)> ShowLoadForm;
    std::function<int(bool wizard)> ShowTotalForm;
    std::function<int()> ShowLabelRVForm;
    std::function<int()> ShowKeyForm;
    std::function<int()> ShowConfForm;
    std::function<int()> ShowUpLoadForm;
    std::function<int()> ShowBaseForm;
    // The product import; the product catalogue opens it and refreshes its list afterwards.
    std::function<int()> ShowImportForm;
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
};
TFrameTexts &FrameTexts();
