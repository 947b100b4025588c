// JPEG pictures decoded with libjpeg.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes JPEG bytes into an RGB picture; a null picture and the reason in *error on failure.
QImage DecodeJpeg(const QByteArray &bytes, QString *error = nullptr);
