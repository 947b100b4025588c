// The pictures the main window carries for the whole program: the button pictures (built-in or from a
// picture set in PIC/), the scale picture, the ten scale fonts (built-in or from a language folder),
// the bar-code stripes and the flag of the built-in language.
//
// No widget here: the main window shows the working pictures, the label preview reads the fonts and
// the stripes, the scale list reads the scale picture.
#pragma once

#include "core/unitTextLookup.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

// A picture file of the program's folders (a picture set, a language folder's fonts and flag): read
// only when it is a regular file within the picture bound (never a pipe, a device or a folder), then
// decoded from the bytes read as the given format. A null picture on failure; with `texts`, `why`
// tells what is wrong in the texts' words (core/unitMainDataTexts.h), naming the file.
QImage ReadPictureFile(const QString &path, const char *format);
QImage ReadPictureFile(const QString &path, const char *format, const core::TextLookup &texts, QString &why);

class TMainPictures : public QObject {
    Q_OBJECT
public:
    static TMainPictures &Instance();

    // The built-in picture of a name ("imgStdClose", "std_font_s_8x16", "imgBar", "imgFlag", ...).
    QImage BuiltIn(const QString &name) const;
    // A working picture of the main window ("imgClose", "imgLabelSR", ..., "imgScale").
    QImage Picture(const QString &name) const;
    // The working scale font of a number 1..10; any other number gives font 1.
    QImage Font(int number) const;
    // The working font by name ("font_s_8x16", ...).
    QImage FontByName(const QString &name) const;
    QImage Bar() const { return BuiltIn(QStringLiteral("imgBar")); }
    QImage Flag() const { return BuiltIn(QStringLiteral("imgFlag")); }

    // Names of the working pictures and of the scale fonts, in their fixed orders.
    static const QStringList &PictureNames();
    static const QStringList &FontNames();

    // Copies the built-in button and scale pictures into the working ones.
    void UseBuiltInPictures();
    // Loads a picture set: "Classic" is the built-in set and never touches the disk; any other name
    // must be a plain folder name of PIC/ whose PNG files load in the fixed order. On failure the set
    // name becomes "Classic", the built-in pictures are used, *failure tells why in the texts' words and
    // the result is false.
    bool LoadPictureSet(QString &setName, const core::TextLookup &texts, QString *failure);

    // Copies the built-in fonts into the working ones.
    void UseBuiltInFonts();
    // Loads the ten fonts from <folder>FONTS/<name>.bmp in the language order; stops at the first
    // failure (the fonts loaded before it stay), telling why in the texts' words.
    bool LoadFonts(const QString &languageFolder, const core::TextLookup &texts, QString *failure);

signals:
    void PicturesChanged();

private:
    TMainPictures();
    // The built-in pictures as the build encoded them, and those decoded so far (any thread may ask).
    QHash<QString, QByteArray> encoded_;
    mutable QHash<QString, QImage> decoded_;
    mutable QMutex decodedLock_;
    // The working pictures and fonts loaded from a picture set or a language folder; a name without
    // one here is its built-in picture or font.
    QHash<QString, QImage> working_;
    QHash<QString, QImage> fonts_;
};
