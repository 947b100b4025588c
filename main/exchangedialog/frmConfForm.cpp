/*
 * Edits the list of connected scales in TBL_CONF through an editable grid and a control frame.
 * Each row is checked before it is stored, and the scales can be polled or searched for on the
 * network and serial ports. ShowConfForm sets the order: it clears statuses, fills the lookups,
 * opens qryConf, and starts a single-shot timer that refreshes once. It then runs the window
 * modally and finally cancels any unsaved edit and closes. Refresh and search both post a pending
 * edit first and requery keeping CONF_ID. Every close goes through done, which asks about a
 * changed row.
 */
#include "frmConfForm.h"

#include "catalogue/unitRowEdit.h"
#include "core/unitDataServices.h"
#include "core/unitScaleAddress.h"
#include "core/unitSharedQueries.h"
#include "engine/unitScaleList.h"
#include "engine/unitScaleSearch.h"
#include "exchangeshared/unitExchangeUi.h"
#include "serialmap/serialmap.h"
#include "startup/dmMainData.h"
#include "unitScaleGrid.h"
#include "unitScalePoll.h"

#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

db::Connection &UserDb() {
    return TMainData::Instance()->BaseConnect;
}

const ScaleColumn kConfColumns[] = {{"CONF_ID", "CONF_ID", false},  {"TITLE", "Наименование"},
                                    {"TYPE_ID", "Тип подключения"}, {"ADDR", "Адрес"},
                                    {"KEY_NUM", "№ клавиатуры"},    {"STATUS", "STATUS", false}};

} // namespace

TConfForm::TConfForm(QWidget *parent)
    : TSimpleForm(QStringLiteral("TConfForm"), parent), qryConf(UserDb()),
      SerialPorts([] { return serialmap::ListPorts(); }) {
    setWindowTitle(QStringLiteral("Конфигурация весового комплекса"));
    siLangRT.Add({{"IDS_1", "Весы была изменены!"},
                  {"IDS_2", "Сохранить изменения перед выходом?"},
                  {"IDS_4", "- не указано Наименование;"},
                  {"IDS_6", "- не указано Тип подключения;"},
                  {"IDS_8", "- не указано Адрес;"},
                  {"IDS_11", "- Адрес COM порта может содержать только цифры;"},
                  {"IDS_14", "- Неверный IP адрес;"},
                  {"IDS_16", "- не указано № клавиатуры;"},
                  {"IDS_17", "Невозможно сохранить Весы:"},
                  {"IDS_24", "Весы с таким подключением уже существуют!"},
                  {"IDS_27", "Весы с таким наименованием уже существуют!"}});
    qryConf.SetSql(kScaleListSql);
    qryConf.SetUpdateTable("TBL_CONF", {"CONF_ID"});
    // The post is refused with the returned text, or accepted when the result is nullopt.
    qryConf.events.beforePost = [this](db::DataSet &ds) { return qryConfBeforePost(ds); };
    // A new scale is a LAN scale on the first keyboard layout until the operator says otherwise.
    qryConf.events.onNewRecord = [](db::DataSet &ds) {
        (void)ds.Set("TYPE_ID", core::ltLan);
        (void)ds.Set("KEY_NUM", 1);
        (void)ds.Set("LOAD", 0);
        (void)ds.Set("STATUS", 0);
    };

    auto *main = new QVBoxLayout(panMain);
    auto *group = new QGroupBox(QStringLiteral("Весовой комплекс"), panMain);
    group->setObjectName(QStringLiteral("gbConf"));
    auto *inner = new QVBoxLayout(group);
    // Only these four fields can be edited in the grid.
    model_ = std::make_unique<TScaleGridModel>(
        qryConf, QSet<QString>{QStringLiteral("TITLE"), QStringLiteral("TYPE_ID"), QStringLiteral("ADDR"),
                               QStringLiteral("KEY_NUM")});
    grConfView = new grid::GridView(group);
    grConfView->setObjectName(QStringLiteral("grConfView"));
    grConfView->SetModel(model_.get());
    grConfView->SetReadOnly(false);
    inner->addWidget(grConfView, 1);
    ControlFrame = new TControlFrame(group);
    ControlFrame->btnSave->setDefault(true);
    ControlFrame->SetDataSet(&qryConf);
    inner->addWidget(ControlFrame);
    pbTotal = new QProgressBar(group);
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    pbTotal->hide();
    inner->addWidget(pbTotal);
    imgScale = MakeScalePicture(group);
    inner->addWidget(imgScale);
    main->addWidget(group);

    auto *buttons = new QHBoxLayout(panButton);
    btnFind = AddNamedButton(panButton, buttons, "btnFind", "Поиск весов");
    btnRefresh = new QPushButton(QStringLiteral("Обновить"), panButton);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    buttons->addWidget(btnRefresh);
    buttons->addStretch(1);
    btnExit = new QPushButton(QStringLiteral("Выход"), panButton);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addWidget(btnExit);
    connect(btnFind, &QPushButton::clicked, this, &TConfForm::btnFindClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TConfForm::btnRefreshClick);
    // Exit closes with result 2 through done, so the close question still applies.
    connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
    // Single-shot, 100 ms: one refresh happens soon after the window shows, and the timer is never
    // restarted.
    Timer.setInterval(100);
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, &TConfForm::TimerTimer);
    resize(600, 450);
    AddScaleColumnTexts(siLangRT, kConfColumns);
    FormCreate();
    SetScaleColumns(*model_, siLangRT, kConfColumns);
    grConfView->SetFooterCount(model_->ColumnOfField(QStringLiteral("TITLE")));
}

TConfForm::~TConfForm() {
    // The frame, the grid and the data set's events are detached from the form before its members
    // are destroyed.
    ControlFrame->SetDataSet(nullptr);
    grConfView->SetModel(nullptr);
    qryConf.events = {};
}

std::optional<std::string> TConfForm::qryConfBeforePost(db::DataSet &ds) {
    const std::string title = ds.Get("TITLE").AsText();
    const int typeId = int(ds.Get("TYPE_ID").AsInt64());
    const std::string address = ds.Get("ADDR").AsText();
    const int64_t confId = ds.Get("CONF_ID").AsInt64();
    const std::vector<const char *> problems =
        engine::ScaleRowProblems(title, typeId, address, int(ds.Get("KEY_NUM").AsInt64()));
    // Each problem id adds its text on a new line under IDS_17, for example "Невозможно сохранить
    // Весы:" followed by "- не указано Адрес;".
    if (!problems.empty()) {
        QString text = siLangRT.Text(QStringLiteral("IDS_17"));
        for (const char *id : problems)
            text += QStringLiteral("\n\r") + siLangRT.Text(QString::fromLatin1(id));
        return text.toStdString();
    }
    // Looks for another row with the same link type and address, excluding this CONF_ID. The
    // status is read after Next, so a failed query is reported instead of being taken as a free
    // link.
    db::Statement same = core::qryFindConfCon(UserDb(), typeId, address, confId);
    const bool linkTaken = same.Next();
    if (!same.status().ok())
        return DatabaseFailureMessage(same.status()).toStdString();
    if (linkTaken)
        return siLangRT.Text(QStringLiteral("IDS_24")).toStdString();
    bool taken = false;
    // The title must not be used by any other configuration row.
    if (db::Status s = core::IsTitleTaken(UserDb(), core::tkConf, confId, title, 0, taken); !s.ok())
        return DatabaseFailureMessage(s).toStdString();
    if (taken)
        return siLangRT.Text(QStringLiteral("IDS_27")).toStdString();
    return std::nullopt;
}

void TConfForm::btnRefreshClick() {
    // A failed post of a pending edit is shown and stops the refresh.
    if (!Report(qryConf.State() == db::DataSetState::Edit || qryConf.State() == db::DataSetState::Insert
                    ? qryConf.Post()
                    : db::Status()))
        return;
    // The poll's failure is shown, but the requery still runs.
    Report(PollScalesShown(*pbTotal, *imgScale, siLangRT, true));
    Report(qryConf.Requery("CONF_ID"));
}

bool TConfForm::ReopenChoices() {
    QList<grid::LookupItem> types, layouts;
    const db::Status s = LinkTypeChoices(UserDb(), types);
    // Layouts are read only when the link types were read; both lookups are set even after a
    // failure, possibly with empty lists.
    const db::Status k = s.ok() ? KeyboardLayoutChoices(UserDb(), layouts) : s;
    grConfView->SetColumnLookup(model_->ColumnOfField(QStringLiteral("TYPE_ID")), types);
    grConfView->SetColumnLookup(model_->ColumnOfField(QStringLiteral("KEY_NUM")), layouts);
    return Report(k);
}

void TConfForm::btnFindClick() {
    if (!Report(qryConf.State() == db::DataSetState::Edit || qryConf.State() == db::DataSetState::Insert
                    ? qryConf.Post()
                    : db::Status()))
        return;
    engine::TDornExchange &engine = exchangeshared::ExchangeEngine();
    // One bar serves as both the file bar and the total bar.
    TWindowProgress progress(pbTotal, pbTotal, &siLangRT);
    // A busy engine gets an error box, and nothing else runs, not even the requery.
    if (engine.Busy()) {
        progress.ErrorBox(DataModuleTexts().Text("strEXCHANGE_BUSY"));
        return;
    }
    // The known scales first, then the serial ports and the network; new scales come in answering.
    if (Report(PollScalesShown(*pbTotal, *imgScale, siLangRT, false))) {
        // The client panel is disabled only for the search, and the search runs only when the poll
        // of the known scales succeeded.
        panForm->setEnabled(false);
        engine::SearchScales(engine, progress, UserDb(), exchangeshared::ExchangeWindow(), SerialPorts(),
                             CommonStrings.strFIND_SCALE.toStdString());
        panForm->setEnabled(true);
    }
    // The picture is hidden and the bar stopped whether or not the search ran.
    imgScale->hide();
    progress.Stop();
    Report(qryConf.Requery("CONF_ID"));
}

void TConfForm::TimerTimer() {
    // A timeout arriving while the window is hidden is ignored.
    if (!isVisible())
        return;
    btnRefreshClick();
}

bool TConfForm::FormCloseQuery() {
    return ConfirmLeaveChangedRow(qryConf, siLangRT,
                                  siLangRT.Text(QStringLiteral("IDS_1")) + QStringLiteral("\n\r") +
                                      siLangRT.Text(QStringLiteral("IDS_2")));
}

void TConfForm::done(int result) {
    // Any close through done, Exit included, proceeds only when FormCloseQuery agrees.
    if (FormCloseQuery())
        TSimpleForm::done(result);
}

bool TConfForm::Report(const db::Status &status) const {
    // A failed status is shown in the window's error box; the return value tells the caller
    // whether to go on.
    if (!status.ok())
        siLangRT.Error(DatabaseFailureMessage(status));
    return status.ok();
}

int ShowConfForm() {
    TConfForm form;
    // Any failure before the window is shown returns 0 without showing it; each step runs only
    // when the one before it succeeded.
    if (!form.Report(core::cmdClearStatus(UserDb())) || !form.ReopenChoices() ||
        !form.Report(form.qryConf.Open()))
        return 0;
    form.Timer.start();
    const int result = TSimpleForm::RunModal(form);
    form.Timer.stop();
    // An edit still open after the modal run is cancelled, not posted.
    if (form.qryConf.State() == db::DataSetState::Edit || form.qryConf.State() == db::DataSetState::Insert)
        form.qryConf.Cancel();
    form.qryConf.Close();
    return result;
}
