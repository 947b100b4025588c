/*
 * Edits bar-code formats in a grid on TRowEditForm: the key, number and title, then two columns
 * for each position, taken from BarPositionColumns. OpenAt fills each position pair's choice
 * lists, letters from one query and digits from another, before the rows are opened. Before each
 * post, qryBarBeforePost gathers the row and turns the problems found by CheckBarcodeRow into the
 * refusal text. The Clear and Standard buttons save the current row first and requery afterwards.
 */
#include "frmBarForm.h"

#include "unitFormatViews.h"

#include "labeldata/unitFormatChecks.h"
#include "labeldata/unitFormatQueries.h"
#include "labeldata/unitFormatTexts.h"
#include "labeldata/unitLabelFormats.h"

#include "catalogue/unitRowEdit.h"
#include "core/unitDataServices.h"
#include "startup/dmMainData.h"
#include "startup/unitWindows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

std::vector<TDataSetGrid::Column> BarColumns() {
    std::vector<TDataSetGrid::Column> columns{
        {QStringLiteral("BAR_ID"), QString(), 0, {}},
        {QStringLiteral("NUM"), QStringLiteral("№"), 40, {}},
        {QStringLiteral("TITLE"), QStringLiteral("Наименование"), 200, {}}};
    for (const std::string &c : labeldata::BarPositionColumns())
        columns.push_back({QString::fromStdString(c), QString(c.back()), 32, {}});
    return columns;
}

// The statement's status is not checked: the list holds the rows read until Next returns false.
QStringList ListOf(db::Connection &conn, std::string_view sql, const char *field) {
    QStringList out;
    db::Statement st(conn, sql);
    while (st.Next())
        out << QString::fromStdString(st.Column(field).AsText());
    return out;
}

} // namespace

TBarForm::TBarForm(QWidget *parent)
    : TRowEditForm(QStringLiteral("TBarForm"), labeldata::sql::kBarList, "TBL_BAR", "BAR_ID", "grBar",
                   BarColumns(), QStringLiteral("\\d{1,9}"), parent),
      qryBar(Rows()), grBar(RowGrid()) {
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

    SetLeaveQuestion("IDS_12", "IDS_13");
    qryBar.events.beforePost = [this](db::DataSet &) { return qryBarBeforePost(); };
    // Position 13 is the check digit from the start.
    qryBar.events.onNewRecord = [](db::DataSet &ds) {
        (void)ds.Set("13a", db::Value("K"));
        (void)ds.Set("13b", db::Value("1"));
    };

    auto *main = new QVBoxLayout(panMain);
    QList<grid::Band> bands{{QString(), {colNUM, colTITLE}}};
    // Band p+1 spans the pair of columns for position p+1. Example: p = 0 gives band "1" over
    // columns colFirstPosition and colFirstPosition + 1.
    for (int p = 0; p < labeldata::kBarPositionCount; ++p)
        bands.append({QString::number(p + 1), {colFirstPosition + 2 * p, colFirstPosition + 2 * p + 1}});
    grBar->SetBands(bands);
    // Offsets 24 and 25 are 2 × 12 and 2 × 12 + 1, the pair of the thirteenth position.
    grBar->SetColumnReadOnly(colFirstPosition + 24, true); // 13a, 13b: the check digit
    grBar->SetColumnReadOnly(colFirstPosition + 25, true);
    main->addWidget(grBar, 1);

    labHelp = NewHelpLabel(panMain, labeldata::kBarcodeHelpLines);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ControlFrame, 1);
    bottom->addWidget(labHelp);
    main->addLayout(bottom);

    btnClear = AddButton("btnClear", "Очистить");
    btnStandard = AddButton("btnStandard", "Стандартный");
    ButtonRow()->addStretch(1);
    btnClose = AddButton("btnClose", "Закрыть");
    connect(btnClear, &QPushButton::clicked, this, &TBarForm::btnClearClick);
    connect(btnStandard, &QPushButton::clicked, this, &TBarForm::btnStandardClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The button stays disabled when no standard-barcode picker is set.
    btnStandard->setEnabled(bool(ShowFunctions().PickStandardBarcode));
    FormCreate();
}

db::Status TBarForm::OpenAt(int number) {
    db::Connection &conn = TMainData::Instance()->BaseConnect;
    // The lists are read again on every OpenAt, so changes to them since the last opening are
    // shown.
    const QStringList letters = ListOf(conn, labeldata::sql::kCharList, "TITLE");
    const QStringList digits = ListOf(conn, labeldata::sql::kNumList, "NUM");
    for (int p = 0; p < labeldata::kBarPositionCount; ++p) {
        grBar->SetColumnChoices(colFirstPosition + 2 * p, letters);
        grBar->SetColumnChoices(colFirstPosition + 2 * p + 1, digits);
    }
    return TRowEditForm::OpenAt(number);
}

// The values are read from the data set's current row, including unposted edits. Each problem maps
// to its own line under the heading IDS_47; any other problem, such as unfilled positions, gives
// IDS_46.
std::optional<std::string> TBarForm::qryBarBeforePost() {
    labeldata::BarcodeRow row;
    row.barId = qryBar.Get("BAR_ID").AsInt64();
    row.num = qryBar.Get("NUM").AsInt64();
    row.title = qryBar.Get("TITLE").AsText();
    for (size_t i = 0; i < row.positions.size(); ++i)
        row.positions[i] = qryBar.Get(labeldata::BarPositionColumns()[i]).AsText();
    auto text = [this](const char *id) { return siLangRT.Text(QString::fromLatin1(id)); };
    return CheckRefusal(labeldata::CheckBarcodeRow(qryBar.connection(), WorkMode, row), text("IDS_47"),
                        [&text](labeldata::RowProblem p) {
                            switch (p) {
                            case labeldata::RowProblem::kNoTitle:
                                return text("IDS_17");
                            case labeldata::RowProblem::kNoNumber:
                                return text("IDS_19");
                            case labeldata::RowProblem::kTitleTaken:
                                return text("IDS_50");
                            case labeldata::RowProblem::kNumberTaken:
                                return text("IDS_53");
                            default:
                                return text("IDS_46");
                            }
                        });
}

void TBarForm::btnClearClick() {
    if (!qryBar.HasCurrentRow())
        return;
    // Nothing is cleared unless the warning is answered Yes and the pending edits saved.
    if (siLangRT.Warning(siLangRT.Text(QStringLiteral("IDS_0"))) != dialogs::Answer::Yes || !SaveCurrent())
        return;
    // The requery runs only after a successful clear, and at most one failure box is shown.
    db::Status s = ClearCurrent(core::tkBar, labeldata::ClearBarcodeFormat);
    if (s.ok())
        s = Requery();
    if (!s.ok())
        ShowFailure(s);
}

void TBarForm::btnStandardClick() {
    if (!PickStandard(ShowFunctions().PickStandardBarcode))
        return;
    if (db::Status s = Requery(); !s.ok())
        ShowFailure(s);
}

// The form lives on the stack for the whole run.
int ShowBarForm(int number) {
    TBarForm form;
    return form.RunAt(number);
}
