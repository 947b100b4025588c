// Exports of a table (the visible columns and rows of a grid) to files: a spreadsheet (.xlsx), plain
// text (.txt) and CSV (.csv).
//
// Every format starts with a header row of the column captions. Text and CSV are UTF-8 without a byte
// order mark. CSV separates fields by ';' and quotes a field that holds ';', a quote or a line break,
// doubling its quotes; its lines end in CR LF. A text cell of a CSV file that begins with '=', '+',
// '-', '@', a tab or a CR starts with an apostrophe, so that no spreadsheet program takes it for a
// formula; a number cell is written as it is (a negative number stays a number). Text separates fields
// by TAB, one line (LF) per row. Control characters (C0 and DEL, line breaks and tabs too) become
// blanks in both, so a row is one line. The spreadsheet writes numbers as numbers, dates and times as
// dates (in the number format a cell names, so that it shows what the grid showed) and all else as
// text (at most 32,767 characters a cell, the format's limit), with a bold header row.
// Every format is written through a temporary file in the same folder: each write, the flush to the
// disk and the close are checked before it takes the target's place, so a failed export (a full disk,
// a folder that can only be read) leaves no half file, an older file of the same name stays whole,
// and the result carries the system's error number. Every format is created alike: a new file gets the
// permissions of the user's file-creation mask, a replaced one keeps its own.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace grid::exports {

// What the spreadsheet writes for a cell: a number (int, double ...), a QDateTime or a QDate, in the
// number format that shows it ("0.00", "dd.mm.yyyy hh:mm"; empty: the format's general one). A cell
// without a value is written from the row's shown value.
struct SheetCell {
    QVariant value;
    QString numberFormat;
};

struct Table {
    QStringList header;
    QList<QVariantList> rows; // the values as shown: the text and CSV exports write these
    // Optional, by row and column as `rows`: the spreadsheet's own cells.
    QList<QList<SheetCell>> sheet;
};

enum class Format { Xlsx, Text, Csv };

// Called after each row written: rows done so far and the total.
using Progress = std::function<void(int done, int total)>;

struct Result {
    bool ok = false;
    QString path;        // the file written (or that would have been)
    QString error;       // why it failed (English, the system's text)
    int errorNumber = 0; // the system's error number of the failure (ENOSPC, EROFS ...); 0 for none
};

QString Extension(Format format); // "xlsx", "txt", "csv"
// A cell's text: empty for null, ISO "yyyy-MM-dd HH:mm:ss" for a date and time, shortest exact form of
// a number with '.' as decimal point, the text of anything else.
QString CellText(const QVariant &value);
QString CsvField(const QString &text, QChar separator = QLatin1Char(';'));
// A text cell as CSV carries it, before quoting: control characters as blanks, and an apostrophe
// before a leading '=', '+', '-', '@', tab or CR.
QString CsvText(const QString &text);
QByteArray FormatCsv(const Table &table, const Progress &progress = {});
QByteArray FormatText(const Table &table, const Progress &progress = {});

Result WriteCsv(const Table &table, const QString &path, const Progress &progress = {});
Result WriteText(const Table &table, const QString &path, const Progress &progress = {});
Result WriteXlsx(const Table &table, const QString &path, const QString &sheetName,
                 const Progress &progress = {});

// The spreadsheet number format of a date and time pattern of QDateTime::toString ("dd.MM.yyyy HH:mm"
// gives "dd.mm.yyyy hh:mm", "M/d/yyyy h:mm AP" gives "m/d/yyyy h:mm AM/PM"); quoted and other literal
// characters are kept, quoted where the format needs it.
QString SheetDateFormat(const QString &pattern);

// A file name without any folder part: not empty, not "." or "..", no '/', '\\' or control characters.
bool IsPlainFileName(const QString &name);
// A value of a numeric type (written to a sheet as a number).
bool IsNumber(const QVariant &value);
// The name with every '/', '\\' and control character replaced by '_' (and "." / ".." / "" by "_").
QString CleanFileName(const QString &name);

// Writes folder + "/" + name + "." + extension, creating the folder when missing. A name that is not a
// plain file name is refused (nothing written).
Result ExportTable(const Table &table, Format format, const QString &folder, const QString &name,
                   const Progress &progress = {});

// True when the desktop names a default application for the .xlsx type ("xdg-mime query default
// <type>", run without a shell); false when the tool is missing, fails or names none.
bool SpreadsheetProgramInstalled(const QString &xdgMime = QStringLiteral("xdg-mime"));
inline constexpr const char *kSpreadsheetMime =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

} // namespace grid::exports
