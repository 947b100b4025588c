// The import window headless: its checks of the file, the load from the button with the result list
// and its colours, the code page the setting chooses, and the code-page dialog.
#include "../imports/dbf_fixture.h"
#include "support/programfolder.h"

#include "importforms/frmImportForm.h"
#include "importforms/unitImportWindows.h"
#include "startup/unitWindows.h"

#include <QApplication>
#include <QFileInfo>

using dbffixture::Record;
using dialogs::Answer;

namespace {

// Fixture for the import-window tests. Each test starts from a user base folder with the data
// database open and the settings loaded, so a test can set SystemSettings fields and then read the
// imported products back through data->BaseConnect.
class ImportWindow : public UserBaseFolder {
protected:
    // Opens DATA/Data.mdb in the folder with the test password, then loads the settings. Both
    // steps are ASSERTs, so a test never runs against a database that failed to open.
    void SetUp() override {
        UserBaseFolder::SetUp();
        ASSERT_TRUE(data->DataConnect.Open(Path("DATA/Data.mdb").toStdString(), testsupport::kPassword).ok());
        ASSERT_TRUE(data->LoadSettings(ckReference));
    }
    void TearDown() override {
        // The static ModalRunner is cleared before the base teardown, so a runner set by one test
        // (as CodePageDialogSavesOnlyOnSave does) cannot drive the dialogs of the next test.
        TSimpleForm::ModalRunner = nullptr;
        UserBaseFolder::TearDown();
    }
    // Writes a product table in the 22-field layout with the given encoding and driver byte, and
    // returns its full path for IMPORTpath. Missing folders are created first, so nested names
    // like export/goods.dbf work. A failed write is only an EXPECT, so the test carries on and
    // fails later at the load.
    QString WriteProducts(const QString &name, const std::vector<Record> &records, imports::CodePage page,
                          uint8_t driver) {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(dbffixture::WriteFile(
            path.toStdString(), dbffixture::MakeTable(dbffixture::ProductFields(22), records, page, driver)));
        return path;
    }
    // Product names are ordered by PLU_ID, so the result follows the order in which the records
    // were inserted.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        db::Statement st(data->BaseConnect, "SELECT PLU_NAME_WATCH FROM TBL_PLU ORDER BY PLU_ID");
        while (st.Next())
            out.push_back(st.Column(0).AsText());
        return out;
    }
};

// Three records: a good one, one with an empty PRD_ID, and one whose price is not a number. The
// second is left out, while the third is still written but reported as an error.
TEST_F(ImportWindow, LoadShowsEachRecordInTheResultListAndWritesTheProducts) {
    SystemSettings.IMPORTpath =
        WriteProducts("export/goods.dbf",
                      {{{{"PRD_ID", "1"}, {"PRD_NAME", "Сыр"}, {"PRD_PRCE", "10,50"}}},
                       {{{"PRD_ID", ""}, {"PRD_NAME", "Без кода"}}},
                       {{{"PRD_ID", "3"}, {"PRD_NAME", "Мёд"}, {"PRD_PRCE", "дорого"}}}},
                      imports::CodePage::kWindows1251, 0xC9);
    TImportForm form;
    // The form fills its path field from SystemSettings.IMPORTpath when it is built.
    EXPECT_EQ(form.teImportDir->text(), SystemSettings.IMPORTpath);
    // One Ok answer is queued for the single warning box the load is expected to raise.
    script.Reply(Answer::Ok);
    form.btnLoad->click();
    // The failed records are listed by their 1-based number in the file, separated by "\n\r":
    // record 2 has no code and record 3 has the bad price.
    ASSERT_EQ(BoxTexts(), QStringList{"Импорт товаров прошел с ошибками в строках:\n\r№2\n\r№3"});
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Warning);
    // Only the record without a code is missing; the record with the unreadable price was still
    // stored.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Сыр", "Мёд"}));

    const QAbstractItemModel &grid = *form.grImportView->Table().model();
    // Every record gets a result row, the failed ones included.
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_FALSE(form.grImportView->IsColumnVisible(TImportResultModel::colIsError));
    EXPECT_EQ(form.vtImport.index(0, TImportResultModel::colState).data().toString(), "Загружено - Код:1.");
    EXPECT_EQ(form.vtImport.index(1, TImportResultModel::colTitle).data().toString(), "Без кода");
    const auto colour = [&](int row) {
        return form.vtImport.index(row, TImportResultModel::colState)
            .data(Qt::ForegroundRole)
            .value<QColor>();
    };
    // Row colours follow the state of each record: black for a clean load, red for the record that
    // was not written, and orange (250,100,0) for the record written despite a price error.
    EXPECT_EQ(colour(0), QColor(0, 0, 0));
    EXPECT_EQ(colour(1), QColor(255, 0, 0));
    EXPECT_EQ(colour(2), QColor(250, 100, 0));
    EXPECT_TRUE(form.panForm->isEnabled()) << "the window is free again";
    // The bar stays in its place, emptied: a range of its own (0..0 would draw as endless work).
    EXPECT_TRUE(form.pbImport->isVisibleTo(&form));
    EXPECT_LT(form.pbImport->minimum(), form.pbImport->maximum());
    EXPECT_EQ(form.pbImport->value(), form.pbImport->minimum());

    // A second load updates the same products and empties the list first.
    script.Reply(Answer::Ok);
    form.btnLoad->click();
    // Three rows, not six, because the list is emptied before the second load.
    EXPECT_EQ(form.vtImport.rowCount(), 3);
    // The existing code 1 is now reported as updated rather than loaded.
    EXPECT_EQ(form.vtImport.index(0, TImportResultModel::colState).data().toString(), "Обновлено - Код:1.");
    // The product count stays at two, because records with known codes update the existing
    // products instead of adding new ones.
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_TRUE(script.Finished());
}

TEST_F(ImportWindow, ADatabaseFailureIsShownOnceAndKeepsNothing) {
    // The trigger aborts only the insert whose 1C_CODE is BOOM. The first record is therefore
    // already inserted when the second one fails at the database.
    ASSERT_TRUE(data->BaseConnect
                    .Exec(R"(CREATE TRIGGER refuse BEFORE INSERT ON TBL_PLU
        WHEN NEW."1C_CODE" = 'BOOM' BEGIN SELECT RAISE(ABORT, 'refused'); END)")
                    .ok());
    SystemSettings.IMPORTpath = WriteProducts(
        "goods.dbf", {{{{"PRD_ID", "1"}, {"PRD_NAME", "Сыр"}}}, {{{"PRD_ID", "BOOM"}, {"PRD_NAME", "Мёд"}}}},
        imports::CodePage::kWindows1251, 0xC9);
    TImportForm form;
    script.Reply(Answer::Ok);
    form.btnLoad->click();
    // The failure gives exactly one box; it is not repeated for each record or in a second
    // summary.
    ASSERT_EQ(script.Boxes().size(), 1u) << "one box for one failure";
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
    const QString text = script.Boxes()[0].text;
    EXPECT_TRUE(text.startsWith("Ошибка записи в базу данных, товары не изменены: ")) << text.toStdString();
    // The database's own message appears only once inside the box text.
    EXPECT_EQ(text.count(QStringLiteral("refused")), 1) << text.toStdString();
    EXPECT_TRUE(script.Finished());
    // Even the first record, inserted before the failure, is not kept.
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(form.panForm->isEnabled()) << "the window is free again";
}

// A full disk is told in the program's words, after the import's own heading; nothing is imported.
TEST_F(ImportWindow, AFullDiskIsToldInTheProgramsWords) {
    // Mounts a 1 MiB scratch disk; the test is skipped with the reason where no such disk can be
    // mounted.
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    // The user base is moved onto the small disk, so database writes hit the full disk.
    AttachUserBaseOn(disk);
    SystemSettings.IMPORTpath = WriteProducts("goods.dbf", {{{{"PRD_ID", "1"}, {"PRD_NAME", "Сыр"}}}},
                                              imports::CodePage::kWindows1251, 0xC9);
    // The disk is filled only after the DBF is written, so the source file is complete and only
    // the database write runs out of space.
    ASSERT_TRUE(disk.Fill());
    TImportForm form;
    script.Reply(Answer::Ok);
    form.btnLoad->click();
    EXPECT_EQ(BoxTexts(),
              QStringList{"Ошибка записи в базу данных, товары не изменены: На диске нет свободного места"});
    EXPECT_TRUE(Names().empty());
}

TEST_F(ImportWindow, TheCodePageSettingIsHonoured) {
    // A DOS file whose header names no code page: read right only with the DOS setting.
    SystemSettings.IMPORTpath = WriteProducts("dos.dbf", {{{{"PRD_ID", "1"}, {"PRD_NAME", "Молоко"}}}},
                                              imports::CodePage::kDos866, 0);
    // A fresh form and load run for each setting; both loads write code 1. The second load, under
    // setting 1, updates the same product, so the single name checked afterwards is the one read
    // under the DOS setting.
    for (int setting : {0, 1}) {
        SystemSettings.DBFcharset = setting;
        TImportForm form;
        script.Reply(Answer::Ok);
        form.btnLoad->click();
    }
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "Молоко");
    // A header that names 866 is read as DOS with the shipped Windows setting too.
    SystemSettings.IMPORTpath = WriteProducts("named.dbf", {{{{"PRD_ID", "2"}, {"PRD_NAME", "Кефир"}}}},
                                              imports::CodePage::kDos866, 0x65);
    SystemSettings.DBFcharset = 0;
    {
        TImportForm form;
        script.Reply(Answer::Ok);
        form.btnLoad->click();
    }
    // The second file adds a product rather than replacing the first, and its name comes out
    // correctly under setting 0.
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_EQ(Names().back(), "Кефир");
    // "From the header" reads a header that names 866 as DOS whatever the file says otherwise.
    EXPECT_EQ(CodePageOfSetting(2), imports::CodePage::kUnknown);
    EXPECT_EQ(CodePageOfSetting(0), imports::CodePage::kWindows1251);
}

TEST_F(ImportWindow, RefusesAMissingFolderFileOrTable) {
    // One form serves every case. IMPORTpath is changed before each click, and the boxes differ
    // per case, which shows that the load reads the setting at click time.
    TImportForm form;
    struct Case {
        QString path;
        QString box;
    };
    // A plain text file with no dBase header, used for the third case.
    ASSERT_TRUE(dbffixture::WriteFile(Path("bad.dbf").toStdString(), "not a table at all, just text"));
    // Cases in order: a missing folder; an existing folder where goods.dbf was never written; and
    // a file that is not a table. Boxes are matched by their start only.
    const Case cases[] = {
        {Path("nowhere/goods.dbf"),
         "Указаная папка не существует, либо неправильно указан путь.\n\rНеобходимо "
         "произвести выгрузку базы товаров из 1С, либо указать другой путь к файлу"},
        {Path("goods.dbf"),
         "Указаный файл не существует, либо неправильно указан путь.\n\rНеобходимо произвести "
         "выгрузку базы товаров из 1С, либо указать другой путь к файлу"},
        {Path("bad.dbf"), "Ошибка открытия файла экспорта!"},
    };
    for (const Case &c : cases) {
        SystemSettings.IMPORTpath = c.path;
        script.Reply(Answer::Ok);
        form.btnLoad->click();
        ASSERT_FALSE(script.Boxes().empty());
        EXPECT_TRUE(script.Boxes().back().text.startsWith(c.box)) << script.Boxes().back().text.toStdString();
        EXPECT_EQ(script.Boxes().back().boxKind, dialogs::BoxKind::Error);
    }
    // None of the refused loads wrote a product.
    EXPECT_TRUE(Names().empty());

    // "Открыть" keeps the chosen file in the settings at once.
    script.Reply(Path("bad.dbf"));
    form.btnOpen->click();
    EXPECT_EQ(form.teImportDir->text(), Path("bad.dbf"));
    // The chosen path is written to the settings database straight away, without a separate save.
    EXPECT_EQ(Setting("DATA/Data.mdb", "IMPORTpath"), Path("bad.dbf"));
    // The dialog started in the folder of the file set before.
    EXPECT_EQ(QFileInfo(script.Calls().back().initial).canonicalFilePath(),
              QFileInfo(home.path()).canonicalFilePath());
}

TEST_F(ImportWindow, CodePageDialogSavesOnlyOnSave) {
    // ModalRunner stands in for the modal loop: it receives the dialog, acts on it, and returns
    // the dialog's result code.
    TSimpleForm::ModalRunner = [](QDialog &dialog) {
        auto *form = qobject_cast<TDBFSettingForm *>(&dialog);
        EXPECT_NE(form, nullptr);
        EXPECT_EQ(form->Value(), 0);
        // Item 2 is picked and the dialog is then closed without saving.
        form->rgCharsetItems->button(2)->click();
        return int(QDialog::Rejected);
    };
    // A rejected dialog returns the stored value, still 0, and writes nothing.
    EXPECT_EQ(ShowDBFSettingForm(), 0);
    EXPECT_EQ(Setting("DATA/Data.mdb", "DBFcharset"), "0");
    TSimpleForm::ModalRunner = [](QDialog &dialog) {
        auto *form = qobject_cast<TDBFSettingForm *>(&dialog);
        // Item 1 is picked and saved; the runner returns whatever result btnSave left on the
        // dialog.
        form->rgCharsetItems->button(1)->click();
        form->btnSave->click();
        return form->result();
    };
    // After a save, the new value is both returned and stored as "1".
    EXPECT_EQ(ShowDBFSettingForm(), 1);
    EXPECT_EQ(Setting("DATA/Data.mdb", "DBFcharset"), "1");

    TShowFunctions functions;
    // Registration fills the ShowImportForm hook, so the startup code can open the import window
    // through it.
    RegisterImportWindows(functions);
    EXPECT_TRUE(bool(functions.ShowImportForm));
}

} // namespace
