/*
 * Shows one label picture in a modal, borderless window of fixed size that closes when the mouse
 * is released over the picture. The window keeps its own copy of the picture.
 */
#include "frmPreviewForm.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

TPreviewForm::TPreviewForm(const QImage &picture, QWidget *parent)
    : TSimpleForm(QStringLiteral("TPreviewForm"), parent), picture_(picture) {
    setWindowFlag(Qt::FramelessWindowHint, true);
    // A zero-height button panel leaves the whole window to the picture.
    panButton->setFixedHeight(0);
    setFixedSize(466, 722);
    imgWatch = new QLabel(panMain);
    imgWatch->setObjectName(QStringLiteral("imgWatch"));
    imgWatch->setAccessibleName(QStringLiteral("Этикетка"));
    imgWatch->setProperty("accessibleTextId", QStringLiteral("imgWatch.Name")); // named in the language
    siLangRT.Add(QStringLiteral("imgWatch.Name"), QStringLiteral("Этикетка"));
    imgWatch->setGeometry(0, 0, 466, 722);
    // Centred and not scaled, so the picture shows one pixel per dot; a picture larger than 466 x
    // 722 is clipped.
    imgWatch->setAlignment(Qt::AlignCenter);
    imgWatch->setPixmap(QPixmap::fromImage(picture_));
    imgWatch->installEventFilter(this);
    FormCreate();
}

void TPreviewForm::imgWatchClick() {
    // Rejecting makes ShowPreviewForm return false.
    reject();
}

bool TPreviewForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == imgWatch && event->type() == QEvent::MouseButtonRelease) {
        imgWatchClick();
        // The release is consumed here and goes no further.
        return true;
    }
    return TSimpleForm::eventFilter(watched, event);
}

bool ShowPreviewForm(const QImage &picture) {
    TPreviewForm form(picture);
    return TSimpleForm::RunModal(form) == QDialog::Accepted;
}
