/*
 * Writes the scale data files into the FILES folder under the application path through
 * ScaleFileBuilder, drives a window's two progress bars from the builder, and turns a build
 * failure into a message box. BuildOnWindow holds the shared path. It checks the user database
 * connection, makes sure the folder exists, and runs the given step on a builder inside a
 * ProgressGuard scope. Any failure goes to the report callback only after that scope has closed.
 * BuildScaleFiles and BuildKeyboardFile are that path with a fixed step and Report as the box.
 */
#include "unitDornUsefull.h"

#include "startup/dmMainData.h"
#include "startup/dmMainDataServices.h"
#include "engine/scaleFileBuilder.h"
#include "base/unitAppPath.h"

#include "dialogs/dialogs.h"

#include <QDir>
#include <QProgressBar>

namespace {

// Progress of the builder on the window's bars.
class WindowProgress : public exchange::BuildProgress {
public:
    WindowProgress(QProgressBar *proc, QProgressBar *total) : proc_(proc), total_(total) {}
    void Start(exchange::ProgressBar bar, int maximum, const std::string &caption) override {
        // A kFile bar goes to the file bar; any other bar value goes to the total bar.
        ProgressStart(bar == exchange::ProgressBar::kFile ? proc_ : total_, maximum,
                      QString::fromStdString(caption));
    }
    // One builder step advances both bars at once.
    void Step() override {
        ProgressStep(proc_);
        ProgressStep(total_);
    }

private:
    QProgressBar *proc_;
    QProgressBar *total_;
};

// Uses the data module's translation component when one exists, else the current dialogs; plainBox
// chooses an information box over an error box.
void Report(const exchange::BuildFailure &failure) {
    const QString text = QString::fromStdString(failure.message);
    TMainData *data = TMainData::Instance();
    const auto kind = failure.plainBox ? dialogs::BoxKind::Information : dialogs::BoxKind::Error;
    if (data)
        data->siLangRT_MainData.Message(kind, text, dialogs::Buttons::Ok);
    else
        dialogs::Dialogs::Current().Message(dialogs::Box{kind, QString(), text, dialogs::Buttons::Ok, {}});
}

} // namespace

bool BuildOnWindow(QProgressBar *pbProc, QProgressBar *pbTotal, const BuildRun &run,
                   const BuildReport &report) {
    TMainData *data = TMainData::Instance();
    // With no data module or a closed database this returns false and shows no box, so the caller
    // cannot tell it apart from a reported failure.
    if (!data || !data->BaseConnect.IsOpen())
        return false;
    const QString folder = QDir(AppPath()).filePath(QStringLiteral("FILES"));
    QDir().mkpath(folder);
    // Declared outside the block so the result outlives the builder and progress objects that are
    // destroyed at the closing brace.
    std::optional<exchange::BuildFailure> failure;
    {
        // The bars are stopped and the window enabled again on every way out, before any box shows.
        ProgressGuard guard(pbProc, pbTotal);
        WindowProgress progress(pbProc, pbTotal);
        exchange::ScaleFileBuilder builder(data->BaseConnect, WorkMode, folder.toStdString(),
                                           DataModuleTexts(), &progress);
        failure = run(builder);
    }
    if (failure)
        report(*failure);
    return !failure;
}

bool BuildScaleFiles(QProgressBar *pbProc, QProgressBar *pbTotal) {
    return BuildOnWindow(
        pbProc, pbTotal, [](exchange::ScaleFileBuilder &b) { return b.BuildScaleFiles(); }, Report);
}

bool BuildKeyboardFile(QProgressBar *pbProc, QProgressBar *pbTotal, int layout) {
    return BuildOnWindow(
        pbProc, pbTotal, [layout](exchange::ScaleFileBuilder &b) { return b.BuildKeyboardFile(layout); },
        Report);
}
