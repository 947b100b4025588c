// "Программирование клавиатуры": the keys of one layout with the products they call up. A key is
// given a product through the product choice; keys are freed one by one or as a group; auto-fill
// gives key n product n. In the set-up wizard it is step 3.
#pragma once

#include "startup/frmSimpleForm.h"

#include "catalogue/unitDataSetGrid.h"
#include "db/dataset.h"
#include "grid/gridview.h"

#include <memory>

class TKeyDetailForm : public TSimpleForm {
    Q_OBJECT
public:
    explicit TKeyDetailForm(QWidget *parent = nullptr);
    ~TKeyDetailForm() override;

    db::DataSet qryKeyDetail;
    grid::GridView *grKeyDetail;
    QPushButton *btnEditor, *btnClear, *btnFill, *btnClose;
    QWidget *panMaster;
    QPushButton *btnMasterPrev, *btnMasterNext, *btnMasterExit;
    int Layout = 0;

    // Opens the keys of layout `layout` (its NUM).
    bool OpenLayout(int layout);
    TDataSetGrid &Keys() const { return *keys_; }

    void btnEditorClick();
    void btnClearClick();
    void btnFillClick();

private:
    bool Report(const db::Status &status) const;
    std::unique_ptr<TDataSetGrid> keys_;
};

// Opens the keys of layout `layout`; with `wizard` as step 3 of the set-up wizard. Returns the modal
// result (in the wizard 9 back, 10 next, 2 end).
int ShowKeyDetailForm(int layout, bool wizard);
