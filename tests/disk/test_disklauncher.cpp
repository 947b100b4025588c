// Launches relative to the menu's folder, handed to a stand-in opener.
#include "diskfixture.h"
#include "support/qttempdir.h"
#include "unitDiskLauncher.h"

using namespace disk;
using namespace disktest;

namespace {

class DiskLauncherTest : public testing::Test {
protected:
    void SetUp() override { App(); }
    QString Root() const { return QFileInfo(dir.path()).canonicalFilePath(); }
    // Waits until the opener's exit status of every launch has come.
    void Settle() {
        ASSERT_TRUE(WaitFor([&] { return launcher.Waiting() == 0; }));
    }

    testsupport::QtTempDir dir;
    StandInOpener opener;
    TDiskLauncher launcher{dir.path(), opener.Path()};
};

} // namespace

TEST_F(DiskLauncherTest, InstallerIsFoundButNotStarted) {
    Touch(dir.filePath("Install/Pondera 3.0.exe"));
    Touch(dir.filePath("Install/pondera 2.0.EXE"));
    Touch(dir.filePath("Install/Pondera.exe"));           // no space: no match
    Touch(dir.filePath("Install/APondera 1.exe"));        // does not start with the name
    QDir().mkpath(dir.filePath("Install/Pondera 0.exe")); // a folder is not an installer
    Touch(dir.filePath("Install/AdobeReader6.exe"));
    QString relative;
    EXPECT_FALSE(launcher.FindInstaller(relative));
    EXPECT_EQ(relative, "Install/pondera 2.0.EXE");
    // Both installers are Windows programs: found, they are reported as a bad format.
    EXPECT_EQ(launcher.Launch({ActionKind::Installer, 1, "Install"}), BadFormat);
    EXPECT_EQ(launcher.Launch({ActionKind::Program, 1, "Install/AdobeReader6.exe"}), BadFormat);
    EXPECT_EQ(launcher.Waiting(), 0);
    EXPECT_TRUE(opener.Opened().isEmpty());
}

TEST_F(DiskLauncherTest, MissingFilesGiveShellCodes) {
    // No install folder: path not found; one without the installers: file not found.
    EXPECT_EQ(launcher.Launch({ActionKind::Installer, 1, "Install"}), PathNotFound);
    EXPECT_EQ(launcher.Launch({ActionKind::Program, 1, "Install/AdobeReader6.exe"}), PathNotFound);
    QDir().mkpath(dir.filePath("Install"));
    EXPECT_EQ(launcher.Launch({ActionKind::Installer, 1, "Install"}), FileNotFound);
    EXPECT_EQ(launcher.Launch({ActionKind::Program, 1, "Install/AdobeReader6.exe"}), FileNotFound);
    // A document in a missing folder and a missing document.
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 2, "Docs/Rus/2.1.Article.pdf"}), PathNotFound);
    QDir().mkpath(dir.filePath("Docs/Rus"));
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 2, "Docs/Rus/2.1.Article.pdf"}), FileNotFound);
    EXPECT_EQ(launcher.Waiting(), 0);
    EXPECT_TRUE(opener.Opened().isEmpty());
}

TEST_F(DiskLauncherTest, OpenerGetsTheAbsolutePathOrTheAddress) {
    Touch(dir.filePath("Docs/Eng/2.6.Lumet-C.pdf"));
    EXPECT_FALSE(launcher.Launch({ActionKind::Document, 2, "Docs/Eng/2.6.Lumet-C.pdf"}));
    Settle();
    EXPECT_FALSE(launcher.Launch({ActionKind::Url, 1, " https://example.test/en/news "}));
    Settle();
    EXPECT_EQ(opener.Opened(),
              QStringList({Root() + "/Docs/Eng/2.6.Lumet-C.pdf", "https://example.test/en/news"}));
}

TEST_F(DiskLauncherTest, NothingOutsideTheFolderIsOpened) {
    testsupport::QtTempDir outside;
    Touch(outside.filePath("tool.exe"));
    Touch(outside.filePath("doc.pdf"));
    QDir().mkpath(dir.filePath("Install"));
    ASSERT_TRUE(QFile::link(outside.filePath("tool.exe"), dir.filePath("Install/Pondera 3.0.exe")));
    QDir().mkpath(dir.filePath("Docs"));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("Docs/Eng")));
    EXPECT_EQ(launcher.Launch({ActionKind::Installer, 1, "Install"}), AccessDenied);
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 1, "Docs/Eng/doc.pdf"}), AccessDenied);
    Touch(dir.filePath("Docs/inside.pdf"));
    EXPECT_EQ(
        launcher.Launch({ActionKind::Document, 1, "../" + QFileInfo(outside.path()).fileName() + "/doc.pdf"}),
        AccessDenied);
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 1, outside.filePath("doc.pdf")}), AccessDenied);
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 1, "Docs"}), AccessDenied); // a folder
    EXPECT_EQ(launcher.Launch({ActionKind::Url, 1, "file:///bin/sh"}), AccessDenied);
    EXPECT_EQ(launcher.Launch({ActionKind::Url, 1, "-v"}), AccessDenied);
    EXPECT_EQ(launcher.Waiting(), 0);
    // A stored '\' separator still finds the file inside.
    EXPECT_FALSE(launcher.Launch({ActionKind::Document, 1, "Docs\\inside.pdf"}));
    Settle();
    EXPECT_EQ(opener.Opened(), QStringList{Root() + "/Docs/inside.pdf"});
}
