/*
 * Holds what the load, totals and log windows share. The port and drive combo boxes refill their
 * lists each time they drop down, and a port text can be reduced to its number. Database failures
 * are shown in the window's words, log rows are deleted under a progress bar, and the log grid is
 * exported in one of three formats. DeleteLogRows passes each delete status through ShowFailure
 * and requeries the data set after any deletion run.
 */
#include "unitExchangeWindows.h"

#include "dialogs/dialogs.h"
#include "fraLogFrame.h"
#include "base/unitUtils.h"
#include "startup/dmMainData.h"
#include "startup/dmMainDataServices.h"
#include "startup/unitWindows.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

void TPopupCombo::showPopup() {
    // The callback runs before the list opens, so the list shows freshly read items.
    if (onPopup)
        onPopup(*this);
    QComboBox::showPopup();
}

TPopupCombo *MakePortCombo(QWidget *parent) {
    auto *combo = new TPopupCombo(parent);
    combo->setObjectName(QStringLiteral("cbCOM"));
    combo->setAccessibleName(QStringLiteral("cbCOM"));
    combo->setEditable(true);
    combo->addItems(
        {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
    combo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("COM\\d+")), combo));
    combo->onPopup = [](TPopupCombo &c) {
        // The current text is kept across the clear, so a port the operator typed survives the
        // refill.
        const QString text = c.currentText();
        c.clear();
        c.addItems(ListSerialPorts());
        c.setCurrentText(text);
    };
    return combo;
}

TPopupCombo *MakeCardCombo(QWidget *parent) {
    auto *combo = new TPopupCombo(parent);
    combo->setObjectName(QStringLiteral("cbSD"));
    combo->setAccessibleName(QStringLiteral("cbSD"));
    combo->addItems({QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"),
                     QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("J")});
    // Index -1 leaves no drive chosen until the operator picks one.
    combo->setCurrentIndex(-1);
    combo->onPopup = [](TPopupCombo &c) {
        c.clear();
        c.addItems(ListRemovableDrives());
    };
    return combo;
}

QString PortNumber(const QString &comboText) {
    // The pattern is anchored and the text is trimmed, so " COM12 " gives "12", while "COM" or
    // "COM1a" gives an empty string.
    static const QRegularExpression port(QStringLiteral("^COM(\\d+)$"));
    const auto m = port.match(comboText.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

bool ShowFailure(const db::Status &status, const lang::Translator &texts) {
    if (status.ok())
        return true;
    texts.Error(DatabaseFailureMessage(status));
    return false;
}

bool DeleteLogRows(TLogFrame &frame, db::DataSet &data, QProgressBar *bar, const lang::Translator &texts,
                   const LogTexts &ids, const std::function<db::Status(qint64)> &deleteById) {
    // An empty data set shows the error text but returns true, because no database call failed.
    if (data.RecordCount() == 0) {
        texts.Error(texts.Text(QString::fromLatin1(ids.empty)));
        return true;
    }
    const QList<int> selected = frame.grLog->SelectedSourceRows();
    // With fewer than two rows selected, one question covers the current row, or else the single
    // selected row. With no row at all, nothing is deleted, but the data set is still requeried.
    if (selected.size() < 2) {
        if (texts.Confirm(texts.Text(QString::fromLatin1(ids.confirmOne))) != dialogs::Answer::Yes)
            return true;
        int row = frame.grLog->CurrentSourceRow();
        if (row < 0 && !selected.isEmpty())
            row = selected.front();
        if (row >= 0)
            ShowFailure(deleteById(frame.LogIdOf(row)), texts);
    } else {
        if (texts.Confirm(texts.Text(QString::fromLatin1(ids.confirmMany))) != dialogs::Answer::Yes)
            return true;
        // The keys are taken first: deleting must not shift the rows still to be read.
        QList<qint64> keys;
        // The range is 0..count-1, so with 5 keys the bar runs over positions 0..4.
        for (int row : selected)
            keys << frame.LogIdOf(row);
        // The window is busy meanwhile; position 0 (the first row) advances the bar by one.
        ProgressStart(bar, int(keys.size()) - 1,
                      texts.Text(QString::fromLatin1(ids.deleting)) + QStringLiteral(" %p%"));
        for (int i = 0; i < keys.size(); ++i) {
            // One box for the first failure, not one a row: the rows deleted so far stay deleted.
            if (!ShowFailure(deleteById(keys[i]), texts))
                break;
            ProgressStep(bar, i);
        }
        ProgressStop(bar);
    }
    // Reached only after a Yes; answering No returns true earlier without a requery.
    return ShowFailure(data.Requery("LOG_ID"), texts);
}

void ExportLog(TLogFrame &frame, int format, const QString &name) {
    switch (format) {
    case 0:
        ExportGridToExcel(*frame.grLog, name);
        break;
    case 1:
        ExportGridToText(*frame.grLog, name);
        break;
    default:
        // Any format other than 0 or 1 exports the CSV view instead of the main grid.
        ExportGridToCsv(*frame.grLogCSVView, name);
        break;
    }
}

void RegisterExchangeWindows(TShowFunctions &functions) {
    functions.ShowLoadForm = ShowLoadForm;
    functions.ShowTotalForm = ShowTotalForm;
    FrameTexts().LogFrame = RegisterLogFrameTexts;
}
