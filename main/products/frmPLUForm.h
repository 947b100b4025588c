// "База товаров": the product catalogue. Its buttons add, edit and delete products through the product
// card, import products and export the grid; in the set-up wizard it is step 2.
#pragma once

#include "productlist/frmSimplePLUForm.h"

#include "core/unitProgress.h"
#include "plu/unitPluCard.h"

#include <QProgressBar>

#include <cstdint>
#include <vector>

class TPLUForm : public TSimplePLUForm {
    Q_OBJECT
public:
    explicit TPLUForm(QWidget *parent = nullptr);

    QPushButton *btnImport, *btnExport, *btnAdd, *btnEdit, *btnDelete, *btnExit;
    QProgressBar *pbDelete;
    QWidget *panMaster;
    QPushButton *btnMasterPrev, *btnMasterNext, *btnMasterExit;

    // The products to work on: the selected rows top to bottom, or the focused row when none is
    // selected; one element 0 for an empty list.
    std::vector<int64_t> GetSelectedPluIds() const;
    // The common road of Add (1000), Edit (2000) and Delete (3000, shown on pbDelete through `progress`).
    void OpenCardForSelection(int mode, core::Progress *progress);

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnImportClick();
    void miExcelClick();
    void miTextClick();
};

// The show function of the catalogue (wizard: step 2 of the set-up wizard). Returns 9 or 10 from the
// wizard buttons, otherwise 2.
int ShowPLUForm(bool wizard);
