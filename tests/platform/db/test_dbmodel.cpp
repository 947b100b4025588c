#include "db/datasetmodel.h"
#include "db/statement.h"
#include "dbtestutil.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

class DataSetModelTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Run("CREATE TABLE P (ID INTEGER PRIMARY KEY, NUM INTEGER, NAME TEXT COLLATE UNOCASE,"
            " PRICE REAL, PLU_NAME_SCALE BLOB)");
        Run("INSERT INTO P VALUES (1, 12, 'Молоко', 1.5, x'01CCEEEBEEEAEE0D'), (2, 3, 'банан', NULL, NULL),"
            " (3, 7, 'Арбуз', 2, NULL)");
        ds.SetSql("SELECT ID, NUM, NAME, PRICE, PLU_NAME_SCALE, NUM * 2 AS TWICE FROM P ORDER BY ID");
        ds.SetUpdateTable("P", {"ID"});
        ASSERT_TRUE(ds.Open().ok());
    }
    db::DataSet ds{conn};
};

TEST_F(DataSetModelTest, ShowsColumnsAndFollowsTheDataSet) {
    db::DataSetModel model(ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 6); // every field by default

    model.SetColumns({{"ID", "", false},
                      {"NUM", "№ PLU", true},
                      {"NAME", "Наименование", true},
                      {"PRICE", "Цена", true},
                      {"PLU_NAME_SCALE", "Текст", true}});
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString("№ PLU"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString("Молоко"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString("1.5"));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QString());
    // Scale text: bytes shown through the scale code page.
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QString::fromUtf8("\u0001Молоко\r"));
    EXPECT_EQ(model.data(model.index(0, 0), db::DataSetModel::RawValueRole).toLongLong(), 12);
    EXPECT_EQ(model.ColumnOfField("name"), 1);
    EXPECT_EQ(model.ColumnOfField("ID"), -1);
    model.SetColumnVisible("NUM", false);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.FieldOfColumn(0), QString("NAME"));
    model.SetColumnVisible("NUM", true);

    // Sort, filter and requery reset the model; the current row is reported.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy current(&model, &db::DataSetModel::currentRowChanged);
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(ds.SortText(), "NAME DESC");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString("Молоко"));
    ASSERT_TRUE(ds.SetSortText("NAME").ok());
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString("Арбуз"));
    ASSERT_TRUE(ds.SetCondition("NAME", {db::FilterOp::Like, "б%", "б"}).ok());
    EXPECT_EQ(model.rowCount(), 1);
    ASSERT_TRUE(ds.ClearFilter().ok());
    ASSERT_TRUE(ds.Requery().ok());
    EXPECT_EQ(resets.count(), 5); // two sorts, filter, filter removed, requery
    ASSERT_TRUE(model.setCurrentRow(2));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).toInt(), 2);

    // Appending shows a new row; cancelling removes it.
    ASSERT_TRUE(ds.Append().ok());
    EXPECT_EQ(model.rowCount(), 4);
    ds.Cancel();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(DataSetModelTest, EditsGoThroughTheDataSet) {
    db::DataSetModel model(ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int num = model.ColumnOfField("NUM"), name = model.ColumnOfField("NAME"),
              scale = model.ColumnOfField("PLU_NAME_SCALE"), twice = model.ColumnOfField("TWICE");
    EXPECT_FALSE(model.flags(model.index(0, twice)) & Qt::ItemIsEditable); // an expression
    EXPECT_TRUE(model.flags(model.index(0, name)) & Qt::ItemIsEditable);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.setData(model.index(1, num), QString("42")));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    EXPECT_EQ(ds.Get("NUM").type(), db::ValueType::Integer); // converted by the column's type
    ASSERT_TRUE(model.setData(model.index(1, scale), QString("Банан")));
    EXPECT_EQ(ds.Get("PLU_NAME_SCALE").Bytes(), "\xC1\xE0\xED\xE0\xED");
    EXPECT_GE(changed.count(), 2);

    // Moving to another row posts; a refused post keeps the edit and reports why.
    ds.events.beforePost = [](db::DataSet &d) -> std::optional<std::string> {
        if (d.Get("NUM").Int() == 42)
            return "Номер занят";
        return std::nullopt;
    };
    QSignalSpy failed(&model, &db::DataSetModel::editFailed);
    EXPECT_FALSE(model.setData(model.index(0, name), QString("x")));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QString("Номер занят"));
    EXPECT_EQ(ds.RecNo(), 1);
    ASSERT_TRUE(model.setData(model.index(1, num), QString("43")));
    ASSERT_TRUE(ds.Post().ok());

    // Characters the scale cannot show are refused, not replaced; the failure is kept for the caller
    // to word.
    EXPECT_FALSE(model.setData(model.index(1, scale), QString::fromUtf8("日本")));
    EXPECT_EQ(model.LastFailure().code(), db::ErrorCode::NotInCodePage);
    ds.Cancel();
    model.SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, name)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, name), QString("y")));
}

// What an editable grid shows reads back to the very value stored, whatever the process locale (the
// tests run in ru_RU.UTF-8, whose decimal separator is a comma): every cell written back as shown leaves
// the table byte for byte as it was.
TEST_F(DataSetModelTest, EveryCellWrittenBackAsShownKeepsTheStoredValue) {
    Run("INSERT INTO P VALUES (4, 0, '', 1234.5, NULL), (5, -7, '1 234,50', 0.125, x'0D'),"
        " (6, 2147483648, 'x', 15999.99, NULL)");
    ASSERT_TRUE(ds.Requery().ok());
    const std::string all =
        "SELECT ID, typeof(NUM), NUM, NAME, typeof(PRICE), PRICE, hex(PLU_NAME_SCALE) FROM P";
    auto rows = [&](const std::string &sql) {
        db::Statement st(conn, sql);
        std::string out;
        while (st.Next())
            for (int i = 0; i < st.ColumnCount(); ++i)
                out += (st.Column(i).IsNull() ? std::string("null") : st.Column(i).AsText()) + "|";
        return out;
    };
    const std::string before = rows(all);
    db::DataSetModel model(ds);
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            if (model.flags(model.index(r, c)) & Qt::ItemIsEditable) {
                EXPECT_TRUE(model.setData(model.index(r, c), model.data(model.index(r, c)))) << r << "," << c;
            }
        }
        ASSERT_TRUE(ds.Post().ok());
    }
    EXPECT_EQ(rows(all), before);
}

} // namespace
