#include "unitPictures.h"

#include "unitAppPath.h"
#include "unitJpeg.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace builtin_pictures_data {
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
    static const std::vector<std::pair<const char *, const char *>> files = {
        {"Close", "imgClose"},     {"Master", "imgMaster"},       {"Label", "imgLabelSR"},
        {"Product", "imgProductSR"}, {"Key", "imgKeySR"},         {"Load", "imgLoad"},
        {"Total", "imgTotal"},     {"Labels", "imgLabelRV"},      {"Product", "imgProductRV"},
        {"Key", "imgKeyRV"},       {"Conf", "imgConfRV"},         {"UpLoad", "imgUpLoadRV"},
        {"Options", "imgOptionRV"}, {"Labels", "imgLabelRS"},     {"Product", "imgProductRS"},
        {"Options", "imgOptionRS"}, {"Scale", "imgScale"},
    };
    return files;
}

// The order in which a language folder's fonts are loaded.
const QStringList &LoadOrder() {
    static const QStringList order = {"font_s_8x16", "font_s_8x22", "font_s_8x19", "font_s_12x20",
                                      "font_s_12x24", "font_m_8x16", "font_m_8x19", "font_m_8x22",
                                      "font_m_12x20", "font_m_12x24"};
    return order;
}

} // namespace

TMainPictures &TMainPictures::Instance() {
    static TMainPictures *instance = new TMainPictures();
    return *instance;
}

TMainPictures::TMainPictures() {
    for (const auto *item = builtin_pictures_data::kItems; item->name; ++item) {
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(item->data),
                                                         qsizetype(item->size));
        QImage image;
        if (bytes.startsWith("\xFF\xD8"))
            image = DecodeJpeg(bytes);
        else
            image.loadFromData(bytes, "PNG");
        builtIn_.insert(QString::fromLatin1(item->name), image);
    }
    UseBuiltInPictures();
    UseBuiltInFonts();
}

const QStringList &TMainPictures::PictureNames() {
    static const QStringList names = {"imgClose", "imgMaster", "imgLabelSR", "imgProductSR", "imgKeySR",
                                      "imgLoad", "imgTotal", "imgLabelRV", "imgProductRV", "imgKeyRV",
                                      "imgConfRV", "imgUpLoadRV", "imgOptionRV", "imgLabelRS",
                                      "imgProductRS", "imgOptionRS", "imgScale"};
    return names;
}

const QStringList &TMainPictures::FontNames() {
    static const QStringList names = {"font_s_8x16", "font_s_8x19", "font_s_8x22", "font_s_12x20",
                                      "font_s_12x24", "font_m_8x16", "font_m_8x19", "font_m_8x22",
                                      "font_m_12x20", "font_m_12x24"};
    return names;
}

QImage TMainPictures::BuiltIn(const QString &name) const { return builtIn_.value(name); }
QImage TMainPictures::Picture(const QString &name) const { return working_.value(name); }
QImage TMainPictures::FontByName(const QString &name) const { return fonts_.value(name); }

QImage TMainPictures::Font(int number) const {
    if (number < 1 || number > 10)
        number = 1;
    return fonts_.value(FontNames()[number - 1]);
}

void TMainPictures::UseBuiltInPictures() {
    for (const BuiltInUse &use : BuiltInUses())
        for (const QString &w : use.working)
            working_.insert(w, builtIn_.value(QString::fromLatin1(use.builtIn)));
    emit PicturesChanged();
}

bool TMainPictures::LoadPictureSet(QString &setName, QString *failure) {
    if (setName == QLatin1String("Classic")) {
        UseBuiltInPictures();
        return true;
    }
    QString why;
    const QString folder = AppPath() + QStringLiteral("PIC/") + setName + QLatin1Char('/');
    if (!IsPlainName(setName) || !QFileInfo(folder).isDir()) {
        why = QStringLiteral("\"%1\" is not a picture set of the folder PIC").arg(setName);
    } else {
        QHash<QString, QImage> loaded;
        for (const auto &[file, picture] : SetFiles()) {
            const QString path = folder + QString::fromLatin1(file) + QStringLiteral(".png");
            QImageReader reader(path, "PNG");
            const QImage image = reader.read();
            if (image.isNull()) {
                why = QStringLiteral("%1: %2").arg(path, reader.errorString());
                break;
            }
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
    setName = QStringLiteral("Classic");
    UseBuiltInPictures();
    return false;
}

void TMainPictures::UseBuiltInFonts() {
    for (const QString &name : FontNames())
        fonts_.insert(name, builtIn_.value(QStringLiteral("std_") + name));
}

bool TMainPictures::LoadFonts(const QString &languageFolder, QString *failure) {
    for (const QString &name : LoadOrder()) {
        const QString path = languageFolder + QStringLiteral("FONTS/") + name + QStringLiteral(".bmp");
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull()) {
            if (failure)
                *failure = QStringLiteral("%1: %2").arg(path, reader.errorString());
            return false;
        }
        fonts_.insert(name, image);
    }
    return true;
}
