/*
 * Joins a refusal's heading and items, and decides whether a window may close while its data set
 * holds an unsaved row.
 */
#include "unitRowEdit.h"

QString RefusalText(const QString &heading, const QStringList &items) {
    QString text = heading;
    for (const QString &item : items)
        text += QStringLiteral("\n\r") + item;
    return text;
}

bool ConfirmLeaveChangedRow(db::DataSet &dataSet, const lang::Translator &texts, const QString &question) {
    const db::DataSetState state = dataSet.State();
    // Only the Edit and Insert states count as a changed row.
    if (state != db::DataSetState::Edit && state != db::DataSetState::Insert)
        return true;
    switch (texts.Confirm(question, dialogs::Buttons::YesNoCancel)) {
    case dialogs::Answer::Yes:
        if (db::Status s = dataSet.Post(); !s.ok()) {
            texts.Error(DatabaseFailureMessage(s));
            return false;
        }
        return true;
    case dialogs::Answer::No:
        dataSet.Cancel();
        return true;
    // Cancel, and any other answer, keeps the window open.
    default:
        return false;
    }
}
