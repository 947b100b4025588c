// What the windows that edit rows in place share: the text of a refused save and the question when a
// window is left with a changed row.
#pragma once

#include "db/dataset.h"
#include "lang/translator.h"
#include "startup/dmMainData.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// A refused save: the heading, then each item after a line break (LF CR).
QString RefusalText(const QString &heading, const QStringList &items);

// A row's checks in the window's words, for the data set's refusal of a post: a failed look-up's
// failure in the data module's words (DatabaseFailureMessage); else the problems collected under
// `heading`; else the one refusal. `textOf` gives the text of a problem. Nothing when the row passed.
// (Check: the items, the refusal, the status and Passed() of a check before saving.)
template <class Check, class TextOf>
std::optional<std::string> CheckRefusal(const Check &check, const QString &heading, TextOf textOf) {
    if (!check.status.ok())
        return DatabaseFailureMessage(check.status).toStdString();
    if (check.Passed())
        return std::nullopt;
    if (!check.items.empty()) {
        QStringList items;
        for (const auto &problem : check.items)
            items << textOf(problem);
        return RefusalText(heading, items).toStdString();
    }
    return textOf(*check.refusal).toStdString();
}

// Leaving a window whose data set holds a changed row: the question (Yes, No, Cancel) in a confirmation
// box. Yes saves, and a refused save is shown and keeps the window; No drops the change; Cancel keeps the
// window. True when the window may go. Without a changed row: true at once.
bool ConfirmLeaveChangedRow(db::DataSet &dataSet, const lang::Translator &texts, const QString &question);
