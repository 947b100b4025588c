#include "Main.h"

#include "dialogs/dialogs.h"
#include "unitDiskPages.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

using namespace disk;

namespace {

constexpr int ClientWidth = 599;
constexpr int ClientHeight = 432;
// The frame sits 2 dots left of the selected flag (the flags' places: unitDiskPages.h).

QRect AreaOf(const Rect &r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// A control the pictures draw (an item, the close button, the back arrow, the news line, a flag), for
// the keyboard and for screen readers: Tab reaches it and a frame shows it has the focus, Space or
// Enter presses it, and a screen reader names it by what the picture shows. The mouse passes through
// it to the picture beneath, which answers the pointer as before.
class TDrawnControl : public QAbstractButton {
public:
    TDrawnControl(const QString &name, const QRect &area, QWidget *parent) : QAbstractButton(parent) {
        setText(name); // read, not drawn: the picture shows it
        setGeometry(area);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 255, 255), 2, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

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
        label->setAccessibleName(PageTitle(pic.page, pic.language));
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

    AddDrawnControls();
    BringPageToFront(1);
    ApplyLanguage();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::AddDrawnControls() {
    // In the order Tab takes them, as they are read: the flags and the close button at the top, the
    // items down the page, the back arrow and the news line at the bottom. Only the page shown is
    // reached: the others are hidden behind it.
    QList<QWidget *> order;
    for (auto [flag, language] : {std::pair{image2_, English}, std::pair{image1_, Russian}}) {
        auto *key = new TDrawnControl(flag->accessibleName(), flag->rect(), flag);
        connect(key, &QAbstractButton::clicked, this, [this, language = language] { FlagClick(language); });
        order << key;
    }
    for (int language : {Russian, English})
        for (int page = 1; page <= TDiskMenu::PageCount; ++page) {
            QLabel *picture = pages_[language][page - 1];
            auto add = [&](const QString &name, const Rect &area) {
                if (name.isEmpty() || area.right <= area.left)
                    return;
                auto *key = new TDrawnControl(name, AreaOf(area), picture);
                // Pressed as the pointer would click it: in the middle of its area.
                const QPoint middle((area.left + area.right) / 2, (area.top + area.bottom) / 2);
                connect(key, &QAbstractButton::clicked, this, [this, middle] {
                    menu_.MouseMove(middle.x(), middle.y());
                    PageClick(middle.x(), middle.y());
                });
                order << key;
            };
            add(CloseText(language), TDiskMenu::ExitRect);
            const QStringList items = PageItems(page, language);
            for (int item = 1; item <= items.size(); ++item) {
                QString name = items[item - 1];
                name.remove(QStringLiteral("  ›")); // the sign of an item that turns the page
                add(name, TDiskMenu::ItemRect(page, language, item));
            }
            if (page != 1)
                add(BackText(language), TDiskMenu::BackRect);
            if (!menu_.NewsUrl(language).isEmpty())
                add(NewsText(language, menu_.NewsUrl(language)), TDiskMenu::NewsRect);
        }
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QLabel *TForm1::ShownPage() const {
    return shown_;
}

void TForm1::BringPageToFront(int page) {
    shown_ = pages_[menu_.CurrentLanguage()][page - 1];
    shown_->show();
    shown_->raise();
    // The pages behind are hidden, so that neither Tab nor a screen reader finds their items.
    for (auto &language : pages_)
        for (QLabel *picture : language)
            if (picture != shown_)
                picture->hide();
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
