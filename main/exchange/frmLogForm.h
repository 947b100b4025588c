// "Журнал": the totals log over TBL_LOG with a period filter, deletions and exports.
#pragma once

#include "db/dataset.h"
#include "exchangeshared/fraLogFrame.h"
#include "startup/frmSimpleForm.h"

#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>

class TLogForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TLogForm(QWidget *parent = nullptr);
    ~TLogForm() override;

    TLogFrame *LogFrame;
    QDateEdit *deFrom, *deTo;
    QPushButton *btnClearFilter, *btnClearAllFilter;
    QProgressBar *pbDelete;
    QPushButton *btnClear, *btnDelete, *btnExport, *btnClearAll, *btnExit;

    db::DataSet qryLog, qryLogSCV;

    void btnClearAllClick();
    void btnClearClick();
    void btnClearFilterClick();
    void btnClearAllFilterClick();
    void btnDeleteClick();
    void miExcelClick();
    void miTextClick();
    void miCSVClick();
    // Opens or requeries the log's rows (the CSV export reads its own rows when it runs); a failure is
    // shown and the buttons that work on the rows follow whether there are rows to work on. False when
    // it failed.
    bool Reopen();

private:
    QDate From() const;
    QDate To() const;
};

// TBL_LOG statements of the log window (values bound, never spliced).
db::Status cmdDeleteLogOne(db::Connection &conn, qint64 logId);
db::Status cmdDeleteLogPeriod(db::Connection &conn, const QDateTime &date1, const QDateTime &date2);
