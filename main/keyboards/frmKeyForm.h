// "Программирование клавиатуры": the list of the user's keyboard layouts. The title of a layout is
// edited in place; "Редактор" opens the keys of the current layout, "Очистить" frees all its keys and
// gives it the empty-layout title.
#pragma once

#include "startup/fraControlFrame.h"
#include "startup/frmSimpleForm.h"

#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "grid/gridview.h"

#include <memory>

class TKeyForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TKeyForm(QWidget *parent = nullptr);
    ~TKeyForm() override;

    db::DataSet qryKey;
    grid::GridView *grKey;
    TControlFrame *ControlFrame;
    QPushButton *btnEditor, *btnClear, *btnExit;

    void btnEditorClick();
    void btnClearClick();
    // False keeps the window open (unsaved changes the operator wants to keep, or a refused post).
    bool FormCloseQuery();
    void done(int result) override;
    // Shows a failure in the program's words; true when there was none.
    bool Report(const db::Status &status) const;

private:
    std::optional<std::string> qryKeyBeforePost(db::DataSet &ds);
    std::unique_ptr<db::DataSetModel> model_;
};

// Opens the layout list modally; true when it closed with the OK result.
bool ShowKeyForm();
