#include "db/dataset.h"
#include "dbtestutil.h"
#include "db/statement.h"

using db::DataSet;
using db::DataSetState;
using db::ErrorCode;
using db::FieldCondition;
using db::FilterOp;
using db::Value;

namespace {

class DataSetTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Run("CREATE TABLE G (GRP INTEGER PRIMARY KEY, TITLE TEXT COLLATE UNOCASE)");
        Run("CREATE TABLE P (ID INTEGER PRIMARY KEY AUTOINCREMENT, NUM INTEGER NOT NULL UNIQUE,"
            " NAME TEXT COLLATE UNOCASE, PRICE INTEGER DEFAULT 0, GRP INTEGER)");
        Run("INSERT INTO G VALUES (1, 'Молочное'), (2, 'Мясное')");
        struct {
            int num;
            const char *name;
            int price, grp;
        } rows[] = {{12, "Молоко", 100, 1}, {3, "банан", 50, 2},      {120, "Арбуз", 70, 1},
                    {7, "арбуз", 80, 2},    {1200, "Ёжевика", 90, 1}, {5, "Банан", 60, 1}};
        for (const auto &r : rows)
            ASSERT_TRUE(conn.Exec("INSERT INTO P (NUM, NAME, PRICE, GRP) VALUES (:n, :name, :p, :g)",
                                  {{"n", r.num}, {"name", r.name}, {"p", r.price}, {"g", r.grp}})
                            .ok());
    }

    // P joined with G, in key order; posts go to P.
    void OpenProducts(DataSet &ds, const std::string &where = "") {
        ds.SetSql("SELECT P.ID, P.NUM, P.NAME, P.PRICE, P.GRP, G.TITLE AS GROUP_TITLE FROM P"
                  " LEFT JOIN G ON G.GRP = P.GRP " +
                  where + " ORDER BY P.ID");
        ds.SetUpdateTable("P", {"ID"});
        db::Status s = ds.Open();
        ASSERT_TRUE(s.ok()) << s.message();
    }

    // The visible rows' values of one field, comma separated.
    static std::string Column(const DataSet &ds, const char *field) {
        std::string out;
        for (int i = 0; i < ds.RecordCount(); ++i)
            out += (i ? "," : "") + ds.ValueAt(i, ds.FieldIndex(field)).AsText();
        return out;
    }

    std::string Stored(const std::string &sql) {
        db::Statement st(conn, sql);
        std::string out;
        while (st.Next())
            for (int i = 0; i < st.ColumnCount(); ++i)
                out += (out.empty() ? "" : ",") + st.Column(i).AsText();
        return out;
    }
};

TEST_F(DataSetTest, OpenWithParametersAndNavigate) {
    DataSet ds(conn);
    std::vector<DataSetState> states;
    ds.events.onStateChange = [&](DataSet &, DataSetState s) { states.push_back(s); };
    int scrolls = 0;
    ds.events.afterScroll = [&](DataSet &) { ++scrolls; };
    ds.SetSql("SELECT NUM, NAME FROM P WHERE GRP = :grp ORDER BY NUM");
    EXPECT_EQ(ds.Open().code(), ErrorCode::NoSuchParameter); // a parameter without a value
    EXPECT_FALSE(ds.IsOpen());
    ds.SetParam(":GRP", 1);
    ASSERT_TRUE(ds.Open().ok());
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Bof());

    std::string walked;
    for (db::Status s = ds.First(); s.ok() && !ds.Eof(); s = ds.Next())
        walked += ds.Get("num").AsText() + " ";
    EXPECT_EQ(walked, "5 12 120 1200 ");
    EXPECT_EQ(ds.RecNo(), 3); // Next at the last row stays there
    EXPECT_TRUE(ds.Prior().ok());
    EXPECT_EQ(ds.Get(0).Int(), 120);
    EXPECT_TRUE(ds.MoveTo(0).ok());
    EXPECT_TRUE(ds.Prior().ok());
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(ds.MoveTo(4).code(), ErrorCode::InvalidArgument);
    EXPECT_TRUE(ds.Get("NO_SUCH").IsNull());
    EXPECT_EQ(ds.FieldIndex("NO_SUCH"), -1);
    EXPECT_EQ(ds.Edit().code(), ErrorCode::ReadOnly); // no update table

    ds.Close();
    EXPECT_EQ(ds.State(), DataSetState::Inactive);
    EXPECT_EQ(states, (std::vector<DataSetState>{DataSetState::Browse, DataSetState::Inactive}));
    EXPECT_GE(scrolls, 4);

    DataSet empty(conn);
    empty.SetSql("SELECT NUM FROM P WHERE 0");
    ASSERT_TRUE(empty.Open().ok());
    EXPECT_TRUE(empty.Eof() && empty.Bof() && empty.IsEmpty());
    EXPECT_EQ(empty.RecNo(), -1);
    EXPECT_TRUE(empty.Get(0).IsNull());
}

TEST_F(DataSetTest, PostUpdatesOnlyChangedColumns) {
    DataSet ds(conn);
    OpenProducts(ds);
    // Someone else changes the price after we read the row: our post of the name keeps it.
    Run("UPDATE P SET PRICE = 999 WHERE NUM = 12");
    ASSERT_TRUE(ds.Locate({"NUM"}, {12}));
    ASSERT_TRUE(ds.Edit().ok());
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_FALSE(ds.Modified());
    ASSERT_TRUE(ds.Set("NAME", "Молоко 3,2% \"Домик\"").ok());
    EXPECT_TRUE(ds.Modified());
    EXPECT_EQ(ds.Set("GROUP_TITLE", "x").code(), ErrorCode::ReadOnly); // from the join
    EXPECT_EQ(ds.Set("NOPE", 1).code(), ErrorCode::NoSuchField);
    ASSERT_TRUE(ds.Post().ok());
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(Stored("SELECT NAME, PRICE FROM P WHERE NUM = 12"), "Молоко 3,2% \"Домик\",999");
    EXPECT_EQ(ds.Get("PRICE").Int(), 999); // read back after the post
    EXPECT_EQ(ds.Set("NAME", "x").code(), ErrorCode::InvalidState);
}

TEST_F(DataSetTest, InsertReadsBackTheKeyAndDefaults) {
    DataSet ds(conn);
    OpenProducts(ds);
    ds.events.onNewRecord = [](DataSet &d) { (void)d.Set("GRP", 2); };
    ASSERT_TRUE(ds.Last().ok());
    ASSERT_TRUE(ds.Append().ok());
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    EXPECT_FALSE(ds.Modified()); // defaults do not count
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_EQ(ds.RecNo(), 6);
    ASSERT_TRUE(ds.Set("NUM", 77).ok());
    ASSERT_TRUE(ds.Set("NAME", "Кефир").ok());
    ASSERT_TRUE(ds.Post().ok());
    const int64_t id = ds.Get("ID").Int();
    EXPECT_EQ(id, conn.LastInsertId());
    EXPECT_EQ(ds.Get("PRICE").Int(), 0); // the column default, read back
    EXPECT_EQ(Stored("SELECT NUM, NAME, PRICE, GRP FROM P WHERE ID = " + std::to_string(id)), "77,Кефир,0,2");

    // Insert places the row before the current one; Cancel returns to that row.
    ASSERT_TRUE(ds.MoveTo(1).ok());
    const Value current = ds.Get("ID");
    ASSERT_TRUE(ds.Insert().ok());
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Get("ID").IsNull());
    ds.Cancel();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_EQ(ds.Get("ID"), current);
}

TEST_F(DataSetTest, RefusalsAndDatabaseErrorsKeepStateAndData) {
    DataSet ds(conn);
    OpenProducts(ds);
    int afterPosts = 0;
    ds.events.beforePost = [](DataSet &d) -> std::optional<std::string> {
        if (d.Get("NAME").AsText().empty())
            return "Введите наименование!";
        return std::nullopt;
    };
    ds.events.afterPost = [&](DataSet &) { ++afterPosts; };
    ASSERT_TRUE(ds.Edit().ok());
    ASSERT_TRUE(ds.Set("NAME", "").ok());
    ASSERT_TRUE(ds.Set("PRICE", 5).ok());
    db::Status s = ds.Post();
    EXPECT_EQ(s.code(), ErrorCode::Refused);
    EXPECT_EQ(s.message(), "Введите наименование!");
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(ds.Get("PRICE").Int(), 5);             // the edit is kept
    EXPECT_EQ(ds.Next().code(), ErrorCode::Refused); // moving posts, so it is refused too
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(Stored("SELECT NAME, PRICE FROM P WHERE NUM = 12"), "Молоко,100");
    EXPECT_EQ(afterPosts, 0);
    ds.Cancel();
    EXPECT_EQ(ds.Get("NAME").AsText(), "Молоко");

    // A database refusal (a duplicate number) keeps the insert pending.
    ASSERT_TRUE(ds.Append().ok());
    ASSERT_TRUE(ds.Set("NAME", "Дубль").ok());
    ASSERT_TRUE(ds.Set("NUM", 12).ok());
    EXPECT_EQ(ds.Post().code(), ErrorCode::Constraint);
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    ASSERT_TRUE(ds.Set("NUM", 13).ok());
    ASSERT_TRUE(ds.Post().ok());
    EXPECT_EQ(afterPosts, 1);

    // Delete: refused by the handler, then done.
    ds.events.beforeDelete = [](DataSet &d) -> std::optional<std::string> {
        if (d.Get("NUM").Int() == 12)
            return "Есть ссылки";
        return std::nullopt;
    };
    ASSERT_TRUE(ds.Locate({"NUM"}, {12}));
    EXPECT_EQ(ds.Delete().code(), ErrorCode::Refused);
    EXPECT_EQ(Stored("SELECT count(*) FROM P WHERE NUM = 12"), "1");
    ASSERT_TRUE(ds.Locate({"NUM"}, {3}));
    const int pos = ds.RecNo();
    ASSERT_TRUE(ds.Delete().ok());
    EXPECT_EQ(Stored("SELECT count(*) FROM P WHERE NUM = 3"), "0");
    EXPECT_EQ(ds.RecNo(), pos); // the next row takes its place
    EXPECT_EQ(ds.Get("NUM").Int(), 120);
    ASSERT_TRUE(ds.Last().ok());
    ASSERT_TRUE(ds.Delete().ok());
    EXPECT_EQ(ds.RecNo(), ds.RecordCount() - 1); // the last row: the one before becomes current
}

TEST_F(DataSetTest, RequeryKeepsThePosition) {
    DataSet ds(conn);
    OpenProducts(ds);
    ASSERT_TRUE(ds.SetSortText("NUM").ok()); // 3 5 7 12 120 1200
    ASSERT_TRUE(ds.Locate({"NUM"}, {12}));
    EXPECT_EQ(ds.RecNo(), 3);
    // Rows appear before it: the same key is found at its new place.
    Run("INSERT INTO P (NUM, NAME) VALUES (1, 'a'), (2, 'b')");
    ASSERT_TRUE(ds.Requery().ok());
    EXPECT_EQ(ds.Get("NUM").Int(), 12);
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(ds.SortText(), "NUM");
    // The current row is deleted by another statement: the same row number stays current.
    Run("DELETE FROM P WHERE NUM = 12");
    ASSERT_TRUE(ds.Requery("ID").ok());
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(ds.Get("NUM").Int(), 120);
    // The last row is deleted: the new last row.
    ASSERT_TRUE(ds.Last().ok());
    Run("DELETE FROM P WHERE NUM = 1200");
    ASSERT_TRUE(ds.Requery().ok());
    EXPECT_EQ(ds.Get("NUM").Int(), 120);
    EXPECT_EQ(ds.Requery("NOPE").code(), ErrorCode::NoSuchField);
}

TEST_F(DataSetTest, Locate) {
    DataSet ds(conn);
    OpenProducts(ds);
    struct Case {
        std::vector<std::string> fields;
        std::vector<Value> values;
        db::LocateOptions options;
        int num; // 0: not found
    } cases[] = {
        {{"NAME"}, {"арбуз"}, {}, 7},
        {{"NAME"}, {"АРБУЗ"}, {}, 0},
        {{"NAME"}, {"АРБУЗ"}, {true, false}, 120},
        {{"NAME", "GRP"}, {"арбуз", 2}, {true, false}, 7},
        {{"NAME"}, {"ёж"}, {true, true}, 1200},
        {{"NAME"}, {"Ёж"}, {false, true}, 1200},
        {{"NAME"}, {"еж"}, {true, true}, 0},
        {{"NUM"}, {"5"}, {}, 5}, // a number found by its text
        {{"GROUP_TITLE"}, {"мясное"}, {true, false}, 3},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(ds.MoveTo(1).ok());
        bool found = ds.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.num != 0) << c.values[0].AsText();
        if (c.num != 0)
            EXPECT_EQ(ds.Get("NUM").Int(), c.num) << c.values[0].AsText();
        else
            EXPECT_EQ(ds.RecNo(), 1) << "not found must not move";
    }
}

TEST_F(DataSetTest, FilterConditionsAndPredicate) {
    Run("INSERT INTO P (NUM, NAME) VALUES (1, 'Хлеб'), (129, 'Халва'), (312, 'Сыр')");
    DataSet ds(conn);
    OpenProducts(ds);
    ASSERT_TRUE(ds.SetSortText("NUM").ok());
    // The grid's "begins with": a number column filtered by its text.
    ASSERT_TRUE(ds.SetCondition("NUM", {FilterOp::Like, "12%", "12"}).ok());
    EXPECT_EQ(Column(ds, "NUM"), "12,120,129,1200");
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.Condition("num")->displayText, "12");
    // A second condition on another field: both hold.
    ASSERT_TRUE(ds.SetCondition("NAME", {FilterOp::Like, "а%", "а"}).ok());
    EXPECT_EQ(Column(ds, "NUM"), "120");
    ASSERT_TRUE(ds.SetCondition("NAME", {FilterOp::Like, "м%", "м"}).ok()); // replaces
    EXPECT_EQ(Column(ds, "NAME"), "Молоко");
    ASSERT_TRUE(ds.RemoveCondition("NAME").ok());
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.ConditionFields(), std::vector<std::string>{"NUM"});
    // Navigation stays within the filter.
    ASSERT_TRUE(ds.Last().ok());
    EXPECT_EQ(ds.Get("NUM").Int(), 1200);
    ASSERT_TRUE(ds.Next().ok());
    EXPECT_TRUE(ds.Eof());
    EXPECT_FALSE(ds.Locate({"NUM"}, {3}));
    // Cyrillic prefix without regard to case, and a predicate on top.
    ASSERT_TRUE(ds.ClearConditions().ok());
    ASSERT_TRUE(ds.SetCondition("NAME", {FilterOp::Like, "Х%", ""}).ok());
    EXPECT_EQ(Column(ds, "NAME"), "Хлеб,Халва");
    ASSERT_TRUE(ds.SetFilter([](const db::RowView &r) { return r.Get("NUM").Int() > 100; }).ok());
    EXPECT_EQ(Column(ds, "NAME"), "Халва");
    ASSERT_TRUE(ds.SetFiltered(false).ok());
    EXPECT_EQ(ds.RecordCount(), 9);
    ASSERT_TRUE(ds.SetFiltered(true).ok());
    EXPECT_EQ(ds.RecordCount(), 1);
    // Comparisons and nulls.
    ASSERT_TRUE(ds.ClearFilter().ok());
    ASSERT_TRUE(ds.SetCondition("GRP", {FilterOp::IsNull, {}, ""}).ok());
    EXPECT_EQ(Column(ds, "NUM"), "1,129,312");
    ASSERT_TRUE(ds.SetCondition("GRP", {FilterOp::Equal, 2, ""}).ok());
    EXPECT_EQ(Column(ds, "NUM"), "3,7");
    ASSERT_TRUE(ds.SetCondition("GRP", {FilterOp::NotEqual, 2, ""}).ok());
    EXPECT_EQ(Column(ds, "NUM"), "5,12,120,1200"); // null never passes a comparison
    ASSERT_TRUE(ds.SetCondition("GRP", {FilterOp::GreaterOrEqual, 2, ""}).ok());
    EXPECT_EQ(Column(ds, "NUM"), "3,7");
    EXPECT_EQ(ds.SetCondition("NOPE", {}).code(), ErrorCode::NoSuchField);
    // Filter set before opening is applied by Open.
    DataSet later(conn);
    ASSERT_TRUE(later.SetCondition("NAME", {FilterOp::Like, "%ан%", ""}).ok());
    OpenProducts(later);
    EXPECT_EQ(Column(later, "NUM"), "3,5");
}

TEST_F(DataSetTest, MultiColumnSortIsStableAndCaseInsensitive) {
    DataSet ds(conn);
    OpenProducts(ds);
    const std::string queryOrder = Column(ds, "NUM");
    ASSERT_TRUE(ds.Locate({"NUM"}, {5}));
    ASSERT_TRUE(ds.SetSortText("NAME").ok());
    // арбуз/Арбуз and банан/Банан are equal: they keep the query order (by ID). Letters go by their
    // code points, so Ё comes after the other capitals.
    EXPECT_EQ(Column(ds, "NAME"), "Арбуз,арбуз,банан,Банан,Молоко,Ёжевика");
    EXPECT_EQ(ds.Get("NUM").Int(), 5); // the current row stays current
    ASSERT_TRUE(ds.SetSortText("[NAME] DESC, GRP ASC").ok());
    EXPECT_EQ(Column(ds, "NUM"), "1200,12,5,3,120,7");
    EXPECT_EQ(ds.SortText(), "NAME DESC,GRP");
    ASSERT_TRUE(ds.SetSort({{"GRP", false}, {"PRICE", true}}).ok());
    EXPECT_EQ(Column(ds, "NUM"), "12,1200,120,5,7,3");
    // With a filter on top.
    ASSERT_TRUE(ds.SetCondition("GRP", {FilterOp::Equal, 1, ""}).ok());
    EXPECT_EQ(Column(ds, "NUM"), "12,1200,120,5");
    ASSERT_TRUE(ds.ClearFilter().ok());
    EXPECT_EQ(ds.SetSortText("NOPE").code(), ErrorCode::NoSuchField);
    ASSERT_TRUE(ds.SetSortText("").ok());
    EXPECT_EQ(Column(ds, "NUM"), queryOrder);
}

TEST_F(DataSetTest, EditOnAnEmptySetAppendsAndMovingPosts) {
    DataSet ds(conn);
    OpenProducts(ds, "WHERE P.NUM < 0");
    ASSERT_TRUE(ds.IsEmpty());
    ASSERT_TRUE(ds.Edit().ok());
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    ASSERT_TRUE(ds.Set("NUM", 500).ok());
    ASSERT_TRUE(ds.First().ok()); // posts
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(Stored("SELECT count(*) FROM P WHERE NUM = 500"), "1");
    // The key of a posted new row can be edited and deleted at once.
    ASSERT_TRUE(ds.Edit().ok());
    ASSERT_TRUE(ds.Set("NAME", "Новый").ok());
    ASSERT_TRUE(ds.Post().ok());
    EXPECT_EQ(Stored("SELECT NAME FROM P WHERE NUM = 500"), "Новый");
    ASSERT_TRUE(ds.Delete().ok());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.Delete().code(), ErrorCode::InvalidState);
}

} // namespace
