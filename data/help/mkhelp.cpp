// mkhelp: turns an operator guide written as HTML into the PDF file the program opens as its help.
//
//   mkhelp SOURCE.html OUT.pdf
//
// The PDF is written beside OUT under a temporary name and renamed over it once complete.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkhelp SOURCE.html OUT.pdf\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mkhelp: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(out).absolutePath());
    const QString temporary = out + QStringLiteral(".tmp");
    {
        QPdfWriter pdf(temporary);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Pondera 3.0"));
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        document.setHtml(QString::fromUtf8(source.readAll()));
        document.print(&pdf);
    }
    QFile::remove(out);
    if (!QFile::rename(temporary, out)) {
        std::fprintf(stderr, "mkhelp: cannot write %s\n", argv[2]);
        QFile::remove(temporary);
        return 1;
    }
    return 0;
}
