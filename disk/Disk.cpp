// The distribution disk's start-up menu: one window, no command line.
#include "Main.h"
#include "unitDiskPages.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QPixmap::fromImage(disk::DrawIcon())));
    TForm1 Form1(QCoreApplication::applicationDirPath());
    Form1.show();
    return app.exec();
}
