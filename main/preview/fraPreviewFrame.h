// The label preview frame: the main and the totals picture of a label format or a product as the
// scale prints them, the "Эталонный товар" check box, the enlarge buttons and a progress bar. The
// pictures are drawn by the label renderer (labels/labelRenderer.h) through RenderLabelPreview; the
// frame only shows them.
//
// Hosts embed the frame in a splitter (unitPreviewHost.h) and call RenderLabelPreview whenever their
// current row changes.
#pragma once

#include "db/datetime.h"
#include "labels/labelRenderer.h"
#include "lang/translator.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QToolButton;

class TPreviewFrame : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewFrame(QWidget *parent = nullptr);

    QGroupBox *gbPreview = nullptr;
    QLabel *imgWatch = nullptr; // the decorative picture behind the two labels
    QLabel *labNormal = nullptr, *labTotal = nullptr;
    QToolButton *btnNormal = nullptr, *btnTotal = nullptr;
    QLabel *SImage = nullptr, *TImage = nullptr; // main and totals label, 178 x 274, stretched
    QCheckBox *chbEtalon = nullptr;
    QProgressBar *pbPreview = nullptr;
    lang::Translator siLangRT;

    // The arguments of the last RenderLabelPreview (all 0 before the first).
    struct Arguments {
        int64_t labelId = 0;
        int64_t pluId = 0;
        int connectionKind = 0;
    };
    const Arguments &LastArguments() const { return last_; }
    void Remember(const Arguments &arguments) { last_ = arguments; }

    // The pictures shown, in printer dots (null before the first drawing).
    const QImage &MainPicture() const { return main_; }
    const QImage &TotalPicture() const { return total_; }
    // Draws a document into the pictures (their memory and the shown pixmaps' are kept from one
    // drawing to the next) and shows them.
    void DrawPictures(const labels::LabelDocument &document, const labels::LabelResources &resources,
                      const labels::RenderOptions &options, core::Progress *progress = nullptr);

    // The element the label editor marks (yellow over the paper, HighlightPreviewElement): a layer of
    // its own over the pictures, which stay as the renderer drew them; a new drawing keeps the mark.
    struct ElementMark {
        labels::LabelSide side = labels::lsMain;
        int64_t field = 0;
        int64_t x = 0, y = 0, l = 0, h = 0; // millimetres
        int64_t sizeId = 0;
    };
    void SetMark(std::optional<ElementMark> mark);
    // A picture as shown: the drawing with the mark layer over it.
    QImage ShownPicture(labels::LabelSide side) const;

    // What values are drawn with: the system clock and decimal separator unless replaced (tests fix
    // them so that a drawing is always the same).
    std::function<db::DateTime()> Clock = &db::DateTime::Now;
    QString DecimalSeparator;

    void btnNormalClick();
    void btnTotalClick();
    void chbEtalonPropertiesChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowPictures();

    Arguments last_;
    QImage main_, total_;
    QPixmap mainShown_, totalShown_; // what SImage and TImage show, painted over at each drawing
    std::optional<ElementMark> mark_;
};

// RenderLabelPreview: draws both pictures of the frame for a label format (label id; 0 with no
// product: the default label) or for a product (PLU id, label id 0) from the database of the
// connection kind (1000 user, 2000 reference, 3000 test). Failures are shown in a message box; a
// drawing that stops leaves the previous pictures.
void RenderLabelPreview(TPreviewFrame *frame, int64_t labelId, int64_t pluId, int connectionKind);

// The program's scale fonts and bar stripes prepared for drawing, made again when the fonts change.
const labels::LabelResources &PreviewResources();

struct TFrameTexts;
// Offers the frame to the translation-mode dialog: a frame of its own, whose component is edited.
void RegisterPreviewFrameTexts(TFrameTexts &texts);
