// What the windows that edit rows in place share: the text of a refused save and the question when a
// window is left with a changed row.
#pragma once

#include "db/dataset.h"
#include "lang/translator.h"

#include <QString>
#include <QStringList>

// A refused save: the heading, then each item after a line break (LF CR).
QString RefusalText(const QString &heading, const QStringList &items);

// Leaving a window whose data set holds a changed row: the question (Yes, No, Cancel) in a confirmation
// box. Yes saves, and a refused save is shown and keeps the window; No drops the change; Cancel keeps the
// window. True when the window may go. Without a changed row: true at once.
bool ConfirmLeaveChangedRow(db::DataSet &dataSet, const lang::Translator &texts, const QString &question);
