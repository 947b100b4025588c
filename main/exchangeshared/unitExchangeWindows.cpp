/*
 * Builds the serial-port and memory-card combo boxes, whose lists are refilled from the system
 * each time they drop down through TPopupCombo's onPopup hook, and checks that a card is chosen
 * before it is used. It also reports an action's outcome and database failures in a translator's
 * boxes, deletes log rows by key with a progress bar, and exports the log grid. ShowFailure is the
 * common exit for database calls: a failed status becomes one error box and a false result.
 */
#include "unitExchangeWindows.h"

#include "base/unitUtils.h"
#include "dialogs/dialogs.h"
#include "fraLogFrame.h"
#include "startup/dmMainData.h"
#include "startup/unitWindowServices.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

// The hook runs before the list opens, so the list shown is the refreshed one; with no hook set
// the box behaves as a plain QComboBox.
void TPopupCombo::showPopup() {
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
    // The validator is parented to the combo and goes with it; text such as "CO" is allowed while
    // typing because it can still become a match.
    combo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("COM\\d+")), combo));
    // clear() also empties the edit text, so the typed text is put back afterwards, even when that
    // port is no longer in the new list.
    combo->onPopup = [](TPopupCombo &c) {
        const QString text = c.currentText();
        c.clear();
        c.addItems(ListSerialPorts());
        c.setCurrentText(text);
    };
    return combo;
}

// The chosen text is read before clear() resets it. Example: cards {"E:", "F:"} with "F:" chosen
// gives index 1; {"E:"} with nothing chosen gives 0; {"E:", "F:"} with a vanished "G:" chosen
// gives -1, an empty choice.
void RefreshCardCombo(QComboBox &combo) {
    const QString chosen = combo.currentText();
    const QStringList cards = ListRemovableDrives();
    combo.clear();
    combo.addItems(cards);
    // Keep the card chosen while it is still there; a single card is chosen for the user.
    combo.setCurrentIndex(cards.contains(chosen) ? int(cards.indexOf(chosen)) : cards.size() == 1 ? 0 : -1);
}

TPopupCombo *MakeCardCombo(QWidget *parent) {
    auto *combo = new TPopupCombo(parent);
    combo->setObjectName(QStringLiteral("cbSD"));
    combo->setAccessibleName(QStringLiteral("cbSD"));
    combo->onPopup = [](TPopupCombo &c) { RefreshCardCombo(c); };
    RefreshCardCombo(*combo);
    return combo;
}

// The two errors differ: with no card mounted the combo is empty, while with several cards none is
// picked, because RefreshCardCombo chooses only a lone card.
bool ChosenCard(QComboBox &combo, const lang::Translator &texts, const char *noCardId) {
    RefreshCardCombo(combo);
    if (combo.count() == 0) {
        texts.Error(texts.Text(QStringLiteral("strNO_CARD")));
        return false;
    }
    if (!combo.currentText().isEmpty())
        return true;
    texts.Error(texts.Text(QString::fromLatin1(noCardId)));
    return false;
}

void AddCardTexts(lang::Translator &texts) {
    texts.Add(QStringLiteral("strNO_CARD"), QStringLiteral("Карта памяти не вставлена!"));
}

void ShowOutcome(QLabel *line, const lang::Translator &texts, bool ok, const char *okId, const char *failId) {
    const QString text = texts.Text(QString::fromLatin1(ok ? okId : failId));
    if (ok)
        texts.Information(text);
    else
        texts.Error(text);
    line->setText(text);
}

// The pattern is anchored and the text trimmed: " COM12 " gives "12", but "com3", "COM" and
// "COM3x" give an empty string.
QString PortNumber(const QString &comboText) {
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

// Only a failed requery returns false; an empty data set or a No answer returns true without
// deleting anything.
bool DeleteLogRows(TLogFrame &frame, db::DataSet &data, QProgressBar *bar, const lang::Translator &texts,
                   const LogTexts &ids, const std::function<db::Status(qint64)> &deleteById) {
    if (data.RecordCount() == 0) {
        texts.Error(texts.Text(QString::fromLatin1(ids.empty)));
        return true;
    }
    const QList<int> selected = frame.grLog->SelectedSourceRows();
    if (selected.size() < 2) {
        if (texts.Confirm(texts.Text(QString::fromLatin1(ids.confirmOne))) != dialogs::Answer::Yes)
            return true;
        // With fewer than two rows selected, the current row is deleted, or the single selected
        // row when there is no current one; with neither, nothing is deleted but the data set is
        // still requeried.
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
        // The bar is stopped also after a failed delete breaks the loop.
        ProgressStop(bar);
    }
    return ShowFailure(data.Requery("LOG_ID"), texts);
}

// Any format other than 0 or 1 is exported as CSV.
void ExportLog(TLogFrame &frame, int format, const QString &name) {
    switch (format) {
    case 0:
        ExportGridToExcel(*frame.grLog, name);
        break;
    case 1:
        ExportGridToText(*frame.grLog, name);
        break;
    default:
        if (db::DataSet *rows = frame.ExportRows()) {
            rows->Close(); // read anew: the rows as they are now
            if (ShowFailure(rows->Open(), frame.siLangRT))
                ExportGridToCsv(*frame.grLogCSVView, name);
            // The rows are released whether or not opening them succeeded.
            rows->Release();
        }
        break;
    }
}
