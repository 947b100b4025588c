// "Библиотека этикеток": the label formats of the user database (number above 0) with their size and
// default mark, and a preview of the current one. The title and size are edited in place and saved by
// the record bar; "Очистить" empties a format, "Стандартный" copies a standard format over it,
// "Редактор" opens the label editor and "По умолчанию" makes it the default. In working mode 1000 the
// record bar also adds and deletes formats, and the number is edited: a new format gets one element a
// label field once it is saved; the default format is never deleted.
//
// PreviewGuard: -1 while qryLabel opens, closes or cancels (no redraws), 1 when idle (a move to another
// row redraws the preview), 0 right after a row passed its checks.
#pragma once

#include "catalogue/frmRowEditForm.h"

#include <QSplitter>

#include <cstdint>
#include <optional>
#include <string>

class TPreviewFrame;
class TPreviewHost;

class TLabelRVForm : public TRowEditForm {
    Q_OBJECT
public:
    enum Column { colLABEL_ID, colNUM, colTITLE, colSIZE_ID, colDEF };

    explicit TLabelRVForm(QWidget *parent = nullptr);

    db::DataSet &qryLabel;
    grid::GridView *grLabel = nullptr;
    QSplitter *splPreview = nullptr;
    TPreviewFrame *PreviewFrame = nullptr;
    TPreviewHost *Preview = nullptr;
    QPushButton *btnClear = nullptr, *btnStandard = nullptr, *btnEditor = nullptr, *btnDefault = nullptr,
                *btnExit = nullptr;
    int PreviewGuard = -1;

    // The sizes and the formats opened, on the default format when it is listed; PreviewGuard 1.
    db::Status OpenRows();
    int64_t CurrentLabelId() const;
    void RefreshPreview();

    void btnAddClick();
    void btnDeleteClick();
    void btnClearClick();
    void btnStandardClick();
    void btnEditorClick();
    void btnDefaultClick();

private:
    std::optional<std::string> qryLabelBeforePost();
    void qryLabelAfterPost();
    // Requery on the same format and redraw; false (shown) on a failure.
    bool Reload();
};

int ShowLabelRVForm();
