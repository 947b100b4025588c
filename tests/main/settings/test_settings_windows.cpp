// The settings dialog headless through the scripted dialog service: the database files (each action,
// refusals and failures leave the folder consistent), attaching, clearing, the old-database imports
// through their reading interface, and the settings with the question on closing.
#include "../imports/memory_old_database.h"
#include "support/windowtest.h"

#include "settings/frmBaseForm.h"
#include "settings/frmSystemForm.h"
#include "settings/unitSettingsWindows.h"
#include "startup/frmMainForm.h"
#include "startup/frmTransForm.h"
#include "startup/unitWindows.h"
#include "support/scratchmount.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

using dialogs::Answer;

namespace {

// Fixture that gives each test a settings dialog already filled and showing the current settings,
// plus helpers that read the folder, the list box, the product count and the last message box.
// TearDown restores the old-database opener that some tests replace, so a replacement cannot reach
// later tests.
class SettingsWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UserBase(QStringLiteral("Other.mdb"));
        form = std::make_unique<TBaseForm>();
        form->FillLists();
        form->DisplaySettings();
    }
    void TearDown() override {
        // The dialog is destroyed before the opener is restored and before the base fixture tears
        // down, so the databases and folders it uses still exist while it closes.
        form.reset();
        TBaseForm::OpenOldDatabase = savedOpener;
        WindowTest::TearDown();
    }
    // Hidden files are included and the names are sorted, so a leftover temporary or hidden file
    // makes the comparisons with an exact list fail.
    QStringList Files() const {
        return QDir(Path("BASES")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Returns the texts in the order the list box shows them, so tests check the sort order as
    // well as the content.
    QStringList Listed() const {
        QStringList out;
        for (int i = 0; i < form->lbFiles->count(); ++i)
            out << form->lbFiles->item(i)->text();
        return out;
    }
    // Selects exactly one item with that exact text. An ASSERT inside a void helper only returns
    // from the helper, so the failure is recorded but the calling test goes on.
    void Choose(const QString &name) {
        const auto items = form->lbFiles->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        form->lbFiles->setCurrentItem(items.front());
    }
    int64_t Products() {
        db::Statement st(data->BaseConnect, "SELECT COUNT(*) FROM TBL_PLU");
        // Returns -1 when the count query yields no row, which keeps a failed query apart from an
        // empty table.
        return st.Next() ? st.ColumnInt64(0) : -1;
    }
    // Gives an empty string when no box has been shown instead of indexing an empty list.
    QString LastBox() const { return script.Boxes().empty() ? QString() : script.Boxes().back().text; }

    // A file of junk: no database of any kind.
    static bool Junk(const QString &path) {
        QFile f(path);
        // Writes 4096 bytes of 'x' and reports false if the file cannot be opened or the write is
        // short.
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(4096, 'x')) == 4096;
    }

    // Owned by the fixture and rebuilt by the test that switches languages, so each language's
    // settings are read by a fresh dialog.
    std::unique_ptr<TBaseForm> form;
    // Captured when the fixture is constructed, before any test assigns its own opener.
    TBaseForm::OldDatabaseOpener savedOpener = TBaseForm::OpenOldDatabase;
};

// Replies are consumed in the order the dialogs appear. Here that is the name asked for, Ok to the
// creation box and No to the question about attaching.
TEST_F(SettingsWindow, DatabaseFilesAreCreatedCopiedRenamedAndDeleted) {
    EXPECT_EQ(Listed(), (QStringList{"Other", "Taleko"}));
    // Create, then decline attaching it.
    script.Reply("Магазин").Reply(Answer::Ok).Reply(Answer::No);
    form->btnCreateClick();
    EXPECT_EQ(BoxTexts().front(), "База данных создана.");
    EXPECT_EQ(script.Boxes().back().text, "Подключить созданую базу данных \"Магазин\"?");
    // The created file carries BASEtype 2. In the mode-1000 tests the value 1 is what enables the
    // reference editors.
    EXPECT_EQ(Setting("BASES/Магазин.mdb", "BASEtype"), "2");
    // The same name again, a cancelled box, names that are no plain file names.
    struct Case {
        QString answer, box;
    };
    // 252 characters plus the .mdb extension make 256, one over the common 255-byte limit for a
    // file name. The same limit is why 64 four-byte characters are refused.
    const Case refused[] = {
        {"Магазин", "Базы данных с таким наименованием уже существует!"},
        {"", "Необходимо ввести название новой Базы данных!"},
        {"../Data", "Название Базы данных должно быть именем файла"},
        {"a/b", "Название Базы данных должно быть именем файла"},
        {QString(252, 'x'), "Название Базы данных должно быть именем файла"},
        // 64 characters of four bytes each: too long for a file name, though short in characters.
        {QString::fromUcs4(U"\U0001D538", 1).repeated(64), "Название Базы данных должно быть именем файла"},
    };
    // Each case supplies the name, then Ok for the refusal box. startsWith is used because the box
    // text may continue after the reason.
    for (const Case &c : refused) {
        script.Reply(c.answer).Reply(Answer::Ok);
        form->btnCreateClick();
        EXPECT_TRUE(LastBox().startsWith(c.box)) << LastBox().toStdString();
    }
    // The attached database may be copied, but neither renamed nor deleted.
    Choose("Taleko");
    script.Reply("Копия").Reply(Answer::Ok);
    form->btnCopyClick();
    EXPECT_EQ(LastBox(), "База данных скопирована.");
    Choose("Taleko");
    // A single Ok is enough because renaming the attached database is refused before any new name
    // is asked.
    script.Reply(Answer::Ok);
    form->btnRenameClick();
    EXPECT_EQ(LastBox(), "Невозможно переименовать подключенную Базу данных!");
    Choose("Taleko");
    script.Reply(Answer::Ok);
    form->btnDeleteClick();
    EXPECT_EQ(LastBox(), "Невозможно удалить подключенную Базу данных!");
    // Another one is renamed and deleted.
    Choose("Копия");
    // Renaming onto an existing name yields both the general failure and the reason, joined by the
    // program's line separator.
    script.Reply("Other").Reply(Answer::Ok);
    form->btnRenameClick();
    EXPECT_EQ(LastBox(),
              "Невозможно переименовать Базу данных!\n\rБаза данных с таким наименованием уже существует!");
    Choose("Копия");
    script.Reply("Архив").Reply(Answer::Ok);
    form->btnRenameClick();
    EXPECT_EQ(LastBox(), "База данных переименована.");
    Choose("Архив");
    // Yes answers the confirmation and Ok answers the completion box, so the confirmation is the
    // second-to-last box.
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form->btnDeleteClick();
    EXPECT_EQ(script.Boxes()[script.Boxes().size() - 2].text,
              "Вы уверены, что хотите удалить данную Базу данных \"Архив\"?");
    EXPECT_EQ(LastBox(), "База данных удалена.");
    // Nothing selected.
    form->lbFiles->clearSelection();
    form->lbFiles->setCurrentRow(-1);
    script.Reply(Answer::Ok);
    form->btnDeleteClick();
    EXPECT_EQ(LastBox(), "Необходимо выбрать Базу данных!");

    // Копия was renamed to Архив and then deleted, and each refused name left nothing behind. Only
    // the two starting files and the created one remain.
    EXPECT_EQ(Files(), (QStringList{"Other.mdb", "Taleko.mdb", "Магазин.mdb"}))
        << "no temporary file is left";
    // The list is sorted for the chosen language: Cyrillic names first in Russian.
    EXPECT_EQ(Listed(), (QStringList{"Магазин", "Other", "Taleko"}));
    // Finished confirms that every queued reply was used, so no expected dialog was skipped.
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, CreatingFromADamagedEmptyDatabaseLeavesNoFile) {
    // Replacing DATA/Default.mdb with junk makes creation fail with the not-a-program-database
    // message. The listing that follows shows no partial file remains.
    ASSERT_TRUE(QFile::remove(Path("DATA/Default.mdb")));
    ASSERT_TRUE(Junk(Path("DATA/Default.mdb")));
    script.Reply("Новая").Reply(Answer::Ok);
    form->btnCreateClick();
    EXPECT_EQ(LastBox(), "Невозможно создать Базу данных!\n\rФайл не является базой данных программы.");
    EXPECT_EQ(Files(), (QStringList{"Other.mdb", "Taleko.mdb"}));
}

TEST_F(SettingsWindow, AFileActionOnAReadOnlyFolderTellsWhyItFailed) {
    // A 64 KiB scratch mount. When it cannot be set up, the test is skipped with the reason the
    // mount gives.
    testsupport::ScratchMount binds(64 * 1024);
    if (!binds.Mounted())
        GTEST_SKIP() << binds.Why();
    // Binding BASES read-only makes each of the four write actions fail.
    ASSERT_TRUE(binds.BindReadOnly(Path("BASES").toStdString()));
    const QString why = "\n\rПапка баз данных или файл доступны только для чтения.";
    struct Case {
        std::function<void()> act; // the replies to its boxes, then the click
        QString box;
    };
    // Each lambda uses the comma operator to queue the replies and then click. The delete case
    // answers Yes to its confirmation before the Ok.
    const Case cases[] = {
        {[&] { script.Reply("Новая").Reply(Answer::Ok), form->btnCreateClick(); },
         "Невозможно создать Базу данных!"},
        {[&] { script.Reply("Копия").Reply(Answer::Ok), form->btnCopyClick(); },
         "Невозможно скопировать Базу данных!"},
        {[&] { script.Reply("Другая").Reply(Answer::Ok), form->btnRenameClick(); },
         "Невозможно переименовать Базу данных!"},
        {[&] { script.Reply(Answer::Yes).Reply(Answer::Ok), form->btnDeleteClick(); },
         "Невозможно удалить Базу данных!"},
    };
    for (const Case &c : cases) {
        // Other is chosen again before every action, so each action works on the same file.
        Choose("Other");
        c.act();
        // Every refusal carries the action's own headline followed by the same read-only reason.
        EXPECT_EQ(LastBox(), c.box + why);
    }
    // The read-only folder kept both files, so no action created or removed anything.
    EXPECT_EQ(Files(), (QStringList{"Other.mdb", "Taleko.mdb"}));
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, AttachesOnlyAUserDatabaseThatOpens) {
    Choose("Other");
    script.Reply(Answer::Ok);
    form->btnAttachClick();
    EXPECT_EQ(LastBox(), "База данных подключена!");
    // The open connection, the BASEfile stored in the reference database and the label must all
    // name the newly attached file.
    EXPECT_EQ(QFileInfo(QString::fromStdString(data->BaseConnect.Path())).fileName(), "Other.mdb");
    EXPECT_EQ(QFileInfo(Setting("DATA/Data.mdb", "BASEfile")).fileName(), "Other.mdb");
    EXPECT_EQ(form->labBaseName->text(), SystemSettings.BASEfile);
    // The same file again, under another spelling of its path.
    script.Reply(Path("BASES/./Other.mdb")).Reply(Answer::Ok);
    form->btnAttachFormClick();
    EXPECT_EQ(LastBox(), "Базу данных уже подключена!");
    // The reference database is no user database; the working one stays attached.
    script.Reply(Path("DATA/Data.mdb")).Reply(Answer::Ok).Reply(Answer::Ok);
    form->btnAttachFormClick();
    EXPECT_EQ(LastBox(), "База данных не подключена!");
    EXPECT_EQ(QFileInfo(QString::fromStdString(data->BaseConnect.Path())).fileName(), "Other.mdb");
    EXPECT_TRUE(data->BaseConnect.IsOpen());
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, ClearingEmptiesTheAttachedDatabaseAfterTwoQuestions) {
    // One product and one configuration row give the clearing something to remove.
    ASSERT_TRUE(data->BaseConnect.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (1)").ok());
    ASSERT_TRUE(data->BaseConnect.Exec("INSERT INTO TBL_CONF (TITLE) VALUES ('s')").ok());
    // Yes to the first question and No to the second cancel the clearing, so the product stays.
    script.Reply(Answer::Yes).Reply(Answer::No);
    form->btnClearClick();
    EXPECT_EQ(Products(), 1);
    script.Reply(Answer::Yes).Reply(Answer::Yes).Reply(Answer::Ok);
    form->btnClearClick();
    EXPECT_EQ(LastBox(), "База данных очищена!");
    EXPECT_EQ(Products(), 0);
    // Boxes()[0] is the first question of the first attempt, which names the database to be
    // cleared.
    EXPECT_TRUE(script.Boxes()[0].text.startsWith("Внимание! База данных \""));
    EXPECT_TRUE(script.Boxes()[0].text.endsWith("\" будет ПОЛНОСТЬЮ очищена!\n\rПродолжить действие?"));
}

// Clearing on a full disk is refused in the program's words and leaves the database as it was.
TEST_F(SettingsWindow, ClearingOnAFullDiskIsToldInTheProgramsWords) {
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    // The user database is moved onto the 1 MiB scratch disk, and the row is inserted before Fill
    // takes the remaining space.
    AttachUserBaseOn(disk);
    ASSERT_TRUE(data->BaseConnect.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (1)").ok());
    ASSERT_TRUE(disk.Fill());
    script.Reply(Answer::Yes).Reply(Answer::Yes).Reply(Answer::Ok);
    form->btnClearClick();
    EXPECT_EQ(LastBox(),
              "Невозможно очистить Базу данных, она оставлена без изменений: На диске нет свободного места");
    // The failed clearing leaves the single product in place, as its message says.
    EXPECT_EQ(Products(), 1);
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, OldDatabaseImportsRunFromTheButtonsThroughTheReadingInterface) {
    // The opener ignores the path and the error string and returns an in-memory source with the
    // 2.0 tables and one product whose price is 1.5.
    TBaseForm::OpenOldDatabase = [](const std::string &,
                                    std::string &) -> std::unique_ptr<imports::OldDatabase> {
        auto source = std::make_unique<MemoryOldDatabase>();
        AddTables20(*source);
        source->Row("TBL_PLU",
                    {{"PLU_ID", 1}, {"PLU_NUM", 4}, {"MODE", 3000}, {"PLU_PRICE", 1.5}, {"PLU_NAME", "x"}});
        return source;
    };
    // A file at the chosen path. Its content is never read, because the replaced opener ignores
    // the path.
    ASSERT_TRUE(Junk(Path("old.mdb")));
    // A product present beforehand: the refused 1.0 import must keep the count at 1, and the 2.0
    // import must leave only product 4.
    ASSERT_TRUE(data->BaseConnect.Exec("INSERT INTO TBL_PLU (PLU_NUM) VALUES (90)").ok());
    // The version 1.0 import refuses a 2.0 file and changes nothing.
    script.Reply(Path("old.mdb")).Reply(Answer::Yes).Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok);
    form->btnLoad1->click();
    EXPECT_TRUE(BoxTexts()[2].startsWith("Выбранный файл не является базой данных Pondera 1.0!"))
        << BoxTexts()[2].toStdString();
    EXPECT_EQ(LastBox(), "Сеанс загрузки базы данных прошел с ошибками!");
    EXPECT_EQ(Products(), 1);
    // The attached and the reference databases are no source.
    for (const QString &source : {Path("BASES/Taleko.mdb"), Path("DATA/Data.mdb")}) {
        // The attached database and the reference database are refused before any question, so one
        // Ok each suffices.
        script.Reply(source).Reply(Answer::Ok);
        form->btnLoad2->click();
        EXPECT_EQ(LastBox(), "Эта база данных открыта программой и не может быть источником загрузки!");
    }
    // The 2.0 import replaces the content.
    script.Clear();
    script.Reply(Path("old.mdb")).Reply(Answer::Yes).Reply(Answer::Yes).Reply(Answer::Ok);
    form->btnLoad2->click();
    // The file dialog offers database files first.
    ASSERT_EQ(script.Calls()[0].kind, dialogs::CallKind::OpenFile);
    // The filter lists the database extension in both cases first and all files second.
    EXPECT_EQ(dialogs::QtFileFilter(script.Calls()[0].file.filter),
              "Базы данных (*.mdb *.MDB);;Все файлы (*)");
    EXPECT_EQ(BoxTexts(),
              (QStringList{"Внимание! Перед загрузкой ВСЯ база данных будет очищена!\n\rПродолжить действие?",
                           "Вы уверены?", "Сеанс загрузки базы данных прошел успешно!"}));
    db::Statement st(data->BaseConnect, "SELECT PLU_NUM, PLU_PRICE FROM TBL_PLU");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.ColumnInt64(0), 4);
    // The source price 1.5 arrives as 150, a factor of 100.
    EXPECT_EQ(st.ColumnInt64(1), 150);
    EXPECT_FALSE(st.Next());
    // The form panel is enabled again once the import has finished.
    EXPECT_TRUE(form->panForm->isEnabled());
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, AnOldDatabaseThatCannotBeOpenedIsToldWhyInTheLanguage) {
    // The program's own opener: the path goes round a loop of links, which is refused before any
    // reading program starts.
    ASSERT_TRUE(QFile::link(Path("loop-b.mdb"), Path("loop-a.mdb")));
    ASSERT_TRUE(QFile::link(Path("loop-a.mdb"), Path("loop-b.mdb")));
    // The count is taken first, so the check does not depend on what the fixture's database holds.
    const int64_t before = Products();
    // The default opener is in use here, because the fixture starts every test with the saved
    // opener.
    script.Reply(Path("loop-a.mdb")).Reply(Answer::Ok);
    form->btnLoad2->click();
    // The box names the chosen path and then the reason, in the program's language.
    EXPECT_EQ(LastBox(),
              "Невозможно открыть базу данных \"" + Path("loop-a.mdb") +
                  "\"\n\rСлишком много символических ссылок на пути к файлу (ссылки замкнуты в круг).");
    EXPECT_EQ(Products(), before);
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, SettingsAreAppliedOrDroppedOnClosing) {
    form->seDecimal->setValue(3);
    // Changing the decimals marks the settings as changed, which makes closing ask a question.
    EXPECT_TRUE(form->SettingsChanged);
    // Cancel keeps the dialog open. No closes it without saving, so the stored value stays 2. Yes
    // saves the 3.
    script.Reply(Answer::Cancel);
    EXPECT_FALSE(form->FormCloseQuery());
    script.Reply(Answer::No);
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_EQ(Setting("DATA/Data.mdb", "PRICEdecimal"), "2");
    script.Reply(Answer::Yes);
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_EQ(Setting("DATA/Data.mdb", "PRICEdecimal"), "3");
    EXPECT_EQ(BoxTexts().front(), "Настройки были изменены!\n\rСохранить изменения перед выходом?");
    // Nothing changed: no question.
    EXPECT_TRUE(form->FormCloseQuery());
    // Saving with the current language selected asks nothing but reports the save.
    form->chbLogClear->setChecked(false);
    // Saving with the current language still selected shows only the saved box, answered Ok, and
    // stores the unchecked option as "0".
    script.Reply(Answer::Ok);
    form->btnSave->click();
    EXPECT_EQ(LastBox(), "Изменения сохранены!");
    EXPECT_EQ(Setting("DATA/Data.mdb", "LOGclear"), "0");
    EXPECT_TRUE(form->cbGUI->findText("Classic") >= 0) << "Classic is offered without any picture folder";
    EXPECT_TRUE(script.Finished());
}

// The stored path keeps its form; the caption and the label show the file it names here.
TEST_F(SettingsWindow, TheAttachedDatabaseIsShownByItsPathOnThisMachineInEitherLanguage) {
    ASSERT_TRUE(home.AddLanguage("ENG"));
    // The English reference database stores a Windows-style relative path to Other.mdb. Russian
    // keeps Taleko.mdb.
    Sql("LANGUAGE/ENG/Data.mdb",
        "UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\Other.mdb' WHERE TITLE = 'BASEfile'");
    struct Case {
        const char *code, *caption, *file;
    };
    for (const Case &c : {Case{"RUS", "Настройки (", "Taleko.mdb"}, Case{"ENG", "Settings (", "Other.mdb"}}) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(data->OpenDatabases(QString::fromLatin1(c.code), false));
        // The dialog is rebuilt after each language's databases are opened, so it reads that
        // language's settings.
        form = std::make_unique<TBaseForm>();
        form->FillLists();
        form->DisplaySettings();
        const QString real = QDir::cleanPath(Path(QStringLiteral("BASES/") + QString::fromLatin1(c.file)));
        // The label and the caption show the cleaned absolute path on this machine, while
        // SystemSettings keeps the stored backslash form.
        EXPECT_EQ(form->labBaseName->text(), real);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption) + real + ")");
        EXPECT_EQ(SystemSettings.BASEfile, QStringLiteral(".\\BASES\\") + QString::fromLatin1(c.file));
    }
    // Clearing names the same file.
    script.Reply(Answer::No);
    form->btnClearClick();
    EXPECT_TRUE(LastBox().contains(QDir::cleanPath(Path("BASES/Other.mdb")))) << LastBox().toStdString();
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, ALanguageThatFailsToOpenFallsBackToTheOldOne) {
    // The ENG folder has no databases, so opening it fails and the program returns to RUS.
    ASSERT_TRUE(QDir(Path("LANGUAGE")).mkpath("ENG")); // no databases of its own
    form->FillLists();
    form->icbTrans->setCurrentIndex(form->icbTrans->findData("ENG"));
    // Yes, then Ok to two boxes. ApplySettings still reports true after the fallback.
    script.Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok);
    EXPECT_TRUE(form->ApplySettings());
    EXPECT_EQ(LanguageCode, "RUS");
    EXPECT_EQ(LastBox(),
              "Невозможно изменить язык программы на \"ENG\"\n\rЯзык будет востановлен на \"RUS\"");
    // Both connections are open again and the language combo shows RUS, the language actually in
    // use.
    EXPECT_TRUE(data->BaseConnect.IsOpen());
    EXPECT_TRUE(data->DataConnect.IsOpen());
    EXPECT_EQ(form->icbTrans->currentData().toString(), "RUS");
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, WorkingMode1000OpensTheReferenceEditorsOnlyForAReferenceDatabase) {
    // The global mode is set for this test and put back to 3000 at its end.
    WorkMode = 1000;
    int runs = 0;
    // The modal runner replaces running the dialog, so the checks run while the dialog is "shown".
    // It counts runs and returns 0 if the dialog is not a TBaseForm.
    TSimpleForm::ModalRunner = [&](QDialog &dialog) {
        ++runs;
        auto *f = qobject_cast<TBaseForm *>(&dialog);
        EXPECT_NE(f, nullptr);
        if (!f)
            return 0;
        EXPECT_FALSE(f->panSystem->isHidden());
        EXPECT_FALSE(f->btnCreate->isEnabled());
        EXPECT_FALSE(f->lbFiles->isEnabled());
        EXPECT_TRUE(f->btnAttachForm->isEnabled());
        // A user database attached: the editors, clearing and the 2.0 import are off.
        EXPECT_FALSE(f->btnSystem->isEnabled());
        EXPECT_FALSE(f->btnLoad2->isEnabled());
        // Marking the attached database with BASEtype 1 and refreshing the buttons turns the
        // editors and clearing on.
        EXPECT_TRUE(
            data->BaseConnect.Exec("UPDATE SYS_SYSTEM SET VALUE = '1' WHERE TITLE = 'BASEtype'").ok());
        f->UpdateSystemButtons();
        EXPECT_TRUE(f->btnSystem->isEnabled());
        EXPECT_TRUE(f->btnClear->isEnabled());
        return 2;
    };
    ShowBaseForm();
    // ShowBaseForm went through the runner exactly once.
    EXPECT_EQ(runs, 1);
    WorkMode = 3000;
}

TEST_F(SettingsWindow, TheMainWindowsSettingsButtonOpensTheDialogAndShowsWhatChanged) {
    // Registering the settings windows lets the main window's button reach the settings dialog.
    // The inner scope destroys the main window before the final reply check.
    RegisterSettingsWindows(ShowFunctions());
    {
        TMainForm main(3000);
        ASSERT_TRUE(main.btnOptionRV->isEnabled());
        TSimpleForm::ModalRunner = [this](QDialog &dialog) {
            auto *f = qobject_cast<TBaseForm *>(&dialog);
            EXPECT_NE(f, nullptr);
            if (!f)
                return 0;
            // The label shows the stored BASEfile resolved by ProgramPath.
            EXPECT_EQ(f->labBaseName->text(), ProgramPath(SystemSettings.BASEfile));
            const auto items = f->lbFiles->findItems("Other", Qt::MatchExactly);
            // value(0) gives a null pointer if the item is missing, instead of indexing past the
            // end.
            f->lbFiles->setCurrentItem(items.value(0));
            script.Reply(Answer::Ok);
            f->btnAttachClick();
            return 2;
        };
        main.btnOptionRV->click();
        // Status panel 2 shows the newly attached file once the dialog returns.
        EXPECT_EQ(main.sbPanels[2]->text(), "Other.mdb");
    }
    EXPECT_TRUE(script.Finished());
}

// Mode 1000 reached with the mode button, a copy of the reference database attached from the settings
// dialog, the dialog closed (the build's mode returns), the mode button again: the editor's windows
// open on that copy, and the settings dialog then offers the reference data's editors.
TEST_F(SettingsWindow, TheReferenceEditorWorksOnAReferenceDatabaseAttachedInItsMode) {
    // A copy of the reference database that can be attached as a user file.
    ASSERT_TRUE(QFile::copy(Path("DATA/Data.mdb"), Path("BASES/Ref.mdb")));
    RegisterSettingsWindows(ShowFunctions());
    std::vector<std::string> opened;
    // Records the window name, the attached file name, its BASEtype and the mode when each editor
    // opens.
    auto record = [&](const char *window) {
        int type = 0;
        EXPECT_TRUE(data->GetSystemInt("BASEtype", type, ckUser));
        opened.push_back(
            std::string(window) + " " +
            QFileInfo(QString::fromStdString(data->BaseConnect.Path())).fileName().toStdString() + " " +
            std::to_string(type) + " " + std::to_string(WorkMode));
        return 2;
    };
    ShowFunctions().ShowPLUForm = [&](bool) { return record("products"); };
    ShowFunctions().ShowLabelRVForm = [&] { return record("labels"); };
    {
        TMainForm main(3000);
        // Two clicks take the mode from 3000 to 1000, as the ASSERT checks.
        main.btnModeClick();
        main.btnModeClick();
        ASSERT_EQ(WorkMode, 1000);
        // A user database attached: the editor refuses.
        script.Reply(Answer::Ok);
        main.btnProductRS->click();
        EXPECT_TRUE(opened.empty());

        bool systemEditors = false, attached = false;
        // Ref.mdb is attached only on the first run of the dialog. Every run records whether the
        // reference editors and the 2.0 import are enabled.
        TSimpleForm::ModalRunner = [&](QDialog &dialog) {
            auto *f = qobject_cast<TBaseForm *>(&dialog);
            EXPECT_NE(f, nullptr);
            if (!f)
                return 0;
            if (!attached) {
                script.Reply(Path("BASES/Ref.mdb")).Reply(Answer::Ok);
                f->btnAttachFormClick();
                attached = true;
            }
            systemEditors =
                f->btnSystem->isEnabled() && f->btnSysText->isEnabled() && f->btnLoad2->isEnabled();
            return 2;
        };
        main.btnOptionRS->click();
        EXPECT_TRUE(systemEditors);
        // Closing the dialog brings back mode 3000, the tshRV page and Ref.mdb in the status
        // panel.
        EXPECT_EQ(WorkMode, 3000);
        EXPECT_EQ(main.pcMain->currentWidget(), main.tshRV);
        EXPECT_EQ(main.sbPanels[2]->text(), "Ref.mdb");

        // Back to mode 1000, where both editors now open on Ref.mdb with BASEtype 1.
        main.btnModeClick();
        main.btnModeClick();
        main.btnProductRS->click();
        main.btnLabelRS->click();
        // Reset so that the second dialog's state is measured on its own.
        systemEditors = false;
        main.btnOptionRS->click();
        EXPECT_TRUE(systemEditors);
        EXPECT_EQ(opened, (std::vector<std::string>{"products Ref.mdb 1 1000", "labels Ref.mdb 1 1000"}));
    }
    // Only two boxes appear in the whole test: the first refusal and the attach confirmation.
    EXPECT_EQ(BoxTexts(), (QStringList{"В режиме \"Редактор стандартных\" возможно редактировать\n\r"
                                       "только базы данных Pondera!\n\r"
                                       "Подключитесь к другой базе по кнопке \"Настройки\" в главном окне!",
                                       "База данных подключена!"}));
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, TheCaptionKeepsTheAttachedDatabaseWhenATranslationIsLoaded) {
    // The expected caption carries the attached database's path resolved on this machine.
    const QString caption = "Настройки (" + ProgramPath(SystemSettings.BASEfile) + ")";
    ASSERT_EQ(form->windowTitle(), caption);
    QFile file(Path("LANGUAGE/lang.sil"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A translation file with two languages whose TBaseForm caption entry holds a text per
    // language. Loading it must not drop the path appended to the caption.
    file.write("!Languages=Русский~!@#English\n[TBaseForm]\nTBaseForm.Caption=Настройки~!@#Settings\n");
    file.close();
    TSimpleForm::ModalRunner = [&](QDialog &dialog) {
        auto *trans = qobject_cast<TTransForm *>(&dialog);
        EXPECT_NE(trans, nullptr);
        if (!trans)
            return 0;
        // Turns translation on, answers the file dialog with the file written above and loads all
        // entries, then checks the caption while the translation dialog is still open.
        trans->chbTrans->setChecked(true);
        script.Reply(file.fileName());
        trans->btnLoadAllClick();
        EXPECT_EQ(form->windowTitle(), caption);
        return 2;
    };
    form->btnTransFormClick();
    EXPECT_EQ(form->windowTitle(), caption);
    // Switching the active language and back must leave the caption with its path each time.
    data->LangDispatcher.SetActiveLanguage(2);
    EXPECT_EQ(form->windowTitle(), "Настройки (" + ProgramPath(SystemSettings.BASEfile) + ")");
    data->LangDispatcher.SetActiveLanguage(1);
    // Global translation state is reset so later tests do not run in translation mode.
    TranslationMode = false;
    LanguageFile.clear();
    EXPECT_TRUE(script.Finished());
}

TEST_F(SettingsWindow, TheSettingsEditorsChangeExistingRows) {
    TSimpleForm::ModalRunner = [](QDialog &dialog) {
        auto *f = qobject_cast<TSysTextForm *>(&dialog);
        EXPECT_NE(f, nullptr);
        if (!f)
            return 0;
        // The label-name table has 64 rows. Its first column cannot be edited, while the name in
        // column 1 can.
        EXPECT_EQ(f->qryLabelName.RecordCount(), 64);
        EXPECT_FALSE(f->labelNames->model->flags(f->labelNames->model->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_TRUE(f->labelNames->model->setData(f->labelNames->model->index(0, 1), QStringLiteral("Имя")));
        f->labelNames->control->btnSave->click();
        // Add stays hidden, so this editor only changes rows that already exist.
        EXPECT_TRUE(f->labelNames->control->btnAdd->isHidden());
        return 2;
    };
    ShowSysTextForm();
    // Reads back the saved name of row 1 from the attached database.
    db::Statement st(data->BaseConnect, "SELECT NAME FROM SPR_LABEL_NAME WHERE NUM = 1");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.Column(0).AsText(), "Имя");

    // A fresh function table gets ShowBaseForm filled in by the registration.
    TShowFunctions functions;
    RegisterSettingsWindows(functions);
    EXPECT_TRUE(bool(functions.ShowBaseForm));
}

} // namespace
