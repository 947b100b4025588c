// Start-up of the data module: opening the reference and user databases with their fall-backs,
// version checks, settings, the database password, compaction and the language file.
#include "fixture.h"

#include "lang/translationeditor.h"
#include "registry/registry.h"
#include "base/unitUtils.h"

#include <QApplication>
#include <QCryptographicHash>

using dialogs::Answer;
using dialogs::BoxKind;

namespace {

const QString kLf = "\n\r";

QByteArray Hash(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

using Data = ProgramFolder;

TEST_F(Data, FirstStartWithoutLanguageMakesFreshUserBase) {
    int asked = 0;
    data->ChooseLanguage = [&] {
        ++asked;
        return QString(); // confirmed without a choice: the built-in language
    };
    script.Reply(Answer::Ok).Reply(Answer::Ok); // BASEfile cannot be opened; a fresh copy follows
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(LanguageCode, "RUS");
    const auto boxes = script.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].boxKind, BoxKind::Error);
    // The stored path .\BASES\Taleko.mdb is shown the one way messages show paths.
    EXPECT_TRUE(boxes[0].text.startsWith("Невозможно открыть базу данных Пользователя!" + kLf +
                                         Path("BASES/Taleko.mdb")))
        << boxes[0].text.toStdString();
    const QString fresh = Path("BASES/Taleko.mdb");
    EXPECT_EQ(boxes[1].boxKind, BoxKind::Information);
    EXPECT_EQ(boxes[1].text,
              "Будет создана и загружена пустая база данных Пользователя по умолчанию\"" + fresh + "\"");
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(Setting("BASES/Taleko.mdb", "BASEtype"), "2");
    // The settings went back with the file finally used; the language is remembered.
    EXPECT_EQ(Setting("DATA/Data.mdb", "BASEfile"), fresh);
    EXPECT_EQ(ReadUserRegString("Language", ""), "RUS");
    EXPECT_TRUE(data->BaseConnect.IsOpen());
    EXPECT_TRUE(data->DataConnect.IsOpen());
    EXPECT_EQ(CommonStrings.strSCALE_TITLE, "Стандартные весы");

    // The next start asks nothing and shows nothing.
    script.Clear();
    data->ChooseLanguage = [&] {
        ADD_FAILURE() << "asked for the language again";
        return QString();
    };
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Data, NamedUserBaseOpensWithoutMessages) {
    UserBase("Mine.mdb");
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\Mine.mdb' WHERE TITLE = 'BASEfile'");
    ASSERT_TRUE(data->OpenDatabases("RUS", true));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(SystemSettings.BASEfile, ".\\BASES\\Mine.mdb");
    EXPECT_EQ(ProgramPath(QString::fromStdString(data->BaseConnect.Path())), Path("BASES/Mine.mdb"));
}

TEST_F(Data, ReferenceBaseOpenedAheadIsTakenOver) {
    UserBase("Taleko.mdb");
    ASSERT_TRUE(WriteUserRegString("Language", "RUS"));
    PrefetchReferenceBase();
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(ProgramPath(QString::fromStdString(data->DataConnect.Path())), Path("DATA/Data.mdb"));
    EXPECT_EQ(ProgramPath(QString::fromStdString(data->BaseConnect.Path())), Path("BASES/Taleko.mdb"));
    // The user database named there was taken over too, and is checked like any other.
    Sql("BASES/Taleko.mdb", "UPDATE SYS_SYSTEM SET VALUE = '1' WHERE TITLE = 'BASEtype'");
    PrefetchReferenceBase();
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_TRUE(BoxTexts().value(0).contains("вместо Пользовательской базы данных подключается база данных Pondera."));
    EXPECT_EQ(SystemSettings.BASEfile, Path("BASES/Taleko_1.mdb"));
    script.Clear();
    // Opened ahead with a password that no longer holds: opened again and reported as usual.
    registry::WriteString(registry::Hive::CurrentUser, kProgramKey, "DatabasePassword", "other");
    PrefetchReferenceBase();
    registry::WriteString(registry::Hive::CurrentUser, kProgramKey, "DatabasePassword", "");
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_TRUE(script.Boxes().empty());
    // A language the program never asks for: the work is dropped.
    ASSERT_TRUE(WriteUserRegString("Language", "ENG"));
    PrefetchReferenceBase();
    ASSERT_TRUE(data->OpenDatabases("RUS", true));
}

TEST_F(Data, FirstFileOfBasesReplacesAMissingOne) {
    UserBase("b.mdb");
    UserBase("A.mdb");
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases("RUS", true));
    const auto boxes = script.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Будет загружена ближайшая Пользовательская база данных \"" + Path("BASES/A.mdb") + "\"");
    EXPECT_EQ(Setting("DATA/Data.mdb", "BASEfile"), Path("BASES/A.mdb"));
}

TEST_F(Data, FreshCopyNeverReplacesAnExistingFile) {
    // BASES/Taleko.mdb exists but is refused (wrong version): the fresh copy gets a free name.
    UserBase("Taleko.mdb");
    Sql("BASES/Taleko.mdb", "UPDATE SYS_SYSTEM SET VALUE = '3.0.0.0' WHERE TITLE = 'BASEver'");
    const QByteArray before = Hash(Path("BASES/Taleko.mdb"));
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = 'gone.mdb' WHERE TITLE = 'BASEfile'");
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases("RUS", true));
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[2], "Невозможно подключить Пользовательскую базу данных \"" + Path("BASES/Taleko.mdb") + "\"" +
                            kLf + "т.к. версия базы данных программы 3.0.0.1 не совпадает с версией подключаемой базы 3.0.0.0");
    EXPECT_TRUE(texts[3].contains(Path("BASES/Taleko_1.mdb")));
    EXPECT_EQ(Hash(Path("BASES/Taleko.mdb")), before);
    EXPECT_EQ(SystemSettings.BASEfile, Path("BASES/Taleko_1.mdb"));
}

TEST_F(Data, UserBaseOfReferenceTypeDependsOnMode) {
    UserBase("Ref.mdb");
    Sql("BASES/Ref.mdb", "UPDATE SYS_SYSTEM SET VALUE = '1' WHERE TITLE = 'BASEtype'");
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\Ref.mdb' WHERE TITLE = 'BASEfile'");
    WorkMode = 1000;
    ASSERT_TRUE(data->OpenDatabases("RUS", true));
    EXPECT_TRUE(script.Boxes().empty());

    WorkMode = 3000;
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\Ref.mdb' WHERE TITLE = 'BASEfile'");
    script.Reply(Answer::Ok).Reply(Answer::Ok); // refused; Ref.mdb is also the first file; then a fresh copy
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases("RUS", true));
    const QStringList texts = BoxTexts();
    ASSERT_GE(texts.size(), 1);
    EXPECT_EQ(texts[0], "Невозможно подключить Пользовательскую базу данных \"" + Path("BASES/Ref.mdb") +
                            "\"" + kLf +
                            "т.к. вместо Пользовательской базы данных подключается база данных Pondera.");
}

TEST_F(Data, ReferenceBaseOfWrongTypeOrVersionEndsStart) {
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '2' WHERE TITLE = 'BASEtype'");
    script.Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases("RUS", true));
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(BoxTexts()[0], "Невозможно подключить базу данных Pondera для языка \"RUS\"" + kLf +
                                 "т.к. вместо базы данных Pondera подключается Пользовательская база данных.");
}

TEST_F(Data, MalformedSettingIsAFailedCheck) {
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = 'x1' WHERE TITLE = 'BASEtype'");
    // Reported, then the built-in language is tried (quietly) and fails the same way.
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases("RUS", true));
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], "Системное значение \"BASEtype\" не является целым числом: \"x1\"!");
    EXPECT_EQ(texts[1], "Будет загружена база данных Pondera по умолчанию для языка \"RUS\"");
    EXPECT_EQ(texts[3], "Невозможно загрузить базу данных Pondera по умолчанию для языка \"RUS\"" + kLf +
                            "Переустановите программу!");
}

TEST_F(Data, MissingKeyStopsLoadingAndIsNotWritten) {
    ASSERT_TRUE(data->OpenJetDatabase(data->DataConnect, Path("DATA/Data.mdb"), DatabasePassword(), "x", false, ""));
    Sql("DATA/Data.mdb", "DELETE FROM SYS_SYSTEM WHERE TITLE = 'PLUinsert'");
    script.Reply(Answer::Ok);
    EXPECT_FALSE(data->LoadSettings(ckReference));
    EXPECT_EQ(BoxTexts().value(0), "Невозможно прочесть системное значение \"PLUinsert\"!");
    EXPECT_EQ(SystemSettings.BASEver, "3.0.0.1"); // keys before it were loaded
    script.Reply(Answer::Ok);
    EXPECT_FALSE(data->SetSystemValue("PLUinsert", "1", ckReference));
    EXPECT_TRUE(BoxTexts().value(1).contains("PLUinsert"));
    EXPECT_EQ(Setting("DATA/Data.mdb", "PLUinsert"), "");
    QString value;
    EXPECT_FALSE(data->GetSystemValue("BASEver", value, 4000)); // no such connection: silent
    EXPECT_FALSE(data->SetSystemValue("BASEver", "1", 4000));
    EXPECT_EQ(BoxTexts().size(), 2);
}

TEST_F(Data, WrongPasswordAndMissingReferenceBase) {
    registry::WriteString(registry::Hive::CurrentUser, kProgramKey, "DatabasePassword", "not-the-one");
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases("RUS", true));
    QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[0].startsWith("Невозможно открыть базу данных Pondera!" + kLf + Path("DATA/Data.mdb")));
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains("not-the-one"));
    EXPECT_EQ(texts[3], "Невозможно загрузить базу данных Pondera по умолчанию для языка \"RUS\"" + kLf +
                            "Переустановите программу!");

    registry::WriteString(registry::Hive::CurrentUser, kProgramKey, "DatabasePassword", "");
    EXPECT_EQ(DatabasePassword(), QString::fromStdString(testsupport::kPassword));
    QFile::remove(Path("DATA/Data.mdb"));
    script.Clear();
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases("RUS", true));
    texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(script.Boxes()[1].boxKind, BoxKind::Information);
    EXPECT_EQ(texts[3], "Невозможно загрузить базу данных Pondera по умолчанию для языка \"RUS\"" + kLf +
                            "Переустановите программу!");
    // Quiet mode keeps only the opening failure itself.
    script.Clear();
    script.Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases("RUS", false));
    EXPECT_EQ(BoxTexts().size(), 1);
}

TEST_F(Data, LanguageFolderWithoutReferenceBaseFallsBackToRussian) {
    QDir(Path("LANGUAGE")).mkdir("ENG");
    UserBase("u.mdb");
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases("ENG", true));
    EXPECT_TRUE(BoxTexts().value(0).contains(Path("LANGUAGE/ENG/Data.mdb")));
    EXPECT_EQ(BoxTexts().value(1), "Будет загружена база данных Pondera по умолчанию для языка \"RUS\"");
    EXPECT_EQ(LanguageCode, "RUS");
    EXPECT_EQ(ReadUserRegString("Language", ""), "RUS");
}

TEST_F(Data, CompactionRefusesOpenFilesAndKeepsData) {
    UserBase("c.mdb");
    ASSERT_TRUE(data->OpenJetDatabase(data->TryConnect, Path("BASES/c.mdb"), DatabasePassword(), "", false, ""));
    script.Reply(Answer::Ok);
    EXPECT_FALSE(data->CompactDatabase(Path("BASES/../BASES/c.mdb"), DatabasePassword(), "x"));
    EXPECT_TRUE(BoxTexts().value(0).startsWith("Ошибка сжатия базы данных x!"));
    data->CloseConnection(data->TryConnect);
    EXPECT_TRUE(data->CompactDatabase(Path("BASES/c.mdb"), DatabasePassword(), "x"));
    EXPECT_EQ(Setting("BASES/c.mdb", "BASEtype"), "2");
    // Open with compaction, through a path relative to the program folder.
    EXPECT_TRUE(data->OpenJetDatabase(data->TryConnect, ".\\BASES\\c.mdb", DatabasePassword(), "", true, ""));
    EXPECT_EQ(BoxTexts().size(), 1);
}

TEST_F(Data, TranslationRoundTripThroughLangFile) {
    // A language with its own reference database, language file and built-in fonts.
    const QString folder = Path("LANGUAGE/ENG/");
    QDir().mkpath(folder);
    ASSERT_TRUE(home.Copy("DATA/Data.mdb", folder + "Data.mdb"));
    Sql("LANGUAGE/ENG/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '2' WHERE TITLE = 'LANGnum'");
    {
        QFile f(folder + "lang.sil");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("!Languages=Русский~!@#English\n[TMainData]\nstrSCALE_TITLE=~!@#Standard scale\n");
    }
    UserBase("u.mdb");
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases("ENG", true));
    EXPECT_EQ(LanguageFile, folder + "lang.sil");
    EXPECT_EQ(CommonStrings.strSCALE_TITLE, "Standard scale");
    EXPECT_EQ(data->LangDispatcher.ActiveLanguage(), 2);

    // Edit a text in the translation editor and save it into the file.
    lang::TranslationEditor editor(data->siLangRT_MainData);
    const auto found = editor.grTexts->findItems("strFIND_SCALE", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    editor.grTexts->item(found[0]->row(), 2)->setText("Found #");
    EXPECT_TRUE(editor.ApplyEdits());
    ASSERT_TRUE(data->siLangRT_MainData.SaveToFile(LanguageFile));
    data->LangDispatcher.UnloadTranslations();
    ASSERT_TRUE(data->LoadLanguage("ENG"));
    EXPECT_EQ(CommonStrings.strFIND_SCALE, "Found #");
    EXPECT_EQ(CommonStrings.strSCALE_TITLE, "Standard scale");

    // A broken language file is reported and the load fails.
    QFile f(folder + "lang.sil");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TMainData]\nbad=\\q\n");
    f.close();
    script.Reply(Answer::Ok);
    EXPECT_FALSE(data->LoadLanguage("ENG"));
    EXPECT_TRUE(BoxTexts().last().startsWith("Невозможно загрузить язык \"ENG\"" + kLf + kLf + "Сообщение:\""));
}

TEST_F(Data, ListLanguages) {
    QList<TMainData::LanguageItem> items;
    EXPECT_FALSE(data->ListLanguages(Path("NOWHERE/"), items));
    ASSERT_TRUE(data->ListLanguages(Path("LANGUAGE/"), items));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].value, "RUS");
    QDir(Path("LANGUAGE")).mkdir("ENG");
    QDir(Path("LANGUAGE")).mkdir("deu");
    QImage(24, 16, QImage::Format_RGB32).save(Path("LANGUAGE/ENG/flag.bmp"));
    ASSERT_TRUE(data->ListLanguages(Path("LANGUAGE/"), items));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1].value, "deu");
    EXPECT_EQ(items[2].value, "ENG");
    EXPECT_EQ(data->ilFlag.size(), 2); // the built-in flag and ENG's
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
