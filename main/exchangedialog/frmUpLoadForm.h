// "Получение итогов / Загрузка весов": the exchange dialog. The operator ticks answering scales of the
// scale list and loads the data files into all of them in one run, reads their totals into TMP_LOG, or
// restores the user database from one of them; beside that it writes, reads and restores through a
// memory card, and shows, deletes, exports and saves into the log the totals just read.
//
// One action at a time: while one runs (its boxes, its exchange, its import) the others, the poll and
// closing the window (Esc, the close box, "Выход") are refused. Totals in TMP_LOG are never emptied
// without asking whether to save them first.
#pragma once

#include "engine/unitScaleList.h"
#include "exchangeshared/fraLogFrame.h"
#include "exchangeshared/unitExchangeWindows.h"
#include "exchangeshared/unitUnsavedTotals.h"
#include "startup/frmSimpleForm.h"
#include "unitScaleGrid.h"

#include "db/dataset.h"
#include "db/datetime.h"
#include "grid/gridview.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWindowProgress;
namespace engine {
class TDornExchange;
}

class TUpLoadForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TUpLoadForm(QWidget *parent = nullptr);
    ~TUpLoadForm() override;

    db::DataSet qryConf, qryTmpLog, qryTmpLogSCV;
    grid::GridView *grConfView;
    QPushButton *btnLoad, *btnTotal, *btnRefresh, *btnUpLoad;
    QProgressBar *pbProc, *pbTotal, *pbDelete;
    QPushButton *btnTotalSD, *btnLoadSD, *btnRestoreSD;
    QComboBox *lcbKeyboard;
    TPopupCombo *cbSD;
    QLabel *panInfo;
    QLabel *imgScale; // the main window's scale picture while the scales are polled
    TLogFrame *LogFrame;
    QPushButton *btnSaveToLog, *btnLog, *btnExport, *btnExit, *btnDelete;
    QTimer Timer;

    // The ticked scales: load them one after another (stops at the first failing scale), read their
    // totals (goes on after a failure), restore the user database from exactly one of them.
    void btnLoadClick();
    void btnTotalClick();
    void btnUpLoadClick();
    // Clears every tick, then polls every scale.
    void btnRefreshClick();
    void btnLoadSDClick();
    void btnTotalSDClick();
    void btnRestoreSDClick();
    void btnSaveToLogClick();
    void btnDeleteClick();
    void btnLogClick();
    void miExcelClick();
    void miTextClick();
    void miCSVClick();
    void TimerTimer();
    // Asks before unsaved totals are left; false keeps the window open.
    bool FormCloseQuery();
    void done(int result) override;

    bool Acting() const { return acting_; }
    TScaleGridModel *Model() const { return model_.get(); }
    exchangeshared::UnsavedTotals &Unsaved() { return unsaved_; }
    // Reads the keyboard layouts into lcbKeyboard again, keeping the chosen one.
    bool ReopenKeys();
    // Requeries the scales (keeping CONF_ID) and the totals (keeping LOG_ID); failures are shown.
    bool ReopenConf();
    bool ReopenTotals();
    bool Report(const db::Status &status) const;

private:
    // What one of the six actions on the ticked scales or the memory card hands its work.
    struct ActionWork {
        TWindowProgress &progress;           // the window's bars and boxes
        engine::TDornExchange *engine;       // the free engine (the scales' actions)
        std::vector<engine::ScaleRow> &rows; // the ticked scales (the scales' actions)
        db::DateTime stamp;                  // taken once, before the question
        int layout;                          // chosen in lcbKeyboard (the card actions that need one)
        std::string card;                    // the chosen card (the card actions)
    };
    // What an action adds to the frame the six share.
    struct ActionSteps {
        enum class On { kScales, kOneScale, kCard, kCardAndLayout } on;
        std::function<bool()> confirm;          // the question(s) before the work; false does nothing
        bool unsavedTotalsFirst = false;        // unsaved totals asked for (IDS_65) before the work
        std::function<bool(ActionWork &)> work; // true when it succeeded
        const char *okId, *failedId;            // the outcome
        std::function<void()> afterwards;       // what the window reads again at the end (may be empty)
    };
    // The frame of the six actions: the one-action guard; the ticked scales (exactly one for kOneScale,
    // IDS_31), or the chosen card and, for kCardAndLayout, layout; the stamp; the question; the bars;
    // the free engine for the scales; the unsaved totals asked for; the work; then the bars stopped
    // and the outcome told (the scales: ticks cleared and the scales requeried first; the card: also
    // on panInfo, which the question cleared); then `afterwards`.
    void RunAction(const ActionSteps &steps);
    // The ticked scales, the pending tick posted first. False (nothing to do) after a failure or with
    // none ticked (IDS_11).
    bool TickedScales(std::vector<engine::ScaleRow> &rows);
    bool ConfirmTotalsRead();
    bool ConfirmRestore(const char *clearedId);
    // The layout chosen in lcbKeyboard; 0 after the error box IDS_26.
    int ChosenLayout();

    std::unique_ptr<TScaleGridModel> model_;
    exchangeshared::UnsavedTotals unsaved_;
    bool acting_ = false;
};

int ShowUpLoadForm();
