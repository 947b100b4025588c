// The main window, the language dialog, help and the translation-mode dialog, headless.
#include "support/programfolder.h"

#include "lang/translationeditor.h"
#include "startup/frmLangForm.h"
#include "startup/frmMainForm.h"
#include "startup/frmSimpleForm.h"
#include "startup/frmTransForm.h"
#include "startup/unitWindows.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <stdexcept>

using dialogs::Answer;

namespace {

using MainForm = ProgramFolder;

// Each form is built for one mode, and the test checks the page, height and button placement that
// mode gives. The test expects the constructor's argument to become the global WorkMode.
TEST_F(MainForm, PagesAndHeightsByMode) {
    TMainForm standard(2000);
    EXPECT_EQ(WorkMode, 2000);
    EXPECT_EQ(standard.pcMain->currentWidget(), standard.tshSR);
    EXPECT_EQ(standard.height() + 37, 600);
    EXPECT_EQ(standard.btnExit->parentWidget(), standard.tshSR);
    EXPECT_EQ(standard.windowTitle(), "Pondera 3.0");
    EXPECT_EQ(standard.sbPanels[0]->text(), "3.0.1.17");
    // In a form built for 2000, the mode button stays hidden.
    EXPECT_FALSE(standard.btnMode->isVisibleTo(&standard));
    // Windows that are not part of the program yet keep their buttons disabled.
    EXPECT_FALSE(standard.btnMaster->isEnabled());
    EXPECT_TRUE(standard.btnExit->isEnabled());

    // The second form is built for 3000 and opens on tshRV. The clicks below cycle its mode.
    TMainForm extended(3000);
    EXPECT_EQ(extended.pcMain->currentWidget(), extended.tshRV);
    // Four clicks of the mode button come back to 3000 through 2000 and 1000.
    const int modes[] = {2000, 1000, 3000};
    // Each click moves WorkMode to the next value in the list, so three clicks trace 3000 → 2000 →
    // 1000 → 3000.
    for (int expected : modes) {
        extended.btnModeClick();
        EXPECT_EQ(WorkMode, expected);
    }
    // Two more clicks from 3000 end at 1000 (3000 → 2000 → 1000). The checks below show that mode
    // puts the form on tshRS, with the exit button moved onto that page.
    extended.btnModeClick();
    extended.btnModeClick();
    EXPECT_EQ(extended.pcMain->currentWidget(), extended.tshRS);
    EXPECT_EQ(extended.height() + 37, 390);
    EXPECT_EQ(extended.btnExit->parentWidget(), extended.tshRS);
    // geometry().bottom() is the button's last pixel row, so this pins it at the form height minus
    // 30.
    EXPECT_EQ(extended.btnExit->geometry().bottom(), extended.height() - 20 - 10); // above the status bar
}

// Closing the form and clicking the exit button both go through a Yes/No confirmation. No keeps
// the window shown and Yes hides it.
TEST_F(MainForm, ExitAsksFirst) {
    TMainForm form(3000);
    form.show();
    // Each answer is set before the action that raises its box, and that box takes it.
    script.Reply(Answer::No);
    form.close();
    EXPECT_TRUE(form.isVisible());
    script.Reply(Answer::Yes);
    form.btnExit->click();
    EXPECT_FALSE(form.isVisible());
    const auto boxes = script.Boxes();
    // The refused close and the confirmed exit each showed one box, so exactly two are recorded.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Вы действительно хотите выйти?");
    EXPECT_EQ(boxes[0].buttons, dialogs::Buttons::YesNo);
}

// The test expects RunWizardPages to return the one-based numbers of the pages visited, in order.
// It must keep the form disabled while a page runs and enable it again when the run ends.
TEST_F(MainForm, WizardSequenceAndWindowEnabledAfterwards) {
    TMainForm form(2000);
    // Each inner list holds one run's answers, used one per page call.
    std::vector<std::vector<int>> answers = {
        {wsNext, wsNext, wsBack, wsNext, wsNext, wsNext, wsNext}, // to the end, with one step back
        {wsBack},                                                 // back on page 1
        {wsNext, wsNext, 2},                                      // exit on page 3
    };
    // First run traced: Next on 1 goes to 2, Next to 3, Back to 2, then Next to 3, 4 and 5. The
    // Next on page 5 ends the run, so seven answers give seven visits. The second run ends at once
    // on page 1. The third stops on page 3 with the answer 2.
    std::vector<std::vector<int>> expected = {{1, 2, 3, 2, 3, 4, 5}, {1}, {1, 2, 3}};
    for (size_t run = 0; run < answers.size(); ++run) {
        // next is reset for each run and captured by reference, so every page call reads the next
        // unused answer of the current run.
        size_t next = 0;
        std::array<WizardPage, 5> pages;
        // All five slots hold the same lambda, because the order of pages comes only from the
        // answers.
        for (auto &page : pages)
            page = [&] {
                EXPECT_FALSE(form.isEnabled());
                return answers[run][next++];
            };
        EXPECT_EQ(form.RunWizardPages(pages), expected[run]);
        EXPECT_TRUE(form.isEnabled());
    }
    // A page that fails leaves the window usable.
    std::array<WizardPage, 5> failing;
    // Only the first page is set, and it throws. The exception must leave RunWizardPages and the
    // form must still end up enabled, so re-enabling also happens when a page throws.
    failing[0] = []() -> int { throw std::runtime_error("page failed"); };
    EXPECT_THROW(form.RunWizardPages(failing), std::runtime_error);
    EXPECT_TRUE(form.isEnabled());
}

// OpenHelpFile joins HelpFolder with the help setting of the current mode: HELPRVfile in 3000 and
// HELPSRfile in 2000.
TEST_F(MainForm, HelpOpensOnlyPlainDocumentsOfTheHelpFolder) {
    TMainForm form(3000);
    HelpFolder = Path("DATA/");
    SystemSettings.HELPRVfile = "HelpRV.pdf";
    // The mode 2000 setting is a relative path that climbs out of the folder, not a plain file
    // name.
    SystemSettings.HELPSRfile = "../../etc/passwd";
    // The document must exist for the shell open, and an empty file is enough here.
    QFile help(Path("DATA/HelpRV.pdf"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    form.OpenHelpFile();
    // script.Calls records shell opens and message boxes together, in the order they happen.
    ASSERT_EQ(script.Calls().size(), 1u);
    EXPECT_EQ(script.Calls()[0].kind, dialogs::CallKind::ShellOpen);
    EXPECT_EQ(script.Calls()[0].text, Path("DATA/HelpRV.pdf"));

    // Changing WorkMode alone, without building a new form, is enough for OpenHelpFile to pick the
    // other setting.
    WorkMode = 2000; // its help file is no plain name
    script.Reply(Answer::Ok);
    form.OpenHelpFile();
    ASSERT_EQ(script.Calls().size(), 2u);
    EXPECT_EQ(script.Calls()[1].kind, dialogs::CallKind::Message);
    // Only the fixed text around the quoted file name is checked.
    EXPECT_TRUE(script.Calls()[1].text.startsWith("Файл помощи\n\r\""));
    EXPECT_TRUE(script.Calls()[1].text.endsWith("\"\n\rне найден!"));

    WorkMode = 3000;
    // When the shell open reports failure, a different message replaces the not-found one.
    script.SetShellResult(false);
    script.Reply(Answer::Ok);
    form.OpenHelpFile();
    EXPECT_EQ(script.Calls().back().text, "Ошибка открытия помощи!");
}

// The guides of both working modes ship in DATA/ under the names the shipped settings give, and "?"
// opens the one of the mode shown with the desktop's opener. A setting naming anything but a PDF
// document opens nothing.
TEST_F(MainForm, TheShippedHelpOfEachModeOpens) {
    // The folder and both help names come from the shipped files and the shipped Data.mdb, not
    // from values set by hand.
    HelpFolder = QString::fromStdString(testsupport::ShippedPath(""));
    SystemSettings.HELPRVfile = Setting("DATA/Data.mdb", "HELPRVfile");
    SystemSettings.HELPSRfile = Setting("DATA/Data.mdb", "HELPSRfile");
    for (const int mode : {3000, 2000}) {
        SCOPED_TRACE(mode);
        TMainForm form(mode);
        // This is the same choice of setting per mode that OpenHelpFile makes.
        const QString name = mode == 2000 ? SystemSettings.HELPSRfile : SystemSettings.HELPRVfile;
        QFile guide(HelpFolder + name);
        ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << guide.fileName().toStdString();
        // A PDF document starts with the five bytes "%PDF-", so this proves the named guide is a
        // PDF.
        EXPECT_EQ(guide.read(5), "%PDF-");
        script.Clear();
        form.btnHelp->click();
        ASSERT_EQ(script.Calls().size(), 1u);
        EXPECT_EQ(script.Calls()[0].kind, dialogs::CallKind::ShellOpen);
        // Canonical paths are compared because the recorded path may spell the folder differently
        // from the QFile.
        EXPECT_EQ(QFileInfo(script.Calls()[0].text).canonicalFilePath(),
                  QFileInfo(guide).canonicalFilePath());
    }
    HelpFolder = Path("DATA/");
    // A different extension, a PDF name with an extra suffix and a name without extension are each
    // refused though the file exists. The refusal therefore depends on the name, not only on the
    // file being present.
    for (const char *other : {"Help.chm", "HelpRV.pdf.sh", "HelpRV"}) {
        SCOPED_TRACE(other);
        QFile present(HelpFolder + other); // there, but no guide
        ASSERT_TRUE(present.open(QIODevice::WriteOnly));
        present.close();
        SystemSettings.HELPRVfile = other;
        TMainForm form(3000);
        script.Clear();
        script.Reply(Answer::Ok);
        form.OpenHelpFile();
        ASSERT_EQ(script.Calls().size(), 1u);
        EXPECT_EQ(script.Calls()[0].kind, dialogs::CallKind::Message);
        EXPECT_TRUE(script.Calls()[0].text.endsWith("не найден!"));
    }
}

// ChooseLanguage runs its TLangForm through TSimpleForm::ModalRunner. The test replaces the runner
// to inspect the dialog instead of showing it.
TEST_F(MainForm, LanguageDialogOffersFoldersAndReturnsChoice) {
    // With ENG added, the combo is expected to list two entries with RUS current.
    QDir(Path("LANGUAGE")).mkdir("ENG");
    int shown = 0;
    TSimpleForm::ModalRunner = [&](QDialog &dialog) {
        ++shown;
        auto *form = qobject_cast<TLangForm *>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return 0;
        EXPECT_EQ(form->windowTitle(), "Language - Язык");
        EXPECT_EQ(form->icbTrans->count(), 2);
        EXPECT_EQ(form->icbTrans->currentText(), "RUS");
        return int(QDialog::Accepted);
    };
    // An accepted dialog returns the current entry.
    EXPECT_EQ(ChooseLanguage(), "RUS");
    // This runner picks index 1 and then rejects. ChooseLanguage still returns ENG, so the
    // selection is used whatever the dialog's result.
    TSimpleForm::ModalRunner = [](QDialog &dialog) {
        auto *form = qobject_cast<TLangForm *>(&dialog);
        form->icbTrans->setCurrentIndex(1);
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(ChooseLanguage(), "ENG");
    TSimpleForm::ModalRunner = nullptr;
    // The second runner does not count, so only the first call raised shown.
    EXPECT_EQ(shown, 1);
}

// CheckReferenceAttached fails on a fresh user base and shows an explanatory box. It passes once
// that base's BASEtype is 1.
TEST_F(MainForm, ReferenceEditorNeedsReferenceBase) {
    UserBase("u.mdb");
    ASSERT_TRUE(
        data->OpenJetDatabase(data->BaseConnect, Path("BASES/u.mdb"), DatabasePassword(), "", false, ""));
    TMainForm form(3000);
    script.Reply(Answer::Ok);
    EXPECT_FALSE(form.CheckReferenceAttached());
    EXPECT_EQ(script.Boxes()[0].text,
              "В режиме \"Редактор стандартных\" возможно редактировать\n\rтолько базы данных Pondera!\n\r"
              "Подключитесь к другой базе по кнопке \"Настройки\" в главном окне!");
    // The update is written straight into the file, and the next check sees it without the base
    // being reopened.
    Sql("BASES/u.mdb", "UPDATE SYS_SYSTEM SET VALUE = '1' WHERE TITLE = 'BASEtype'");
    EXPECT_TRUE(form.CheckReferenceAttached());
}

TEST_F(MainForm, RefreshKeepsTheAttachedReferenceBaseForTheEditorMode) {
    UserBase("Ref.mdb");
    Sql("BASES/Ref.mdb", "UPDATE SYS_SYSTEM SET VALUE = '1' WHERE TITLE = 'BASEtype'");
    UserBase("x.mdb");
    Sql("DATA/Data.mdb", "UPDATE SYS_SYSTEM SET VALUE = '.\\BASES\\x.mdb' WHERE TITLE = 'BASEfile'");
    // Opening the databases with BASEfile naming x.mdb makes x.mdb the user base first.
    ASSERT_TRUE(data->OpenDatabases(kBuiltInLanguage, true));
    // The settings dialog attached a reference database while in mode 1000.
    WorkMode = 1000;
    // The connection is then switched to Ref.mdb and BASEfile set to match, the state the settings
    // dialog would leave.
    ASSERT_TRUE(
        data->OpenJetDatabase(data->BaseConnect, Path("BASES/Ref.mdb"), DatabasePassword(), "", false, ""));
    SystemSettings.BASEfile = Path("BASES/Ref.mdb");
    TMainForm form(3000);
    // Building the form for 3000 changed WorkMode, so it is set back to 1000 before the refresh.
    WorkMode = 1000;
    // The refresh must bring back the form's own mode 3000 while keeping Ref.mdb, whose name
    // appears in status panel 2.
    form.RefreshAfterSettings();
    // The build's mode and page again, the database as the dialog left it, and not a word about it.
    EXPECT_EQ(WorkMode, 3000);
    EXPECT_EQ(form.pcMain->currentWidget(), form.tshRV);
    EXPECT_FALSE(form.btnMode->isVisibleTo(&form));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(SystemSettings.BASEfile, Path("BASES/Ref.mdb"));
    EXPECT_EQ(form.sbPanels[2]->text(), "Ref.mdb");
    int type = 0;
    // BASEtype is read through ckUser and still gives Ref.mdb's value 1, so the user connection
    // was not switched back to x.mdb.
    ASSERT_TRUE(data->GetSystemInt("BASEtype", type, ckUser));
    EXPECT_EQ(type, 1);
    // Back in mode 1000 the editor's pages open on it.
    form.btnModeClick();
    form.btnModeClick();
    EXPECT_EQ(WorkMode, 1000);
    EXPECT_TRUE(form.CheckReferenceAttached());
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(MainForm, TranslationDialogClosing) {
    // The form starts with translation off. Checking chbTrans sets the global TranslationMode and
    // enables the control button.
    TTransForm form;
    EXPECT_FALSE(form.gbTrans->isEnabled());
    EXPECT_FALSE(form.btnTransControl->isEnabled());
    form.chbTrans->setChecked(true);
    EXPECT_TRUE(TranslationMode);
    EXPECT_TRUE(form.btnTransControl->isEnabled());
    // Translation mode without a language file: nothing opens, the dialog stays.
    script.Reply(Answer::Ok);
    form.btnTransControl->click();
    EXPECT_EQ(script.Boxes().back().text,
              "Для работы в режиме перевода необходимо выбрать файл с переводом!");
    script.Reply(Answer::Ok);
    // Closing is refused, again with a message box, while translation mode has no language file.
    EXPECT_FALSE(form.FormCloseQuery());

    LanguageFile = Path("lang.sil");
    // Index 1 of sicbTrans becomes active language 2, but only once the change is applied.
    form.sicbTrans->setCurrentIndex(1);
    // Cancel on the apply question keeps the dialog open and leaves language 1 active.
    script.Reply(Answer::Cancel);
    EXPECT_FALSE(form.FormCloseQuery());
    EXPECT_EQ(data->LangDispatcher.ActiveLanguage(), 1);
    EXPECT_EQ(script.Boxes().back().text, "Перевод был изменен!\n\rПрименить изменения перед выходом?");
    // Yes applies the choice and lets the dialog close.
    script.Reply(Answer::Yes);
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_EQ(data->LangDispatcher.ActiveLanguage(), 2);
    form.chbTrans->setChecked(false);
    EXPECT_FALSE(TranslationMode);
    EXPECT_TRUE(QFile::exists(Path("lang.sil"))); // switching off saved the dialog's texts
    // The active language lives in the shared dispatcher, so it is reset to 1 for later tests.
    data->LangDispatcher.SetActiveLanguage(1);
}

// A window that grows past the screen once it is shown (a size asked for before the window manager
// framed it, or a grid widening it) is fitted into the screen again, its frame included.
TEST_F(MainForm, AWindowGrowingPastTheScreenIsFittedAgain) {
    TSimpleForm form(QStringLiteral("TSimpleForm"));
    form.resize(300, 200);
    form.show();
    // processEvents lets the show take effect before geometry is read.
    QApplication::processEvents();
    const QRect area = form.screen()->availableGeometry();
    // The resize asks for 200 pixels wider and 100 taller than the available area.
    form.resize(area.width() + 200, area.height() + 100);
    QApplication::processEvents();
    // frameGeometry includes the window frame, so the fit is checked with the frame.
    EXPECT_TRUE(area.contains(form.frameGeometry()))
        << form.frameGeometry().width() << "x" << form.frameGeometry().height();
    // A window within the screen keeps the size and place it has.
    form.setGeometry(area.left() + 40, area.top() + 40, 320, 240);
    QApplication::processEvents();
    EXPECT_EQ(form.geometry(), QRect(area.left() + 40, area.top() + 40, 320, 240));
}

// The export button offers the formats it is given a handler for, in their fixed order, and each item
// runs its own handler.
TEST_F(MainForm, TheExportButtonOffersTheFormatsGivenInOrder) {
    TSimpleForm form(QStringLiteral("TSimpleForm"));
    QStringList ran;
    // The three handlers stand for Excel, text and CSV, in that order.
    QPushButton *button = MakeExportButton(
        form.panButton, {[&] { ran << "excel"; }, [&] { ran << "text"; }, [&] { ran << "csv"; }});
    EXPECT_EQ(button->objectName(), "btnExport");
    EXPECT_EQ(button->text(), "Перенести в...");
    ASSERT_TRUE(button->menu());
    QStringList items;
    for (QAction *action : button->menu()->actions()) {
        items << action->objectName() + "=" + action->text();
        // Triggering each item in menu order is what builds the ran list checked below.
        action->trigger();
    }
    EXPECT_EQ(items, (QStringList{"miExcel=Excel", "miText=Текст", "miCSV=CSV"}));
    EXPECT_EQ(ran, (QStringList{"excel", "text", "csv"}));

    // An empty handler in the middle drops the text item, and the other two items keep their
    // order.
    QPushButton *two = MakeExportButton(form.panButton, {[] {}, {}, [] {}});
    QStringList names;
    for (QAction *action : two->menu()->actions())
        names << action->objectName();
    EXPECT_EQ(names, (QStringList{"miExcel", "miCSV"}));
}

// In translation mode every frame button opens the editor on its frame's or module's component; the
// preview frame and the totals frame come from their window groups (here stand-ins).
TEST_F(MainForm, EveryFrameButtonOpensTheEditorOnItsComponent) {
    // FrameTexts holds global hooks for the log and preview frames. The log hook adds texts to the
    // translator it is given. The preview hook builds its own translator and passes it to the edit
    // callback.
    FrameTexts().LogFrame = [](lang::Translator &t) { t.Add("TLogFrame.Caption", "Журнал"); };
    FrameTexts().PreviewFrame = [](const std::function<void(lang::Translator &)> &edit) {
        lang::Translator frame("TPreviewFrame");
        frame.Add("gbPreview.Caption", "Просмотр");
        edit(frame);
    };
    TTransForm form;
    const QList<QPushButton *> buttons{form.btnTransLog, form.btnTransPreveiw, form.btnTransControl,
                                       form.btnTransData, form.btnTransVer2};
    // Before translation mode is on, every frame button is disabled.
    for (QPushButton *b : buttons)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // With a language file set, the buttons open the editor rather than the missing-file message.
    LanguageFile = Path("lang.sil");
    form.chbTrans->setChecked(true);
    QStringList components;
    // The runner records each editor's component label and rejects, so nothing is saved.
    TSimpleForm::ModalRunner = [&](QDialog &dialog) {
        auto *editor = qobject_cast<lang::TranslationEditor *>(&dialog);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            components << editor->labComponent->text();
            if (components.back() == "TVer2") // the old-database import's messages, and only they
                for (const char *id : {"strVER2_2", "strVER2_COLLISION"})
                    EXPECT_EQ(editor->grTexts->findItems(id, Qt::MatchExactly).size(), 1) << id;
            // IDS_130 may appear only among the TMainData editor's texts.
            EXPECT_TRUE(editor->grTexts->findItems("IDS_130", Qt::MatchExactly).isEmpty() ||
                        components.back() == "TMainData");
        }
        return int(QDialog::Rejected);
    };
    for (QPushButton *b : buttons) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
    }
    TSimpleForm::ModalRunner = nullptr;
    // The components arrive in the same order as the buttons in the list.
    EXPECT_EQ(components, (QStringList{"TLogFrame", "TPreviewFrame", "TControlFrame", "TMainData", "TVer2"}));
    // Resetting FrameTexts removes the global hooks so later tests do not see them.
    FrameTexts() = TFrameTexts{};
}

TEST_F(MainForm, TranslationEditorSavesConfirmedTextsIntoTheLanguageFile) {
    LanguageFile = Path("LANGUAGE/lang.sil");
    auto write = [&](const QByteArray &bytes) {
        QFile f(LanguageFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto read = [&] {
        QFile f(LanguageFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The file lists two languages and one component, TLoadForm, whose text holds both
    // translations joined by the same separator as the languages line.
    write("!Languages=Русский~!@#English\n[TLoadForm]\nIDS_0=Порт не выбран!~!@#No port!\n");
    TTransForm form;
    form.chbTrans->setChecked(true);
    int shown = 0;
    // answer is captured by reference, so setting it before a click changes what the editor
    // returns.
    int answer = QDialog::Rejected;
    TSimpleForm::ModalRunner = [&](QDialog &dialog) {
        auto *editor = qobject_cast<lang::TranslationEditor *>(&dialog);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        ++shown;
        EXPECT_EQ(editor->labComponent->text(), "TMainData");
        const auto found = editor->grTexts->findItems("strFIND_SCALE", Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (found.size() == 1)
            editor->grTexts->item(found[0]->row(), 2)->setText("Found #");
        return answer;
    };

    // Cancelled: the file stays as it was.
    const QByteArray before = read();
    form.btnTransData->click();
    EXPECT_EQ(read(), before);
    // Language 2's stored text stays empty after the cancel, so the dispatcher did not take the
    // edit either.
    EXPECT_EQ(data->LangDispatcher.StoredText("TMainData", "strFIND_SCALE", 2), QString());

    // Confirmed: saved into the file beside its other components.
    answer = QDialog::Accepted;
    form.btnTransData->click();
    // A separate Dispatcher reloads the file, so the checks see what was written rather than the
    // in-memory state.
    lang::Dispatcher check;
    ASSERT_TRUE(check.LoadFromFile(LanguageFile));
    check.SetActiveLanguage(2);
    EXPECT_EQ(check.Text("TMainData", "strFIND_SCALE"), "Found #");
    // The TLoadForm text written beforehand survives the save.
    EXPECT_EQ(check.Text("TLoadForm", "IDS_0"), "No port!");

    // A file that cannot be rewritten: the reason in an error box, the file untouched.
    write("[T]\nx=\\q\n");
    script.Reply(Answer::Ok);
    form.btnTransData->click();
    // The file must be byte-for-byte what was written before the click.
    EXPECT_EQ(read(), QByteArray("[T]\nx=\\q\n"));
    // The cancelled and confirmed saves showed no box, so the only box is the error.
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
    EXPECT_FALSE(script.Boxes()[0].text.isEmpty());
    TSimpleForm::ModalRunner = nullptr;
    // The editor ran three times: cancelled, confirmed and failing.
    EXPECT_EQ(shown, 3);
    data->LangDispatcher.SetActiveLanguage(1);
}

TEST_F(MainForm, MessagesOfTheLibraryReachTheHandlers) {
    // Recorder overrides each handler and tags every call with the message it answers, so both
    // order and parameters can be checked.
    struct Recorder : TExchangeHandlers {
        std::vector<std::pair<UINT, LPARAM>> seen;
        void OnSearchResult(WPARAM, LPARAM l) override { seen.push_back({WMDornSearch, l}); }
        void OnConnected(WPARAM, LPARAM l) override { seen.push_back({WMDornConnected, l}); }
        void OnDisconnected(WPARAM, LPARAM l) override { seen.push_back({WMDornDisconnected, l}); }
        void OnSendFileProgress(WPARAM, LPARAM l) override { seen.push_back({WMDornSendFile, l}); }
        void OnGetFileProgress(WPARAM, LPARAM l) override { seen.push_back({WMDornGetFile, l}); }
        // OnNextFile gets no parameters, so 0 is stored with it.
        void OnNextFile() override { seen.push_back({WMFileNext, 0}); }
    } recorder;
    TMainForm form(3000);
    // The recorder is registered here and unregistered at the end, before it goes out of scope.
    form.SetExchangeHandlers(&recorder);
    ASSERT_NE(MainWindowHandle(), 0u);
    // Each message carries twice its own id as LPARAM. For example, WMDornSendFile arrives with 2
    // × WMDornSendFile, so a parameter delivered to the wrong handler shows up.
    for (UINT m :
         {WMDornConnected, WMDornSendFile, WMFileNext, WMDornGetFile, WMDornDisconnected, WMDornSearch})
        ASSERT_TRUE(PostMessage(MainWindowHandle(), m, 0, LPARAM(m) * 2));
    // Delivered by the event loop through the wake descriptor, not by an explicit pump.
    for (int i = 0; i < 200 && recorder.seen.size() < 6; ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ASSERT_EQ(recorder.seen.size(), 6u);
    // Recording order follows posting order: connected first, send-file second, next-file third
    // and search sixth.
    EXPECT_EQ(recorder.seen[0].first, WMDornConnected);
    EXPECT_EQ(recorder.seen[1].second, LPARAM(WMDornSendFile) * 2);
    EXPECT_EQ(recorder.seen[2], (std::pair<UINT, LPARAM>{WMFileNext, 0}));
    EXPECT_EQ(recorder.seen[5].first, WMDornSearch);
    form.SetExchangeHandlers(nullptr);
}

} // namespace
