// "Конфигурация весового комплекса": the list of scales. Title, link type, address and keyboard layout
// are edited in place; rows are added, deleted and saved through the record edit bar, "Обновить" polls
// every listed scale (answering scales show on green) and "Поиск весов" looks for new ones.
#pragma once

#include "startup/fraControlFrame.h"
#include "startup/frmSimpleForm.h"

#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "grid/gridview.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TConfForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TConfForm(QWidget *parent = nullptr);
    ~TConfForm() override;

    db::DataSet qryConf;
    grid::GridView *grConfView;
    TControlFrame *ControlFrame;
    QProgressBar *pbTotal;
    QLabel *imgScale; // the main window's scale picture while the scales are polled
    QPushButton *btnFind, *btnRefresh, *btnExit;
    QTimer Timer;
    // The serial ports the search probes: the machine's own by default.
    std::function<std::vector<std::string>()> SerialPorts;

    // Polls every listed scale and shows the answers; the current row stays.
    void btnRefreshClick();
    // Polls the known scales, then looks for new ones on the serial ports and the local network; found
    // scales are added under titles unique in the list.
    void btnFindClick();
    // The choices of the link type and keyboard columns, read again.
    bool ReopenChoices();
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
