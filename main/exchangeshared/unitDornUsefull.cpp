/*
 * Runs the scale file builder on a window's progress bars and reports failures. BuildOnWindow
 * creates the FILES folder, builds through the data module's connection and restores the bars
 * before any failure is shown. BuildScaleFiles and BuildKeyboardFile wrap it with a new progress
 * and report through a message box.
 */
#include "unitDornUsefull.h"

#include "base/unitAppPath.h"
#include "engine/scaleFileBuilder.h"
#include "startup/dmMainData.h"
#include "startup/unitWindowProgress.h"

#include "dialogs/dialogs.h"

#include <QDir>
#include <QProgressBar>

namespace {

// plainBox selects an information box instead of an error box. Without a data module the box goes
// straight through the current dialogs, with an empty title.
void Report(const engine::BuildFailure &failure) {
    const QString text = QString::fromStdString(failure.message);
    TMainData *data = TMainData::Instance();
    const auto kind = failure.plainBox ? dialogs::BoxKind::Information : dialogs::BoxKind::Error;
    if (data)
        data->siLangRT_MainData.Message(kind, text, dialogs::Buttons::Ok);
    else
        dialogs::Dialogs::Current().Message(dialogs::Box{kind, QString(), text, dialogs::Buttons::Ok, {}});
}

} // namespace

bool BuildOnWindow(TWindowProgress &progress, const BuildRun &run, const BuildReport &report) {
    TMainData *data = TMainData::Instance();
    // With no data module or no open database, nothing is built and no box is shown.
    if (!data || !data->BaseConnect.IsOpen())
        return false;
    const QString folder = QDir(AppPath()).filePath(QStringLiteral("FILES"));
    QDir().mkpath(folder);
    std::optional<engine::BuildFailure> failure;
    {
        // The builder's bars show their captions alone. On every way out of this block the bars are
        // stopped and the window enabled again, before any box shows, and the bars show as before.
        struct Restore {
            TWindowProgress &progress;
            TWindowProgress::BarText before;
            ~Restore() {
                progress.Stop();
                progress.SetBarText(before);
            }
        } restore{progress, progress.SetBarText(TWindowProgress::BarText::kCaption)};
        engine::ScaleFileBuilder builder(data->BaseConnect, WorkMode, folder.toStdString(), progress,
                                         DataModuleTexts());
        failure = run(builder);
    }
    // The report runs after the block has ended, so the bars are already stopped and restored when
    // a box appears.
    if (failure)
        report(*failure);
    return !failure;
}

bool BuildScaleFiles(QProgressBar *pbProc, QProgressBar *pbTotal) {
    TWindowProgress progress(pbProc, pbTotal, nullptr);
    return BuildOnWindow(
        progress, [](engine::ScaleFileBuilder &b) { return b.BuildScaleFiles(); }, Report);
}

bool BuildKeyboardFile(QProgressBar *pbProc, QProgressBar *pbTotal, int layout) {
    TWindowProgress progress(pbProc, pbTotal, nullptr);
    return BuildOnWindow(
        progress, [layout](engine::ScaleFileBuilder &b) { return b.BuildKeyboardFile(layout); }, Report);
}
