// The menu window driven headless with the mouse: launches go to a stand-in opener, boxes to a
// scripted dialog service.
#include "Main.h"
#include "dialogs/scripteddialogs.h"
#include "diskfixture.h"
#include "support/qttempdir.h"
#include "support/tabwalk.h"
#include "unitDiskPages.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>

using namespace disk;
using namespace disktest;

namespace {

class DiskWindowTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        shell.SetFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    }
    void Open(const StandInOpener &with) {
        form = std::make_unique<TForm1>(dir.path(), with.Path());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void Open() { Open(opener); }
    // Waits until the opener's exit status of every launch has come.
    void Settle() {
        ASSERT_TRUE(WaitFor([&] { return form->Launcher().Waiting() == 0; }));
    }
    void WriteIni(const QByteArray &content) { Write(dir.filePath("disk.ini"), content); }
    // Moves the mouse to a point of the window and clicks there, as a user does.
    void ClickAt(int x, int y) {
        // The press goes to the control on top at that point, as the window system would send it.
        QTest::mouseMove(form.get(), QPoint(x, y));
        QWidget *target = form->childAt(x, y);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(form.get(), QPoint(x, y)));
    }
    // A click that launches something; waits for the opener's exit status.
    void LaunchAt(int x, int y) {
        ClickAt(x, y);
        Settle();
    }
    // The picture on top of the window's page area.
    QWidget *Front() const { return form->childAt(100, 100); }
    void ExpectPage(int page, int language) {
        EXPECT_EQ(form->Menu().CurrentPage(), page);
        EXPECT_EQ(form->Menu().CurrentLanguage(), language);
        EXPECT_EQ(Front(), form->PageImage(page, language));
        EXPECT_EQ(form->ShownPage(), form->PageImage(page, language));
        // The frame surrounds the selected flag and lies over both flags.
        const QWidget *flag = language == Russian ? form->Image1() : form->Image2();
        EXPECT_EQ(form->Shape1()->x(), flag->x() - 2);
        EXPECT_EQ(form->childAt(flag->x() - 1, 20), form->Shape1());
    }
    QString Root() const { return QFileInfo(dir.path()).canonicalFilePath(); }

    testsupport::QtTempDir dir;
    StandInOpener opener;
    dialogs::ScriptedDialogs shell;
    dialogs::Dialogs::Installer use{shell};
    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(DiskWindowTest, OpensOnEnglishFirstPageBorderless) {
    Open();
    EXPECT_EQ(form->size(), QSize(599, 432));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    ExpectPage(1, English);
    EXPECT_EQ(form->Shape1()->geometry(), QRect(483, 9, 36, 26));
}

TEST_F(DiskWindowTest, PagesAndLanguagesChange) {
    Open();
    ClickAt(400, 330); // product overview
    ExpectPage(2, English);
    ClickAt(30, 380); // back
    ExpectPage(1, English);
    ClickAt(400, 380); // documentation
    ExpectPage(3, English);
    ClickAt(530, 20); // Russian flag
    ExpectPage(1, Russian);
    EXPECT_EQ(form->Shape1()->geometry(), QRect(522, 9, 36, 26));
    ClickAt(400, 380);
    ExpectPage(3, Russian);
    ClickAt(540, 20); // the selected flag, under the frame, again
    ExpectPage(1, Russian);
    ClickAt(400, 330);
    ExpectPage(2, Russian);
    ClickAt(495, 20); // British flag
    ExpectPage(1, English);
    EXPECT_TRUE(shell.Calls().empty());
}

// Every control the menu draws is reached by Tab and Shift+Tab, in the order it is read, and named by
// what the page shows in the menu's language, never by a picture's internal name; Space or Enter
// presses it as the pointer does.
TEST_F(DiskWindowTest, EveryControlIsReachedByTabAndNamedAsShown) {
    WriteIni("[News]\nRussian=https://example.test/ru/\nEnglish=https://example.test/en/\n");
    Open();
    ASSERT_TRUE(testsupport::ActivateWindow(form.get()));
    auto names = [&](const QList<QWidget *> &widgets) {
        QStringList out;
        for (QWidget *w : widgets)
            out << QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        return out.join(" | ").toStdString();
    };
    struct Case {
        int language;
        const char *title, *controls;
    } cases[] = {
        {English, "Pondera 3.0 program disk",
         "English | Русский | Close | Install Pondera 3.0 | Install Adobe Reader 6 | Standard working mode | "
         "Extended working mode | Product overview | Documentation | News: https://example.test/en/"},
        {Russian, "Диск программы Pondera 3.0",
         "English | Русский | Закрыть | Установить программу Pondera 3.0 | Установить Adobe Reader 6 | "
         "Стандартный режим работы | Расширенный режим работы | Обзор продукции | Документация | "
         "Новости: https://example.test/ru/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        const testsupport::TabWalk walk = testsupport::WalkTab(form.get(), true);
        EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join('\n').toStdString();
        EXPECT_EQ(names(walk.passed), c.controls);
        EXPECT_TRUE(testsupport::WalkTab(form.get(), false).faults.isEmpty());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(form->ShownPage())->text(QAccessible::Name), c.title);
        for (QWidget *w : form->findChildren<QWidget *>())
            if (w->isVisibleTo(form.get()))
                EXPECT_NE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), w->objectName());
        // The keyboard turns to the product overview and back, and to the other language.
        walk.passed[7]->setFocus();
        QTest::keyClick(walk.passed[7], Qt::Key_Space);
        ExpectPage(2, c.language);
        QWidget *back = nullptr;
        for (QWidget *w : testsupport::TabStops(form.get()))
            if (QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name) ==
                (c.language == English ? "Back" : "Назад"))
                back = w;
        ASSERT_NE(back, nullptr);
        back->setFocus();
        QTest::keyClick(back, Qt::Key_Return);
        ExpectPage(1, c.language);
        QWidget *flag = walk.passed[1];
        flag->setFocus();
        QTest::keyClick(flag, Qt::Key_Space);
        ExpectPage(1, Russian);
    }
    EXPECT_TRUE(shell.Calls().empty());
}

TEST_F(DiskWindowTest, ItemsLaunchTheirTargetsPerLanguage) {
    Touch(dir.filePath("Docs/Eng/1.1.Standard Profile.pdf"));
    Touch(dir.filePath("Docs/Rus/1.2.Advanced Profile.pdf"));
    Touch(dir.filePath("Docs/Eng/2.2.Dravo-AX.pdf"));
    Touch(dir.filePath("Docs/Rus/2.2.Kestal-A7.pdf"));
    Touch(dir.filePath("Docs/Rus/3.4.Certificate for Lumet series.pdf"));
    WriteIni("[News]\nRussian=https://example.test/ru/novosti\nEnglish=file:///bin/sh\n");
    Open();
    LaunchAt(300, 250); // standard mode
    LaunchAt(300, 412); // news: no web address in English, the footer is inactive
    ClickAt(400, 330);  // page 2
    LaunchAt(300, 160); // first model
    ClickAt(530, 20);   // Russian
    LaunchAt(100, 290); // extended mode
    LaunchAt(300, 412); // news
    ClickAt(400, 330);  // page 2
    LaunchAt(300, 200); // first model
    ClickAt(30, 380);   // back
    ClickAt(400, 380);  // page 3
    LaunchAt(170, 290); // certificate
    const QStringList expected = {Root() + "/Docs/Eng/1.1.Standard Profile.pdf",
                                  Root() + "/Docs/Eng/2.2.Dravo-AX.pdf",
                                  Root() + "/Docs/Rus/1.2.Advanced Profile.pdf",
                                  "https://example.test/ru/novosti",
                                  Root() + "/Docs/Rus/2.2.Kestal-A7.pdf",
                                  Root() + "/Docs/Rus/3.4.Certificate for Lumet series.pdf"};
    EXPECT_EQ(opener.Opened(), expected);
    EXPECT_TRUE(shell.Boxes().empty());
}

TEST_F(DiskWindowTest, MissingFilesShowErrorInCurrentLanguage) {
    QDir().mkpath(dir.filePath("Install"));
    WriteIni("[News]\nEnglish=https://example.test/en/\n");
    StandInOpener failing("exit 3"); // no tool for the address
    shell.Reply(dialogs::Answer::Ok).Reply(dialogs::Answer::Ok).Reply(dialogs::Answer::Ok);
    Open(failing);
    ClickAt(530, 20);   // Russian
    ClickAt(300, 160);  // no installer in the folder
    ClickAt(495, 20);   // English
    ClickAt(400, 380);  // page 3
    ClickAt(200, 160);  // missing manual
    LaunchAt(300, 412); // news: the opener fails
    const std::vector<dialogs::Call> boxes = shell.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].boxKind, dialogs::BoxKind::Error);
    EXPECT_EQ(boxes[0].caption, "Ошибка");
    EXPECT_EQ(boxes[0].text, "Файл не найден");
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_EQ(boxes[1].text, "Path not found");
    EXPECT_EQ(boxes[2].boxKind, dialogs::BoxKind::Error);
    EXPECT_EQ(boxes[2].text, "File is not associated with any application");
    EXPECT_EQ(failing.Opened(), QStringList{"https://example.test/en/"});
    EXPECT_TRUE(shell.Finished());
    ExpectPage(3, English); // the menu stays as it was
}

TEST_F(DiskWindowTest, OpenerOutcomesShowErrorInCurrentLanguage) {
    enum Start { Runs, Missing, NotExecutable };
    struct Case {
        Start start;
        const char *body;      // of a stand-in that runs
        const char *rus, *eng; // the box text; nullptr: no box
    };
    const char *noTool[] = {"Файл не ассоциирован ни с одним приложением",
                            "File is not associated with any application"};
    const char *failed[] = {"Ошибка исполнения команды", "Command execution error"};
    const Case cases[] = {
        {Runs, "exit 0", nullptr, nullptr},
        {Runs, "exit 2", "Файл не найден", "File not found"},
        {Runs, "exit 3", noTool[0], noTool[1]},
        {Missing, "", noTool[0], noTool[1]},
        {NotExecutable, "", noTool[0], noTool[1]},
        {Runs, "exit 1", failed[0], failed[1]},
        {Runs, "exit 4", failed[0], failed[1]},
        {Runs, "exit 77", failed[0], failed[1]},
        {Runs, "kill -KILL $$", failed[0], failed[1]}, // crashed
    };
    Touch(dir.filePath("Docs/Rus/1.1.Standard Profile.pdf"));
    Touch(dir.filePath("Docs/Eng/1.1.Standard Profile.pdf"));
    WriteIni("[News]\nRussian=https://example.test/ru/\nEnglish=https://example.test/en/\n");
    for (const Case &c : cases) {
        for (int language : {Russian, English}) {
            SCOPED_TRACE(testing::Message() << c.start << " " << c.body << " language " << language);
            StandInOpener stand(c.body);
            if (c.start == Missing) {
                ASSERT_TRUE(QFile::remove(stand.Path()));
            } else if (c.start == NotExecutable) {
                ASSERT_TRUE(QFile(stand.Path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
            }
            const char *text = language == Russian ? c.rus : c.eng;
            shell.Clear();
            if (text)
                shell.Reply(dialogs::Answer::Ok).Reply(dialogs::Answer::Ok);
            Open(stand);
            if (language == Russian)
                ClickAt(530, 20);
            // A document and the news page: each launch reports on its own.
            LaunchAt(300, 250);
            LaunchAt(300, 412);
            if (c.start == Runs) {
                const char *folder = language == Russian ? "/Docs/Rus/" : "/Docs/Eng/";
                const char *news =
                    language == Russian ? "https://example.test/ru/" : "https://example.test/en/";
                EXPECT_EQ(stand.Opened(), QStringList({Root() + folder + "1.1.Standard Profile.pdf",
                                                       QString::fromLatin1(news)}));
            }
            const std::vector<dialogs::Call> boxes = shell.Boxes();
            ASSERT_EQ(boxes.size(), text ? 2u : 0u);
            EXPECT_TRUE(shell.Finished());
            for (const dialogs::Call &box : boxes) {
                EXPECT_EQ(box.boxKind, dialogs::BoxKind::Error);
                EXPECT_EQ(box.caption, language == Russian ? "Ошибка" : "Error");
                EXPECT_EQ(box.text, QString::fromUtf8(text));
            }
            ExpectPage(1, language);
        }
    }
}

TEST_F(DiskWindowTest, SlowOpenerNeitherHoldsTheWindowNorIsStopped) {
    // Each start runs until the test releases it (or about half a minute), notes that it ended and
    // fails.
    StandInOpener slow(
        "dir=$(dirname \"$0\"); i=0\n"
        "while ! rm \"$dir/release\" 2>/dev/null && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
        "echo \"$1\" >> \"$dir/ended\"\nexit 4");
    const auto ended = [&] {
        QFile file(slow.File("ended"));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    };
    Touch(dir.filePath("Docs/Eng/1.1.Standard Profile.pdf"));
    shell.Reply(dialogs::Answer::Ok);
    Open(slow);

    // Within the bound: the click comes back at once, the window goes on, and the late failure is
    // reported.
    QElapsedTimer clock;
    clock.start();
    ClickAt(300, 250);
    EXPECT_LT(clock.elapsed(), TDiskLauncher::DefaultWaitMs / 2);
    EXPECT_EQ(form->Launcher().Waiting(), 1);
    ClickAt(400, 380);
    ExpectPage(3, English);
    Write(slow.File("release"));
    Settle();
    EXPECT_EQ(ended(), 1);
    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].text, "Command execution error");
    ExpectPage(3, English);

    // Past the bound: no longer listened to, but neither the bound nor the menu's end stops it.
    form->Launcher().SetWaitLimit(200);
    ClickAt(30, 380); // back
    ClickAt(300, 250);
    Settle();
    EXPECT_EQ(ended(), 1);
    form.reset();
    Write(slow.File("release"));
    EXPECT_TRUE(WaitFor([&] { return ended() == 2; }));
    EXPECT_EQ(shell.Boxes().size(), 1u);
    EXPECT_TRUE(shell.Finished());
}

TEST_F(DiskWindowTest, InstallersAreFoundButNotStarted) {
    for (int i = 0; i < 6; ++i)
        shell.Reply(dialogs::Answer::Ok);
    Open();
    ClickAt(530, 20);  // Russian
    ClickAt(300, 160); // no install folder
    ClickAt(300, 200);
    QDir().mkpath(dir.filePath("Install"));
    ClickAt(495, 20);  // English
    ClickAt(300, 160); // no installer in the folder
    ClickAt(300, 200);
    Touch(dir.filePath("Install/Pondera 3.0.exe"));
    Touch(dir.filePath("Install/AdobeReader6.exe"));
    ClickAt(300, 160); // both there
    ClickAt(300, 200);
    const char *expected[] = {"Путь не найден", "Путь не найден",  "File not found",
                              "File not found", "Bad file format", "Bad file format"};
    const std::vector<dialogs::Call> boxes = shell.Boxes();
    ASSERT_EQ(boxes.size(), std::size(expected));
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i].text, QString::fromUtf8(expected[i])) << i;
    EXPECT_TRUE(shell.Finished());
    EXPECT_EQ(form->Launcher().Waiting(), 0);
    EXPECT_TRUE(opener.Opened().isEmpty());
    ClickAt(530, 20); // and in Russian
    shell.Reply(dialogs::Answer::Ok);
    ClickAt(300, 200);
    EXPECT_EQ(shell.Boxes().back().caption, "Ошибка");
    EXPECT_EQ(shell.Boxes().back().text, "Неправильный формат файла");
}

TEST_F(DiskWindowTest, FooterWithoutAddressIsInactive) {
    // No disk.ini; then one with a Russian address only, quoted with commas in it, and an English
    // one that is no web address.
    struct Case {
        const char *ini; // nullptr: no file
        const char *rus, *eng;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr},
        {"[News]\nRussian=\"https://example.test/ru/?a=1,2;b\"\nEnglish=ftp://example.test/en/\n",
         "https://example.test/ru/?a=1,2;b", nullptr},
        {"[News]\nEnglish=https://example.test/en/?p=1,2\n", nullptr, "https://example.test/en/?p=1,2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no disk.ini");
        if (c.ini)
            WriteIni(c.ini);
        StandInOpener stand;
        Open(stand);
        QStringList expected;
        for (int language : {English, Russian}) {
            if (language == Russian)
                ClickAt(530, 20);
            const char *address = language == Russian ? c.rus : c.eng;
            ClickAt(400, 380); // also on an inner page
            QTest::mouseMove(form.get(), QPoint(300, 412));
            EXPECT_EQ(form->PageImage(3, language)->cursor().shape(),
                      address ? Qt::PointingHandCursor : Qt::ArrowCursor);
            LaunchAt(300, 412);
            ExpectPage(3, language);
            if (address)
                expected << QString::fromUtf8(address);
        }
        EXPECT_EQ(stand.Opened(), expected);
    }
    EXPECT_TRUE(shell.Calls().empty());
}

TEST_F(DiskWindowTest, CursorShowsActiveAreas) {
    Open();
    QTest::mouseMove(form.get(), QPoint(300, 160));
    EXPECT_EQ(form->PageImage(1, English)->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(form.get(), QPoint(100, 100));
    EXPECT_EQ(form->PageImage(1, English)->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DiskWindowTest, ExitAreaClosesTheWindow) {
    Open();
    ClickAt(400, 380);
    ClickAt(575, 20);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(shell.Calls().empty());
}

TEST_F(DiskWindowTest, FlagCursors) {
    Open();
    // The British flag is under the frame at first; the Russian flag shows the hand only once the
    // mouse has passed over the frame.
    QTest::mouseMove(form.get(), QPoint(530, 20));
    EXPECT_EQ(form->Image1()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(form.get(), QPoint(495, 20)); // the frame over the British flag
    EXPECT_EQ(form->Image1()->cursor().shape(), Qt::PointingHandCursor);
    ClickAt(530, 20); // Russian: now the British flag is free
    QTest::mouseMove(form.get(), QPoint(495, 20));
    EXPECT_EQ(form->Image2()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(DiskWindowTest, PageTitlesFitLeftOfTheFlags) {
    Open();
    // The title area ends short of the frame, which reaches 2 dots left of the leftmost flag.
    EXPECT_LT(TitleArea().right(), form->Shape1()->x());
    EXPECT_LT(TitleArea().right(), BritishFlagLeft - 2);
    for (int language : {Russian, English})
        for (int page : {1, 2, 3}) {
            const QString title = PageTitle(page, language);
            const QFont font = TitleFont(title);
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(title), TitleArea().width())
                << title.toStdString();
            EXPECT_GE(font.pixelSize(), 16) << title.toStdString();
        }
    // Titles that fit keep the full size.
    EXPECT_EQ(TitleFont(PageTitle(3, English)).pixelSize(), 24);
}
