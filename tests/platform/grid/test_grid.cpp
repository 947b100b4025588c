#include "grid/condition.h"
#include "grid/gridexport.h"
#include "grid/gridview.h"
#include "lang/dispatcher.h"
#include "lang/numbertext.h"
#include "lang/translator.h"
#include "support/qtapp.h"
#include "support/qttempdir.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

using namespace grid;

namespace {

enum Col { Num, Name, Price, Date };

// Products: number (text, as the product query gives it), name, price (number), sale date.
struct AppFirst {
    AppFirst() { EnsureApp(); }
};

class GridTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override {
        model.setHorizontalHeaderLabels({"PLU_NUM", "PLU_NAME_WATCH", "PLU_PRICE", "DAT_SALE"});
        Add("12", "Сыр", 250.5, "2009-03-05 14:07:00");
        Add("120", "сыр плавленый", 80, "2009-03-06 00:00:00");
        Add("3", "Молоко", 60, {});
        Add("1200", "Масло", 250.5, "2010-01-01 08:00:00");
        Add("7", "Хлеб; ржаной", 35.25, "2009-03-05 23:59:59");
        grid.SetModel(&model);
        grid.SetColumnCaption(Num, QStringLiteral("№ PLU"));
        grid.SetColumnCaption(Name, QStringLiteral("Наименование"));
        grid.SetColumnCaption(Price, QStringLiteral("Цена"));
        grid.SetColumnCaption(Date, QStringLiteral("Дата"));
        grid.resize(600, 300);
    }
    void Add(const char *num, const char *name, double price, const char *date) {
        QList<QStandardItem *> row;
        row << new QStandardItem(QString::fromUtf8(num)) << new QStandardItem(QString::fromUtf8(name));
        auto *p = new QStandardItem;
        p->setData(price, Qt::DisplayRole);
        row << p << new QStandardItem(date ? QString::fromUtf8(date) : QString());
        if (!date)
            row.back()->setData(QVariant(), Qt::DisplayRole);
        model.appendRow(row);
    }
    QStringList Column(int column) const {
        QStringList out;
        for (int r = 0; r < grid.RowCount(); ++r)
            out << grid.Value(r, column).toString();
        return out;
    }
    QStandardItemModel model;
    GridView grid;
};

} // namespace

TEST(Conditions, ValuesCompareByTypeAndLikeIgnoresCase) {
    struct Case {
        Op op;
        QVariant cell, value;
        bool expected;
    } cases[] = {
        {Op::Like, QStringLiteral("1200"), QStringLiteral("12%"), true},
        {Op::Like, QStringLiteral("312"), QStringLiteral("12%"), false},
        {Op::Like, QStringLiteral("СЫР плавленый"), QStringLiteral("сыр%"), true},
        {Op::Like, QStringLiteral("abc"), QStringLiteral("a_c"), true},
        {Op::Like, QStringLiteral("abc"), QStringLiteral("%b%"), true},
        {Op::Like, QStringLiteral("abcbd"), QStringLiteral("%b_"), true},
        {Op::Like, QStringLiteral("ab"), QStringLiteral("a_c"), false},
        {Op::BeginsWith, QStringLiteral("50% off"), QStringLiteral("50%"), true},
        {Op::BeginsWith, QStringLiteral("500"), QStringLiteral("50%"), false}, // literal, not a pattern
        {Op::Greater, QStringLiteral("123.45"), 10, true},                     // number text against a number
        {Op::Greater, QStringLiteral("9"), 10, false},
        {Op::Greater, 9.5, 10, false},
        {Op::Equal, QStringLiteral("молоко"), QStringLiteral("Молоко"), true},
        {Op::NotEqual, QVariant(), 5, true},
        {Op::Less, QVariant(), 5, false},
        {Op::GreaterEqual, QStringLiteral("2009-03-05 14:07:00"), QDateTime(QDate(2009, 3, 5), QTime(0, 0)),
         true},
        {Op::LessEqual, QStringLiteral("2009-03-06 00:00:00"),
         QDateTime(QDate(2009, 3, 5), QTime(23, 59, 59)), false},
        {Op::LessEqual, QStringLiteral("05.03.2009 14:07:00"),
         QDateTime(QDate(2009, 3, 5), QTime(23, 59, 59)), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Matches(Condition{0, c.op, c.value, {}}, c.cell), c.expected)
            << DefaultOpText(c.op).toStdString() << " " << c.cell.toString().toStdString() << " / "
            << c.value.toString().toStdString();
    EXPECT_LT(CompareValues(QVariant(), 0), 0);
    EXPECT_LT(CompareValues(QStringLiteral("абв"), QStringLiteral("Где")), 0);
    EXPECT_LT(CompareValues(9, 10), 0);
    EXPECT_GT(CompareValues(QStringLiteral("9"), QStringLiteral("10")), 0); // texts sort as texts
}

TEST_F(GridTest, FilterConditionsWithDisplayTextsAndTheFilterBar) {
    // The grid in a window's translation: the filter is worded in the language shown.
    grid.setObjectName(QStringLiteral("grPLU"));
    lang::Dispatcher texts;
    lang::Translator translation(QStringLiteral("TPLUForm"), texts);
    translation.Bind(&grid);
    grid.show();
    EXPECT_EQ(grid.FilterBarText(), QString());
    grid.SetCondition(Condition{Num, Op::Like, QStringLiteral("12%"), QStringLiteral("12")});
    EXPECT_EQ(Column(Num), (QStringList{"12", "120", "1200"}));
    grid.SetCondition(Condition{Price, Op::Greater, 100, QStringLiteral("100")});
    EXPECT_EQ(Column(Num), (QStringList{"12", "1200"}));
    EXPECT_EQ(grid.FilterText(), QStringLiteral("№ PLU похоже на 12 и Цена > 100"));
    EXPECT_EQ(grid.FilterBarText(), grid.FilterText());
    const std::pair<const char *, const char *> english[] = {{"grPLU.Column0.Caption", "PLU No."},
                                                             {"grPLU.Column2.Caption", "Price"},
                                                             {"Grid.FilterAnd", "and"},
                                                             {"Grid.FilterLike", "like"}};
    for (const auto &[id, text] : english)
        texts.SetText(translation.Component(), QString::fromLatin1(id), 2, QString::fromLatin1(text));
    ASSERT_TRUE(texts.SetActiveLanguage(2));
    EXPECT_EQ(grid.FilterText(), QStringLiteral("PLU No. like 12 and Price > 100"));
    EXPECT_EQ(grid.FilterBarText(), grid.FilterText());
    ASSERT_TRUE(texts.SetActiveLanguage(1));
    EXPECT_EQ(grid.FilterBarText(), QStringLiteral("№ PLU похоже на 12 и Цена > 100"));

    // Replacing a column's condition keeps the other one.
    grid.SetCondition(Condition{Num, Op::Like, QStringLiteral("1%"), QStringLiteral("1")});
    EXPECT_EQ(Column(Num), (QStringList{"12", "1200"}));
    EXPECT_EQ(grid.ConditionOf(Num)->displayText, QStringLiteral("1"));

    grid.SetFilterActive(false);
    EXPECT_EQ(grid.RowCount(), 5);
    grid.SetFilterActive(true);
    grid.RemoveConditions(Price);
    EXPECT_EQ(Column(Num), (QStringList{"12", "120", "1200"}));

    // The caller's own predicate applies together with the conditions.
    grid.SetRowPredicate([](const QAbstractItemModel &m, int row) {
        return m.index(row, Name).data().toString().contains(QStringLiteral("сыр"), Qt::CaseInsensitive);
    });
    EXPECT_EQ(Column(Num), (QStringList{"12", "120"}));
    grid.SetRowPredicate({});
    grid.ClearConditions();
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.FilterBarText(), QString());

    // Period conditions on a date-time text column, as the totals log uses them.
    grid.SetCondition(
        Condition{Date, Op::GreaterEqual, QDateTime(QDate(2009, 3, 5), QTime(0, 0)), "05.03.2009 00:00:00"});
    grid.AddCondition(Condition{Date, Op::LessEqual, QDateTime(QDate(2009, 3, 5), QTime(23, 59, 59)),
                                "05.03.2009 23:59:59"});
    EXPECT_EQ(Column(Num), (QStringList{"12", "7"}));
}

TEST_F(GridTest, MultiColumnSortByHeaderClicks) {
    grid.ClickHeader(Price);
    EXPECT_EQ(Column(Num), (QStringList{"7", "3", "120", "12", "1200"})); // ties keep the source order
    grid.ClickHeader(Name, Qt::ShiftModifier);
    EXPECT_EQ(Column(Num), (QStringList{"7", "3", "120", "1200", "12"})); // Масло before Сыр among 250.5
    grid.ClickHeader(Name, Qt::ShiftModifier);                            // reverses the second key only
    EXPECT_EQ(Column(Num), (QStringList{"7", "3", "120", "12", "1200"}));
    grid.SetColumnField(Price, QStringLiteral("PLU_PRICE_DECIMAL"));
    EXPECT_EQ(grid.SortText(), QStringLiteral("PLU_PRICE_DECIMAL,PLU_NAME_WATCH DESC"));

    grid.ClickHeader(Price); // without Shift the column becomes the only key
    EXPECT_EQ(grid.SortKeys(), (QList<SortKey>{{Price, Qt::AscendingOrder}}));
    grid.ClickHeader(Price);
    EXPECT_EQ(grid.SortKeys(), (QList<SortKey>{{Price, Qt::DescendingOrder}}));
    grid.ClickHeader(Price, Qt::ControlModifier);
    EXPECT_TRUE(grid.SortKeys().isEmpty());
    EXPECT_EQ(grid.SortText(), QString());
    EXPECT_EQ(Column(Num), (QStringList{"12", "120", "3", "1200", "7"}));

    // Texts sort without regard to case; nulls first.
    grid.ClickHeader(Name);
    EXPECT_EQ(Column(Name).first(), QStringLiteral("Масло"));
    EXPECT_EQ(Column(Name).mid(2, 2), (QStringList{"Сыр", "сыр плавленый"}));
    grid.ClickHeader(Date);
    EXPECT_EQ(Column(Num).first(), QStringLiteral("3"));

    // Sorting follows a data change.
    grid.ClickHeader(Price);
    model.item(2, Price)->setData(1000.0, Qt::DisplayRole);
    EXPECT_EQ(Column(Num).last(), QStringLiteral("3"));
}

// A source that sorts itself (a data set walked by others in the same order): the grid keeps the keys
// and their text, hands them over, and shows the source's order.
TEST_F(GridTest, SortHandedToTheSource) {
    QList<QList<SortKey>> handed;
    grid.SetSourceSort([&](const QList<SortKey> &keys) { handed << keys; });
    grid.ClickHeader(Price);
    grid.ClickHeader(Name, Qt::ShiftModifier);
    ASSERT_EQ(handed.size(), 3); // the empty keys when the source took over, then two clicks
    EXPECT_EQ(handed.last(), (QList<SortKey>{{Price, Qt::AscendingOrder}, {Name, Qt::AscendingOrder}}));
    EXPECT_EQ(grid.SortText(), QStringLiteral("PLU_PRICE,PLU_NAME_WATCH"));
    EXPECT_EQ(Column(Num), (QStringList{"12", "120", "3", "1200", "7"})); // as the source holds them
    model.item(2, Price)->setData(1000.0, Qt::DisplayRole);
    EXPECT_EQ(Column(Num), (QStringList{"12", "120", "3", "1200", "7"}));
    // Given back, the grid sorts by the keys it kept.
    grid.SetSourceSort({});
    EXPECT_EQ(Column(Num), (QStringList{"7", "120", "1200", "12", "3"}));
}

TEST_F(GridTest, SelectionGivesSourceRowsTopToBottomUnderSortAndFilter) {
    grid.ClickHeader(Price, Qt::NoModifier);
    grid.ClickHeader(Price, Qt::NoModifier); // descending: 12, 1200, 120, 3, 7
    EXPECT_EQ(Column(Num), (QStringList{"12", "1200", "120", "3", "7"}));
    grid.SelectSourceRows({4, 0, 3}); // 7, 12, 1200
    EXPECT_EQ(grid.SelectedSourceRows(), (QList<int>{0, 3, 4}));
    EXPECT_EQ(grid.SelectedCount(), 3);

    ASSERT_TRUE(grid.SetCurrentSourceRow(2)); // current row: Молоко, selection replaced
    EXPECT_EQ(grid.CurrentSourceRow(), 2);
    EXPECT_EQ(grid.SelectedSourceRows(), (QList<int>{2}));

    grid.SetCondition(Condition{Num, Op::Like, QStringLiteral("12%"), QStringLiteral("12")});
    EXPECT_FALSE(grid.SetCurrentSourceRow(2)); // filtered out
    EXPECT_EQ(grid.ViewRow(2), -1);
    EXPECT_EQ(grid.SourceRow(0), 0);
}

TEST_F(GridTest, FooterCountsAndSumsFollowTheFilter) {
    grid.show();
    grid.SetFooterCount(Num);
    grid.SetFooterSum(Price, 2);
    EXPECT_EQ(grid.FooterText(Num), QStringLiteral("5"));
    EXPECT_EQ(grid.FooterText(Price), QLocale().toString(676.25, 'f', 2));
    EXPECT_EQ(grid.FooterText(Name), QString());
    grid.SetCondition(Condition{Num, Op::Like, QStringLiteral("12%"), QStringLiteral("12")});
    EXPECT_EQ(grid.FooterText(Num), QStringLiteral("3"));
    EXPECT_EQ(grid.FooterText(Price), QLocale().toString(581.0, 'f', 2));
    model.removeRow(0);
    EXPECT_EQ(grid.FooterText(Num), QStringLiteral("2"));
    // The footer's labels carry the texts (readable by accessibility tools).
    bool found = false;
    for (QLabel *label : grid.findChildren<QLabel *>())
        found = found || (label->isVisible() && label->text() == QStringLiteral("2"));
    EXPECT_TRUE(found);
}

TEST_F(GridTest, ColumnChooserOffersOnlyCustomizableColumns) {
    grid.SetColumnVisible(Date, false);
    grid.SetColumnCustomizable(Date, false); // like a key column nobody may show
    EXPECT_EQ(grid.CustomizableColumns(), (QList<int>{Num, Name, Price}));
    EXPECT_EQ(grid.VisibleColumns(), (QList<int>{Num, Name, Price}));
    std::unique_ptr<QMenu> menu(grid.CreateColumnChooser(nullptr));
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Наименование"));
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    menu->actions()[1]->toggle(); // hide "Наименование"
    EXPECT_FALSE(grid.IsColumnVisible(Name));
    EXPECT_TRUE(grid.Table().isColumnHidden(Name));
    EXPECT_EQ(grid.VisibleColumns(), (QList<int>{Num, Price}));
    // Hidden columns stay hidden after the model is reset (a requery).
    model.clear();
    model.setHorizontalHeaderLabels({"PLU_NUM", "PLU_NAME_WATCH", "PLU_PRICE", "DAT_SALE"});
    EXPECT_TRUE(grid.Table().isColumnHidden(Name));
}

TEST_F(GridTest, ExportTableHoldsVisibleColumnsAndFilteredSortedRows) {
    grid.SetColumnVisible(Date, false);
    grid.SetColumnFormatter(Price, [](const QVariant &v) { return QString::number(v.toDouble(), 'f', 2); });
    grid.SetCondition(Condition{Price, Op::Less, 100, QStringLiteral("100")});
    grid.ClickHeader(Num);
    const exports::Table t = grid.ExportTable();
    EXPECT_EQ(t.header, (QStringList{"№ PLU", "Наименование", "Цена"}));
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows[0], (QVariantList{"120", "сыр плавленый", "80.00"}));
    EXPECT_EQ(t.rows[1], (QVariantList{"3", "Молоко", "60.00"}));
    EXPECT_EQ(t.rows[2], (QVariantList{"7", "Хлеб; ржаной", "35.25"}));
    EXPECT_EQ(exports::FormatCsv(t).split('\n')[3], QByteArray("7;\"Хлеб; ржаной\";35.25\r"));
}

namespace {

// One member of an .xlsx (a zip), read with the unzip tool.
QString XlsxPart(const QString &path, const QString &member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    if (!unzip.waitForStarted(5000) || !unzip.waitForFinished(10000))
        return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The attributes and value of one cell of a sheet ("A2" -> {"t": "s", "s": "1", "v": "12"}).
QHash<QString, QString> SheetCellOf(const QString &sheet, const QString &ref) {
    const QRegularExpression cell(QStringLiteral("<c r=\"%1\"([^>]*)>(?:<v>([^<]*)</v>)?").arg(ref));
    const QRegularExpressionMatch m = cell.match(sheet);
    QHash<QString, QString> out;
    if (!m.hasMatch())
        return out;
    static const QRegularExpression attribute(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    for (auto it = attribute.globalMatch(m.captured(1)); it.hasNext();) {
        const auto a = it.next();
        out[a.captured(1)] = a.captured(2);
    }
    out[QStringLiteral("v")] = m.captured(2);
    return out;
}

// The number format of a cell style: its format code, or "#" and the number of a built-in format.
QString NumberFormatOfStyle(const QString &styles, int style) {
    const int xfs = styles.indexOf(QStringLiteral("<cellXfs"));
    QRegularExpression xf(QStringLiteral("<xf numFmtId=\"(\\d+)\""));
    auto it = xf.globalMatch(styles, xfs);
    for (int i = 0; it.hasNext(); ++i) {
        const auto m = it.next();
        if (i != style)
            continue;
        const QRegularExpression code(
            QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(m.captured(1)));
        const auto c = code.match(styles);
        return c.hasMatch() ? c.captured(1).replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                            : QLatin1Char('#') + m.captured(1);
    }
    return {};
}

} // namespace

// One row holding a number shown with two decimals (in the locale's form), a stored date, a text with a
// tab, ';' and a quote, and a code of digits kept as text: the spreadsheet gets a number, a date in the
// grid's date format and two texts; text and CSV get what the grid shows.
TEST_F(GridTest, ExportsAreTypedInTheSpreadsheetAndAsShownInTextAndCsv) {
    QStandardItemModel one;
    one.setHorizontalHeaderLabels({"WEIGHT", "DATE", "TEXT", "CODE"});
    auto *weight = new QStandardItem;
    weight->setData(1234.5, Qt::DisplayRole);
    one.appendRow({weight, new QStandardItem(QStringLiteral("2009-03-05 14:07:00")),
                   new QStandardItem(QStringLiteral("a\tb; \"c\"")),
                   new QStandardItem(QStringLiteral("007"))});
    GridView g;
    g.SetModel(&one);
    g.SetColumnFormatter(0, [](const QVariant &v) { return QLocale().toString(v.toDouble(), 'f', 2); });
    const QString shownWeight = g.Value(0, 0).toString(), shownDate = g.Value(0, 1).toString();
    ASSERT_NE(shownDate, QStringLiteral("2009-03-05 14:07:00")); // shown in the locale's form

    testsupport::QtTempDir dir;
    auto write = [&](exports::Format format) {
        const exports::Result r = ExportGrid(g, format, dir.path(), QStringLiteral("Итоги"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        QFile f(r.path);
        return std::make_pair(r.path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    };
    const QByteArray row = (shownWeight + QLatin1Char('\t') + shownDate).toUtf8();
    EXPECT_EQ(write(exports::Format::Text).second.split('\n').value(1), row + "\ta b; \"c\"\t007");
    EXPECT_EQ(write(exports::Format::Csv).second.split('\n').value(1),
              (shownWeight + QLatin1Char(';') + shownDate).toUtf8() + ";\"a b; \"\"c\"\"\";007\r");

    const QString xlsx = write(exports::Format::Xlsx).first;
    const QString sheet = XlsxPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString styles = XlsxPart(xlsx, QStringLiteral("xl/styles.xml"));
    ASSERT_FALSE(sheet.isEmpty()) << "unzip could not read the workbook";
    const auto number = SheetCellOf(sheet, QStringLiteral("A2"));
    EXPECT_FALSE(number.contains(QStringLiteral("t"))); // a number cell
    EXPECT_EQ(number.value(QStringLiteral("v")), QStringLiteral("1234.5"));
    const QString twoDecimals = NumberFormatOfStyle(styles, number.value(QStringLiteral("s")).toInt());
    EXPECT_TRUE(twoDecimals == QStringLiteral("0.00") || twoDecimals == QStringLiteral("#2"))
        << twoDecimals.toStdString();
    const auto date = SheetCellOf(sheet, QStringLiteral("B2"));
    EXPECT_FALSE(date.contains(QStringLiteral("t")));
    EXPECT_NEAR(date.value(QStringLiteral("v")).toDouble(), 39877 + (14 * 60 + 7) / 1440.0, 1e-9);
    EXPECT_EQ(NumberFormatOfStyle(styles, date.value(QStringLiteral("s")).toInt()),
              exports::SheetDateFormat(ShownDateFormat(true)));
    EXPECT_EQ(SheetCellOf(sheet, QStringLiteral("C2")).value(QStringLiteral("t")), QStringLiteral("s"));
    EXPECT_EQ(SheetCellOf(sheet, QStringLiteral("D2")).value(QStringLiteral("t")), QStringLiteral("s"));
    g.SetModel(nullptr);
}

// A weight shown as the windows write it (the desktop's decimal separator whatever the language: here
// English on a Russian desktop, where the language would read "1,234" as a thousand) goes to the
// spreadsheet as the number shown with its decimals, and to CSV as shown.
TEST_F(GridTest, ANumberInTheDesktopsFormExportsAsTheNumberShown) {
    ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(",")) << "run on a Russian desktop";
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardItemModel one;
    one.setHorizontalHeaderLabels({"WEIGHT"});
    auto *weight = new QStandardItem;
    weight->setData(1.234, Qt::DisplayRole);
    one.appendRow({weight});
    GridView g;
    g.SetModel(&one);
    g.SetColumnFormatter(0, [](const QVariant &v) { return lang::FixedText(v.toDouble(), 3); });
    testsupport::QtTempDir dir;
    const exports::Result csv = ExportGrid(g, exports::Format::Csv, dir.path(), QStringLiteral("weights"));
    const exports::Result xlsx = ExportGrid(g, exports::Format::Xlsx, dir.path(), QStringLiteral("weights"));
    QLocale::setDefault(before);
    ASSERT_TRUE(csv.ok && xlsx.ok) << csv.error.toStdString() << xlsx.error.toStdString();
    QFile text(csv.path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll().split('\n').value(1), QByteArray("1,234\r"));
    const QString sheet = XlsxPart(xlsx.path, QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty()) << "unzip could not read the workbook";
    const auto number = SheetCellOf(sheet, QStringLiteral("A2"));
    EXPECT_FALSE(number.contains(QStringLiteral("t"))); // a number cell
    EXPECT_EQ(number.value(QStringLiteral("v")), QStringLiteral("1.234"));
    EXPECT_EQ(NumberFormatOfStyle(XlsxPart(xlsx.path, QStringLiteral("xl/styles.xml")),
                                  number.value(QStringLiteral("s")).toInt()),
              QStringLiteral("0.000"));
    g.SetModel(nullptr);
}

TEST_F(GridTest, BandsFollowTheirColumnsAndExportGoesToAFile) {
    grid.SetBands({{QString(), {Num}},
                   {QStringLiteral("Товар"), {Name, Price}},
                   {QStringLiteral("Загружено"), {Date}}});
    grid.show();
    auto bandLabel = [&](const QString &caption) -> QLabel * {
        for (QLabel *label : grid.findChildren<QLabel *>())
            if (label->text() == caption && label->parentWidget() != nullptr &&
                label->parentWidget()->metaObject()->className() == QByteArray("grid::BandBar"))
                return label;
        return nullptr;
    };
    QLabel *goods = bandLabel(QStringLiteral("Товар"));
    ASSERT_NE(goods, nullptr);
    EXPECT_TRUE(goods->isVisible());
    EXPECT_EQ(goods->width(), grid.Table().columnWidth(Name) + grid.Table().columnWidth(Price));
    grid.SetColumnVisible(Date, false);
    EXPECT_FALSE(bandLabel(QStringLiteral("Загружено"))->isVisible());

    testsupport::QtTempDir dir;
    const exports::Result r = ExportGrid(grid, exports::Format::Csv, dir.filePath(QStringLiteral("EXPORT")),
                                         QStringLiteral("Журнал"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QFile f(r.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("№ PLU;Наименование;Цена\r\n12;Сыр;250.5\r\n"));
}

TEST_F(GridTest, CheckBoxColumnTicksOnlyWhenEditable) {
    for (int r = 0; r < model.rowCount(); ++r)
        model.item(r, Date)->setData(r % 2, Qt::EditRole); // a 1/0 column
    grid.SetColumnCheckBox(Date);
    const QModelIndex cell = grid.Proxy().index(0, Date);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(grid.Proxy().index(1, Date).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // A tick has no text of its own: a screen reader names it by its column's shown caption and its
    // state, in the words of the window's language.
    grid.SetColumnCaption(Date, QStringLiteral("Выбрано"));
    auto name = [&](int row) {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid.Table());
        QAccessibleInterface *tick = table->tableInterface()->cellAt(row, Date);
        return tick ? tick->text(QAccessible::Name).toStdString() : std::string("(no cell)");
    };
    EXPECT_EQ(name(0), "Выбрано: не отмечено");
    EXPECT_EQ(name(1), "Выбрано: отмечено");
    EXPECT_FALSE(grid.Proxy().index(0, Num).data(Qt::AccessibleTextRole).isValid());
    EXPECT_FALSE(grid.Proxy().flags(cell) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(grid.Proxy().setData(cell, Qt::Checked, Qt::CheckStateRole)); // read-only
    grid.SetReadOnly(false);
    EXPECT_TRUE(grid.Proxy().flags(cell) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(grid.Proxy().setData(cell, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.item(0, Date)->data(Qt::EditRole).toInt(), 1);
    EXPECT_EQ(name(0), "Выбрано: отмечено");
    grid.setProperty("standardTexts", QStringList{QStringLiteral("ticked"), QStringLiteral("not ticked")});
    grid.SetColumnCaption(Date, QStringLiteral("Chosen"));
    EXPECT_EQ(name(0), "Chosen: ticked");
    EXPECT_EQ(name(2), "Chosen: not ticked");
    EXPECT_EQ(grid.ExportTable().rows[0][Date].toInt(), 1); // exported as its value
    grid.SetCondition(Condition{Date, Op::Equal, 1, QStringLiteral("1")});
    EXPECT_EQ(Column(Num), (QStringList{"12", "120", "1200"}));
}

TEST_F(GridTest, LookupAndValidatedColumnsEditThroughTheDelegate) {
    grid.SetReadOnly(false);
    for (int r = 0; r < model.rowCount(); ++r)
        model.item(r, Date)->setData(r % 2 ? 2 : 1, Qt::EditRole); // a type key
    grid.SetColumnLookup(Date, {{1, QStringLiteral("TCP")}, {2, QStringLiteral("COM")}});
    EXPECT_EQ(grid.Value(0, Date).toString(), QStringLiteral("TCP"));
    EXPECT_EQ(grid.Value(1, Date).toString(), QStringLiteral("COM"));

    QAbstractItemDelegate *delegate = grid.Table().itemDelegate();
    const QModelIndex cell = grid.Proxy().index(0, Date);
    std::unique_ptr<QWidget> editor(delegate->createEditor(grid.Table().viewport(), {}, cell));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(combo, nullptr);
    delegate->setEditorData(combo, cell);
    EXPECT_EQ(combo->currentText(), QStringLiteral("TCP"));
    combo->setCurrentIndex(1);
    delegate->setModelData(combo, &grid.Proxy(), cell);
    EXPECT_EQ(model.item(0, Date)->data(Qt::EditRole).toInt(), 2);

    grid.SetColumnValidator(Name, QRegularExpression(QStringLiteral("COM\\d+")));
    const QModelIndex name = grid.Proxy().index(0, Name);
    std::unique_ptr<QWidget> line(delegate->createEditor(grid.Table().viewport(), {}, name));
    auto *edit = qobject_cast<QLineEdit *>(line.get());
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("COM"));
    delegate->setModelData(edit, &grid.Proxy(), name); // incomplete: not written
    EXPECT_EQ(model.item(0, Name)->text(), QStringLiteral("Сыр"));
    edit->setText(QStringLiteral("COM12"));
    delegate->setModelData(edit, &grid.Proxy(), name);
    EXPECT_EQ(model.item(0, Name)->text(), QStringLiteral("COM12"));
}

TEST_F(GridTest, ChoicesRangesAndReadOnlyColumns) {
    grid.SetReadOnly(false);
    QAbstractItemDelegate *delegate = grid.Table().itemDelegate();
    // Choices: a drop-down of texts; the cell keeps showing its own text, listed or not.
    grid.SetColumnChoices(Name, {QStringLiteral("Сыр"), QStringLiteral("Масло")});
    EXPECT_EQ(grid.Value(2, Name).toString(), QStringLiteral("Молоко"));
    const QModelIndex name = grid.Proxy().index(2, Name);
    std::unique_ptr<QWidget> list(delegate->createEditor(grid.Table().viewport(), {}, name));
    auto *combo = qobject_cast<QComboBox *>(list.get());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    delegate->setModelData(combo, &grid.Proxy(), name);
    EXPECT_EQ(model.item(2, Name)->text(), QStringLiteral("Масло"));

    // A range: a spin box that holds its bounds.
    grid.SetColumnRange(Price, 0, 54);
    const QModelIndex price = grid.Proxy().index(0, Price);
    std::unique_ptr<QWidget> spinEditor(delegate->createEditor(grid.Table().viewport(), {}, price));
    auto *spin = qobject_cast<QSpinBox *>(spinEditor.get());
    ASSERT_NE(spin, nullptr);
    delegate->setEditorData(spin, price);
    EXPECT_EQ(spin->value(), 54); // 250.5 held at the top
    spin->setValue(12);
    delegate->setModelData(spin, &grid.Proxy(), price);
    EXPECT_EQ(model.item(0, Price)->data(Qt::EditRole).toInt(), 12);
    // A number beyond the range stays whole in the box and is refused, told once, never cut or held.
    QList<QList<QVariant>> refused;
    QObject::connect(&grid, &grid::GridView::ValueOutOfRange,
                     [&](int column, int minimum, int maximum, const QString &typed) {
                         refused << QList<QVariant>{column, minimum, maximum, typed};
                     });
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("95"));
    EXPECT_EQ(spin->text(), QStringLiteral("95"));
    delegate->setModelData(spin, &grid.Proxy(), price);
    EXPECT_EQ(model.item(0, Price)->data(Qt::EditRole).toInt(), 12);
    EXPECT_EQ(spin->text(), QStringLiteral("12"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(spin, &out);
    EXPECT_EQ(refused, (QList<QList<QVariant>>{{int(Price), 0, 54, QStringLiteral("95")}}));

    // A read-only column in an editable grid.
    grid.SetColumnReadOnly(Num, true);
    EXPECT_TRUE(grid.IsColumnReadOnly(Num));
    EXPECT_FALSE(grid.Proxy().flags(grid.Proxy().index(0, Num)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.Proxy().setData(grid.Proxy().index(0, Num), QStringLiteral("99")));
    EXPECT_TRUE(grid.Proxy().flags(grid.Proxy().index(0, Name)) & Qt::ItemIsEditable);
    grid.SetColumnReadOnly(Num, false);
    EXPECT_TRUE(grid.Proxy().setData(grid.Proxy().index(0, Num), QStringLiteral("99")));
    EXPECT_EQ(model.item(0, Num)->text(), QStringLiteral("99"));
}

// A grid that fits its columns: each is at least as wide as its header and stays the user's to
// resize and move; numbers are right-aligned; stored dates show in the chosen language's format.
TEST_F(GridTest, AutoWidthColumnsFitTheirHeadersAndShowNumbersAndDatesReadably) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    grid.SetColumnCaption(Name, QStringLiteral("Наименование товара на этикетке"));
    grid.SetAutoWidth(true);
    grid.show();
    QApplication::processEvents();
    QHeaderView &header = *grid.Table().horizontalHeader();
    for (int c = 0; c < model.columnCount(); ++c) {
        SCOPED_TRACE(c);
        const QString caption = grid.ColumnCaption(c);
        EXPECT_GE(header.sectionSize(c), header.fontMetrics().horizontalAdvance(caption));
        EXPECT_EQ(header.sectionResizeMode(c), QHeaderView::Interactive);
    }
    EXPECT_TRUE(header.sectionsMovable());
    EXPECT_GE(grid.ColumnsWidth(), header.length());

    const QAbstractItemModel &shown = *grid.Table().model();
    EXPECT_EQ(shown.index(0, Price).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(shown.index(0, Num).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter))
        << "a number given as text";
    EXPECT_FALSE(shown.index(0, Name).data(Qt::TextAlignmentRole).isValid());
    EXPECT_EQ(shown.index(0, Date).data(Qt::DisplayRole).toString(), "05.03.2009 14:07");
    QLocale::setDefault(before);
}

// A grid made as wide as its fitted columns need shows them all, its last (narrow) column included:
// nothing is left to scroll sideways.
TEST_F(GridTest, AGridAsWideAsItsFittedColumnsShowsThemAll) {
    grid.SetColumnVisible(Date, false); // the last column shown is the narrow price
    grid.resize(120, 200);
    int needed = 0;
    QObject::connect(&grid, &grid::GridView::ColumnsFitted, [&](int width) { needed = width; });
    grid.SetAutoWidth(true);
    grid.show();
    QApplication::processEvents();
    ASSERT_GT(needed, 120);
    grid.resize(needed, 200);
    QApplication::processEvents();
    const QTableView &table = grid.Table();
    EXPECT_LE(table.horizontalHeader()->length(), table.viewport()->width());
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
}

// Every caption shows whole: a column set narrower than its caption widens to it, a band wider than
// its columns ends in "…", and the empty space right of the columns goes to the last one. A value of a
// hundred letters does not make its fitted column (and so its window) as wide as itself.
TEST_F(GridTest, CaptionsShowWholeAndLongValuesDoNotWidenTheGrid) {
    grid.SetColumnWidth(Num, 12);
    grid.SetColumnCaption(Price, QStringLiteral("Цена за единицу"));
    grid.SetColumnWidth(Price, 20);
    grid.SetColumnWidth(Date, 30);
    grid.SetBands({{QStringLiteral("Последнее взвешивание на весах"), {Num}}});
    grid.resize(900, 300);
    grid.show();
    QApplication::processEvents();
    QHeaderView &header = *grid.Table().horizontalHeader();
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int c = 0; c < model.columnCount(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_LE(header.fontMetrics().horizontalAdvance(grid.ColumnCaption(c)) + 2 * margin,
                  header.sectionSize(c));
    }
    EXPECT_EQ(header.length(), grid.Table().viewport()->width()) << "the last column takes the empty space";

    QLabel *band = nullptr;
    for (QLabel *label : grid.findChildren<QLabel *>())
        if (label->parentWidget()->metaObject()->className() == QByteArray("grid::BandBar"))
            band = label;
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->text().endsWith(QChar(0x2026))) << band->text().toStdString();
    EXPECT_LE(band->fontMetrics().horizontalAdvance(band->text()), band->width());
    EXPECT_EQ(band->toolTip(), QStringLiteral("Последнее взвешивание на весах"));

    Add("9", QString(104, QLatin1Char('x')).toUtf8().constData(), 1, {});
    int needed = 0;
    QObject::connect(&grid, &grid::GridView::ColumnsFitted, [&](int width) { needed = width; });
    grid.SetAutoWidth(true);
    QApplication::processEvents();
    EXPECT_LE(header.sectionSize(Name), grid::GridView::kMaxFittedWidth);
    EXPECT_GT(needed, 0);
    EXPECT_LT(needed, 800);
}

// A figure in the footer shows whole: its column widens to hold it; a column the user makes narrower
// shows the figure ended in "…" (the whole of it in the tool tip), never cut on the left.
TEST_F(GridTest, FooterFiguresShowWholeOrElidedNeverCut) {
    // Many rows, each the same.
    class Rows : public QAbstractTableModel {
    public:
        int rowCount(const QModelIndex &) const override { return 200008; }
        int columnCount(const QModelIndex &) const override { return 4; }
        QVariant data(const QModelIndex &index, int role) const override {
            return role == Qt::DisplayRole ? QVariant(index.column() == Price ? 12345.5 : 1) : QVariant();
        }
    } rows;
    grid.SetModel(&rows);
    grid.SetFooterCount(Num);
    grid.SetFooterSum(Price, 2);
    grid.SetColumnWidth(Num, 40);
    grid.SetColumnWidth(Price, 30);
    grid.resize(900, 300);
    grid.show();
    QApplication::processEvents();
    ASSERT_EQ(grid.FooterText(Num), "200008");
    auto footerLabel = [&](int column) -> QLabel * {
        for (QLabel *label : grid.findChildren<QLabel *>())
            if (label->isVisibleTo(&grid) &&
                label->parentWidget()->metaObject()->className() == QByteArray("grid::FooterBar") &&
                label->accessibleName() == grid.FooterText(column))
                return label;
        return nullptr;
    };
    auto fits = [](const QLabel *label) {
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth() + 4 <=
               label->width();
    };
    for (int column : {Num, Price}) {
        SCOPED_TRACE(column);
        QLabel *label = footerLabel(column);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), grid.FooterText(column));
        EXPECT_TRUE(fits(label)) << label->width();
    }
    // Made narrower by the user: ended visibly.
    grid.Table().horizontalHeader()->resizeSection(Num, 30);
    QApplication::processEvents();
    QLabel *label = footerLabel(Num);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_TRUE(fits(label));
    EXPECT_EQ(label->toolTip(), "200008");
    grid.SetModel(&model);
}

// A band spans exactly its columns, the last one stretched over the empty space included, in an empty
// grid as in a full one, and again after the grid is resized.
TEST_F(GridTest, EveryBandSpansExactlyItsColumns) {
    grid.SetBands({{QString(), {Num}},
                   {QStringLiteral("Товар"), {Name, Price}},
                   {QStringLiteral("Загружено"), {Date}}});
    model.removeRows(0, model.rowCount());
    grid.SetAutoWidth(true);
    grid.resize(700, 300);
    grid.show();
    QApplication::processEvents();
    const QHeaderView &header = *grid.Table().horizontalHeader();
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        int b = 0;
        for (QLabel *label : grid.findChildren<QLabel *>()) {
            if (label->parentWidget()->metaObject()->className() != QByteArray("grid::BandBar"))
                continue;
            const QList<int> columns = grid.Bands()[b++].columns;
            const int left = header.sectionViewportPosition(columns.front());
            const int right =
                header.sectionViewportPosition(columns.back()) + header.sectionSize(columns.back());
            EXPECT_EQ(label->geometry().left() - header.mapTo(&grid, QPoint(0, 0)).x(), left)
                << label->text().toStdString();
            EXPECT_EQ(label->width(), right - left) << label->text().toStdString();
        }
        EXPECT_EQ(b, 3);
    };
    check("empty");
    grid.resize(1000, 300);
    QApplication::processEvents();
    check("wider");
    Add("12", "Сыр", 250.5, "2009-03-05 14:07:00");
    QApplication::processEvents();
    check("with a row");
}

// Columns share the room: while the grid is wider than its columns, one whose values are cut (a date
// and time in a column set for less) takes what they need, values written later included, and the
// last column keeps the rest; when the room goes, so does what was given. A column the user sized
// keeps its width.
TEST_F(GridTest, ColumnsShareTheRoomSoTheirValuesShowWhole) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    grid.SetColumnVisible(Num, false);
    grid.SetColumnWidth(Name, 60);
    grid.SetColumnWidth(Date, 60);
    grid.SetColumnCaption(Price, QString());
    // The dates before the last column, as in a scale list's "Загрузка" before its tick.
    grid.Table().horizontalHeader()->moveSection(Date, Name);
    grid.resize(700, 300);
    grid.show();
    QApplication::processEvents();
    QTableView &table = grid.Table();
    QHeaderView &header = *table.horizontalHeader();
    auto cut = [&](int column) {
        const int needed = static_cast<QAbstractItemView &>(table).sizeHintForColumn(column);
        return needed > header.sectionSize(column)
                   ? std::to_string(needed - header.sectionSize(column)) + " px short"
                   : std::string();
    };
    EXPECT_EQ(cut(Name), "");
    EXPECT_EQ(cut(Date), "");
    EXPECT_EQ(header.length(), table.viewport()->width()) << "the last column takes the rest";
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);

    // A longer value written later gets its room too.
    model.setData(model.index(2, Name), QStringLiteral("Молоко пастеризованное 3,2%"));
    model.setData(model.index(2, Date), QStringLiteral("2026-12-15 01:23:45"));
    QApplication::processEvents();
    EXPECT_EQ(cut(Name), "");
    EXPECT_EQ(cut(Date), "");

    // Without room, the columns go back to their own widths (the cells end in "…").
    grid.resize(160, 300);
    QApplication::processEvents();
    EXPECT_EQ(header.sectionSize(Date), std::max(60, grid.CaptionWidth(Date)));
    grid.resize(700, 300);
    QApplication::processEvents();
    EXPECT_EQ(cut(Date), "");

    // The user narrows the date column by its edge: it stays so.
    const int wide = header.sectionSize(Date);
    const int edge = header.sectionViewportPosition(Date) + wide - 1;
    const int y = header.height() / 2;
    QTest::mousePress(header.viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header.viewport(), QPoint(edge - 30, y));
    QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, QPoint(edge - 30, y));
    const int narrowed = header.sectionSize(Date);
    ASSERT_LT(narrowed, wide);
    model.setData(model.index(0, Name), QStringLiteral("Сыр"));
    grid.resize(720, 300);
    QApplication::processEvents();
    EXPECT_EQ(header.sectionSize(Date), narrowed);
    QLocale::setDefault(before);
}
