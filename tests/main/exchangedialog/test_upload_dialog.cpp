// The exchange dialog headless against three simulated scales on loopback addresses (TCP, one port
// for all as the program's setting has it): loading and reading the ticked scales in one run, the
// restore from one scale, the question before unsaved totals go, and the window held during an
// exchange.
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include "support/windowtest.h"

#include "base/unitUtils.h"
#include "core/unitSharedQueries.h"
#include "exchangedialog/frmUpLoadForm.h"
#include "exchangedialog/unitExchangeDialogWindows.h"
#include "exchangeshared/unitExchangeUi.h"
#include "exchangeshared/unitExchangeWindows.h"
#include "scale_simulator.h"
#include "startup/unitWindows.h"
#include "support/qttempdir.h"
#include "support/tabwalk.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <fstream>

using dialogs::Answer;

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, which is why
// callers assert non-emptiness before comparing.
std::vector<uint8_t> ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds the bytes of a summary file as a scale would send them: one encoded record per PLU
// number, in the given order, each with a day weight of 100 times the number and a count of one,
// so {1, 2} gives two records weighing 100 and 200.
std::vector<uint8_t> SummaryOf(std::initializer_list<int> plus) {
    std::string bytes;
    for (int plu : plus) {
        scalefiles::SummaryRecord r;
        r.pluNum = plu;
        r.dayWeight = uint64_t(plu) * 100;
        r.dayCount = 1;
        bytes += *scalefiles::Encode(r);
    }
    return {bytes.begin(), bytes.end()};
}

// Every date column of every scale starts at this value, so Stamped can tell which scales an
// action touched.
constexpr const char *kOld = "2020-01-01 00:00:00";

// Each test starts with three PLUs in the catalogue and three live TCP scale simulators, each
// listed as an answering, unticked scale whose keyboard layout number equals its scale number.
class UpLoad : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QDir(home.path()).mkdir(QStringLiteral("FILES"));
        QDir(home.path()).mkdir(QStringLiteral("EXPORT"));
        ASSERT_TRUE(data->BaseConnect.Exec("DELETE FROM TBL_CONF").ok());
        SystemSettings.LOGclear = 1;
        // Names go through MakeScaleTextLine so the stored scale text matches what the catalogue
        // files are built from; prices are 100, 200 and 300.
        for (int num : {1, 2, 3}) {
            core::PluValues v;
            v.pluNum = num;
            v.pluNameWatch = "Товар " + std::to_string(num);
            v.pluNameScale = *scalefiles::MakeScaleTextLine(v.pluNameWatch, 1);
            v.pluContScale = v.advertScale = scalefiles::EmptyScaleText();
            v.pluPrice = 100 * num;
            ASSERT_TRUE(core::cmdInsertPLU(data->BaseConnect, v).ok());
        }
        // Three scales on one port number at three addresses; the first picks the port.
        for (int i = 0; i < 3; ++i) {
            scalesim::Options o;
            o.bindAddress = "127.0.0." + std::to_string(i + 2);
            // Port 0 lets the first simulator take a free port; the other two bind the same number
            // on other loopback addresses, so sims[0] must be started before later iterations read
            // its port.
            o.port = i == 0 ? 0 : sims[0]->Port();
            sims[i] = std::make_unique<scalesim::ScaleSimulator>(o);
            std::string error;
            ASSERT_TRUE(sims[i]->Start(&error)) << error;
            // Titles run "Весы 1".."Весы 3" in CONF_ID order, the order Stamped and the row checks
            // rely on.
            AddScale("Весы " + std::to_string(i + 1), o.bindAddress, i + 1);
        }
        // The program keeps one port for all scales, so the shared port goes into the setting the
        // exchange reads.
        SystemSettings.LANudp = sims[0]->Port();
        exchangeshared::ExchangeEngine().SetWatchdog(std::chrono::seconds(20));
    }
    void TearDown() override {
        // The simulators stop before the base fixture tears down the program folder and database.
        for (auto &s : sims)
            s.reset();
        WindowTest::TearDown();
    }
    // Type 2 with an IP address, LOAD 0 (not ticked), STATUS 1 (answering) and all three dates at
    // kOld.
    void AddScale(const std::string &title, const std::string &addr, int layout) {
        ASSERT_TRUE(
            data->BaseConnect
                .Exec("INSERT INTO TBL_CONF (TYPE_ID, KEY_NUM, TITLE, ADDR, LOAD, STATUS, LAST_LOAD_DATE, "
                      "LAST_TOTAL_DATE, LAST_UPLOAD_DATE) VALUES (2, :k, :title, :addr, 0, 1, :d, :d, :d)",
                      {{"k", layout}, {"title", title}, {"addr", addr}, {"d", std::string(kOld)}})
                .ok());
    }
    // Ticks the scales numbered (1..3) and opens the dialog's data sets.
    void Tick(TUpLoadForm &form, std::initializer_list<int> scales) {
        // The ticks are written straight into the table, so the form only sees them after its data
        // sets are reopened below; an empty list just opens the data sets.
        for (int n : scales)
            ASSERT_TRUE(data->BaseConnect
                            .Exec("UPDATE TBL_CONF SET LOAD = 1 WHERE TITLE = :t",
                                  {{"t", "Весы " + std::to_string(n)}})
                            .ok());
        ASSERT_TRUE(form.ReopenConf());
        ASSERT_TRUE(form.ReopenTotals());
        // Binds the totals grid to the temporary totals, with BALANCE as the column passed to the
        // frame.
        form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("BALANCE"));
    }
    // The scale number n dead: nothing listens on its address.
    void Kill(int n) { sims[n - 1].reset(); }
    // Per scale: whether its date column moved off the old value.
    std::string Stamped(const char *column) {
        // One "old" or "new" per scale in CONF_ID order, joined with commas as Rows joins cells;
        // "new,old,old" means only the first scale's column changed.
        return Rows(std::string("SELECT CASE WHEN ") + column + " = '" + kOld +
                    "' THEN 'old' ELSE 'new' END FROM TBL_CONF ORDER BY CONF_ID");
    }
    // Path of a file the program writes under the home folder's FILES directory.
    std::string Files(const char *name) const { return (home.path() + "/FILES/" + name).toStdString(); }
    // Scale number n lives at index n - 1; Kill resets its slot so its address has no listener.
    std::unique_ptr<scalesim::ScaleSimulator> sims[3];
};

TEST_F(UpLoad, LoadsEveryTickedScaleInOneRunEachWithItsKeyboard) {
    TUpLoadForm form;
    Tick(form, {1, 2, 3});
    // Yes to the load question, Ok to the final result box.
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnLoadClick();
    EXPECT_EQ(BoxTexts(), QStringList({"Вы уверены, что хотите загрузить базу в весы?",
                                       "Загрузка весов прошла успешно!"}));
    // The catalogue file left in FILES is the one sent, so every scale must have received exactly
    // these bytes as file 1.
    const std::vector<uint8_t> products = ReadAll(Files("products.dat"));
    ASSERT_FALSE(products.empty());
    for (auto &sim : sims) {
        EXPECT_EQ(sim->ReceivedFile(1), products);
        for (uint8_t type : {2, 3, 4, 5, 6})
            EXPECT_TRUE(sim->ReceivedFile(type)) << int(type);
    }
    // The keyboard file is the last scale's layout (3) in FILES/ now; the first got layout 1's.
    EXPECT_EQ(sims[2]->ReceivedFile(6), ReadAll(Files("keyboard.dat")));
    // All three loads succeeded, so all dates moved and every tick was cleared.
    EXPECT_EQ(Stamped("LAST_LOAD_DATE"), "new,new,new");
    EXPECT_EQ(Rows("SELECT SUM(LOAD) FROM TBL_CONF"), "0");
}

TEST_F(UpLoad, ALoadStopsAtTheFirstScaleThatFails) {
    Kill(2);
    TUpLoadForm form;
    Tick(form, {1, 2, 3});
    // The extra Ok answers cover the error boxes raised for the dead second scale.
    script.Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnLoadClick();
    const QStringList boxes = BoxTexts();
    ASSERT_GE(boxes.size(), 3);
    // The library's own message about the second scale comes before the dialog's.
    EXPECT_EQ(boxes[boxes.size() - 2], "Ошибка загрузки файлов базы данных в весы \"Весы 2\"!");
    EXPECT_EQ(boxes.back(), "Загрузка весов прошла с ошибками!");
    // The first scale was served, but the third was never even connected: the run ends at scale 2.
    EXPECT_TRUE(sims[0]->ReceivedFile(1));
    EXPECT_EQ(sims[2]->Connections(), 0u);
    // Only the scale that was loaded gets a new load date, yet the ticks are still all cleared.
    EXPECT_EQ(Stamped("LAST_LOAD_DATE"), "new,old,old");
    EXPECT_EQ(Rows("SELECT SUM(LOAD) FROM TBL_CONF"), "0");
}

TEST_F(UpLoad, TotalsOfTheTickedScalesGoOnPastADeadOne) {
    // Scale 1 holds totals for PLUs 1 and 2, scale 3 for PLU 3; scale 2 is killed before the run.
    sims[0]->ServeFile(7, SummaryOf({1, 2}));
    sims[2]->ServeFile(7, SummaryOf({3}));
    Kill(2);
    TUpLoadForm form;
    Tick(form, {1, 2, 3});
    script.Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnTotalClick();
    const QStringList boxes = BoxTexts();
    ASSERT_GE(boxes.size(), 4);
    // The first box asks whether to read totals into the connected database, naming its full path.
    EXPECT_EQ(boxes.front(), "К Pondera подключена база данных:\n\r\"" +
                                 ProgramPath(SystemSettings.BASEfile) + "\"\n\rпродолжить выгрузку итогов?");
    EXPECT_EQ(boxes[boxes.size() - 2], "Ошибка получения файла итогов из весов \"Весы 2\"");
    EXPECT_EQ(boxes.back(), "Считывание итогов прошло с ошибками!");
    // Each row's BALANCE carries the title of the scale it came from, so the three rows show which
    // scales were read.
    EXPECT_EQ(Rows("SELECT BALANCE, PLU_NUM FROM TMP_LOG ORDER BY PLU_NUM"), "Весы 1,1,Весы 1,2,Весы 3,3");
    EXPECT_EQ(form.qryTmpLog.RecordCount(), 3);
    // Scale 3 is still read after scale 2 fails, unlike a load, so its total date moves too.
    EXPECT_EQ(Stamped("LAST_TOTAL_DATE"), "new,old,new");
    // Each scale forgets its totals only after they were taken in.
    EXPECT_EQ(sims[0]->ResetMasks(), std::vector<uint32_t>{0x40});
    EXPECT_EQ(sims[2]->ResetMasks(), std::vector<uint32_t>{0x40});
}

// Once shown, the dialog keeps its size and place: totals read into its grid (their columns fitted
// wider than the grid) neither widen nor move it; the grid scrolls instead. Before it shows, it
// widens for them.
TEST_F(UpLoad, TheShownDialogKeepsItsSizeAndPlaceWhenTotalsComeIn) {
    sims[0]->ServeFile(7, SummaryOf({1, 2, 3}));
    TUpLoadForm form;
    Tick(form, {1});
    ASSERT_TRUE(testsupport::ActivateWindow(&form));
    form.setGeometry(20, 30, 640, 560); // as the user left it, smaller than the totals' columns need
    // Lets the window system apply the geometry before it is recorded as the user's.
    QApplication::processEvents();
    const QRect shown = form.geometry();
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalClick();
    // Several event rounds give any deferred resize or move a chance to happen before the geometry
    // is compared.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(form.qryTmpLog.RecordCount(), 3);
    EXPECT_EQ(form.geometry(), shown);
    // A dialog opening on those totals opens as wide as their columns need, within the screen.
    TUpLoadForm opening;
    opening.resize(640, 560);
    // No ticks: this only opens the data sets, and the three totals the first dialog read are
    // still in TMP_LOG, so the grid is filled before the dialog shows.
    Tick(opening, {});
    ASSERT_TRUE(testsupport::ActivateWindow(&opening));
    EXPECT_GT(opening.width(), 640);
    EXPECT_TRUE(opening.screen()->availableGeometry().contains(opening.frameGeometry()));
}

TEST_F(UpLoad, OnlyAnAnsweringScaleCanBeTicked) {
    // Scale 2 is marked as not answering.
    ASSERT_TRUE(data->BaseConnect.Exec("UPDATE TBL_CONF SET STATUS = 0 WHERE TITLE = 'Весы 2'").ok());
    TUpLoadForm form;
    Tick(form, {});
    TScaleGridModel &m = *form.Model();
    const int load = m.ColumnOfField(QStringLiteral("LOAD"));
    // setData reports success for both rows, yet after Post only the answering scale is ticked in
    // the table.
    EXPECT_TRUE(m.setData(m.index(0, load), 1));
    EXPECT_TRUE(m.setData(m.index(1, load), 1));
    ASSERT_TRUE(form.qryConf.Post().ok());
    EXPECT_EQ(Rows("SELECT TITLE, LOAD FROM TBL_CONF ORDER BY CONF_ID"), "Весы 1,1,Весы 2,0,Весы 3,0");
    // No tick at all: nothing to do.
    ASSERT_TRUE(data->BaseConnect.Exec("UPDATE TBL_CONF SET LOAD = 0").ok());
    ASSERT_TRUE(form.ReopenConf());
    script.Reply(Answer::Ok);
    form.btnUpLoadClick();
    EXPECT_EQ(BoxTexts(), QStringList{"Весы не выбраны!"});
}

TEST_F(UpLoad, RestoresTheUserDatabaseFromExactlyOneScale) {
    // A progress object with no widgets, used only to build the catalogue files outside any
    // window.
    TWindowProgress progress(nullptr, nullptr, nullptr);
    ASSERT_TRUE(exchangeshared::BuildCatalogueFiles(progress, 2));
    // Scale 2 serves the catalogue files built above, so a restore from it gives back all three
    // PLUs.
    sims[1]->ServeDirectory((home.path() + "/FILES").toStdString());
    // PLU 2 is removed so that a successful restore is visible in the table.
    ASSERT_TRUE(data->BaseConnect.Exec("DELETE FROM TBL_PLU WHERE PLU_NUM = 2").ok());
    TUpLoadForm form;
    Tick(form, {1, 2});
    // Two scales ticked: a single Ok answers the refusal, and the scale is never contacted.
    script.Reply(Answer::Ok);
    form.btnUpLoadClick();
    EXPECT_EQ(BoxTexts(), QStringList{"Необходимо выбрать только одни весы!"});
    EXPECT_EQ(sims[1]->Connections(), 0u);
    EXPECT_EQ(Rows("SELECT SUM(LOAD) FROM TBL_CONF"), "2"); // the ticks stay

    // Leaves only scale 2 ticked and reopens so the form sees it.
    ASSERT_TRUE(data->BaseConnect.Exec("UPDATE TBL_CONF SET LOAD = 0 WHERE TITLE = 'Весы 1'").ok());
    ASSERT_TRUE(form.ReopenConf());
    script.Clear();
    // Yes to the warning, Yes to the second question, Ok to the result box.
    script.Reply(Answer::Yes).Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnUpLoadClick();
    const QStringList boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0],
              "Внимание! Подключенная база данных:\n\r\"" + ProgramPath(SystemSettings.BASEfile) +
                  "\"\n\rбудет очищена перед восстановлением базы из весов!\n\rВы уверены, что хотите "
                  "продолжить?");
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Warning);
    EXPECT_EQ(boxes[1], "Вы уверены?");
    EXPECT_EQ(boxes[2], "Воостановление базы из весов прошло успешно!");
    // PLU 2 is back, and only the restored scale's upload date changed.
    EXPECT_EQ(Rows("SELECT PLU_NUM FROM TBL_PLU WHERE PLU_NUM > 0 ORDER BY PLU_NUM"), "1,2,3");
    EXPECT_EQ(Stamped("LAST_UPLOAD_DATE"), "old,new,old");
}

TEST_F(UpLoad, TheWindowIsHeldWhileAnExchangeRuns) {
    TUpLoadForm form;
    form.show();
    Tick(form, {1, 2, 3});
    int steps = 0, closed = 0, escaped = 0, boxesDuring = 0;
    // Each nonzero progress step tries to close, press Escape, start totals and refresh while the
    // load runs; the zero value is skipped.
    QObject::connect(form.pbTotal, &QProgressBar::valueChanged, [&](int value) {
        if (value == 0)
            return;
        ++steps;
        const size_t before = script.Boxes().size();
        if (form.close())
            ++closed;
        QTest::keyClick(&form, Qt::Key_Escape);
        if (!form.isVisible())
            ++escaped;
        form.btnTotalClick(); // a second action is refused without a word
        form.btnRefreshClick();
        // Counts only boxes raised by those attempts, by comparing the box count before and after.
        boxesDuring += int(script.Boxes().size() - before);
    });
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnLoadClick();
    // The load did report progress, yet none of the attempts closed the window or raised a box.
    EXPECT_GT(steps, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(escaped, 0);
    EXPECT_EQ(boxesDuring, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(BoxTexts().back(), "Загрузка весов прошла успешно!");
    // Afterwards the window closes as usual.
    form.done(2);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(UpLoad, TheMemoryCardTakesTheChosenLayoutAndGivesTheDatabaseBack) {
    testsupport::QtTempDir card;
    TUpLoadForm form;
    Tick(form, {});
    ASSERT_TRUE(form.ReopenKeys());
    ASSERT_GT(form.lcbKeyboard->count(), 1);
    // No card mounted; then a card but no layout chosen.
    SetRemovableDrivesSource([] { return QStringList{}; });
    script.Reply(Answer::Ok);
    form.btnLoadSDClick();
    // Now a card is present but the layout combo has no choice yet.
    SetRemovableDrivesSource([&card] { return QStringList{card.path()}; });
    script.Reply(Answer::Ok);
    form.btnLoadSDClick();
    EXPECT_EQ(BoxTexts(), QStringList({"Карта памяти не вставлена!", "Клавиатура не выбрана!"}));
    EXPECT_FALSE(QFileInfo::exists(card.filePath("products.dat")));

    script.Clear();
    // The combo's item data is the layout number, so layout 2 is chosen by data, not by row.
    form.lcbKeyboard->setCurrentIndex(form.lcbKeyboard->findData(2));
    // Yes to writing the card, Ok to the result.
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnLoadSDClick();
    EXPECT_EQ(form.panInfo->text(), "Загрузка файлов на карту прошла успешно!");
    EXPECT_EQ(ReadAll(card.filePath("products.dat").toStdString()), ReadAll(Files("products.dat")));

    // PLU 3 is removed so the restore from the card is visible.
    ASSERT_TRUE(data->BaseConnect.Exec("DELETE FROM TBL_PLU WHERE PLU_NUM = 3").ok());
    script.Clear();
    script.Reply(Answer::No); // the warning refused: nothing is restored
    form.btnRestoreSDClick();
    // After the refused warning the catalogue still lacks PLU 3.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TBL_PLU WHERE PLU_NUM > 0"), "2");
    // Yes to the warning, Yes to the confirmation, Ok to the result.
    script.Reply(Answer::Yes).Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnRestoreSDClick();
    // Cleared here so the drive source does not outlive this test's temporary card.
    SetRemovableDrivesSource(nullptr);
    EXPECT_EQ(form.panInfo->text(), "Воостановление базы с карты прошло успешно!");
    // Index 1 because the refused warning of the first attempt is box 0 after the Clear above.
    EXPECT_TRUE(BoxTexts()[1].contains("будет очищена перед восстановлением базы с карты памяти!"));
    EXPECT_EQ(Rows("SELECT PLU_NUM FROM TBL_PLU WHERE PLU_NUM > 0 ORDER BY PLU_NUM"), "1,2,3");
    EXPECT_EQ(form.lcbKeyboard->currentData().toInt(), 2); // the list read again keeps the choice
}

TEST_F(UpLoad, TheCardButtonsHintTheirWorkAndTheLayoutsShowTitleAndNumberApart) {
    TUpLoadForm form;
    EXPECT_EQ(form.btnTotalSD->toolTip(), "Считывание");
    EXPECT_EQ(form.btnLoadSD->toolTip(), "Запись");
    EXPECT_EQ(form.btnRestoreSD->toolTip(), "Восстановление");
    EXPECT_EQ(form.btnLoadSD->accessibleName(), "Записать базу на карту"); // the caption still names it

    ASSERT_TRUE(form.ReopenKeys());
    const QAbstractItemModel *model = form.lcbKeyboard->model();
    // Column 0 holds the layout title and column 1 its number.
    ASSERT_EQ(model->columnCount(), 2);
    std::string shown;
    // Joins title and number per row with commas, the same shape Rows gives for the query below.
    for (int r = 0; r < model->rowCount(); ++r)
        shown += (shown.empty() ? "" : ",") + model->index(r, 0).data().toString().toStdString() + "," +
                 model->index(r, 1).data().toString().toStdString();
    EXPECT_EQ(shown, Rows("SELECT TITLE, NUM FROM TBL_KEY WHERE NUM > 0 ORDER BY NUM"));
    // The popup is a table view with its header hidden, so title and number show as separate
    // columns.
    auto *view = qobject_cast<QTableView *>(form.lcbKeyboard->view());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->horizontalHeader()->isHidden());
    EXPECT_EQ(form.lcbKeyboard->maxVisibleItems(), 10);
    // The number is the key the card actions take.
    form.lcbKeyboard->setCurrentIndex(1);
    // The current data equals the shown number in column 1.
    EXPECT_EQ(form.lcbKeyboard->currentData().toString(), model->index(1, 1).data().toString());
}

// The log window belongs to the exchange windows: the dialog opens it through the show functions, and
// without one its button stays disabled.
TEST_F(UpLoad, TheLogButtonOpensTheLogWindowThroughTheShowFunctions) {
    // With no show function, a dialog built now leaves its log button disabled.
    ShowFunctions().ShowLogForm = nullptr;
    {
        // Scoped so this form is destroyed before the show function is set and the next form is
        // built.
        TUpLoadForm form;
        EXPECT_FALSE(form.btnLog->isEnabled());
    }
    int shown = 0;
    ShowFunctions().ShowLogForm = [&shown] { ++shown; };
    TUpLoadForm form;
    ASSERT_TRUE(form.btnLog->isEnabled());
    form.btnLog->click();
    EXPECT_EQ(shown, 1);
}

// road picks where the save question comes up: opening the dialog, reading a scale, reading the
// card, or closing; answer is the reply to that question.
struct RoadCase {
    const char *name;
    const char *road; // "open", "scale", "card", "close"
    Answer answer;
};

// Runs each RoadCase with the full UpLoad setup.
class SaveQuestion : public UpLoad, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(SaveQuestion, UnsavedTotalsAreAskedForOnEveryRoad) {
    const RoadCase &c = GetParam();
    const std::string road = c.road;
    // Two unsaved totals rows marked 'Old', the ones the question is about.
    ASSERT_TRUE(data->BaseConnect
                    .Exec("INSERT INTO TMP_LOG (PLU_NUM, CREATE_DATE, BALANCE) VALUES "
                          "(1, '2026-12-14 10:00:00', 'Old'), (2, '2026-12-14 10:00:00', 'Old')")
                    .ok());
    // Scale 1 would give three rows and the card one row, so the count of new rows shows which
    // source was read.
    sims[0]->ServeFile(7, SummaryOf({1, 2, 3}));
    testsupport::QtTempDir card;
    {
        const std::vector<uint8_t> one = SummaryOf({5});
        std::ofstream(card.filePath("summary.dat").toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char *>(one.data()), std::streamsize(one.size()));
    }
    SetRemovableDrivesSource([&card] { return QStringList{card.path()}; });
    // The question's first line depends on the road; closing asks with no warning line at all.
    QString warning = QStringLiteral("Внимание! Перед выгрузкой таблица итогов будет очищена!\n\r");
    if (road == "open")
        warning = QStringLiteral("Внимание! В таблице итогов остались итоги, не записанные в журнал.\n\r");
    else if (road == "close")
        warning.clear();
    const QString question = warning + QStringLiteral("Сохранить итоги в журнал?");
    bool closed = false;
    if (road == "open") {
        script.Reply(c.answer);
        // The dialog is closed at once as shown; only the question asked while opening matters.
        TSimpleForm::ModalRunner = [](QDialog &) { return 2; };
        ShowUpLoadForm();
    } else {
        TUpLoadForm form;
        Tick(form, {1});
        if (road == "close") {
            form.show();
            script.Reply(c.answer);
            form.done(2);
            closed = !form.isVisible();
        } else {
            // Fills the card combo so the mounted temporary card is chosen.
            RefreshCardCombo(*form.cbSD);
            // Yes to the first question, then the case's answer; Cancel ends without a result box,
            // so Ok is queued only otherwise.
            script.Reply(Answer::Yes).Reply(c.answer);
            if (c.answer != Answer::Cancel)
                script.Reply(Answer::Ok);
            if (road == "scale")
                form.btnTotalClick();
            else
                form.btnTotalSDClick();
        }
    }
    SetRemovableDrivesSource(nullptr);
    const auto boxes = script.Boxes();
    // On the reading roads the confirmation comes first, so the save question is box 1.
    const size_t at = road == "open" || road == "close" ? 0 : 1;
    ASSERT_GT(boxes.size(), at);
    EXPECT_EQ(boxes[at].text, question);
    EXPECT_EQ(boxes[at].buttons, dialogs::Buttons::YesNoCancel);
    // The old rows survive only a Cancel, or No when closing; with No on the other roads they are
    // dropped, so ScaleNo leaves none in either table.
    const bool kept = c.answer == Answer::Cancel || (road == "close" && c.answer == Answer::No);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TMP_LOG WHERE BALANCE = 'Old'"), kept ? "2" : "0");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TBL_LOG WHERE BALANCE = 'Old'"),
              c.answer == Answer::Yes ? "2" : "0");
    // Rows read: none after Cancel or on open or close, three from the scale, one from the card;
    // CardYes gives "1".
    const char *read = c.answer == Answer::Cancel || road == "open" || road == "close" ? "0"
                       : road == "scale"                                               ? "3"
                                                                                       : "1";
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TMP_LOG WHERE BALANCE <> 'Old'"), read);
    // Cancel stops before any connection is made; any other answer reaches the scale.
    if (road == "scale") { // Cancel reads nothing: the scale is not even asked
        EXPECT_EQ(sims[0]->Connections() == 0, c.answer == Answer::Cancel);
    }
    if (road == "close") {
        // Only Cancel keeps the window open.
        EXPECT_EQ(closed, c.answer != Answer::Cancel);
    }
}

// Each instance is named by its name field, such as "ScaleNo".
INSTANTIATE_TEST_SUITE_P(
    Roads, SaveQuestion,
    ::testing::Values(RoadCase{"OpenYes", "open", Answer::Yes}, RoadCase{"OpenNo", "open", Answer::No},
                      RoadCase{"OpenCancel", "open", Answer::Cancel},
                      RoadCase{"ScaleYes", "scale", Answer::Yes}, RoadCase{"ScaleNo", "scale", Answer::No},
                      RoadCase{"ScaleCancel", "scale", Answer::Cancel},
                      RoadCase{"CardYes", "card", Answer::Yes}, RoadCase{"CardNo", "card", Answer::No},
                      RoadCase{"CardCancel", "card", Answer::Cancel},
                      RoadCase{"CloseYes", "close", Answer::Yes}, RoadCase{"CloseNo", "close", Answer::No},
                      RoadCase{"CloseCancel", "close", Answer::Cancel}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// The offscreen platform is set before QApplication exists so windows run headless, and the
// application must exist before any form is built.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
