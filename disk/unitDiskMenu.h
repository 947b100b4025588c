// The menu's state and its click areas, without a window: which page and language are shown, where the
// last mouse move was, what a click there does and which error text a failed launch gets.
#pragma once

#include <QString>

namespace disk {

enum Language { Russian = 0, English = 1 };

// A click area. A point hits it only strictly inside: points on the border miss.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Hits(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};

enum class ActionKind {
    None,      // nothing under the pointer
    Exit,      // the close button: end the program
    ShowPage,  // page turned (page); the window shows it
    Document,  // open a document (target: path relative to the menu's folder, '/' separated)
    Installer, // start the main program's installer (searched for in the menu's folder)
    Program,   // start a fixed program of the disk (target: relative path)
    Url,       // open the news page (target: the address)
};

struct Action {
    ActionKind kind = ActionKind::None;
    int page = 0;
    QString target;
};

class TDiskMenu {
public:
    static constexpr int PageCount = 3;

    int CurrentLanguage() const { return language_; }
    int CurrentPage() const { return page_; }
    // Selects a language (0 or 1; anything else is ignored) and always returns to page 1.
    void SetLanguage(int language);
    void ShowPage(int page);

    // The news page address of each language; one that is not http or https leaves none. Without an
    // address the footer of that language is inactive.
    void SetNewsUrl(int language, const QString &url);
    QString NewsUrl(int language) const;
    static bool IsWebAddress(const QString &url);
    // Reads the news addresses from an ini file (section [News], keys Russian and English); a missing
    // file or key leaves that language without one.
    void LoadSettings(const QString &iniPath);

    // Records the pointer position over the current page; true when it lies on an active area.
    bool MouseMove(int x, int y);
    // What a click at the last recorded pointer position does; turns the page when it is a page change.
    Action Click();

    // Item areas: page 1..3, language 0..1, item 1..ItemCount(page).
    static int ItemCount(int page);
    static Rect ItemRect(int page, int language, int item);
    static const Rect NewsRect, ExitRect, BackRect;
    // The document of an item, relative to the menu's folder; empty for items that open no document.
    static QString DocumentPath(int page, int language, int item);
    static QString InstallerPattern() { return QStringLiteral("Pondera *.exe"); }
    static QString InstallFolder() { return QStringLiteral("Install"); }
    static QString ReaderInstaller() { return QStringLiteral("Install/AdobeReader6.exe"); }

    // The error box of a failed launch: caption and the text for a launch or search result code.
    static QString ErrorCaption(int language);
    static QString ErrorText(int language, int code);

private:
    int language_ = English;
    int page_ = 1;
    int lastX_ = -1, lastY_ = -1;
    QString news_[2];
};

} // namespace disk
