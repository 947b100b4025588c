// The program's scale-file routines on a window's progress bars: the window busy while the files are
// built and free again on every way out, the exchange building on its window's progress, and the
// builder's refusals in the program's words, in the language shown and on a full disk.
#include "core/unitSharedQueries.h"
#include "exchangeshared/unitDornUsefull.h"
#include "exchangeshared/unitExchangeUi.h"
#include "scalefiles/scaletext.h"
#include "startup/unitWindowProgress.h"
#include "support/barswindow.h"
#include "support/programfolder.h"
#include "support/scratchmount.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <functional>
#include <memory>

namespace {

class BuildOnWindow : public UserBaseFolder {};

TEST_F(BuildOnWindow, BuildingKeepsTheWindowBusyAndRestoresItOnEveryWayOut) {
    QDir(home.path()).mkdir("FILES");
    for (int num = 1; num <= 250; ++num) { // more steps than a bar has percentages
        core::PluValues v;
        v.pluNum = num;
        v.pluNameWatch = "Товар " + std::to_string(num);
        v.pluNameScale = *scalefiles::MakeScaleTextLine(v.pluNameWatch, 1);
        v.pluContScale = v.advertScale = scalefiles::EmptyScaleText();
        ASSERT_TRUE(core::cmdInsertPLU(data->BaseConnect, v).ok());
    }
    BarsWindow window;
    window.show();
    // A bar moves only when its percentage changes; the file bar reaches the end of each of the five
    // files.
    int busySteps = 0, closeRefused = 0, unseenSteps = 0, filesEnded = 0;
    auto watch = [&](QProgressBar *bar, const std::function<void(int)> &more) {
        auto lastPercent = std::make_shared<int>(-1);
        QObject::connect(bar, &QProgressBar::valueChanged, [&, bar, lastPercent, more](int value) {
            const int maximum = bar->maximum();
            const int percent = maximum > 0 ? int(int64_t(value) * 100 / maximum) : -1;
            if (value > 0 && percent == *lastPercent)
                ++unseenSteps;
            *lastPercent = percent;
            filesEnded += bar == window.pbProc && maximum > 0 && value == maximum;
            more(value);
        });
    };
    watch(window.pbProc, [](int) {});
    watch(window.pbTotal, [&](int) {
        if (window.panForm->isEnabled())
            return;
        ++busySteps;
        EXPECT_FALSE(window.button->isEnabled());
        if (!window.close())
            ++closeRefused;
    });
    ASSERT_TRUE(BuildScaleFiles(window.pbProc, window.pbTotal));
    EXPECT_GT(busySteps, 0);
    EXPECT_LE(busySteps, 101);
    EXPECT_EQ(unseenSteps, 0);
    EXPECT_EQ(filesEnded, 5);
    EXPECT_EQ(closeRefused, busySteps);
    EXPECT_TRUE(window.panForm->isEnabled());
    EXPECT_FALSE(window.pbTotal->isVisible());
    EXPECT_TRUE(QFile::exists(Path("FILES/logo.dat")));
    EXPECT_TRUE(BuildKeyboardFile(window.pbProc, window.pbTotal, 1));
    EXPECT_EQ(QFile(Path("FILES/keyboard.dat")).size(), 99 * 12);

    // A failure: the box shows after the window is enabled again.
    Sql("BASES/Taleko.mdb", "UPDATE TBL_LOGO SET LOGO = x'0102' WHERE NUM = 2");
    ASSERT_TRUE(OpenUserBase());
    script.Reply(dialogs::Answer::Ok);
    EXPECT_FALSE(BuildScaleFiles(window.pbProc, window.pbTotal));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
    EXPECT_TRUE(script.Boxes()[0].text.startsWith("Ошибка записи в файл Логотипов!\n\rЛоготип № 2: "));
    EXPECT_TRUE(window.panForm->isEnabled());
    EXPECT_TRUE(window.close());
}

// The exchange builds its files on the progress its window made, not on one of its own over the same
// bars: the builder's captions show alone meanwhile, the window is free again afterwards, and the
// progress then shows its percentages as before.
TEST_F(BuildOnWindow, TheExchangeBuildsOnItsWindowsProgress) {
    QDir(home.path()).mkdir("FILES");
    BarsWindow window;
    window.show();
    TWindowProgress progress(window.pbProc, window.pbTotal, nullptr);
    QStringList formats;
    QObject::connect(window.pbProc, &QProgressBar::valueChanged, [&](int) {
        if (!window.panForm->isEnabled()) // a running bar
            formats << window.pbProc->format();
    });
    ASSERT_TRUE(exchangeshared::BuildCatalogueFiles(progress, 1));
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_TRUE(formats.contains("Формирование файла Логотипов...")) << formats.join('|').toStdString();
    for (const QString &format : formats)
        EXPECT_FALSE(format.endsWith(" %p%")) << format.toStdString();
    EXPECT_TRUE(window.panForm->isEnabled());
    EXPECT_FALSE(window.pbTotal->isVisible());
    EXPECT_EQ(QFile(Path("FILES/keyboard.dat")).size(), 99 * 12);
    progress.Start(core::Bar::kTotal, 2, "Загрузка файлов...");
    EXPECT_EQ(window.pbTotal->format(), "Загрузка файлов... %p%");
}

// What a language makes of the data module's texts reaches the builder's refusal on a window.
TEST_F(BuildOnWindow, ARefusalIsToldInTheLanguageShown) {
    const QString component = data->siLangRT_MainData.Component();
    data->LangDispatcher.SetText(component, QStringLiteral("strLOGO_WRITE"), 2, QStringLiteral("Logo file!"));
    data->LangDispatcher.SetText(component, QStringLiteral("strLOGO_NO"), 2, QStringLiteral("Logo "));
    ASSERT_TRUE(data->LangDispatcher.SetActiveLanguage(2));
    QDir(home.path()).mkdir("FILES");
    Sql("BASES/Taleko.mdb", "UPDATE TBL_LOGO SET LOGO = x'0102' WHERE NUM = 2");
    ASSERT_TRUE(OpenUserBase());
    BarsWindow window;
    script.Reply(dialogs::Answer::Ok);
    EXPECT_FALSE(BuildScaleFiles(window.pbProc, window.pbTotal));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_TRUE(script.Boxes()[0].text.startsWith("Logo file!\n\rLogo 2: "))
        << script.Boxes()[0].text.toStdString();
}

// Building the scale files on a full FILES folder names the full disk after the builder's message.
TEST_F(BuildOnWindow, BuildingOnAFullDiskSaysThereIsNoSpace) {
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    ASSERT_TRUE(QFile::link(QString::fromStdString(disk.Path()), Path("FILES")));
    core::PluValues v;
    v.pluNum = 1;
    v.pluNameWatch = "Товар";
    v.pluNameScale = *scalefiles::MakeScaleTextLine(v.pluNameWatch, 1);
    v.pluContScale = v.advertScale = scalefiles::EmptyScaleText();
    ASSERT_TRUE(core::cmdInsertPLU(data->BaseConnect, v).ok());
    ASSERT_TRUE(disk.Fill());
    BarsWindow window;
    script.Reply(dialogs::Answer::Ok);
    EXPECT_FALSE(BuildScaleFiles(window.pbProc, window.pbTotal));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
    EXPECT_EQ(script.Boxes()[0].text.toStdString(),
              "Ошибка записи в файл Продуктов!\n\rНа диске нет свободного места");
    EXPECT_EQ(QDir(Path("FILES")).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "filler");
}

} // namespace
