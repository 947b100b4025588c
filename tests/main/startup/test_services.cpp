// The data module's window services headless: the bars of windowless work on a window, the texts of
// the windowless code with their translation, and the exports of a grid, with the scripted dialog
// service.
#include "core/unitMainDataTexts.h"
#include "grid/gridview.h"
#include "startup/unitWindowProgress.h"
#include "startup/unitWindowServices.h"
#include "support/barswindow.h"
#include "support/programfolder.h"
#include "support/scratchmount.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardItemModel>

namespace {

class Services : public UserBaseFolder {};

// The windowless work's bars on a window: the exchange's and reader's captions carry the percentage, the
// builder's do not; positions are set outright; the window is busy while a bar runs and free again
// when the progress stops or goes.
TEST_F(Services, WindowProgressShowsTheBarsAndFreesTheWindow) {
    using core::Bar;
    BarsWindow window;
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
// import's messages in their own), so translation mode lists it, and what a language makes of it is
// what the data module's look-up gives the windowless code.
TEST_F(Services, TheDataModuleHoldsAndTranslatesEveryTextOfTheWindowlessCode) {
    const QString component = data->siLangRT_MainData.Component();
    const QString oldImport = data->siLangRT_Ver2.Component();
    const QStringList listed = data->LangDispatcher.Identifiers(component);
    const QStringList listedOldImport = data->LangDispatcher.Identifiers(oldImport);
    for (const core::MainDataText &t : core::MainDataTextTable()) {
        const QString id = QString::fromUtf8(t.id);
        const bool own = IsOldImportText(t.id);
        EXPECT_TRUE((own ? listedOldImport : listed).contains(id)) << t.id;
        EXPECT_FALSE((own ? listed : listedOldImport).contains(id)) << t.id;
        EXPECT_EQ(data->LangDispatcher.BuiltIn(own ? oldImport : component, id), QString::fromUtf8(t.text))
            << t.id;
    }
    EXPECT_FALSE(listedOldImport.isEmpty());

    data->LangDispatcher.SetText(component, QStringLiteral("strLOGO_NO"), 2, QStringLiteral("Logo "));
    ASSERT_TRUE(data->LangDispatcher.SetActiveLanguage(2));
    EXPECT_EQ(DataModuleTexts().Text("strLOGO_NO"), "Logo ");
    data->LangDispatcher.SetText(oldImport, QStringLiteral("strVER2_6"), 2, QStringLiteral("Loading..."));
    EXPECT_EQ(DataModuleTexts().Text("strVER2_6"), "Loading...");
    EXPECT_EQ(DataModuleTexts().Text("IDS_1"), "Ошибка создания файла Продуктов!"); // untranslated: built in
}

TEST_F(Services, GridExportsGoToTheExportFolder) {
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
TEST_F(Services, AnExportToAFullDiskKeepsTheEarlierFileAndSaysWhy) {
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

} // namespace
