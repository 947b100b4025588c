/*
 * Tests for table export: CSV field quoting and whole-file layout, tab-separated text, ExportTable
 * writing each format into a folder it creates, the modes of new and replaced files, conversion of
 * date patterns to spreadsheet formats, refusal of file names with a folder part, and detection of
 * a spreadsheet program through a query tool. Sample builds the table that most tests export,
 * mixing numbers, an empty cell, quotes, a semicolon and a cell line break.
 */
#include "grid/exports.h"
#include "support/qttempdir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace exports;

namespace {

// Gives an empty array when the file cannot be opened, so a failed export compares as empty.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The second row holds an empty QVariant and the number 0.5 as a string, so both must come out as
// plain cells.
Table Sample() {
    Table t;
    t.header = {QStringLiteral("№ PLU"), QStringLiteral("Наименование"), QStringLiteral("Цена")};
    t.rows << QVariantList{12, QStringLiteral("Сыр \"Российский\"; 45%"), 123.45};
    t.rows << QVariantList{QVariant(), QStringLiteral("две\n\rстроки"), QStringLiteral("0.5")};
    return t;
}

} // namespace

// Quoting is needed only for a semicolon, a quote, CR or LF. Quotes inside are doubled; commas and
// edge blanks stay unquoted.
TEST(Csv, FieldQuoting) {
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"lf cr\n\r", "\"lf cr\n\r\""},
        {"comma, stays", "comma, stays"},
        {" padded ", " padded "},
        {"Цена; руб.", "\"Цена; руб.\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Csv, WholeFileHasHeaderAndCrLfRows) {
    // The header comes first, rows end in CR LF, an empty variant gives an empty field, and the
    // double 123.45 is written with a point.
    EXPECT_EQ(FormatCsv(Sample()), QByteArray("№ PLU;Наименование;Цена\r\n"
                                              "12;\"Сыр \"\"Российский\"\"; 45%\";123.45\r\n"
                                              ";\"две\n\rстроки\";0.5\r\n"));
}

TEST(Text, TabSeparatedWithCellBreaksFlattened) {
    Table t = Sample();
    // Adds a date-time, a tab inside a cell and a very small double.
    t.rows << QVariantList{QDateTime(QDate(2009, 3, 5), QTime(14, 7)), QStringLiteral("a\tb"), 1e-7};
    // Fields are separated by tabs and lines end in LF. The cell's LF CR pair becomes one space, a
    // tab becomes a space, the date-time is written as yyyy-MM-dd HH:mm:ss and 1e-7 as 1e-07.
    EXPECT_EQ(FormatText(t), QByteArray("№ PLU\tНаименование\tЦена\n"
                                        "12\tСыр \"Российский\"; 45%\t123.45\n"
                                        "\tдве строки\t0.5\n"
                                        "2009-03-05 14:07:00\ta b\t1e-07\n"));
}

TEST(ExportTable, WritesEachFormatIntoTheCreatedFolderAndReportsProgress) {
    testsupport::QtTempDir dir;
    const QString folder = dir.filePath(QStringLiteral("EXPORT"));
    int last = 0, total = 0;
    // The EXPORT folder does not exist yet and is created. The path is folder/base name plus the
    // format's extension, and the callback gets rows done and rows in all.
    Result r = ExportTable(Sample(), Format::Csv, folder, QStringLiteral("Журнал(временный)"),
                           [&](int done, int all) { last = done, total = all; });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, folder + QStringLiteral("/Журнал(временный).csv"));
    EXPECT_EQ(ReadAll(r.path), FormatCsv(Sample()));
    // Sample has two rows, so the last report is 2 of 2.
    EXPECT_EQ(last, 2);
    EXPECT_EQ(total, 2);

    r = ExportTable(Sample(), Format::Text, folder, QStringLiteral("Товары"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(ReadAll(r.path).startsWith("№ PLU\t"));

    r = ExportTable(Sample(), Format::Xlsx, folder, QStringLiteral("Товары"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray xlsx = ReadAll(r.path);
    ASSERT_GT(xlsx.size(), 1000);
    EXPECT_TRUE(xlsx.startsWith("PK")); // a zip container
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);

    QProcess unzip;
    // unzip -p prints the contents of every entry to standard output; without unzip the XML checks
    // are skipped.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), r.path});
    if (!unzip.waitForStarted(5000))
        GTEST_SKIP() << "unzip not available";
    ASSERT_TRUE(unzip.waitForFinished(10000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    // The quotes may be escaped as entities or written raw; both are valid XML text.
    EXPECT_TRUE(xml.contains(QStringLiteral("Сыр &quot;Российский&quot;; 45%")) ||
                xml.contains(QStringLiteral("Сыр \"Российский\"; 45%")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<v>123.45</v>"))); // a number stays a number
    EXPECT_TRUE(xml.contains(QStringLiteral("Наименование")));
}

TEST(ExportTable, EveryFormatFollowsTheCreationMaskAndAReplacedFileKeepsItsMode) {
    testsupport::QtTempDir dir;
    // With mask 027 a new file gets 0666 & ~027 = 0640.
    const mode_t saved = ::umask(027);
    auto mode = [](const QString &path) {
        struct stat st{};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    for (Format format : {Format::Xlsx, Format::Text, Format::Csv}) {
        const Result made = ExportTable(Sample(), format, dir.path(), QStringLiteral("new"));
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        EXPECT_EQ(mode(made.path), 0640) << Extension(format).toStdString();
        // After the mode is set to 0604, exporting under the same name replaces the file, which
        // must keep 0604 rather than take the mask again.
        ASSERT_EQ(::chmod(QFile::encodeName(made.path).constData(), 0604), 0);
        const Result again = ExportTable(Sample(), format, dir.path(), QStringLiteral("new"));
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(mode(again.path), 0604) << Extension(format).toStdString();
    }
    ::umask(saved);
}

// Qt date patterns become spreadsheet number formats: MM becomes mm for month while mm stays
// minutes, AP becomes AM/PM, and a narrow no-break space or a quoted apostrophe is written as
// quoted literal text.
TEST(Spreadsheet, DateFormatsFollowTheShownPattern) {
    const struct {
        const char *pattern, *format;
    } cases[] = {
        {"dd.MM.yyyy HH:mm", "dd.mm.yyyy hh:mm"},
        {"M/d/yyyy h:mm AP", "m/d/yyyy h:mm AM/PM"},
        {"M/d/yyyy h:mm\u202fap", "m/d/yyyy h:mm\"\u202f\"AM/PM"},
        {"d MMM yyyy 'г.' H:mm:ss.zzz", "d mmm yyyy \"г\". h:mm:ss."},
        {"yyyy-MM-dd", "yyyy-mm-dd"},
        {"d''MMMM", "d\"'\"mmmm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SheetDateFormat(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.format)) << c.pattern;
}

// Names with a slash, a backslash, a line break, an empty name and ".." are refused with a
// message, and nothing is created in the folder.
TEST(ExportTable, RefusesNamesWithAFolderPart) {
    testsupport::QtTempDir dir;
    for (const QString &bad : {QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                               QString(), QStringLiteral(".."), QStringLiteral("x\ny")}) {
        const Result r = ExportTable(Sample(), Format::Csv, dir.path(), bad);
        EXPECT_FALSE(r.ok) << bad.toStdString();
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // CleanFileName turns each slash and backslash into '_', and a name that is just ".." becomes
    // "_".
    EXPECT_EQ(CleanFileName(QStringLiteral("../a/b\\c")), QStringLiteral(".._a_b_c"));
    EXPECT_EQ(CleanFileName(QStringLiteral("..")), QStringLiteral("_"));
    EXPECT_TRUE(IsPlainFileName(QStringLiteral("Журнал(временный)")));
}

// SpreadsheetProgramInstalled runs the given query tool; a tool that does not exist means no
// program.
TEST(Spreadsheet, AsksTheDesktopForAnApplication) {
    testsupport::QtTempDir dir;
    EXPECT_FALSE(SpreadsheetProgramInstalled(dir.filePath(QStringLiteral("no-such-tool"))));
    // Writes an owner-only executable shell script into the temporary folder and gives its path.
    auto script = [&](const QString &name, const QByteArray &body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // The script prints a desktop entry only when its third argument is kSpreadsheetMime, so true
    // shows that this MIME type is passed in that place and that non-empty output counts as
    // installed.
    EXPECT_TRUE(SpreadsheetProgramInstalled(script(
        QStringLiteral("has"), "[ \"$3\" = " + QByteArray(kSpreadsheetMime) + " ] && echo calc.desktop\n")));
    // Success with no output means no program is set for the type.
    EXPECT_FALSE(SpreadsheetProgramInstalled(script(QStringLiteral("none"), "exit 0\n")));
    // A failing exit status means no program, even though something was printed.
    EXPECT_FALSE(SpreadsheetProgramInstalled(script(QStringLiteral("fails"), "echo x; exit 3\n")));
}
