// The totals grid shared by the log, the totals window and the exchange dialog: one grid grLog with
// the banded view the operator sees (grLogView) and a plain view used for the CSV export
// (grLogCSVView). The host window hands it its two data sets.
#pragma once

#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "grid/gridview.h"

#include <QGroupBox>

#include <memory>

class TLogFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit TLogFrame(QWidget *parent = nullptr);
    ~TLogFrame() override;

    // dsLog and dsLogCSV: the data sets of the two views. footerField: the column of the row count.
    void Bind(db::DataSet &log, db::DataSet &logCsv, const QString &footerField);
    // Working mode 2000: no scale column, the count under PLU_NUM.
    void HideScaleBand();

    grid::GridView *grLog = nullptr;        // the banded view the operator sees
    grid::GridView *grLogCSVView = nullptr; // the export view, never shown
    db::DataSetModel *Model() const { return model_.get(); }
    // LOG_ID of a source row of the grid.
    qint64 LogIdOf(int sourceRow) const;

private:
    std::unique_ptr<db::DataSetModel> model_, csvModel_;
};
