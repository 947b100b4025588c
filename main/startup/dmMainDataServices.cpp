/*
 * Drives progress bars on a window and exports grids to files in the EXPORT folder. Starting a bar
 * marks it busy on its owning TSimpleForm, which counts running bars in a dynamic property,
 * disables panForm, shows the hourglass and installs a filter that refuses closing; stopping the
 * last bar undoes all of it. ProgressStart must be paired with ProgressStop on the same bar, or
 * the window stays disabled. Exports write through grid::ExportGrid, then open the file or show
 * its path, with messages routed through the data module's translator when one exists.
 */
#include "dmMainDataServices.h"

#include "dmMainData.h"
#include "frmSimpleForm.h"
#include "grid/gridexport.h"
#include "base/unitAppPath.h"

#include "dialogs/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QProgressBar>

namespace {

// Joins the lines of the export messages.
const QString kLf = QStringLiteral("\n\r");

// Only a bar whose top-level window is a TSimpleForm takes part in the busy state; any other bar,
// or null, gives nullptr.
TSimpleForm *OwnerOf(QProgressBar *bar) {
    return bar ? qobject_cast<TSimpleForm *>(bar->window()) : nullptr;
}

// While a window has running bars it refuses to close (close box, Escape): the operation's own window
// must outlive it.
class BusyFilter : public QObject {
public:
    // Swallows Close events (ignored, so the window stays open) and Escape key presses, but only
    // while the watched window's count is above 0; every other event passes on.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched->property(kBusyCount).toInt() > 0) {
            if (event->type() == QEvent::Close) {
                event->ignore();
                return true;
            }
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                return true;
        }
        return false;
    }
    static constexpr const char *kBusyCount = "talekoBusyBars";
};

// Counts the window's running bars: the first one disables the client panel panForm (every control;
// the bars still show their state) and sets the hourglass, the last one stopped undoes both.
void SetBusy(QProgressBar *bar, bool busy) {
    TSimpleForm *form = OwnerOf(bar);
    if (!form || !form->panForm)
        return;
    const char *kBarBusy = "talekoBusyBar";
    // The per-bar flag keeps the count honest: starting the same bar twice counts it once, so two
    // bars started and one stopped leave count 1 and the panel disabled, while stopping the second
    // brings it to 0.
    if (bar->property(kBarBusy).toBool() == busy) {
        form->repaint();
        return; // a restart of a running bar, or a stop of a stopped one
    }
    bar->setProperty(kBarBusy, busy);
    // One filter instance is shared by every window; it reads the count from the window it is
    // watching.
    static BusyFilter *filter = new BusyFilter;
    const int count = form->property(BusyFilter::kBusyCount).toInt() + (busy ? 1 : -1);
    form->setProperty(BusyFilter::kBusyCount, count);
    if (busy && count == 1) {
        form->installEventFilter(filter);
        form->setCursor(Qt::WaitCursor);
        form->panForm->setEnabled(false);
    } else if (!busy && count == 0) {
        form->removeEventFilter(filter);
        form->panForm->setEnabled(true);
        form->unsetCursor();
    }
    form->repaint();
}

QString Msg(const char *id) {
    return QString::fromStdString(DataModuleTexts().Text(id));
}

void Error(const QString &text) {
    if (TMainData *data = TMainData::Instance())
        data->siLangRT_MainData.Error(text);
    else
        dialogs::Dialogs::Current().Error(text);
}

dialogs::Answer Warning(const QString &text) {
    if (TMainData *data = TMainData::Instance())
        return data->siLangRT_MainData.Warning(text, dialogs::Buttons::Ok);
    return dialogs::Dialogs::Current().Warning(text, dialogs::Buttons::Ok);
}

QString ExportFolder() {
    return QDir(AppPath()).filePath(QStringLiteral("EXPORT"));
}

// Writes the file; an error box and an empty path on failure.
QString Export(const grid::GridView &grid, exports::Format format, const QString &name) {
    exports::Result r = grid::ExportGrid(grid, format, ExportFolder(), name);
    if (!r.ok) {
        Error(r.error);
        return {};
    }
    return QDir::toNativeSeparators(r.path);
}

} // namespace

void ProgressStart(QProgressBar *bar, int maximum, const QString &caption) {
    if (!bar)
        return;
    bar->setMinimum(0);
    bar->setMaximum(maximum);
    bar->setValue(0);
    if (!caption.isNull()) {
        bar->setFormat(caption);
        bar->setTextVisible(true);
    }
    bar->show();
    bar->repaint();
    SetBusy(bar, true);
}

void ProgressMove(QProgressBar *bar, int position, int maximum) {
    if (!bar)
        return;
    if (maximum != 0)
        bar->setMaximum(maximum);
    // Example: value 9, maximum 10: position 0 gives 10; a second step gives 11, which is clamped
    // to 10.
    const int value = position == 0 ? bar->value() + 1 : position;
    bar->setValue(std::min(value, bar->maximum()));
    bar->repaint();
}

void ProgressStep(QProgressBar *bar, int position, int maximum) {
    if (!bar)
        return;
    ProgressMove(bar, position, maximum);
    QCoreApplication::processEvents();
}

void ProgressStop(QProgressBar *bar, bool stayVisible) {
    if (!bar)
        return;
    bar->setVisible(stayVisible);
    bar->setMinimum(0);
    // With minimum and maximum both 0, a bar left visible shows Qt's busy indicator.
    bar->setMaximum(0);
    bar->setValue(0);
    bar->setFormat(QString());
    bar->repaint();
    SetBusy(bar, false);
}

void ShowProgressText(QProgressBar *bar, const QString &text) {
    if (bar)
        bar->setFormat(text);
}

bool ExportGridToExcel(const grid::GridView &grid, const QString &name) {
    const QString path = Export(grid, exports::Format::Xlsx, name);
    if (path.isEmpty())
        return false;
    if (!exports::SpreadsheetProgramInstalled()) {
        // The file was written, so true is returned even when no program can open it.
        Warning(Msg("IDS_24") + kLf + Msg("IDS_25") + kLf + QLatin1Char('"') + path + QLatin1Char('"'));
    } else {
        dialogs::Dialogs::Current().ShellOpen(path);
    }
    return true;
}

bool ExportGridToText(const grid::GridView &grid, const QString &name) {
    const QString path = Export(grid, exports::Format::Text, name);
    if (path.isEmpty())
        return false;
    dialogs::Dialogs::Current().ShellOpen(path);
    return true;
}

bool ExportGridToCsv(const grid::GridView &grid, const QString &name) {
    const QString path = Export(grid, exports::Format::Csv, name);
    if (path.isEmpty())
        return false;
    Warning(Msg("IDS_32") + kLf + QLatin1Char('"') + path + QLatin1Char('"'));
    return true;
}
