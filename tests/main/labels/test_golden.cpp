// Labels of the shipped reference database drawn and compared dot by dot with reviewed pictures kept
// in golden/ (the main label on the left, the totals label on the right).
//
// How the pictures were reviewed: each was opened in an image viewer at full size and checked against
// the label's design (data/CONTENT.md) and the drawing rules of the renderer: backing above the label
// silver, each element at its place and size, texts black, placeholders blue and product values green
// in the scale's fonts, the name and advertisement left (centred for a product marked so), numbers
// right, the bar code's digits legible under its stripes with the right check digit, the logo and the
// certification mark with its code, lines and frames in their widths, nothing red on these designs.
//
// A picture that differs is written to golden-actual/ in the build folder. After a deliberate change,
// run the test with TALEKO_UPDATE_GOLDEN=1 to rewrite the pictures, review each again, and commit them.
#include "fixture.h"

#include <QDir>
#include <QPainter>

namespace {

using namespace labels;
using labeltest::Databases;

QImage SideBySide(const LabelPictures &pictures) {
    QImage both(2 * kPictureWidth + 8, kPictureHeight, QImage::Format_RGB32);
    both.fill(qRgb(128, 128, 128));
    QPainter p(&both);
    p.drawImage(0, 0, pictures.main);
    p.drawImage(kPictureWidth + 8, 0, pictures.totals);
    return both;
}

void ExpectGolden(const QImage &actual, const QString &name) {
    const QString expectedPath = QStringLiteral(TALEKO_GOLDEN_DIR "/") + name + QStringLiteral(".png");
    if (qEnvironmentVariableIntValue("TALEKO_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(actual.save(expectedPath, "PNG")) << expectedPath.toStdString();
        return;
    }
    const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no reviewed picture " << expectedPath.toStdString();
    int differing = 0;
    if (expected.size() == actual.size()) {
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                differing += expected.pixel(x, y) != actual.pixel(x, y);
    }
    if (expected.size() != actual.size() || differing > 0) {
        QDir().mkpath(QStringLiteral(TALEKO_GOLDEN_ACTUAL_DIR));
        const QString actualPath =
            QStringLiteral(TALEKO_GOLDEN_ACTUAL_DIR "/") + name + QStringLiteral(".png");
        actual.save(actualPath, "PNG");
        ADD_FAILURE() << name.toStdString() << ": " << differing << " dots differ (size " << actual.width()
                      << "x" << actual.height() << "); drawn: " << actualPath.toStdString();
    }
}

class Golden : public ::testing::Test {
protected:
    // Both sides of a request on the reference database, with its own logos (the reference database
    // serves as the user database too).
    QImage Draw(PreviewRequest request, int workMode = 3000) {
        request.workMode = workMode;
        const PreviewConnections connections{&dbs.reference, &dbs.reference, nullptr};
        const PreviewLoad load = LoadLabelPreview(connections, request);
        EXPECT_EQ(load.outcome, PreviewOutcome::kReady) << load.status.message();
        RenderOptions options = labeltest::Options();
        options.workMode = workMode;
        return SideBySide(RenderLabelPictures(load.document, labeltest::Resources(), options));
    }
    PreviewRequest Label(int num, bool etalon) {
        PreviewRequest r;
        r.labelId = dbs.LabelId(dbs.reference, num);
        r.connectionKind = 2000;
        r.etalon = etalon;
        return r;
    }
    Databases dbs;
};

TEST_F(Golden, StandardLabelWithPlaceholders) {
    ExpectGolden(Draw(Label(1, false)), QStringLiteral("standard-58x40-placeholders"));
}

TEST_F(Golden, SmallLabelWithTheReferenceProduct) {
    ExpectGolden(Draw(Label(2, true)), QStringLiteral("small-58x30-reference"));
}

TEST_F(Golden, FullLabelWithLogoMarkAndAdvertisement) {
    ExpectGolden(Draw(Label(8, true)), QStringLiteral("full-58x90-reference"));
}

TEST_F(Golden, ProductOnItsOwnLabelCentredName) {
    // The standard product on label 6 with bar-code format 2 (cost), its name centred.
    dbs.Exec(dbs.reference, "UPDATE TBL_PLU SET LABEL_FMT = 6, BAR_FMT = 2, PLU_STAT = 1, PACK_WEIG = 15");
    PreviewRequest r;
    r.pluId = dbs.Scalar(dbs.reference, "SELECT PLU_ID FROM TBL_PLU");
    r.connectionKind = 1000;
    ExpectGolden(Draw(r), QStringLiteral("product-58x70"));
}

TEST_F(Golden, StandardModeDrawsTheFixedFormats) {
    // Working mode 2000: label 0 and bar-code format 0, whatever the product names.
    dbs.Exec(dbs.reference, "UPDATE TBL_PLU SET LABEL_FMT = 6, BAR_FMT = 2");
    PreviewRequest r;
    r.pluId = dbs.Scalar(dbs.reference, "SELECT PLU_ID FROM TBL_PLU");
    r.connectionKind = 1000;
    ExpectGolden(Draw(r, 2000), QStringLiteral("product-mode2000"));
}

} // namespace
