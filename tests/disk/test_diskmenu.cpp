// The menu's click areas, page and language changes and error texts, without a window.
#include "unitDiskMenu.h"

#include <gtest/gtest.h>

using namespace disk;

namespace {

// One row of the click table: the menu is set to language and page, clicked at x,y, and must give
// an action of kind, with target, and then show pageAfter.
struct ClickCase {
    int language, page, x, y;
    ActionKind kind;
    const char *target; // document path or news address; nullptr: none expected
    int pageAfter;
};

// Click takes no point of its own and acts on where the last MouseMove left the pointer, so the
// move must come first; before any move, Click gives None.
Action ClickAt(TDiskMenu &menu, int x, int y) {
    menu.MouseMove(x, y);
    return menu.Click();
}

// Both news addresses are set so that footer clicks have a target in either language. SetLanguage
// runs before ShowPage because a language change returns the menu to page 1 and would otherwise
// undo the chosen page.
TDiskMenu MenuOn(int language, int page) {
    TDiskMenu menu;
    menu.SetNewsUrl(Russian, "https://example.test/ru/");
    menu.SetNewsUrl(English, "https://example.test/en/");
    menu.SetLanguage(language);
    menu.ShowPage(page);
    return menu;
}

} // namespace

TEST(DiskMenu, StartsOnEnglishFirstPage) {
    TDiskMenu menu;
    EXPECT_EQ(menu.CurrentLanguage(), English);
    EXPECT_EQ(menu.CurrentPage(), 1);
}

TEST(DiskMenu, EveryItemLaunchesItsTargetPerLanguage) {
    const ClickCase cases[] = {
        {English, 1, 300, 160, ActionKind::Installer, "Install", 1},
        {Russian, 1, 104, 160, ActionKind::Installer, "Install", 1},
        {English, 1, 300, 200, ActionKind::Program, "Install/AdobeReader6.exe", 1},
        {Russian, 1, 300, 200, ActionKind::Program, "Install/AdobeReader6.exe", 1},
        {English, 1, 300, 250, ActionKind::Document, "Docs/Eng/1.1.Standard Profile.pdf", 1},
        {Russian, 1, 150, 250, ActionKind::Document, "Docs/Rus/1.1.Standard Profile.pdf", 1},
        {English, 1, 300, 290, ActionKind::Document, "Docs/Eng/1.2.Advanced Profile.pdf", 1},
        {Russian, 1, 83, 290, ActionKind::Document, "Docs/Rus/1.2.Advanced Profile.pdf", 1},
        {English, 1, 400, 330, ActionKind::ShowPage, nullptr, 2},
        {Russian, 1, 400, 380, ActionKind::ShowPage, nullptr, 3},
        {Russian, 2, 100, 160, ActionKind::Document, "Docs/Rus/2.1.Article.pdf", 2},
        {Russian, 2, 300, 200, ActionKind::Document, "Docs/Rus/2.2.Kestal-A7.pdf", 2},
        {English, 2, 300, 160, ActionKind::Document, "Docs/Eng/2.2.Dravo-AX.pdf", 2},
        {Russian, 2, 300, 240, ActionKind::Document, "Docs/Rus/2.3.Kestal-B7.pdf", 2},
        {English, 2, 300, 200, ActionKind::Document, "Docs/Eng/2.3.Dravo-BX.pdf", 2},
        {Russian, 2, 300, 280, ActionKind::Document, "Docs/Rus/2.4.Kestal-A.pdf", 2},
        {English, 2, 300, 250, ActionKind::Document, "Docs/Eng/2.4.Dravo-A.pdf", 2},
        {Russian, 2, 300, 310, ActionKind::Document, "Docs/Rus/2.5.Kestal-B.pdf", 2},
        {English, 2, 300, 290, ActionKind::Document, "Docs/Eng/2.5.Dravo-B.pdf", 2},
        {Russian, 2, 300, 350, ActionKind::Document, "Docs/Rus/2.6.Lumet-C.pdf", 2},
        {English, 2, 301, 330, ActionKind::Document, "Docs/Eng/2.6.Lumet-C.pdf", 2},
        {Russian, 2, 300, 380, ActionKind::Document, "Docs/Rus/2.7.Lumet-D.pdf", 2},
        {English, 2, 300, 370, ActionKind::Document, "Docs/Eng/2.7.Lumet-D.pdf", 2},
        {Russian, 3, 100, 160, ActionKind::Document, "Docs/Rus/3.1.User manual for Kestal series.pdf", 3},
        {English, 3, 200, 160, ActionKind::Document, "Docs/Eng/3.1.User manual for Dravo-B(A) series.pdf", 3},
        {Russian, 3, 100, 200, ActionKind::Document, "Docs/Rus/3.2.User manual for Lumet-E series.pdf", 3},
        {English, 3, 200, 200, ActionKind::Document, "Docs/Eng/3.2.User manual for Lumet-E series.pdf", 3},
        {Russian, 3, 150, 250, ActionKind::Document, "Docs/Rus/3.3.Certificate for Kestal series.pdf", 3},
        {English, 3, 200, 250, ActionKind::Document, "Docs/Eng/3.3.Certificate for Dravo series.pdf", 3},
        {Russian, 3, 170, 290, ActionKind::Document, "Docs/Rus/3.4.Certificate for Lumet series.pdf", 3},
        {English, 3, 200, 290, ActionKind::Document, "Docs/Eng/3.4.Certificate for Lumet series.pdf", 3},
        // Footer strip, close button, back arrow.
        {Russian, 1, 300, 412, ActionKind::Url, "https://example.test/ru/", 1},
        {English, 3, 300, 412, ActionKind::Url, "https://example.test/en/", 3},
        {English, 2, 576, 19, ActionKind::Exit, nullptr, 2},
        {Russian, 3, 30, 380, ActionKind::ShowPage, nullptr, 1},
        {English, 2, 30, 380, ActionKind::ShowPage, nullptr, 1},
        // The back arrow's place does nothing on page 1; the left of an item misses it.
        {English, 1, 30, 380, ActionKind::None, nullptr, 1},
        {English, 1, 150, 160, ActionKind::None, nullptr, 1},
    };
    // Each row gets a fresh menu, so a row that turns the page cannot shift the next one. For
    // example, English page 1 at 400,330 gives ShowPage and leaves page 2, while Russian page 1 at
    // 400,380 leaves page 3.
    for (const ClickCase &c : cases) {
        // The trace names the row's language, page and point, so a failure inside the loop shows
        // which case broke.
        SCOPED_TRACE(testing::Message()
                     << "language " << c.language << " page " << c.page << " at " << c.x << "," << c.y);
        TDiskMenu menu = MenuOn(c.language, c.page);
        const Action action = ClickAt(menu, c.x, c.y);
        EXPECT_EQ(action.kind, c.kind);
        // Rows with a null target (ShowPage, Exit, None) check only the kind and the page.
        if (c.target) {
            EXPECT_EQ(action.target, QString::fromUtf8(c.target));
        }
        EXPECT_EQ(menu.CurrentPage(), c.pageAfter);
        // No click in the table changes the language; only SetLanguage does.
        EXPECT_EQ(menu.CurrentLanguage(), c.language);
    }
}

TEST(DiskMenu, AreaBordersMiss) {
    // Every item of every page and language: the right edge 582 and the top and bottom rows miss, the
    // first point inside hits.
    for (int language : {Russian, English}) {
        // The bounds come from the menu's own ItemCount and ItemRect, so every item of each page
        // is checked without listing them here.
        for (int page = 1; page <= TDiskMenu::PageCount; ++page) {
            for (int item = 1; item <= TDiskMenu::ItemCount(page); ++item) {
                const Rect r = TDiskMenu::ItemRect(page, language, item);
                // English item 1 of page 2 is skipped: its rectangle has right edge 0 (see
                // EnglishArticleIsNeverOpened), so it has no inside point to hit.
                if (page == 2 && language == English && item == 1)
                    continue;
                SCOPED_TRACE(testing::Message() << language << "/" << page << "/" << item);
                // A row in the middle of the item, e.g. top 150 and bottom 170 give 160.
                const int midY = (r.top + r.bottom) / 2;
                TDiskMenu menu = MenuOn(language, page);
                // x 582 misses for every item whatever its own right bound, while 581 hits, so the
                // right limit is the same for all items on all pages.
                EXPECT_FALSE(menu.MouseMove(582, midY));
                // After a miss, Click gives None, since it uses the position the miss left.
                EXPECT_EQ(menu.Click().kind, ActionKind::None);
                EXPECT_TRUE(menu.MouseMove(581, midY));
                EXPECT_TRUE(menu.MouseMove(r.left + 1, r.top + 1));
                EXPECT_TRUE(menu.MouseMove(r.left + 1, r.bottom - 1));
                // The left, top and bottom values themselves lie outside; only points strictly
                // inside them hit.
                EXPECT_FALSE(menu.MouseMove(r.left, midY));
                EXPECT_FALSE(menu.MouseMove(r.left + 1, r.top));
                EXPECT_FALSE(menu.MouseMove(r.left + 1, r.bottom));
            }
        }
    }
}

TEST(DiskMenu, EnglishArticleIsNeverOpened) {
    // The sweep covers every x from -1 to 600 and every third y from -1 to 432, points outside the
    // window included.
    TDiskMenu menu = MenuOn(English, 2);
    for (int x = -1; x <= 600; x += 1)
        for (int y = -1; y <= 432; y += 3) {
            menu.MouseMove(x, y);
            const Action action = menu.Click();
            EXPECT_NE(action.target, "Docs/Eng/2.1.Article.pdf");
            // A click that turned the page or hit the close area puts page 2 back, so the rest of
            // the sweep stays on the English product page.
            if (action.kind == ActionKind::ShowPage || action.kind == ActionKind::Exit)
                menu.ShowPage(2);
        }
    // The zero right edge is why no point of the sweep reaches the English article.
    EXPECT_TRUE(TDiskMenu::ItemRect(2, English, 1).right == 0);
}

TEST(DiskMenu, ClickUsesLastMovePosition) {
    TDiskMenu menu = MenuOn(English, 1);
    EXPECT_EQ(menu.Click().kind, ActionKind::None); // no move yet
    menu.MouseMove(300, 412);
    EXPECT_EQ(menu.Click().kind, ActionKind::Url);
    // A second click with no move between repeats the same action, so Click does not clear the
    // stored position.
    EXPECT_EQ(menu.Click().kind, ActionKind::Url);
}

TEST(DiskMenu, LanguageChangeAlwaysReturnsToFirstPage) {
    TDiskMenu menu;
    // A new menu is on English page 1, and 400,380 turns it to page 3.
    ClickAt(menu, 400, 380); // documentation
    EXPECT_EQ(menu.CurrentPage(), 3);
    // Choosing the language already selected still returns the menu to page 1.
    menu.SetLanguage(English); // the selected flag again
    EXPECT_EQ(menu.CurrentPage(), 1);
    ClickAt(menu, 400, 330);
    EXPECT_EQ(menu.CurrentPage(), 2);
    menu.SetLanguage(Russian);
    EXPECT_EQ(menu.CurrentLanguage(), Russian);
    EXPECT_EQ(menu.CurrentPage(), 1);
    // A code that is neither Russian nor English is ignored and the language stays Russian.
    menu.SetLanguage(7);
    EXPECT_EQ(menu.CurrentLanguage(), Russian);
}

// MouseMove reports whether the point is an active area on the current page, and moving alone
// never turns a page.
TEST(DiskMenu, HoverReportsActiveAreasOnly) {
    TDiskMenu menu = MenuOn(English, 1);
    EXPECT_TRUE(menu.MouseMove(576, 19));  // close
    EXPECT_TRUE(menu.MouseMove(300, 412)); // footer
    EXPECT_FALSE(menu.MouseMove(30, 380)); // back arrow: not on page 1
    EXPECT_FALSE(menu.MouseMove(100, 100));
    menu.ShowPage(3);
    EXPECT_TRUE(menu.MouseMove(30, 380));
    EXPECT_EQ(menu.CurrentPage(), 3); // hovering turns no page
}

// Each code maps to a text per language. Codes without a text of their own, such as 99, 1 and -1,
// fall back to the command execution error.
TEST(DiskMenu, ErrorTextsByCode) {
    struct Case {
        int code;
        const char *rus, *eng;
    };
    const Case cases[] = {
        {0, "Недостаточно памяти либо файл испорчен", "Not enougth memory or corrupted file"},
        {2, "Файл не найден", "File not found"},
        {3, "Путь не найден", "Path not found"},
        {5, "Доступ к файлу заблокирован", "File access denied"},
        {8, "Недостаточно памяти для завершения операции", "Not enouth memory to complete operation"},
        {11, "Неправильный формат файла", "Bad file format"},
        {26, "Нет доступа к файлу", "File access denied"},
        {27, "Неправильная или неполная ассоциация с файлом", "Bad or incomplete file association"},
        {31, "Файл не ассоциирован ни с одним приложением", "File is not associated with any application"},
        {32, "Не найдена динамическая библиотека", "DLL not found"},
        {99, "Ошибка исполнения команды", "Command execution error"},
        {1, "Ошибка исполнения команды", "Command execution error"},
        {-1, "Ошибка исполнения команды", "Command execution error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TDiskMenu::ErrorText(Russian, c.code), QString::fromUtf8(c.rus));
        EXPECT_EQ(TDiskMenu::ErrorText(English, c.code), QString::fromUtf8(c.eng));
    }
    // The caption depends only on the language, not on the code.
    EXPECT_EQ(TDiskMenu::ErrorCaption(Russian), "Ошибка");
    EXPECT_EQ(TDiskMenu::ErrorCaption(English), "Error");
}

TEST(DiskMenu, NewsAddressesMustBeWebAddresses) {
    TDiskMenu menu;
    // Spaces around the address are trimmed before it is stored.
    menu.SetNewsUrl(Russian, " https://example.test/novosti ");
    EXPECT_EQ(menu.NewsUrl(Russian), "https://example.test/novosti");
    for (const char *bad : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "https://", "",
                            "Install/AdobeReader6.exe"}) {
        SCOPED_TRACE(bad);
        // A valid address is set before each bad value, so the empty result shows that a rejected
        // value clears the stored address rather than keeping the old one.
        menu.SetNewsUrl(English, "http://example.test/news");
        menu.SetNewsUrl(English, QString::fromUtf8(bad));
        EXPECT_EQ(menu.NewsUrl(English), "");
    }
}

TEST(DiskMenu, FooterWithoutAddressIsInactive) {
    // A new menu has no news address in either language, so its footer starts inactive.
    TDiskMenu menu; // no address in either language
    EXPECT_TRUE(menu.NewsUrl(Russian).isEmpty());
    EXPECT_TRUE(menu.NewsUrl(English).isEmpty());
    // The address is set for Russian only while English is current, so the footer stays inactive
    // on pages 1 and 3 and clicks there keep the page.
    menu.SetNewsUrl(Russian, "https://example.test/ru/");
    for (int page : {1, 3}) {
        menu.ShowPage(page);
        EXPECT_FALSE(menu.MouseMove(300, 412));
        EXPECT_EQ(menu.Click().kind, ActionKind::None);
        EXPECT_EQ(menu.CurrentPage(), page);
    }
    // After the switch to Russian the footer at 300,412 becomes active and gives the Russian
    // address.
    menu.SetLanguage(Russian);
    EXPECT_TRUE(menu.MouseMove(300, 412));
    EXPECT_EQ(menu.Click().target, "https://example.test/ru/");
}
