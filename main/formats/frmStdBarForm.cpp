/*
 * Lists the standard bar codes with a column for each position. When one is picked, Copy reads
 * that row's positions from the data connection and CopyStandardBarcode writes them, with the
 * title, over the target format in the base connection; TellCopy reports the result, using IDS_1
 * for a target number that is not found.
 */
#include "frmStdBarForm.h"

#include "unitFormatViews.h"

#include "labeldata/unitFormatCopies.h"
#include "labeldata/unitFormatQueries.h"
#include "labeldata/unitFormatTexts.h"

#include "startup/dmMainData.h"

#include <QVBoxLayout>

namespace {

std::vector<TDataSetGrid::Column> StdBarColumns() {
    std::vector<TDataSetGrid::Column> columns{
        {QStringLiteral("BAR_ID"), QString(), 0, {}},
        {QStringLiteral("NUM"), QStringLiteral("№"), 40, {}},
        {QStringLiteral("TITLE"), QStringLiteral("Наименование"), 220, {}}};
    // The columns' names and headers are the position numbers, 1 up to kBarPositionCount.
    for (int p = 1; p <= labeldata::kBarPositionCount; ++p)
        columns.push_back({QString::number(p), QString::number(p), 28, {}});
    return columns;
}

} // namespace

TStdBarForm::TStdBarForm(int target, QWidget *parent)
    : TStdPickForm(QStringLiteral("TStdBarForm"), labeldata::sql::kBarPositionsList, StdBarColumns(), 1,
                   "IDS_0", parent),
      target_(target) {
    setWindowTitle(QStringLiteral("Стандартные штрихкоды"));
    resize(800, 480);
    siLangRT.Add({{"IDS_0", "Вы действительно хотите скопировать штрихкод?"},
                  {"IDS_1", "Штрихкод с таким номером не найден!"}});
    grStd->SetColumnVisible(0, false);
    grStd->SetColumnCustomizable(0, false);
    labHelp = NewHelpLabel(panMain, labeldata::kBarcodeHelpLines);
    auto *main = new QVBoxLayout(panMain);
    main->addWidget(grStd, 1);
    main->addWidget(labHelp);
    FormCreate();
}

bool TStdBarForm::Copy() {
    TMainData *data = TMainData::Instance();
    core::BarPositions positions;
    bool found = false;
    db::Status s =
        labeldata::ReadBarPositions(data->DataConnect, qryStd.Get("BAR_ID").AsInt64(), found, positions);
    // A standard row that is not found ends the copy just as a failed read does, with an error box
    // and false.
    if (!s.ok() || !found) {
        siLangRT.Error(DatabaseFailureMessage(s));
        return false;
    }
    const labeldata::CopyResult copy = labeldata::CopyStandardBarcode(
        data->BaseConnect, target_, qryStd.Get("TITLE").AsText(), positions, WorkMode);
    return TellCopy(copy, "IDS_1");
}

// The form lives on the stack for the whole run, and the result is RunOn's answer.
bool PickStandardBarcode(int target, const QString &title) {
    TStdBarForm form(target);
    return form.RunOn(title);
}
