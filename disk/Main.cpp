#include "Main.h"

#include "dialogs/dialogs.h"
#include "unitDiskPages.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

using namespace disk;

namespace {

constexpr int ClientWidth = 599;
constexpr int ClientHeight = 432;
// The frame sits 2 dots left of the selected flag (the flags' places: unitDiskPages.h).

} // namespace

TForm1::TForm1(const QString &folder, const QString &opener, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), launcher_(folder, opener) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pondera 3.0"));
    setFixedSize(ClientWidth, ClientHeight);
    menu_.LoadSettings(launcher_.Folder() + QStringLiteral("/disk.ini"));
    connect(&launcher_, &TDiskLauncher::LaunchFailed, this, &TForm1::ShowLaunchError);
    FormCreate();
}

void TForm1::FormCreate() {
    // The pictures in the order they are stacked, bottom first.
    struct Picture {
        const char *name;
        int page, language;
    };
    static const Picture order[] = {{"Menu3ImageENG", 3, English}, {"Menu1ImageRUS", 1, Russian},
                                    {"Menu2ImageRUS", 2, Russian}, {"Menu3ImageRUS", 3, Russian},
                                    {"Menu1ImageENG", 1, English}, {"Menu2ImageENG", 2, English}};
    for (const Picture &pic : order) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(pic.name));
        label->setAccessibleName(QString::fromLatin1(pic.name));
        label->setGeometry(0, 0, PageWidth, PageHeight);
        label->setPixmap(QPixmap::fromImage(DrawPage(pic.page, pic.language, menu_.NewsUrl(pic.language))));
        label->setMouseTracking(true);
        label->installEventFilter(this);
        pages_[pic.language][pic.page - 1] = label;
    }

    shape1_ = new QFrame(this);
    shape1_->setObjectName(QStringLiteral("Shape1"));
    shape1_->setGeometry(RussianFlagLeft - 2, 9, 36, 26);
    shape1_->setStyleSheet(
        QStringLiteral("QFrame#Shape1 { border: 2px solid aqua; background: transparent; }"));
    shape1_->setMouseTracking(true);
    shape1_->installEventFilter(this);

    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setAccessibleName(QStringLiteral("Русский"));
    image1_->setGeometry(RussianFlagLeft, 12, 32, 20);
    image1_->setScaledContents(true);
    image1_->setPixmap(QPixmap::fromImage(DrawFlag(Russian)));
    image1_->installEventFilter(this);

    image2_ = new QLabel(this);
    image2_->setObjectName(QStringLiteral("Image2"));
    image2_->setAccessibleName(QStringLiteral("English"));
    image2_->setGeometry(BritishFlagLeft, 12, 32, 20);
    image2_->setScaledContents(true);
    image2_->setPixmap(QPixmap::fromImage(DrawFlag(English)));
    image2_->setMouseTracking(true);
    image2_->installEventFilter(this);

    BringPageToFront(1);
    ApplyLanguage();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QLabel *TForm1::ShownPage() const {
    return shown_;
}

void TForm1::BringPageToFront(int page) {
    shown_ = pages_[menu_.CurrentLanguage()][page - 1];
    shown_->raise();
    BringOverlaysToFront();
}

void TForm1::BringOverlaysToFront() {
    image1_->raise();
    image2_->raise();
    shape1_->raise();
}

void TForm1::ApplyLanguage() {
    const int flagLeft = menu_.CurrentLanguage() == Russian ? RussianFlagLeft : BritishFlagLeft;
    shape1_->move(flagLeft - 2, shape1_->y());
    BringPageToFront(1);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // Taking the press makes the release (the click) come back to the same picture.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && watched != this) {
        event->accept();
        return true;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const bool click = type == QEvent::MouseButtonRelease;
    if (click && mouse->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    const QPoint pos = mouse->position().toPoint();

    if (watched == image1_) {
        if (click && image1_->rect().contains(pos))
            FlagClick(Russian);
        return true;
    }
    if (watched == image2_) {
        if (click && image2_->rect().contains(pos))
            FlagClick(English);
        else if (!click)
            image2_->setCursor(Qt::PointingHandCursor);
        return true;
    }
    if (watched == shape1_) {
        // The frame lies over the selected flag: a click on it is a click on that flag.
        if (click && shape1_->rect().contains(pos))
            FlagClick(menu_.CurrentLanguage());
        else if (!click)
            image1_->setCursor(Qt::PointingHandCursor);
        return true;
    }
    for (auto &language : pages_) {
        for (QLabel *picture : language) {
            if (watched != picture)
                continue;
            // The page pictures cover the whole window, so their coordinates are the window's.
            PageMouseMove(picture, pos.x(), pos.y());
            if (click && picture->rect().contains(pos))
                PageClick(pos.x(), pos.y());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::PageMouseMove(QLabel *, int x, int y) {
    const bool hit = menu_.MouseMove(x, y);
    pages_[menu_.CurrentLanguage()][menu_.CurrentPage() - 1]->setCursor(hit ? Qt::PointingHandCursor
                                                                            : Qt::ArrowCursor);
}

void TForm1::PageClick(int, int) {
    const Action action = menu_.Click();
    switch (action.kind) {
    case ActionKind::None:
        return;
    case ActionKind::Exit:
        close();
        return;
    case ActionKind::ShowPage:
        BringPageToFront(action.page);
        return;
    default:
        if (const auto error = launcher_.Launch(action))
            ShowLaunchError(*error);
    }
}

void TForm1::FlagClick(int language) {
    menu_.SetLanguage(language);
    ApplyLanguage();
}

void TForm1::ShowLaunchError(int code) {
    dialogs::Box box;
    box.kind = dialogs::BoxKind::Error;
    box.caption = TDiskMenu::ErrorCaption(menu_.CurrentLanguage());
    box.text = TDiskMenu::ErrorText(menu_.CurrentLanguage(), code);
    box.buttons = dialogs::Buttons::Ok;
    dialogs::Dialogs::Current().Message(box);
}
