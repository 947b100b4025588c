#include "frmBarForm.h"

#include "labeldata/unitFormatChecks.h"
#include "labeldata/unitFormatQueries.h"
#include "labeldata/unitFormatTexts.h"
#include "labeldata/unitLabelFormats.h"

#include "catalogue/unitRowEdit.h"
#include "core/dmMainServices.h"
#include "startup/dmMainData.h"
#include "startup/unitDataSetUtils.h"
#include "startup/unitWindows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kLf = QStringLiteral("\n\r");

std::vector<TDataSetGrid::Column> BarColumns() {
    std::vector<TDataSetGrid::Column> columns{
        {QStringLiteral("BAR_ID"), QString(), 0, {}},
        {QStringLiteral("NUM"), QStringLiteral("№"), 40, {}},
        {QStringLiteral("TITLE"), QStringLiteral("Наименование"), 200, {}}};
    for (const std::string &c : labeldata::BarPositionColumns())
        columns.push_back({QString::fromStdString(c), QString(c.back()), 32, {}});
    return columns;
}

QStringList ListOf(db::Connection &conn, std::string_view sql, const char *field) {
    QStringList out;
    db::Statement st(conn, sql);
    while (st.Next())
        out << QString::fromStdString(st.Column(field).AsText());
    return out;
}

} // namespace

TBarForm::TBarForm(QWidget *parent)
    : TSimpleForm(QStringLiteral("TBarForm"), parent), qryBar(TMainData::Instance()->BaseConnect) {
    setWindowTitle(QStringLiteral("Редактор штрихкодов"));
    resize(1000, 520);
    siLangRT.Add({{"IDS_0", "Вы уверены?"},
                  {"IDS_12", "Штрихкод были изменен!"},
                  {"IDS_13", "Сохранить изменения перед выходом?"},
                  {"IDS_17", "- не указано Описание;"},
                  {"IDS_19", "- не указан Номер;"},
                  {"IDS_46", "- не заполнены все поля Штрихкода;"},
                  {"IDS_47", "Невозможно сохранить Штрихкод:"},
                  {"IDS_50", "Штрихкод с таким наименованием уже существуют!"},
                  {"IDS_53", "Штрихкод с таким номером уже существуют!"}});

    qryBar.SetSql(std::string(labeldata::sql::kBarList));
    qryBar.SetUpdateTable("TBL_BAR", {"BAR_ID"});
    qryBar.events.beforePost = [this](db::DataSet &) { return qryBarBeforePost(); };
    // Position 13 is the check digit from the start.
    qryBar.events.onNewRecord = [](db::DataSet &ds) {
        (void)ds.Set("13a", db::Value("K"));
        (void)ds.Set("13b", db::Value("1"));
    };

    auto *main = new QVBoxLayout(panMain);
    grBar = new grid::GridView(panMain);
    grBar->setObjectName(QStringLiteral("grBar"));
    grBar->setAccessibleName(QStringLiteral("grBar"));
    list_ = std::make_unique<TDataSetGrid>(qryBar, grBar, BarColumns());
    list_->SetEditable(true);
    connect(list_.get(), &TDataSetGrid::EditFailed, this, [this](const QString &m) { siLangRT.Error(m); });
    grBar->SetSortingEnabled(false);
    grBar->SetColumnVisible(colBAR_ID, false);
    grBar->SetColumnCustomizable(colBAR_ID, false);
    grBar->SetColumnValidator(colNUM, QRegularExpression(QStringLiteral("\\d{1,9}")));
    QList<grid::Band> bands{{QString(), {colNUM, colTITLE}}};
    for (int p = 0; p < labeldata::kBarPositionCount; ++p)
        bands.append({QString::number(p + 1), {colFirstPosition + 2 * p, colFirstPosition + 2 * p + 1}});
    grBar->SetBands(bands);
    grBar->SetColumnReadOnly(colFirstPosition + 24, true); // 13a, 13b: the check digit
    grBar->SetColumnReadOnly(colFirstPosition + 25, true);
    main->addWidget(grBar, 1);

    QStringList help;
    for (std::string_view line : labeldata::kBarcodeHelpLines)
        help << QString::fromUtf8(line.data(), qsizetype(line.size()));
    labHelp = new QLabel(help.join(QLatin1Char('\n')), panMain);
    labHelp->setObjectName(QStringLiteral("labHelp"));
    ControlFrame = new TControlFrame(panMain);
    ControlFrame->SetDataSet(&qryBar);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ControlFrame, 1);
    bottom->addWidget(labHelp);
    main->addLayout(bottom);

    auto *buttons = new QHBoxLayout(panButton);
    auto button = [this, buttons](const char *name, const char *text) {
        return AddNamedButton(panButton, buttons, name, text);
    };
    btnClear = button("btnClear", "Очистить");
    btnStandard = button("btnStandard", "Стандартный");
    buttons->addStretch(1);
    btnClose = button("btnClose", "Закрыть");
    connect(btnClear, &QPushButton::clicked, this, &TBarForm::btnClearClick);
    connect(btnStandard, &QPushButton::clicked, this, &TBarForm::btnStandardClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    btnStandard->setEnabled(bool(ShowFunctions().PickStandardBarcode));

    // Formats are added, deleted and renumbered only where the standard rows are edited.
    const bool editStandard = WorkMode == 1000;
    ControlFrame->btnAdd->setVisible(editStandard);
    ControlFrame->btnDelete->setVisible(editStandard);
    grBar->SetColumnReadOnly(colNUM, !editStandard);
    FormCreate();
}

TBarForm::~TBarForm() {
    ControlFrame->SetDataSet(nullptr);
    qryBar.events = {};
    list_.reset();
}

void TBarForm::ShowFailure(const db::Status &status) const {
    siLangRT.Error(QString::fromStdString(status.message()));
}

db::Status TBarForm::OpenAt(int number) {
    db::Connection &conn = TMainData::Instance()->BaseConnect;
    const QStringList letters = ListOf(conn, labeldata::sql::kCharList, "TITLE");
    const QStringList digits = ListOf(conn, labeldata::sql::kNumList, "NUM");
    for (int p = 0; p < labeldata::kBarPositionCount; ++p) {
        grBar->SetColumnChoices(colFirstPosition + 2 * p, letters);
        grBar->SetColumnChoices(colFirstPosition + 2 * p + 1, digits);
    }
    if (db::Status s = qryBar.Open(); !s.ok())
        return s;
    (void)qryBar.Locate({"NUM"}, {db::Value(number)});
    list_->ShowCurrent();
    return {};
}

int TBarForm::CurrentNum() const {
    return qryBar.HasCurrentRow() ? int(qryBar.Get("NUM").AsInt64()) : 0;
}

std::optional<std::string> TBarForm::qryBarBeforePost() {
    labeldata::BarcodeRow row;
    row.barId = qryBar.Get("BAR_ID").AsInt64();
    row.num = qryBar.Get("NUM").AsInt64();
    row.title = qryBar.Get("TITLE").AsText();
    for (size_t i = 0; i < row.positions.size(); ++i)
        row.positions[i] = qryBar.Get(labeldata::BarPositionColumns()[i]).AsText();
    const labeldata::RowCheck check = labeldata::CheckBarcodeRow(qryBar.connection(), WorkMode, row);
    if (!check.status.ok())
        return check.status.message();
    if (check.Passed())
        return std::nullopt;
    auto text = [this](const char *id) { return siLangRT.Text(QString::fromLatin1(id)); };
    if (!check.items.empty()) {
        QStringList items;
        for (labeldata::RowProblem p : check.items)
            items << text(p == labeldata::RowProblem::kNoTitle    ? "IDS_17"
                          : p == labeldata::RowProblem::kNoNumber ? "IDS_19"
                                                                  : "IDS_46");
        return RefusalText(text("IDS_47"), items).toStdString();
    }
    return text(*check.refusal == labeldata::RowProblem::kTitleTaken ? "IDS_50" : "IDS_53").toStdString();
}

void TBarForm::btnClearClick() {
    if (!qryBar.HasCurrentRow())
        return;
    if (siLangRT.Warning(siLangRT.Text(QStringLiteral("IDS_0"))) != dialogs::Answer::Yes)
        return;
    if (db::Status s = PostIfEditing(qryBar); !s.ok())
        return ShowFailure(s);
    db::Connection &conn = qryBar.connection();
    const int64_t id = qryBar.Get("BAR_ID").AsInt64();
    std::string title;
    db::Status s = maindata::MakeDefaultTitle(conn, maindata::tkBar, id, CurrentNum(),
                                              CommonStrings.strEMPTY_SHE.toStdString(),
                                              CommonStrings.strEMPTY_HE.toStdString(), title);
    if (s.ok())
        s = labeldata::ClearBarcodeFormat(conn, id, title);
    if (s.ok())
        s = RequeryKeepPosition(qryBar, "BAR_ID");
    if (!s.ok())
        ShowFailure(s);
}

void TBarForm::btnStandardClick() {
    if (!qryBar.HasCurrentRow() || !ShowFunctions().PickStandardBarcode)
        return;
    if (db::Status s = PostIfEditing(qryBar); !s.ok())
        return ShowFailure(s);
    if (!ShowFunctions().PickStandardBarcode(CurrentNum(),
                                             QString::fromStdString(qryBar.Get("TITLE").AsText())))
        return;
    if (db::Status s = RequeryKeepPosition(qryBar, "BAR_ID"); !s.ok())
        ShowFailure(s);
}

void TBarForm::done(int result) {
    if (!ConfirmLeaveChangedRow(qryBar, siLangRT,
                                siLangRT.Text(QStringLiteral("IDS_12")) + kLf +
                                    siLangRT.Text(QStringLiteral("IDS_13"))))
        return;
    TSimpleForm::done(result);
}

int ShowBarForm(int number) {
    TBarForm form;
    if (db::Status s = form.OpenAt(number); !s.ok())
        form.siLangRT.Error(QString::fromStdString(s.message()));
    TSimpleForm::RunModal(form);
    const int current = form.CurrentNum();
    (void)CloseDataSet(form.qryBar);
    return current;
}
