// "Стандартные этикетки": the label formats of the reference database with a preview of the current
// one; the chosen one is copied, title, size and every element with its texts, over a label format of
// the user database (PickStandardLabel), one step of the progress bar an element.
//
// PreviewGuard: -1 while the rows open or close, 1 once the window is prepared (a move to another row
// then redraws the preview).
#pragma once

#include "catalogue/frmStdPickForm.h"

#include <QProgressBar>
#include <QSplitter>

class TPreviewFrame;
class TPreviewHost;

class TStdLabelForm : public TStdPickForm {
    Q_OBJECT
public:
    enum Column { colLABEL_ID, colNUM, colTITLE, colSIZE, colDEF };

    explicit TStdLabelForm(int target, QWidget *parent = nullptr);

    QSplitter *splPreview = nullptr;
    TPreviewFrame *PreviewFrame = nullptr;
    TPreviewHost *Preview = nullptr;
    QProgressBar *pbProc = nullptr;
    int PreviewGuard = -1;

    // Draws the current standard format while the splitter is open.
    void RefreshPreview();

protected:
    bool Copy() override;

private:
    int target_;
};

// Shows the standard formats on the one titled `title` (the target's) and copies the chosen one over
// the user database's format `target`; true when it was copied.
bool PickStandardLabel(int target, const QString &title);
