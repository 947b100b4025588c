/*
 * Builds the exchange dialog over the scale list (qryConf), the temporary totals table (qryTmpLog
 * with its CSV view) and a memory-card panel, and sends the six exchange buttons through
 * RunAction. RunAction holds the frame they share: the acting_ guard, the ticked scales or the
 * chosen card, one time stamp, the question, the bars, the free engine, the unsaved-totals
 * question, then the action's own work lambda and the outcome. The scale actions work row by row
 * through the engine and write dates back through core commands; afterwards the ticks are cleared
 * and the list requeried. ShowUpLoadForm prepares the database state before the modal loop and
 * closes the data sets after it, while a single-shot timer starts the first poll inside the loop.
 */
#include "frmUpLoadForm.h"

#include "base/unitAppPath.h"
#include "core/unitSharedQueries.h"
#include "engine/unitScaleList.h"
#include "exchangeshared/unitExchangeUi.h"
#include "startup/dmMainData.h"
#include "startup/unitWindows.h"
#include "unitScalePoll.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace engine;
using namespace exchangeshared;

namespace {

// Every data set and command of this window runs on this one connection, so the tick clearing, the
// date commands and the requeries all see the same rows.
db::Connection &UserDb() {
    return TMainData::Instance()->BaseConnect;
}

// Separator placed between the parts of the confirmation and warning texts built below.
const QString kBreak = QStringLiteral("\n\r");

// Columns of the scale grid: field, caption id, and a third value given as false only for CONF_ID
// and STATUS.
const ScaleColumn kConfColumns[] = {{"CONF_ID", "CONF_ID", false},
                                    {"TITLE", "Наименование"},
                                    {"TYPE_TITLE", "Тип подключения"},
                                    {"ADDR", "Адрес"},
                                    {"LAST_LOAD_DATE", "Загрузка"},
                                    {"LAST_TOTAL_DATE", "Выгрузка"},
                                    {"LOAD", "Выбрано"},
                                    {"STATUS", "STATUS", false}};

} // namespace

// unsaved_ is given the question id IDS_0 and a callback that requeries the totals table through
// ReopenTotals.
TUpLoadForm::TUpLoadForm(QWidget *parent)
    : TSimpleForm(QStringLiteral("TUpLoadForm"), parent), qryConf(UserDb()), qryTmpLog(UserDb()),
      qryTmpLogSCV(UserDb()), unsaved_(UserDb(), siLangRT, "IDS_0", [this] { ReopenTotals(); }) {
    setWindowTitle(QStringLiteral("Получение итогов / Загрузка весов"));
    // Texts by id for the boxes and outcomes below; the code looks them up through siLangRT.Text,
    // so an id used here needs an entry in this table or in the shared sets added next.
    siLangRT.Add({{"IDS_0", "Сохранить итоги в журнал?"},
                  {"IDS_3", "Таблица пуста!"},
                  {"IDS_4", "Вы действительно хотите удалить выбранные записи?"},
                  {"IDS_5", "Удаление..."},
                  {"IDS_7", "Вы действительно хотите удалить выбранную запись?"},
                  {"IDS_11", "Весы не выбраны!"},
                  {"IDS_12", "Вы уверены, что хотите загрузить базу в весы?"},
                  {"IDS_19", "Ошибка загрузки файлов базы данных в весы \""},
                  {"IDS_21", "Ошибка создание файлов базы данных!"},
                  {"IDS_23", "Загрузка весов прошла успешно!"},
                  {"IDS_24", "Загрузка весов прошла с ошибками!"},
                  {"IDS_25", "Диск не выбран!"},
                  {"IDS_26", "Клавиатура не выбрана!"},
                  {"IDS_27", "Вы уверены, что хотите загрузить базу в карту памяти?"},
                  {"IDS_28", "Загрузка файлов на карту прошла успешно!"},
                  {"IDS_29", "Загрузка файлов на карту прошла с ошибками!"},
                  {"IDS_31", "Необходимо выбрать только одни весы!"},
                  {"IDS_32", "Внимание! Подключенная база данных:"},
                  {"IDS_33", "будет очищена перед восстановлением базы из весов!"},
                  {"IDS_34", "Вы уверены, что хотите продолжить?"},
                  {"IDS_35", "Вы уверены?"},
                  {"IDS_42", "Ошибка обработки файлов базы данных из весов \""},
                  {"IDS_44", "Ошибка получения файлов базы данных из весов \""},
                  {"IDS_47", "Воостановление базы из весов прошло успешно!"},
                  {"IDS_48", "Воостановление базы из весов прошло с ошибками!"},
                  {"IDS_53", "будет очищена перед восстановлением базы с карты памяти!"},
                  {"IDS_56", "Воостановление базы с карты прошло успешно!"},
                  {"IDS_57", "Воостановление базы с карты прошло с ошибками!"},
                  {"IDS_61", "Данные записаны в журнал."},
                  {"IDS_63", "К Pondera подключена база данных:"},
                  {"IDS_64", "продолжить выгрузку итогов?"},
                  {"IDS_65", "Внимание! Перед выгрузкой таблица итогов будет очищена!"},
                  {"IDS_73", "Ошибка обработки файла итогов из весов \""},
                  {"IDS_75", "Ошибка получения файла итогов из весов \""},
                  {"IDS_79", "Считывание итогов прошло успешно!"},
                  {"IDS_80", "Считывание итогов прошло с ошибками!"},
                  {"IDS_84", "Считывание итогов с карты прошло успешно!"},
                  {"IDS_85", "Считывание итогов с карты прошло с ошибками!"},
                  {"IDS_86", "Журнал(временный)"},
                  {"strUNSAVED_LEFT", "Внимание! В таблице итогов остались итоги, не записанные в журнал."},
                  {"strRESET_FAILED", "Итоги получены, но не очищены в весах \""}});
    AddCardTexts(siLangRT);
    AddScaleColumnTexts(siLangRT, kConfColumns);
    // Posts of the scale list go to TBL_CONF keyed by CONF_ID; this is how a LOAD tick edited in
    // the grid reaches the table that TickedScales reads.
    qryConf.SetSql(kScaleListSql);
    qryConf.SetUpdateTable("TBL_CONF", {"CONF_ID"});
    qryTmpLog.SetSql(std::string(core::sql::kTmpLog));
    qryTmpLogSCV.SetSql(std::string(core::sql::kTmpLogSCV));

    auto *main = new QVBoxLayout(panMain);
    auto *top = new QHBoxLayout;
    main->addLayout(top, 1);
    auto *left = new QVBoxLayout;
    top->addLayout(left, 1);
    // Only the tick is edited; no row is added or deleted here.
    model_ = std::make_unique<TScaleGridModel>(qryConf, QSet<QString>{QStringLiteral("LOAD")});
    grConfView = new grid::GridView(panMain);
    grConfView->setObjectName(QStringLiteral("grConfView"));
    grConfView->setAccessibleName(QStringLiteral("grConfView"));
    grConfView->SetModel(model_.get());
    left->addWidget(grConfView, 1);
    auto *actions = new QHBoxLayout;
    btnLoad = AddNamedButton(panMain, actions, "btnLoad", "Загрузить весы");
    btnTotal = AddNamedButton(panMain, actions, "btnTotal", "Считать итоги");
    btnRefresh = AddNamedButton(panMain, actions, "btnRefresh", "Обновить");
    btnUpLoad = AddNamedButton(panMain, actions, "btnUpLoad", "Восстановить базу");
    left->addLayout(actions);
    pbProc = new QProgressBar(panMain);
    pbProc->setObjectName(QStringLiteral("pbProc"));
    pbTotal = new QProgressBar(panMain);
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    // pbProc and pbTotal start hidden; RunAction hands both to the TWindowProgress of each run.
    for (QProgressBar *bar : {pbProc, pbTotal}) {
        bar->hide();
        left->addWidget(bar);
    }
    imgScale = MakeScalePicture(panMain);
    left->addWidget(imgScale);

    auto *card = new QGroupBox(QStringLiteral("Работа с картой памяти:"), panMain);
    card->setObjectName(QStringLiteral("gbSD"));
    auto *cardLayout = new QVBoxLayout(card);
    btnTotalSD = AddNamedButton(card, cardLayout, "btnTotalSD", "Считать итоги с карты");
    btnLoadSD = AddNamedButton(card, cardLayout, "btnLoadSD", "Записать базу на карту");
    btnRestoreSD = AddNamedButton(card, cardLayout, "btnRestoreSD", "Восстановить базу с карты");
    btnTotalSD->setToolTip(QStringLiteral("Считывание"));
    btnLoadSD->setToolTip(QStringLiteral("Запись"));
    btnRestoreSD->setToolTip(QStringLiteral("Восстановление"));
    auto *keyLabel = new QLabel(QStringLiteral("Клавиатура:"), card);
    keyLabel->setObjectName(QStringLiteral("lblKeyboard"));
    lcbKeyboard = MakeNumberedList(card, "lcbKeyboard");
    keyLabel->setBuddy(lcbKeyboard);
    auto *cardLabel = new QLabel(QStringLiteral("Съемный диск:"), card);
    cardLabel->setObjectName(QStringLiteral("lblSD"));
    cbSD = MakeCardCombo(card);
    cardLabel->setBuddy(cbSD);
    for (QWidget *w : std::initializer_list<QWidget *>{keyLabel, lcbKeyboard, cardLabel, cbSD})
        cardLayout->addWidget(w);
    // The outcome line carries no accessible name of its own: a screen reader reads its text.
    panInfo = new QLabel(card);
    panInfo->setObjectName(QStringLiteral("panInfo"));
    panInfo->setWordWrap(true);
    cardLayout->addWidget(panInfo);
    cardLayout->addStretch(1);
    top->addWidget(card);

    pbDelete = new QProgressBar(panMain);
    pbDelete->setObjectName(QStringLiteral("pbDelete"));
    pbDelete->hide();
    main->addWidget(pbDelete);
    LogFrame = new TLogFrame(panMain);
    main->addWidget(LogFrame, 1);

    auto *buttons = new QHBoxLayout(panButton);
    btnDelete = AddNamedButton(panButton, buttons, "btnDelete", "Удалить");
    btnSaveToLog = AddNamedButton(panButton, buttons, "btnSaveToLog", "Записать в журнал");
    btnLog = AddNamedButton(panButton, buttons, "btnLog", "Открыть журнал");
    btnLog->setEnabled(bool(ShowFunctions().ShowLogForm)); // the log window of the exchange windows
    // The export menu maps to the three export handlers, which pass format 0, 1 or 2 to ExportLog.
    btnExport = MakeExportButton(
        panButton, {[this] { miExcelClick(); }, [this] { miTextClick(); }, [this] { miCSVClick(); }});
    buttons->addWidget(btnExport);
    buttons->addStretch(1);
    btnExit = AddNamedButton(panButton, buttons, "btnExit", "Выход");

    connect(btnLoad, &QPushButton::clicked, this, &TUpLoadForm::btnLoadClick);
    connect(btnTotal, &QPushButton::clicked, this, &TUpLoadForm::btnTotalClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TUpLoadForm::btnRefreshClick);
    connect(btnUpLoad, &QPushButton::clicked, this, &TUpLoadForm::btnUpLoadClick);
    connect(btnTotalSD, &QPushButton::clicked, this, &TUpLoadForm::btnTotalSDClick);
    connect(btnLoadSD, &QPushButton::clicked, this, &TUpLoadForm::btnLoadSDClick);
    connect(btnRestoreSD, &QPushButton::clicked, this, &TUpLoadForm::btnRestoreSDClick);
    connect(btnSaveToLog, &QPushButton::clicked, this, &TUpLoadForm::btnSaveToLogClick);
    connect(btnDelete, &QPushButton::clicked, this, &TUpLoadForm::btnDeleteClick);
    connect(btnLog, &QPushButton::clicked, this, &TUpLoadForm::btnLogClick);
    // Выход goes through done, so it gets the same acting_ guard and unsaved-totals question as
    // any other close through done.
    connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
    // Single-shot after 100 ms; ShowUpLoadForm starts it just before the modal loop, so the first
    // poll runs inside the loop instead of before the window shows.
    Timer.setInterval(100);
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, &TUpLoadForm::TimerTimer);
    resize(900, 650);
    FormCreate();

    // The grid's captions in the language shown.
    SetScaleColumns(*model_, siLangRT, kConfColumns);
    // The grid accepts edits, but the model made above lets only LOAD change; LOAD shows as a
    // check box and the TITLE footer counts the rows.
    grConfView->SetReadOnly(false);
    grConfView->SetColumnCheckBox(model_->ColumnOfField(QStringLiteral("LOAD")));
    grConfView->SetFooterCount(model_->ColumnOfField(QStringLiteral("TITLE")));
}

// The views are child widgets and are destroyed by the base class, after model_ and the data sets
// have gone; detaching the models here keeps the views from reaching destroyed objects.
TUpLoadForm::~TUpLoadForm() {
    grConfView->SetModel(nullptr);
    LogFrame->grLog->SetModel(nullptr);
    LogFrame->grLogCSVView->SetModel(nullptr);
}

// Shows a failing status with this window's texts; every caller treats true as success and stops
// on false.
bool TUpLoadForm::Report(const db::Status &status) const {
    return ShowFailure(status, siLangRT);
}

// The chosen key is read before the refill and looked up again after it, so a layout that no
// longer exists leaves no selection (findData gives -1). The list is refilled even when the query
// failed, and the failure is then reported.
bool TUpLoadForm::ReopenKeys() {
    QList<grid::LookupItem> layouts;
    const db::Status s = KeyboardLayoutChoices(UserDb(), layouts, false);
    const QVariant chosen = lcbKeyboard->currentData();
    QList<std::pair<qlonglong, QString>> rows;
    for (const grid::LookupItem &item : layouts)
        rows.append({item.key.toLongLong(), item.text});
    FillNumberedList(lcbKeyboard, rows);
    lcbKeyboard->setCurrentIndex(chosen.isValid() ? lcbKeyboard->findData(chosen) : -1);
    return Report(s);
}

bool TUpLoadForm::ReopenConf() {
    return Report(qryConf.Requery("CONF_ID"));
}

// The delete, save and export buttons follow whether the totals data set is open after the
// requery, so a failed requery disables them.
bool TUpLoadForm::ReopenTotals() {
    const bool ok = Report(qryTmpLog.Requery("LOG_ID"));
    for (QPushButton *b : {btnDelete, btnSaveToLog, btnExport})
        b->setEnabled(qryTmpLog.IsOpen());
    return ok;
}

// A tick still being edited is posted first so that the database query for ticked rows sees it.
// For example, if the operator ticks a row and clicks at once, the row is still in Edit; Post
// writes LOAD, then the ticked rows are read.
bool TUpLoadForm::TickedScales(std::vector<ScaleRow> &rows) {
    if ((qryConf.State() == db::DataSetState::Edit || qryConf.State() == db::DataSetState::Insert) &&
        !Report(qryConf.Post()))
        return false;
    if (!Report(engine::TickedScales(UserDb(), rows)))
        return false;
    if (rows.empty()) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_11")));
        return false;
    }
    return true;
}

// Names the connected database file in quotes and asks IDS_64; only Yes goes on.
bool TUpLoadForm::ConfirmTotalsRead() {
    return siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_63")) + kBreak + QLatin1Char('"') +
                            ProgramPath(SystemSettings.BASEfile) + QLatin1Char('"') + kBreak +
                            siLangRT.Text(QStringLiteral("IDS_64"))) == dialogs::Answer::Yes;
}

// The warning names the database and, through clearedId, where the data will come from; a second
// confirmation follows. Both must be Yes, and a No to the warning skips the second question
// through &&.
bool TUpLoadForm::ConfirmRestore(const char *clearedId) {
    const QString warning = siLangRT.Text(QStringLiteral("IDS_32")) + kBreak + QLatin1Char('"') +
                            ProgramPath(SystemSettings.BASEfile) + QLatin1Char('"') + kBreak +
                            siLangRT.Text(QString::fromLatin1(clearedId)) + kBreak +
                            siLangRT.Text(QStringLiteral("IDS_34"));
    return siLangRT.Warning(warning) == dialogs::Answer::Yes &&
           siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_35"))) == dialogs::Answer::Yes;
}

// With no selection currentData is invalid and toInt gives 0, so the error box shows and RunAction
// stops on the non-positive result.
int TUpLoadForm::ChosenLayout() {
    const int layout = lcbKeyboard->currentData().toInt();
    if (layout <= 0)
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_26")));
    return layout;
}

namespace {

// The engine for one action, or none after the box that another exchange runs.
TDornExchange *FreeEngine(core::Progress &progress) {
    TDornExchange &engine = ExchangeEngine();
    // A busy engine shows its box through this run's progress and the caller ends the action;
    // nothing is queued.
    if (engine.Busy()) {
        progress.ErrorBox(DataModuleTexts().Text("strEXCHANGE_BUSY"));
        return nullptr;
    }
    return &engine;
}

// Joins a text ending in an opening quote (IDS_19, IDS_42, IDS_44, IDS_73, IDS_75,
// strRESET_FAILED), the scale title and a closing quote; for example, IDS_44 and the title "Весы
// 1" end with "из весов \"Весы 1\"".
QString Named(const lang::Translator &texts, const char *id, const std::string &title) {
    return texts.Text(QString::fromLatin1(id)) + QString::fromStdString(title) + QLatin1Char('"');
}

} // namespace

void TUpLoadForm::RunAction(const ActionSteps &steps) {
    using On = ActionSteps::On;
    // A false guard means another action is running, and this click does nothing.
    const TWindowAction action(acting_);
    if (!action)
        return;
    // The scale kinds need ticked rows; the card kinds need a chosen card, and kCardAndLayout also
    // needs a positive layout from ChosenLayout.
    const bool scales = steps.on == On::kScales || steps.on == On::kOneScale;
    std::vector<ScaleRow> rows;
    int layout = 0;
    if (scales) {
        if (!TickedScales(rows))
            return;
        // For example, three ticked rows with kOneScale give the IDS_31 box and nothing runs; the
        // ticks stay.
        if (steps.on == On::kOneScale && rows.size() > 1) {
            siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_31")));
            return;
        }
    } else {
        if (!ChosenCard(*cbSD, siLangRT, "IDS_25"))
            return;
        if (steps.on == On::kCardAndLayout && (layout = ChosenLayout()) <= 0)
            return;
    }
    const db::DateTime stamp = db::DateTime::Now(); // one stamp for every scale of this run
    if (!steps.confirm())
        return; // the ticks stay
    // Only the card outcome is written to panInfo, so only the card actions clear it; scale
    // outcomes go to boxes.
    if (!scales)
        panInfo->clear();
    TWindowProgress progress(pbProc, pbTotal, &siLangRT);
    TDornExchange *engine = nullptr;
    // The engine is requested only after the question, and the run ends on a busy engine before
    // the unsaved totals are touched.
    if (scales && !(engine = FreeEngine(progress)))
        return;
    // Totals still in the table are asked for before they go; Cancel reads nothing.
    if (steps.unsavedTotalsFirst && !unsaved_.Empty("IDS_65")) {
        // After Cancel the table is requeried so that the window shows the totals as they stand.
        ReopenTotals();
        return;
    }
    // Scale actions get an empty card; card actions get a null engine and no rows, so each work
    // lambda uses only its own fields.
    const std::string card = scales ? std::string() : cbSD->currentText().toStdString();
    ActionWork work{progress, engine, rows, stamp, layout, card};
    const bool ok = steps.work(work);
    progress.Stop();
    // After a scale action the ticks are cleared in the database whether it succeeded or failed,
    // and the list is requeried so the grid shows the new dates without ticks.
    if (scales) {
        Report(ClearTicks(UserDb()));
        ReopenConf();
        if (ok)
            siLangRT.Information(siLangRT.Text(QString::fromLatin1(steps.okId)));
        else
            siLangRT.Error(siLangRT.Text(QString::fromLatin1(steps.failedId)));
    } else {
        ShowOutcome(panInfo, siLangRT, ok, steps.okId, steps.failedId);
    }
    // afterwards runs last, after the outcome; the two restores reread the layouts and the card's
    // totals read requeries the totals.
    if (steps.afterwards)
        steps.afterwards();
}

void TUpLoadForm::btnLoadClick() {
    RunAction(
        {ActionSteps::On::kScales,
         [this] { return siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_12"))) == dialogs::Answer::Yes; },
         false,
         [this](ActionWork &w) {
             // The catalogue files are built once for every scale of the run; the keyboard file is
             // built again for each scale from its keyNum before that scale's exchange.
             if (!BuildCatalogueOnly(w.progress)) {
                 siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_21")));
                 return false;
             }
             // One scale after another; the first that fails ends the run. The scales loaded
             // before it keep their new date, the ones after it are not loaded.
             for (const ScaleRow &row : w.rows) {
                 if (!BuildKeyboardOnly(w.progress, row.keyNum) ||
                     !w.engine->StartScaleExchange(w.progress, row.typeId, row.address, kModeSend,
                                                   ExchangeWindow())) {
                     siLangRT.Error(Named(siLangRT, "IDS_19", row.title) + QLatin1Char('!'));
                     return false;
                 }
                 // A failing date write also ends the run, after that scale itself has been
                 // loaded.
                 if (!Report(core::cmdSetConfLoadDate(UserDb(), row.confId, w.stamp)))
                     return false;
             }
             return true;
         },
         "IDS_23", "IDS_24", nullptr});
}

void TUpLoadForm::btnTotalClick() {
    // unsavedTotalsFirst is true, so the table is emptied only after the unsaved-totals question
    // (IDS_65). Unlike loading, a failing scale does not stop the loop; failed collects every
    // failure, and any one of them gives IDS_80.
    RunAction({ActionSteps::On::kScales, [this] { return ConfirmTotalsRead(); }, true,
               [this](ActionWork &w) {
                   bool failed = false;
                   for (const ScaleRow &row : w.rows) {
                       // The totals are taken in, with the scale's title, before the scale is asked to
                       // forget them.
                       const std::string title = row.title;
                       // The receiver captures title by reference and is reset to nullptr before
                       // title goes out of scope at the end of the iteration.
                       w.engine->SetTotalsReceiver([&title](core::Progress &shown) {
                           return MakeReader(shown)->ImportSummaryFile(title);
                       });
                       const bool read = w.engine->StartScaleExchange(w.progress, row.typeId, row.address,
                                                                      kModeTotals, ExchangeWindow());
                       w.engine->SetTotalsReceiver(nullptr);
                       const ExchangeFailure why = w.engine->LastFailure();
                       // The date tells when the scale's totals were last taken in: also when its reset
                       // failed.
                       if (read || why == ExchangeFailure::kTotalsReset)
                           failed |= !Report(core::cmdSetConfTotalDate(UserDb(), row.confId, w.stamp));
                       if (!read) {
                           const char *id = why == ExchangeFailure::kTotalsImport  ? "IDS_73"
                                            : why == ExchangeFailure::kTotalsReset ? "strRESET_FAILED"
                                                                                   : "IDS_75";
                           siLangRT.Error(Named(siLangRT, id, row.title));
                           failed = true;
                       }
                   }
                   // The totals are requeried even after failures, so the rows imported from the
                   // scales that succeeded are shown.
                   ReopenTotals();
                   return !failed;
               },
               "IDS_79", "IDS_80", nullptr});
}

void TUpLoadForm::btnUpLoadClick() {
    RunAction({ActionSteps::On::kOneScale, [this] { return ConfirmRestore("IDS_33"); }, false,
               [this](ActionWork &w) {
                   // front() relies on kOneScale: RunAction runs this work only with exactly one
                   // ticked row.
                   const ScaleRow &row = w.rows.front();
                   if (!w.engine->StartScaleExchange(w.progress, row.typeId, row.address, kModeGet,
                                                     ExchangeWindow())) {
                       // Nothing came: the user database is untouched.
                       siLangRT.Error(Named(siLangRT, "IDS_44", row.title));
                       return false;
                   }
                   if (!MakeReader(w.progress)->ImportScaleFiles(row.keyNum)) {
                       // The import checks every file before it touches the catalogue and runs in one
                       // transaction.
                       siLangRT.Error(Named(siLangRT, "IDS_42", row.title));
                       return false;
                   }
                   // The restore date is written only after both the exchange and the import
                   // succeeded.
                   return Report(core::cmdSetConfUpLoadDate(UserDb(), row.confId, w.stamp));
               },
               "IDS_47", "IDS_48", [this] { ReopenKeys(); }});
}

void TUpLoadForm::btnRefreshClick() {
    const TWindowAction action(acting_);
    if (!action)
        return;
    // Unlike the actions, a pending tick is dropped here instead of posted.
    if (qryConf.State() == db::DataSetState::Edit || qryConf.State() == db::DataSetState::Insert)
        qryConf.Cancel(); // the ticks go anyway
    if (!Report(ClearTicks(UserDb())))
        return;
    // A failed poll is reported, but the list is still requeried so that the statuses it did write
    // are shown.
    Report(PollScalesShown(*pbTotal, *imgScale, siLangRT, true));
    ReopenConf();
}

void TUpLoadForm::btnLoadSDClick() {
    RunAction(
        {ActionSteps::On::kCardAndLayout,
         [this] { return siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_27"))) == dialogs::Answer::Yes; },
         false,
         [](ActionWork &w) {
             // The reader builds the catalogue files on demand through the builder, for the
             // keyboard number it passes; progress is captured by reference and belongs to
             // RunAction, which outlives this lambda and its reader.
             auto reader = MakeReader(w.progress);
             TWindowProgress &progress = w.progress;
             reader->SetBuilder([&progress](int keys) { return BuildCatalogueFiles(progress, keys); });
             return reader->WriteMemoryCard(w.card, w.layout);
         },
         "IDS_28", "IDS_29", nullptr});
}

void TUpLoadForm::btnRestoreSDClick() {
    RunAction({ActionSteps::On::kCardAndLayout, [this] { return ConfirmRestore("IDS_53"); }, false,
               [](ActionWork &w) { return MakeReader(w.progress)->RestoreFromCard(w.card, w.layout); },
               "IDS_56", "IDS_57", [this] { ReopenKeys(); }});
}

void TUpLoadForm::btnTotalSDClick() {
    // This work does not requery the totals itself, so afterwards does it; btnTotalClick requeries
    // inside its work instead.
    RunAction({ActionSteps::On::kCard, [this] { return ConfirmTotalsRead(); }, true,
               [](ActionWork &w) { return MakeReader(w.progress)->ReadTotalsFromCard(w.card); }, "IDS_84",
               "IDS_85", [this] { ReopenTotals(); }});
}

void TUpLoadForm::btnSaveToLogClick() {
    const TWindowAction action(acting_);
    // Saving uses the same guard as the actions; the helper is given the empty-table, confirmation
    // and saved texts.
    if (action)
        unsaved_.SaveOnCommand(qryTmpLog, "IDS_3", "IDS_35", "IDS_61");
}

void TUpLoadForm::btnDeleteClick() {
    const TWindowAction action(acting_);
    if (!action)
        return;
    // The four texts are the empty-table, one-row, several-rows and progress texts; rows are
    // deleted through cmdDeleteTmpLog one id at a time.
    DeleteLogRows(*LogFrame, qryTmpLog, pbDelete, siLangRT, {"IDS_3", "IDS_7", "IDS_4", "IDS_5"},
                  [](qint64 id) { return core::cmdDeleteTmpLog(UserDb(), id); });
}

void TUpLoadForm::btnLogClick() {
    // The handler may be empty, and in that case the constructor has already disabled the button.
    if (const auto &show = ShowFunctions().ShowLogForm)
        show();
}

void TUpLoadForm::miExcelClick() {
    // The three export handlers differ only in the format index, and all of them name the export
    // with IDS_86.
    ExportLog(*LogFrame, 0, siLangRT.Text(QStringLiteral("IDS_86")));
}
void TUpLoadForm::miTextClick() {
    ExportLog(*LogFrame, 1, siLangRT.Text(QStringLiteral("IDS_86")));
}
void TUpLoadForm::miCSVClick() {
    ExportLog(*LogFrame, 2, siLangRT.Text(QStringLiteral("IDS_86")));
}

void TUpLoadForm::TimerTimer() {
    if (!isVisible())
        return;
    // Stops the timer and takes the same path as the Обновить button, guard included.
    Timer.stop();
    btnRefreshClick();
}

bool TUpLoadForm::FormCloseQuery() {
    return unsaved_.MayLeave();
}

// Closing through done is refused while an action runs; otherwise the unsaved totals are asked
// about, and only then does the base close the dialog.
void TUpLoadForm::done(int result) {
    if (acting_)
        return; // the running action ends first (its exchange, its import, its boxes)
    if (FormCloseQuery())
        TSimpleForm::done(result);
}

int ShowUpLoadForm() {
    TUpLoadForm form;
    // No scale is ticked or counted as answering until the first poll.
    if (!form.Report(ClearTicks(UserDb())) || !form.Report(core::cmdClearStatus(UserDb())))
        return 0;
    form.ReopenKeys();
    if (!form.ReopenConf())
        return 0;
    // Totals left by an earlier window are offered for saving before they go; after Cancel the window
    // shows them as they are.
    form.Unsaved().Empty("strUNSAVED_LEFT");
    form.ReopenTotals();
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("BALANCE"));
    // The timer starts just before the modal loop, so the first poll happens inside it.
    form.Timer.start();
    const int result = TSimpleForm::RunModal(form);
    form.Timer.stop();
    // An edit left open after the loop, such as a tick that was never posted, is dropped instead
    // of written.
    if (form.qryConf.State() == db::DataSetState::Edit || form.qryConf.State() == db::DataSetState::Insert)
        form.qryConf.Cancel();
    form.qryConf.Close();
    form.qryTmpLog.Close();
    return result;
}
