// The show functions of the load, totals and log windows, their registration on the main window,
// and what the windows share: the port and drive combo boxes, row deletion and exports of the log
// grid.
#pragma once

#include "db/dataset.h"
#include "lang/translator.h"

#include <QComboBox>
#include <QProgressBar>
#include <QString>

#include <functional>

struct TShowFunctions;
class TLogFrame;

int ShowLoadForm(bool wizard);
int ShowTotalForm(bool wizard);
void ShowLogForm();
// Fills in ShowLoadForm and ShowTotalForm of the main window, and the texts of the totals frame for
// the translation-mode dialog.
void RegisterExchangeWindows(TShowFunctions &functions);

// A combo box that refills its list each time it drops down.
class TPopupCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void(TPopupCombo &)> onPopup;
    void showPopup() override;
};
// cbCOM: "COM1".."COM4", edited only as "COM" and digits; drops down the PC's serial ports.
TPopupCombo *MakePortCombo(QWidget *parent);
// cbSD: the removable drives (their mount points), fixed list.
TPopupCombo *MakeCardCombo(QWidget *parent);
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
// from the export view) to EXPORT/name, with their messages.
void ExportLog(TLogFrame &frame, int format, const QString &name);
