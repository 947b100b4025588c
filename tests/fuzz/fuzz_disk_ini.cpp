// Fuzz target of the disk menu's settings file: any bytes as disk.ini beside the menu.
//
// What must hold: a news address the menu takes is a web address (http or https, with a host) with no
// blanks around it, and a language without one has none; the same file read again gives the same
// addresses; and an address taken that the build would write (http or https, no blank, no quote),
// written as the build writes disk.ini, reads back as itself.
#include "fuzz_check.h"

#include "unitDiskMenu.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <cstdlib>
#include <string>

namespace {

// The folder of this process (in memory where the machine has it), removed at exit.
const QString &Folder() {
    static const QString *folder = [] {
        const std::string dir = FuzzFolder("disk");
        std::atexit([] { QDir(Folder()).removeRecursively(); });
        return new QString(QString::fromStdString(dir));
    }();
    return *folder;
}

// Reads `bytes` as disk.ini into a fresh menu. Every file gets a name of its own: the settings reader
// keeps what it read of a file by its name.
disk::TDiskMenu Load(const QByteArray &bytes) {
    static unsigned serial = 0;
    const QString path = Folder() + QStringLiteral("/disk%1.ini").arg(++serial);
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    disk::TDiskMenu menu;
    menu.LoadSettings(path);
    QFile::remove(path);
    return menu;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const disk::TDiskMenu menu = Load(bytes);
    const disk::TDiskMenu again = Load(bytes);
    static const QRegularExpression buildWrites(QStringLiteral("^https?://[^ \"]+$"));
    for (int language : {disk::Russian, disk::English}) {
        const QString url = menu.NewsUrl(language);
        FUZZ_CHECK(again.NewsUrl(language) == url);
        if (url.isEmpty())
            continue;
        FUZZ_CHECK(disk::TDiskMenu::IsWebAddress(url));
        FUZZ_CHECK(url == url.trimmed());
        if (!buildWrites.match(url).hasMatch())
            continue;
        const QByteArray written =
            "[News]\nRussian=\"" + url.toUtf8() + "\"\nEnglish=\"" + url.toUtf8() + "\"\n";
        const disk::TDiskMenu back = Load(written);
        FUZZ_CHECK(back.NewsUrl(disk::Russian) == url && back.NewsUrl(disk::English) == url);
    }
    return 0;
}
