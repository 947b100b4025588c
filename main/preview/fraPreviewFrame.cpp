/*
 * Builds the preview frame's widgets at fixed positions and shows the label renderer's main and
 * totals pictures in them. RenderLabelPreview is the way in: it stores its arguments in the frame,
 * loads the label document, reports every outcome but a ready one as a message, and passes the
 * document to DrawPictures with PreviewResources and the frame's clock and separator. DrawPictures
 * lends the frame's two images to the renderer and takes them back. ShowPictures then lays the
 * element mark over copies of them and paints those into pixmaps kept from one drawing to the
 * next. The check box repeats the last request, and double clicks or the enlarge buttons open the
 * shown picture in its own window.
 */
#include "fraPreviewFrame.h"

#include "frmPreviewForm.h"

#include "base/unitPictures.h"
#include "labels/labelLoader.h"
#include "startup/dmMainData.h"
#include "startup/unitWindowProgress.h"
#include "startup/unitWindows.h"

#include "lang/numbertext.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>

#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// Every picture is stretched to this size on screen, whatever its size in printer dots.
constexpr int kShownWidth = 178, kShownHeight = 274;

// The picture behind the two labels: a quiet shaded backing.
QPixmap WatchPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient shade(0, 0, 0, height);
    shade.setColorAt(0, QColor(236, 239, 244));
    shade.setColorAt(1, QColor(206, 212, 222));
    p.fillRect(picture.rect(), shade);
    p.setPen(QColor(190, 196, 206));
    // Diagonal hatching every 12 pixels; x starts at -height so that the 45-degree lines also
    // cover the left part of the picture.
    for (int x = -height; x < width; x += 12)
        p.drawLine(x, height, x + height, 0);
    return QPixmap::fromImage(picture);
}

QLabel *LabelImage(const char *name, const QString &accessible, int x, QWidget *parent) {
    auto *image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setAccessibleName(accessible);
    // y 44 puts the picture below the captions and the enlarge buttons.
    image->setGeometry(x, 44, kShownWidth, kShownHeight);
    image->setScaledContents(true);
    image->setFrameShape(QFrame::Box);
    return image;
}

QToolButton *EnlargeButton(const char *name, int x, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("+"));
    button->setToolTip(QStringLiteral("Увеличить"));
    button->setGeometry(x, 18, 22, 20);
    return button;
}

} // namespace

TPreviewFrame::TPreviewFrame(QWidget *parent)
    : QWidget(parent), siLangRT(QStringLiteral("TPreviewFrame"), lang::Dispatcher::Instance(), this),
      DecimalSeparator(lang::DecimalSeparator()) {
    setObjectName(QStringLiteral("TPreviewFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gbPreview = new QGroupBox(QStringLiteral("Просмотр"), this);
    gbPreview->setObjectName(QStringLiteral("gbPreview"));
    // The children are placed absolutely inside the box, so its size is fixed; the stretch after
    // it keeps it at the top.
    gbPreview->setFixedSize(392, 352);
    layout->addWidget(gbPreview);
    layout->addStretch(1);

    imgWatch = new QLabel(gbPreview);
    imgWatch->setObjectName(QStringLiteral("imgWatch"));
    imgWatch->setGeometry(2, 40, 388, 282);
    imgWatch->setPixmap(WatchPicture(388, 282));
    labNormal = new QLabel(QStringLiteral("Основная этикетка"), gbPreview);
    labNormal->setObjectName(QStringLiteral("labNormal"));
    labNormal->setGeometry(10, 20, 150, 16);
    labTotal = new QLabel(QStringLiteral("Итоговая этикетка"), gbPreview);
    labTotal->setObjectName(QStringLiteral("labTotal"));
    labTotal->setGeometry(204, 20, 150, 16);
    btnNormal = EnlargeButton("btnNormal", 166, gbPreview);
    btnTotal = EnlargeButton("btnTotal", 360, gbPreview);
    SImage = LabelImage("SImage", QStringLiteral("Основная этикетка"), 10, gbPreview);
    TImage = LabelImage("TImage", QStringLiteral("Итоговая этикетка"), 204, gbPreview);
    SImage->setProperty("accessibleTextId", QStringLiteral("labNormal.Caption")); // named in the language
    TImage->setProperty("accessibleTextId", QStringLiteral("labTotal.Caption"));
    chbEtalon = new QCheckBox(QStringLiteral("Эталонный товар"), gbPreview);
    chbEtalon->setObjectName(QStringLiteral("chbEtalon"));
    chbEtalon->setGeometry(10, 326, 150, 18);
    pbPreview = new QProgressBar(gbPreview);
    pbPreview->setObjectName(QStringLiteral("pbPreview"));
    pbPreview->setGeometry(170, 326, 212, 18);
    pbPreview->setTextVisible(false);
    // Hidden until a drawing uses it; a drawing without progress hides it again.
    pbPreview->hide();

    // The filter sees double clicks on the pictures and turns them into the enlarge buttons'
    // actions.
    SImage->installEventFilter(this);
    TImage->installEventFilter(this);
    connect(btnNormal, &QToolButton::clicked, this, &TPreviewFrame::btnNormalClick);
    connect(btnTotal, &QToolButton::clicked, this, &TPreviewFrame::btnTotalClick);
    connect(chbEtalon, &QCheckBox::toggled, this, &TPreviewFrame::chbEtalonPropertiesChange);
    siLangRT.Bind(this);
}

void TPreviewFrame::DrawPictures(const labels::LabelDocument &document,
                                 const labels::LabelResources &resources,
                                 const labels::RenderOptions &options, core::Progress *progress) {
    // The current images go into the renderer's struct so it can reuse their memory; after the
    // call main_ and total_ hold the new drawing.
    labels::LabelPictures pictures{std::move(main_), std::move(total_)};
    labels::RenderLabelPictures(pictures, document, resources, options, progress);
    main_ = std::move(pictures.main);
    total_ = std::move(pictures.totals);
    ShowPictures();
}

void TPreviewFrame::SetMark(std::optional<ElementMark> mark) {
    mark_ = mark;
    ShowPictures();
}

QImage TPreviewFrame::ShownPicture(labels::LabelSide side) const {
    // The mark is drawn on a copy, so main_ and total_ stay unmarked and a later SetMark starts
    // again from the renderer's drawing.
    QImage picture = side == labels::lsTotals ? total_ : main_;
    // A mark shows only on the picture of its own side.
    if (mark_ && mark_->side == side)
        labels::HighlightPreviewElement(picture, mark_->field, mark_->x, mark_->sizeId, labels::hmMark,
                                        mark_->h, mark_->l, mark_->y);
    return picture;
}

namespace {

// Shows the picture on the label through a pixmap kept from one drawing to the next: the label lets
// go of its copy first, so that the pixmap is painted over in place.
void ShowOn(QLabel *label, QPixmap &kept, const QImage &picture) {
    label->setPixmap(QPixmap());
    // A null picture also empties the kept pixmap, and the label stays blank.
    if (picture.isNull()) {
        kept = QPixmap();
        return;
    }
    // A new pixmap is made only when the size changes; a picture of the same size reuses the old
    // one.
    if (kept.size() != picture.size())
        kept = QPixmap(picture.size());
    {
        QPainter painter(&kept);
        // Source mode replaces every pixel, alpha included, instead of blending over the previous
        // drawing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture);
    }
    label->setPixmap(kept);
}

} // namespace

void TPreviewFrame::ShowPictures() {
    ShowOn(SImage, mainShown_, ShownPicture(labels::lsMain));
    ShowOn(TImage, totalShown_, ShownPicture(labels::lsTotals));
}

void TPreviewFrame::btnNormalClick() {
    // The enlarged window gets the picture with its mark; its result is ignored.
    ShowPreviewForm(ShownPicture(labels::lsMain));
}

void TPreviewFrame::btnTotalClick() {
    ShowPreviewForm(ShownPicture(labels::lsTotals));
}

void TPreviewFrame::chbEtalonPropertiesChange() {
    // Redraws with the last arguments so that the check box's new state reaches request.etalon;
    // before the first drawing all of them are 0.
    RenderLabelPreview(this, last_.labelId, last_.pluId, last_.connectionKind);
}

bool TPreviewFrame::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == SImage)
            btnNormalClick();
        else if (watched == TImage)
            btnTotalClick();
    }
    // The event is passed on, not consumed, so the labels still receive it.
    return QWidget::eventFilter(watched, event);
}

const labels::LabelResources &PreviewResources() {
    // Kept across calls and rebuilt only on the first call or when the cacheKey of a font strip or
    // of the bar image changes. `keys` holds the kScaleFontCount font keys, then the bar's.
    static std::unique_ptr<labels::LabelResources> resources;
    static std::vector<qint64> keys;
    const TMainPictures &pictures = TMainPictures::Instance();
    std::array<QImage, labels::kScaleFontCount> strips;
    std::vector<qint64> now;
    // Fonts are numbered from 1, the strips from 0.
    for (int n = 1; n <= labels::kScaleFontCount; ++n) {
        strips[size_t(n - 1)] = pictures.Font(n);
        now.push_back(strips[size_t(n - 1)].cacheKey());
    }
    const QImage bar = pictures.Bar();
    now.push_back(bar.cacheKey());
    if (!resources || now != keys) {
        resources = std::make_unique<labels::LabelResources>(strips, bar);
        keys = std::move(now);
    }
    return *resources;
}

void RenderLabelPreview(TPreviewFrame *frame, int64_t labelId, int64_t pluId, int connectionKind) {
    // Stored before loading, so a check-box redraw repeats this request even when loading fails.
    frame->Remember({labelId, pluId, connectionKind});
    TMainData *data = TMainData::Instance();
    const labels::PreviewConnections connections{&data->BaseConnect, &data->DataConnect, &data->TryConnect};
    labels::PreviewRequest request;
    request.labelId = labelId;
    request.pluId = pluId;
    request.connectionKind = connectionKind;
    request.etalon = frame->chbEtalon->isChecked();
    request.workMode = WorkMode;
    const labels::PreviewLoad load = labels::LoadLabelPreview(connections, request);
    // Every outcome but kReady returns before drawing, so the frame keeps its previous pictures; a
    // missing connection returns without a message.
    switch (load.outcome) {
    case labels::PreviewOutcome::kReady:
        break;
    case labels::PreviewOutcome::kNoDefaultLabel:
        data->siLangRT_MainData.Error(data->Msg("IDS_23"));
        return;
    case labels::PreviewOutcome::kNoProduct:
        data->siLangRT_MainData.Error(data->Msg("IDS_29"));
        return;
    case labels::PreviewOutcome::kNoConnection:
        return;
    case labels::PreviewOutcome::kDatabaseError:
        data->siLangRT_MainData.Error(DatabaseFailureMessage(load.status));
        return;
    }

    labels::RenderOptions options;
    // Taken from the frame so that tests can fix the time and separator.
    options.values.now = frame->Clock();
    options.values.decimalSeparator = frame->DecimalSeparator.toStdString();
    options.values.priceDecimal = SystemSettings.PRICEdecimal;
    options.workMode = WorkMode;
    options.sampleCertCode = data->Msg("strSERT_TEXT").toStdString();

    // The bar counts the elements through the window progress, on its way (the event loop paints it);
    // after the drawing it stays shown, emptied. The drawing runs inside the host's handler of a row
    // change: the host stays free.
    if (SystemSettings.SHOWprogress == 1) {
        // The progress object lives only for this drawing.
        TWindowProgress progress(frame->pbPreview, nullptr, nullptr, TWindowProgress::BarText::kCaption);
        progress.RunInsideHandler();
        frame->DrawPictures(load.document, PreviewResources(), options, &progress);
    } else {
        frame->pbPreview->hide();
        frame->DrawPictures(load.document, PreviewResources(), options);
    }
    // The product's own label format is missing: the pictures show what the scale will get, and the
    // operator is told.
    if (load.productLabelMissing)
        data->siLangRT_MainData.Error(data->Msg("IDS_29"));
}

void RegisterPreviewFrameTexts(TFrameTexts &texts) {
    // The translation dialog gets a function that builds a temporary frame on the stack and hands
    // its translator to `edit`; the frame is destroyed when the call returns.
    texts.PreviewFrame = [](const std::function<void(lang::Translator &)> &edit) {
        TPreviewFrame frame;
        edit(frame.siLangRT);
    };
}
