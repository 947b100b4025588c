/*
 * Adapts the core::Progress calls to the window's two bars by passing each one to the window
 * services' Progress functions, with values clamped to int and a bar format built from the
 * caption. Message boxes go through the translation component when there is one, otherwise through
 * the current dialog service. The cancel button is created on the first OfferCancel that has a
 * handler and is reused after that; Stop withdraws it and stops both bars, and the destructor
 * calls Stop.
 */
#include "unitWindowProgress.h"

#include "unitWindowServices.h"

#include "dialogs/dialogs.h"

#include <QEvent>
#include <QPushButton>

#include <algorithm>
#include <climits>

namespace {

QString Q(const std::string &s) {
    return QString::fromStdString(s);
}

// A bar counts in int: larger values stop at its limit.
int BarValue(int64_t v) {
    // Examples: -5 gives 0, and 5 000 000 000 gives INT_MAX.
    return int(std::clamp<int64_t>(v, 0, INT_MAX));
}

} // namespace

// The button of an offer to stop: a child of the bars' window outside its client panel, laid over the
// right end of the bar and moved with it.
class TWindowProgress::CancelOffer : public QObject {
public:
    explicit CancelOffer(QProgressBar *bar) : bar_(bar) {
        QWidget *window = bar->window();
        button_ = new QPushButton(window);
        button_->setObjectName(QStringLiteral("btnCancelWork"));
        button_->setCursor(Qt::ArrowCursor); // the window shows the hourglass meanwhile
        button_->hide();
        QObject::connect(button_, &QPushButton::clicked, this, [this] {
            // The call may withdraw the offer; it runs on a copy.
            if (const std::function<void()> cancel = cancel_)
                cancel();
        });
        // The button is placed in window coordinates, so moves and resizes of both the bar and its
        // window must reposition it.
        bar->installEventFilter(this);
        window->installEventFilter(this);
    }
    // The button is a child of the window, not of this object, so it is deleted here; if the
    // window has already deleted it, the QPointer is null and nothing happens.
    ~CancelOffer() override { delete button_.data(); }
    CancelOffer(const CancelOffer &) = delete;
    CancelOffer &operator=(const CancelOffer &) = delete;

    void Offer(const QString &caption, std::function<void()> cancel) {
        cancel_ = std::move(cancel);
        if (!button_)
            return;
        // An empty handler withdraws the offer: the button is hidden and the event filter stops
        // placing it.
        if (!cancel_) {
            button_->hide();
            return;
        }
        button_->setText(caption);
        Place();
        button_->show();
        // The button overlaps the bar, so it is raised above it.
        button_->raise();
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        // The button is repositioned only while an offer stands; the event itself always passes on
        // unchanged.
        if (cancel_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
            Place();
        return QObject::eventFilter(watched, event);
    }

private:
    void Place() {
        if (!bar_ || !button_)
            return;
        const QPoint at = bar_->mapTo(button_->parentWidget(), QPoint(0, 0));
        // The button takes its preferred width, at least 80 px, but never more than the bar: a
        // hint of 60 on a 300 px bar gives 80, and on a 50 px bar gives 50.
        const int width = std::min(std::max(button_->sizeHint().width(), 80), std::max(bar_->width(), 1));
        // It is aligned to the bar's right end at the bar's height, so it covers the bar's last
        // part.
        button_->setGeometry(at.x() + bar_->width() - width, at.y(), width, bar_->height());
    }

    QPointer<QProgressBar> bar_;
    QPointer<QPushButton> button_;
    std::function<void()> cancel_;
};

TWindowProgress::TWindowProgress(QProgressBar *fileBar, QProgressBar *totalBar, const lang::Translator *texts,
                                 BarText barText)
    : file_(fileBar), total_(totalBar), texts_(texts), barText_(barText) {}

TWindowProgress::~TWindowProgress() {
    Stop();
}

QProgressBar *TWindowProgress::Of(core::Bar bar) const {
    return bar == core::Bar::kFile ? file_.data() : total_.data();
}

QString TWindowProgress::BarFormat(const std::string &caption) const {
    // With kCaption an empty caption gives a null string, which ProgressStart treats as leaving
    // the bar's format unchanged.
    if (barText_ == BarText::kCaption)
        return caption.empty() ? QString() : Q(caption);
    // QProgressBar replaces %p with the percentage: "Load" becomes "Load %p%", shown as "Load
    // 45%".
    return caption.empty() ? QStringLiteral("%p%") : Q(caption) + QStringLiteral(" %p%");
}

void TWindowProgress::Start(core::Bar bar, int64_t maximum, const std::string &caption) {
    ProgressStart(Of(bar), BarValue(maximum), BarFormat(caption));
}

void TWindowProgress::Step(core::Bar bar) {
    ProgressMove(Of(bar));
}

void TWindowProgress::Move(core::Bar bar, int64_t position, int64_t maximum) {
    // The services' position 0 means one step; here it is the bar's start.
    if (position > 0)
        ProgressMove(Of(bar), BarValue(position), BarValue(maximum));
    else
        ProgressRewind(Of(bar), BarValue(maximum));
}

void TWindowProgress::Caption(core::Bar bar, const std::string &caption) {
    ShowProgressText(Of(bar), BarFormat(caption));
}

TWindowProgress::BarText TWindowProgress::SetBarText(BarText barText) {
    const BarText before = barText_;
    barText_ = barText;
    return before;
}

void TWindowProgress::RunInsideHandler() {
    // The mark stays on the bars for their lifetime, and stayShown_ makes every later Stop leave
    // them visible.
    ProgressLeavesWindowFree(file_);
    ProgressLeavesWindowFree(total_);
    stayShown_ = true;
}

void TWindowProgress::OfferCancel(const std::string &caption, std::function<void()> cancel) {
    // The total bar is preferred for the button, and the file bar is used only when there is no
    // total bar.
    QProgressBar *bar = total_ ? total_.data() : file_.data();
    // The offer is created only for a non-empty handler and an existing bar, so a withdrawal
    // before any offer creates nothing.
    if (!cancel_ && bar && cancel)
        cancel_ = std::make_unique<CancelOffer>(bar);
    if (cancel_)
        cancel_->Offer(Q(caption), std::move(cancel));
}

void TWindowProgress::Stop() {
    // The offer is withdrawn before the bars stop, so the button never outlives the work.
    if (cancel_)
        cancel_->Offer(QString(), nullptr);
    ProgressStop(file_, stayShown_);
    ProgressStop(total_, stayShown_);
}

void TWindowProgress::KeepAlive() {
    (void)ProgressKeepAlive();
}

void TWindowProgress::ErrorBox(const std::string &text) {
    // texts_ is never deleted here, so the component must outlive this object.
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
