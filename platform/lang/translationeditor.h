// The run-time translation editor: a dialog over the texts of one component (TranslationTable). OK
// keeps the edits in the table for the caller to commit; Cancel drops them.
#pragma once

#include "translationtable.h"

#include <QDialog>

class QLineEdit;
class QSortFilterProxyModel;

namespace lang {

class TranslationEditor : public QDialog {
    Q_OBJECT
public:
    explicit TranslationEditor(TranslationTable &table, QWidget *parent = nullptr);

private:
    QSortFilterProxyModel *filter_;
    QLineEdit *search_;
};

} // namespace lang
