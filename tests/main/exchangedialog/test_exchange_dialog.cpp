// The scale list headless on the program's own databases, with simulated LAN scales on loopback
// addresses; "Поиск весов" inside a private network.
#include "scalefiles/records.h"

#include "support/windowtest.h"

#include "exchangedialog/frmConfForm.h"
#include "exchangedialog/unitExchangeDialogWindows.h"
#include "scale_simulator.h"
#include "startup/unitWindows.h"
#include "support/testnetwork.h"

#include <QApplication>
#include <QColor>
#include <QTimer>

#include <set>

using dialogs::Answer;

namespace {

class ScaleList : public WindowTest {
protected:
    ScaleList() : WindowTest({RegisterExchangeDialogWindows}) {}
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(data->BaseConnect.Exec("DELETE FROM TBL_CONF").ok());
    }
    void AddScale(int type, const std::string &title, const std::string &addr) {
        ASSERT_TRUE(data->BaseConnect
                        .Exec("INSERT INTO TBL_CONF (TYPE_ID, KEY_NUM, TITLE, ADDR, LOAD, STATUS) "
                              "VALUES (:t, 1, :title, :addr, 0, 0)",
                              {{"t", type}, {"title", title}, {"addr", addr}})
                        .ok());
    }
};

TEST_F(ScaleList, TypedRowsAreCheckedBeforeTheyAreStored) {
    AddScale(2, "Весы 1", "127.0.0.2");
    AddScale(1, "Весы 2", "3");
    TConfForm form;
    ASSERT_TRUE(form.qryConf.Open().ok());
    const struct {
        const char *title;
        int type;
        const char *address;
        const char *refusal; // none: stored
    } cases[] = {
        {"", 2, "12", "Невозможно сохранить Весы:\n\r- не указано Наименование;\n\r- Неверный IP адрес;"},
        {"Весы 3", 1, "1.2.3.4",
         "Невозможно сохранить Весы:\n\r- Адрес COM порта может содержать только цифры;"},
        {"Весы 3", 2, "127.0.0.2", "Весы с таким подключением уже существуют!"},
        {"Весы 1", 2, "127.0.0.9", "Весы с таким наименованием уже существуют!"},
        {"Весы 3", 2, "3", "Невозможно сохранить Весы:\n\r- Неверный IP адрес;"},
        {"Весы 3", 1, "127.0.0.2",
         "Невозможно сохранить Весы:\n\r- Адрес COM порта может содержать только цифры;"},
    };
    for (const auto &c : cases) {
        form.ControlFrame->btnAdd->click();
        ASSERT_EQ(form.qryConf.State(), db::DataSetState::Insert);
        ASSERT_TRUE(form.qryConf.Set("TITLE", std::string(c.title)).ok());
        ASSERT_TRUE(form.qryConf.Set("TYPE_ID", c.type).ok());
        ASSERT_TRUE(form.qryConf.Set("ADDR", std::string(c.address)).ok());
        script.Reply(Answer::Ok);
        form.ControlFrame->btnSave->click();
        ASSERT_FALSE(script.Boxes().empty());
        EXPECT_EQ(script.Boxes().back().text, c.refusal) << c.title << " " << c.address;
        EXPECT_EQ(form.qryConf.State(), db::DataSetState::Insert);
        form.qryConf.Cancel();
    }
    // The same address on another link type is another scale.
    AddScale(1, "Весы 9", "4");
    form.ControlFrame->btnAdd->click();
    ASSERT_TRUE(form.qryConf.Set("TITLE", std::string("Весы 3")).ok());
    ASSERT_TRUE(form.qryConf.Set("TYPE_ID", 1).ok());
    ASSERT_TRUE(form.qryConf.Set("ADDR", std::string("5")).ok());
    form.ControlFrame->btnSave->click();
    EXPECT_EQ(form.qryConf.State(), db::DataSetState::Browse);
    EXPECT_EQ(Rows("SELECT TYPE_ID, ADDR, KEY_NUM FROM TBL_CONF WHERE TITLE = 'Весы 3'"), "1,5,1");
    // The link type and the keyboard layout show by their titles (the layout with its number).
    ASSERT_TRUE(form.ReopenChoices());
    const int row = form.grConfView->ViewRow(form.qryConf.RecNo());
    EXPECT_EQ(form.grConfView->Value(row, form.Model()->ColumnOfField("TYPE_ID")).toString().toStdString(),
              Rows("SELECT TITLE FROM SPR_TYPE WHERE TYPE_ID = 1"));
    EXPECT_EQ(form.grConfView->Value(row, form.Model()->ColumnOfField("KEY_NUM")).toString().toStdString(),
              Rows("SELECT TITLE FROM TBL_KEY WHERE NUM = 1") + " | 1");
}

TEST_F(ScaleList, ClosingAsksAboutAnEditedRowAndAPollMarksTheAnsweringScales) {
    scalesim::Options o;
    o.transport = scalesim::Transport::Udp; // the presence poll asks over UDP
    o.bindAddress = "127.0.0.2";
    scalesim::ScaleSimulator live(o);
    std::string error;
    ASSERT_TRUE(live.Start(&error)) << error;
    SystemSettings.LANudp = live.Port();
    AddScale(2, "Живые", "127.0.0.2");
    AddScale(2, "Молчат", "127.0.0.3");
    ASSERT_TRUE(data->BaseConnect.Exec("UPDATE TBL_CONF SET STATUS = 1").ok());

    int shown = 0;
    TSimpleForm::ModalRunner = [&](QDialog &d) {
        auto &form = dynamic_cast<TConfForm &>(d);
        ++shown;
        // Opened, no scale counts as answering until it has been polled.
        EXPECT_EQ(Rows("SELECT SUM(STATUS) FROM TBL_CONF"), "0");
        d.show();
        // The main window's scale picture is up while the scales are asked, and goes with the poll.
        bool pictureShown = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            pictureShown = pictureShown || (form.imgScale->isVisible() && !form.imgScale->pixmap().isNull());
        });
        probe.start(1);
        form.TimerTimer();
        probe.stop();
        EXPECT_TRUE(pictureShown);
        EXPECT_FALSE(form.imgScale->isVisible());
        EXPECT_EQ(Rows("SELECT TITLE, STATUS FROM TBL_CONF ORDER BY CONF_ID"), "Живые,1,Молчат,0");
        EXPECT_EQ(form.Model()->data(form.Model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
                  QColor(192, 220, 192));
        // An edit left unsaved: Cancel stays, No drops it.
        EXPECT_TRUE(form.qryConf.Edit().ok());
        EXPECT_TRUE(form.qryConf.Set("TITLE", std::string("Другие")).ok());
        script.Reply(Answer::Cancel).Reply(Answer::No);
        form.btnExit->click();
        EXPECT_TRUE(form.isVisible());
        form.btnExit->click();
        EXPECT_FALSE(form.isVisible());
        return 2;
    };
    ASSERT_TRUE(ShowFunctions().ShowConfForm);
    ShowFunctions().ShowConfForm();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(BoxTexts(), QStringList({"Весы была изменены!\n\rСохранить изменения перед выходом?",
                                       "Весы была изменены!\n\rСохранить изменения перед выходом?"}));
    EXPECT_EQ(Rows("SELECT TITLE FROM TBL_CONF ORDER BY CONF_ID"), "Живые,Молчат");
}

// "Поиск весов" inside a private network of namespaces: three scales answer the broadcast and become
// new rows of the list under titles no other row has. Never on the machine's own interfaces; skipped
// where namespaces cannot be made.
class SearchFromTheList : public ScaleList {
protected:
    static void SetUpTestSuite() { net = TestNetwork::Create(why, 3); }
    static void TearDownTestSuite() { net.reset(); }
    void SetUp() override {
        if (!net)
            GTEST_SKIP() << "search from the scale list skipped: " << why;
        ScaleList::SetUp();
        for (int i = 0; i < 3; ++i) {
            TestNetwork::Inside in(*net, true, i);
            ASSERT_TRUE(in.ok());
            scalesim::Options o;
            o.transport = scalesim::Transport::Udp;
            o.bindAddress = "0.0.0.0"; // hears the broadcast
            o.port = kPort;
            scales[i] = std::make_unique<scalesim::ScaleSimulator>(o);
            std::string error;
            ASSERT_TRUE(scales[i]->Start(&error)) << error;
        }
        SystemSettings.LANudp = kPort;
    }
    static constexpr uint16_t kPort = 5001;
    static inline std::unique_ptr<TestNetwork> net;
    static inline std::string why;
    std::unique_ptr<scalesim::ScaleSimulator> scales[3];
};

TEST_F(SearchFromTheList, ScalesAnsweringTheBroadcastBecomeRowsWithTitlesOfTheirOwn) {
    TestNetwork::Inside in(*net, false);
    ASSERT_TRUE(in.ok());
    // Already listed: the second scale under a title of its own, and a scale elsewhere holding the
    // title a search would give first.
    const std::string first = CommonStrings.strFIND_SCALE.toStdString() + " 1";
    AddScale(2, "Весы в зале", TestNetwork::ScaleAddress(1));
    AddScale(2, first, "10.0.0.8");
    TConfForm form;
    form.SerialPorts = [] { return std::vector<std::string>{}; }; // the machine's ports are not probed
    ASSERT_TRUE(form.qryConf.Open().ok());
    form.show();
    form.btnFind->click();
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(script.Boxes().empty()) << BoxTexts().join(" | ").toStdString();

    // The rows the list shows are the table's: the two listed as they were, one new row for each of
    // the other two scales, answering.
    EXPECT_EQ(form.qryConf.RecordCount(), 4);
    EXPECT_EQ(form.Model()->rowCount(), 4);
    EXPECT_EQ(Rows("SELECT TITLE, STATUS FROM TBL_CONF WHERE ADDR = '" + TestNetwork::ScaleAddress(1) + "'"),
              "Весы в зале,1");
    EXPECT_EQ(Rows("SELECT TITLE FROM TBL_CONF WHERE ADDR = '10.0.0.8'"), first);
    EXPECT_EQ(Rows("SELECT ADDR, TYPE_ID, STATUS FROM TBL_CONF WHERE CONF_ID > (SELECT MIN(CONF_ID) + 1 FROM "
                   "TBL_CONF) ORDER BY ADDR"),
              TestNetwork::ScaleAddress(0) + ",2,1," + TestNetwork::ScaleAddress(2) + ",2,1");
    std::set<std::string> titles;
    for (int row = 0; row < form.Model()->rowCount(); ++row)
        titles.insert(
            form.grConfView->Value(row, form.Model()->ColumnOfField("TITLE")).toString().toStdString());
    EXPECT_EQ(titles.size(), 4u);
    // The new rows are green like every answering scale.
    const int added = form.grConfView->ViewRow(form.qryConf.RecordCount() - 1);
    EXPECT_EQ(form.Model()->data(form.Model()->index(added, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(192, 220, 192));
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
