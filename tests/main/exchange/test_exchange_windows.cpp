// The load, totals and log windows, headless, against the scale simulator on a serial
// pseudo-terminal (a COM number mapped in the machine registry) and the real device library.
// The record layouts first: they have a field that Qt's "slots" keyword macro would swallow.
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include "../startup/fixture.h"

#include "core/dmMainDataQueries.h"
#include "exchange/frmLoadForm.h"
#include "exchange/frmLogForm.h"
#include "exchange/frmTotalForm.h"
#include "registry/registry.h"
#include "engine/scaleFileBuilder.h"
#include "scale_simulator.h"
#include "exchange/unitExchangeUi.h"
#include "engine/unitScaleReader.h"

#include <QApplication>

#include <filesystem>
#include <fstream>

using dialogs::Answer;

namespace {

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
std::vector<uint8_t> Vec(const std::string &s) {
    return {s.begin(), s.end()};
}

const std::vector<std::pair<uint8_t, const char *>> kSix{{1, "products.dat"}, {2, "format.dat"},
                                                         {5, "text.dat"},     {6, "keyboard.dat"},
                                                         {3, "barcode.dat"},  {4, "logo.dat"}};

class Windows : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        QDir(home.path()).mkdir(QStringLiteral("FILES"));
        QDir(home.path()).mkdir(QStringLiteral("EXPORT"));
        UserBase(QStringLiteral("Taleko.mdb"));
        ASSERT_TRUE(
            data->BaseConnect.Open(Path(QStringLiteral("BASES/Taleko.mdb")).toStdString(), "tulipsanD").ok());
        SystemSettings.BASEfile = QStringLiteral("BASES/Taleko.mdb");
        SystemSettings.COMbaud = 9600;
        SystemSettings.COMparity = QStringLiteral("N");
        SystemSettings.COMdatabits = 8;
        SystemSettings.LOGclear = 1;
        CommonStrings.strSCALE_TITLE = QStringLiteral("Стандартные весы");
        for (int num : {1, 2, 3})
            AddProduct(num, "Товар " + std::to_string(num));
        scalesim::Options o;
        o.transport = scalesim::Transport::Pty;
        sim = std::make_unique<scalesim::ScaleSimulator>(o);
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;
        ASSERT_TRUE(registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM5", sim->PtyPath()));
    }
    void TearDown() override {
        sim.reset();
        ProgramFolder::TearDown();
    }
    void AddProduct(int num, const std::string &name) {
        maindata::PluValues v;
        v.pluNum = num;
        v.pluNameWatch = name;
        v.pluNameScale = *scalefiles::MakeScaleTextLine(name, 1);
        v.pluContScale = v.advertScale = scalefiles::EmptyScaleText();
        v.pluPrice = 100 * num;
        ASSERT_TRUE(maindata::cmdInsertPLU(data->BaseConnect, v).ok());
    }
    int64_t Int(const std::string &sql) {
        db::Statement st(data->BaseConnect, sql);
        return st.Next() ? st.Column(0).AsInt64() : -1;
    }
    std::string Files(const char *name) const { return (home.path() + "/FILES/" + name).toStdString(); }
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

TEST_F(Windows, LoadDialogSendsTheWrittenFilesOverTheSerialLine) {
    TLoadForm form;
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnLoadCOMClick();
    EXPECT_EQ(BoxTexts(), (QStringList{"Вы уверены, что хотите загрузить базу в весы?",
                                       "Загрузка весов прошла успешно!"}));
    EXPECT_EQ(form.panCOM->text(), "Загрузка весов прошла успешно!");
    EXPECT_TRUE(form.panForm->isEnabled());
    for (const auto &[type, name] : kSix) {
        auto got = sim->ReceivedFile(type);
        ASSERT_TRUE(got) << name;
        EXPECT_EQ(*got, Vec(ReadAll(Files(name)))) << name;
    }
}

TEST_F(Windows, LoadWindowIsBusyWhileItsBarsRun) {
    TLoadForm form;
    form.show();
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    int steps = 0, busySteps = 0, refusedCloses = 0;
    QObject::connect(form.pbTotal, &QProgressBar::valueChanged, [&](int value) {
        if (value == 0)
            return;
        ++steps;
        if (!form.panForm->isEnabled())
            ++busySteps;
        if (!form.close())
            ++refusedCloses;
    });
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnLoadCOMClick();
    EXPECT_GT(steps, 0);
    EXPECT_EQ(busySteps, steps);
    EXPECT_EQ(refusedCloses, steps);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.panForm->isEnabled());
    EXPECT_FALSE(form.pbProc->isVisible() || form.pbTotal->isVisible());
}

TEST_F(Windows, LoadDialogChecksThePortFirst) {
    TLoadForm form;
    form.cbCOM->setCurrentText(QString());
    script.Reply(Answer::Ok);
    form.btnLoadCOMClick();
    EXPECT_EQ(BoxTexts(), QStringList{"COM порт не выбран!"});
    EXPECT_EQ(sim->Connections(), 0u);
}

TEST_F(Windows, TheWrittenFilesGoOverTcpToo) {
    TWindowProgress progress(nullptr, nullptr, nullptr);
    ASSERT_TRUE(exchange::BuildCatalogueFiles(progress, 0));
    scalesim::ScaleSimulator tcp;
    ASSERT_TRUE(tcp.Start());
    SystemSettings.LANudp = tcp.Port();
    exchange::TDornExchange &engine = exchange::ExchangeEngine();
    ASSERT_TRUE(
        engine.StartScaleExchange(progress, 2, "127.0.0.1", exchange::kModeSend, exchange::ExchangeWindow()));
    for (const auto &[type, name] : kSix)
        EXPECT_EQ(tcp.ReceivedFile(type).value_or(std::vector<uint8_t>{}), Vec(ReadAll(Files(name)))) << name;
}

TEST_F(Windows, TotalsDialogReadsTheTotalsAndResetsTheScaleAfter) {
    sim->ServeFile(7, Vec(SummaryOf({1, 2, 9})));
    TTotalForm form;
    (void)form.qryTmpLog.Open();
    (void)form.qryTmpLogSCV.Open();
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
    EXPECT_EQ(form.LogFrame->grLog->FooterText(form.LogFrame->Model()->ColumnOfField("PLU_NUM")), "3");
    EXPECT_EQ(sim->ResetMasks(), std::vector<uint32_t>{0x40});

    // Leaving with unsaved totals asks; Cancel stays, Yes saves them in one go.
    script.Reply(Answer::Cancel);
    form.done(2);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 3);
    script.Reply(Answer::Yes);
    form.done(2);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG"), 3);
    EXPECT_EQ(form.result(), 2);
    form.qryTmpLog.Close();
    form.qryTmpLogSCV.Close();
}

TEST_F(Windows, AScaleWithoutTotalsReadsAsSuccessWithNoRows) {
    TTotalForm form;
    (void)form.qryTmpLog.Open();
    (void)form.qryTmpLogSCV.Open();
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    form.cbCOM->setCurrentText(QStringLiteral("COM5"));
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    EXPECT_EQ(BoxTexts().last(), "Считывание итогов из весов прошло успешно!");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 0);
    EXPECT_TRUE(sim->ResetMasks().empty());
}

TEST_F(Windows, ADeadScaleGivesTheMessageAndReleasesTheWindow) {
    ASSERT_TRUE(
        registry::WriteString(registry::Hive::LocalMachine, "Serial", "COM6", "/dev/taleko-no-such-port"));
    TTotalForm form;
    (void)form.qryTmpLog.Open();
    (void)form.qryTmpLogSCV.Open();
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    form.cbCOM->setCurrentText(QStringLiteral("COM6"));
    script.Reply(Answer::Yes).Reply(Answer::Ok).Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnTotalCOMClick();
    EXPECT_EQ(BoxTexts(),
              (QStringList{
                  "К Pondera подключена база данных:\n\r\"BASES/Taleko.mdb\"\n\rпродолжить выгрузку итогов?",
                  "Весы не отвечают либо ошибка открытия COM-порта!\n\r\n\rСообщение:WMDornConnected",
                  "Ошибка получения файла итогов из весов \"Стандартные весы\"",
                  "Считывание итогов из весов прошло с ошибками!"}));
    EXPECT_TRUE(form.panForm->isEnabled());
    EXPECT_EQ(form.panCOM->text(), "Считывание итогов из весов прошло с ошибками!");
}

TEST_F(Windows, RowsLeftByNoAreRemovedByTheNextTotalsWindow) {
    ASSERT_TRUE(
        data->BaseConnect.Exec("INSERT INTO TMP_LOG (PLU_NUM, CREATE_DATE) VALUES (1, '2026-12-14 10:00:00')")
            .ok());
    int seen = -1;
    TSimpleForm::ModalRunner = [&](QDialog &dialog) {
        auto &form = static_cast<TTotalForm &>(dialog);
        seen = form.qryTmpLog.RecordCount();
        EXPECT_FALSE(form.panMaster->isVisibleTo(&form));
        return 2;
    };
    ShowTotalForm(false);
    TSimpleForm::ModalRunner = nullptr;
    EXPECT_EQ(seen, 0);
}

TEST_F(Windows, LogDeletesByPeriodBySelectionAndFilters) {
    auto &db = data->BaseConnect;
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
    form.btnClearFilterClick();
    EXPECT_EQ(form.LogFrame->grLog->RowCount(), 2);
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
    form.btnClearClick();
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG"), 2);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG WHERE PLU_NUM IN (2, 3)"), 0);

    // Two selected rows: the question for several, both deleted; meanwhile the bar moves and the window
    // is busy and refuses to close.
    int busyMoves = 0;
    QObject::connect(form.pbDelete, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0 && !form.panForm->isEnabled() && !form.close())
            ++busyMoves;
    });
    form.LogFrame->grLog->SelectSourceRows({0, 1});
    script.Reply(Answer::Yes);
    form.btnDeleteClick();
    EXPECT_EQ(script.Boxes().back().text, "Вы действительно хотите удалить выбранные записи?");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_LOG"), 0);
    EXPECT_EQ(busyMoves, 1);
    EXPECT_TRUE(form.panForm->isEnabled());
    EXPECT_FALSE(form.pbDelete->isVisible());
    script.Reply(Answer::Ok);
    form.btnDeleteClick();
    EXPECT_EQ(script.Boxes().back().text, "Таблица пуста!");
    form.qryLog.Close();
    form.qryLogSCV.Close();
}

TEST_F(Windows, CatalogueThroughTheScaleAndBackGivesTheSameFiles) {
    TWindowProgress progress(nullptr, nullptr, nullptr);
    ASSERT_TRUE(exchange::BuildCatalogueFiles(progress, 0));
    std::map<uint8_t, std::string> written;
    for (const auto &[type, name] : kSix)
        written[type] = ReadAll(Files(name));
    exchange::TDornExchange &engine = exchange::ExchangeEngine();
    ASSERT_TRUE(engine.StartScaleExchange(progress, 1, "5", exchange::kModeSend, exchange::ExchangeWindow()));
    for (const auto &[type, name] : kSix) {
        sim->ServeFile(type, *sim->ReceivedFile(type));
        std::filesystem::remove(Files(name));
    }
    ASSERT_TRUE(engine.StartScaleExchange(progress, 1, "5", exchange::kModeGet, exchange::ExchangeWindow()));
    auto reader = exchange::MakeReader(progress);
    ASSERT_TRUE(reader->ImportScaleFiles(0));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TBL_PLU"), 3);
    ASSERT_TRUE(exchange::BuildCatalogueFiles(progress, 0));
    // The one difference by design: an empty logo (1024 zero bytes) is read back as a white picture.
    std::string &logos = written[4];
    for (size_t at = 0; at + scalefiles::kLogoRecordBytes <= logos.size(); at += scalefiles::kLogoRecordBytes)
        if (logos.compare(at + 6, 1024, std::string(1024, '\0')) == 0)
            logos.replace(at + 6, 1024, std::string(1024, '\xFF'));
    for (const auto &[type, name] : kSix)
        EXPECT_EQ(ReadAll(Files(name)), written[type]) << name;
}

TEST_F(Windows, MemoryCardThroughTheDialogs) {
    QTemporaryDir card;
    {
        TLoadForm form;
        form.cbSD->addItem(card.path());
        form.cbSD->setCurrentText(card.path());
        script.Reply(Answer::Yes).Reply(Answer::Ok);
        form.btnLoadSDClick();
        EXPECT_EQ(BoxTexts().last(), "Загрузка файлов на карту прошла успешно!");
        for (const auto &[type, name] : kSix)
            EXPECT_EQ(ReadAll((card.path() + "/" + name).toStdString()), ReadAll(Files(name))) << name;
    }
    script.Clear();
    std::ofstream(card.filePath("summary.dat").toStdString(), std::ios::binary) << SummaryOf({1, 2});
    TTotalForm form;
    (void)form.qryTmpLog.Open();
    (void)form.qryTmpLogSCV.Open();
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    form.cbSD->addItem(card.path());
    form.cbSD->setCurrentText(card.path());
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnTotalSDClick();
    EXPECT_EQ(BoxTexts().last(), "Считывание итогов с карты прошло успешно!");
    EXPECT_EQ(form.qryTmpLog.RecordCount(), 2);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG WHERE BALANCE = 'Карта'"), 2);

    // The CSV export goes through the export view: product columns beside the totals.
    form.miCSVClick();
    const QString csv = home.filePath(QStringLiteral("EXPORT/Журнал(временный).csv"));
    const std::string text = ReadAll(csv.toStdString());
    EXPECT_EQ(text.rfind("№ PLU;Наименование товара итогов;Масса за день", 0), 0u) << text.substr(0, 200);
    EXPECT_EQ(script.Calls().back().kind, dialogs::CallKind::ShellOpen);
    script.Reply(Answer::No);
    form.done(2); // unsaved totals: No leaves them
    EXPECT_EQ(Int("SELECT COUNT(*) FROM TMP_LOG"), 2);
    form.qryTmpLog.Close();
    form.qryTmpLogSCV.Close();
}

TEST_F(Windows, LogOfTheStandardModeHasNoScaleColumn) {
    ASSERT_TRUE(
        data->BaseConnect.Exec("INSERT INTO TBL_LOG (PLU_NUM, BALANCE) VALUES (1, 'A'), (2, 'A')").ok());
    WorkMode = 2000;
    bool checked = false;
    TSimpleForm::ModalRunner = [&](QDialog &dialog) {
        auto &form = static_cast<TLogForm &>(dialog);
        auto *grid = form.LogFrame->grLog;
        const auto *model = form.LogFrame->Model();
        EXPECT_FALSE(grid->IsColumnVisible(model->ColumnOfField("BALANCE")));
        EXPECT_EQ(grid->FooterText(model->ColumnOfField("PLU_NUM")), "2");
        EXPECT_EQ(form.deFrom->date(), QDate::currentDate());
        EXPECT_EQ(grid->RowCount(), 2); // no filter at opening
        checked = true;
        return 2;
    };
    ShowLogForm();
    TSimpleForm::ModalRunner = nullptr;
    EXPECT_TRUE(checked);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
