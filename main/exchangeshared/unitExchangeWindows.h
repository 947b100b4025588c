// What the windows showing totals or cards share (the load, totals and log windows and the exchange
// dialog): the port and drive combo boxes, the one-action guard, an action's outcome, row deletion
// and exports of the log grid.
#pragma once

#include "db/dataset.h"
#include "lang/translator.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QString>

#include <functional>

class TLogFrame;

// A combo box that refills its list each time it drops down.
class TPopupCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void(TPopupCombo &)> onPopup;
    void showPopup() override;
};
// cbCOM: "COM1".."COM4", edited only as "COM" and digits; drops down the PC's serial ports.
TPopupCombo *MakePortCombo(QWidget *parent);
// cbSD: the mount points of the removable drives, read again each time it drops down; empty when no
// card is inserted.
TPopupCombo *MakeCardCombo(QWidget *parent);
// Fills a card combo with the mounted cards, keeping the chosen one while it is still mounted.
void RefreshCardCombo(QComboBox &combo);
// Whether a card is chosen in a card combo, its list read again first (the card may have been taken
// out, or another put in): with no card mounted the error box "strNO_CARD" of `texts` ("Карта памяти
// не вставлена!", see AddCardTexts), with none chosen the error box `noCardId`.
bool ChosenCard(QComboBox &combo, const lang::Translator &texts, const char *noCardId);
// Registers "strNO_CARD" in a window's texts.
void AddCardTexts(lang::Translator &texts);
// The outcome of an action: its text (okId or failId) in an information or error box, then on `line`.
void ShowOutcome(QLabel *line, const lang::Translator &texts, bool ok, const char *okId, const char *failId);

// Held by each action of a window for its whole length, on the window's flag `acting`. An action asked
// for while another one runs (its exchange waiting for the scale, its import, its boxes) is refused:
// the new guard is false and the action does nothing. The window refuses to close while the flag is set.
class TWindowAction {
public:
    explicit TWindowAction(bool &acting) : acting_(acting), refused_(acting) { acting_ = true; }
    ~TWindowAction() {
        if (!refused_)
            acting_ = false;
    }
    TWindowAction(const TWindowAction &) = delete;
    TWindowAction &operator=(const TWindowAction &) = delete;
    explicit operator bool() const { return !refused_; }

private:
    bool &acting_;
    bool refused_;
};

// The digits after "COM"; empty when the text is no port.
QString PortNumber(const QString &comboText);

// Shows a failed status of the database layer, in the program's words, in an error box of `texts`;
// true when the status is a success (nothing is shown then).
bool ShowFailure(const db::Status &status, const lang::Translator &texts);

struct LogTexts {
    const char *empty, *confirmOne, *confirmMany, *deleting;
};
// Deletes the current row, or the selected rows, of the frame's data set by their LOG_ID after the
// question; `deleteById` runs the delete statement. The first failed delete is shown and ends the
// deleting. Then reopens the data set keeping LOG_ID; false when that failed (shown too).
bool DeleteLogRows(TLogFrame &frame, db::DataSet &data, QProgressBar *bar, const lang::Translator &texts,
                   const LogTexts &ids, const std::function<db::Status(qint64)> &deleteById);
// Exports the frame's grid through the data module's export services (format 0 Excel, 1 text, 2 CSV
// from the export view) to EXPORT/name, with their messages. The export view's rows are read for the
// CSV export alone (a failure to read them is shown) and given back after it.
void ExportLog(TLogFrame &frame, int format, const QString &name);
