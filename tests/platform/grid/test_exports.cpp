/*
 * Checks grid::exports. CSV and tab text are formatted from a Table, and cells that would start a
 * formula or carry control characters are written as plain text. ExportTable writes into a folder
 * it creates, reports progress, keeps file modes, and leaves an earlier file whole on a full or
 * read-only disk. Shown date patterns are turned into spreadsheet formats, file names are checked,
 * and the desktop is asked for a spreadsheet program. Sample() gives the shared two-row table.
 */
#include "grid/exports.h"
#include "support/qttempdir.h"
#include "support/scratchmount.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace grid::exports;

namespace {

// Gives an empty array when the file cannot be opened, so a comparison with expected bytes fails
// instead of the test stopping.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The header has a non-ASCII caption. Row one holds an int, a text with quotes and ';', and a
// double; row two holds a null cell, a text with LF then CR, and a number given as text.
Table Sample() {
    Table t;
    t.header = {QStringLiteral("№ PLU"), QStringLiteral("Наименование"), QStringLiteral("Цена")};
    t.rows << QVariantList{12, QStringLiteral("Сыр \"Российский\"; 45%"), 123.45};
    t.rows << QVariantList{QVariant(), QStringLiteral("две\n\rстроки"), QStringLiteral("0.5")};
    return t;
}

} // namespace

// A field is quoted only for ';', '"', CR or LF, and its quotes are doubled; commas and blanks at
// either end leave it plain.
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
    // The whole file ends every line with CRLF, the header included. A null cell is an empty
    // field, and the LF+CR pair becomes two spaces, so the quoting CsvField would give is not
    // needed.
    EXPECT_EQ(FormatCsv(Sample()), QByteArray("№ PLU;Наименование;Цена\r\n"
                                              "12;\"Сыр \"\"Российский\"\"; 45%\";123.45\r\n"
                                              ";две  строки;0.5\r\n"));
}

TEST(Text, TabSeparatedWithCellBreaksFlattened) {
    Table t = Sample();
    // A date-time is written as "yyyy-MM-dd HH:mm:ss", a tab inside a cell becomes a space and
    // 1e-7 becomes "1e-07"; here the LF+CR pair becomes a single space.
    t.rows << QVariantList{QDateTime(QDate(2009, 3, 5), QTime(14, 7)), QStringLiteral("a\tb"), 1e-7};
    EXPECT_EQ(FormatText(t), QByteArray("№ PLU\tНаименование\tЦена\n"
                                        "12\tСыр \"Российский\"; 45%\t123.45\n"
                                        "\tдве строки\t0.5\n"
                                        "2009-03-05 14:07:00\ta b\t1e-07\n"));
}

// Names from outside (a catalogue, a card, an old database) reach a spreadsheet as text: a CSV text
// cell never starts a formula, and no control character reaches either file; numbers stay numbers.
TEST(Csv, HostileCellsAreWrittenAsPlainText) {
    // A CSV text cell starting with '=', '+', '-' or '@' gets a leading apostrophe. A leading tab
    // or CR turns into a space and is still prefixed. ESC, DEL and 0x01 become spaces in both
    // formats, an '=' inside a text stays, and real numbers are never prefixed.
    const struct {
        QVariant cell;
        const char *csv;
        const char *text;
    } cases[] = {
        {QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"), "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"",
         "=HYPERLINK(\"http://x\";\"y\")"},
        {QStringLiteral("+1+cmd|' /C calc'!A0"), "'+1+cmd|' /C calc'!A0", "+1+cmd|' /C calc'!A0"},
        {QStringLiteral("-2+3"), "'-2+3", "-2+3"},
        {QStringLiteral("@SUM(A1)"), "'@SUM(A1)", "@SUM(A1)"},
        {QStringLiteral("\t=1"), "' =1", " =1"},
        {QStringLiteral("\r=1"), "' =1", " =1"},
        {QStringLiteral("a\x1b[31mb\x7f") + QStringLiteral("c\x01"), "a [31mb c ", "a [31mb c "},
        {QStringLiteral("Сыр = 1+1"), "Сыр = 1+1", "Сыр = 1+1"},
        {QStringLiteral("две\nстроки"), "две строки", "две строки"},
        {-5, "-5", "-5"},
        {-1.25, "-1.25", "-1.25"},
    };
    Table t;
    // The header is treated like a text cell, so "=A" is prefixed in CSV too.
    t.header = {QStringLiteral("=A")};
    for (const auto &c : cases)
        t.rows << QVariantList{c.cell};
    // A number the grid shows formatted: the spreadsheet's own cell says it is one.
    t.rows << QVariantList{QStringLiteral("-12,50")};
    // Only the last row gets a spreadsheet cell. Its value -12.5 marks "-12,50" as a number, so
    // CSV writes it without the apostrophe.
    t.sheet.resize(t.rows.size());
    t.sheet.back() = {SheetCell{-12.5, QStringLiteral("0.00")}};

    const QString csv = QString::fromUtf8(FormatCsv(t));
    const QString text = QString::fromUtf8(FormatText(t));
    // Expected outputs are built from the same cases, so adding a case needs no second list.
    QString wantCsv = QStringLiteral("'=A\r\n"), wantText = QStringLiteral("=A\n");
    for (const auto &c : cases) {
        wantCsv += QString::fromUtf8(c.csv) + QStringLiteral("\r\n");
        wantText += QString::fromUtf8(c.text) + QLatin1Char('\n');
    }
    wantCsv += QStringLiteral("-12,50\r\n");
    wantText += QStringLiteral("-12,50\n");
    EXPECT_EQ(csv.toStdString(), wantCsv.toStdString());
    EXPECT_EQ(text.toStdString(), wantText.toStdString());
}

TEST(ExportTable, WritesEachFormatIntoTheCreatedFolderAndReportsProgress) {
    testsupport::QtTempDir dir;
    const QString folder = dir.filePath(QStringLiteral("EXPORT"));
    int last = 0, total = 0;
    // The folder EXPORT does not exist yet, and ExportTable makes it. The progress callback keeps
    // only its last call, which for two rows is (2, 2).
    Result r = ExportTable(Sample(), Format::Csv, folder, QStringLiteral("Журнал(временный)"),
                           [&](int done, int all) { last = done, total = all; });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, folder + QStringLiteral("/Журнал(временный).csv"));
    EXPECT_EQ(ReadAll(r.path), FormatCsv(Sample()));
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
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), r.path});
    // Skips only the check of the workbook's XML when the unzip tool cannot start.
    if (!unzip.waitForStarted(5000))
        GTEST_SKIP() << "unzip not available";
    ASSERT_TRUE(unzip.waitForFinished(10000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    // Either form of the quote is accepted, escaped or literal.
    EXPECT_TRUE(xml.contains(QStringLiteral("Сыр &quot;Российский&quot;; 45%")) ||
                xml.contains(QStringLiteral("Сыр \"Российский\"; 45%")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<v>123.45</v>"))); // a number stays a number
    EXPECT_TRUE(xml.contains(QStringLiteral("Наименование")));
}

TEST(ExportTable, EveryFormatFollowsTheCreationMaskAndAReplacedFileKeepsItsMode) {
    testsupport::QtTempDir dir;
    // With umask 027 a new file comes out 0640. The later chmod to 0604 must survive a second
    // export of the same name.
    const mode_t saved = ::umask(027);
    auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    for (Format format : {Format::Xlsx, Format::Text, Format::Csv}) {
        const Result made = ExportTable(Sample(), format, dir.path(), QStringLiteral("new"));
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        EXPECT_EQ(mode(made.path), 0640) << Extension(format).toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(made.path).constData(), 0604), 0);
        const Result again = ExportTable(Sample(), format, dir.path(), QStringLiteral("new"));
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(mode(again.path), 0604) << Extension(format).toStdString();
    }
    ::umask(saved);
}

// A full disk or a file system that can only be read: every format fails with the system's reason,
// the file an earlier export left keeps its bytes, and no temporary file stays beside it.
TEST(ExportTable, AFullOrReadOnlyDiskKeepsTheEarlierFile) {
    // A one-megabyte scratch file system; skipped with its reason when it cannot be mounted.
    testsupport::ScratchMount disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const QString folder = QString::fromStdString(disk.Path());
    Table small = Sample();
    Table large = Sample();
    // Each format is tried with the small sample and with a 20000-row table.
    for (int r = 0; r < 20000; ++r)
        large.rows << QVariantList{r, QStringLiteral("Сыр российский, весовой"), r * 0.5};
    const QByteArray earlier = "earlier export\n";
    const Format formats[] = {Format::Csv, Format::Text, Format::Xlsx};
    for (Format format : formats) {
        // The earlier files are written before the disk is filled, so there is something to keep.
        QFile old(folder + QStringLiteral("/Итоги.") + Extension(format));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(earlier) == earlier.size());
    }
    auto check = [&](int err) {
        for (Format format : formats) {
            for (const Table *table : {&small, &large}) {
                SCOPED_TRACE(Extension(format).toStdString() + " " + std::to_string(table->rows.size()));
                const Result r = ExportTable(*table, format, folder, QStringLiteral("Итоги"));
                EXPECT_FALSE(r.ok);
                EXPECT_EQ(r.errorNumber, err) << r.error.toStdString();
                // r.path names the target even on failure, and the earlier bytes must still be
                // there.
                EXPECT_EQ(ReadAll(r.path), earlier);
            }
        }
        // Allows one file beyond the three earlier exports; a temporary file left behind would
        // raise the count.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), std::size(formats) + 1);
    };
    ASSERT_TRUE(disk.Fill());
    // A filled disk must give ENOSPC; after it is made read-only, every export must give EROFS.
    check(ENOSPC);
    ASSERT_TRUE(disk.MakeReadOnly());
    check(EROFS);
}

// Qt letters map to spreadsheet codes: MM→mm, HH→hh, AP or ap→AM/PM. Literal text and the narrow
// no-break space are quoted, "zzz" drops out leaving "ss.", and '' becomes a quoted apostrophe.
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

TEST(ExportTable, RefusesNamesWithAFolderPart) {
    testsupport::QtTempDir dir;
    for (const QString &bad : {QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                               QString(), QStringLiteral(".."), QStringLiteral("x\ny")}) {
        // Separators, ".." and a newline are refused, as is an empty name, each with an error
        // text; the folder stays empty.
        const Result r = ExportTable(Sample(), Format::Csv, dir.path(), bad);
        EXPECT_FALSE(r.ok) << bad.toStdString();
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // CleanFileName turns each '/' and '\\' into '_', and ".." alone becomes "_".
    EXPECT_EQ(CleanFileName(QStringLiteral("../a/b\\c")), QStringLiteral(".._a_b_c"));
    EXPECT_EQ(CleanFileName(QStringLiteral("..")), QStringLiteral("_"));
    EXPECT_TRUE(IsPlainFileName(QStringLiteral("Журнал(временный)")));
}

TEST(Spreadsheet, AsksTheDesktopForAnApplication) {
    testsupport::QtTempDir dir;
    // The argument is the program to run: one that does not exist gives false.
    EXPECT_FALSE(SpreadsheetProgramInstalled(dir.filePath(QStringLiteral("no-such-tool"))));
    auto script = [&](const QString &name, const QByteArray &body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        // The owner's execute bit is needed for the script to run.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // Counts as installed only when the program prints a desktop entry for kSpreadsheetMime passed
    // as its third argument. No output, or an exit code of 3 even with output, gives false.
    EXPECT_TRUE(SpreadsheetProgramInstalled(script(
        QStringLiteral("has"), "[ \"$3\" = " + QByteArray(kSpreadsheetMime) + " ] && echo calc.desktop\n")));
    EXPECT_FALSE(SpreadsheetProgramInstalled(script(QStringLiteral("none"), "exit 0\n")));
    EXPECT_FALSE(SpreadsheetProgramInstalled(script(QStringLiteral("fails"), "echo x; exit 3\n")));
}
