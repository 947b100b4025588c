// The record edit bar: Add, Delete, Save and Cancel on one data set, enabled by the data set's state.
// The host embeds it at its bottom and binds it to its query with SetDataSet().
#pragma once

#include "db/dataset.h"
#include "lang/translator.h"

#include <QPushButton>
#include <QWidget>

class TControlFrame : public QWidget, private db::DataSetObserver {
    Q_OBJECT
public:
    explicit TControlFrame(QWidget *parent = nullptr);
    ~TControlFrame() override;

    QWidget *panControl;
    QPushButton *btnAdd, *btnDelete, *btnSave, *btnCancel;
    lang::Translator siLangRT;

    // The data source: the data set the buttons act on (nullptr: none).
    void SetDataSet(db::DataSet *dataSet);
    db::DataSet *dsControl() const { return dataSet_; }

    void btnAddClick();
    void btnDeleteClick();
    void btnSaveClick();
    void btnCancelClick();
    void dsControlStateChange();

private:
    void StateChanged(db::DataSetState state) override;
    void ReportFailure(const db::Status &status);
    db::DataSet *dataSet_ = nullptr;
};
