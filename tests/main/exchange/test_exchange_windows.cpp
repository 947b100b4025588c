// The load, totals and log windows, headless, against the scale simulator on a serial
// pseudo-terminal (a COM number mapped in the machine registry) and the real device library.
// The record layouts first: they have a field that Qt's "slots" keyword macro would swallow.
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include "support/programfolder.h"
#include "support/totals.h"

#include "base/unitUtils.h"
#include "core/unitSharedQueries.h"
#include "engine/scaleFileBuilder.h"
#include "engine/unitScaleReader.h"
#include "exchange/frmLoadForm.h"
#include "exchange/frmLogForm.h"
#include "exchange/frmTotalForm.h"
#include "exchange/unitExchangeRegistration.h"
#include "exchangeshared/unitExchangeUi.h"
#include "exchangeshared/unitExchangeWindows.h"
#include "lang/translationeditor.h"
#include "registry/registry.h"
#include "scale_simulator.h"
#include "startup/frmTransForm.h"
#include "startup/unitWindows.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <numeric>

using dialogs::Answer;

namespace {

// Makes `path` the one mounted card the windows see and chooses it.
void InsertCard(const QString &path, QComboBox &combo) {
    // The drive source is replaced by one that returns only this path, then the combo is refilled
    // from it.
    SetRemovableDrivesSource([path] { return QStringList{path}; });
    RefreshCardCombo(combo);
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes. A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}
std::vector<uint8_t> Vec(const std::string &s) {
    return {s.begin(), s.end()};
}

// Type number and name of the six catalogue files. The number is the type the simulator files them
// under, and it is used to fetch what the simulator received or to serve a file back.
const std::vector<std::pair<uint8_t, const char *>> kSix{{1, "products.dat"}, {2, "format.dat"},
                                                         {5, "text.dat"},     {6, "keyboard.dat"},
                                                         {3, "barcode.dat"},  {4, "logo.dat"}};

// Fixture: a program folder with FILES and EXPORT, an opened user base holding three products,
// serial settings, and a scale simulator on a pseudo-terminal that the registry maps to COM5.
class Windows : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        QDir(home.path()).mkdir(QStringLiteral("FILES"));
        QDir(home.path()).mkdir(QStringLiteral("EXPORT"));
        // Called with a name, UserBase creates the base. The Open after it must succeed before any
        // test uses data->BaseConnect.
        UserBase(QStringLiteral("Taleko.mdb"));
        ASSERT_TRUE(data->BaseConnect
                        .Open(Path(QStringLiteral("BASES/Taleko.mdb")).toStdString(), testsupport::kPassword)
                        .ok());
        SystemSettings.BASEfile = QStringLiteral("BASES/Taleko.mdb");
        SystemSettings.COMbaud = 9600;
        SystemSettings.COMparity = QStringLiteral("N");
        SystemSettings.COMdatabits = 8;
        SystemSettings.LOGclear = 1;
        CommonStrings.strSCALE_TITLE = QStringLiteral("Стандартные весы");
        // Products 1 to 3, priced 100, 200 and 300 by AddProduct.
        for (int num : {1, 2, 3})
            AddProduct(num, "Товар " + std::to_string(num));
        scalesim::Options o;
        o.transport = scalesim::Transport::Pty;
        sim = std::make_unique<scalesim::ScaleSimulator>(o);
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;
        // Writing COM5 under the Serial key with the pty path is what lets a window's "COM5" reach
        // the simulator.
        ASSERT_TRUE(registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM5", sim->PtyPath()));
    }
    void TearDown() override {
        // The simulator is stopped before the program folder is torn down.
        sim.reset();
        ProgramFolder::TearDown();
    }
    void AddProduct(int num, const std::string &name) {
        core::PluValues v;
        v.pluNum = num;
        v.pluNameWatch = name;
        v.pluNameScale = *scalefiles::MakeScaleTextLine(name, 1);
        v.pluContScale = v.advertScale = scalefiles::EmptyScaleText();
        v.pluPrice = 100 * num;
        ASSERT_TRUE(core::cmdInsertPLU(data->BaseConnect, v).ok());
    }
    // First column of the first row as a number, or -1 when the query gives no row.
    int64_t Int(const std::string &sql) {
        db::Statement st(data->BaseConnect, sql);
        return st.Next() ? st.Column(0).AsInt64() : -1;
    }
    std::string Files(const char *name) const { return (home.path() + "/FILES/" + name).toStdString(); }
    // One encoded totals record per PLU, with day weight PLU * 100 (PLU 9 gives 900) and day count
    // 2.
    std::string SummaryOf(std::initializer_list<int> plus) {
        std::string bytes;
        for (int plu : plus) {
            scalefiles::SummaryRecord r;
            r.pluNum = plu;
            r.dayWeight = uint64_t(plu) * 100;
            r.dayCount = 2;
            bytes += *scalefiles::Encode(r);
        }
        return bytes;
    }
    std::unique_ptr<scalesim::ScaleSimulator> sim;
};

// The totals window as the tests drive it without ShowTotalForm: its rows open from the start, as that
// opens them (the CSV export's data set opens inside the export), closed again before the window goes.
struct TotalsWindow : TTotalForm {
    // Opens the window's totals rows from the start, as ShowTotalForm would.
    TotalsWindow() { (void)qryTmpLog.Open(); }
    // Both data sets are closed before the window's members are destroyed.
    ~TotalsWindow() override {
        qryTmpLog.Close();
        qryTmpLogSCV.Close();
    }
};

TEST_F(Windows, LoadDialogSendsTheWrittenFilesOverTheSerialLine) {
    TLoadForm form;
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    // Replies are used in order: Yes to the confirmation, Ok to the outcome box.
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnLoadCOMClick();
    EXPECT_EQ(BoxTexts(), (QStringList{"Вы уверены, что хотите загрузить базу в весы?",
                                       "Загрузка весов прошла успешно!"}));
    EXPECT_EQ(form.panCOM->text(), "Загрузка весов прошла успешно!");
    // A screen reader reads the outcome itself.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.panCOM)->text(QAccessible::Name),
              "Загрузка весов прошла успешно!");
    EXPECT_TRUE(form.panForm->isEnabled());
    // Each of the six files the simulator received must equal, byte for byte, the file written in
    // FILES.
    for (const auto &[type, name] : kSix) {
        auto got = sim->ReceivedFile(type);
        ASSERT_TRUE(got) << name;
        EXPECT_EQ(*got, Vec(ReadAll(Files(name)))) << name;
    }
}

// The window is busy while its bars run, and showing and hiding the bars and the outcome line never
// changes its size.
TEST_F(Windows, LoadWindowIsBusyWhileItsBarsRunAndKeepsItsSize) {
    TLoadForm form;
    form.show();
    QApplication::processEvents();
    // Size and size hint before the run. Every progress step and the end state are compared with
    // these two.
    const QSize size = form.size(), hint = form.sizeHint();
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    int steps = 0, busySteps = 0, refusedCloses = 0;
    auto text = [](QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); };
    std::vector<std::string> sizes;
    // On every nonzero step the window must be disabled, refuse to close, and keep its size and
    // hint. A value of 0 is skipped because it is the bar's reset, not a step.
    QObject::connect(form.pbTotal, &QProgressBar::valueChanged, [&](int value) {
        if (value == 0)
            return;
        ++steps;
        if (!form.panForm->isEnabled())
            ++busySteps;
        if (!form.close())
            ++refusedCloses;
        // Pairs go in as size, then hint, so even indices hold sizes and odd ones hints in the
        // loop below.
        sizes.insert(sizes.end(), {text(form.size()), text(form.sizeHint())});
    });
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnLoadCOMClick();
    EXPECT_GT(steps, 0);
    EXPECT_EQ(busySteps, steps);
    EXPECT_EQ(refusedCloses, steps);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.panForm->isEnabled());
    EXPECT_FALSE(form.pbProc->isVisible() || form.pbTotal->isVisible());
    EXPECT_FALSE(form.panCOM->text().isEmpty());
    QApplication::processEvents();
    sizes.insert(sizes.end(), {text(form.size()), text(form.sizeHint())});
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], text(i % 2 ? hint : size)) << (i % 2 ? "size hint " : "size ") << i / 2;
}

TEST_F(Windows, LoadDialogChecksThePortFirst) {
    TLoadForm form;
    // With no port chosen the click stops at the message, and the simulator sees no connection.
    form.cbCOM->setCurrentText(QString());
    script.Reply(Answer::Ok);
    form.btnLoadCOMClick();
    EXPECT_EQ(BoxTexts(), QStringList{"COM порт не выбран!"});
    EXPECT_EQ(sim->Connections(), 0u);
}

TEST_F(Windows, TheWrittenFilesGoOverTcpToo) {
    TWindowProgress progress(nullptr, nullptr, nullptr);
    // Writes the six files into FILES, as the load window would before sending them.
    ASSERT_TRUE(exchangeshared::BuildCatalogueFiles(progress, 0));
    scalesim::ScaleSimulator tcp;
    ASSERT_TRUE(tcp.Start());
    SystemSettings.LANudp = tcp.Port();
    engine::TDornExchange &engine = exchangeshared::ExchangeEngine();
    ASSERT_TRUE(engine.StartScaleExchange(progress, core::ltLan, "127.0.0.1", engine::kModeSend,
                                          exchangeshared::ExchangeWindow()));
    for (const auto &[type, name] : kSix)
        EXPECT_EQ(tcp.ReceivedFile(type).value_or(std::vector<uint8_t>{}), Vec(ReadAll(Files(name)))) << name;
}

TEST_F(Windows, TotalsDialogReadsTheTotalsAndResetsTheScaleAfter) {
    // Totals for PLUs 1, 2 and 9. PLU 9 is not among the three products, but it still becomes a
    // row.
    sim->ServeFile(7, Vec(SummaryOf({1, 2, 9})));
    TotalsWindow form;
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0],
              "К Pondera подключена база данных:\n\r\"BASES/Taleko.mdb\"\n\rпродолжить выгрузку итогов?");
    EXPECT_EQ(texts[1], "Считывание итогов из весов прошло успешно!");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 3);
    EXPECT_EQ(Int("SELECT DAY_WEIGHT FROM TMP_LOG WHERE PLU_NUM = 9"), 900);
    EXPECT_EQ(form.qryTmpLog.RecordCount(), 3);
    // The footer of the PLU_NUM column shows the row count.
    EXPECT_EQ(form.LogFrame->grLog->FooterText(form.LogFrame->Model()->ColumnOfField("PLU_NUM")), "3");
    // Exactly one reset after the read, with the mask the simulator recorded.
    EXPECT_EQ(sim->ResetMasks(), std::vector<uint32_t>{0x40});

    // Leaving with unsaved totals asks; Cancel stays, Yes saves them in one go.
    script.Reply(Answer::Cancel);
    // done(2) asks about the unsaved totals, and Cancel leaves the window and TMP_LOG as they are.
    form.done(2);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 3);
    script.Reply(Answer::Yes);
    form.done(2);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG"), 3);
    // The dialog's result is 2 once the totals are saved.
    EXPECT_EQ(form.result(), 2);
}

// Two reads in one window: the first read's rows are saved before the second empties TMP_LOG, the
// scale is reset after each, and a scale already reset serves nothing more.
TEST_F(Windows, ASecondReadKeepsTheFirstReadsTotals) {
    sim->ServeFile(7, Vec(SummaryOf({1, 2, 9})));
    TotalsWindow form;
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    // The PLU numbers of a table in order, each followed by a space, so a whole table compares as
    // one string.
    const auto plus = [&](const char *table) {
        std::string out;
        db::Statement st(data->BaseConnect,
                         std::string("SELECT PLU_NUM FROM ") + table + " ORDER BY PLU_NUM");
        while (st.Next())
            out += std::to_string(st.Column(0).AsInt64()) + " ";
        return out;
    };
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    EXPECT_EQ(plus("TMP_LOG"), "1 2 9 ");

    // Asked again: the first read's rows go into the log before TMP_LOG is emptied, and the scale, reset,
    // has nothing more; then it has new sales.
    script.Reply(Answer::Yes).Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    EXPECT_EQ(plus("TBL_LOG"), "1 2 9 ");
    EXPECT_EQ(plus("TMP_LOG"), "");
    // TMP_LOG is empty now, so the third read asks no save question: only the confirmation and the
    // outcome box are scripted.
    sim->ServeFile(7, Vec(SummaryOf({3, 4})));
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    EXPECT_EQ(plus("TMP_LOG"), "3 4 ");
    EXPECT_EQ(form.qryTmpLog.RecordCount(), 2);
    // Two resets, not three: the second read found nothing and reset nothing.
    EXPECT_EQ(sim->ResetMasks(), (std::vector<uint32_t>{0x40, 0x40}));
    // The save question was asked only once, on the second read.
    EXPECT_EQ(
        BoxTexts().filter(QStringLiteral("Сохранить итоги")),
        QStringList{"Внимание! Перед выгрузкой таблица итогов будет очищена!\n\rСохранить итоги в журнал?"});

    script.Reply(Answer::Yes);
    form.done(2);
    EXPECT_EQ(plus("TBL_LOG"), "1 2 3 4 9 ");
    EXPECT_EQ(plus("TMP_LOG"), "");
    // Every scripted reply was used.
    EXPECT_TRUE(script.Finished());
}

TEST_F(Windows, AScaleWithoutTotalsReadsAsSuccessWithNoRows) {
    TotalsWindow form;
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    EXPECT_EQ(BoxTexts().last(), "Считывание итогов из весов прошло успешно!");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    EXPECT_TRUE(sim->ResetMasks().empty());
}

TEST_F(Windows, ADeadScaleGivesTheMessageAndReleasesTheWindow) {
    // COM6 is mapped to a device that does not exist, so the port cannot be opened.
    ASSERT_TRUE(
        registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM6", "/dev/taleko-no-such-port"));
    TotalsWindow form;
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    form.cbCOM->setCurrentText(QStringLiteral("COM6"));
    // Four replies: the confirmation and the three boxes that report the failure.
    script.Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    EXPECT_EQ(BoxTexts(),
              (QStringList{
                  "К Pondera подключена база данных:\n\r\"BASES/Taleko.mdb\"\n\rпродолжить выгрузку итогов?",
                  "Весы не отвечают либо ошибка открытия COM-порта!\n\r\n\rСообщение:WMDornConnected",
                  "Ошибка получения файла итогов из весов \"Стандартные весы\"",
                  "Считывание итогов из весов прошло с ошибками!"}));
    // After the failure the window is enabled again, and panCOM holds the outcome.
    EXPECT_TRUE(form.panForm->isEnabled());
    EXPECT_EQ(form.panCOM->text(), "Считывание итогов из весов прошло с ошибками!");
}

TEST_F(Windows, ASecondClickWhileTheScaleResetsItsTotalsChangesNothing) {
    sim->ServeFile(7, Vec(SummaryOf({1, 2, 9})));
    // The scale takes its time to answer the reset: the totals are in TMP_LOG by then.
    sim->AddFault({scalesim::FaultKind::Delay, 0x81, -1, 1, 600});
    TotalsWindow form;
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    form.show();
    bool during = false;
    QTimer probe;
    // Every 5 ms the probe waits for the first 0x81 request and then runs its checks; the during
    // flag keeps them to a single run.
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (during || sim->RequestCount(0x81) == 0)
            return;
        during = true;
        EXPECT_FALSE(form.panForm->isEnabled());
        EXPECT_TRUE(form.pbTotal->isVisible());
        EXPECT_FALSE(form.close());
        // A mouse click and direct calls of the window's three actions: none of them changes
        // TMP_LOG or shows a box of its own.
        QTest::mouseClick(form.btnTotalCOM, Qt::LeftButton);
        form.btnTotalCOMClick(); // even asked for directly, the window's own action is refused
        form.btnTotalSDClick();
        form.btnSaveToLogClick();
        EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 3);
        // Nor does any other window start an exchange meanwhile.
        TWindowProgress other(nullptr, nullptr, nullptr);
        // The single Ok is for the "exchange already running" box that the other start shows.
        script.Reply(Answer::Ok);
        EXPECT_FALSE(exchangeshared::ExchangeEngine().StartScaleExchange(
            other, core::ltSerial, "5", engine::kModeSend, exchangeshared::ExchangeWindow()));
    });
    probe.start();
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    probe.stop();
    EXPECT_TRUE(during);
    EXPECT_EQ(BoxTexts(),
              (QStringList{
                  "К Pondera подключена база данных:\n\r\"BASES/Taleko.mdb\"\n\rпродолжить выгрузку итогов?",
                  "Обмен с весами уже идёт. Дождитесь его окончания.",
                  "Считывание итогов из весов прошло успешно!"}));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 3);
    EXPECT_EQ(form.qryTmpLog.RecordCount(), 3);
    // One reset and no catalogue file received: none of the refused actions reached the scale.
    EXPECT_EQ(sim->ResetMasks(), std::vector<uint32_t>{0x40});
    EXPECT_EQ(sim->ReceivedFileCount(1), 0u);
    EXPECT_TRUE(form.panForm->isEnabled());
    // No to the save question when leaving.
    script.Reply(Answer::No);
    form.done(2);
}

TEST_F(Windows, AFailedResetIsToldAsSuchAndTheTotalsStay) {
    sim->ServeFile(7, Vec(SummaryOf({1, 2})));
    // A Nack fault on requests of code 0x81. The totals already read stay in TMP_LOG, and the
    // outcome is told with the text for totals received but not cleared.
    sim->AddFault({scalesim::FaultKind::Nack, 0x81, -1, 10, 0});
    TotalsWindow form;
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    // Four replies: the confirmation and the three failure boxes.
    script.Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[1].endsWith("Сообщение:WMDornResetFiles")) << texts[1].toStdString();
    EXPECT_EQ(texts[2], "Итоги получены, но не очищены в весах \"Стандартные весы\"");
    EXPECT_EQ(texts[3], "Считывание итогов из весов прошло с ошибками!");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 2);
    script.Reply(Answer::No);
    form.done(2);
}

TEST_F(Windows, ATransferFailingMidwayNamesTheFileByItsPath) {
    // PLUs 1 to 40, one record each, which makes a file long enough for two blocks.
    std::vector<int> plus(40);
    std::iota(plus.begin(), plus.end(), 1);
    std::string summary;
    for (int plu : plus)
        summary += SummaryOf({plu});
    sim->ServeFile(7, Vec(summary)); // two blocks
    // A Refuse fault on requests of code 0x85. The read fails part way, TMP_LOG stays empty, and
    // the scale is not reset.
    sim->AddFault({scalesim::FaultKind::Refuse, 0x85, 2, 10, 0});
    TotalsWindow form;
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    script.Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4);
    // The message names the local path of summary.dat and file type 7.
    EXPECT_TRUE(texts[1].contains("Filename: " + home.filePath("FILES/summary.dat") + " FileType: 7"))
        << texts[1].toStdString();
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    EXPECT_TRUE(sim->ResetMasks().empty());
}

// A scale stating 65,534 blocks of totals (64 MB, more records than any scale holds products): the
// read fails at its first block, the scale keeps its totals and the window is free again at once.
TEST_F(Windows, TotalsLongerThanAnyScaleHoldsAreRefusedAndTheScaleKeepsThem) {
    // The simulator serves 65534 repeats of a 256-record piece as file type 7.
    sim->ServeRepeatedFile(7, testsupport::SoundTotals(256), 65534);
    TotalsWindow form;
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    script.Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    EXPECT_EQ(BoxTexts(),
              (QStringList{
                  "К Pondera подключена база данных:\n\r\"BASES/Taleko.mdb\"\n\rпродолжить выгрузку итогов?",
                  "Ошибка чтения файла: неправильный формат файла!\n\r\n\rСообщение:Filename: " +
                      home.filePath("FILES/summary.dat") +
                      " FileType: 7 nTotalCount: 65534 nCurrentNum: 1 WMDornGetFile",
                  "Ошибка получения файла итогов из весов \"Стандартные весы\"",
                  "Считывание итогов из весов прошло с ошибками!"}));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    EXPECT_TRUE(sim->ResetMasks().empty());
    // Fewer than 1000 requests of code 0x85 show that the read stopped long before the last block.
    EXPECT_LT(sim->RequestCount(0x85), 1000u);
    EXPECT_TRUE(form.panForm->isEnabled());
}

// A slow scale answers each block inside the time allowed for it. While the read runs every control of
// the window is disabled ("Выход" too), but "Прервать" beside the bars is not: pressing it ends the
// read as failed, the scale keeps its totals, and the window is free again.
TEST_F(Windows, ASlowReadIsStoppedFromTheTotalsWindowAndTheScaleKeepsItsTotals) {
    sim->ServeRepeatedFile(7, testsupport::SoundTotals(256), 98);
    // Every 0x85 request is delayed, so the read is still running when the probe acts after the
    // second one.
    sim->AddFault({scalesim::FaultKind::Delay, 0x85, -1, 1000000, 200});
    TotalsWindow form;
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    form.show();
    bool pressed = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (pressed || sim->RequestCount(0x85) < 2)
            return;
        pressed = true;
        // The stop button is looked up by object name, since it exists only while a read runs.
        auto *stop = form.findChild<QPushButton *>(QStringLiteral("btnCancelWork"));
        ASSERT_NE(stop, nullptr);
        EXPECT_TRUE(stop->isVisible());
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_EQ(stop->text(), "Прервать");
        EXPECT_FALSE(form.btnExit->isEnabled());
        EXPECT_FALSE(form.btnTotalCOM->isEnabled());
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    probe.start();
    // Three replies: the confirmation and the two failure boxes. TMP_LOG is empty, so there is no
    // save question.
    script.Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    probe.stop();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(BoxTexts(),
              (QStringList{
                  "К Pondera подключена база данных:\n\r\"BASES/Taleko.mdb\"\n\rпродолжить выгрузку итогов?",
                  "Ошибка получения файла итогов из весов \"Стандартные весы\"",
                  "Считывание итогов из весов прошло с ошибками!"}));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    EXPECT_TRUE(sim->ResetMasks().empty());
    EXPECT_LT(sim->RequestCount(0x85), 10u);
    EXPECT_TRUE(form.panForm->isEnabled());
    EXPECT_TRUE(form.btnExit->isEnabled());
    // After the read the button is removed, not just hidden.
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("btnCancelWork")), nullptr); // gone with the read
}

// Two reads in a row, as the operator does them: the first read's totals are offered for saving
// before the second read replaces them, and nothing of either read is lost.
TEST_F(Windows, SecondReadByClickSavesOrKeepsTheFirstRead) {
    // With Yes the first read is saved before the second replaces it; with Cancel the second read
    // is dropped and the first read's rows stay.
    for (Answer answer : {Answer::Yes, Answer::Cancel}) {
        SCOPED_TRACE(int(answer));
        // Both tables are emptied at the start of each pass, so no counts carry over.
        ASSERT_TRUE(data->BaseConnect.Exec("DELETE FROM TMP_LOG; DELETE FROM TBL_LOG").ok());
        sim->ServeFile(7, Vec(SummaryOf({1, 2, 9})));
        TTotalForm form;
        // TTotalForm is used directly here, so its rows are opened with Reopen and its data sets
        // closed by hand at the end of the pass.
        form.Reopen();
        form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
        form.cbCOM->setCurrentText(QStringLiteral("COM5"));
        form.show();
        script.Reply(Answer::Yes).Reply(Answer::Ok);
        QTest::mouseClick(form.btnTotalCOM, Qt::LeftButton);
        ASSERT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 3);
        sim->ServeFile(7, Vec(SummaryOf({4, 5})));
        // Yes to the confirmation, then the answer to the save question. Cancel ends the action
        // there, so no outcome box is scripted for it.
        script.Reply(Answer::Yes).Reply(answer);
        if (answer != Answer::Cancel)
            script.Reply(Answer::Ok);
        QTest::mouseClick(form.btnTotalCOM, Qt::LeftButton);
        if (answer == Answer::Yes) {
            EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG"), 3);
            EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 2);
        } else {
            EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG"), 0);
            EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 3);
        }
        EXPECT_EQ(form.qryTmpLog.RecordCount(), Int("SELECT COUNT(*) FROM TMP_LOG"));
        script.Reply(Answer::Yes);
        // Closing asks once more, and Yes saves what is left: 3 + 2 = 5 log rows after Yes, 3
        // after Cancel.
        form.close();
        EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
        EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG"), answer == Answer::Yes ? 5 : 3);
        form.qryTmpLog.Close();
        form.qryTmpLogSCV.Close();
    }
}

// Every road that empties TMP_LOG while it holds rows asks first.
struct SaveQuestionCase {
    const char *name;
    const char *road; // "open", "scale", "card"
    Answer answer;
};

// Parameterized over the windows fixture, with one case for each road and answer.
class SaveQuestion : public Windows, public ::testing::WithParamInterface<SaveQuestionCase> {};

TEST_P(SaveQuestion, UnsavedTotalsAreAskedForBeforeTheyGo) {
    const SaveQuestionCase &c = GetParam();
    // Two rows titled 'Old' stand for totals not yet written to the log.
    ASSERT_TRUE(data->BaseConnect
                    .Exec("INSERT INTO TMP_LOG (PLU_NUM, CREATE_DATE, BALANCE) VALUES "
                          "(1, '2026-12-14 10:00:00', 'Old'), (2, '2026-12-14 10:00:00', 'Old')")
                    .ok());
    sim->ServeFile(7, Vec(SummaryOf({1, 2, 9})));
    testsupport::QtTempDir card;
    // A one-record totals file on the card, read on the card road.
    std::ofstream(card.filePath("summary.dat").toStdString(), std::ios::binary) << SummaryOf({5});
    const std::string road = c.road;
    const QString question =
        (road == "open" ? QStringLiteral("Внимание! В таблице итогов остались итоги, не записанные в журнал.")
                        : QStringLiteral("Внимание! Перед выгрузкой таблица итогов будет очищена!")) +
        "\n\rСохранить итоги в журнал?";
    int shownRows = -1;
    if (road == "open") {
        script.Reply(c.answer);
        // On the open road ModalRunner stands in for the shown window: it records the rows the
        // window holds and returns 2 without showing it.
        TSimpleForm::ModalRunner = [&](QDialog &dialog) {
            shownRows = static_cast<TTotalForm &>(dialog).qryTmpLog.RecordCount();
            return 2;
        };
        ShowTotalForm(false);
        TSimpleForm::ModalRunner = nullptr;
    } else {
        TotalsWindow form;
        form.cbCOM->setCurrentText(QStringLiteral("COM5"));
        InsertCard(card.path(), *form.cbSD);
        // On the scale and card roads the first reply goes to the confirmation and the save
        // question is the second box. Cancel ends the action, so no outcome Ok is scripted.
        script.Reply(Answer::Yes).Reply(c.answer);
        if (c.answer != Answer::Cancel)
            script.Reply(Answer::Ok);
        if (road == "scale")
            form.btnTotalCOMClick();
        else
            form.btnTotalSDClick();
    }
    const auto boxes = script.Boxes();
    // Index of the save question among the boxes: first on the open road, second after the
    // confirmation otherwise.
    const size_t at = road == "open" ? 0 : 1;
    ASSERT_GT(boxes.size(), at);
    EXPECT_EQ(boxes[at].text, question);
    EXPECT_EQ(boxes[at].buttons, dialogs::Buttons::YesNoCancel);
    const int64_t old = Int("SELECT COUNT(*) FROM TMP_LOG WHERE BALANCE = 'Old'");
    const int64_t read = Int("SELECT COUNT(*) FROM TMP_LOG WHERE BALANCE <> 'Old'");
    // Rows read: none after Cancel or on opening, 3 from the scale, 1 from the card. For ScaleYes,
    // the 2 old rows go to the log and 3 new rows arrive.
    const int64_t expectedRead = c.answer == Answer::Cancel || road == "open" ? 0 : road == "scale" ? 3 : 1;
    EXPECT_EQ(read, expectedRead);
    // Only Cancel leaves the old rows in place. No drops them without saving, and Yes saves them
    // to TBL_LOG.
    EXPECT_EQ(old, c.answer == Answer::Cancel ? 2 : 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG WHERE BALANCE = 'Old'"), c.answer == Answer::Yes ? 2 : 0);
    if (road == "open") {
        // After No or Yes the window opens on an empty table; after Cancel it shows the two old
        // rows.
        EXPECT_EQ(shownRows, c.answer == Answer::Cancel ? 2 : 0);
    }
    // Cancel reads nothing: the scale is not even asked.
    if (road == "scale") {
        EXPECT_EQ(sim->Requests().empty(), c.answer == Answer::Cancel);
    }
    EXPECT_TRUE(script.Finished());
}

// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Roads, SaveQuestion,
                         ::testing::Values(SaveQuestionCase{"OpenYes", "open", Answer::Yes},
                                           SaveQuestionCase{"OpenNo", "open", Answer::No},
                                           SaveQuestionCase{"OpenCancel", "open", Answer::Cancel},
                                           SaveQuestionCase{"ScaleYes", "scale", Answer::Yes},
                                           SaveQuestionCase{"ScaleNo", "scale", Answer::No},
                                           SaveQuestionCase{"ScaleCancel", "scale", Answer::Cancel},
                                           SaveQuestionCase{"CardYes", "card", Answer::Yes},
                                           SaveQuestionCase{"CardNo", "card", Answer::No},
                                           SaveQuestionCase{"CardCancel", "card", Answer::Cancel}),
                         [](const auto &info) { return std::string(info.param.name); });

// "Записать в журнал": an empty table is refused, No keeps the totals, Yes moves them into the log and
// the window shows the emptied table.
TEST_F(Windows, SaveToLogAsksBeforeTheTotalsMove) {
    TTotalForm form;
    // The first click finds the table empty, so the only box is "Таблица пуста!", answered with
    // Ok.
    ASSERT_TRUE(form.Reopen());
    script.Reply(Answer::Ok);
    form.btnSaveToLogClick();
    ASSERT_TRUE(
        data->BaseConnect.Exec("INSERT INTO TMP_LOG (PLU_NUM, BALANCE) VALUES (1, 'A'), (2, 'A')").ok());
    // Reopen after the insert, so the window's data set sees the two new rows.
    ASSERT_TRUE(form.Reopen());
    script.Reply(Answer::No);
    form.btnSaveToLogClick();
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 2);
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnSaveToLogClick();
    // The boxes in order: the empty refusal, the question answered No, the question answered Yes,
    // and the outcome.
    EXPECT_EQ(BoxTexts(),
              (QStringList{"Таблица пуста!", "Вы уверены?", "Вы уверены?", "Данные записаны в журнал."}));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG WHERE BALANCE = 'A'"), 2);
    // The window's own data set is refreshed to the emptied table.
    EXPECT_EQ(form.qryTmpLog.RecordCount(), 0);
    EXPECT_TRUE(script.Finished());
}

TEST_F(Windows, LogDeletesByPeriodBySelectionAndFilters) {
    auto &db = data->BaseConnect;
    // PLU 2 is at the last second of its day and PLU 3 at the first second of the next day.
    for (const char *row : {"(1, '2026-12-01 08:00:00', 'A')", "(2, '2026-12-02 23:59:59', 'A')",
                            "(3, '2026-12-03 00:00:00', 'B')", "(4, '2026-12-05 12:00:00', 'B')"})
        ASSERT_TRUE(
            db.Exec(std::string("INSERT INTO TBL_LOG (PLU_NUM, CREATE_DATE, BALANCE) VALUES ") + row).ok());
    TLogForm form;
    (void)form.qryLog.Open();
    (void)form.qryLogSCV.Open();
    form.LogFrame->Bind(form.qryLog, form.qryLogSCV, QStringLiteral("BALANCE"));

    // The filter keeps the whole last day.
    form.deFrom->setDate(QDate(2026, 12, 2));
    form.deTo->setDate(QDate(2026, 12, 3));
    // btnClearFilterClick filters by the two dates. PLU 2 and 3 remain, because the end day counts
    // up to its last second.
    form.btnClearFilterClick();
    EXPECT_EQ(form.LogFrame->grLog->RowCount(), 2);
    // btnClearAllFilterClick removes the filter, and all four rows show.
    form.btnClearAllFilterClick();
    EXPECT_EQ(form.LogFrame->grLog->RowCount(), 4);
    // From later than to selects nothing.
    form.deFrom->setDate(QDate(2026, 12, 4));
    form.deTo->setDate(QDate(2026, 12, 1));
    form.btnClearFilterClick();
    EXPECT_EQ(form.LogFrame->grLog->RowCount(), 0);
    form.btnClearAllFilterClick();

    form.deFrom->setDate(QDate(2026, 12, 2));
    form.deTo->setDate(QDate(2026, 12, 3));
    script.Reply(Answer::Yes);
    // With Yes, btnClearClick deletes the rows of the period, PLU 2 and 3, and leaves PLU 1 and 4.
    form.btnClearClick();
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG"), 2);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG WHERE PLU_NUM IN (2, 3)"), 0);

    // Two selected rows: the question for several, both deleted; meanwhile the bar moves and the window
    // is busy and refuses to close.
    int busyMoves = 0;
    // Counts the bar moves made while the window is disabled and refuses to close.
    QObject::connect(form.pbDelete, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0 && !form.panForm->isEnabled() && !form.close())
            ++busyMoves;
    });
    // The two remaining rows, PLU 1 and 4, are selected by their source rows.
    form.LogFrame->grLog->SelectSourceRows({0, 1});
    script.Reply(Answer::Yes);
    form.btnDeleteClick();
    EXPECT_EQ(script.Boxes().back().text, "Вы действительно хотите удалить выбранные записи?");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG"), 0);
    // One such move covers both rows.
    EXPECT_EQ(busyMoves, 1);
    EXPECT_TRUE(form.panForm->isEnabled());
    EXPECT_FALSE(form.pbDelete->isVisible());
    script.Reply(Answer::Ok);
    // The log is empty now, so the delete only says the table is empty.
    form.btnDeleteClick();
    EXPECT_EQ(script.Boxes().back().text, "Таблица пуста!");
    form.qryLog.Close();
    form.qryLogSCV.Close();
}

TEST_F(Windows, CatalogueThroughTheScaleAndBackGivesTheSameFiles) {
    TWindowProgress progress(nullptr, nullptr, nullptr);
    // Builds the six files and keeps their bytes before the round trip.
    ASSERT_TRUE(exchangeshared::BuildCatalogueFiles(progress, 0));
    std::map<uint8_t, std::string> written;
    for (const auto &[type, name] : kSix)
        written[type] = ReadAll(Files(name));
    engine::TDornExchange &engine = exchangeshared::ExchangeEngine();
    // Sends the files over serial to address "5", the COM5 that the simulator answers.
    ASSERT_TRUE(engine.StartScaleExchange(progress, core::ltSerial, "5", engine::kModeSend,
                                          exchangeshared::ExchangeWindow()));
    for (const auto &[type, name] : kSix) {
        // Each received file is served back under its type and the local copy is removed, so the
        // get has to bring every file back.
        sim->ServeFile(type, *sim->ReceivedFile(type));
        std::filesystem::remove(Files(name));
    }
    ASSERT_TRUE(engine.StartScaleExchange(progress, core::ltSerial, "5", engine::kModeGet,
                                          exchangeshared::ExchangeWindow()));
    auto reader = exchangeshared::MakeReader(progress);
    // The files are imported, then rebuilt, and the rebuilt files are compared with the first
    // ones.
    ASSERT_TRUE(reader->ImportScaleFiles(0));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_PLU"), 3);
    ASSERT_TRUE(exchangeshared::BuildCatalogueFiles(progress, 0));
    // The one difference by design: an empty logo (1024 zero bytes) is read back as a white picture.
    std::string &logos = written[4];
    // Walks the logo file record by record. The dots start 6 bytes into each record, and an
    // all-zero run of 1024 bytes is turned to 0xFF in the expected bytes.
    for (size_t at = 0; at + scalefiles::kLogoRecordBytes <= logos.size(); at += scalefiles::kLogoRecordBytes)
        if (logos.compare(at + 6, 1024, std::string(1024, '\0')) == 0)
            logos.replace(at + 6, 1024, std::string(1024, '\xFF'));
    for (const auto &[type, name] : kSix)
        EXPECT_EQ(ReadAll(Files(name)), written[type]) << name;
}

// The card lists hold only the mount points the drive layer reports: none means no card inserted,
// a card taken out after the list was filled is not used, and one card is chosen for the user.
TEST_F(Windows, TheCardListHoldsOnlyMountedCards) {
    QStringList mounted;
    // The drive source returns whatever mounted holds at that moment, so the test can insert and
    // remove cards between steps.
    SetRemovableDrivesSource([&] { return mounted; });
    TLoadForm load;
    TTotalForm totals;
    const std::vector<std::pair<QComboBox *, QPushButton *>> windows = {{load.cbSD, load.btnLoadSD},
                                                                        {totals.cbSD, totals.btnTotalSD}};
    for (const auto &[combo, button] : windows) {
        mounted = {};
        // With nothing mounted the list is empty, and the click reports that no card is inserted.
        RefreshCardCombo(*combo);
        EXPECT_EQ(combo->count(), 0);
        script.Reply(Answer::Ok);
        button->click();
        EXPECT_EQ(BoxTexts().last(), "Карта памяти не вставлена!");
        mounted = {"/media/card"};
        RefreshCardCombo(*combo);
        EXPECT_EQ(combo->currentText(), "/media/card");
        // The list still shows the card, but the click checks the mounts again and refuses.
        mounted = {};
        script.Reply(Answer::Ok);
        button->click();
        EXPECT_EQ(BoxTexts().last(), "Карта памяти не вставлена!") << "the card was taken out";
        mounted = {"/media/a", "/media/b"};
        RefreshCardCombo(*combo);
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->currentIndex(), -1) << "two cards: the user chooses";
    }
    // The drive source is reset so that later tests do not see this lambda.
    SetRemovableDrivesSource(nullptr);
}

TEST_F(Windows, MemoryCardThroughTheDialogs) {
    testsupport::QtTempDir card;
    {
        // The load window lives in its own scope and is gone before the totals window is made.
        TLoadForm form;
        InsertCard(card.path(), *form.cbSD);
        script.Reply(Answer::Yes).Reply(Answer::Ok);
        form.btnLoadSDClick();
        EXPECT_EQ(BoxTexts().last(), "Загрузка файлов на карту прошла успешно!");
        for (const auto &[type, name] : kSix)
            EXPECT_EQ(ReadAll((card.path() + "/" + name).toStdString()), ReadAll(Files(name))) << name;
    }
    // Clears the boxes recorded by the load part, so BoxTexts below sees only the totals part.
    script.Clear();
    std::ofstream(card.filePath("summary.dat").toStdString(), std::ios::binary) << SummaryOf({1, 2});
    TotalsWindow form;
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    InsertCard(card.path(), *form.cbSD);
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalSDClick();
    EXPECT_EQ(BoxTexts().last(), "Считывание итогов с карты прошло успешно!");
    EXPECT_EQ(form.qryTmpLog.RecordCount(), 2);
    // Rows read from a card are titled "Карта" in BALANCE.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG WHERE BALANCE = 'Карта'"), 2);

    // The CSV export goes through the export view: product columns beside the totals; where it went is
    // told.
    script.Reply(Answer::Ok);
    // The Ok answers the box that tells where the CSV file went.
    form.miCSVClick();
    const QString csv = home.filePath(QStringLiteral("EXPORT/Журнал(временный).csv"));
    const std::string text = ReadAll(csv.toStdString());
    // The file begins with the header of the totals columns.
    EXPECT_EQ(text.rfind("№ PLU;Наименование товара итогов;Масса за день", 0), 0u) << text.substr(0, 200);
    EXPECT_EQ(script.Boxes().back().text, "Файл с итогами сохранен по адресу:\n\r\"" + csv + "\"");
    script.Reply(Answer::No);
    form.done(2); // unsaved totals: No leaves them
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 2);
}

// The exports of the log and the totals window go through the data module's export services, which
// tell where a file went when it is not opened.
TEST_F(Windows, ExportsOfTheLogAndTheTotalsTellWhereTheFileWent) {
    ASSERT_TRUE(data->BaseConnect
                    .Exec("INSERT INTO TBL_LOG (PLU_NUM, BALANCE) VALUES (1, 'A');"
                          "INSERT INTO TMP_LOG (PLU_NUM, BALANCE) VALUES (2, 'B')")
                    .ok());
    // The desktop's answer to "which program opens a spreadsheet?": none, or one.
    testsupport::QtTempDir tools;
    // Two fake xdg-mime scripts: the one in "none" prints nothing, and the one in "calc" prints a
    // desktop file name. They stand for no spreadsheet program and for one.
    for (const char *kind : {"none", "calc"}) {
        QDir(tools.path()).mkdir(kind);
        QFile f(tools.filePath(QString::fromLatin1(kind) + "/xdg-mime"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\n") +
                (std::string(kind) == "calc" ? "echo calc.desktop\n" : "exit 0\n"));
        f.close();
        // The script must be executable by its owner so it can be run when found on PATH.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The PATH in force before the cases, restored after them.
    const QByteArray path = qgetenv("PATH");
    TLogForm log;
    ASSERT_TRUE(log.Reopen());
    log.LogFrame->Bind(log.qryLog, log.qryLogSCV, QStringLiteral("BALANCE"));
    TTotalForm totals;
    ASSERT_TRUE(totals.Reopen());
    totals.LogFrame->Bind(totals.qryTmpLog, totals.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    const QString folder = home.filePath(QStringLiteral("EXPORT/"));
    const QString missing =
        "На данном компьютере не установлен MS Excel\n\rТаблица с итогами будет сохранена по адресу:\n\r\"";
    const QString saved = "Файл с итогами сохранен по адресу:\n\r\"";
    const struct {
        const char *name;
        const char *desktop;
        std::function<void()> action;
        QString file;
        QString box; // the warning before the path; empty: the file is opened instead
    } cases[] = {
        {"log to a spreadsheet, none installed", "none", [&] { log.miExcelClick(); }, "Журнал.xlsx", missing},
        {"log to a spreadsheet", "calc", [&] { log.miExcelClick(); }, "Журнал.xlsx", {}},
        {"log to text", "none", [&] { log.miTextClick(); }, "Журнал.txt", {}},
        {"log to CSV", "calc", [&] { log.miCSVClick(); }, "Журнал.csv", saved},
        {"totals to a spreadsheet, none installed", "none", [&] { totals.miExcelClick(); },
         "Журнал(временный).xlsx", missing},
        {"totals to text", "none", [&] { totals.miTextClick(); }, "Журнал(временный).txt", {}},
        {"totals to CSV", "none", [&] { totals.miCSVClick(); }, "Журнал(временный).csv", saved},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's tool folder goes first in PATH, so its xdg-mime is the one found.
        qputenv("PATH", QFile::encodeName(tools.filePath(QString::fromLatin1(c.desktop))) + ":" + path);
        script.Clear();
        if (!c.box.isEmpty())
            script.Reply(Answer::Ok);
        c.action();
        // Each action makes exactly one dialog call: either opening the file or a single warning.
        ASSERT_EQ(script.Calls().size(), 1u);
        const dialogs::Call &call = script.Calls()[0];
        EXPECT_TRUE(QFile::exists(folder + c.file));
        if (c.box.isEmpty()) {
            EXPECT_EQ(call.kind, dialogs::CallKind::ShellOpen);
            EXPECT_EQ(call.text, folder + c.file);
        } else {
            EXPECT_EQ(call.boxKind, dialogs::BoxKind::Warning);
            // The warning text is the fixed lead, then the full file path, then a closing quote.
            EXPECT_EQ(call.text, c.box + folder + c.file + "\"");
        }
    }
    // PATH is restored and the data sets of both windows are closed.
    qputenv("PATH", path);
    log.qryLog.Close();
    log.qryLogSCV.Close();
    totals.qryTmpLog.Close();
    totals.qryTmpLogSCV.Close();
}

TEST_F(Windows, TheTotalsFrameIsTranslatedInTranslationMode) {
    TShowFunctions functions;
    RegisterExchangeWindows(functions);
    // The language file is placed in the test's home folder.
    LanguageFile = home.filePath(QStringLiteral("lang.sil"));
    TTransForm dialog;
    // The translation button stays disabled until translation mode is checked.
    EXPECT_FALSE(dialog.btnTransLog->isEnabled());
    dialog.chbTrans->setChecked(true);
    ASSERT_TRUE(dialog.btnTransLog->isEnabled());
    // ModalRunner stands in for the translation editor: it checks that the editor shows TLogFrame,
    // then types new texts into column 2 of three rows found by their ids.
    TSimpleForm::ModalRunner = [](QDialog &shown) {
        auto *editor = qobject_cast<lang::TranslationEditor *>(&shown);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        EXPECT_TRUE(editor->labComponent->text().contains("TLogFrame"));
        for (const auto &[id, text] :
             {std::pair{"TLogFrame.Caption", "Log"}, std::pair{"grLogViewBand1.Caption", "Product"},
              std::pair{"grLogViewPLU_NUM.Caption", "PLU"}}) {
            const auto found = editor->grTexts->findItems(id, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << id;
            if (found.size() == 1)
                editor->grTexts->item(found[0]->row(), 2)->setText(text);
        }
        return int(QDialog::Accepted);
    };
    // The click opens the editor through ModalRunner.
    dialog.btnTransLog->click();
    TSimpleForm::ModalRunner = nullptr;
    // A frame shown in the second language carries the new texts.
    TotalsWindow form;
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    // In the first language the frame keeps its original title.
    EXPECT_EQ(form.LogFrame->title(), "Журнал");
    data->LangDispatcher.SetActiveLanguage(2);
    EXPECT_EQ(form.LogFrame->title(), "Log");
    EXPECT_EQ(form.LogFrame->grLog->ColumnCaption(form.LogFrame->Model()->ColumnOfField("PLU_NUM")), "PLU");
    data->LangDispatcher.SetActiveLanguage(1);
    EXPECT_EQ(form.LogFrame->grLog->ColumnCaption(form.LogFrame->Model()->ColumnOfField("PLU_NUM")), "№ PLU");
    dialog.chbTrans->setChecked(false);
    // Translation mode is unchecked and the frame texts are reset, so later tests see the
    // defaults.
    FrameTexts() = {};
}

// The totals window opens as wide as its fitted columns need (within the screen), on its own and as
// the wizard's last step: the grid has nothing to scroll sideways.
TEST_F(Windows, TotalsWindowOpensWideEnoughForItsColumns) {
    for (const bool wizard : {false, true}) {
        SCOPED_TRACE(wizard ? "wizard step" : "own window");
        int scroll = -1, width = 0, screenWidth = 0;
        TSimpleForm::ModalRunner = [&](QDialog &dialog) {
            auto &form = static_cast<TTotalForm &>(dialog);
            form.show();
            // The columns are fitted, and the window widened, as the window's events run.
            (void)QTest::qWaitFor(
                [&] {
                    scroll = form.LogFrame->grLog->Table().horizontalScrollBar()->maximum();
                    width = form.width();
                    screenWidth = form.screen()->availableGeometry().width();
                    // Done when the grid no longer scrolls sideways or the window is as wide as
                    // the screen's available width. qWaitFor gives up after 2000 ms, and the check
                    // after the call reports the values seen.
                    return scroll == 0 || width == screenWidth;
                },
                2000);
            return 2;
        };
        // false shows the totals window on its own, true as the wizard's last step.
        ShowTotalForm(wizard);
        TSimpleForm::ModalRunner = nullptr;
        EXPECT_TRUE(scroll == 0 || width == screenWidth)
            << "the grid scrolls " << scroll << " sideways in a window " << width << " wide of "
            << screenWidth;
    }
}

TEST_F(Windows, LogOfTheStandardModeHasNoScaleColumn) {
    ASSERT_TRUE(
        data->BaseConnect.Exec("INSERT INTO TBL_LOG (PLU_NUM, BALANCE) VALUES (1, 'A'), (2, 'A')").ok());
    // WorkMode is set to 2000 before the log opens; the BALANCE column is then hidden.
    WorkMode = 2000;
    bool checked = false;
    TSimpleForm::ModalRunner = [&](QDialog &dialog) {
        auto &form = static_cast<TLogForm &>(dialog);
        auto *grid = form.LogFrame->grLog;
        const auto *model = form.LogFrame->Model();
        EXPECT_FALSE(grid->IsColumnVisible(model->ColumnOfField("BALANCE")));
        EXPECT_EQ(grid->FooterText(model->ColumnOfField("PLU_NUM")), "2");
        // The from date starts at today, yet no filter is applied at opening, so both rows show.
        EXPECT_EQ(form.deFrom->date(), QDate::currentDate());
        EXPECT_EQ(grid->RowCount(), 2); // no filter at opening
        checked = true;
        return 2;
    };
    ShowLogForm();
    TSimpleForm::ModalRunner = nullptr;
    EXPECT_TRUE(checked);
}

// The export view's rows (the totals joined with their products) are read for the CSV export alone:
// neither the opening of a window nor its refresh after a deletion reads them, and the export writes
// the rows as they are then, with the products' columns beside the totals; after it they are let go.
TEST_F(Windows, TheCsvExportReadsItsRowsForTheExportAlone) {
    // The same three rows go into both tables. PLU 2 and 1 are in the catalogue, PLU 9 is not.
    const char *rows =
        "(PLU_NUM, PLU_NAME, DAY_WEIGHT, DAY_COUNT, MONTH_WEIGHT, MONTH_COUNT, TRANS_DATE, CREATE_DATE,"
        " BALANCE) VALUES (2, 'Товар 2', 1500, 3, 45000, 90, '2026-12-01 19:30:00', '2026-12-01 21:00:00',"
        " 'Весы'), (9, 'Нет в каталоге', 20, 1, 20, 1, NULL, '2026-12-01 21:00:00', 'Весы'),"
        " (1, 'Товар 1', 700, 2, 700, 2, '2026-11-30 10:00:00', '2026-11-30 21:00:00', 'Весы')";
    for (const char *table : {"TBL_LOG", "TMP_LOG"})
        ASSERT_TRUE(data->BaseConnect.Exec(std::string("INSERT INTO ") + table + " " + rows).ok());
    // The header: the totals columns first, then the product columns.
    const std::string header =
        "№ PLU;Наименование товара итогов;Масса за день;Кол-во взвешиваний за день;Вес за месяц;"
        "Кол-во взвешиваний за месяц;Время последнего взвешивания;Дата создания;Наименование весов;"
        "№ формата этикетки;№ формата ШК;Центровка наименования;Префикс ШК;Цена за кг;Масса тары (г);"
        "№ основной группы;Дата реализации;Код сертификации;Код товара;Код 1C;Срок годности (дни);"
        "Срок годности (часы);Срок годности (минуты);Срок годности (строка);Наименование;Состав товара;"
        "Инф. сообщение";
    struct Case {
        const char *name;
        std::function<void()> show;
        QString file;
    };
    const Case cases[] = {
        {"log", [] { ShowLogForm(); }, "EXPORT/Журнал.csv"},
        {"totals", [] { ShowTotalForm(false); }, "EXPORT/Журнал(временный).csv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> open;
        std::string csv;
        TSimpleForm::ModalRunner = [&](QDialog &dialog) {
            auto *log = qobject_cast<TLogForm *>(&dialog);
            auto *totals = qobject_cast<TTotalForm *>(&dialog);
            // The export data set and the frame of whichever window is being shown.
            db::DataSet &exportRows = log ? log->qryLogSCV : totals->qryTmpLogSCV;
            TLogFrame &frame = log ? *log->LogFrame : *totals->LogFrame;
            // IsOpen is recorded at opening, after the delete and after the export, and it must be
            // false each time.
            open.push_back(exportRows.IsOpen());
            // PLU 9 deleted: the window refreshes its rows.
            frame.grLog->SetCurrentSourceRow(1);
            script.Reply(Answer::Yes);
            log ? log->btnDeleteClick() : totals->btnDeleteClick();
            EXPECT_EQ(frame.grLog->RowCount(), 2);
            open.push_back(exportRows.IsOpen());
            script.Reply(Answer::Ok);
            log ? log->miCSVClick() : totals->miCSVClick();
            open.push_back(exportRows.IsOpen());
            csv = ReadAll(Path(c.file).toStdString());
            return 2;
        };
        // When the totals window closes it asks about the rows left in TMP_LOG, and Cancel keeps
        // them there.
        if (std::string(c.name) == "totals")
            script.Reply(Answer::Cancel); // the totals left in TMP_LOG stay
        c.show();
        TSimpleForm::ModalRunner = nullptr;
        EXPECT_EQ(open, (std::vector<bool>{false, false, false}));
        // The two remaining rows in their stored order, with fields joined by ';' and each line
        // ended by CRLF. The product columns come from the catalogue: price 200 for product 2 and
        // 100 for product 1, as AddProduct set them. Dates are written day first, with hours and
        // minutes.
        EXPECT_EQ(
            csv,
            header +
                "\r\n"
                "2;Товар 2;1500;3;45000;90;01.12.2026 19:30;01.12.2026 21:00;Весы;;;0;0;200;0;0;;;0;;0;0;0;;"
                "Товар 2;;\r\n"
                "1;Товар 1;700;2;700;2;30.11.2026 10:00;30.11.2026 21:00;Весы;;;0;0;100;0;0;;;0;;0;0;0;;"
                "Товар 1;;\r\n");
    }
}

} // namespace
