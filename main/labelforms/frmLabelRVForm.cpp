/*
 * Runs the label library window, a row editor over the label formats with a preview beside the
 * grid. qryLabel's events drive PreviewGuard, so a row move redraws the preview only while the
 * guard is 1. Opening and closing hold the guard at -1, and a row that has just passed its checks
 * holds it at 0. Saves are checked in qryLabelBeforePost and finished in qryLabelAfterPost. Most
 * buttons save the current row, call a labeldata or core routine, then Reload on the same format.
 * ShowLabelRVForm opens the rows, runs the window modally and closes the data set.
 */
#include "frmLabelRVForm.h"

#include "frmLabelDetailForm.h"
#include "frmStdLabelForm.h"

#include "labeldata/unitFormatChecks.h"
#include "labeldata/unitFormatQueries.h"
#include "labeldata/unitLabelFormats.h"

#include "catalogue/unitRowEdit.h"
#include "core/unitDataServices.h"
#include "preview/fraPreviewFrame.h"
#include "preview/unitPreviewHost.h"
#include "startup/dmMainData.h"
#include "startup/unitDataSetUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The base gets the list query, the table, the key field, the grid name and the columns, with
// LABEL_ID zero wide and uncaptioned; the last pattern accepts one to nine digits.
TLabelRVForm::TLabelRVForm(QWidget *parent)
    : TRowEditForm(QStringLiteral("TLabelRVForm"), labeldata::sql::kLabelList, "TBL_LABEL", "LABEL_ID",
                   "grLabel",
                   {{QStringLiteral("LABEL_ID"), QString(), 0, {}},
                    {QStringLiteral("NUM"), QStringLiteral("№ формата"), 60, {}},
                    {QStringLiteral("TITLE"), QStringLiteral("Наименование"), 230, {}},
                    {QStringLiteral("SIZE_ID"), QStringLiteral("Размер"), 90, {}},
                    {QStringLiteral("DEF"), QStringLiteral("По умолчанию"), 80, {}}},
                   QStringLiteral("\\d{1,9}"), parent),
      qryLabel(Rows()), grLabel(RowGrid()) {
    setWindowTitle(QStringLiteral("Библиотека этикеток"));
    resize(980, 520);
    siLangRT.Add({{"IDS_0", "Этикетка была изменена!"},
                  {"IDS_1", "Сохранить изменения перед выходом?"},
                  {"IDS_2", "Вы уверены?"},
                  {"IDS_10", "Этикетка очищена!"},
                  {"IDS_33", "- не указано Описание;"},
                  {"IDS_35", "- не указан Номер;"},
                  {"IDS_36", "Невозможно сохранить Этикетку:"},
                  {"IDS_37", "- не указан Размер;"},
                  {"IDS_39", "Этикетка с таким наименованием уже существуют!"},
                  {"IDS_42", "Этикетка с таким номером уже существуют!"},
                  {"IDS_44", "Этикетку по умолчанию удалить невозможно!"}});

    // IDS_0 and IDS_1 become the question the base form asks on leaving.
    SetLeaveQuestion("IDS_0", "IDS_1");
    // Opening and closing drop the guard to -1, so the scrolls they cause never reach
    // RefreshPreview; OpenRows and Reload raise it to 1 when done.
    qryLabel.events.beforeOpen = [this](db::DataSet &) { PreviewGuard = -1; };
    qryLabel.events.beforeClose = [this](db::DataSet &) { PreviewGuard = -1; };
    qryLabel.events.beforePost = [this](db::DataSet &) { return qryLabelBeforePost(); };
    qryLabel.events.afterPost = [this](db::DataSet &) { qryLabelAfterPost(); };
    qryLabel.events.afterScroll = [this](db::DataSet &) {
        if (PreviewGuard == 1)
            RefreshPreview();
    };
    // A new row starts with DEF 0; the DEF column is read-only, so only btnDefault changes the
    // mark.
    qryLabel.events.onNewRecord = [](db::DataSet &ds) { (void)ds.Set("DEF", db::Value(0)); };

    auto *main = new QVBoxLayout(panMain);
    splPreview = new QSplitter(Qt::Horizontal, panMain);
    auto *left = new QWidget(splPreview);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    grLabel->SetColumnCheckBox(colDEF);
    grLabel->SetColumnReadOnly(colDEF, true);
    grLabel->SetFooterCount(colNUM);
    leftLayout->addWidget(grLabel, 1);
    leftLayout->addWidget(ControlFrame);
    // Add and Delete are this window's own.
    disconnect(ControlFrame->btnAdd, &QPushButton::clicked, ControlFrame, nullptr);
    // A disconnect with ControlFrame as receiver and no method removes every frame slot on that
    // signal, so each button reaches only this window's handler.
    disconnect(ControlFrame->btnDelete, &QPushButton::clicked, ControlFrame, nullptr);
    connect(ControlFrame->btnAdd, &QPushButton::clicked, this, &TLabelRVForm::btnAddClick);
    connect(ControlFrame->btnDelete, &QPushButton::clicked, this, &TLabelRVForm::btnDeleteClick);
    PreviewFrame = PlacePreviewFrame(splPreview, left);
    main->addWidget(splPreview);

    btnClear = AddButton("btnClear", "Очистить");
    btnStandard = AddButton("btnStandard", "Стандартный");
    btnEditor = AddButton("btnEditor", "Редактор");
    btnDefault = AddButton("btnDefault", "По умолчанию");
    ButtonRow()->addStretch(1);
    btnExit = AddButton("btnExit", "Выход");
    connect(btnClear, &QPushButton::clicked, this, &TLabelRVForm::btnClearClick);
    connect(btnStandard, &QPushButton::clicked, this, &TLabelRVForm::btnStandardClick);
    connect(btnEditor, &QPushButton::clicked, this, &TLabelRVForm::btnEditorClick);
    connect(btnDefault, &QPushButton::clicked, this, &TLabelRVForm::btnDefaultClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // A double click anywhere on a row opens the editor; a cell is edited by typing or F2.
    grLabel->SetEditOnDoubleClick(false);
    connect(grLabel, &grid::GridView::CellDoubleClicked, this, [this] { btnEditor->click(); });

    // The host draws the current format from the user database, by the id CurrentLabelId returns.
    Preview = new TPreviewHost(this, splPreview, PreviewFrame, QStringLiteral("splLabelRV"),
                               [this] { RenderLabelPreview(PreviewFrame, CurrentLabelId(), 0, ckUser); });
    FormCreate();
}

// The size titles are loaded first so SIZE_ID shows as a lookup, and a failed size query returns
// before qryLabel opens. The locate result is ignored, so if the default format is not listed the
// data set stays where opening left it. The guard turns 1 only at the end, so none of these moves
// redraws.
db::Status TLabelRVForm::OpenRows() {
    db::Connection &conn = qryLabel.connection();
    QList<grid::LookupItem> sizes;
    db::Statement st(conn, labeldata::sql::kSizeList);
    while (st.Next())
        sizes.append({QVariant(qlonglong(st.Column("SIZE_ID").AsInt64())),
                      QString::fromStdString(st.Column("TITLE").AsText())});
    if (!st.status().ok())
        return st.status();
    grLabel->SetColumnLookup(colSIZE_ID, sizes);
    if (db::Status s = qryLabel.Open(); !s.ok())
        return s;
    core::DefaultLabel def;
    if (db::Status s = core::GetDefaultLabel(conn, WorkMode, def); !s.ok())
        return s;
    (void)qryLabel.Locate({"LABEL_ID"}, {db::Value(def.labelId)});
    List().ShowCurrent();
    PreviewGuard = 1;
    return {};
}

int64_t TLabelRVForm::CurrentLabelId() const {
    return qryLabel.HasCurrentRow() ? qryLabel.Get("LABEL_ID").AsInt64() : 0;
}

void TLabelRVForm::RefreshPreview() {
    // A new row not saved yet has no format to show.
    if (CurrentLabelId() != 0)
        Preview->RefreshPreview();
}

// The guard is -1 across the requery and back to 1 afterwards, and the current row is shown even
// on a failure, which is then reported with false.
bool TLabelRVForm::Reload() {
    PreviewGuard = -1;
    const db::Status s = Requery();
    PreviewGuard = 1;
    List().ShowCurrent();
    if (!s.ok()) {
        ShowFailure(s);
        return false;
    }
    repaint();
    RefreshPreview();
    return true;
}

// Copies the row into a LabelRow for CheckLabelRow, leaving sizeId unset when SIZE_ID is null.
// Each problem gets its text under the IDS_36 heading, and any problem not named below reads as a
// missing size. With no refusal the guard turns 0, keeping the preview still until
// qryLabelAfterPost sets it to 1.
std::optional<std::string> TLabelRVForm::qryLabelBeforePost() {
    labeldata::LabelRow row;
    row.labelId = qryLabel.Get("LABEL_ID").AsInt64();
    row.num = qryLabel.Get("NUM").AsInt64();
    row.title = qryLabel.Get("TITLE").AsText();
    if (const db::Value size = qryLabel.Get("SIZE_ID"); !size.IsNull())
        row.sizeId = size.AsInt64();
    auto text = [this](const char *id) { return siLangRT.Text(QString::fromLatin1(id)); };
    std::optional<std::string> refusal =
        CheckRefusal(labeldata::CheckLabelRow(qryLabel.connection(), WorkMode, row), text("IDS_36"),
                     [&text](labeldata::RowProblem p) {
                         switch (p) {
                         case labeldata::RowProblem::kNoTitle:
                             return text("IDS_33");
                         case labeldata::RowProblem::kNoNumber:
                             return text("IDS_35");
                         case labeldata::RowProblem::kTitleTaken:
                             return text("IDS_39");
                         case labeldata::RowProblem::kNumberTaken:
                             return text("IDS_42");
                         default:
                             return text("IDS_37");
                         }
                     });
    if (!refusal)
        PreviewGuard = 0;
    return refusal;
}

void TLabelRVForm::qryLabelAfterPost() {
    // In working mode 1000 the saved format gets its missing elements; a failure is shown but the
    // saved row stays, and the added flag is unused.
    if (WorkMode == 1000) {
        bool added = false;
        if (db::Status s = labeldata::AddMissingElements(qryLabel.connection(), CurrentLabelId(), added);
            !s.ok())
            ShowFailure(s);
    }
    PreviewGuard = 1;
    RefreshPreview();
}

// A pending edit is posted first; if that fails, no row is appended.
void TLabelRVForm::btnAddClick() {
    if (db::Status s = PostIfEditing(qryLabel); !s.ok())
        return ShowFailure(s);
    if (db::Status s = qryLabel.Append(); !s.ok())
        ShowFailure(s);
}

void TLabelRVForm::btnDeleteClick() {
    if (!qryLabel.HasCurrentRow())
        return;
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_2"))) != dialogs::Answer::Yes)
        return;
    if (qryLabel.State() == db::DataSetState::Insert) {
        qryLabel.Cancel(); // a new row was never stored
        return;
    }
    // Pending edits of a stored row are dropped before CurrentLabelId is read, so the delete uses
    // the stored id; only kDeleted requeries.
    qryLabel.Cancel();
    db::Status status;
    switch (labeldata::DeleteLabelFormat(qryLabel.connection(), CurrentLabelId(), status)) {
    case labeldata::DeleteOutcome::kDefaultFormat:
        siLangRT.Error(siLangRT.Text(QStringLiteral("IDS_44")));
        return;
    case labeldata::DeleteOutcome::kFailed:
        ShowFailure(status);
        return;
    case labeldata::DeleteOutcome::kDeleted:
        Reload();
        return;
    }
}

void TLabelRVForm::btnClearClick() {
    if (!qryLabel.HasCurrentRow())
        return;
    // SaveCurrent runs only after a Yes, because || stops at a No; a failed save ends the click.
    if (siLangRT.Confirm(siLangRT.Text(QStringLiteral("IDS_2"))) != dialogs::Answer::Yes || !SaveCurrent())
        return;
    if (db::Status s = ClearCurrent(core::tkLabel, labeldata::ClearLabelFormat); !s.ok())
        return ShowFailure(s);
    // The cleared message appears only when the requery also succeeds.
    if (Reload())
        siLangRT.Information(siLangRT.Text(QStringLiteral("IDS_10")));
}

void TLabelRVForm::btnDefaultClick() {
    if (!SaveCurrent())
        return;
    if (db::Status s = labeldata::SetDefaultLabelFormat(qryLabel.connection(), CurrentLabelId()); !s.ok())
        return ShowFailure(s);
    Reload();
}

void TLabelRVForm::btnEditorClick() {
    // The editor works on the stored format, so the row is saved first; afterwards the preview is
    // redrawn because the elements may have changed.
    if (!SaveCurrent())
        return;
    ShowLabelDetailForm(CurrentLabelId(), qryLabel.Get("SIZE_ID").AsInt64());
    repaint();
    RefreshPreview();
}

void TLabelRVForm::btnStandardClick() {
    if (PickStandard(PickStandardLabel))
        Reload();
}

// A failed open is reported, yet the window still runs. Afterwards the splitter state is saved and
// the guard set to -1 before the data set closes, so closing draws nothing.
int ShowLabelRVForm() {
    TLabelRVForm form;
    if (db::Status s = form.OpenRows(); !s.ok())
        form.siLangRT.Error(DatabaseFailureMessage(s));
    const int result = TSimpleForm::RunModal(form);
    form.Preview->SaveState();
    form.PreviewGuard = -1;
    if (db::Status s = CloseDataSet(form.qryLabel); !s.ok())
        form.siLangRT.Error(DatabaseFailureMessage(s));
    return result;
}
