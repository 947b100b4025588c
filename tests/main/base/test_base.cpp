// Program folder, utilities, version text and the built-in pictures, without any window.
#include "base/unitAppPath.h"
#include "base/unitPictures.h"
#include "base/unitUtils.h"
#include "base/unitVerInfo.h"
#include "core/unitMainDataTexts.h"
#include "registry/registry.h"
#include "support/qttempdir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "files/boundedfile.h"

#include <functional>
#include <sys/stat.h>
#include <vector>

namespace {

// Writes content over any file at path; the default one-byte content keeps the file non-empty. A
// failed open ends only this helper, with the failure recorded on the running test.
void Touch(const QString &path, const QByteArray &content = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Gives each test a fresh temporary folder as the program folder and points TALEKO_USER_REGISTRY
// at a file inside it, so registry reads and writes stay in that folder. TearDown clears the
// program path, so the next test does not start with a path into a removed folder.
class Base : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes Google Test skip the test body.
        ASSERT_TRUE(home.Valid());
        SetAppPath(home.path());
        qputenv("TALEKO_USER_REGISTRY", QFile::encodeName(home.filePath("user.ini")));
    }
    void TearDown() override { SetAppPath({}); }
    testsupport::QtTempDir home;
};

// Stored paths may use either separator and a leading '.' for the program folder. Both './' and
// '.\\' forms resolve under AppPath, which ends with '/'. An absolute path only has its
// backslashes turned to slashes, and a bare '.' comes back unchanged. The built-in language RUS
// lives in DATA/, any other code in LANGUAGE/<code>/.
TEST_F(Base, ProgramPathResolvesStoredPaths) {
    const QString app = AppPath();
    EXPECT_TRUE(app.endsWith('/'));
    EXPECT_EQ(ProgramPath(".\\BASES\\x.mdb"), app + "BASES/x.mdb");
    EXPECT_EQ(ProgramPath("./BASES/x.mdb"), app + "BASES/x.mdb");
    EXPECT_EQ(ProgramPath("/srv/a\\b.mdb"), "/srv/a/b.mdb");
    EXPECT_EQ(ProgramPath("."), ".");
    EXPECT_EQ(LanguageFolder("RUS"), app + "DATA/");
    EXPECT_EQ(LanguageFolder("ENG"), app + "LANGUAGE/ENG/");
}

// A code names the built-in language or a folder of LANGUAGE/; any other text (from the registry, say)
// never becomes a path: its folder is the built-in language's.
TEST_F(Base, OnlyALanguageCodeNamesALanguageFolder) {
    const QString app = AppPath();
    for (const char *good : {"RUS", "ENG"})
        EXPECT_TRUE(IsLanguageCode(good)) << good;
    // Empty text, dot names, climbs out of LANGUAGE/, absolute paths and backslashes are each
    // refused. For each of them, both the language folder and the empty user base fall back to
    // DATA/.
    for (const char *bad : {"", ".", "..", "../DATA", "ENG/..", "/etc", "a\\b"}) {
        EXPECT_FALSE(IsLanguageCode(bad)) << bad;
        EXPECT_EQ(LanguageFolder(bad), app + "DATA/") << bad;
        EXPECT_EQ(EmptyUserBase(bad), app + "DATA/Default.mdb") << bad;
    }
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one compare
// alike; tests that care about existence use QFileInfo::exists.
QByteArray Content(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets or clears an environment variable for the length of a scope.
class EnvScope {
public:
    // A null QString, such as a default-constructed {}, unsets the variable; an empty but non-null
    // one would set it to empty text.
    EnvScope(const char *name, const QString &value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    // had_ is kept apart from old_ because qgetenv returns an empty array both for an unset
    // variable and for one set to empty text; the destructor restores whichever of the two held
    // before.
    ~EnvScope() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

TEST_F(Base, ProgramFoldersByLayoutAndEnvironment) {
    // A build's program folder (DATA/ beside the executable) and an installed one (bin/ beside
    // share/taleko/).
    const QString build = home.filePath("build/Taleko"), prefix = home.filePath("usr");
    ASSERT_TRUE(QDir().mkpath(build + "/DATA") && QDir().mkpath(prefix + "/bin"));
    const QString user = home.filePath("user"), xdg = home.filePath("xdg");
    // Each case gives the executable's folder, the TALEKO_HOME and XDG_DATA_HOME values ({} leaves
    // the variable unset), and the expected installed folder and program folder. TALEKO_HOME wins
    // in both layouts. An installed program otherwise uses XDG_DATA_HOME/taleko/ only when that
    // value is absolute, else ~/.local/share/taleko/.
    const struct {
        const char *what;
        QString executable, taleko, xdgData, installed, appPath;
    } cases[] = {
        {"build folder runs where it stands", build, {}, xdg, build + "/", build + "/"},
        {"build folder with TALEKO_HOME", build, user, xdg, build + "/", user + "/"},
        {"installed, XDG_DATA_HOME", prefix + "/bin", {}, xdg, prefix + "/share/taleko/", xdg + "/taleko/"},
        {"installed, TALEKO_HOME first", prefix + "/bin", user, xdg, prefix + "/share/taleko/", user + "/"},
        {"installed, relative XDG_DATA_HOME ignored",
         prefix + "/bin",
         {},
         "rel/data",
         prefix + "/share/taleko/",
         QDir::homePath() + "/.local/share/taleko/"},
        {"installed, no XDG_DATA_HOME",
         prefix + "/bin",
         {},
         {},
         prefix + "/share/taleko/",
         QDir::homePath() + "/.local/share/taleko/"},
    };
    for (const auto &c : cases) {
        // Both scopes end with each iteration, so every case starts from the environment the test
        // began with.
        const EnvScope taleko("TALEKO_HOME", c.taleko), data("XDG_DATA_HOME", c.xdgData);
        const ProgramFolders folders = FindProgramFolders(c.executable);
        EXPECT_EQ(folders.installed, c.installed) << c.what;
        EXPECT_EQ(folders.home, c.appPath) << c.what;
    }
}

TEST_F(Base, NewProgramFolderIsMadeReadyFromTheInstalledOne) {
    const QString installed = home.filePath("share/taleko/"), user = home.filePath("home/");
    // Files in DATA/, LANGUAGE/ and a picture set, at several depths, so copying is checked
    // through nested folders.
    const QStringList parts = {
        "DATA/Data.mdb",       "DATA/Default.mdb",      "DATA/FONTS/font_s_8x16.bmp",
        "DATA/HelpRV.pdf",     "LANGUAGE/ENG/lang.sil", "LANGUAGE/ENG/FONTS/font_s_8x16.bmp",
        "PIC/Modern/Close.png"};
    for (const QString &part : parts) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(installed + part).absolutePath()));
        // Each file holds its own relative path, so a copy can be matched to the source it came
        // from.
        Touch(installed + part, part.toUtf8());
        // An installation's files may be read-only; the user's copies are not.
        ASSERT_TRUE(QFile::setPermissions(installed + part, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    }
    QString why;
    ASSERT_TRUE(PrepareProgramFolder(installed, user, &why)) << why.toStdString();
    for (const QString &part : parts) {
        EXPECT_EQ(Content(user + part), part.toUtf8()) << part.toStdString();
        EXPECT_TRUE(QFileInfo(user + part).isWritable()) << part.toStdString();
    }
    // BASES, FILES and EXPORT are made though the installation has none of them.
    for (const char *folder : {"BASES", "FILES", "EXPORT", "LANGUAGE"})
        EXPECT_TRUE(QFileInfo(user + folder).isDir()) << folder;
    // The user's first database in BASES/ is a copy of DATA/Default.mdb.
    EXPECT_EQ(Content(user + "BASES/Taleko.mdb"), QByteArray("DATA/Default.mdb"));
    // No temporary *.part file is left at the top of the user folder; subfolders are not listed
    // here.
    EXPECT_TRUE(QDir(user).entryList({"*.part"}, QDir::Files).isEmpty());

    // Later starts keep what the user changed or removed from BASES/, and bring back what the
    // installation has and the folder lacks.
    Touch(user + "DATA/Data.mdb", "the user's settings");
    QFile::remove(user + "BASES/Taleko.mdb");
    QFile::remove(user + "LANGUAGE/ENG/lang.sil");
    ASSERT_TRUE(PrepareProgramFolder(installed, user, &why)) << why.toStdString();
    EXPECT_EQ(Content(user + "DATA/Data.mdb"), QByteArray("the user's settings"));
    EXPECT_FALSE(QFileInfo::exists(user + "BASES/Taleko.mdb"));
    EXPECT_EQ(Content(user + "LANGUAGE/ENG/lang.sil"), QByteArray("LANGUAGE/ENG/lang.sil"));

    // The build's program folder is its own program folder: nothing is copied into it.
    ASSERT_TRUE(PrepareProgramFolder(installed, installed, &why)) << why.toStdString();
    // With both folders the same, BASES/Taleko.mdb is not made, yet working folders such as FILES
    // still are.
    EXPECT_FALSE(QFileInfo::exists(installed + "BASES/Taleko.mdb"));
    EXPECT_TRUE(QFileInfo(installed + "FILES").isDir());
}

TEST_F(Base, ProgramFolderThatCannotBeMadeReadyTellsWhy) {
    const QString installed = home.filePath("installed/");
    ASSERT_TRUE(QDir().mkpath(installed + "DATA"));
    Touch(installed + "DATA/Data.mdb");
    // A plain file named "taken" stands where the first case wants a folder.
    Touch(home.filePath("taken"));
    const struct {
        const char *what;
        // names is text the refusal must contain: the blocking path in the first case, the missing
        // reference database in the second.
        QString from, to, names;
    } cases[] = {
        {"a file where the folder should be", installed, home.filePath("taken/"), home.filePath("taken")},
        {"no reference database anywhere", home.filePath("nothing/"), home.filePath("fresh/"),
         "DATA/Data.mdb"},
    };
    for (const auto &c : cases) {
        QString why;
        EXPECT_FALSE(PrepareProgramFolder(c.from, c.to, &why)) << c.what;
        EXPECT_TRUE(why.contains(c.names)) << c.what << ": " << why.toStdString();
    }
}

// Spaces are allowed; empty text, dot names, any separator and absolute paths are not.
TEST_F(Base, PlainNames) {
    for (const char *good : {"a.pdf", "Help file.chm", "Modern"})
        EXPECT_TRUE(IsPlainName(good)) << good;
    for (const char *bad : {"", ".", "..", "../x", "a/b", "a\\b", "/etc/passwd"})
        EXPECT_FALSE(IsPlainName(bad)) << bad;
}

// Each of these gives the default: blank text after trimming, zero of either number type, and an
// invalid variant. Other text comes back trimmed, and a date or a non-zero number comes back as
// given.
TEST_F(Base, VariantOrDefault) {
    const QVariant def(7);
    EXPECT_EQ(VariantOrDefault(QVariant(QString("   ")), def), def);
    EXPECT_EQ(VariantOrDefault(QVariant(QString(" 12 ")), def).toString(), "12");
    EXPECT_EQ(VariantOrDefault(QVariant(0), def), def);
    EXPECT_EQ(VariantOrDefault(QVariant(0.0), def), def);
    EXPECT_EQ(VariantOrDefault(QVariant(), def), def);
    const QDateTime when(QDate(2020, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(VariantOrDefault(QVariant(when), def).toDateTime(), when);
    EXPECT_EQ(VariantOrDefault(QVariant(5), def).toInt(), 5);
}

// Reading a value that was never written gives the default and still makes the program key.
// Writing empty text later reads back as the default too.
TEST_F(Base, UserRegistryDefaultCreatesKey) {
    EXPECT_EQ(ReadUserRegString("Language", "none"), "none");
    EXPECT_TRUE(registry::KeyExists(registry::Hive::CurrentUser, kProgramKey));
    ASSERT_TRUE(WriteUserRegString("Language", "RUS"));
    EXPECT_EQ(ReadUserRegString("Language", "none"), "RUS");
    ASSERT_TRUE(WriteUserRegString("Language", ""));
    EXPECT_EQ(ReadUserRegString("Language", "none"), "none");
}

// b.mdb and A.mdb are listed as base names without extension, and b.txt is left out. With the last
// argument true, only the subfolder c is listed. A missing folder gives an empty list rather than
// an error.
TEST_F(Base, ListFilesAndMdbFiles) {
    QDir dir(home.path());
    Touch(dir.filePath("b.mdb"));
    Touch(dir.filePath("A.mdb"));
    Touch(dir.filePath("b.txt"));
    dir.mkdir("c");
    EXPECT_EQ(ListFiles(dir.path(), "*.mdb", false), QStringList({"A", "b"}));
    EXPECT_EQ(ListFiles(dir.path(), "*.*", true), QStringList({"c"}));
    EXPECT_EQ(ListMdbFiles(dir.path() + "/"), QStringList({"A", "b"}));
    EXPECT_TRUE(ListFiles(dir.filePath("missing"), "*.*", false).isEmpty());
}

TEST_F(Base, CopyKeepsDateAndReplacesOnlyWhenDone) {
    const QString src = home.filePath("src.bin"), dst = home.filePath("dst.bin");
    Touch(src, QByteArray(100000, 'a'));
    // A fixed past time, so the copy's date cannot match by having just been written.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // An existing destination must be replaced by the whole source.
    Touch(dst, "old");
    CopyFileKeepDate(src, dst);
    QFile out(dst);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray(100000, 'a'));
    EXPECT_EQ(QFileInfo(dst).lastModified(), old);
    // A missing source and a destination in a missing folder both throw FileCopyError.
    EXPECT_THROW(CopyFileKeepDate(home.filePath("none"), dst), FileCopyError);
    EXPECT_THROW(CopyFileKeepDate(src, home.filePath("no/such/folder/x")), FileCopyError);
}

TEST_F(Base, FreeFileNameAndPowerOfTen) {
    // Before anything exists, the bare name is free. Once Taleko.mdb and Taleko_1.mdb are taken,
    // the first free name is Taleko_2.mdb.
    EXPECT_EQ(FreeFileName(home.path(), "Taleko", ".mdb"), home.filePath("Taleko.mdb"));
    Touch(home.filePath("Taleko.mdb"));
    Touch(home.filePath("Taleko_1.mdb"));
    EXPECT_EQ(FreeFileName(home.path(), "Taleko", ".mdb"), home.filePath("Taleko_2.mdb"));
    // A negative exponent gives 1, as zero does.
    EXPECT_EQ(PowerOfTen(-1), 1);
    EXPECT_EQ(PowerOfTen(0), 1);
    EXPECT_EQ(PowerOfTen(3), 1000);
}

TEST_F(Base, VersionText) {
    EXPECT_EQ(GetVersionText(), "3.0.1.17");
    // A default TVersionInfo prints as four zero parts.
    EXPECT_EQ(VersionText(TVersionInfo{}), "0.0.0.0");
}

TEST_F(Base, BuiltInPicturesHaveTheirSizes) {
    auto &pics = TMainPictures::Instance();
    // Each font strip holds 256 cells in a row. Font 1 has 8-dot cells 16 high, so it is 256 x 8 =
    // 2048 wide; the widest strip, 6144, is 256 x 24.
    const int widths[] = {2048, 2048, 2048, 3072, 3072, 4096, 4096, 4096, 6144, 6144};
    const int heights[] = {16, 19, 22, 20, 24, 32, 38, 44, 40, 48};
    for (int i = 0; i < 10; ++i) {
        const QImage f = pics.Font(i + 1);
        EXPECT_EQ(f.size(), QSize(widths[i], heights[i])) << i + 1;
    }
    // Font 0 comes out the same size as font 1.
    EXPECT_EQ(pics.Font(0).size(), pics.Font(1).size());
    // The glyph of "A" (code 65) has dark dots inside its own cell only.
    const QImage f1 = pics.Font(1);
    // Counts the dots darker than mid-grey in cell 65 of font 1, columns 520 to 527.
    int dark = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 65 * 8; x < 66 * 8; ++x)
            dark += qGray(f1.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);
    EXPECT_EQ(pics.Bar().size(), QSize(208, 800));
    EXPECT_EQ(pics.Flag().size(), QSize(24, 16));
    EXPECT_EQ(pics.Picture("imgScale").size(), QSize(192, 64)); // decoded from JPEG
    // The window icons of the two builds differ.
    const QImage extended = pics.BuiltIn("ico_taleko"), standard = pics.BuiltIn("ico_taleko2000");
    EXPECT_EQ(extended.size(), QSize(64, 64));
    EXPECT_EQ(standard.size(), QSize(64, 64));
    EXPECT_NE(extended, standard);
    for (const QString &name : TMainPictures::PictureNames())
        EXPECT_FALSE(pics.Picture(name).isNull()) << name.toStdString();
}

TEST_F(Base, PictureSetFallsBackToBuiltIn) {
    // TMainPictures is one instance shared by every test, so this test ends by loading Classic,
    // leaving built-in pictures for the tests after it.
    auto &pics = TMainPictures::Instance();
    const core::BuiltInTexts texts;
    const QString folder = AppPath() + "PIC/Mine/";
    QDir().mkpath(folder);
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Eleven pictures of a set, all but Scale.
    for (const char *n : {"Close", "Master", "Label", "Product", "Key", "Load", "Total", "Labels", "Conf",
                          "UpLoad", "Options"})
        ASSERT_TRUE(red.save(folder + n + ".png"));
    QString set = "Mine", why;
    // The folder lacks "Scale": the whole set falls back.
    EXPECT_FALSE(pics.LoadPictureSet(set, texts, &why));
    EXPECT_EQ(set, "Classic");
    EXPECT_TRUE(why.contains("Scale.png"));
    EXPECT_EQ(pics.Picture("imgClose"), pics.BuiltIn("imgStdClose"));
    // Scale is saved at 192 x 64, the size the built-in imgScale has.
    ASSERT_TRUE(red.scaled(192, 64).save(folder + "Scale.png"));
    set = "Mine";
    EXPECT_TRUE(pics.LoadPictureSet(set, texts, &why));
    EXPECT_EQ(pics.Picture("imgClose").pixel(0, 0), qRgb(255, 0, 0));
    // A climb out of PIC/, an absolute path and a set that does not exist are refused alike, and
    // each time the name is rewritten to Classic.
    for (const char *bad : {"../Mine", "/tmp", "Absent"}) {
        set = bad;
        EXPECT_FALSE(pics.LoadPictureSet(set, texts, &why)) << bad;
        EXPECT_EQ(set, "Classic");
        EXPECT_EQ(why, QString("\"%1\" не является набором рисунков папки PIC").arg(bad));
    }
    set = "Classic";
    EXPECT_TRUE(pics.LoadPictureSet(set, texts, &why));
    EXPECT_EQ(pics.Picture("imgClose"), pics.BuiltIn("imgStdClose"));
}

// Only the 8x16 strip exists, so loading stops at a later font file and names it.
TEST_F(Base, FontsFromLanguageFolderStopAtFirstFailure) {
    auto &pics = TMainPictures::Instance();
    const core::BuiltInTexts texts;
    const QString folder = AppPath() + "DATA/";
    QDir().mkpath(folder + "FONTS");
    QImage strip(2048, 16, QImage::Format_Mono);
    strip.fill(1);
    ASSERT_TRUE(strip.save(folder + "FONTS/font_s_8x16.bmp"));
    QString why;
    EXPECT_FALSE(pics.LoadFonts(folder, texts, &why));
    EXPECT_TRUE(why.contains("font_s_8x22.bmp"));
    // The strip that did load stays in use though LoadFonts failed. UseBuiltInFonts then puts the
    // built-in strip back, which leaves the shared instance on built-in fonts for later tests.
    EXPECT_EQ(pics.FontByName("font_s_8x16").size(), QSize(2048, 16));
    EXPECT_NE(pics.FontByName("font_s_8x16"), pics.BuiltIn("std_font_s_8x16"));
    pics.UseBuiltInFonts();
    EXPECT_EQ(pics.FontByName("font_s_8x16"), pics.BuiltIn("std_font_s_8x16"));
}

// Pictures and fonts come from folders a user may fill: only regular files of a bounded size are
// read, and a font strip must have its cells' size; anything else is refused naming the file, in the
// words of the text table.
TEST_F(Base, PicturesAndFontsRefuseFilesThatAreNotSmallRegularPictures) {
    auto &pics = TMainPictures::Instance();
    const core::BuiltInTexts texts;
    const QString folder = AppPath() + "DATA/";
    QDir().mkpath(folder + "FONTS");
    const QString font = folder + "FONTS/font_s_8x16.bmp";
    // make puts one kind of file at the 8x16 font's path; reason is the expected refusal, with %1
    // standing for that path.
    struct Case {
        const char *what;
        std::function<void()> make;
        const char *reason;
    };
    // A link to /dev/zero would read without end and a pipe would block on opening, so both must
    // be refused as not regular files. A file one byte over files::kMaxPictureBytes, a strip one
    // dot too tall and a file that begins with BM but decodes as nothing are refused too.
    const std::vector<Case> cases = {
        {"a link to an endless device", [&] { ASSERT_TRUE(QFile::link("/dev/zero", font)); },
         "Это не обычный файл: \"%1\""},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(font).constData(), 0600), 0); },
         "Это не обычный файл: \"%1\""},
        {"an oversized file",
         [&] {
             QFile f(font);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // One byte past the bound; resize makes a file of that length without writing its
             // content.
             ASSERT_TRUE(f.resize(files::kMaxPictureBytes + 1));
         },
         "Файл \"%1\" больше 8388608 байт"},
        {"a strip of the wrong size",
         [&] {
             QImage strip(2048, 17, QImage::Format_Mono);
             strip.fill(1);
             ASSERT_TRUE(strip.save(font));
         },
         "Шрифт \"%1\" размером 2048 x 17 точек вместо 2048 x 16"},
        {"no picture",
         [&] {
             QFile f(font);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("BM garbage");
         },
         "Файл \"%1\" не является рисунком BMP"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file at the path, since QFile::link and mkfifo do not replace
        // one.
        QFile::remove(font);
        c.make();
        QString why;
        EXPECT_FALSE(pics.LoadFonts(folder, texts, &why));
        // Compared as std::string so that a mismatch prints both texts.
        EXPECT_EQ(why.toStdString(), QString::fromUtf8(c.reason).arg(font).toStdString());
    }
    QFile::remove(font);

    // The same bound holds for a picture set.
    const QString set = AppPath() + "PIC/Endless/";
    QDir().mkpath(set);
    // Only Close.png is present, and the refusal names it as not a regular file.
    ASSERT_TRUE(QFile::link("/dev/zero", set + "Close.png"));
    QString name = "Endless", why;
    EXPECT_FALSE(pics.LoadPictureSet(name, texts, &why));
    EXPECT_EQ(why.toStdString(), "Это не обычный файл: \"" + (set + "Close.png").toStdString() + "\"");
    EXPECT_EQ(name, "Classic");
}

} // namespace

int main(int argc, char **argv) {
    // Qt's application object is made before any test runs and lasts until RUN_ALL_TESTS returns.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
