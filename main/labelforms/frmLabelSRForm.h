// "Формирование этикетки": the label of working mode 2000, where every product prints with the fixed
// label format 0 and the fixed bar-code format 0; also step 1 of the set-up wizard. The operator picks
// a standard label and a standard bar code for the two fixed formats and edits the label's four
// advertisement lines (texts 9 and 10 of the main label, 19 and 20 of the totals label), with a preview
// of the result. Every change is written at once.
#pragma once

#include "startup/frmSimpleForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>

#include <array>
#include <cstdint>

class TPreviewFrame;
class TPreviewHost;

class TLabelSRForm : public TSimpleForm {
    Q_OBJECT
public:
    // The advertisement lines: their text numbers.
    static constexpr std::array<int, 4> kAdvertTexts = {9, 10, 19, 20};

    explicit TLabelSRForm(QWidget *parent = nullptr);

    QLineEdit *teLabel = nullptr, *teBar = nullptr;
    QPushButton *btnLabel = nullptr, *btnBar = nullptr;
    QGroupBox *gbAdvert = nullptr, *gbNormal = nullptr, *gbTotal = nullptr;
    std::array<QLineEdit *, 4> teAdvert{};
    std::array<QPushButton *, 4> btnAdvert{};
    QSplitter *splPreview = nullptr;
    TPreviewFrame *PreviewFrame = nullptr;
    TPreviewHost *Preview = nullptr;
    QPushButton *btnExit = nullptr;
    QWidget *panMaster = nullptr;
    QPushButton *btnMasterPrev = nullptr, *btnMasterNext = nullptr, *btnMasterExit = nullptr;

    int64_t LabelId() const { return labelId_; }
    // Format 0 and bar-code format 0 read again: the titles and the advertisement lines.
    void ReadFormats();
    void RefreshPreview();

    void btnLabelClick();
    void btnBarClick();
    // "..." of line k (0..3).
    void btnAdvertClick(int k);

private:
    void ShowFailure(const QString &message) const;
    int64_t labelId_ = 0;
};

// Shows the page (wizard: as step 1 of the set-up wizard); its modal result (a WizardStep in the wizard).
int ShowLabelSetupForm(bool wizard);
