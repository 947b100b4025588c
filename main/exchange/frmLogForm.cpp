/*
 * Implements the log window over TBL_LOG. qryLog feeds the banded grid, and qryLogSCV joins each
 * log row with its product's fields for the export view. ShowLogForm opens the rows, binds both
 * data sets to the frame and sets both date edits to today before running the window. Deletions go
 * straight to the database as bound statements, and Reopen follows them to refresh the grid and
 * the row buttons. The period filter only narrows what the grid shows; it never changes the
 * database.
 */
#include "frmLogForm.h"
#include "unitExchangeRegistration.h"

#include "core/unitSharedQueries.h"
#include "db/statement.h"
#include "exchangeshared/unitExchangeWindows.h"
#include "lang/qtlanguage.h"
#include "startup/dmMainData.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
db::Connection &UserDb() {
    return TMainData::Instance()->BaseConnect;
}
// Newest first, then by product number, then by LOG_ID, so rows with the same time stamp keep one
// fixed order from one requery to the next.
constexpr const char *kLogSql = "SELECT * FROM TBL_LOG ORDER BY CREATE_DATE DESC, PLU_NUM, LOG_ID";
// The LEFT JOIN keeps log rows whose product is no longer in TBL_PLU, with the product fields
// null. 1C_CODE is quoted because an identifier starting with a digit must be quoted in SQL.
constexpr const char *kLogScvSql = R"(SELECT L.*, P.LABEL_FMT, P.BAR_FMT, P.PLU_STAT, P.BAR_PR, P.PLU_PRICE,
 P.PACK_WEIG, P.MAIN_GROUP, P.DAT_SALE, P.SERT_CODE, P.CODE_NUM, P."1C_CODE", P.UPTIMEDAY, P.UPTIMEHOUR,
 P.UPTIMEMIN, P.UPTIME, P.PLU_NAME_WATCH, P.PLU_CONT_WATCH, P.ADVERT_WATCH
FROM TBL_LOG L LEFT JOIN TBL_PLU P ON P.PLU_NUM = L.PLU_NUM
ORDER BY L.CREATE_DATE DESC, L.PLU_NUM, L.LOG_ID)";
// Zero-padded year-to-second text, whose lexical order matches time order.
std::string Iso(const QDateTime &t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}
} // namespace

db::Status cmdDeleteLogOne(db::Connection &conn, qint64 logId) {
    return conn.Exec("DELETE FROM TBL_LOG WHERE LOG_ID = :log_id", {{"log_id", db::Value(int64_t(logId))}});
}

// Both ends are inclusive. Callers pass the first day at 00:00:00 and the last day at 23:59:59, so
// whole days are removed.
db::Status cmdDeleteLogPeriod(db::Connection &conn, const QDateTime &date1, const QDateTime &date2) {
    return conn.Exec("DELETE FROM TBL_LOG WHERE CREATE_DATE >= :date1 AND CREATE_DATE <= :date2",
                     {{"date1", db::Value(Iso(date1))}, {"date2", db::Value(Iso(date2))}});
}

TLogForm::TLogForm(QWidget *parent)
    : TSimpleForm(QStringLiteral("TLogForm"), parent), qryLog(UserDb()), qryLogSCV(UserDb()) {
    setWindowTitle(QStringLiteral("Журнал"));
    siLangRT.Add({{"IDS_0", "Внимание! ВЕСЬ журнал будет очищен!"},
                  {"IDS_1", "Продолжить удаление?"},
                  {"IDS_2", "Вы уверены?"},
                  {"IDS_4", "Журнал очищен!"},
                  {"IDS_5", "Таблица пуста!"},
                  {"IDS_6", "Записи в период с "},
                  {"IDS_7", " 00:00:00 -"},
                  {"IDS_8", " 23:59:59 "},
                  {"IDS_9", "будут удаленны!"},
                  {"IDS_14", " 00:00:00"},
                  {"IDS_15", " 23:59:59"},
                  {"IDS_17", "Вы действительно хотите удалить выбранные записи?"},
                  {"IDS_18", "Удаление..."},
                  {"IDS_20", "Вы действительно хотите удалить выбранную запись?"},
                  {"IDS_24", "Журнал"}});
    qryLog.SetSql(kLogSql);
    qryLogSCV.SetSql(kLogScvSql);
    auto *main = new QVBoxLayout(panMain);
    LogFrame = new TLogFrame(panMain);
    main->addWidget(LogFrame, 1);
    auto *filter = new QGroupBox(QStringLiteral("Фильтр"), panMain);
    filter->setObjectName(QStringLiteral("gbFilter"));
    auto *row = new QHBoxLayout(filter);
    auto *labPeriod = new QLabel(QStringLiteral("Период:"), filter);
    labPeriod->setObjectName(QStringLiteral("labPeriod"));
    row->addWidget(labPeriod);
    auto *labFrom = new QLabel(QStringLiteral("С:"), filter);
    labFrom->setObjectName(QStringLiteral("labFrom"));
    row->addWidget(labFrom);
    deFrom = new QDateEdit(filter);
    deFrom->setObjectName(QStringLiteral("deFrom"));
    deFrom->setAccessibleName(QStringLiteral("deFrom"));
    deFrom->setCalendarPopup(true);
    deFrom->setDisplayFormat(lang::DateFormat());
    row->addWidget(deFrom);
    auto *labTo = new QLabel(QStringLiteral("По:"), filter);
    labTo->setObjectName(QStringLiteral("labTo"));
    row->addWidget(labTo);
    deTo = new QDateEdit(filter);
    deTo->setObjectName(QStringLiteral("deTo"));
    deTo->setAccessibleName(QStringLiteral("deTo"));
    deTo->setCalendarPopup(true);
    deTo->setDisplayFormat(lang::DateFormat());
    row->addWidget(deTo);
    btnClearFilter = new QPushButton(QStringLiteral("Применить фильтр"), filter);
    btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    btnClearAllFilter = new QPushButton(QStringLiteral("Отменить фильтр"), filter);
    btnClearAllFilter->setObjectName(QStringLiteral("btnClearAllFilter"));
    row->addWidget(btnClearFilter);
    row->addWidget(btnClearAllFilter);
    main->addWidget(filter);
    pbDelete = new QProgressBar(panMain);
    pbDelete->setObjectName(QStringLiteral("pbDelete"));
    pbDelete->hide();
    main->addWidget(pbDelete);

    auto *buttons = new QHBoxLayout(panButton);
    btnClear = new QPushButton(QStringLiteral("Очистить"), panButton);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnDelete = new QPushButton(QStringLiteral("Удалить"), panButton);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnExport = MakeExportButton(
        panButton, {[this] { miExcelClick(); }, [this] { miTextClick(); }, [this] { miCSVClick(); }});
    btnClearAll = new QPushButton(QStringLiteral("Очистить все"), panButton);
    btnClearAll->setObjectName(QStringLiteral("btnClearAll"));
    btnExit = new QPushButton(QStringLiteral("Выход"), panButton);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QPushButton *b : {btnClear, btnDelete, btnExport, btnClearAll})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit);

    connect(btnClearAll, &QPushButton::clicked, this, &TLogForm::btnClearAllClick);
    connect(btnClear, &QPushButton::clicked, this, &TLogForm::btnClearClick);
    connect(btnClearFilter, &QPushButton::clicked, this, &TLogForm::btnClearFilterClick);
    connect(btnClearAllFilter, &QPushButton::clicked, this, &TLogForm::btnClearAllFilterClick);
    connect(btnDelete, &QPushButton::clicked, this, &TLogForm::btnDeleteClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
    FormCreate();
}

// qryLog and qryLogSCV are members and are destroyed before the frame, a child widget that goes
// with the base class. The views are detached first so they no longer read from data sets that are
// gone.
TLogForm::~TLogForm() {
    LogFrame->grLog->SetModel(nullptr);
    LogFrame->grLogCSVView->SetModel(nullptr);
}

// Passes LOG_ID as the key column to Requery. The buttons follow whether qryLog is open, not
// whether this requery succeeded.
bool TLogForm::Reopen() {
    const bool ok = ShowFailure(qryLog.Requery("LOG_ID"), siLangRT);
    for (QPushButton *b : {btnClear, btnDelete, btnExport, btnClearAll})
        b->setEnabled(qryLog.IsOpen());
    return ok;
}

// An empty or unset date edit counts as today.
QDate TLogForm::From() const {
    // The edit's minimum date is taken as the unset marker, so a user who picks the minimum date
    // itself also gets today.
    const QDate d = deFrom->date();
    return d.isValid() && d != deFrom->minimumDate() ? d : QDate::currentDate();
}
QDate TLogForm::To() const {
    const QDate d = deTo->date();
    return d.isValid() && d != deTo->minimumDate() ? d : QDate::currentDate();
}

void TLogForm::btnClearAllClick() {
    // Line break placed between the message parts of the confirm boxes.
    const QString br = QStringLiteral("\n\r");
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_0")) + br +
                         siLangRT.Text(QStringLiteral("IDS_1"))) != dialogs::Answer::Yes)
        return;
    // A second confirmation, because the whole log is deleted with no period limit. If the delete
    // fails, ShowFailure shows the error and the grid is left as it was.
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_2"))) != dialogs::Answer::Yes)
        return;
    if (!ShowFailure(core::cmdDeleteLog(UserDb()), siLangRT))
        return;
    Reopen();
    siLangRT.Information(siLangRT.Text(QStringLiteral("IDS_4")));
}

void TLogForm::btnClearClick() {
    // Tests the rows loaded now, not the chosen period, so a period with no rows still reaches the
    // question.
    if (qryLog.RecordCount() == 0) {
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_5")));
        return;
    }
    const QDate from = From(), to = To();
    const QString br = QStringLiteral("\n\r");
    const QString text = siLangRT.Text(QStringLiteral("IDS_6")) + lang::DateText(from) +
                         siLangRT.Text(QStringLiteral("IDS_7")) + lang::DateText(to) +
                         siLangRT.Text(QStringLiteral("IDS_8")) + br +
                         siLangRT.Text(QStringLiteral("IDS_9")) + br + siLangRT.Text(QStringLiteral("IDS_2"));
    // For a single day, the range runs from that day at 00:00:00 to the next day at 00:00:00 minus
    // one second, which is 23:59:59. If the user answers No, the condition is false and Reopen
    // still runs.
    if (siLangRT.Confirm(text) == dialogs::Answer::Yes &&
        !ShowFailure(cmdDeleteLogPeriod(UserDb(), QDateTime(from, QTime(0, 0)),
                                        QDateTime(to.addDays(1), QTime(0, 0)).addSecs(-1)),
                     siLangRT))
        return; // nothing was deleted
    Reopen();
}

void TLogForm::btnClearFilterClick() {
    const QDate from = From(), to = To();
    // The conditions act on the grid's CREATE_DATE column only, with the same day bounds as the
    // period delete. The captions pair each date with its time text.
    const int column = LogFrame->Model()->ColumnOfField(QStringLiteral("CREATE_DATE"));
    LogFrame->grLog->ClearConditions();
    LogFrame->grLog->AddCondition({column, grid::Op::GreaterEqual, QDateTime(from, QTime(0, 0)),
                                   lang::DateText(from) + siLangRT.Text(QStringLiteral("IDS_14"))});
    LogFrame->grLog->AddCondition({column, grid::Op::LessEqual,
                                   QDateTime(to.addDays(1), QTime(0, 0)).addSecs(-1),
                                   lang::DateText(to) + siLangRT.Text(QStringLiteral("IDS_15"))});
    LogFrame->grLog->SetFilterActive(true);
}

void TLogForm::btnClearAllFilterClick() {
    LogFrame->grLog->ClearConditions();
}

void TLogForm::btnDeleteClick() {
    // The text ids follow the order the totals window uses: empty table, question for one row,
    // question for several rows, deleting caption. Each chosen row is deleted by its LOG_ID.
    DeleteLogRows(*LogFrame, qryLog, pbDelete, siLangRT, {"IDS_5", "IDS_20", "IDS_17", "IDS_18"},
                  [](qint64 id) { return cmdDeleteLogOne(UserDb(), id); });
}

// The three exports share the title IDS_24 and differ only in the mode number passed.
void TLogForm::miExcelClick() {
    ExportLog(*LogFrame, 0, siLangRT.Text(QStringLiteral("IDS_24")));
}
void TLogForm::miTextClick() {
    ExportLog(*LogFrame, 1, siLangRT.Text(QStringLiteral("IDS_24")));
}
void TLogForm::miCSVClick() {
    ExportLog(*LogFrame, 2, siLangRT.Text(QStringLiteral("IDS_24")));
}

// The rows are opened before Bind hands both data sets to the frame, with BALANCE as the row-count
// column. In mode 2000, the scale band is hidden.
void ShowLogForm() {
    TLogForm form;
    form.Reopen();
    form.LogFrame->Bind(form.qryLog, form.qryLogSCV, QStringLiteral("BALANCE"));
    if (WorkMode == 2000)
        form.LogFrame->HideScaleBand();
    // Both edits start at today, so the filter and the period delete default to the current day.
    form.deFrom->setDate(QDate::currentDate());
    form.deTo->setDate(QDate::currentDate());
    TSimpleForm::RunModal(form);
    form.qryLog.Close();
}
