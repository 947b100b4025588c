// The totals grid shared by the log, the totals window and the exchange dialog: one grid grLog with
// the banded view the operator sees (grLogView) and a plain view used for the CSV export
// (grLogCSVView). The host window hands it its two data sets; the export view's one (the totals joined
// with their products, about thirty columns a row) stays closed except while the CSV export reads it
// (ExportLog), so a window holds only the rows it shows. Its texts (title, column and band
// captions) are its own translation component, "TLogFrame", and follow the language shown.
#pragma once

#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "grid/gridview.h"
#include "lang/translator.h"

#include <QGroupBox>

#include <memory>

// The frame's built-in texts, also for translating it without an instance: "TLogFrame.Caption", the
// column captions "grLogView<FIELD>.Caption" and "grLogCSVView<FIELD>.Caption", the band captions
// "grLogViewBand<n>.Caption".
void RegisterLogFrameTexts(lang::Translator &translator);

class TLogFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit TLogFrame(QWidget *parent = nullptr);
    ~TLogFrame() override;

    lang::Translator siLangRT;
    // Shows the texts of the active language.
    void ApplyTexts();

    // dsLog and dsLogCSV: the data sets of the two views. footerField: the column of the row count.
    void Bind(db::DataSet &log, db::DataSet &logCsv, const QString &footerField);
    // The export view's data set (dsLogCSV); null before Bind.
    db::DataSet *ExportRows() const { return csvModel_ ? &csvModel_->dataSet() : nullptr; }
    // Working mode 2000: no scale column, the count under PLU_NUM.
    void HideScaleBand();

    grid::GridView *grLog = nullptr;        // the banded view the operator sees
    grid::GridView *grLogCSVView = nullptr; // the export view, never shown
    db::DataSetModel *Model() const { return model_.get(); }
    // LOG_ID of a source row of the grid.
    qint64 LogIdOf(int sourceRow) const;

private:
    void ApplyGridTexts();
    std::unique_ptr<db::DataSetModel> model_, csvModel_;
};
