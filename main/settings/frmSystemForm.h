// "Системные настройки" (the rows of SYS_SYSTEM of the attached database) and "Текста базы данных"
// (the label fields' names and the line widths' titles): editors of existing rows, opened from the
// settings dialog in working mode 1000.
#pragma once

#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "grid/gridview.h"
#include "startup/fraControlFrame.h"
#include "startup/frmSimpleForm.h"

#include <memory>

// A grid over a data set with its record edit bar, add and delete hidden, the first columns
// read-only: the one shape both editors use.
class TRowEditor : public QWidget {
    Q_OBJECT
public:
    // `gridName` names the grid (the key of its translated column captions).
    TRowEditor(db::DataSet &data, const char *gridName, std::vector<db::DataSetModel::Column> columns,
               int readOnlyColumns, QWidget *parent);
    ~TRowEditor() override;
    grid::GridView *grid;
    TControlFrame *control;
    std::unique_ptr<db::DataSetModel> model;
};

class TSystemForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TSystemForm(QWidget *parent = nullptr);
    db::DataSet qrySystem;
    TRowEditor *editor;
    QPushButton *btnClose;
};

class TSysTextForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TSysTextForm(QWidget *parent = nullptr);
    db::DataSet qryLabelName, qryFrame;
    TRowEditor *labelNames, *frames;
    QPushButton *btnClose;
};

int ShowSystemForm();
int ShowSysTextForm();
