// Launches relative to the menu's folder through a scripted shell.
#include "dialogs/scripteddialogs.h"
#include "unitDiskLauncher.h"
#include "support/qttempdir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace disk;

namespace {

void Touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class DiskLauncherTest : public testing::Test {
protected:
    testsupport::QtTempDir dir;
    dialogs::ScriptedDialogs shell;
    dialogs::Dialogs::Installer use{shell};
    QString Root() const { return QFileInfo(dir.path()).canonicalFilePath(); }
    std::vector<QString> Opened() const {
        std::vector<QString> opened;
        for (const dialogs::Call &call : shell.Calls())
            if (call.kind == dialogs::CallKind::ShellOpen)
                opened.push_back(call.text);
        return opened;
    }
};

} // namespace

TEST_F(DiskLauncherTest, InstallerIsFirstMatchByNameWithoutCase) {
    Touch(dir.filePath("Install/Pondera 3.0.exe"));
    Touch(dir.filePath("Install/pondera 2.0.EXE"));
    Touch(dir.filePath("Install/Pondera.exe"));           // no space: no match
    Touch(dir.filePath("Install/APondera 1.exe"));        // does not start with the name
    QDir().mkpath(dir.filePath("Install/Pondera 0.exe")); // a folder is not an installer
    TDiskLauncher launcher(dir.path());
    QString relative;
    EXPECT_FALSE(launcher.FindInstaller(relative));
    EXPECT_EQ(relative, "Install/pondera 2.0.EXE");
    EXPECT_FALSE(launcher.Launch({ActionKind::Installer, 1, "Install"}));
    EXPECT_EQ(Opened(), std::vector<QString>{Root() + "/Install/pondera 2.0.EXE"});
}

TEST_F(DiskLauncherTest, MissingFilesGiveShellCodes) {
    TDiskLauncher launcher(dir.path());
    // No install folder: path not found; an empty one: file not found.
    EXPECT_EQ(launcher.Launch({ActionKind::Installer, 1, "Install"}), PathNotFound);
    QDir().mkpath(dir.filePath("Install"));
    Touch(dir.filePath("Install/AdobeReader6.exe"));
    EXPECT_EQ(launcher.Launch({ActionKind::Installer, 1, "Install"}), FileNotFound);
    // The reader's installer is there; a document in a missing folder and a missing document are not.
    EXPECT_FALSE(launcher.Launch({ActionKind::Program, 1, "Install/AdobeReader6.exe"}));
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 2, "Docs/Rus/2.1.Article.pdf"}), PathNotFound);
    QDir().mkpath(dir.filePath("Docs/Rus"));
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 2, "Docs/Rus/2.1.Article.pdf"}), FileNotFound);
    EXPECT_EQ(Opened(), std::vector<QString>{Root() + "/Install/AdobeReader6.exe"});
}

TEST_F(DiskLauncherTest, ShellFailureIsReported) {
    Touch(dir.filePath("Docs/Eng/2.6.Lumet-C.pdf"));
    shell.SetShellResult(false);
    TDiskLauncher launcher(dir.path());
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 2, "Docs/Eng/2.6.Lumet-C.pdf"}), NoAssociation);
    EXPECT_EQ(launcher.Launch({ActionKind::Url, 1, "https://news.invalid/en/"}), NoAssociation);
}

TEST_F(DiskLauncherTest, NothingOutsideTheFolderIsOpened) {
    testsupport::QtTempDir outside;
    Touch(outside.filePath("tool.exe"));
    Touch(outside.filePath("doc.pdf"));
    QDir().mkpath(dir.filePath("Install"));
    ASSERT_TRUE(QFile::link(outside.filePath("tool.exe"), dir.filePath("Install/Pondera 3.0.exe")));
    QDir().mkpath(dir.filePath("Docs"));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("Docs/Eng")));
    TDiskLauncher launcher(dir.path());
    EXPECT_EQ(launcher.Launch({ActionKind::Installer, 1, "Install"}), AccessDenied);
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 1, "Docs/Eng/doc.pdf"}), AccessDenied);
    Touch(dir.filePath("Docs/inside.pdf"));
    EXPECT_EQ(
        launcher.Launch({ActionKind::Document, 1, "../" + QFileInfo(outside.path()).fileName() + "/doc.pdf"}),
        AccessDenied);
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 1, outside.filePath("doc.pdf")}), AccessDenied);
    EXPECT_EQ(launcher.Launch({ActionKind::Document, 1, "Docs"}), AccessDenied); // a folder
    EXPECT_EQ(launcher.Launch({ActionKind::Url, 1, "file:///bin/sh"}), AccessDenied);
    EXPECT_TRUE(Opened().empty());
    // A stored '\' separator still finds the file inside.
    EXPECT_FALSE(launcher.Launch({ActionKind::Document, 1, "Docs\\inside.pdf"}));
    EXPECT_EQ(Opened(), std::vector<QString>{Root() + "/Docs/inside.pdf"});
}
