/*
 * The list of the user's keyboard layouts: qryKey reads them and posts edits back to TBL_KEY by
 * KEY_ID, through a model that lets only TITLE be edited. Before each post, qryKeyBeforePost
 * refuses an empty title or one another layout has. The control frame offers save and cancel but
 * not add or delete. Редактор and Очистить first post a pending edit and then work on the layout's
 * NUM, and closing goes through done, which asks about unsaved changes. ShowKeyForm opens the
 * query, runs the form, cancels any edit left open and closes the query.
 */
#include "frmKeyForm.h"

#include "unitKeyboards.h"

#include "catalogue/unitRowEdit.h"
#include "core/unitDataServices.h"
#include "startup/dmMainData.h"
#include "startup/unitDataSetUtils.h"
#include "startup/unitWindows.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

db::Connection &UserDb() {
    return TMainData::Instance()->BaseConnect;
}

// The number of a layout is shown, never edited.
class TKeyListModel : public db::DataSetModel {
public:
    using DataSetModel::DataSetModel;
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        // Every column but TITLE loses its editable flag, so the hidden KEY_ID and the NUM column
        // stay read-only.
        Qt::ItemFlags f = DataSetModel::flags(index);
        if (FieldOfColumn(index.column()) != QLatin1String("TITLE"))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
};

} // namespace

TKeyForm::TKeyForm(QWidget *parent) : TSimpleForm(QStringLiteral("TKeyForm"), parent), qryKey(UserDb()) {
    setWindowTitle(QStringLiteral("Программирование клавиатуры"));
    siLangRT.Add({{"IDS_1", "Клавиатура были изменена!"},
                  {"IDS_2", "Сохранить изменения перед выходом?"},
                  {"IDS_3", "Вы уверены?"},
                  {"IDS_10", "- не указано Описание;"},
                  {"IDS_11", "Невозможно сохранить Клавиатуру:"},
                  {"IDS_14", "Клавиатура с таким наименованием уже существуют!"}});
    qryKey.SetSql(std::string(keyboards::kKeyListSql));
    qryKey.SetUpdateTable("TBL_KEY", {"KEY_ID"});
    // qryKeyBeforePost returns a message for a row it refuses and nullopt for a row that may be
    // posted.
    qryKey.events.beforePost = [this](db::DataSet &ds) { return qryKeyBeforePost(ds); };

    auto *main = new QVBoxLayout(panMain);
    auto *group = new QGroupBox(QStringLiteral("Клавиатуры"), panMain);
    group->setObjectName(QStringLiteral("gbKey"));
    auto *inner = new QVBoxLayout(group);
    model_ = std::make_unique<TKeyListModel>(qryKey);
    model_->SetColumns(
        {{"KEY_ID", "KEY_ID", false}, {"NUM", QStringLiteral("№")}, {"TITLE", QStringLiteral("Описание")}});
    grKey = new grid::GridView(group);
    grKey->setObjectName(QStringLiteral("grKey"));
    grKey->SetModel(model_.get());
    inner->addWidget(grKey, 1);
    ControlFrame = new TControlFrame(group);
    ControlFrame->btnAdd->hide();
    ControlFrame->btnDelete->hide();
    ControlFrame->btnSave->setDefault(true);
    ControlFrame->SetDataSet(&qryKey);
    inner->addWidget(ControlFrame);
    main->addWidget(group);

    btnEditor = AddButton("btnEditor", "Редактор");
    btnClear = AddButton("btnClear", "Очистить");
    ButtonRow()->addStretch(1);
    btnExit = AddButton("btnExit", "Выход");
    connect(btnEditor, &QPushButton::clicked, this, &TKeyForm::btnEditorClick);
    connect(btnClear, &QPushButton::clicked, this, &TKeyForm::btnClearClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(grKey, &grid::GridView::CellDoubleClicked, this, [this] { btnEditorClick(); });
    resize(450, 450);
    FormCreate();
}

TKeyForm::~TKeyForm() {
    // The frame and the grid are detached, and the hook that captures this is dropped, while the
    // query they use still exists.
    ControlFrame->SetDataSet(nullptr);
    grKey->SetModel(nullptr);
    qryKey.events = {};
}

std::optional<std::string> TKeyForm::qryKeyBeforePost(db::DataSet &ds) {
    const std::string title = ds.Get("TITLE").AsText();
    // The two texts are joined on separate lines into one refusal message.
    if (title.empty())
        return (siLangRT.Text(QStringLiteral("IDS_11")) + QStringLiteral("\n\r") +
                siLangRT.Text(QStringLiteral("IDS_10")))
            .toStdString();
    bool taken = false;
    // A failed look-up refuses the post with the database message, not with a title message.
    if (db::Status s = core::IsTitleTaken(UserDb(), core::tkKey, ds.Get("KEY_ID").AsInt64(), title, 0, taken);
        !s.ok())
        return DatabaseFailureMessage(s).toStdString();
    if (taken)
        return siLangRT.Text(QStringLiteral("IDS_14")).toStdString();
    return std::nullopt;
}

void TKeyForm::btnEditorClick() {
    if (!qryKey.HasCurrentRow())
        return;
    // A pending title edit is posted first; if it is refused or fails, the key window does not
    // open.
    if (!Report(PostIfEditing(qryKey)))
        return;
    const int layout = int(qryKey.Get("NUM").AsInt64());
    // The key window is reached through the registered show function; when none is set, nothing
    // opens.
    if (ShowFunctions().ShowKeyDetailForm)
        ShowFunctions().ShowKeyDetailForm(layout, false);
}

void TKeyForm::btnClearClick() {
    if (!qryKey.HasCurrentRow())
        return;
    if (siLangRT.Warning(siLangRT.Text(QStringLiteral("IDS_3"))) != dialogs::Answer::Yes)
        return;
    if (!Report(PostIfEditing(qryKey)))
        return;
    const int layout = int(qryKey.Get("NUM").AsInt64());
    // The keys are cleared before the title changes; when clearing fails, the title stays as it
    // was.
    if (!Report(keyboards::ClearLayout(UserDb(), layout)))
        return;
    TMainData &data = *TMainData::Instance();
    std::string title;
    // The empty-layout title is built from the layout number and the program's two empty texts.
    if (db::Status s = core::MakeDefaultTitle(UserDb(), core::tkKey, qryKey.Get("KEY_ID").AsInt64(), layout,
                                              data.Msg("strEMPTY_SHE").toStdString(),
                                              data.Msg("strEMPTY_HE").toStdString(), title);
        !Report(s))
        return;
    // The new title goes through the dataset's own edit and post, so qryKeyBeforePost checks it
    // like a typed title.
    if (!Report(qryKey.Edit()))
        return;
    (void)qryKey.Set("TITLE", title);
    Report(qryKey.Post());
}

bool TKeyForm::FormCloseQuery() {
    return ConfirmLeaveChangedRow(qryKey, siLangRT,
                                  siLangRT.Text(QStringLiteral("IDS_1")) + QStringLiteral("\n\r") +
                                      siLangRT.Text(QStringLiteral("IDS_2")));
}

void TKeyForm::done(int result) {
    // When FormCloseQuery answers false, the dialog stays open and no result is set.
    if (FormCloseQuery())
        TSimpleForm::done(result);
}

bool TKeyForm::Report(const db::Status &status) const {
    if (!status.ok())
        siLangRT.Error(DatabaseFailureMessage(status));
    return status.ok();
}

bool ShowKeyForm() {
    TKeyForm form;
    if (!form.Report(form.qryKey.Open()))
        return false;
    const int result = TSimpleForm::RunModal(form);
    // An edit still open when the dialog ends is dropped rather than posted.
    if (form.qryKey.State() == db::DataSetState::Edit || form.qryKey.State() == db::DataSetState::Insert)
        form.qryKey.Cancel();
    form.qryKey.Close();
    return result == QDialog::Accepted;
}
