// Draws the fullest label of the shipped reference database (format 8, 58 x 90 mm, with the reference
// product: name, contents, advertisement, logo, certification mark, bar code, both sides) 1,000 times,
// interleaved round by round with a bare fill and blit of the same two pictures, and prints per
// drawing the minimum, median and maximum over the rounds:
//
//   draw        RenderLabelPictures from a loaded document into fresh pictures, both blitted onto a
//               target (what each drawing did before the preview kept its pictures)
//   redraw      what the preview does for each new row: read the label, product, bar-code format and
//               pictures from the databases (LoadLabelPreview), then draw and blit
//   kept        draw as above into the same two pictures every time (their memory kept), then blit
//   load        reading the label as redraw does, alone
//   frame       the same without the repaint: read, drawn into the frame's pictures and pixmaps
//   preview     what the user waits for when the preview's row changes: read the label as redraw does,
//               draw it into a shown preview frame (its kept pictures and pixmaps) and repaint the
//               frame (offscreen platform)
//   repaint     the preview frame repainted alone, nothing drawn
//   shown       as preview, but only what the new pictures changed is painted (the event loop paints
//               the two labels, as in the program)
//   smooth      one label picture scaled to the shown 176 x 272 by Qt's smooth scaling (what a label
//               does at its first repaint after a new picture)
//   bare        fill two 464 x 720 pictures white and blit both onto the same target
//   first use   preparing the fonts and stripes, and the first redraw of the fresh process
//
// Beside the times: the page faults per drawing (minor faults of the process, getrusage).
//
// Usage: bench_labels [rounds = 5] [drawings per round = 1000] [part]
// With a part (bare, draw, redraw, kept, load, frame, preview, repaint,
// shown, smooth) only that part runs: for a profiler.
#include "base/unitPictures.h"
#include "db/statement.h"
#include "labels/labelLoader.h"
#include "labels/labelRenderer.h"
#include "support/shipped_db.h"

#include "preview/fraPreviewFrame.h"

#include <QApplication>
#include <QPainter>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

struct Figures {
    std::vector<double> perDrawing; // microseconds, one per round
    std::vector<double> faults;     // page faults per drawing, one per round
    void Print(const char *name, double bareMedian) const {
        std::vector<double> v = perDrawing;
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        std::printf("%-8s min %8.1f us   median %8.1f us   max %8.1f us", name, v.front(), median, v.back());
        if (bareMedian > 0)
            std::printf("   median / bare %5.1fx", median / bareMedian);
        std::vector<double> f = faults;
        std::sort(f.begin(), f.end());
        if (!f.empty())
            std::printf("   page faults a drawing %.1f / %.1f / %.1f", f.front(), f[f.size() / 2], f.back());
        std::printf("\n");
    }
    double Median() const {
        std::vector<double> v = perDrawing;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

void Check(const db::Status &s, const char *what) {
    if (!s.ok()) {
        std::fprintf(stderr, "%s: %s\n", what, s.message().c_str());
        std::exit(1);
    }
}

labels::LabelResources MakeResources() {
    std::array<QImage, labels::kScaleFontCount> strips;
    for (int n = 1; n <= labels::kScaleFontCount; ++n)
        strips[size_t(n - 1)] = TMainPictures::Instance().Font(n);
    return labels::LabelResources(strips, TMainPictures::Instance().Bar());
}

} // namespace

int main(int argc, char **argv) {
    const auto processStart = Clock::now();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int drawings = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const std::string only = argc > 3 ? argv[3] : "";
    const auto runs = [&only](const char *part) { return only.empty() || only == part; };

    // A private copy of the reference database serves as user and reference database.
    testsupport::TempDir dir;
    db::Connection conn;
    Check(testsupport::OpenShippedCopy("Data.mdb", dir.Path("Data.mdb"), conn), "open");
    labels::PreviewRequest request;
    {
        db::Statement st(conn, "SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = 8");
        if (!st.Next())
            Check(db::Status(db::ErrorCode::Other, "no label format 8"), "label");
        request.labelId = st.Column(0).AsInt64();
    }
    request.connectionKind = 2000;
    request.etalon = true;
    const labels::PreviewConnections connections{&conn, &conn, nullptr};
    labels::RenderOptions options;
    options.values.now = {2024, 3, 5, 14, 7, 9};
    QImage target(2 * labels::kPictureWidth, labels::kPictureHeight, QImage::Format_RGB32);
    const auto blit = [&target](const labels::LabelPictures &p) {
        QPainter painter(&target);
        painter.drawImage(0, 0, p.main);
        painter.drawImage(labels::kPictureWidth, 0, p.totals);
    };

    // First use: the program's pictures are decoded at its start; the preview prepares the fonts and
    // stripes once, then draws.
    (void)TMainPictures::Instance();
    const auto prepareStart = Clock::now();
    const labels::LabelResources resources = MakeResources();
    const auto firstStart = Clock::now();
    const labels::PreviewLoad first = labels::LoadLabelPreview(connections, request);
    Check(first.status, "load");
    blit(labels::RenderLabelPictures(first.document, resources, options));
    const auto firstEnd = Clock::now();
    std::printf("first use: fonts and stripes prepared in %.2f ms, then the first redraw in %.2f ms "
                "(%.1f ms after the process started)\n",
                Microseconds(firstStart - prepareStart) / 1000, Microseconds(firstEnd - firstStart) / 1000,
                Microseconds(firstEnd - processStart) / 1000);
    std::printf("label 8: %zu elements, %zu logos, %zu marks\n", first.document.format.elements.size(),
                first.document.logos.size(), first.document.marks.size());

    // The preview frame as a window shows it.
    TPreviewFrame frame;
    frame.Clock = [] { return db::DateTime{2024, 3, 5, 14, 7, 9}; };
    frame.show();
    QApplication::processEvents();
    const auto toFrame = [&] {
        const labels::PreviewLoad load = labels::LoadLabelPreview(connections, request);
        frame.DrawPictures(load.document, resources, options);
    };
    const auto preview = [&] {
        toFrame();
        frame.repaint();
    };
    preview();

    QImage bareMain(labels::kPictureWidth, labels::kPictureHeight, QImage::Format_RGB32);
    QImage bareTotals(labels::kPictureWidth, labels::kPictureHeight, QImage::Format_RGB32);
    Figures draw, redraw, bare, shown, framed, kept, loaded, repainted, changed, smooth;
    QImage shrunk;
    labels::LabelPictures keptPictures;
    const auto timed = [drawings, &runs](Figures &figures, const auto &work, const char *part) {
        if (!runs(part))
            return;
        const long faults = MinorFaults();
        const auto t = Clock::now();
        for (int i = 0; i < drawings; ++i)
            work();
        figures.perDrawing.push_back(Microseconds(Clock::now() - t) / drawings);
        figures.faults.push_back(double(MinorFaults() - faults) / drawings);
    };
    for (int r = 0; r < rounds; ++r) {
        timed(
            draw, [&] { blit(labels::RenderLabelPictures(first.document, resources, options)); }, "draw");
        timed(
            bare,
            [&] {
                bareMain.fill(labels::kWhite);
                bareTotals.fill(labels::kWhite);
                blit(labels::LabelPictures{bareMain, bareTotals});
            },
            "bare");
        timed(
            redraw,
            [&] {
                const labels::PreviewLoad load = labels::LoadLabelPreview(connections, request);
                blit(labels::RenderLabelPictures(load.document, resources, options));
            },
            "redraw");
        timed(
            kept,
            [&] {
                labels::RenderLabelPictures(keptPictures, first.document, resources, options);
                blit(keptPictures);
            },
            "kept");
        timed(
            loaded, [&] { (void)labels::LoadLabelPreview(connections, request); }, "load");
        timed(framed, toFrame, "frame");
        timed(shown, preview, "preview");
        timed(
            repainted, [&] { frame.repaint(); }, "repaint");
        timed(
            smooth,
            [&] {
                shrunk =
                    frame.MainPicture().scaled(176, 272, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            },
            "smooth");
        timed(
            changed,
            [&] {
                toFrame();
                QApplication::processEvents();
            },
            "shown");
    }
    std::printf("%d rounds of %d drawings:\n", rounds, drawings);
    const double bareMedian = bare.perDrawing.empty() ? 0 : bare.Median();
    const std::pair<const char *, const Figures *> parts[] = {
        {"bare", &bare},     {"draw", &draw},    {"redraw", &redraw}, {"kept", &kept},
        {"load", &loaded},   {"frame", &framed}, {"preview", &shown}, {"repaint", &repainted},
        {"shown", &changed}, {"smooth", &smooth}};
    for (const auto &[name, figures] : parts)
        if (!figures->perDrawing.empty())
            figures->Print(name, figures == &bare ? 0 : bareMedian);
    return 0;
}
