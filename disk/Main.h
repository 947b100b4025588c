// The disk menu's one window: a borderless picture menu in Russian and English. The pages are stacked
// full-window pictures; the one brought to the front last is the page shown. The click areas and what
// they do live in TDiskMenu, the launches in TDiskLauncher.
#pragma once

#include "unitDiskLauncher.h"
#include "unitDiskMenu.h"

#include <QWidget>

class QFrame;
class QLabel;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // folder: where the disk's files are looked for (the program's own folder in production);
    // opener: the program that opens them.
    explicit TForm1(const QString &folder, const QString &opener = disk::TDiskLauncher::DefaultOpener(),
                    QWidget *parent = nullptr);

    const disk::TDiskMenu &Menu() const { return menu_; }
    disk::TDiskLauncher &Launcher() { return launcher_; }
    // The page picture at the front.
    QLabel *ShownPage() const;
    QLabel *PageImage(int page, int language) const { return pages_[language][page - 1]; }
    QLabel *Image1() const { return image1_; }
    QLabel *Image2() const { return image2_; }
    QFrame *Shape1() const { return shape1_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    // The controls the pictures draw, made reachable by the keyboard and named for screen readers.
    void AddDrawnControls();
    void ApplyLanguage();
    void BringOverlaysToFront();
    void BringPageToFront(int page);
    void PageMouseMove(QLabel *picture, int x, int y);
    void PageClick(int x, int y);
    void FlagClick(int language);
    void ShowLaunchError(int code);

    disk::TDiskMenu menu_;
    disk::TDiskLauncher launcher_;
    QLabel *pages_[2][3] = {};
    QLabel *shown_ = nullptr;
    QLabel *image1_ = nullptr;
    QLabel *image2_ = nullptr;
    QFrame *shape1_ = nullptr;
};
