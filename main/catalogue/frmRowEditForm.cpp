/*
 * Sets up an in-place editor over one table of the user database. It uses a data set on
 * BaseConnect that saves by a single key field, an editable TDataSetGrid over it, and the record
 * bar. RunAt opens the rows on a number, runs the window modally, closes the rows and returns the
 * number current at the end. done sends every close through ConfirmLeaveChangedRow, so a pending
 * edit is saved, dropped or keeps the window open. Derived windows build their actions on
 * SaveCurrent, ClearCurrent, PickStandard and Requery.
 */
#include "frmRowEditForm.h"

#include "unitRowEdit.h"

#include "core/unitDataServices.h"
#include "startup/dmMainData.h"
#include "startup/unitDataSetUtils.h"

TRowEditForm::TRowEditForm(const QString &component, std::string_view sql, const char *table,
                           const char *keyField, const char *gridName,
                           std::vector<TDataSetGrid::Column> columns, const QString &numberPattern,
                           QWidget *parent)
    : TSimpleForm(component, parent), rows_(TMainData::Instance()->BaseConnect), keyField_(keyField) {
    rows_.SetSql(std::string(sql));
    // The key field is the only field that identifies the row being saved.
    rows_.SetUpdateTable(table, {keyField_});

    grid_ = new grid::GridView(panMain);
    grid_->setObjectName(QString::fromLatin1(gridName));
    grid_->setAccessibleName(QString::fromLatin1(gridName));
    list_ = std::make_unique<TDataSetGrid>(rows_, grid_, std::move(columns));
    list_->SetEditable(true);
    // A refused edit, post or move reaches the operator as an error box.
    connect(list_.get(), &TDataSetGrid::EditFailed, this, [this](const QString &m) { siLangRT.Error(m); });
    grid_->SetSortingEnabled(false);
    grid_->SetColumnVisible(colKey, false);
    // Not customizable keeps the key column out of any column list built from the customizable
    // columns, such as a filter bar's.
    grid_->SetColumnCustomizable(colKey, false);
    // Only text that matches the pattern is accepted in the number column.
    grid_->SetColumnValidator(colNumber, QRegularExpression(numberPattern));

    ControlFrame = new TControlFrame(panMain);
    ControlFrame->SetDataSet(&rows_);
    // Rows are added, deleted and renumbered only where the standard rows are edited.
    const bool editStandard = WorkMode == 1000;
    ControlFrame->btnAdd->setVisible(editStandard);
    ControlFrame->btnDelete->setVisible(editStandard);
    grid_->SetColumnReadOnly(colNumber, !editStandard);
}

TRowEditForm::~TRowEditForm() {
    ControlFrame->SetDataSet(nullptr);
    // The data set's handlers are emptied so they no longer reach this window while it is taken
    // apart.
    rows_.events = {};
    list_.reset(); // the grid's model goes before the data set it shows
}

void TRowEditForm::SetLeaveQuestion(const char *changed, const char *save) {
    changedText_ = QString::fromLatin1(changed);
    saveText_ = QString::fromLatin1(save);
}

void TRowEditForm::ShowFailure(const db::Status &status) const {
    siLangRT.Error(DatabaseFailureMessage(status));
}

db::Status TRowEditForm::OpenAt(int number) {
    if (db::Status s = rows_.Open(); !s.ok())
        return s;
    (void)rows_.Locate({"NUM"}, {db::Value(number)});
    list_->ShowCurrent();
    return {};
}

int TRowEditForm::CurrentNum() const {
    return rows_.HasCurrentRow() ? int(rows_.Get("NUM").AsInt64()) : 0;
}

int TRowEditForm::RunAt(int number) {
    // A failed open is shown, but the window still runs.
    if (db::Status s = OpenAt(number); !s.ok())
        ShowFailure(s);
    RunModal(*this);
    // The number is read before the rows are closed, because afterwards no row is current.
    const int current = CurrentNum();
    (void)CloseDataSet(rows_);
    return current;
}

bool TRowEditForm::SaveCurrent() {
    if (!rows_.HasCurrentRow())
        return false;
    // A pending edit is posted first; a refusal is shown and stops the caller's action.
    if (db::Status s = PostIfEditing(rows_); !s.ok()) {
        ShowFailure(s);
        return false;
    }
    return true;
}

db::Status TRowEditForm::ClearCurrent(
    int titleKind, const std::function<db::Status(db::Connection &, int64_t, const std::string &)> &clear) {
    db::Connection &conn = rows_.connection();
    const int64_t id = rows_.Get(keyField_).AsInt64();
    std::string title;
    // The empty-row title is built from the row's kind, key and number and the two empty words;
    // clear runs only when that succeeds, and the first failure is returned.
    db::Status s =
        core::MakeDefaultTitle(conn, titleKind, id, CurrentNum(), CommonStrings.strEMPTY_SHE.toStdString(),
                               CommonStrings.strEMPTY_HE.toStdString(), title);
    if (s.ok())
        s = clear(conn, id, title);
    return s;
}

bool TRowEditForm::PickStandard(const std::function<bool(int, const QString &)> &pick) {
    // Short-circuit order: without pick, without a current row, or with a refused post, pick never
    // runs and the result is false.
    return pick && SaveCurrent() && pick(CurrentNum(), QString::fromStdString(rows_.Get("TITLE").AsText()));
}

db::Status TRowEditForm::Requery() {
    return RequeryKeepPosition(rows_, keyField_);
}

void TRowEditForm::done(int result) {
    // The two texts are joined by LF CR; Cancel or a refused save returns without closing the
    // window.
    if (!ConfirmLeaveChangedRow(
            rows_, siLangRT, siLangRT.Text(changedText_) + QStringLiteral("\n\r") + siLangRT.Text(saveText_)))
        return;
    TSimpleForm::done(result);
}
