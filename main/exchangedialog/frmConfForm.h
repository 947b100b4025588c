// "Конфигурация весового комплекса": the list of scales. Title and address are edited in place, the
// link type is shown; rows are added, deleted and saved through the record edit bar, and "Обновить"
// polls every listed scale (answering scales show on green).
#pragma once

#include "startup/fraControlFrame.h"
#include "startup/frmSimpleForm.h"

#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "grid/gridview.h"

#include <QProgressBar>
#include <QTimer>

#include <memory>

class TConfForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TConfForm(QWidget *parent = nullptr);
    ~TConfForm() override;

    db::DataSet qryConf;
    grid::GridView *grConfView;
    TControlFrame *ControlFrame;
    QProgressBar *pbTotal;
    QPushButton *btnRefresh, *btnExit;
    QTimer Timer;

    // Polls every listed scale and shows the answers; the current row stays.
    void btnRefreshClick();
    // Once the window shows: the first poll.
    void TimerTimer();
    // False keeps the window open (a change the operator keeps, or a refused post).
    bool FormCloseQuery();
    void done(int result) override;
    bool Report(const db::Status &status) const;
    db::DataSetModel *Model() const { return model_.get(); }

private:
    std::optional<std::string> qryConfBeforePost(db::DataSet &ds);
    std::unique_ptr<db::DataSetModel> model_;
};

int ShowConfForm();
