// "Получение итогов": reads the sales totals of the standard scale (over a COM port) or of a memory
// card into TMP_LOG, shows them, and saves them into the totals log.
#pragma once

#include "db/dataset.h"
#include "exchangeshared/fraLogFrame.h"
#include "exchangeshared/unitUnsavedTotals.h"
#include "frmExchangeForm.h"

class TTotalForm : public TExchangeForm {
    Q_OBJECT
public:
    explicit TTotalForm(QWidget *parent = nullptr);
    ~TTotalForm() override;

    QPushButton *btnTotalCOM, *btnTotalSD;
    QProgressBar *pbDelete;
    TLogFrame *LogFrame;
    QPushButton *btnDelete, *btnSaveToLog, *btnLog, *btnExport;

    db::DataSet qryTmpLog, qryTmpLogSCV;

    void btnTotalCOMClick();
    void btnTotalSDClick();
    void btnSaveToLogClick();
    void btnDeleteClick();
    void btnLogClick();
    // Asks before unsaved totals are left; false keeps the window open.
    bool FormCloseQuery();
    // Empties TMP_LOG before it is filled anew (at opening, before a read), asking first about rows
    // still there (UnsavedTotals::Empty). False after Cancel or a failure (shown).
    bool EmptyUnsavedTotals(const char *warningId) { return unsaved_.Empty(warningId); }
    void miExcelClick();
    void miTextClick();
    void miCSVClick();
    // Opens or requeries the totals' rows (the CSV export reads its own rows when it runs); a failure
    // is shown and the buttons that work on the rows follow whether there are rows to work on. False
    // when it failed.
    bool Reopen();

    void done(int result) override;

private:
    bool ConfirmRead();
    exchangeshared::UnsavedTotals unsaved_;
};
