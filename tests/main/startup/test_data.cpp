// Start-up of the data module: opening the reference and user databases with their fall-backs,
// version checks, settings, the database password, compaction and the language file.
#include "support/programfolder.h"

#include "base/unitUtils.h"
#include "files/boundedfile.h"
#include "lang/translationeditor.h"
#include "registry/registry.h"
#include "support/bounded.h"
#include "support/scratchmount.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>

#include "db/transaction.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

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
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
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
    EXPECT_TRUE(BoxTexts().value(0).contains(
        "вместо Пользовательской базы данных подключается база данных Pondera."));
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
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
}

// The user database attached last is opened beside the reference database; it is attached only when
// the reference database still names it, and a remembered file that is gone changes nothing.
TEST_F(Data, RememberedUserBaseIsUsedOnlyWhenStillNamed) {
    UserBase("Taleko.mdb");
    UserBase("Mine.mdb");
    ASSERT_TRUE(WriteUserRegString("Language", "RUS"));
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_EQ(ReadUserRegString("LastUserBase", ""), Path("BASES/Taleko.mdb"));
    const auto attached = [&] { return ProgramPath(QString::fromStdString(data->BaseConnect.Path())); };

    PrefetchReferenceBase(); // the remembered file, the one named: taken over
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_EQ(attached(), Path("BASES/Taleko.mdb"));

    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\Mine.mdb' WHERE TITLE = 'BASEfile'");
    PrefetchReferenceBase(); // remembers Taleko.mdb, the reference names Mine.mdb
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(attached(), Path("BASES/Mine.mdb"));
    EXPECT_EQ(ReadUserRegString("LastUserBase", ""), Path("BASES/Mine.mdb"));

    ASSERT_TRUE(WriteUserRegString("LastUserBase", Path("BASES/gone.mdb")));
    PrefetchReferenceBase();
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(attached(), Path("BASES/Mine.mdb"));
}

TEST_F(Data, FirstFileOfBasesReplacesAMissingOne) {
    UserBase("b.mdb");
    UserBase("A.MDB"); // the extension in capitals is a database all the same
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    const auto boxes = script.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text,
              "Будет загружена ближайшая Пользовательская база данных \"" + Path("BASES/A.MDB") + "\"");
    EXPECT_EQ(Setting("DATA/Data.mdb", "BASEfile"), Path("BASES/A.MDB"));
    EXPECT_FALSE(QFile::exists(Path("BASES/Taleko.mdb")));
}

TEST_F(Data, FreshCopyNeverReplacesAnExistingFile) {
    // BASES/Taleko.mdb exists but is refused (wrong version): the fresh copy gets a free name.
    UserBase("Taleko.mdb");
    Sql("BASES/Taleko.mdb", "UPDATE SYS_SYSTEM SET VALUE = '3.0.0.0' WHERE TITLE = 'BASEver'");
    const QByteArray before = Hash(Path("BASES/Taleko.mdb"));
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = 'gone.mdb' WHERE TITLE = 'BASEfile'");
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(
        texts[2],
        "Невозможно подключить Пользовательскую базу данных \"" + Path("BASES/Taleko.mdb") + "\"" + kLf +
            "т.к. версия базы данных программы 3.0.0.1 не совпадает с версией подключаемой базы 3.0.0.0");
    EXPECT_TRUE(texts[3].contains(Path("BASES/Taleko_1.mdb")));
    EXPECT_EQ(Hash(Path("BASES/Taleko.mdb")), before);
    EXPECT_EQ(SystemSettings.BASEfile, Path("BASES/Taleko_1.mdb"));
}

TEST_F(Data, UserBaseOfReferenceTypeDependsOnMode) {
    UserBase("Ref.mdb");
    Sql("BASES/Ref.mdb", "UPDATE SYS_SYSTEM SET VALUE = '1' WHERE TITLE = 'BASEtype'");
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\Ref.mdb' WHERE TITLE = 'BASEfile'");
    WorkMode = 1000;
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    EXPECT_TRUE(script.Boxes().empty());

    WorkMode = 3000;
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\Ref.mdb' WHERE TITLE = 'BASEfile'");
    script.Reply(Answer::Ok).Reply(Answer::Ok); // refused; Ref.mdb is also the first file; then a fresh copy
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    const QStringList texts = BoxTexts();
    ASSERT_GE(texts.size(), 1);
    EXPECT_EQ(texts[0], "Невозможно подключить Пользовательскую базу данных \"" + Path("BASES/Ref.mdb") +
                            "\"" + kLf +
                            "т.к. вместо Пользовательской базы данных подключается база данных Pondera.");
}

TEST_F(Data, ReferenceBaseOfWrongTypeOrVersionEndsStart) {
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '2' WHERE TITLE = 'BASEtype'");
    script.Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases(kBuiltInLanguage, true));
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(BoxTexts()[0],
              "Невозможно подключить базу данных Pondera для языка \"RUS\"" + kLf +
                  "т.к. вместо базы данных Pondera подключается Пользовательская база данных.");
}

TEST_F(Data, MalformedSettingIsAFailedCheck) {
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = 'x1' WHERE TITLE = 'BASEtype'");
    // Reported, then the built-in language is tried (quietly) and fails the same way.
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases(kBuiltInLanguage, true));
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], "Системное значение \"BASEtype\" не является целым числом: \"x1\"!");
    EXPECT_EQ(texts[1], "Будет загружена база данных Pondera по умолчанию для языка \"RUS\"");
    EXPECT_EQ(texts[3], "Невозможно загрузить базу данных Pondera по умолчанию для языка \"RUS\"" + kLf +
                            "Переустановите программу!");
}

TEST_F(Data, MissingKeyStopsLoadingAndIsNotWritten) {
    ASSERT_TRUE(
        data->OpenJetDatabase(data->DataConnect, Path("DATA/Data.mdb"), DatabasePassword(), "x", false, ""));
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

// Saving writes only the rows that hold another text than the setting; letter case and the text of an
// integer count. A missing key is told as missing, and nothing of that save is kept.
TEST_F(Data, SavingSettingsWritesOnlyWhatDiffers) {
    UserBase("Taleko.mdb");
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    Sql("DATA/Data.mdb", "CREATE TABLE WRITTEN (TITLE TEXT); CREATE TRIGGER note AFTER UPDATE ON SYS_SYSTEM "
                         "BEGIN INSERT INTO WRITTEN VALUES (NEW.TITLE); END");
    auto written = [&] {
        db::Connection c;
        EXPECT_TRUE(c.Open(Path("DATA/Data.mdb").toStdString(), testsupport::kPassword).ok());
        QStringList titles;
        db::Statement st(c, "SELECT TITLE FROM WRITTEN ORDER BY rowid");
        while (st.Next())
            titles << QString::fromStdString(st.Column(0).AsText());
        return titles;
    };
    const TSystemSettings loaded = SystemSettings;
    const QString missing = "Невозможно записать системное значение \"PLUinsert\": его нет в таблице!";
    struct Case {
        const char *what;
        std::string sql;              // run on the file first
        std::function<void()> change; // of the settings in memory
        bool saved;
        QStringList written;
        QString box;
    };
    const Case cases[] = {
        {"unchanged", "", [] {}, true, {}, {}},
        {"letter case only",
         "",
         [&] { SystemSettings.LANGname = loaded.LANGname.toUpper(); },
         true,
         {"LANGname"},
         {}},
        {"integer in another text",
         "UPDATE SYS_SYSTEM SET VALUE = '09600' WHERE TITLE = 'COMbaud'",
         [] {},
         true,
         {"COMbaud"},
         {}},
        {"a value lost",
         "UPDATE SYS_SYSTEM SET VALUE = NULL WHERE TITLE = 'IMPORTpath'",
         [] {},
         true,
         {"IMPORTpath"},
         {}},
        {"missing key, nothing else changed",
         "DELETE FROM SYS_SYSTEM WHERE TITLE = 'PLUinsert'",
         [] {},
         false,
         {},
         missing},
        {"missing key after a changed one", "", [] { SystemSettings.COMbaud = 19200; }, false, {}, missing},
    };
    auto restore = [&] { // the rows the cases change, as loaded
        db::Connection c;
        ASSERT_TRUE(c.Open(Path("DATA/Data.mdb").toStdString(), testsupport::kPassword).ok());
        for (const auto &[key, value] : {std::pair{"LANGname", loaded.LANGname},
                                         {"COMbaud", QString::number(loaded.COMbaud)},
                                         {"IMPORTpath", loaded.IMPORTpath}})
            ASSERT_TRUE(c.Exec("UPDATE SYS_SYSTEM SET VALUE = :v WHERE TITLE = :t",
                               {{"v", value.toStdString()}, {"t", key}})
                            .ok());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restore();
        if (!c.sql.empty())
            Sql("DATA/Data.mdb", c.sql);
        Sql("DATA/Data.mdb", "DELETE FROM WRITTEN");
        SystemSettings = loaded;
        c.change();
        const QByteArray before = Hash(Path("DATA/Data.mdb"));
        const qsizetype boxes = BoxTexts().size();
        if (!c.box.isEmpty())
            script.Reply(Answer::Ok);
        EXPECT_EQ(data->SaveSettings(ckReference), c.saved);
        EXPECT_EQ(written(), c.written);
        EXPECT_EQ(BoxTexts().mid(boxes), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        if (c.written.isEmpty())
            EXPECT_EQ(Hash(Path("DATA/Data.mdb")), before);
        else
            for (const QString &key : c.written)
                EXPECT_EQ(Setting("DATA/Data.mdb", key.toLatin1().constData()),
                          key == "LANGname"  ? SystemSettings.LANGname
                          : key == "COMbaud" ? QString::number(SystemSettings.COMbaud)
                                             : SystemSettings.IMPORTpath);
    }
    EXPECT_EQ(Setting("DATA/Data.mdb", "COMbaud"), "9600"); // the change before the missing key was undone
}

TEST_F(Data, WrongPasswordAndMissingReferenceBase) {
    registry::WriteString(registry::Hive::CurrentUser, kProgramKey, "DatabasePassword", "not-the-one");
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases(kBuiltInLanguage, true));
    QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[0].startsWith("Невозможно открыть базу данных Pondera!" + kLf + Path("DATA/Data.mdb")));
    // The reason in the program's words, not the database layer's.
    EXPECT_TRUE(texts[0].endsWith("Сообщение:\"Неверный пароль базы данных\"")) << texts[0].toStdString();
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains("not-the-one"));
    EXPECT_EQ(texts[3], "Невозможно загрузить базу данных Pondera по умолчанию для языка \"RUS\"" + kLf +
                            "Переустановите программу!");

    registry::WriteString(registry::Hive::CurrentUser, kProgramKey, "DatabasePassword", "");
    EXPECT_EQ(DatabasePassword(), QString::fromStdString(testsupport::kPassword));
    QFile::remove(Path("DATA/Data.mdb"));
    script.Clear();
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases(kBuiltInLanguage, true));
    texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(script.Boxes()[1].boxKind, BoxKind::Information);
    EXPECT_EQ(texts[3], "Невозможно загрузить базу данных Pondera по умолчанию для языка \"RUS\"" + kLf +
                            "Переустановите программу!");
    // Quiet mode keeps only the opening failure itself.
    script.Clear();
    script.Reply(Answer::Ok);
    EXPECT_FALSE(data->OpenDatabases(kBuiltInLanguage, false));
    EXPECT_EQ(BoxTexts().size(), 1);
}

// A remembered code that names no folder of LANGUAGE/ opens the built-in language, and is forgotten.
TEST_F(Data, RememberedCodeOutsideTheLanguageFolderOpensTheBuiltInLanguage) {
    UserBase("Taleko.mdb");
    ASSERT_TRUE(WriteUserRegString("Language", "../DATA"));
    PrefetchReferenceBase();
    ASSERT_TRUE(data->OpenDatabases(QString(), true));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(LanguageCode, "RUS");
    EXPECT_EQ(ReadUserRegString("Language", ""), "RUS");
    EXPECT_EQ(ProgramPath(QString::fromStdString(data->DataConnect.Path())), Path("DATA/Data.mdb"));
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
    ASSERT_TRUE(
        data->OpenJetDatabase(data->TryConnect, Path("BASES/c.mdb"), DatabasePassword(), "", false, ""));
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
    EXPECT_TRUE(
        BoxTexts().last().startsWith("Невозможно загрузить язык \"ENG\"" + kLf + kLf + "Сообщение:\""));
}

// The attached user database deleted or replaced by another program while the program runs.
class LostUserBase : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        UserBase("Mine.mdb");
        UserBase("Other.mdb");
        Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\Mine.mdb' WHERE TITLE = 'BASEfile'");
        ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
        ASSERT_TRUE(script.Boxes().empty());
    }
    QString Attached() const {
        return QFileInfo(QString::fromStdString(data->BaseConnect.Path())).fileName();
    }
    int64_t Products(db::Connection &c) {
        db::Statement st(c, "SELECT COUNT(*) FROM TBL_PLU");
        return st.Next() ? st.ColumnInt64(0) : -1;
    }
    const QString lost = "Файл Пользовательской базы данных \".\\BASES\\Mine.mdb\" удалён или заменён другой "
                         "программой: изменения в него больше не записываются.";
};

TEST_F(LostUserBase, AWindowOpeningAfterTheFileWasDeletedAttachesTheNearestOne) {
    ASSERT_TRUE(QFile::remove(Path("BASES/Mine.mdb")));
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    {
        TSimpleForm window("TSomeForm");
        EXPECT_EQ(Attached(), "Other.mdb"); // before the window reads anything
    }
    EXPECT_EQ(BoxTexts(), QStringList({lost, "Будет загружена ближайшая Пользовательская база данных \"" +
                                                 Path("BASES/Other.mdb") + "\""}));
    EXPECT_EQ(script.Boxes()[0].boxKind, BoxKind::Error);
    EXPECT_EQ(Setting("DATA/Data.mdb", "BASEfile"), Path("BASES/Other.mdb"));
    ASSERT_TRUE(data->BaseConnect.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (1)").ok());
    // Nothing more to tell while the file stays.
    TSimpleForm another("TSomeForm");
    EXPECT_TRUE(data->CheckUserBase());
    EXPECT_EQ(BoxTexts().size(), 2);
}

TEST_F(LostUserBase, ChangesIntoAReplacedFileAreRefusedAndItIsReplacedOnceTheWindowsClose) {
    // Another database moved over the attached one's name; a second link keeps the old file in sight.
    ASSERT_EQ(::link(QFile::encodeName(Path("BASES/Mine.mdb")).constData(),
                     QFile::encodeName(Path("kept.mdb")).constData()),
              0);
    ASSERT_TRUE(data->BaseConnect.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (1)").ok());
    auto window = std::make_unique<TSimpleForm>("TSomeForm");
    {
        // Replaced in the middle of a save; then the single changes after it.
        db::Transaction tx(data->BaseConnect);
        ASSERT_TRUE(data->BaseConnect.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (2)").ok());
        ASSERT_EQ(::rename(QFile::encodeName(Path("BASES/Other.mdb")).constData(),
                           QFile::encodeName(Path("BASES/Mine.mdb")).constData()),
                  0);
        const db::Status s = tx.Commit();
        EXPECT_EQ(s.code(), db::ErrorCode::FileGone);
        EXPECT_EQ(DatabaseFailureMessage(s),
                  "Файл базы данных удалён или заменён другой программой: изменение не записано");
    }
    script.Reply(Answer::Ok);
    QCoreApplication::processEvents();
    // The window still shows the old rows: the operator is told, and the file stays attached, refusing.
    EXPECT_EQ(BoxTexts(),
              QStringList({lost + "\n\rДругая база данных будет подключена после закрытия открытых окон."}));
    EXPECT_EQ(data->BaseConnect.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (3)").code(),
              db::ErrorCode::FileGone);
    QCoreApplication::processEvents();
    EXPECT_EQ(BoxTexts().size(), 1);
    // The last window closed: the start-up's fall-back, here the database now under the name.
    script.Reply(Answer::Ok);
    window.reset();
    QCoreApplication::processEvents();
    ASSERT_EQ(BoxTexts().size(), 2);
    EXPECT_EQ(BoxTexts()[1],
              "Будет загружена ближайшая Пользовательская база данных \"" + Path("BASES/Mine.mdb") + "\"");
    EXPECT_EQ(Products(data->BaseConnect), 0);
    ASSERT_TRUE(data->BaseConnect.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (4)").ok());
    db::Connection kept;
    ASSERT_TRUE(kept.Open(Path("kept.mdb").toStdString(), testsupport::kPassword).ok());
    EXPECT_EQ(Products(kept), 1) << "the lost file took nothing after it went";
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
    // Each folder shows its own flag: deu has none, and ENG's is not shifted onto it.
    EXPECT_EQ(items[0].picture, 0);
    EXPECT_EQ(items[1].picture, -1);
    EXPECT_EQ(items[2].picture, 1);
}

TEST_F(Data, AFlagThatIsNoRegularFileIsSkippedWithoutWaiting) {
    // A named pipe no one writes to, a folder and an over-large file where flags belong: the list
    // comes back at once, each of those languages without a flag, the others' flags in place.
    QDir languages(Path("LANGUAGE"));
    for (const char *code : {"ENG", "fifo", "dir", "huge"})
        ASSERT_TRUE(languages.mkdir(code));
    QImage(24, 16, QImage::Format_RGB32).save(Path("LANGUAGE/ENG/flag.bmp"));
    ASSERT_EQ(::mkfifo(Path("LANGUAGE/fifo/flag.bmp").toLocal8Bit().constData(), 0644), 0);
    ASSERT_TRUE(languages.mkpath("dir/flag.bmp"));
    {
        QFile huge(Path("LANGUAGE/huge/flag.bmp"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(files::kMaxPictureBytes + 1));
    }
    const auto run = testsupport::RunBounded([&] {
        QList<TMainData::LanguageItem> items;
        if (!data->ListLanguages(Path("LANGUAGE/"), items) || items.size() != 5 || data->ilFlag.size() != 2)
            return false;
        for (const auto &item : items)
            if ((item.value == "ENG") != (item.picture == 1) || (item.value == "RUS") != (item.picture == 0))
                return false;
        return true;
    });
    EXPECT_TRUE(run.passed) << run.why;
}

// Files the program cannot write: what it cannot save is said once, in the program's words, and it
// works on with the settings it read.
class HostileStart : public ProgramFolder {
protected:
    // A program folder on `disk`, as an installation leaves it: the shipped databases and the user
    // database that BASEfile names.
    void PrepareOn(const testsupport::ScratchMount &disk) {
        const QDir root(QString::fromStdString(disk.Path()));
        ASSERT_TRUE(root.mkpath("DATA") && root.mkpath("BASES"));
        for (const char *file : {"DATA/Data.mdb", "DATA/Default.mdb"})
            ASSERT_TRUE(QFile::copy(Path(file), root.filePath(file)));
        ASSERT_TRUE(QFile::copy(Path("DATA/Default.mdb"), root.filePath("BASES/Taleko.mdb")));
        SetAppPath(root.path());
    }
    QString On(const testsupport::ScratchMount &disk, const char *file) const {
        return QDir(QString::fromStdString(disk.Path())).filePath(file);
    }
    QStringList Warnings() const {
        QStringList out;
        for (const auto &box : script.Boxes())
            out << QString::fromLatin1(dialogs::BoxKindName(box.boxKind)) + ": " + box.text;
        return out;
    }
};

TEST_F(HostileStart, ReadOnlyProgramFolder) {
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    PrepareOn(disk);
    ASSERT_TRUE(disk.MakeReadOnly());
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    // A start that changes no setting has nothing to save: only the user database is told of.
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    ASSERT_EQ(BoxTexts().size(), 1) << Warnings().join("\n").toStdString();
    EXPECT_EQ(BoxTexts()[0],
              "База данных \".\\BASES\\Taleko.mdb\" доступна только для чтения: изменения в ней не "
              "будут сохранены.");
    EXPECT_TRUE(data->BaseConnect.ReadOnly());
    EXPECT_EQ(SystemSettings.BASEfile, ".\\BASES\\Taleko.mdb");
    // A changed setting that cannot be saved is told once.
    SystemSettings.SHOWprogress = 1 - SystemSettings.SHOWprogress;
    EXPECT_FALSE(data->SaveSettings(ckReference));
    ASSERT_EQ(BoxTexts().size(), 2) << Warnings().join("\n").toStdString();
    EXPECT_EQ(BoxTexts()[1],
              "Настройки программы не будут сохранены: файл \"" + On(disk, "DATA/Data.mdb") +
                  "\" доступен только для чтения. Программа работает с прочитанными настройками.");
    EXPECT_EQ(script.Boxes()[1].boxKind, BoxKind::Warning);
    // Saving again later says nothing more.
    EXPECT_FALSE(data->SaveSettings(ckReference));
    EXPECT_EQ(BoxTexts().size(), 2);
}

TEST_F(HostileStart, ReadOnlyReferenceDatabase) {
    UserBase("Taleko.mdb");
    testsupport::ScratchMount binds(64 * 1024);
    if (!binds.Mounted())
        GTEST_SKIP() << binds.Why();
    ASSERT_TRUE(binds.BindReadOnly(Path("DATA/Data.mdb").toStdString()));
    script.Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    EXPECT_TRUE(BoxTexts().isEmpty()) << Warnings().join("\n").toStdString();
    EXPECT_FALSE(data->BaseConnect.ReadOnly());
    SystemSettings.COMbaud = 19200;
    EXPECT_FALSE(data->SaveSettings(ckReference));
    ASSERT_EQ(BoxTexts().size(), 1) << Warnings().join("\n").toStdString();
    EXPECT_TRUE(
        BoxTexts()[0].startsWith("Настройки программы не будут сохранены: файл \"" + Path("DATA/Data.mdb")));
}

TEST_F(HostileStart, FullDisk) {
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    PrepareOn(disk);
    {
        // The user database named last time has gone: the start falls back to another, and must save that.
        db::Connection c;
        ASSERT_TRUE(c.Open(On(disk, "DATA/Data.mdb").toStdString(), testsupport::kPassword).ok());
        ASSERT_TRUE(
            c.Exec("UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\Gone.mdb' WHERE TITLE = 'BASEfile'").ok());
    }
    ASSERT_TRUE(disk.Fill());
    script.Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    ASSERT_EQ(BoxTexts().size(), 3) << Warnings().join("\n").toStdString();
    EXPECT_EQ(BoxTexts()[2], "Невозможно записать системное значение \"BASEfile\" в файл \"" +
                                 On(disk, "DATA/Data.mdb") + "\":" + kLf + "На диске нет свободного места");
    // The file is whole and keeps its settings.
    EXPECT_EQ(Setting(On(disk, "DATA/Data.mdb"), "BASEver"), "3.0.0.1");
    EXPECT_EQ(Setting(On(disk, "DATA/Data.mdb"), "BASEfile"), ".\\BASES\\Gone.mdb");
}

TEST_F(HostileStart, AnUnchangedStartOnAFullDiskIsQuietAndWritesNothing) {
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    PrepareOn(disk);
    ASSERT_TRUE(disk.Fill());
    const QByteArray before = Hash(On(disk, "DATA/Data.mdb"));
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    EXPECT_TRUE(BoxTexts().isEmpty()) << Warnings().join("\n").toStdString();
    EXPECT_EQ(Hash(On(disk, "DATA/Data.mdb")), before);
    EXPECT_FALSE(QFile::exists(On(disk, "DATA/Data.mdb-journal")));
}

TEST_F(HostileStart, ARefusedSettingsWriteIsOneMessageNotAMissingKey) {
    UserBase("Taleko.mdb");
    // The picture set named has gone: the start falls back to the built-in pictures, and must save that.
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = 'Gone' WHERE TITLE = 'SHOWpic'");
    Sql("DATA/Data.mdb",
        "CREATE TRIGGER keep BEFORE UPDATE ON SYS_SYSTEM BEGIN SELECT RAISE(ABORT, 'kept'); END");
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    ASSERT_EQ(BoxTexts().size(), 2) << Warnings().join("\n").toStdString();
    EXPECT_EQ(SystemSettings.SHOWpic, "Classic");
    EXPECT_EQ(BoxTexts()[1], "Невозможно записать системное значение \"SHOWpic\" в файл \"" +
                                 Path("DATA/Data.mdb") + "\":" + kLf + "Ошибка базы данных: kept");
}

// A dialog service that lets a test act while a box is up, before it is answered.
class HookedScript : public dialogs::ScriptedDialogs {
public:
    std::function<void(const dialogs::Box &)> whileShown;
    dialogs::Answer Message(const dialogs::Box &box) override {
        if (whileShown)
            whileShown(box);
        return ScriptedDialogs::Message(box);
    }
};

TEST_F(HostileStart, AUserDatabaseInUseIsWaitedForNeverReplaced) {
    UserBase("Taleko.mdb");
    const QString busy = "Файл базы данных \"" + Path("BASES/Taleko.mdb") + "\" занят другой программой." +
                         kLf + "Повторить попытку? (\"Нет\" - завершить работу программы)";
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "freed while asked" : "given up");
        db::Connection holder; // another program's hold on the file
        ASSERT_TRUE(holder.Open(Path("BASES/Taleko.mdb").toStdString(), testsupport::kPassword).ok());
        ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE; UPDATE SYS_SYSTEM SET VALUE = VALUE").ok());
        HookedScript hooked;
        hooked.SetFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
        int asked = 0;
        hooked.whileShown = [&](const dialogs::Box &box) {
            if (box.text == busy && ++asked == 2 && released) {
                EXPECT_TRUE(holder.Exec("ROLLBACK").ok());
            }
        };
        dialogs::Dialogs::Installer use(hooked);
        hooked.Reply(Answer::Yes).Reply(released ? Answer::Yes : Answer::No);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(data->OpenDatabases(kBuiltInLanguage, true), released);
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_EQ(asked, 2);
        ASSERT_EQ(hooked.Boxes().size(), 2u);
        EXPECT_EQ(hooked.Boxes()[0].buttons, dialogs::Buttons::YesNo);
        EXPECT_TRUE(hooked.Finished());
        // Nothing took its place.
        EXPECT_EQ(ListMdbFiles(Path("BASES")), QStringList{"Taleko"});
        EXPECT_EQ(Setting("DATA/Data.mdb", "BASEfile"), ".\\BASES\\Taleko.mdb");
        EXPECT_EQ(data->BaseConnect.IsOpen(), released);
        data->CloseConnection(data->BaseConnect);
    }
}

// The language file is read only when it is a regular file within its bound; anything else is refused
// at once with the file named.
TEST_F(HostileStart, LanguageFilesThatAreNotFilesAreRefused) {
    const QString folder = Path("LANGUAGE/ENG/");
    QDir().mkpath(folder);
    const QString file = folder + "lang.sil";
    SystemSettings.LANGnum = 2;
    SystemSettings.FONTdefault = 1;
    const struct {
        const char *name;
        std::function<bool()> make;
        QString reason;
    } cases[] = {
        {"a link to an endless device", [&] { return QFile::link("/dev/zero", file); },
         "Это не обычный файл: \"" + file + "\""},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; },
         "Это не обычный файл: \"" + file + "\""},
        {"a folder", [&] { return QDir().mkdir(file); }, "Это не обычный файл: \"" + file + "\""},
        {"a huge file",
         [&] {
             QFile huge(file);
             return huge.open(QIODevice::WriteOnly) && huge.resize(17 * 1024 * 1024); // sparse: no disk used
         },
         "Файл \"" + file + "\" больше 16777216 байт"},
        {"no file", [] { return true; }, "Файл не найден: \"" + file + "\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        QDir().rmdir(file);
        ASSERT_TRUE(c.make());
        script.Clear();
        script.Reply(Answer::Ok);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(data->LoadLanguage("ENG"));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(BoxTexts(), QStringList{"Невозможно загрузить язык \"ENG\"" + kLf + kLf + "Сообщение:\"" +
                                          c.reason + "\""});
    }
    QFile::remove(file);
}

TEST_F(HostileStart, AnUnreadableRegistryFileIsToldOnce) {
    UserBase("Taleko.mdb");
    const QString hive = Path("user-hive");
    QDir().mkdir(hive); // not a file: cannot be read nor replaced
    qputenv("TALEKO_USER_REGISTRY", QFile::encodeName(hive));
    script.Reply(Answer::Ok);
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].startsWith(
        "Файл параметров программы не может быть прочитан или записан:" + kLf + hive))
        << BoxTexts()[0].toStdString();
}

} // namespace
