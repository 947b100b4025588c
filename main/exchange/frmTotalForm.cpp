/*
 * Implements the totals window over TMP_LOG. Totals come in either through a COM exchange, whose
 * totals receiver imports the scale's summary file, or from a card's totals file. The window lets
 * the user save the rows to the log, delete them or export them. EmptyUnsavedTotals runs before
 * each read and when the window opens, so each read starts from an empty table. unsaved_ decides
 * whether the window may close. Reads and saves hold an Action, and done refuses to close while
 * one runs.
 */
#include "frmTotalForm.h"
#include "unitExchangeRegistration.h"

#include "base/unitAppPath.h"
#include "core/unitSharedQueries.h"
#include "exchangeshared/unitExchangeUi.h"
#include "exchangeshared/unitExchangeWindows.h"
#include "startup/dmMainData.h"

using namespace engine;
using namespace exchangeshared;

namespace {
db::Connection &UserDb() {
    return TMainData::Instance()->BaseConnect;
}
} // namespace

TTotalForm::TTotalForm(QWidget *parent)
    : TExchangeForm(QStringLiteral("TTotalForm"),
                    {QStringLiteral("Получение итогов"), QStringLiteral("gbTotal"),
                     QStringLiteral("Получить итоги через COM порт"), QStringLiteral("btnTotalCOM"),
                     QStringLiteral("Считать итоги с карты памяти"), QStringLiteral("btnTotalSD")},
                    parent),
      qryTmpLog(UserDb()), qryTmpLogSCV(UserDb()),
      unsaved_(UserDb(), siLangRT, "IDS_25", [this] { Reopen(); }) {
    siLangRT.Add({{"IDS_0", "Таблица пуста!"},
                  {"IDS_1", "Вы действительно хотите удалить выбранные записи?"},
                  {"IDS_2", "Удаление..."},
                  {"IDS_4", "Вы действительно хотите удалить выбранную запись?"},
                  {"IDS_9", "Вы уверены?"},
                  {"IDS_10", "Данные записаны в журнал."},
                  {"IDS_11", "COM порт не выбран!"},
                  {"IDS_12", "К Pondera подключена база данных:"},
                  {"IDS_13", "продолжить выгрузку итогов?"},
                  {"IDS_14", "Ошибка обработки файла итогов из весов \""},
                  {"IDS_15", "Ошибка получения файла итогов из весов \""},
                  {"IDS_17", "Считывание итогов из весов прошло успешно!"},
                  {"IDS_18", "Считывание итогов из весов прошло с ошибками!"},
                  {"IDS_19", "Диск не выбран!"},
                  {"IDS_22", "Считывание итогов с карты прошло успешно!"},
                  {"IDS_23", "Считывание итогов с карты прошло с ошибками!"},
                  {"IDS_24", " (Шаг 5 из 5)"},
                  {"IDS_25", "Сохранить итоги в журнал?"},
                  {"IDS_26", "Журнал(временный)"},
                  {"strCLEARED_BEFORE_READ", "Внимание! Перед выгрузкой таблица итогов будет очищена!"},
                  {"strUNSAVED_LEFT", "Внимание! В таблице итогов остались итоги, не записанные в журнал."},
                  {"strRESET_FAILED", "Итоги получены, но не очищены в весах \""}});
    // The queries come from the shared SQL texts and are opened only by Reopen.
    qryTmpLog.SetSql(std::string(core::sql::kTmpLog));
    qryTmpLogSCV.SetSql(std::string(core::sql::kTmpLogSCV));

    btnTotalCOM = btnCOM;
    btnTotalSD = btnSD;
    // pbDelete and the frame go below the base's bars. The frame's stretch of 1 gives it all the
    // spare height.
    pbDelete = new QProgressBar(panMain);
    pbDelete->hide();
    layMain->addWidget(pbDelete);
    pbDelete->setObjectName(QStringLiteral("pbDelete"));
    LogFrame = new TLogFrame(panMain);
    layMain->addWidget(LogFrame, 1);
    AddWizardPanel(QStringLiteral("Завершить"));

    btnDelete = new QPushButton(QStringLiteral("Удалить"), panButton);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnSaveToLog = new QPushButton(QStringLiteral("Записать в журнал"), panButton);
    btnSaveToLog->setObjectName(QStringLiteral("btnSaveToLog"));
    btnLog = new QPushButton(QStringLiteral("Открыть журнал"), panButton);
    btnLog->setObjectName(QStringLiteral("btnLog"));
    btnExport = MakeExportButton(
        panButton, {[this] { miExcelClick(); }, [this] { miTextClick(); }, [this] { miCSVClick(); }});
    for (QPushButton *b : {btnDelete, btnSaveToLog, btnLog, btnExport})
        layButtons->addWidget(b);
    AddExitButton();

    connect(btnTotalCOM, &QPushButton::clicked, this, &TTotalForm::btnTotalCOMClick);
    connect(btnTotalSD, &QPushButton::clicked, this, &TTotalForm::btnTotalSDClick);
    connect(btnSaveToLog, &QPushButton::clicked, this, &TTotalForm::btnSaveToLogClick);
    connect(btnDelete, &QPushButton::clicked, this, &TTotalForm::btnDeleteClick);
    connect(btnLog, &QPushButton::clicked, this, &TTotalForm::btnLogClick);
    FormCreate();
}

TTotalForm::~TTotalForm() {
    LogFrame->grLog->SetModel(nullptr);
    LogFrame->grLogCSVView->SetModel(nullptr);
}

// btnLog is left out of the list, so the log can be opened even when the totals table cannot.
bool TTotalForm::Reopen() {
    const bool ok = ShowFailure(qryTmpLog.Requery("LOG_ID"), siLangRT);
    for (QPushButton *b : {btnDelete, btnSaveToLog, btnExport})
        b->setEnabled(qryTmpLog.IsOpen());
    return ok;
}

// The question names the full path of the connected database file, so the user sees where the
// totals will go before the read starts.
bool TTotalForm::ConfirmRead() {
    const QString br = QStringLiteral("\n\r");
    return siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_12")) + br + QLatin1Char('"') +
                            ProgramPath(SystemSettings.BASEfile) + QLatin1Char('"') + br +
                            siLangRT.Text(QStringLiteral("IDS_13"))) == dialogs::Answer::Yes;
}

void TTotalForm::btnTotalCOMClick() {
    const Action action(*this);
    if (!action)
        return;
    const QString port = ChosenPort("IDS_11");
    if (port.isEmpty())
        return;
    if (!ConfirmRead())
        return;
    panCOM->clear();
    // A false result stops the read before any bar is shown. After that, the table holds only the
    // rows this read brings.
    if (!EmptyUnsavedTotals("strCLEARED_BEFORE_READ"))
        return;
    TWindowProgress progress(pbProc, pbTotal, &siLangRT);
    TDornExchange &engine = ExchangeEngine();
    const std::string title = CommonStrings.strSCALE_TITLE.toStdString();
    // The totals are taken in before the scale is asked to forget them, on the exchange's bars.
    if (engine.Busy()) { // another exchange runs: this one does not start
        progress.ErrorBox(DataModuleTexts().Text("strEXCHANGE_BUSY"));
        return;
    }
    // The receiver makes a fresh reader on the progress the exchange hands it and captures title
    // by reference. It is cleared as soon as the exchange returns, so it never outlives this
    // handler's locals.
    engine.SetTotalsReceiver(
        [&title](core::Progress &shown) { return MakeReader(shown)->ImportSummaryFile(title); });
    const bool exchanged = engine.StartScaleExchange(progress, core::ltSerial, port.toStdString(),
                                                     kModeTotals, ExchangeWindow());
    engine.SetTotalsReceiver(nullptr);
    bool failed = false;
    if (!exchanged) {
        const char *id = "IDS_15";
        // The failure kind picks the message: IDS_14 for an import failure, strRESET_FAILED for a
        // reset failure, and IDS_15 for anything else.
        if (engine.LastFailure() == ExchangeFailure::kTotalsImport)
            id = "IDS_14";
        else if (engine.LastFailure() == ExchangeFailure::kTotalsReset)
            id = "strRESET_FAILED"; // the totals came; the scale still holds them as well
        siLangRT.Error(siLangRT.Text(QString::fromLatin1(id)) + CommonStrings.strSCALE_TITLE +
                       QLatin1Char('"'));
        failed = true;
    }
    // The grid is refreshed even after a failure, because the rows may already be in TMP_LOG when
    // only the reset failed.
    Reopen();
    ShowOutcome(panCOM, !failed, "IDS_17", "IDS_18");
}

void TTotalForm::btnTotalSDClick() {
    const Action action(*this);
    if (!action)
        return;
    if (!CardChosen("IDS_19"))
        return;
    if (!ConfirmRead())
        return;
    panSD->clear();
    if (!EmptyUnsavedTotals("strCLEARED_BEFORE_READ"))
        return;
    TWindowProgress progress(pbProc, pbTotal, &siLangRT);
    auto reader = MakeReader(progress);
    // Here the outcome is shown before Reopen, while the COM way refreshes the grid first.
    const bool ok = reader->ReadTotalsFromCard(cbSD->currentText().toStdString());
    ShowOutcome(panSD, ok, "IDS_22", "IDS_23");
    Reopen();
}

void TTotalForm::btnSaveToLogClick() {
    const Action action(*this);
    // Runs under an Action so a save cannot overlap a read. The ids are the texts for an empty
    // table, the confirmation and the success message.
    if (action)
        unsaved_.SaveOnCommand(qryTmpLog, "IDS_0", "IDS_9", "IDS_10");
}

void TTotalForm::btnDeleteClick() {
    // The same deletion pattern as the log window, but rows are removed from TMP_LOG through
    // core::cmdDeleteTmpLog.
    DeleteLogRows(*LogFrame, qryTmpLog, pbDelete, siLangRT, {"IDS_0", "IDS_4", "IDS_1", "IDS_2"},
                  [](qint64 id) { return core::cmdDeleteTmpLog(UserDb(), id); });
}

void TTotalForm::btnLogClick() {
    // The log opens as a nested modal window over this one.
    ShowLogForm();
}

bool TTotalForm::FormCloseQuery() {
    return unsaved_.MayLeave();
}

// Every button that ends the window goes through done: exit, back, next and finish. The checks
// below therefore apply to all of them.
void TTotalForm::done(int result) {
    // Checked before FormCloseQuery, so the unsaved question never comes up while a read is still
    // filling the table.
    if (Acting())
        return; // the window's action ends first (its exchange, its import)
    if (FormCloseQuery())
        TSimpleForm::done(result);
}

void TTotalForm::miExcelClick() {
    ExportLog(*LogFrame, 0, siLangRT.Text(QStringLiteral("IDS_26")));
}
void TTotalForm::miTextClick() {
    ExportLog(*LogFrame, 1, siLangRT.Text(QStringLiteral("IDS_26")));
}
void TTotalForm::miCSVClick() {
    ExportLog(*LogFrame, 2, siLangRT.Text(QStringLiteral("IDS_26")));
}

int ShowTotalForm(bool wizard) {
    TTotalForm form;
    // Rows left by an earlier window (closed with No, or by a crash) are offered for saving before they
    // go; after Cancel the window shows them as they are.
    form.EmptyUnsavedTotals("strUNSAVED_LEFT");
    form.ShowAsStep(wizard, "IDS_24");
    // Here the next button reads the same as the finish button. Hiding finish leaves next, which
    // returns 10, as the wizard's only way forward.
    if (wizard)
        form.btnMasterExit->hide();
    form.Reopen();
    // PLU_NUM is the row-count column here, unlike BALANCE in the log, since the totals grid comes
    // from a single scale.
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    // The result is kept so it can be returned after the table is closed.
    const int result = TSimpleForm::RunModal(form);
    form.qryTmpLog.Close();
    return result;
}
