#include "exports.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>

#include <functional>

#include <clocale>
#include <locale.h>
#include <sys/stat.h>

#include <xlsxwriter.h>

namespace exports {

namespace {

constexpr int kMaxXlsxString = 32767;

void SetError(QString *error, const QString &text) {
    if (error)
        *error = text;
}


bool SaveBytes(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    file.write(bytes);
    if (!file.commit()) {
        SetError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QString SheetName(const QString &name) {
    QString out;
    for (QChar c : name)
        out += QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20 ? QLatin1Char('_') : c;
    out = out.left(31);
    if (out.startsWith(QLatin1Char('\'')))
        out[0] = QLatin1Char('_');
    if (out.endsWith(QLatin1Char('\'')))
        out[out.size() - 1] = QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

QByteArray XlsxText(const QVariant &value) {
    return CellText(value).left(kMaxXlsxString).toUtf8();
}

// The workbook writer prints numbers with the C library, which follows the process locale: a decimal
// comma would make every number of the sheet unreadable. This thread prints in the C locale meanwhile.
class CNumbersWhile {
public:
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

// The user's file-creation mask, read without changing it where the system tells it.
mode_t CreationMask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A date the spreadsheet can hold (its dates begin in 1900).
bool SheetDate(const QVariant &value, lxw_datetime *out) {
    QDateTime when;
    if (value.typeId() == QMetaType::QDateTime)
        when = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        when = QDateTime(value.toDate(), QTime(0, 0));
    else
        return false;
    if (!when.isValid() || when.date().year() < 1900 || when.date().year() > 9999)
        return false;
    const QTime t = when.time();
    *out = lxw_datetime{when.date().year(), when.date().month(), when.date().day(), t.hour(), t.minute(),
                        t.second() + t.msec() / 1000.0};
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
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString CsvField(const QString &text, QChar separator) {
    const bool quote = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

namespace {

// The header, then each row, as lines of `line`; the progress told after each row.
QByteArray FormatLines(const Table &table, const Progress &progress,
                       const std::function<QString(const QStringList &)> &line) {
    QString out = line(table.header);
    for (int r = 0; r < table.rows.size(); ++r) {
        QStringList fields;
        for (const QVariant &v : table.rows[r])
            fields << CellText(v);
        out += line(fields);
        if (progress)
            progress(r + 1, int(table.rows.size()));
    }
    return out.toUtf8();
}

} // namespace

QByteArray FormatCsv(const Table &table, const Progress &progress) {
    return FormatLines(table, progress, [](const QStringList &fields) {
        QStringList quoted;
        for (const QString &f : fields)
            quoted << CsvField(f);
        return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    });
}

QByteArray FormatText(const Table &table, const Progress &progress) {
    return FormatLines(table, progress, [](const QStringList &fields) {
        QStringList flat;
        for (QString f : fields) {
            f.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            f.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
            for (QChar &c : f)
                if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                    c = QLatin1Char(' ');
            flat << f;
        }
        return flat.join(QLatin1Char('\t')) + QLatin1Char('\n');
    });
}

bool WriteCsv(const Table &table, const QString &path, QString *error, const Progress &progress) {
    return SaveBytes(path, FormatCsv(table, progress), error);
}

bool WriteText(const Table &table, const QString &path, QString *error, const Progress &progress) {
    return SaveBytes(path, FormatText(table, progress), error);
}

bool WriteXlsx(const Table &table, const QString &path, const QString &sheetName, QString *error,
               const Progress &progress) {
    const QFileInfo target(path);
    // A file replaced keeps its permissions, a new one follows the creation mask (as the other formats).
    struct stat old{};
    const QByteArray encodedPath = QFile::encodeName(path);
    const bool existed = ::stat(encodedPath.constData(), &old) == 0 && S_ISREG(old.st_mode);
    // The workbook goes to a temporary name first and replaces the target only when complete.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
    if (!temp.open()) {
        SetError(error, QStringLiteral("%1: %2").arg(target.absolutePath(), temp.errorString()));
        return false;
    }
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    temp.close();

    const CNumbersWhile cNumbers;
    lxw_workbook *book = workbook_new(tempName.constData());
    if (!book) {
        SetError(error, QStringLiteral("%1: cannot create the workbook").arg(path));
        return false;
    }
    const QByteArray sheetTitle = SheetName(sheetName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetTitle.constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    QHash<QString, lxw_format *> numberFormats;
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
            const SheetCell *cell = typed && c < typed->size() && (*typed)[c].value.isValid() ? &(*typed)[c] : nullptr;
            const QVariant &v = cell ? cell->value : row[c];
            const lxw_row_t sr = lxw_row_t(r + 1);
            const lxw_col_t sc = lxw_col_t(c);
            lxw_datetime when{};
            if (v.isNull() || !v.isValid())
                continue;
            if (IsNumber(v)) {
                check(worksheet_write_number(sheet, sr, sc, v.toDouble(), formatOf(cell ? cell->numberFormat : QString())));
            } else if (SheetDate(v, &when)) {
                QString numberFormat = cell ? cell->numberFormat : QString();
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
    if (failure != LXW_NO_ERROR) {
        QFile::remove(temp.fileName());
        SetError(error, QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(failure))));
        return false;
    }
    const mode_t mode = existed ? (old.st_mode & 07777) : (0666 & ~CreationMask());
    if (::chmod(tempName.constData(), mode) != 0) {
        QFile::remove(temp.fileName());
        SetError(error, QStringLiteral("%1: cannot set the permissions").arg(path));
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(temp.fileName(), path)) {
        QFile::remove(temp.fileName());
        SetError(error, QStringLiteral("%1: cannot replace the file").arg(path));
        return false;
    }
    return true;
}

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
            i = end < 0 ? int(pattern.size()) : end + 1;
            continue;
        }
        int n = 1;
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
            n = 1;
            if (i + 1 < pattern.size() && (pattern[i + 1] == QLatin1Char('P') || pattern[i + 1] == QLatin1Char('p')))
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
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString CleanFileName(const QString &name) {
    QString out = name;
    for (QChar &c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    if (out.isEmpty() || out == QStringLiteral(".") || out == QStringLiteral(".."))
        out = QStringLiteral("_");
    return out;
}

Result ExportTable(const Table &table, Format format, const QString &folder, const QString &name,
                   const Progress &progress) {
    Result result;
    result.path = QDir(folder).filePath(name + QLatin1Char('.') + Extension(format));
    if (!IsPlainFileName(name)) {
        result.error = QStringLiteral("Not a plain file name: \"%1\"").arg(name);
        return result;
    }
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("%1: cannot create the folder").arg(folder);
        return result;
    }
    switch (format) {
    case Format::Xlsx:
        result.ok = WriteXlsx(table, result.path, name, &result.error, progress);
        break;
    case Format::Text:
        result.ok = WriteText(table, result.path, &result.error, progress);
        break;
    case Format::Csv:
        result.ok = WriteCsv(table, result.path, &result.error, progress);
        break;
    }
    return result;
}

bool SpreadsheetProgramInstalled(const QString &xdgMime) {
    QProcess process;
    process.setProgram(xdgMime);
    process.setArguments(
        {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(kSpreadsheetMime)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

bool IsNumber(const QVariant &value) {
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

} // namespace exports
