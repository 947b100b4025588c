/*
 * Builds the side widgets of the bar-code and logo pickers: a help label that joins the given
 * UTF-8 lines, and a fixed-size logo label that decodes stored picture bytes.
 */
#include "unitFormatViews.h"

#include "labels/labelLoader.h"

#include <QStringList>

// Each view is read as UTF-8 with its explicit length, so the lines need no terminating zero.
QLabel *NewHelpLabel(QWidget *parent, std::span<const std::string_view> lines) {
    QStringList help;
    for (std::string_view line : lines)
        help << QString::fromUtf8(line.data(), qsizetype(line.size()));
    auto *label = new QLabel(help.join(QLatin1Char('\n')), parent);
    label->setObjectName(QStringLiteral("labHelp"));
    return label;
}

QLabel *NewLogoPicture(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("imgLogo"));
    label->setAccessibleName(QStringLiteral("imgLogo"));
    label->setFixedSize(132, 68);
    label->setScaledContents(true);
    label->setFrameShape(QFrame::Box);
    return label;
}

void ShowLogoPicture(QLabel *label, std::string_view stored) {
    const QImage picture = labels::DecodeStoredPicture(stored);
    // Bytes that do not decode to an image clear the label instead of leaving the previous logo on
    // show.
    if (picture.isNull())
        label->clear();
    else
        label->setPixmap(QPixmap::fromImage(picture));
}
