#include "unitWindowServices.h"

#include "base/unitAppPath.h"
#include "core/unitMainDataTexts.h"
#include "dmMainData.h"
#include "frmSimpleForm.h"
#include "grid/gridexport.h"

#include "dialogs/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

const QString kLf = QStringLiteral("\n\r");

TSimpleForm *OwnerOf(QProgressBar *bar) {
    return bar ? qobject_cast<TSimpleForm *>(bar->window()) : nullptr;
}

// While a window has running bars it refuses to close (close box, Escape): the operation's own window
// must outlive it.
class BusyFilter : public QObject {
public:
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

// Marks a bar whose work runs inside one of its window's handlers: it leaves the window free.
constexpr const char *kLeavesWindowFree = "talekoBarLeavesWindowFree";

// Counts the window's running bars: the first one disables the client panel panForm (every control;
// the bars still show their state) and sets the hourglass, the last one stopped undoes both (a bar
// marked to leave the window free counts for nothing). The window is painted by the event loop.
void SetBusy(QProgressBar *bar, bool busy) {
    TSimpleForm *form = OwnerOf(bar);
    if (!form || !form->panForm || bar->property(kLeavesWindowFree).toBool())
        return;
    const char *kBarBusy = "talekoBusyBar";
    if (bar->property(kBarBusy).toBool() == busy)
        return; // a restart of a running bar, or a stop of a stopped one
    bar->setProperty(kBarBusy, busy);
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
}

using Clock = std::chrono::steady_clock;
// How often pending events are processed at most (input stays responsive) and how often a bar moves
// on its way at most (twenty pictures a second: smooth to the eye, and painting a bar costs about a
// millisecond).
constexpr auto kPace = std::chrono::milliseconds(20);
constexpr auto kBarPace = std::chrono::milliseconds(50);

class BarCount;
void Show(QProgressBar *bar, BarCount &c, bool now);

// What a bar counts, kept beside it (a child object, gone with the bar), and what it shows of that.
class BarCount : public QObject {
public:
    explicit BarCount(QProgressBar *bar) : QObject(bar), bar_(bar) {
        late_.setSingleShot(true);
        QObject::connect(&late_, &QTimer::timeout, this, [this, bar] { Show(bar, *this, false); });
    }
    ~BarCount() override {
        for (BarCount *&recent : recent_)
            if (recent == this)
                recent = nullptr;
    }
    int position = 0;
    int maximum = 0;
    int shownPercent = -1;      // -1: no maximum (the bar shows that it is busy)
    Clock::time_point nextShow; // a new percentage before this waits for the event loop

    // Work steps its bars in turn, many times: the counts of the last few bars are at hand.
    static BarCount &Of(QProgressBar *bar) {
        for (BarCount *recent : recent_)
            if (recent && recent->bar_ == bar)
                return *recent;
        BarCount *found = nullptr;
        for (QObject *child : bar->children())
            if ((found = dynamic_cast<BarCount *>(child)))
                break;
        if (!found)
            found = new BarCount(bar);
        recent_[next_++ % std::size(recent_)] = found;
        return *found;
    }
    int Percent() const { return maximum > 0 ? int(int64_t(position) * 100 / maximum) : -1; }
    // Shows the count once the pace allows (the timer runs in the event loop).
    void ShowLater(Clock::time_point now) {
        if (!late_.isActive())
            late_.start(int(std::chrono::ceil<std::chrono::milliseconds>(nextShow - now).count()));
    }
    void Settled() { late_.stop(); }

private:
    QProgressBar *bar_;
    QTimer late_;
    static inline BarCount *recent_[4] = {};
    static inline unsigned next_ = 0;
};

// Changes the bar without painting it now; the event loop paints it.
template <typename Change> void Quietly(QProgressBar *bar, Change change) {
    bar->setUpdatesEnabled(false);
    change();
    bar->setUpdatesEnabled(true);
}

// Hands the count to the bar when what the bar shows changes: at once when `now` (a start, a rewind, a
// stop) or when it reaches its end, otherwise at most every kBarPace (the last count wins).
void Show(QProgressBar *bar, BarCount &c, bool now) {
    const int percent = c.Percent();
    if (!now && percent == c.shownPercent)
        return;
    const Clock::time_point at = Clock::now();
    if (!now && percent < 100 && at < c.nextShow) {
        c.ShowLater(at);
        return;
    }
    Quietly(bar, [&] {
        bar->setRange(0, c.maximum);
        bar->setValue(c.position);
    });
    c.shownPercent = percent;
    c.Settled();
    if (!now)
        c.nextShow = at + kBarPace;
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

// Writes the file; on failure an error box naming the file and why (a full disk, a folder that can
// only be read ...) and an empty path.
QString Export(const grid::GridView &grid, grid::exports::Format format, const QString &name) {
    grid::exports::Result r = grid::ExportGrid(grid, format, ExportFolder(), name);
    if (!r.ok) {
        const core::TextLookup &texts = DataModuleTexts();
        const std::string file = QDir::toNativeSeparators(r.path).toStdString();
        Error(QString::fromStdString(core::FillIn(texts.Text("strEXPORT_FAILED"), {file})) + kLf +
              QString::fromStdString(core::FileFailureReason(
                  r.errorNumber, texts, r.errorNumber ? std::string() : r.error.toStdString())));
        return {};
    }
    return QDir::toNativeSeparators(r.path);
}

} // namespace

void ProgressStart(QProgressBar *bar, int maximum, const QString &caption) {
    if (!bar)
        return;
    BarCount &c = BarCount::Of(bar);
    c.position = 0;
    c.maximum = std::max(maximum, 0);
    Show(bar, c, true);
    if (!caption.isNull()) {
        bar->setFormat(caption);
        bar->setTextVisible(true);
    }
    bar->show();
    SetBusy(bar, true);
}

void ProgressMove(QProgressBar *bar, int position, int maximum) {
    if (!bar)
        return;
    BarCount &c = BarCount::Of(bar);
    if (maximum > 0)
        c.maximum = maximum;
    const int64_t value = position == 0 ? int64_t(c.position) + 1 : position;
    if (value >= 0)
        c.position = int(std::min<int64_t>(value, c.maximum));
    Show(bar, c, false);
}

void ProgressRewind(QProgressBar *bar, int maximum) {
    if (!bar)
        return;
    BarCount &c = BarCount::Of(bar);
    if (maximum > 0)
        c.maximum = maximum;
    c.position = 0;
    Show(bar, c, true);
}

void ProgressStep(QProgressBar *bar, int position, int maximum) {
    if (!bar)
        return;
    ProgressMove(bar, position, maximum);
    ProgressKeepAlive();
}

void ProgressStop(QProgressBar *bar, bool stayVisible) {
    if (!bar)
        return;
    BarCount &c = BarCount::Of(bar);
    c.position = c.maximum = 0;
    Show(bar, c, true);
    // Empty, not busy: a bar whose range is 0..0 is drawn as work of unknown length.
    Quietly(bar, [bar] {
        bar->setRange(0, 1);
        bar->setValue(0);
    });
    bar->setFormat(QString());
    bar->setVisible(stayVisible);
    SetBusy(bar, false);
}

void ProgressLeavesWindowFree(QProgressBar *bar) {
    if (bar)
        bar->setProperty(kLeavesWindowFree, true);
}

void ShowProgressText(QProgressBar *bar, const QString &text) {
    if (bar && bar->format() != text)
        bar->setFormat(text);
}

int ProgressKeepAlive() {
    static Clock::time_point next{};
    Clock::time_point now = Clock::now();
    if (now >= next) {
        QCoreApplication::processEvents();
        now = Clock::now();
        next = now + kPace;
    }
    return int(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

bool ExportGridToExcel(const grid::GridView &grid, const QString &name) {
    const QString path = Export(grid, grid::exports::Format::Xlsx, name);
    if (path.isEmpty())
        return false;
    if (!grid::exports::SpreadsheetProgramInstalled()) {
        Warning(Msg("IDS_24") + kLf + Msg("IDS_25") + kLf + QLatin1Char('"') + path + QLatin1Char('"'));
    } else {
        dialogs::Dialogs::Current().ShellOpen(path);
    }
    return true;
}

bool ExportGridToText(const grid::GridView &grid, const QString &name) {
    const QString path = Export(grid, grid::exports::Format::Text, name);
    if (path.isEmpty())
        return false;
    dialogs::Dialogs::Current().ShellOpen(path);
    return true;
}

bool ExportGridToCsv(const grid::GridView &grid, const QString &name) {
    const QString path = Export(grid, grid::exports::Format::Csv, name);
    if (path.isEmpty())
        return false;
    Warning(Msg("IDS_32") + kLf + QLatin1Char('"') + path + QLatin1Char('"'));
    return true;
}
