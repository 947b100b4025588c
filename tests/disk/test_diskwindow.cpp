// The menu window driven headless with the mouse, launches going to a scripted shell.
#include "Main.h"
#include "dialogs/scripteddialogs.h"
#include "support/qttempdir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace disk;

namespace {

QApplication &App() {
    static int argc = 1;
    static char name[] = "test_disk";
    static char *argv[] = {name, nullptr};
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication *>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

void Touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class DiskWindowTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        shell.SetFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    }
    void Open() {
        form = std::make_unique<TForm1>(dir.path());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Moves the mouse to a point of the window and clicks there, as a user does.
    void ClickAt(int x, int y) {
        // The press goes to the control on top at that point, as the window system would send it.
        QTest::mouseMove(form.get(), QPoint(x, y));
        QWidget *target = form->childAt(x, y);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(form.get(), QPoint(x, y)));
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
    std::vector<QString> Opened() const {
        std::vector<QString> opened;
        for (const dialogs::Call &call : shell.Calls())
            if (call.kind == dialogs::CallKind::ShellOpen)
                opened.push_back(call.text);
        return opened;
    }

    testsupport::QtTempDir dir;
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

TEST_F(DiskWindowTest, ItemsLaunchTheirTargetsPerLanguage) {
    Touch(dir.filePath("Install/Pondera 3.0.exe"));
    Touch(dir.filePath("Install/AdobeReader6.exe"));
    Touch(dir.filePath("Docs/Eng/1.1.Standard Profile.pdf"));
    Touch(dir.filePath("Docs/Rus/1.2.Advanced Profile.pdf"));
    Touch(dir.filePath("Docs/Eng/2.2.Dravo-AX.pdf"));
    Touch(dir.filePath("Docs/Rus/2.2.Kestal-A7.pdf"));
    Touch(dir.filePath("Docs/Rus/3.4.Certificate for Lumet series.pdf"));
    QFile ini(dir.filePath("disk.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[News]\nRussian=https://example.test/ru/novosti\nEnglish=file:///bin/sh\n");
    ini.close();
    Open();
    ClickAt(300, 160); // install the program
    ClickAt(300, 200); // install the reader
    ClickAt(300, 250); // standard mode
    ClickAt(300, 412); // news
    ClickAt(400, 330); // page 2
    ClickAt(300, 160); // first model
    ClickAt(530, 20);  // Russian
    ClickAt(100, 290); // extended mode
    ClickAt(300, 412); // news
    ClickAt(400, 330); // page 2
    ClickAt(300, 200); // first model
    ClickAt(30, 380);  // back
    ClickAt(400, 380); // page 3
    ClickAt(170, 290); // certificate
    const std::vector<QString> expected = {Root() + "/Install/Pondera 3.0.exe",
                                           Root() + "/Install/AdobeReader6.exe",
                                           Root() + "/Docs/Eng/1.1.Standard Profile.pdf",
                                           "https://news.invalid/en/",
                                           Root() + "/Docs/Eng/2.2.Dravo-AX.pdf",
                                           Root() + "/Docs/Rus/1.2.Advanced Profile.pdf",
                                           "https://example.test/ru/novosti",
                                           Root() + "/Docs/Rus/2.2.Kestal-A7.pdf",
                                           Root() + "/Docs/Rus/3.4.Certificate for Lumet series.pdf"};
    EXPECT_EQ(Opened(), expected);
    EXPECT_TRUE(shell.Boxes().empty());
}

TEST_F(DiskWindowTest, MissingFilesShowErrorInCurrentLanguage) {
    QDir().mkpath(dir.filePath("Install"));
    shell.Reply(dialogs::Answer::Ok).Reply(dialogs::Answer::Ok).Reply(dialogs::Answer::Ok);
    Open();
    ClickAt(530, 20);  // Russian
    ClickAt(300, 160); // no installer in the folder
    ClickAt(495, 20);  // English
    ClickAt(400, 380); // page 3
    ClickAt(200, 160); // missing manual
    ClickAt(300, 412); // news: the shell fails
    shell.SetShellResult(false);
    ClickAt(300, 412);
    const std::vector<dialogs::Call> boxes = shell.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].boxKind, dialogs::BoxKind::Error);
    EXPECT_EQ(boxes[0].caption, "Ошибка");
    EXPECT_EQ(boxes[0].text, "Файл не найден");
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_EQ(boxes[1].text, "Path not found");
    EXPECT_EQ(boxes[2].text, "File is not associated with any application");
    EXPECT_TRUE(shell.Finished());
    ExpectPage(3, English); // the menu stays as it was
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
