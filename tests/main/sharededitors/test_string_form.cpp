// The scale text editor driven headless through its buttons, with the scripted dialog service, and
// the program's scale-file routines on a window's progress bars.
#include "support/programfolder.h"

#include "core/dmMainDataQueries.h"
#include "core/unitMainDataTexts.h"
#include "startup/dmMainDataServices.h"
#include "startup/unitWindowProgress.h"
#include "sharededitors/frmStringForm.h"
#include "support/hex.h"
#include "support/scratchmount.h"
#include "exchangeshared/unitDornUsefull.h"
#include "exchangeshared/unitExchangeUi.h"
#include "scalefiles/scaletext.h"

#include "grid/gridview.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableWidget>

#include <functional>
#include <memory>

using scalefiles::test::Hex;
using scalefiles::test::ToHex;

namespace {

class Editor : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        UserBase("Taleko.mdb");
        ASSERT_TRUE(data->BaseConnect.Open(Path("BASES/Taleko.mdb").toStdString(), testsupport::kPassword).ok());
    }
    void TearDown() override {
        TSimpleForm::ModalRunner = nullptr;
        ProgramFolder::TearDown();
    }
    // Opens the editor on `text`; `drive` works the window and the runner returns its result.
    std::pair<std::string, QString> Edit(std::string text, int maxLength, bool singleLine,
                                         std::function<void(TStringForm &)> drive) {
        TSimpleForm::ModalRunner = [&](QDialog &dialog) {
            auto &form = static_cast<TStringForm &>(dialog);
            drive(form);
            return dialog.result();
        };
        QString display;
        EditScaleText(text, QStringLiteral("as before"), maxLength, singleLine, display);
        return {text, display};
    }
    static QStringList Texts(const TStringForm &form) {
        QStringList out;
        for (const auto &l : form.Lines())
            out << QString::fromStdString(l.text);
        return out;
    }
};

TEST_F(Editor, TwoLinesComeBackAsTheyWere) {
    auto [text, display] = Edit(Hex("03 02 41 42 0C 01 01 43 0D"), 250, false, [](TStringForm &f) {
        EXPECT_EQ(f.Lines().size(), 2u);
        EXPECT_EQ(f.lblFooter->text(), "2");
        auto *combo = qobject_cast<QComboBox *>(f.grString->cellWidget(0, 0));
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->currentData().toInt(), 3);
        EXPECT_EQ(combo->currentText(), "3: 8x22"); // the fonts of the user database
        f.btnOk->click();
    });
    EXPECT_EQ(ToHex(text), "03 02 41 42 0C 01 01 43 0D");
    EXPECT_EQ(display, "AB C");
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Editor, AFontListThatCannotBeReadIsShownAndTheTextStillEdits) {
    ASSERT_TRUE(data->BaseConnect.Exec("ALTER TABLE SPR_FONT RENAME TO SPR_FONT_GONE").ok());
    const std::string why = db::Statement(data->BaseConnect, "SELECT * FROM SPR_FONT ORDER BY NUM").status().message();
    script.Reply(dialogs::Answer::Ok);
    auto [text, display] = Edit(Hex("03 02 41 42 0D"), 250, false, [&](TStringForm &f) {
        ASSERT_EQ(script.Boxes().size(), 1u);
        EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
        EXPECT_EQ(script.Boxes()[0].text.toStdString(), "Ошибка базы данных: " + why);
        EXPECT_EQ(Texts(f), QStringList{"AB"});
        f.btnOk->click();
    });
    EXPECT_EQ(ToHex(text), "03 02 41 42 0D");
    EXPECT_EQ(display, "AB");
}

TEST_F(Editor, EmptyTextWarnsAndClearedTextIsTheEmptyScaleText) {
    script.Reply(dialogs::Answer::Ok).Reply(dialogs::Answer::Yes);
    auto [text, display] = Edit(std::string(), 250, false, [](TStringForm &f) {
        EXPECT_EQ(f.Lines().size(), 1u); // one empty line
        f.btnClear->click();
        EXPECT_TRUE(f.Lines().empty());
        f.btnOk->click();
    });
    EXPECT_EQ(ToHex(text), "00 00 0D");
    EXPECT_EQ(display, "");
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].text, "Предупреждение №1!!! Загруженна пустая строка str_scale_!!!");
    EXPECT_EQ(script.Boxes()[1].text, "Вы уверены?");
}

TEST_F(Editor, TooLongIsRefusedAndExitKeepsTheText) {
    const std::string line100(100, 'x');
    std::string original;
    for (int i = 0; i < 3; ++i)
        original += std::string{0, 100} + line100 + char(i < 2 ? 0x0C : 0x0D);
    script.Reply(dialogs::Answer::Ok);
    auto [text, display] = Edit(original, 250, false, [](TStringForm &f) {
        f.btnOk->click();
        EXPECT_NE(f.result(), QDialog::Accepted); // still open
        EXPECT_EQ(f.Lines().size(), 3u);
        f.btnExit->click();
    });
    EXPECT_EQ(text, original);
    EXPECT_EQ(display, "as before");
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "Длинна строки 300 привышает максимальные 250 символов");
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
}

TEST_F(Editor, LongLinesAreCutTo250) {
    std::string original = std::string{2, char(255)} + std::string(255, 'z') + char(0x0D);
    auto [text, display] = Edit(original, 2000, false, [](TStringForm &f) { f.btnOk->click(); });
    EXPECT_EQ(ToHex(text.substr(0, 2)), "02 FA");
    EXPECT_EQ(text.size(), 253u);
    EXPECT_EQ(display, QString(250, 'z'));
}

TEST_F(Editor, TheTextCellTakesNoMoreThanALineHolds) {
    auto [text, display] = Edit(Hex("03 01 41 0D"), 2000, false, [](TStringForm &f) {
        f.show();
        f.SetCurrentLine(0);
        f.grString->editItem(f.grString->item(0, 1));
        auto *editor = f.grString->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QString(300, QLatin1Char('x')));
        QTest::keyClick(editor, Qt::Key_Return); // the view takes the text on its next turn
        QCoreApplication::processEvents();
        f.btnSave->click();
        ASSERT_EQ(f.Lines().size(), 1u);
        EXPECT_EQ(f.Lines()[0].text, std::string(250, 'x'));
        f.btnOk->click();
    });
    EXPECT_EQ(display, QString(250, QLatin1Char('x')));
}

TEST_F(Editor, LinesAreEditedAddedMovedAndDeleted) {
    auto [text, display] = Edit(Hex("03 01 41 0D"), 250, false, [](TStringForm &f) {
        using S = TStringForm::TableState;
        EXPECT_FALSE(f.btnSave->isEnabled());
        EXPECT_FALSE(f.btnUp->isEnabled());
        EXPECT_FALSE(f.btnDown->isEnabled());

        f.btnAdd->click(); // an empty line at the end, being inserted
        EXPECT_EQ(f.State(), S::Edit);
        EXPECT_TRUE(f.btnSave->isEnabled() && f.btnCancel->isEnabled());
        EXPECT_FALSE(f.btnDelete->isEnabled() || f.btnClear->isEnabled());
        f.btnCancel->click(); // the insert goes away again
        EXPECT_EQ(f.Lines().size(), 1u);

        f.btnAdd->click();
        f.SetCurrentText(QStringLiteral("Б"));
        f.SetCurrentFont(5);
        f.btnSave->click();
        EXPECT_EQ(f.State(), S::Browse);
        EXPECT_EQ(f.CurrentLine(), 1);
        EXPECT_TRUE(f.btnUp->isEnabled());
        EXPECT_FALSE(f.btnDown->isEnabled());

        f.btnUp->click(); // "Б" first, the cursor goes with it
        EXPECT_EQ(Texts(f), (QStringList{"Б", "A"}));
        EXPECT_EQ(f.CurrentLine(), 0);
        EXPECT_TRUE(f.btnDown->isEnabled());

        f.SetCurrentLine(1);
        f.SetCurrentText(QStringLiteral("changed"));
        f.btnCancel->click(); // the edit is dropped
        EXPECT_EQ(Texts(f), (QStringList{"Б", "A"}));

        f.btnInsert->click(); // before the current line
        f.SetCurrentText(QStringLiteral("gone"));
        f.btnSave->click();
        EXPECT_EQ(Texts(f), (QStringList{"Б", "gone", "A"}));
        f.btnDelete->click();
        EXPECT_EQ(Texts(f), (QStringList{"Б", "A"}));
        f.btnOk->click();
    });
    // "Б" is C1 in the code page.
    EXPECT_EQ(ToHex(text), "05 01 C1 0C 03 01 41 0D");
    EXPECT_EQ(display, "Б A");
}

TEST_F(Editor, DeletingFromAnEmptyListIsRefused) {
    script.Reply(dialogs::Answer::Yes).Reply(dialogs::Answer::Ok);
    Edit(Hex("00 01 41 0D"), 250, false, [](TStringForm &f) {
        f.btnClear->click();
        f.btnDelete->click();
        f.btnExit->click();
    });
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[1].text, "Таблица пуста!");
}

TEST_F(Editor, SingleLineModeAndTheStandardWorkingMode) {
    WorkMode = 2000;
    auto [text, display] = Edit(Hex("07 01 41 0D"), 2000, true, [](TStringForm &f) {
        for (QPushButton *b : {f.btnAdd, f.btnInsert, f.btnDelete, f.btnClear})
            EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
        EXPECT_TRUE(f.grString->isColumnHidden(0));
        f.SetCurrentText(QStringLiteral("Акция"));
        f.btnOk->click(); // posts the pending edit first
    });
    EXPECT_EQ(ToHex(text), "07 05 C0 EA F6 E8 FF 0D"); // the stored font stays
    EXPECT_EQ(display, "Акция");
}

TEST_F(Editor, MalformedTextIsNotOpened) {
    script.Reply(dialogs::Answer::Ok);
    bool opened = false;
    auto [text, display] = Edit(Hex("00 05 41 0D"), 250, false, [&](TStringForm &) { opened = true; });
    EXPECT_FALSE(opened);
    EXPECT_EQ(ToHex(text), "00 05 41 0D");
    EXPECT_EQ(display, "as before");
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
}

// A window with the two bars, as the load dialog has them.
class LoadWindow : public TSimpleForm {
public:
    LoadWindow() : TSimpleForm(QStringLiteral("LoadWindow")) {
        button = new QPushButton(QStringLiteral("Загрузить"), panMain);
        pbProc = new QProgressBar(panMain);
        pbTotal = new QProgressBar(panMain);
        FormCreate();
    }
    QPushButton *button;
    QProgressBar *pbProc, *pbTotal;
};

TEST_F(Editor, BuildingKeepsTheWindowBusyAndRestoresItOnEveryWayOut) {
    QDir(home.path()).mkdir("FILES");
    for (int num = 1; num <= 250; ++num) { // more steps than a bar has percentages
        maindata::PluValues v;
        v.pluNum = num;
        v.pluNameWatch = "Товар " + std::to_string(num);
        v.pluNameScale = *scalefiles::MakeScaleTextLine(v.pluNameWatch, 1);
        v.pluContScale = v.advertScale = scalefiles::EmptyScaleText();
        ASSERT_TRUE(maindata::cmdInsertPLU(data->BaseConnect, v).ok());
    }
    LoadWindow window;
    window.show();
    // A bar moves only when its percentage changes; the file bar reaches the end of each of the five
    // files.
    int busySteps = 0, closeRefused = 0, unseenSteps = 0, filesEnded = 0;
    auto watch = [&](QProgressBar *bar, const std::function<void(int)> &more) {
        auto lastPercent = std::make_shared<int>(-1);
        QObject::connect(bar, &QProgressBar::valueChanged, [&, bar, lastPercent, more](int value) {
            const int maximum = bar->maximum();
            const int percent = maximum > 0 ? int(int64_t(value) * 100 / maximum) : -1;
            if (value > 0 && percent == *lastPercent)
                ++unseenSteps;
            *lastPercent = percent;
            filesEnded += bar == window.pbProc && maximum > 0 && value == maximum;
            more(value);
        });
    };
    watch(window.pbProc, [](int) {});
    watch(window.pbTotal, [&](int) {
        if (window.panForm->isEnabled())
            return;
        ++busySteps;
        EXPECT_FALSE(window.button->isEnabled());
        if (!window.close())
            ++closeRefused;
    });
    ASSERT_TRUE(BuildScaleFiles(window.pbProc, window.pbTotal));
    EXPECT_GT(busySteps, 0);
    EXPECT_LE(busySteps, 101);
    EXPECT_EQ(unseenSteps, 0);
    EXPECT_EQ(filesEnded, 5);
    EXPECT_EQ(closeRefused, busySteps);
    EXPECT_TRUE(window.panForm->isEnabled());
    EXPECT_FALSE(window.pbTotal->isVisible());
    EXPECT_TRUE(QFile::exists(Path("FILES/logo.dat")));
    EXPECT_TRUE(BuildKeyboardFile(window.pbProc, window.pbTotal, 1));
    EXPECT_EQ(QFile(Path("FILES/keyboard.dat")).size(), 99 * 12);

    // A failure: the box shows after the window is enabled again.
    Sql("BASES/Taleko.mdb", "UPDATE TBL_LOGO SET LOGO = x'0102' WHERE NUM = 2");
    data->BaseConnect.Close();
    ASSERT_TRUE(data->BaseConnect.Open(Path("BASES/Taleko.mdb").toStdString(), testsupport::kPassword).ok());
    script.Reply(dialogs::Answer::Ok);
    EXPECT_FALSE(BuildScaleFiles(window.pbProc, window.pbTotal));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
    EXPECT_TRUE(script.Boxes()[0].text.startsWith("Ошибка записи в файл Логотипов!\n\rЛоготип № 2: "));
    EXPECT_TRUE(window.panForm->isEnabled());
    EXPECT_TRUE(window.close());
}

// The exchange builds its files on the progress its window made, not on one of its own over the same
// bars: the builder's captions show alone meanwhile, the window is free again afterwards, and the
// progress then shows its percentages as before.
TEST_F(Editor, TheExchangeBuildsOnItsWindowsProgress) {
    QDir(home.path()).mkdir("FILES");
    LoadWindow window;
    window.show();
    TWindowProgress progress(window.pbProc, window.pbTotal, nullptr);
    QStringList formats;
    QObject::connect(window.pbProc, &QProgressBar::valueChanged, [&](int) {
        if (!window.panForm->isEnabled()) // a running bar
            formats << window.pbProc->format();
    });
    ASSERT_TRUE(exchange::BuildCatalogueFiles(progress, 1));
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_TRUE(formats.contains("Формирование файла Логотипов...")) << formats.join('|').toStdString();
    for (const QString &format : formats)
        EXPECT_FALSE(format.endsWith(" %p%")) << format.toStdString();
    EXPECT_TRUE(window.panForm->isEnabled());
    EXPECT_FALSE(window.pbTotal->isVisible());
    EXPECT_EQ(QFile(Path("FILES/keyboard.dat")).size(), 99 * 12);
    progress.Start(maindata::Bar::kTotal, 2, "Загрузка файлов...");
    EXPECT_EQ(window.pbTotal->format(), "Загрузка файлов... %p%");
}

// The windowless work's bars on a window: the exchange's and reader's captions carry the percentage, the
// builder's do not; positions are set outright; the window is busy while a bar runs and free again
// when the progress stops or goes.
TEST_F(Editor, WindowProgressShowsTheBarsAndFreesTheWindow) {
    using maindata::Bar;
    LoadWindow window;
    window.show();
    {
        TWindowProgress progress(window.pbProc, window.pbTotal, nullptr);
        progress.Start(Bar::kTotal, 7, "Загрузка файлов...");
        progress.Start(Bar::kFile, 0, "");
        EXPECT_EQ(window.pbTotal->format(), "Загрузка файлов... %p%");
        EXPECT_EQ(window.pbProc->format(), "%p%");
        EXPECT_FALSE(window.panForm->isEnabled());
        EXPECT_FALSE(window.close());
        progress.Step(Bar::kTotal);
        progress.Move(Bar::kFile, 3, 5);
        progress.Caption(Bar::kFile, "Загрузка файла продуктов...");
        EXPECT_EQ(window.pbTotal->value(), 1);
        EXPECT_EQ(window.pbProc->value(), 3);
        EXPECT_EQ(window.pbProc->maximum(), 5);
        EXPECT_EQ(window.pbProc->format(), "Загрузка файла продуктов... %p%");
        progress.Move(Bar::kFile, 0);
        EXPECT_EQ(window.pbProc->value(), 0);
        progress.Move(Bar::kTotal, int64_t(1) << 40); // beyond what a bar counts: it stops at its end
        EXPECT_EQ(window.pbTotal->value(), 7);

        // A bar changes only when its percentage does; its end shows at once, a position on the way
        // by the event loop soon after.
        progress.Start(Bar::kFile, 1000, "");
        int changes = 0;
        auto counting = QObject::connect(window.pbProc, &QProgressBar::valueChanged, [&](int) { ++changes; });
        for (int i = 0; i < 9; ++i)
            progress.Step(Bar::kFile);
        EXPECT_EQ(changes, 0);
        progress.Move(Bar::kFile, 1000);
        EXPECT_EQ(window.pbProc->value(), 1000);
        progress.Move(Bar::kFile, 500);
        QElapsedTimer waited;
        waited.start();
        while (window.pbProc->value() != 500 && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        EXPECT_EQ(window.pbProc->value(), 500);
        EXPECT_EQ(changes, 2);
        QObject::disconnect(counting);
        progress.Stop();
        EXPECT_TRUE(window.panForm->isEnabled());
        EXPECT_FALSE(window.pbProc->isVisible() || window.pbTotal->isVisible());

        TWindowProgress builder(window.pbProc, window.pbTotal, nullptr, TWindowProgress::BarText::kCaption);
        builder.Start(Bar::kFile, 4, "Формирование файла Логотипов...");
        EXPECT_EQ(window.pbProc->format(), "Формирование файла Логотипов...");
        EXPECT_FALSE(window.panForm->isEnabled());
    } // gone without Stop(): the window is free all the same
    EXPECT_TRUE(window.panForm->isEnabled());
    EXPECT_FALSE(window.pbProc->isVisible());
    EXPECT_TRUE(window.close());
}

// Every text of the data module's table is in one of its translation components (the old-database
// import's messages in their own), so translation mode lists it, and what a language makes of it
// reaches the windowless code through the data module's look-up.
TEST_F(Editor, TheDataModuleHoldsAndTranslatesEveryTextOfTheWindowlessCode) {
    const QString component = data->siLangRT_MainData.Component();
    const QString oldImport = data->siLangRT_Ver2.Component();
    const QStringList listed = data->LangDispatcher.Identifiers(component);
    const QStringList listedOldImport = data->LangDispatcher.Identifiers(oldImport);
    for (const maindata::MainDataText &t : maindata::MainDataTextTable()) {
        const QString id = QString::fromUtf8(t.id);
        const bool own = IsOldImportText(t.id);
        EXPECT_TRUE((own ? listedOldImport : listed).contains(id)) << t.id;
        EXPECT_FALSE((own ? listed : listedOldImport).contains(id)) << t.id;
        EXPECT_EQ(data->LangDispatcher.BuiltIn(own ? oldImport : component, id), QString::fromUtf8(t.text)) << t.id;
    }
    EXPECT_FALSE(listedOldImport.isEmpty());

    data->LangDispatcher.SetText(component, QStringLiteral("strLOGO_WRITE"), 2, QStringLiteral("Logo file!"));
    data->LangDispatcher.SetText(component, QStringLiteral("strLOGO_NO"), 2, QStringLiteral("Logo "));
    ASSERT_TRUE(data->LangDispatcher.SetActiveLanguage(2));
    EXPECT_EQ(DataModuleTexts().Text("strLOGO_NO"), "Logo ");
    data->LangDispatcher.SetText(oldImport, QStringLiteral("strVER2_6"), 2, QStringLiteral("Loading..."));
    EXPECT_EQ(DataModuleTexts().Text("strVER2_6"), "Loading...");
    EXPECT_EQ(DataModuleTexts().Text("IDS_1"), "Ошибка создания файла Продуктов!"); // untranslated: built in
    QDir(home.path()).mkdir("FILES");
    Sql("BASES/Taleko.mdb", "UPDATE TBL_LOGO SET LOGO = x'0102' WHERE NUM = 2");
    data->BaseConnect.Close();
    ASSERT_TRUE(data->BaseConnect.Open(Path("BASES/Taleko.mdb").toStdString(), testsupport::kPassword).ok());
    LoadWindow window;
    script.Reply(dialogs::Answer::Ok);
    EXPECT_FALSE(BuildScaleFiles(window.pbProc, window.pbTotal));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_TRUE(script.Boxes()[0].text.startsWith("Logo file!\n\rLogo 2: "))
        << script.Boxes()[0].text.toStdString();
}

TEST_F(Editor, GridExportsGoToTheExportFolder) {
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Название")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("1")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("Сыр; \"Российский\"")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("2")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("две\nстроки")));
    grid::GridView view;
    view.SetModel(&model);

    script.Reply(dialogs::Answer::Ok);
    ASSERT_TRUE(ExportGridToCsv(view, QStringLiteral("Итоги")));
    QFile csv(Path("EXPORT/Итоги.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(csv.readAll()),
              QStringLiteral("Номер;Название\r\n1;\"Сыр; \"\"Российский\"\"\"\r\n2;две строки\r\n"));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text,
              "Файл с итогами сохранен по адресу:\n\r\"" + Path("EXPORT/Итоги.csv") + "\"");

    EXPECT_TRUE(ExportGridToText(view, QStringLiteral("Товары")));
    EXPECT_TRUE(QFile::exists(Path("EXPORT/Товары.txt")));
    EXPECT_EQ(script.Calls().back().kind, dialogs::CallKind::ShellOpen);

    // A name with a folder part is refused: nothing is written outside EXPORT.
    script.Reply(dialogs::Answer::Ok);
    EXPECT_FALSE(ExportGridToCsv(view, QStringLiteral("../escape")));
    EXPECT_FALSE(QFile::exists(Path("escape.csv")));
    EXPECT_EQ(script.Boxes().back().boxKind, dialogs::BoxKind::Error);
}

// A full disk under EXPORT: no export tells of success, each says why in the box, and the file an
// earlier export left keeps its bytes; nothing is left beside it.
TEST_F(Editor, AnExportToAFullDiskKeepsTheEarlierFileAndSaysWhy) {
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    ASSERT_TRUE(QFile::link(QString::fromStdString(disk.Path()), Path("EXPORT")));
    QStandardItemModel small(1, 2), large(5000, 2);
    for (QStandardItemModel *model : {&small, &large}) {
        model->setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Название")});
        for (int r = 0; r < model->rowCount(); ++r) {
            model->setItem(r, 0, new QStandardItem(QString::number(r + 1)));
            model->setItem(r, 1, new QStandardItem(QStringLiteral("Сыр российский, весовой")));
        }
    }
    grid::GridView smallView, largeView;
    smallView.SetModel(&small);
    largeView.SetModel(&large);
    const struct {
        const char *file;
        bool (*run)(const grid::GridView &, const QString &);
        const grid::GridView &view;
    } cases[] = {
        {"Итоги.csv", ExportGridToCsv, smallView},
        {"Журнал.csv", ExportGridToCsv, largeView},
        {"Товары.txt", ExportGridToText, smallView},
        {"Товары.xlsx", ExportGridToExcel, largeView},
    };
    const QByteArray earlier = "earlier export\r\n";
    for (const auto &c : cases) {
        QFile old(Path("EXPORT/") + QString::fromUtf8(c.file));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(earlier) == earlier.size());
        old.close();
    }
    ASSERT_TRUE(disk.Fill());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Path("EXPORT/") + QString::fromUtf8(c.file);
        const size_t calls = script.Calls().size();
        script.Reply(dialogs::Answer::Ok);
        EXPECT_FALSE(c.run(c.view, QFileInfo(path).completeBaseName()));
        ASSERT_EQ(script.Calls().size(), calls + 1); // one box, no success box, nothing opened
        const dialogs::Call &box = script.Calls().back();
        EXPECT_EQ(box.kind, dialogs::CallKind::Message);
        EXPECT_EQ(box.boxKind, dialogs::BoxKind::Error);
        EXPECT_EQ(box.text.toStdString(), "Невозможно сохранить файл \"" + path.toStdString() +
                                              "\":\n\rНа диске нет свободного места");
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll().toStdString(), earlier.toStdString());
    }
    EXPECT_EQ(QDir(Path("EXPORT")).entryList(QDir::Files | QDir::Hidden).size(), std::size(cases) + 1);
}

// Building the scale files on a full FILES folder names the full disk after the builder's message.
TEST_F(Editor, BuildingOnAFullDiskSaysThereIsNoSpace) {
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    ASSERT_TRUE(QFile::link(QString::fromStdString(disk.Path()), Path("FILES")));
    maindata::PluValues v;
    v.pluNum = 1;
    v.pluNameWatch = "Товар";
    v.pluNameScale = *scalefiles::MakeScaleTextLine(v.pluNameWatch, 1);
    v.pluContScale = v.advertScale = scalefiles::EmptyScaleText();
    ASSERT_TRUE(maindata::cmdInsertPLU(data->BaseConnect, v).ok());
    ASSERT_TRUE(disk.Fill());
    LoadWindow window;
    script.Reply(dialogs::Answer::Ok);
    EXPECT_FALSE(BuildScaleFiles(window.pbProc, window.pbTotal));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
    EXPECT_EQ(script.Boxes()[0].text.toStdString(),
              "Ошибка записи в файл Продуктов!\n\rНа диске нет свободного места");
    EXPECT_EQ(QDir(Path("FILES")).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "filler");
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
