#include "unitWindowProgress.h"

#include "dmMainDataServices.h"

#include "dialogs/dialogs.h"

#include <algorithm>
#include <climits>

namespace {

QString Q(const std::string &s) {
    return QString::fromStdString(s);
}

// A bar counts in int: larger values stop at its limit.
int BarValue(int64_t v) {
    return int(std::clamp<int64_t>(v, 0, INT_MAX));
}

} // namespace

TWindowProgress::TWindowProgress(QProgressBar *fileBar, QProgressBar *totalBar, const lang::Translator *texts,
                                 BarText barText)
    : file_(fileBar), total_(totalBar), texts_(texts), barText_(barText) {}

TWindowProgress::~TWindowProgress() {
    Stop();
}

QProgressBar *TWindowProgress::Of(maindata::Bar bar) const {
    return bar == maindata::Bar::kFile ? file_.data() : total_.data();
}

QString TWindowProgress::BarFormat(const std::string &caption) const {
    if (barText_ == BarText::kCaption)
        return caption.empty() ? QString() : Q(caption);
    return caption.empty() ? QStringLiteral("%p%") : Q(caption) + QStringLiteral(" %p%");
}

void TWindowProgress::Start(maindata::Bar bar, int64_t maximum, const std::string &caption) {
    ProgressStart(Of(bar), BarValue(maximum), BarFormat(caption));
}

void TWindowProgress::Step(maindata::Bar bar) {
    ProgressMove(Of(bar));
}

void TWindowProgress::Move(maindata::Bar bar, int64_t position, int64_t maximum) {
    // The services' position 0 means one step; here it is the bar's start.
    if (position > 0)
        ProgressMove(Of(bar), BarValue(position), BarValue(maximum));
    else
        ProgressRewind(Of(bar), BarValue(maximum));
}

void TWindowProgress::Caption(maindata::Bar bar, const std::string &caption) {
    ShowProgressText(Of(bar), BarFormat(caption));
}

TWindowProgress::BarText TWindowProgress::SetBarText(BarText barText) {
    const BarText before = barText_;
    barText_ = barText;
    return before;
}

void TWindowProgress::RunInsideHandler() {
    ProgressLeavesWindowFree(file_);
    ProgressLeavesWindowFree(total_);
    stayShown_ = true;
}

void TWindowProgress::Stop() {
    ProgressStop(file_, stayShown_);
    ProgressStop(total_, stayShown_);
}

void TWindowProgress::KeepAlive() {
    (void)ProgressKeepAlive();
}

void TWindowProgress::ErrorBox(const std::string &text) {
    if (texts_)
        texts_->Error(Q(text));
    else
        dialogs::Dialogs::Current().Error(Q(text));
}

void TWindowProgress::PlainBox(const std::string &text) {
    if (texts_)
        texts_->Information(Q(text));
    else
        dialogs::Dialogs::Current().Information(Q(text));
}
