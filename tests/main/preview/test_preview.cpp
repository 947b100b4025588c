// The preview frame, the full-size window and the splitter host, headless on the program's own
// databases, with the scripted dialog service.
#include "support/windowtest.h"

#include "base/unitPictures.h"
#include "labels/labelLoader.h"
#include "preview/fraPreviewFrame.h"
#include "preview/frmPreviewForm.h"
#include "preview/unitPreviewHost.h"
#include "startup/unitWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

const db::DateTime kNow{2024, 3, 5, 14, 7, 9};

class Preview : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame = std::make_unique<TPreviewFrame>();
        frame->Clock = [] { return kNow; };
        frame->DecimalSeparator = ".";
    }
    void TearDown() override {
        frame.reset();
        WindowTest::TearDown();
    }
    int64_t Id(db::Connection &conn, const std::string &sql) {
        db::Statement st(conn, sql);
        return st.Next() ? st.Column(0).AsInt64() : 0;
    }
    int64_t UserLabel(int num) {
        return Id(data->BaseConnect, "SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = " + std::to_string(num));
    }
    // The pictures the renderer itself draws for a request, with the frame's clock and separator.
    labels::LabelPictures Expected(int64_t labelId, int64_t pluId, bool etalon = false) {
        labels::PreviewRequest r;
        r.labelId = labelId;
        r.pluId = pluId;
        r.connectionKind = ckUser;
        r.etalon = etalon;
        r.workMode = WorkMode;
        const labels::PreviewLoad load =
            labels::LoadLabelPreview({&data->BaseConnect, &data->DataConnect, &data->TryConnect}, r);
        EXPECT_EQ(load.outcome, labels::PreviewOutcome::kReady);
        labels::RenderOptions options;
        options.values.now = kNow;
        options.values.decimalSeparator = ".";
        options.values.priceDecimal = SystemSettings.PRICEdecimal;
        options.workMode = WorkMode;
        return labels::RenderLabelPictures(load.document, PreviewResources(), options);
    }
    static void Wait(int ms, const std::function<bool()> &until = {}) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !(until && until()))
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::unique_ptr<TPreviewFrame> frame;
};

TEST_F(Preview, FrameShowsWhatTheRendererDraws) {
    EXPECT_EQ(frame->gbPreview->title(), "Просмотр");
    EXPECT_EQ(frame->labNormal->text(), "Основная этикетка");
    EXPECT_EQ(frame->labTotal->text(), "Итоговая этикетка");
    EXPECT_EQ(frame->chbEtalon->text(), "Эталонный товар");
    EXPECT_FALSE(frame->chbEtalon->isChecked());
    EXPECT_EQ(frame->SImage->size(), QSize(178, 274));
    EXPECT_TRUE(frame->SImage->hasScaledContents());
    EXPECT_EQ(frame->LastArguments().connectionKind, 0);

    const int64_t label = UserLabel(1);
    RenderLabelPreview(frame.get(), label, 0, ckUser);
    const labels::LabelPictures expected = Expected(label, 0);
    EXPECT_EQ(frame->MainPicture(), expected.main);
    EXPECT_EQ(frame->TotalPicture(), expected.totals);
    EXPECT_EQ(frame->SImage->pixmap().size(), QSize(464, 720));
    EXPECT_EQ(frame->LastArguments().labelId, label);
    EXPECT_EQ(frame->LastArguments().connectionKind, ckUser);
    EXPECT_FALSE(frame->pbPreview->isVisibleTo(frame.get())); // SHOWprogress 0

    // Ticking the check box draws the same label with the reference product, into the same pictures
    // and the same shown pixmaps, which show the new drawing.
    const uchar *pictureBits = frame->MainPicture().constBits();
    const qint64 shownBits = qint64(frame->SImage->pixmap().toImage().constBits());
    frame->chbEtalon->setChecked(true);
    EXPECT_EQ(frame->MainPicture(), Expected(label, 0, true).main);
    EXPECT_NE(frame->MainPicture(), expected.main);
    EXPECT_EQ(frame->MainPicture().constBits(), pictureBits);
    EXPECT_EQ(qint64(frame->SImage->pixmap().toImage().constBits()), shownBits);
    EXPECT_EQ(frame->SImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32), frame->MainPicture());
    EXPECT_TRUE(script.Boxes().empty());
}

// With SHOWprogress 1 the bar counts the elements through the window progress, on its way: it is
// handed a new position only when its percentage shows a change, never once per element, and its
// window stays free (the host's control keeps the focus). After the drawing it stays shown, emptied,
// never with the busy look of a 0..0 range; so too for a format without elements.
TEST_F(Preview, ProgressBarCountsTheElementsOnItsWay) {
    TSimpleForm host(QStringLiteral("TPreviewHostTest"));
    frame->setParent(host.panForm);
    host.show();
    QApplication::processEvents();
    SystemSettings.SHOWprogress = 1;
    QProgressBar *bar = frame->pbPreview;
    std::vector<int> maxima, values;
    bool hostBusy = false;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        maxima.push_back(bar->maximum());
        values.push_back(value);
        hostBusy = hostBusy || !host.panForm->isEnabled();
    });
    for (const int64_t label : {UserLabel(1), UserLabel(1) + 100000}) {
        SCOPED_TRACE(label);
        maxima.clear();
        values.clear();
        RenderLabelPreview(frame.get(), label, 0, ckUser);
        EXPECT_TRUE(bar->isVisibleTo(frame.get()));
        EXPECT_FALSE(bar->isTextVisible());
        EXPECT_LT(bar->minimum(), bar->maximum());
        EXPECT_EQ(bar->value(), bar->minimum());
        EXPECT_LT(values.size(), 10u);
    }
    // The first label has 64 elements: the bar ran to its end before it was emptied.
    maxima.clear();
    values.clear();
    RenderLabelPreview(frame.get(), UserLabel(1), 0, ckUser);
    const auto end = std::find(values.begin(), values.end(), 64);
    ASSERT_TRUE(end != values.end());
    EXPECT_EQ(maxima[size_t(end - values.begin())], 64);
    EXPECT_FALSE(hostBusy);
    EXPECT_TRUE(host.panForm->isEnabled());
    frame->setParent(nullptr);
}

TEST_F(Preview, ProductsAreDrawnAsTheScaleGetsThem) {
    Sql("BASES/Taleko.mdb", "INSERT INTO TBL_PLU (PLU_NUM, LABEL_FMT, BAR_FMT, PLU_PRICE, PLU_NAME_WATCH) "
                            "VALUES (3, 0, NULL, 12345, 'x')");
    ASSERT_TRUE(OpenUserBase());
    const int64_t plu = Id(data->BaseConnect, "SELECT PLU_ID FROM TBL_PLU WHERE PLU_NUM = 3");
    // LABEL_FMT 0: the default label, as the writer sends it; never refused.
    RenderLabelPreview(frame.get(), 0, plu, ckUser);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(frame->MainPicture(), Expected(0, plu).main);
    const QImage &main = frame->MainPicture();
    int green = 0;
    for (int y = 0; y < main.height(); ++y)
        for (int x = 0; x < main.width(); ++x)
            green += main.pixel(x, y) == labels::kValueGreen;
    EXPECT_GT(green, 0); // the product's values

    // A product without a row: the data module's message, and the pictures stay.
    const QImage before = frame->MainPicture();
    script.Reply(dialogs::Answer::Ok);
    RenderLabelPreview(frame.get(), 0, plu + 100, ckUser);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "Ошибка №4!!! Для PLU нет label_id равны нулю!!!");
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
    EXPECT_EQ(frame->MainPicture(), before);

    // A label number without a row: the same message, and the pictures are what the writer sends.
    ASSERT_TRUE(data->BaseConnect
                    .Exec("INSERT INTO TBL_PLU (PLU_NUM, LABEL_FMT, BAR_FMT, PLU_PRICE, PLU_NAME_WATCH) "
                          "VALUES (4, 77, NULL, 500, 'y')")
                    .ok());
    const int64_t orphan = Id(data->BaseConnect, "SELECT PLU_ID FROM TBL_PLU WHERE PLU_NUM = 4");
    ASSERT_NE(orphan, 0);
    script.Clear();
    script.Reply(dialogs::Answer::Ok);
    RenderLabelPreview(frame.get(), 0, orphan, ckUser);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "Ошибка №4!!! Для PLU нет label_id равны нулю!!!");
    EXPECT_EQ(frame->MainPicture(), Expected(0, orphan).main);
    EXPECT_NE(frame->MainPicture(), before);
}

TEST_F(Preview, CheckBoxBeforeAnyDrawing) {
    // The remembered arguments are all 0: the default label is looked for, and with connection kind
    // 0 nothing is drawn.
    frame->chbEtalon->setChecked(true);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_TRUE(frame->MainPicture().isNull());
    // Without a default label the data module says so.
    Sql("BASES/Taleko.mdb", "UPDATE TBL_LABEL SET DEF = 0");
    ASSERT_TRUE(OpenUserBase());
    script.Reply(dialogs::Answer::Ok);
    frame->chbEtalon->setChecked(false);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "Ошибка №3!!! Дефаултный label_id не найден!!!");
    EXPECT_TRUE(frame->MainPicture().isNull());
}

TEST_F(Preview, TranslationModeEditsTheTextsOfAFrameOfItsOwn) {
    TFrameTexts texts;
    RegisterPreviewFrameTexts(texts);
    ASSERT_TRUE(bool(texts.PreviewFrame));
    QString component, caption;
    texts.PreviewFrame([&](lang::Translator &t) {
        component = t.Component();
        caption = t.Text("chbEtalon.Caption");
    });
    EXPECT_EQ(component, "TPreviewFrame");
    EXPECT_EQ(caption, "Эталонный товар");
}

TEST_F(Preview, EnlargedPictureClosesOnAClick) {
    RenderLabelPreview(frame.get(), UserLabel(1), 0, ckUser);
    std::vector<QImage> shown;
    int result = -1;
    TSimpleForm::ModalRunner = [&](QDialog &dialog) {
        auto &form = dynamic_cast<TPreviewForm &>(dialog);
        EXPECT_EQ(form.size(), QSize(466, 722));
        EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(form.panButton->height(), 0);
        EXPECT_EQ(form.imgWatch->pixmap().size(), QSize(464, 720)); // one screen pixel a dot
        shown.push_back(form.Picture());
        form.show();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.imgWatch, &press);
        QApplication::sendEvent(form.imgWatch, &release);
        EXPECT_FALSE(form.isVisible());
        result = form.result();
        return form.result();
    };
    frame->btnNormal->click();
    frame->btnTotal->click();
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame->TImage, &twice);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], frame->MainPicture());
    EXPECT_EQ(shown[1], frame->TotalPicture());
    EXPECT_EQ(shown[2], frame->TotalPicture());
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(ShowPreviewForm(frame->MainPicture()));
}

// A splitter whose handle the test drags.
class DragSplitter : public QSplitter {
public:
    using QSplitter::moveSplitter;
};

class Host : public Preview {
protected:
    // A window with a splitter laid out as the hosts lay it out: a panel on the left, the frame on
    // the right.
    void Build(const QString &key) {
        window = std::make_unique<QWidget>();
        window->resize(800, 400);
        splitter = new DragSplitter;
        splitter->setParent(window.get());
        splitter->resize(800, 400);
        panel = new QWidget(splitter);
        hosted = PlacePreviewFrame(splitter, panel);
        host = new TPreviewHost(window.get(), splitter, hosted, key, [this] { ++draws; });
    }
    void TearDown() override {
        window.reset();
        Preview::TearDown();
    }
    std::unique_ptr<QWidget> window;
    DragSplitter *splitter = nullptr;
    QWidget *panel = nullptr;
    TPreviewFrame *hosted = nullptr;
    TPreviewHost *host = nullptr;
    int draws = 0;
};

TEST_F(Host, FirstDrawingWaitsForTheWindow) {
    Build("splLabelRV"); // 1 in the shipped reference database
    EXPECT_EQ(splitter->objectName(), "splPreview");
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(splitter->indexOf(panel), 0);
    EXPECT_EQ(splitter->indexOf(hosted), 1);
    EXPECT_EQ(splitter->widget(0)->sizePolicy().horizontalStretch(), 1);
    EXPECT_TRUE(host->IsOpen());
    EXPECT_TRUE(host->tmrPreview->isActive());
    EXPECT_EQ(host->tmrPreview->interval(), 100);
    Wait(250);
    EXPECT_EQ(draws, 0); // not visible yet
    window->show();
    Wait(1000, [this] { return draws > 0; });
    EXPECT_EQ(draws, 1);
    EXPECT_FALSE(host->tmrPreview->isActive());
    Wait(250);
    EXPECT_EQ(draws, 1); // once

    host->RefreshPreview();
    EXPECT_EQ(draws, 2);
    host->SetOpen(false);
    EXPECT_FALSE(host->IsOpen());
    host->RefreshPreview();
    EXPECT_EQ(draws, 2); // nothing while closed
    ASSERT_TRUE(host->SaveState());
    EXPECT_EQ(Setting("DATA/Data.mdb", "splLabelRV"), "0");
    host->SetOpen(true); // opening draws
    EXPECT_EQ(draws, 3);
    EXPECT_TRUE(host->IsOpen());
    ASSERT_TRUE(host->SaveState());
    EXPECT_EQ(Setting("DATA/Data.mdb", "splLabelRV"), "1");
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Host, ClosedSplitterDrawsNothing) {
    ASSERT_TRUE(data->SetSystemInt("splPLU", 0, ckReference));
    Build("splPLU");
    EXPECT_FALSE(host->IsOpen());
    EXPECT_FALSE(host->tmrPreview->isActive());
    window->show();
    Wait(300);
    host->RefreshPreview();
    EXPECT_EQ(draws, 0);
    // Dragging the splitter open is the after-open event: the preview is drawn; dragging it shut
    // again stops the drawing.
    splitter->moveSplitter(400, 1);
    EXPECT_TRUE(host->IsOpen());
    EXPECT_EQ(draws, 1);
    splitter->moveSplitter(500, 1);
    EXPECT_EQ(draws, 1);
    splitter->moveSplitter(splitter->width(), 1);
    EXPECT_FALSE(host->IsOpen());
    host->RefreshPreview();
    EXPECT_EQ(draws, 1);
    ASSERT_TRUE(host->SaveState());
    EXPECT_EQ(Setting("DATA/Data.mdb", "splPLU"), "0");
}

} // namespace
