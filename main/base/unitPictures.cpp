/*
 * Keeps the program's pictures: built-in ones compiled in as encoded bytes and decoded on first
 * use under a lock, and working ones that a picture set or a language folder's fonts may replace.
 * Picture and FontByName look first in the loaded hashes, then fall back to a built-in picture
 * through BuiltInUses or the "std_" prefix. Every file goes through ReadPicture, which bounds its
 * size and words failures with the given texts.
 */
#include "unitPictures.h"

#include "core/unitMainDataTexts.h"
#include "files/boundedfile.h"
#include "unitAppPath.h"
#include "unitJpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>

#include <initializer_list>
#include <string>
#include <string_view>

namespace builtin_pictures_data {
// One built-in picture, its name and encoded bytes; the array ends with an item whose name is
// null.
struct Item {
    const char *name;
    const unsigned char *data;
    std::size_t size;
};
extern const Item kItems[];
} // namespace builtin_pictures_data

namespace {

// Which built-in picture fills which working ones.
struct BuiltInUse {
    const char *builtIn;
    QStringList working;
};

// Picture walks this list in order, so "imgKeyRV" gives BuiltIn("imgStdKey").
const std::vector<BuiltInUse> &BuiltInUses() {
    static const std::vector<BuiltInUse> uses = {
        {"imgStdClose", {"imgClose"}},
        {"imgStdConf", {"imgConfRV"}},
        {"imgStdKey", {"imgKeySR", "imgKeyRV"}},
        {"imgStdLabel", {"imgLabelSR"}},
        {"imgStdLabels", {"imgLabelRV", "imgLabelRS"}},
        {"imgStdLoad", {"imgLoad"}},
        {"imgStdMaster", {"imgMaster"}},
        {"imgStdOptions", {"imgOptionRV", "imgOptionRS"}},
        {"imgStdProduct", {"imgProductRS", "imgProductRV", "imgProductSR"}},
        {"imgStdTotal", {"imgTotal"}},
        {"imgStdUpLoad", {"imgUpLoadRV"}},
        {"imgStdScale", {"imgScale"}},
    };
    return uses;
}

// The files of a picture set, in the order they are loaded.
const std::vector<std::pair<const char *, const char *>> &SetFiles() {
    // The same file may fill several names: Product.png fills imgProductSR, imgProductRV and
    // imgProductRS. The 17 pairs cover every name of PictureNames, so a whole set replaces every
    // working picture.
    static const std::vector<std::pair<const char *, const char *>> files = {
        {"Close", "imgClose"},       {"Master", "imgMaster"},  {"Label", "imgLabelSR"},
        {"Product", "imgProductSR"}, {"Key", "imgKeySR"},      {"Load", "imgLoad"},
        {"Total", "imgTotal"},       {"Labels", "imgLabelRV"}, {"Product", "imgProductRV"},
        {"Key", "imgKeyRV"},         {"Conf", "imgConfRV"},    {"UpLoad", "imgUpLoadRV"},
        {"Options", "imgOptionRV"},  {"Labels", "imgLabelRS"}, {"Product", "imgProductRS"},
        {"Options", "imgOptionRS"},  {"Scale", "imgScale"},
    };
    return files;
}

// The order in which a language folder's fonts are loaded.
const QStringList &LoadOrder() {
    // Differs from FontNames in where 8x19 and 8x22 stand; Font numbers follow FontNames, not this
    // order.
    static const QStringList order = {"font_s_8x16",  "font_s_8x22", "font_s_8x19", "font_s_12x20",
                                      "font_s_12x24", "font_m_8x16", "font_m_8x19", "font_m_8x22",
                                      "font_m_12x20", "font_m_12x24"};
    return order;
}

// The size of a font strip: 256 glyph cells in one row; the "m" fonts are the "s" cells doubled
// ("font_s_12x20" is 3072 x 20 dots, "font_m_12x20" 6144 x 40).
QSize FontStripSize(const QString &name) {
    // mid(7) drops "font_s_" or "font_m_": "font_m_8x16" gives 8 and 16, a strip of 4096 x 32. A
    // name without exactly one "x" after the prefix gives an invalid size that no picture matches.
    const QStringList parts = name.mid(7).split(QLatin1Char('x'));
    const int scale = name.startsWith(QLatin1String("font_m_")) ? 2 : 1;
    if (parts.size() != 2)
        return {};
    return QSize(parts[0].toInt() * 256 * scale, parts[1].toInt() * scale);
}

} // namespace

namespace {

// The text of `id` with `values` filled in by core::FillIn.
QString Said(const core::TextLookup &texts, const char *id, std::initializer_list<std::string_view> values) {
    return QString::fromStdString(core::FillIn(texts.Text(id), values));
}

// The picture, or why it is none (when `texts` is given).
QImage ReadPicture(const QString &path, const char *format, const core::TextLookup *texts, QString *why) {
    // files::ReadRegularFile with kMaxPictureBytes bounds what is decoded; its failure is worded
    // by core::UnreadableFileText with the path and the bound.
    const files::ReadResult file =
        files::ReadRegularFile(QFile::encodeName(path).toStdString(), files::kMaxPictureBytes);
    if (!file.ok()) {
        if (texts)
            *why = QString::fromStdString(
                core::UnreadableFileText(file.error, path.toStdString(), files::kMaxPictureBytes, *texts));
        return {};
    }
    QImage image;
    // `format` is imposed on the decoder rather than guessed from the bytes; why is set only when
    // texts were given.
    if (!image.loadFromData(reinterpret_cast<const uchar *>(file.bytes.data()), int(file.bytes.size()),
                            format) &&
        texts)
        *why = Said(*texts, "strPIC_NOT_PICTURE", {path.toStdString(), format});
    return image;
}

} // namespace

QImage ReadPictureFile(const QString &path, const char *format) {
    return ReadPicture(path, format, nullptr, nullptr);
}

QImage ReadPictureFile(const QString &path, const char *format, const core::TextLookup &texts, QString &why) {
    return ReadPicture(path, format, &texts, &why);
}

TMainPictures &TMainPictures::Instance() {
    // Made on the first call, which the language makes safe across threads, and never deleted, so
    // the reference stays valid to the end of the process.
    static TMainPictures *instance = new TMainPictures();
    return *instance;
}

// The loop stops at the item whose name is null; fromRawData wraps the compiled-in bytes without
// copying them, which their static storage allows.
TMainPictures::TMainPictures() {
    // Only the encoded bytes are indexed here: each picture is decoded the first time it is asked
    // for, so that start-up decodes only the few the main window shows.
    for (const auto *item = builtin_pictures_data::kItems; item->name; ++item)
        encoded_.insert(
            QString::fromLatin1(item->name),
            QByteArray::fromRawData(reinterpret_cast<const char *>(item->data), qsizetype(item->size)));
}

const QStringList &TMainPictures::PictureNames() {
    static const QStringList names = {
        "imgClose",    "imgMaster",  "imgLabelSR",   "imgProductSR", "imgKeySR",  "imgLoad",
        "imgTotal",    "imgLabelRV", "imgProductRV", "imgKeyRV",     "imgConfRV", "imgUpLoadRV",
        "imgOptionRV", "imgLabelRS", "imgProductRS", "imgOptionRS",  "imgScale"};
    return names;
}

const QStringList &TMainPictures::FontNames() {
    static const QStringList names = {"font_s_8x16",  "font_s_8x19", "font_s_8x22", "font_s_12x20",
                                      "font_s_12x24", "font_m_8x16", "font_m_8x19", "font_m_8x22",
                                      "font_m_12x20", "font_m_12x24"};
    return names;
}

// The lock is held through the decode, so two threads asking for one name decode it once. A null
// result is cached too, so a failing name is not retried.
QImage TMainPictures::BuiltIn(const QString &name) const {
    const QMutexLocker lock(&decodedLock_);
    const auto found = decoded_.constFind(name);
    if (found != decoded_.cend())
        return found.value();
    const QByteArray bytes = encoded_.value(name);
    QImage image;
    // FF D8 is the JPEG start-of-image marker; any other non-empty bytes are read as PNG, and an
    // unknown name, having empty bytes, stays a null picture.
    if (bytes.startsWith("\xFF\xD8")) {
        image = DecodeJpeg(bytes);
    } else if (!bytes.isEmpty()) {
        // Our own PNG bytes: read by Qt's PNG reader alone, without asking the image plugins.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    }
    decoded_.insert(name, image);
    return image;
}

QImage TMainPictures::Picture(const QString &name) const {
    const auto loaded = working_.constFind(name);
    if (loaded != working_.cend())
        return loaded.value();
    // A name neither loaded nor listed in BuiltInUses, such as "imgBar", gives a null picture
    // here.
    for (const BuiltInUse &use : BuiltInUses())
        if (use.working.contains(name))
            return BuiltIn(QString::fromLatin1(use.builtIn));
    return {};
}

QImage TMainPictures::FontByName(const QString &name) const {
    const auto loaded = fonts_.constFind(name);
    if (loaded != fonts_.cend())
        return loaded.value();
    // Only the ten names of FontNames map to a built-in strip, "font_s_8x16" to "std_font_s_8x16".
    return FontNames().contains(name) ? BuiltIn(QStringLiteral("std_") + name) : QImage();
}

QImage TMainPictures::Font(int number) const {
    // 3 gives "font_s_8x22"; 0 or 11 become 1 and give "font_s_8x16".
    if (number < 1 || number > 10)
        number = 1;
    return FontByName(FontNames()[number - 1]);
}

void TMainPictures::UseBuiltInPictures() {
    working_.clear(); // a working picture not loaded from a set is its built-in one
    emit PicturesChanged();
}

bool TMainPictures::LoadPictureSet(QString &setName, const core::TextLookup &texts, QString *failure) {
    // Compared exactly, so "classic" is looked for as a folder of PIC/.
    if (setName == QLatin1String("Classic")) {
        UseBuiltInPictures();
        return true;
    }
    QString why;
    const QString folder = AppPath() + QStringLiteral("PIC/") + setName + QLatin1Char('/');
    // IsPlainName is tested first, so a name such as "../x" never reaches the folder test or the
    // disk.
    if (!IsPlainName(setName) || !QFileInfo(folder).isDir()) {
        why = Said(texts, "strPIC_NO_SET", {setName.toStdString()});
    } else {
        // Pictures collect in a local hash and reach working_ only after all 17 files have loaded.
        QHash<QString, QImage> loaded;
        for (const auto &[file, picture] : SetFiles()) {
            const QString path = folder + QString::fromLatin1(file) + QStringLiteral(".png");
            const QImage image = ReadPictureFile(path, "PNG", texts, why);
            if (image.isNull())
                break;
            loaded.insert(QString::fromLatin1(picture), image);
        }
        if (why.isEmpty()) {
            for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
                working_.insert(it.key(), it.value());
            emit PicturesChanged();
            return true;
        }
    }
    if (failure)
        *failure = why;
    // The caller's set name becomes "Classic", matching the pictures now shown.
    setName = QStringLiteral("Classic");
    UseBuiltInPictures();
    return false;
}

void TMainPictures::UseBuiltInFonts() {
    // Unlike UseBuiltInPictures, sends no PicturesChanged.
    fonts_.clear(); // a working font not loaded from a language folder is its built-in one
}

bool TMainPictures::LoadFonts(const QString &languageFolder, const core::TextLookup &texts,
                              QString *failure) {
    for (const QString &name : LoadOrder()) {
        const QString path = languageFolder + QStringLiteral("FONTS/") + name + QStringLiteral(".bmp");
        QString why;
        QImage image = ReadPictureFile(path, "BMP", texts, why);
        // A strip that decoded but has the wrong size is refused: "font_s_8x22" must be exactly
        // 2048 x 22.
        if (!image.isNull() && image.size() != FontStripSize(name)) {
            const QSize strip = FontStripSize(name);
            why = Said(texts, "strFONT_WRONG_SIZE",
                       {path.toStdString(), std::to_string(image.width()), std::to_string(image.height()),
                        std::to_string(strip.width()), std::to_string(strip.height())});
            image = QImage();
        }
        if (image.isNull()) {
            if (failure)
                *failure = why;
            return false;
        }
        // Inserted one by one, so on a failure the fonts before it stay loaded and those after it
        // keep what fonts_ held.
        fonts_.insert(name, image);
    }
    return true;
}
