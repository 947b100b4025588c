/*
 * Holds the menu's fixed layout and behaviour as tables: per page and language, the click area of
 * each item, the document it opens and the error texts. TDiskMenu keeps the current language,
 * page, last pointer position and one news address per language. MouseMove must come before Click,
 * because Click acts only on the position MouseMove last recorded. The starting position (-1, -1)
 * lies inside no area, so a click before any move does nothing. Click can change the page itself,
 * and the returned Action carries the page it leaves shown.
 */
#include "unitDiskMenu.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace disk {

namespace {

// Every item area ends at this x. Because Hits is strict, x = 582 itself misses.
constexpr int RightEdge = 582;

// Per item: top, bottom, left in Russian, left in English (page 1 and 3 share rows in both languages).
struct Row {
    int top, bottom, leftRus, leftEng;
};
// Item n of page 1 uses Page1[n - 1]. For example, item 1 in English covers x 192..582 and y
// 150..176, edges excluded.
constexpr Row Page1[] = {{150, 176, 103, 192}, {192, 217, 217, 258}, {234, 261, 144, 186},
                         {275, 302, 82, 178},  {317, 344, 318, 320}, {359, 387, 375, 372}};
constexpr Row Page3[] = {
    {150, 176, 83, 165}, {192, 217, 83, 165}, {234, 261, 144, 165}, {275, 302, 168, 175}};

// Page 2 has its own rows per language: left, top, bottom.
struct Place {
    int left, top, bottom;
};
constexpr Place Page2Rus[] = {{90, 150, 176},  {290, 191, 218}, {239, 226, 252}, {290, 264, 289},
                              {239, 297, 322}, {280, 332, 360}, {259, 366, 395}};
// The all-zero first entry means item 1 has no area in English. ItemCount counts page 2 from
// Page2Rus, so both page 2 tables must keep the same length.
constexpr Place Page2Eng[] = {{0, 0, 0},       {270, 150, 176}, {207, 192, 217}, {282, 234, 261},
                              {230, 275, 302}, {300, 317, 344}, {292, 359, 387}};

struct DocPair {
    const char *rus, *eng;
};
// Only items 3 and 4 of page 1 open a document, so DocumentPath indexes this table with item - 3.
constexpr DocPair Page1Docs[] = {{"Docs/Rus/1.1.Standard Profile.pdf", "Docs/Eng/1.1.Standard Profile.pdf"},
                                 {"Docs/Rus/1.2.Advanced Profile.pdf", "Docs/Eng/1.2.Advanced Profile.pdf"}};
// One pair per page 2 item, in the same order as the page 2 tables. The English path of item 1 is
// never reached by a click, because that item has no area.
constexpr DocPair Page2Docs[] = {{"Docs/Rus/2.1.Article.pdf", "Docs/Eng/2.1.Article.pdf"},
                                 {"Docs/Rus/2.2.Kestal-A7.pdf", "Docs/Eng/2.2.Dravo-AX.pdf"},
                                 {"Docs/Rus/2.3.Kestal-B7.pdf", "Docs/Eng/2.3.Dravo-BX.pdf"},
                                 {"Docs/Rus/2.4.Kestal-A.pdf", "Docs/Eng/2.4.Dravo-A.pdf"},
                                 {"Docs/Rus/2.5.Kestal-B.pdf", "Docs/Eng/2.5.Dravo-B.pdf"},
                                 {"Docs/Rus/2.6.Lumet-C.pdf", "Docs/Eng/2.6.Lumet-C.pdf"},
                                 {"Docs/Rus/2.7.Lumet-D.pdf", "Docs/Eng/2.7.Lumet-D.pdf"}};
constexpr DocPair Page3Docs[] = {
    {"Docs/Rus/3.1.User manual for Kestal series.pdf", "Docs/Eng/3.1.User manual for Dravo-B(A) series.pdf"},
    {"Docs/Rus/3.2.User manual for Lumet-E series.pdf", "Docs/Eng/3.2.User manual for Lumet-E series.pdf"},
    {"Docs/Rus/3.3.Certificate for Kestal series.pdf", "Docs/Eng/3.3.Certificate for Dravo series.pdf"},
    {"Docs/Rus/3.4.Certificate for Lumet series.pdf", "Docs/Eng/3.4.Certificate for Lumet series.pdf"}};

// Error box texts; index 0 is the caption.
constexpr const char *Messages[2][12] = {
    {"Ошибка", "Недостаточно памяти либо файл испорчен", "Файл не найден", "Путь не найден",
     "Неправильный формат файла", "Доступ к файлу заблокирован",
     "Неправильная или неполная ассоциация с файлом", "Не найдена динамическая библиотека",
     "Файл не ассоциирован ни с одним приложением", "Недостаточно памяти для завершения операции",
     "Нет доступа к файлу", "Ошибка исполнения команды"},
    {"Error", "Not enougth memory or corrupted file", "File not found", "Path not found", "Bad file format",
     "File access denied", "Bad or incomplete file association", "DLL not found",
     "File is not associated with any application", "Not enouth memory to complete operation",
     "File access denied", "Command execution error"}};

// Launch or search result code -> message index.
int MessageIndex(int code) {
    // Code 2 gives index 2 ("File not found") and code 31 gives index 8. Any code not listed here,
    // negatives included, gives 11, the general command error.
    switch (code) {
    case 0:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    case 5:
        return 5;
    case 8:
        return 9;
    case 11:
        return 4;
    case 26:
        return 10;
    case 27:
        return 6;
    case 31:
        return 8;
    case 32:
        return 7;
    default:
        return 11;
    }
}

// Every table indexed by language relies on this check, because Russian and English are the row
// indices 0 and 1.
bool ValidLanguage(int language) {
    return language == Russian || language == English;
}

} // namespace

const Rect TDiskMenu::NewsRect{10, 407, 588, 417};
const Rect TDiskMenu::ExitRect{566, 9, 586, 29};
const Rect TDiskMenu::BackRect{20, 369, 40, 392};

// An invalid language leaves both the language and the page unchanged.
void TDiskMenu::SetLanguage(int language) {
    if (!ValidLanguage(language))
        return;
    language_ = language;
    page_ = 1;
}

// An out-of-range page is ignored, so page_ always stays 1..3.
void TDiskMenu::ShowPage(int page) {
    if (page >= 1 && page <= PageCount)
        page_ = page;
}

bool TDiskMenu::IsWebAddress(const QString &url) {
    // The text is trimmed before parsing. A text with no scheme, or a scheme other than http or
    // https, fails, and so does one with an empty host.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == "http" || scheme == "https") && !parsed.host().isEmpty();
}

// An address that fails the check clears the earlier one rather than keeping it.
void TDiskMenu::SetNewsUrl(int language, const QString &url) {
    if (ValidLanguage(language))
        news_[language] = IsWebAddress(url) ? url.trimmed() : QString();
}

// When the path is not a regular file, the addresses set earlier stay as they were.
void TDiskMenu::LoadSettings(const QString &iniPath) {
    if (!QFileInfo(iniPath).isFile())
        return;
    QSettings ini(iniPath, QSettings::IniFormat);
    // An unquoted value with commas reads as a list: its parts are joined back.
    const auto read = [&ini](const char *key) {
        // A missing key gives an empty list and so an empty text, which SetNewsUrl turns into no
        // address.
        return ini.value(QStringLiteral("News/") + QLatin1String(key)).toStringList().join(QLatin1Char(','));
    };
    SetNewsUrl(Russian, read("Russian"));
    SetNewsUrl(English, read("English"));
}

QString TDiskMenu::NewsUrl(int language) const {
    return ValidLanguage(language) ? news_[language] : QString();
}

// Gives 6, 7 and 4. Any other page gives 0, so loops over items run zero times there.
int TDiskMenu::ItemCount(int page) {
    switch (page) {
    case 1:
        return int(std::size(Page1));
    case 2:
        return int(std::size(Page2Rus));
    case 3:
        return int(std::size(Page3));
    default:
        return 0;
    }
}

// For example, page 3, English, item 2 takes Page3[1] and returns {165, 192, 582, 217}.
Rect TDiskMenu::ItemRect(int page, int language, int item) {
    if (!ValidLanguage(language) || item < 1 || item > ItemCount(page))
        return {};
    const int i = item - 1;
    if (page == 2) {
        const Place &p = language == Russian ? Page2Rus[i] : Page2Eng[i];
        if (p.left == 0 && p.top == 0 && p.bottom == 0)
            return {}; // no such item in this language: an empty area that nothing hits
        return {p.left, p.top, RightEdge, p.bottom};
    }
    // Only pages 1 and 3 get here, because ItemCount is 0 for every page other than 1 to 3.
    const Row &r = page == 1 ? Page1[i] : Page3[i];
    return {language == Russian ? r.leftRus : r.leftEng, r.top, RightEdge, r.bottom};
}

QString TDiskMenu::DocumentPath(int page, int language, int item) {
    if (!ValidLanguage(language) || item < 1 || item > ItemCount(page))
        return {};
    const DocPair *pair = nullptr;
    // Page 1 items 1, 2, 5 and 6 leave pair null and get an empty path.
    if (page == 1 && (item == 3 || item == 4))
        pair = &Page1Docs[item - 3];
    else if (page == 2)
        pair = &Page2Docs[item - 1];
    else if (page == 3)
        pair = &Page3Docs[item - 1];
    if (!pair)
        return {};
    return QString::fromUtf8(language == Russian ? pair->rus : pair->eng);
}

// The position is stored even when nothing is hit. The footer counts as active only while the
// current language has an address.
bool TDiskMenu::MouseMove(int x, int y) {
    lastX_ = x;
    lastY_ = y;
    for (int item = 1; item <= ItemCount(page_); ++item)
        if (ItemRect(page_, language_, item).Hits(x, y))
            return true;
    if (page_ != 1 && BackRect.Hits(x, y))
        return true;
    return (NewsRect.Hits(x, y) && !news_[language_].isEmpty()) || ExitRect.Hits(x, y);
}

// The checks run in this order: close button, items, footer, back arrow. The first match wins.
Action TDiskMenu::Click() {
    const int x = lastX_, y = lastY_;
    if (ExitRect.Hits(x, y))
        return {ActionKind::Exit, page_, {}};
    for (int item = 1; item <= ItemCount(page_); ++item) {
        if (!ItemRect(page_, language_, item).Hits(x, y))
            continue;
        // Item 1 returns the folder in which the installer is searched for, not a file.
        if (page_ == 1 && item == 1)
            return {ActionKind::Installer, page_, InstallFolder()};
        if (page_ == 1 && item == 2)
            return {ActionKind::Program, page_, ReaderInstaller()};
        if (page_ == 1 && (item == 5 || item == 6)) {
            // Item 5 leads to page 2 and item 6 to page 3. page_ is set before returning, so the
            // Action reports the new page.
            page_ = item == 5 ? 2 : 3;
            return {ActionKind::ShowPage, page_, {}};
        }
        return {ActionKind::Document, page_, DocumentPath(page_, language_, item)};
    }
    if (NewsRect.Hits(x, y) && !news_[language_].isEmpty())
        return {ActionKind::Url, page_, news_[language_]};
    if (page_ != 1 && BackRect.Hits(x, y)) {
        // The back arrow exists only on pages 2 and 3, and it always leads to page 1.
        page_ = 1;
        return {ActionKind::ShowPage, page_, {}};
    }
    return {ActionKind::None, page_, {}};
}

QString TDiskMenu::ErrorCaption(int language) {
    // An invalid language falls back to the English texts.
    return QString::fromUtf8(Messages[ValidLanguage(language) ? language : English][0]);
}

QString TDiskMenu::ErrorText(int language, int code) {
    return QString::fromUtf8(Messages[ValidLanguage(language) ? language : English][MessageIndex(code)]);
}

} // namespace disk
