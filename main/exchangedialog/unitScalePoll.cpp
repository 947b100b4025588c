/*
 * Runs the presence poll for the scale windows on the shared exchange engine, showing progress on
 * the window's bar and the main scale picture in a label. MakeScalePicture creates that label
 * hidden. PollScalesShown shows the label, polls through the data module's connection and hides
 * the label again only when asked.
 */
#include "unitScalePoll.h"

#include "base/unitPictures.h"
#include "engine/unitScaleList.h"
#include "exchangeshared/unitExchangeUi.h"
#include "startup/dmMainData.h"
#include "startup/unitWindowProgress.h"

#include <QPixmap>

QLabel *MakeScalePicture(QWidget *parent) {
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("imgScale"));
    picture->setAlignment(Qt::AlignCenter);
    picture->hide();
    return picture;
}

db::Status PollScalesShown(QProgressBar &bar, QLabel &picture, lang::Translator &texts, bool hidePicture) {
    engine::TDornExchange &engine = exchangeshared::ExchangeEngine();
    if (engine.Busy())
        return db::Status(); // an exchange holds the line; its own window shows it
    exchangeshared::PrepareEngine(engine);
    picture.setPixmap(QPixmap::fromImage(TMainPictures::Instance().Picture(QStringLiteral("imgScale"))));
    picture.show();
    // One bar serves as both bars of the progress.
    TWindowProgress progress(&bar, &bar, &texts);
    TMainData *data = TMainData::Instance();
    const db::Status s =
        engine::PollScales(engine, data->BaseConnect, progress, data->Msg("IDS_209").toStdString());
    if (hidePicture)
        picture.hide();
    return s;
}
