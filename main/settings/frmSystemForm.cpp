/*
 * Builds two editors of existing rows over the connection of TMainData's instance: one over
 * SYS_SYSTEM, one over SPR_LABEL_NAME and SPR_FRAME. Each form's constructor sets its query's SQL
 * and update table, then wraps the query in a TRowEditor: a grid over a TEditableColumnsModel plus
 * a TControlFrame bound to the same data set. ShowSystemForm and ShowSysTextForm build a form on
 * the stack and hand its queries to ShowEditor, which opens them, runs the form modally, and
 * afterwards cancels any unposted edit or insert and closes every query before the form is
 * destroyed.
 */
#include "frmSystemForm.h"

#include "startup/dmMainData.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

db::Connection &UserDb() {
    return TMainData::Instance()->BaseConnect;
}

// Rows are only changed here: no column but the listed ones is editable.
class TEditableColumnsModel : public db::DataSetModel {
public:
    // readOnlyColumns counts leading columns: 0 locks none, 1 locks column 0.
    TEditableColumnsModel(db::DataSet &data, int readOnlyColumns)
        : DataSetModel(data), readOnly_(readOnlyColumns) {}
    // Keeps the base model's flags and only clears the editable flag below readOnly_; with
    // readOnly_ 1, NUM in column 0 cannot be typed over while NAME and SHORT_NAME stay editable.
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        Qt::ItemFlags f = DataSetModel::flags(index);
        if (index.column() < readOnly_)
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    int readOnly_;
};

// The lambda holds the form by reference, which holds because the button is a child of the form's
// panButton and goes with it.
QPushButton *CloseButton(TSimpleForm &form) {
    auto *buttons = new QHBoxLayout(form.panButton);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), form.panButton);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(close);
    // Result 2 is what ShowEditor passes back to the caller when the window is closed with this
    // button.
    QObject::connect(close, &QPushButton::clicked, &form, [&form] { form.done(2); });
    return close;
}

// Every query is opened before the form is shown; the first failure shows the database message and
// returns 0, and the form is never run.
int ShowEditor(TSimpleForm &form, std::initializer_list<db::DataSet *> queries) {
    for (db::DataSet *q : queries)
        if (db::Status s = q->Open(); !s.ok()) {
            form.siLangRT.Error(DatabaseFailureMessage(s));
            return 0;
        }
    const int result = TSimpleForm::RunModal(form);
    // Cancel comes before Close, so a row still in edit or insert when the window closes is
    // dropped, not written.
    for (db::DataSet *q : queries) {
        if (q->State() == db::DataSetState::Edit || q->State() == db::DataSetState::Insert)
            q->Cancel();
        q->Close();
    }
    return result;
}

} // namespace

// The model gets its columns before the grid is given the model, so the grid starts with them.
TRowEditor::TRowEditor(db::DataSet &data, const char *gridName, std::vector<db::DataSetModel::Column> columns,
                       int readOnlyColumns, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    model = std::make_unique<TEditableColumnsModel>(data, readOnlyColumns);
    model->SetColumns(std::move(columns));
    grid = new grid::GridView(this);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->SetModel(model.get());
    layout->addWidget(grid, 1);
    control = new TControlFrame(this);
    // Add and delete are hidden so these editors can only change rows that already exist.
    control->btnAdd->hide();
    control->btnDelete->hide();
    control->SetDataSet(&data);
    layout->addWidget(control);
}

// The model is a unique_ptr member and dies before the QWidget base deletes the grid and control
// frame, so both are detached here first and never point at a freed model or keep the data set
// bound.
TRowEditor::~TRowEditor() {
    control->SetDataSet(nullptr);
    grid->SetModel(nullptr);
}

TSystemForm::TSystemForm(QWidget *parent)
    : TSimpleForm(QStringLiteral("TSystemForm"), parent), qrySystem(UserDb()) {
    setWindowTitle(QStringLiteral("Системные настройки"));
    qrySystem.SetSql("SELECT SISTEM_ID, TITLE, VALUE, COMMENT FROM SYS_SYSTEM ORDER BY TITLE");
    qrySystem.SetUpdateTable("SYS_SYSTEM", {"SISTEM_ID"});
    auto *main = new QVBoxLayout(panMain);
    auto *group = new QGroupBox(QStringLiteral("Системные настройки"), panMain);
    group->setObjectName(QStringLiteral("gbSystem"));
    auto *inner = new QVBoxLayout(group);
    // readOnlyColumns is 0 here, so every column the model shows may be edited.
    editor = new TRowEditor(qrySystem, "grSystem",
                            {{"SISTEM_ID", "SISTEM_ID", false},
                             {"TITLE", QStringLiteral("Переменная")},
                             {"VALUE", QStringLiteral("Значение")},
                             {"COMMENT", QStringLiteral("Описание")}},
                            0, group);
    inner->addWidget(editor);
    main->addWidget(group);
    btnClose = CloseButton(*this);
    resize(700, 500);
    FormCreate();
}

TSysTextForm::TSysTextForm(QWidget *parent)
    : TSimpleForm(QStringLiteral("TSysTextForm"), parent), qryLabelName(UserDb()), qryFrame(UserDb()) {
    setWindowTitle(QStringLiteral("Текста базы данных"));
    qryLabelName.SetSql("SELECT NUM, NAME, SHORT_NAME FROM SPR_LABEL_NAME ORDER BY NUM");
    qryLabelName.SetUpdateTable("SPR_LABEL_NAME", {"NUM"});
    qryFrame.SetSql("SELECT NUM, TITLE FROM SPR_FRAME ORDER BY NUM");
    qryFrame.SetUpdateTable("SPR_FRAME", {"NUM"});
    auto *main = new QVBoxLayout(panMain);
    auto *names = new QGroupBox(QStringLiteral("Поля этикеток"), panMain);
    names->setObjectName(QStringLiteral("gbLabelName"));
    auto *n = new QVBoxLayout(names);
    // One read-only column locks NUM, the key the update table writes by.
    labelNames = new TRowEditor(qryLabelName, "grLabelName",
                                {{"NUM", QStringLiteral("№")},
                                 {"NAME", QStringLiteral("Наименование")},
                                 {"SHORT_NAME", QStringLiteral("Короткое наименование")}},
                                1, names);
    n->addWidget(labelNames);
    auto *frames_ = new QGroupBox(QStringLiteral("Размеры линий"), panMain);
    frames_->setObjectName(QStringLiteral("gbFrame"));
    auto *f = new QVBoxLayout(frames_);
    frames =
        new TRowEditor(qryFrame, "grFrame",
                       {{"NUM", QStringLiteral("№")}, {"TITLE", QStringLiteral("Наименование")}}, 1, frames_);
    f->addWidget(frames);
    // The label names get two parts of the height, the line widths one.
    main->addWidget(names, 2);
    main->addWidget(frames_, 1);
    btnClose = CloseButton(*this);
    resize(700, 600);
    FormCreate();
}

// The form lives on the stack; ShowEditor has closed its queries before it goes out of scope.
int ShowSystemForm() {
    TSystemForm form;
    return ShowEditor(form, {&form.qrySystem});
}

int ShowSysTextForm() {
    TSysTextForm form;
    return ShowEditor(form, {&form.qryLabelName, &form.qryFrame});
}
