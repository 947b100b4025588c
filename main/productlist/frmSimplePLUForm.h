// The product list base: the product query qryPLU of the attached user database, its read-only grid,
// the filter bar and the label preview of the current product beside the grid, in a splitter whose
// state is the window's own setting. The catalogue (TPLUForm) derives from it, and so will the
// windows that choose a product.
//
// The grid shows qryPLU itself: its filter and sort are qryPLU's, so the product card, which walks
// qryPLU, follows the rows and the order the operator sees (catalogue/unitDataSetGrid.h).
//
// PreviewGuard: 1 while a move to another product redraws the preview; -1 while the query is opened
// or closed, while the filter changes and while the card is open.
#pragma once

#include "catalogue/fraFilterFrame.h"
#include "catalogue/unitDataSetGrid.h"
#include "startup/frmSimpleForm.h"

#include "db/dataset.h"

#include <QGroupBox>
#include <QSplitter>

#include <memory>

class TPreviewFrame;
class TPreviewHost;

class TSimplePLUForm : public TSimpleForm {
    Q_OBJECT
public:
    // The columns of the grid (grPLUView...), in order.
    enum Column {
        colPLU_ID,
        colPLU_NUM,
        colCODE_NUM,
        colPLU_NAME,
        colPLU_CONT,
        colMAIN_GROUP,
        colPLU_PRICE,
        colDAT_SALE,
        colDAYS_USEF,
        colSERT_CODE,
        colPACK_WEIG,
        colLABEL_FMT,
        colBARCOD_FMT,
        colBARCOD_PR,
        colADVERT,
        col1C_CODE,
        kColumnCount
    };

    // `splitterKey`: the window's setting of the preview splitter (read here, written by SaveSplitter).
    TSimplePLUForm(const QString &component, const QString &splitterKey, QWidget *parent = nullptr);
    ~TSimplePLUForm() override;

    db::DataSet qryPLU;
    TFilterFrame *gbFilter = nullptr;
    QLineEdit *teFilterParam = nullptr;
    QComboBox *cbFilterColumn = nullptr;
    QPushButton *btnClearFilter = nullptr, *btnClearAllFilter = nullptr;
    QWidget *panPLU = nullptr;
    QGroupBox *gbPLU = nullptr;
    grid::GridView *grPLU = nullptr;
    QSplitter *splPreview = nullptr;
    TPreviewFrame *PreviewFrame = nullptr;
    TPreviewHost *Preview = nullptr;
    int PreviewGuard = -1;

    TDataSetGrid &PLUList() const { return *list_; }

    // Price column, the columns of the working mode, the filter list, qryPLU opened; PreviewGuard 1.
    void FormCreate() override;
    // Draws the current product (PLU 0 for an empty list: the default label) while the splitter is open.
    void RefreshPreview();
    // PLU_ID of the current row; 0 when there is none.
    int64_t CurrentPluId() const;
    // Writes the splitter's state into the window's setting (after the modal run).
    bool SaveSplitter() const;

protected:
    // A database failure the operator sees as an error box.
    void ShowFailure(const db::Status &status) const;

private:
    std::unique_ptr<TDataSetGrid> list_;
};
