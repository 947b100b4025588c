/*
 * Turns a Table of header captions and cell values into a CSV, tab-separated text or xlsx file,
 * and writes it in one step through ReplaceFile. CSV and text lines are built by FormatLines with
 * a cell writer for each format. The workbook is assembled by libxlsxwriter in a memory file under
 * the C numeric locale, then mapped and handed to the same ReplaceFile. ExportTable checks the
 * name, creates the folder and picks the writer; the other helpers convert date patterns, clean
 * names and ask xdg-mime for a spreadsheet program.
 */
#include "exports.h"

#include "files/replacefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <functional>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <xlsxwriter.h>

namespace grid::exports {

namespace {

constexpr int kMaxXlsxString = 32767;

// C0 control characters and DEL.
bool IsControl(QChar c) {
    // Only C0 controls and DEL; C1 controls and other Unicode format characters pass.
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The text with each control character replaced by `by`.
QString ReplaceControls(QString text, QChar by) {
    for (QChar &c : text)
        if (IsControl(c))
            c = by;
    return text;
}

// With err 0 the given text is used as the message; otherwise strerror names the error. Both come
// after the path and a colon.
Result Failed(const QString &path, int err, const QString &what = {}) {
    Result r;
    r.path = path;
    r.errorNumber = err;
    r.error = QStringLiteral("%1: %2").arg(path, what.isEmpty() ? QString::fromLocal8Bit(std::strerror(err))
                                                                : what);
    return r;
}

// The user's file-creation mask, read without changing it where the system tells it.
mode_t CreationMask() {
    // The umask() fallback below sets the mask to 0 and back, and meanwhile files created by other
    // threads would see a mask of 0; /proc avoids that window.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            // The Umask line holds an octal number: "Umask:\t0022" gives 022.
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Writes `bytes` in place of `path` (files::ReplaceFile, through a hidden temporary file in the same
// folder): an older file stays whole until the new one is complete, and keeps its permissions; a new
// file gets those of the user's file-creation mask.
Result ReplaceFile(const QString &path, QByteArrayView bytes) {
    const std::string target = QFile::encodeName(path).toStdString();
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Only the permission bits of an existing regular file are kept; with a mask of 022, a new
    // file gets 0666 & ~022 = 0644.
    const mode_t mode = existed ? (old.st_mode & 07777) : (0666 & ~CreationMask());
    const std::string temp =
        QFile::encodeName(QFileInfo(path).absolutePath()).toStdString() + "/.export-XXXXXX";
    if (const int err =
            files::ReplaceFile(target, std::string_view(bytes.data(), size_t(bytes.size())), mode, temp))
        return Failed(path, err);
    Result r;
    r.ok = true;
    r.path = path;
    return r;
}

QString SheetName(const QString &name) {
    QString out = ReplaceControls(name, QLatin1Char('_'));
    for (QChar &c : out)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    out = out.left(31);
    if (out.startsWith(QLatin1Char('\'')))
        out[0] = QLatin1Char('_');
    if (out.endsWith(QLatin1Char('\'')))
        out[out.size() - 1] = QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

QByteArray XlsxText(const QVariant &value) {
    // Cut to kMaxXlsxString UTF-16 code units of the formatted text, then encoded as UTF-8 for the
    // writer.
    return CellText(value).left(kMaxXlsxString).toUtf8();
}

// The workbook writer prints numbers with the C library, which follows the process locale: a decimal
// comma would make every number of the sheet unreadable. This thread prints in the C locale meanwhile.
class CNumbersWhile {
public:
    // uselocale switches only the calling thread, so other threads keep their locale; if newlocale
    // fails, the guard does nothing.
    CNumbersWhile() : c_(newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr))) {
        if (c_)
            old_ = uselocale(c_);
    }
    ~CNumbersWhile() {
        if (c_) {
            uselocale(old_);
            freelocale(c_);
        }
    }
    CNumbersWhile(const CNumbersWhile &) = delete;
    CNumbersWhile &operator=(const CNumbersWhile &) = delete;

private:
    locale_t c_;
    locale_t old_ = locale_t(nullptr);
};

// A date the spreadsheet can hold (its dates begin in 1900).
bool SheetDate(const QVariant &value, lxw_datetime *out) {
    QDateTime when;
    if (value.typeId() == QMetaType::QDateTime)
        when = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        when = QDateTime(value.toDate(), QTime(0, 0));
    else
        return false;
    // Returning false sends the caller to its text branch.
    if (!when.isValid() || when.date().year() < 1900 || when.date().year() > 9999)
        return false;
    const QTime t = when.time();
    *out = lxw_datetime{when.date().year(), when.date().month(), when.date().day(),
                        t.hour(),           t.minute(),          t.second() + t.msec() / 1000.0};
    return true;
}

} // namespace

QString Extension(Format format) {
    switch (format) {
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    case Format::Text:
        return QStringLiteral("txt");
    case Format::Csv:
        return QStringLiteral("csv");
    }
    return {};
}

QString CellText(const QVariant &value) {
    // Null and invalid values give an empty cell; dates use fixed formats and doubles use 15
    // significant digits, so the text does not depend on the locale.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Float:
        // 'g' with 15 digits: 0.1 gives "0.1", and 1e20 gives "1e+20".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString CsvField(const QString &text, QChar separator) {
    // A field is quoted only when it holds the separator, a quote or a line break, and quotes
    // inside are doubled: a"b gives "a""b".
    const bool quote = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString CsvText(const QString &text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const QString out = ReplaceControls(text, QLatin1Char(' '));
    // A leading = + - @ tab or CR would make a spreadsheet read the field as a formula, so an
    // apostrophe is put first; the test looks at the text before its controls are replaced.
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + out : out;
}

namespace {

// True when the cell holds a number: its value, or the spreadsheet's own cell for it (a number the
// grid shows formatted).
bool NumberCell(const Table &table, qsizetype r, qsizetype c) {
    // The grid value decides first; otherwise the spreadsheet cell at the same position decides,
    // when the sheet has one.
    if (IsNumber(table.rows[r][c]))
        return true;
    return r < table.sheet.size() && c < table.sheet[r].size() && IsNumber(table.sheet[r][c].value);
}

// The header, then each row: the cells as `cell` writes them (given their text and whether they hold
// a number) joined by `separator`, each line ended by `end`; the progress told after each row.
QByteArray FormatLines(const Table &table, const Progress &progress, QChar separator, const QString &end,
                       const std::function<QString(const QString &, bool)> &cell) {
    QString out;
    QStringList fields;
    for (const QString &caption : table.header)
        fields << cell(caption, false);
    out += fields.join(separator) + end;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        fields.clear();
        for (qsizetype c = 0; c < table.rows[r].size(); ++c)
            fields << cell(CellText(table.rows[r][c]), NumberCell(table, r, c));
        out += fields.join(separator) + end;
        // Progress counts data rows only, from 1 up to the row count.
        if (progress)
            progress(int(r + 1), int(table.rows.size()));
    }
    // The whole file is built in memory as one QString and converted to UTF-8 once.
    return out.toUtf8();
}

// The workbook assembled by the writer library in an anonymous file in memory, which the library
// opens by its name under /proc: the disk is written only by ReplaceFile, whose failures carry the
// system's error number.
class MemoryFile {
public:
    // errno is taken at once, before any other call can change it.
    MemoryFile() : fd_(::memfd_create("taleko-export", MFD_CLOEXEC)), err_(fd_ < 0 ? errno : 0) {}
    ~MemoryFile() {
        if (map_)
            ::munmap(map_, size_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    int Error() const { return err_; }
    // Descriptor 7, say, gives "/proc/self/fd/7".
    QByteArray Name() const { return "/proc/self/fd/" + QByteArray::number(fd_); }
    // The whole content, mapped (valid while this lives, read once); false and Error() when it
    // cannot be.
    bool Map(QByteArrayView &bytes) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            err_ = errno;
            return false;
        }
        if (st.st_size <= 0) {
            err_ = EIO; // the writer library wrote nothing
            return false;
        }
        // MAP_SHARED shows what the library wrote to the file; the mapping lives until the
        // destructor unmaps it.
        void *map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd_, 0);
        if (map == MAP_FAILED) {
            err_ = errno;
            return false;
        }
        map_ = map;
        size_ = size_t(st.st_size);
        bytes = QByteArrayView(static_cast<const char *>(map_), qsizetype(size_));
        return true;
    }

private:
    int fd_;
    int err_;
    void *map_ = nullptr;
    size_t size_ = 0;
};

} // namespace

QByteArray FormatCsv(const Table &table, const Progress &progress) {
    return FormatLines(
        table, progress, QLatin1Char(';'), QStringLiteral("\r\n"),
        [](const QString &text, bool number) { return CsvField(number ? text : CsvText(text)); });
}

QByteArray FormatText(const Table &table, const Progress &progress) {
    return FormatLines(table, progress, QLatin1Char('\t'), QStringLiteral("\n"), [](QString text, bool) {
        // CRLF and LFCR pairs become one space first, then the remaining controls (tabs included)
        // become spaces, so a cell never breaks a line or a column.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
        return ReplaceControls(text, QLatin1Char(' '));
    });
}

Result WriteCsv(const Table &table, const QString &path, const Progress &progress) {
    return ReplaceFile(path, FormatCsv(table, progress));
}

Result WriteText(const Table &table, const QString &path, const Progress &progress) {
    return ReplaceFile(path, FormatText(table, progress));
}

Result WriteXlsx(const Table &table, const QString &path, const QString &sheetName,
                 const Progress &progress) {
    MemoryFile memory;
    if (memory.Error())
        return Failed(path, memory.Error());
    // Held until the function returns, so every library call, workbook_close included, prints
    // numbers in the C locale.
    const CNumbersWhile cNumbers;
    lxw_workbook *book = workbook_new(memory.Name().constData());
    if (!book)
        return Failed(path, 0, QStringLiteral("cannot create the workbook"));
    const QByteArray sheetTitle = SheetName(sheetName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetTitle.constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    QHash<QString, lxw_format *> numberFormats;
    // One workbook format per distinct format string, cached so repeated strings share it; an
    // empty string means the default format (null).
    auto formatOf = [&](const QString &numberFormat) -> lxw_format * {
        if (numberFormat.isEmpty())
            return nullptr;
        lxw_format *&f = numberFormats[numberFormat];
        if (!f) {
            f = workbook_add_format(book);
            format_set_num_format(f, numberFormat.toUtf8().constData());
        }
        return f;
    };
    lxw_error failure = LXW_NO_ERROR;
    // Only the first library error is kept, and no further rows are written after it;
    // workbook_close still runs so the workbook is released.
    auto check = [&failure](lxw_error e) {
        if (e != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = e;
    };
    if (!sheet)
        failure = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    for (int c = 0; sheet && c < table.header.size(); ++c)
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), XlsxText(table.header[c]).constData(), bold));
    for (int r = 0; sheet && r < table.rows.size() && failure == LXW_NO_ERROR; ++r) {
        const QVariantList &row = table.rows[r];
        const QList<SheetCell> *typed = r < table.sheet.size() ? &table.sheet[r] : nullptr;
        for (int c = 0; c < row.size(); ++c) {
            // The spreadsheet cell replaces the grid value only when it holds a valid value, and
            // it also brings its number format.
            const SheetCell *cell =
                typed && c < typed->size() && (*typed)[c].value.isValid() ? &(*typed)[c] : nullptr;
            const QVariant &v = cell ? cell->value : row[c];
            const lxw_row_t sr = lxw_row_t(r + 1);
            const lxw_col_t sc = lxw_col_t(c);
            lxw_datetime when{};
            // Null cells stay empty; then numbers, then dates the sheet can hold, and everything
            // else is written as text.
            if (v.isNull() || !v.isValid())
                continue;
            if (IsNumber(v)) {
                check(worksheet_write_number(sheet, sr, sc, v.toDouble(),
                                             formatOf(cell ? cell->numberFormat : QString())));
            } else if (SheetDate(v, &when)) {
                QString numberFormat = cell ? cell->numberFormat : QString();
                // Without a format a date would show as a bare serial number, so default formats
                // are used, with the date alone for a QDate.
                if (numberFormat.isEmpty())
                    numberFormat = v.typeId() == QMetaType::QDate ? QStringLiteral("yyyy-mm-dd")
                                                                  : QStringLiteral("yyyy-mm-dd hh:mm:ss");
                check(worksheet_write_datetime(sheet, sr, sc, &when, formatOf(numberFormat)));
            } else {
                check(worksheet_write_string(sheet, sr, sc, XlsxText(row[c]).constData(), nullptr));
            }
        }
        if (progress)
            progress(r + 1, int(table.rows.size()));
    }
    check(workbook_close(book));
    // The library's error text is the only message here, so errorNumber stays 0.
    if (failure != LXW_NO_ERROR)
        return Failed(path, 0, QString::fromUtf8(lxw_strerror(failure)));
    QByteArrayView bytes;
    if (!memory.Map(bytes))
        return Failed(path, memory.Error());
    // The mapped bytes stay valid until memory is destroyed on return, after ReplaceFile has
    // written them.
    return ReplaceFile(path, bytes);
}

// Converts a date/time pattern into a spreadsheet number format. Runs of d, y and s are copied, M
// and m become m, H and h become h, AP becomes AM/PM, z and t are dropped, and quoted or other
// text becomes literal: "dd.MM.yyyy HH:mm" gives "dd.mm.yyyy hh:mm".
QString SheetDateFormat(const QString &pattern) {
    QString out;
    // Literal text: separators stand as they are, anything else between quotes (a quote escaped).
    auto literal = [&out](const QString &text) {
        static const QString plain = QStringLiteral(" .,:/-()");
        QString run;
        auto flush = [&] {
            if (!run.isEmpty())
                out += QLatin1Char('"') + run + QLatin1Char('"');
            run.clear();
        };
        for (QChar c : text) {
            if (plain.contains(c)) {
                flush();
                out += c;
            } else if (c == QLatin1Char('"')) {
                flush();
                out += QStringLiteral("\\\"");
            } else {
                run += c;
            }
        }
        flush();
    };
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            // 'text' is literal; '' is one quote.
            const int end = pattern.indexOf(QLatin1Char('\''), i + 1);
            if (end == i + 1) {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            literal(pattern.mid(i + 1, end < 0 ? -1 : end - i - 1));
            // A quote left open takes the rest of the pattern as literal text.
            i = end < 0 ? int(pattern.size()) : end + 1;
            continue;
        }
        int n = 1;
        // n counts the run of one letter, so yyyy is handled as a single token of 4.
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        switch (c.unicode()) {
        case 'd':
        case 'y':
        case 's':
            out += QString(n, c);
            break;
        case 'M':
        case 'm':
            out += QString(n, QLatin1Char('m'));
            break;
        case 'H':
        case 'h':
            out += QString(n, QLatin1Char('h'));
            break;
        case 'A':
        case 'a':
            // "AP", "ap", "A" or "a": the half of the day.
            out += QStringLiteral("AM/PM");
            // Only the A, or the A with a following P, is consumed, so "AP" is one token and the
            // rest of a longer run is read again.
            n = 1;
            if (i + 1 < pattern.size() &&
                (pattern[i + 1] == QLatin1Char('P') || pattern[i + 1] == QLatin1Char('p')))
                n = 2;
            break;
        case 'z':
        case 't':
            break; // milliseconds and the time zone are not shown
        default:
            literal(QString(n, c));
            break;
        }
        i += n;
    }
    return out;
}

bool IsPlainFileName(const QString &name) {
    // A plain name is a single path component: not empty, not . or .., and without slashes,
    // backslashes or controls, so the joined path stays directly inside the folder.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || IsControl(c))
            return false;
    return true;
}

QString CleanFileName(const QString &name) {
    // The same rules as IsPlainFileName, repaired instead of refused: "a/b" gives "a_b", and an
    // empty name, "." or ".." gives "_".
    QString out = ReplaceControls(name, QLatin1Char('_'));
    for (QChar &c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    if (out.isEmpty() || out == QStringLiteral(".") || out == QStringLiteral(".."))
        out = QStringLiteral("_");
    return out;
}

Result ExportTable(const Table &table, Format format, const QString &folder, const QString &name,
                   const Progress &progress) {
    // The path is built first, so every failure, even a refused name, reports the intended file.
    const QString path = QDir(folder).filePath(name + QLatin1Char('.') + Extension(format));
    if (!IsPlainFileName(name))
        return Failed(path, 0, QStringLiteral("not a plain file name: \"%1\"").arg(name));
    std::error_code made;
    // Missing folders are made together with their parents; a folder that already exists is no
    // error.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
    if (made) {
        // The error text names the folder, while path still points at the intended file.
        Result r = Failed(folder, made.value());
        r.path = path;
        return r;
    }
    Result result;
    switch (format) {
    case Format::Xlsx:
        // The name also serves as the sheet title, cleaned by SheetName.
        result = WriteXlsx(table, path, name, progress);
        break;
    case Format::Text:
        result = WriteText(table, path, progress);
        break;
    case Format::Csv:
        result = WriteCsv(table, path, progress);
        break;
    }
    result.path = path;
    return result;
}

bool SpreadsheetProgramInstalled(const QString &xdgMime) {
    // Runs xdgMime with "query default" for the spreadsheet MIME type. A program counts as
    // installed when the process exits 0 with non-empty output; a failed start or a timeout gives
    // false.
    QProcess process;
    process.setProgram(xdgMime);
    process.setArguments(
        {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(kSpreadsheetMime)});
    // Null input, so the child never waits on the parent's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(10000)) {
        // A child still running after 10 seconds is killed and awaited briefly before the QProcess
        // goes away.
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

bool IsNumber(const QVariant &value) {
    // Integer and floating types only; Bool and texts of digits are not numbers here.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace grid::exports
