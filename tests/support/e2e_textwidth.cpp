// The end-to-end stages' text ruler: the width in pixels that each line of standard input takes in a
// font, measured by Qt through fontconfig on the display it is started on (the stage's own), so a
// caption read from the accessibility bus is measured in the font the program draws it with. Each
// width is written as soon as its line is read, so a script can keep one ruler open.
//   e2e_textwidth FAMILY PIXEL_SIZE [bold]   one width a line, in the order read
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <iostream>
#include <string>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::cerr << "usage: e2e_textwidth FAMILY PIXEL_SIZE [bold]\n";
        return 2;
    }
    QFont font(args[1]);
    font.setPixelSize(args[2].toInt());
    font.setBold(args.size() > 3 && args[3] == QLatin1String("bold"));
    const QFontMetrics metrics(font);
    std::string line;
    while (std::getline(std::cin, line))
        std::cout << metrics.horizontalAdvance(QString::fromStdString(line)) << std::endl;
    return 0;
}
