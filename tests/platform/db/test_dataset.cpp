#include "db/dataset.h"
#include "db/statement.h"
#include "db/unocase.h"
#include "dbtestutil.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

// Rows are stored in blocks of a fixed number of rows: reading, editing, inserting and sorting work the
// same across their borders.
TEST_F(DataSetTest, RowsAcrossTheStoresBlocks) {
    Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2042)"
        " INSERT INTO P (NUM, NAME, PRICE, GRP) SELECT 10000 + i, 'Товар ' || i, i, 1 FROM n");
    DataSet ds(conn);
    OpenProducts(ds);
    const int rows = 2 * int(db::RowStore::kRowsPerBlock);
    ASSERT_EQ(ds.RecordCount(), rows); // exactly two full blocks
    const int num = ds.FieldIndex("NUM");
    EXPECT_EQ(ds.ValueAt(5, num).AsInt64(), 5); // the last of the six products made first
    for (int at : {6, 1023, 1024, rows - 1})
        EXPECT_EQ(ds.ValueAt(at, num).AsInt64(), 10000 + at - 5) << at;
    EXPECT_EQ(ds.ValueAt(1024, ds.FieldIndex("NAME")).AsText(), "Товар 1019");

    ASSERT_TRUE(ds.MoveTo(1024).ok());
    ASSERT_TRUE(ds.Edit().ok());
    ASSERT_TRUE(ds.Set("PRICE", 7).ok());
    ASSERT_TRUE(ds.Post().ok());
    EXPECT_EQ(Stored("SELECT PRICE FROM P WHERE NUM = 11019"), "7");

    ASSERT_TRUE(ds.Append().ok()); // the first row of a third block
    ASSERT_TRUE(ds.Set("NUM", 99999).ok());
    ASSERT_TRUE(ds.Post().ok());
    EXPECT_EQ(ds.RecordCount(), rows + 1);
    EXPECT_EQ(ds.Get("NUM").Int(), 99999);
    EXPECT_EQ(ds.ValueAt(1024, ds.FieldIndex("PRICE")).AsInt64(), 7);

    ASSERT_TRUE(ds.SetSort({{"NUM", true}}).ok());
    EXPECT_EQ(ds.ValueAt(0, num).AsInt64(), 99999);
    EXPECT_EQ(ds.ValueAt(1, num).AsInt64(), 12042);
    EXPECT_EQ(ds.ValueAt(rows, num).AsInt64(), 3);
}

// A data set opened again after a close reads its rows into the memory of the rows it held: every
// value is the new one, whatever kind the old value at its place was, fewer and more rows than before
// and a query of another width included; rows held before and not read again never show.
TEST_F(DataSetTest, ReopenWritesTheNewRowsOverTheOldOnes) {
    Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)"
        " INSERT INTO P (NUM, NAME, PRICE, GRP) SELECT 10000 + i, 'Товар номер ' || i, i, 1 FROM n");
    Run("UPDATE P SET NAME = NULL WHERE NUM = 10100");
    Run("UPDATE P SET NAME = x'00FF41' WHERE NUM = 10101");
    DataSet ds(conn);
    // The same places hold texts, numbers, nulls and blobs by turns.
    const char *sql = "SELECT CASE WHEN NUM % 4 = :k THEN NAME WHEN NUM % 4 = (:k + 1) % 4 THEN NUM"
                      " WHEN NUM % 4 = (:k + 2) % 4 THEN NULL ELSE x'0102' END AS V, NUM FROM P"
                      " WHERE NUM <= :last ORDER BY ID";
    ds.SetSql(sql);
    auto expected = [&](int k, int last) {
        db::Statement st(conn, std::string(sql));
        (void)st.Bind("k", k);
        (void)st.Bind("last", last);
        std::vector<Value> values;
        while (st.Next())
            values.push_back(st.Column(0));
        return values;
    };
    for (auto [k, last] : {std::pair{0, 99999}, {1, 10400}, {2, 99999}, {3, 12}, {0, 10010}, {1, 99999}}) {
        ds.SetParam("k", k);
        ds.SetParam("last", last);
        ASSERT_TRUE(ds.Open().ok());
        const std::vector<Value> want = expected(k, last);
        ASSERT_EQ(ds.RecordCount(), int(want.size()));
        for (int i = 0; i < ds.RecordCount(); ++i) {
            const Value &got = ds.ValueAt(i, 0);
            ASSERT_EQ(got.type(), want[size_t(i)].type()) << k << " " << i;
            ASSERT_TRUE(got == want[size_t(i)]) << k << " " << i << " " << got.AsText();
        }
        ds.Close();
    }

    // Fewer rows than before, and a row appended and given up there.
    OpenProducts(ds, "WHERE P.NUM < 10000");
    ASSERT_EQ(ds.RecordCount(), 6);
    ASSERT_TRUE(ds.Append().ok());
    for (int f = 0; f < ds.FieldCount(); ++f)
        EXPECT_TRUE(ds.ValueAt(6, f).IsNull()) << f;
    ds.Cancel();
    EXPECT_EQ(Column(ds, "NUM"), "12,3,120,7,1200,5");
    ds.Close();
    // Another width over the memory of six fields.
    ds.SetUpdateTable("", {});
    ds.SetSql("SELECT NAME FROM P WHERE NUM IN (3, 10007) ORDER BY NUM");
    ASSERT_TRUE(ds.Open().ok());
    EXPECT_EQ(Column(ds, "NAME"), "банан,Товар номер 7");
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

// A typed prefix is taken literally: the wildcards of LIKE and quotes are plain characters in it.
TEST_F(DataSetTest, BeginsWithTakesTheTypedTextLiterally) {
    Run("INSERT INTO P (NUM, NAME) VALUES (40, '50% жирности'), (41, '50 и более'), (42, 'a_b'),"
        " (43, 'axb'), (44, 'O''Brien'), (45, 'o''brien 2'), (46, 'back\\slash')");
    DataSet ds(conn);
    OpenProducts(ds);
    const struct {
        const char *field, *typed, *expected;
    } cases[] = {
        {"NAME", "50%", "40"},
        {"NAME", "50", "40,41"},
        {"NAME", "a_", "42"},
        {"NAME", "%", ""},
        {"NAME", "_", ""},
        {"NAME", "o'b", "44,45"},
        {"NAME", "back\\", "46"},
        {"NAME", "ёЖ", "1200"},
        {"NUM", "12", "12,120,1200"},
        {"NUM", "4", "40,41,42,43,44,45,46"},
        {"NAME", "", "12,3,120,7,1200,5,40,41,42,43,44,45,46"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(ds.SetCondition(c.field, {FilterOp::BeginsWith, c.typed, c.typed}).ok());
        EXPECT_EQ(Column(ds, "NUM"), c.expected) << c.field << " " << c.typed;
        ASSERT_TRUE(ds.ClearConditions().ok());
    }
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

// Names sharing long starts and differing at and around every eight-byte step, names that begin
// others, case variants: the sort orders them as their folded bytes do (a name that is the start of
// another comes first), equal names in the query's order, both ways.
TEST_F(DataSetTest, SortOrdersLongCommonStartsByTheirFoldedBytes) {
    Run("DELETE FROM P");
    const std::vector<std::string> names = {"колбаса докторская №12",
                                            "КОЛБАСА ДОКТОРСКАЯ №1",
                                            "колбаса докторская №1",
                                            "колбаса докторская",
                                            "колбаса докторская №120",
                                            "колбаса докторскаЯ №12",
                                            "abcdefgh",
                                            "abcdefg",
                                            "abcdefghi",
                                            "ABCDEFGH",
                                            "abcdefgi",
                                            "abcdefgg",
                                            "abcdefghabcdefgh",
                                            "abcdefghabcdefgg",
                                            "abcdefghabcdefgh1",
                                            "",
                                            "a",
                                            "Ab",
                                            "колбаса",
                                            "колбаса докторская №2",
                                            "Ёжевика",
                                            "ёжевика",
                                            "ежевика"};
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_TRUE(
            conn.Exec("INSERT INTO P (NUM, NAME) VALUES (:n, :name)", {{"n", int(i)}, {"name", names[i]}})
                .ok());
    auto expected = [&](bool descending) {
        std::vector<size_t> order(names.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const std::string fa = db::FoldText(names[a]), fb = db::FoldText(names[b]);
            return descending ? fb < fa : fa < fb;
        });
        std::string out;
        for (size_t i : order)
            out += (out.empty() ? "" : ",") + std::to_string(i);
        return out;
    };
    DataSet ds(conn);
    OpenProducts(ds);
    ASSERT_TRUE(ds.SetSortText("NAME").ok());
    EXPECT_EQ(Column(ds, "NUM"), expected(false));
    ASSERT_TRUE(ds.SetSortText("NAME DESC").ok());
    EXPECT_EQ(Column(ds, "NUM"), expected(true));

    // Rows without a name come first; a second key orders equal names however deep they agree.
    ASSERT_TRUE(conn.Exec("INSERT INTO P (NUM, NAME) VALUES (100, NULL), (101, NULL)").ok());
    auto expectedByNameThenNumDown = [&](bool descending) {
        std::vector<int> order(names.size() + 2);
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i < names.size() ? int(i) : int(100 + i - names.size());
        auto name = [&](int n) {
            return n >= 100 ? std::optional<std::string>() : db::FoldText(names[size_t(n)]);
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto na = name(a), nb = name(b);
            if (na != nb)
                return descending ? nb < na : na < nb; // a missing name is the smallest
            return a > b;
        });
        std::string out;
        for (int i : order)
            out += (out.empty() ? "" : ",") + std::to_string(i);
        return out;
    };
    ASSERT_TRUE(ds.Requery().ok());
    ASSERT_TRUE(ds.SetSortText("NAME, NUM DESC").ok());
    EXPECT_EQ(Column(ds, "NUM"), expectedByNameThenNumDown(false));
    ASSERT_TRUE(ds.SetSortText("NAME DESC, NUM DESC").ok());
    EXPECT_EQ(Column(ds, "NUM"), expectedByNameThenNumDown(true));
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

// Every change that rebuilds, reorders or removes rows puts the cursor back on the row that was
// current, or the nearest one, and tells observers and handlers in a fixed order.
TEST_F(DataSetTest, ChangesOfTheRowsKeepTheCurrentRow) {
    struct Log : db::DataSetObserver {
        DataSet *ds = nullptr;
        std::string text;
        void Add(const std::string &s) { text += (text.empty() ? "" : " ") + s; }
        void DataSetAboutToReset() override { Add("about"); }
        void DataSetReset() override { Add("reset@" + std::to_string(ds->RecNo())); }
        void RowRemoved(int pos) override { Add("removed" + std::to_string(pos)); }
        void CurrentChanged(int pos) override { Add("current" + std::to_string(pos)); }
    };
    struct Case {
        const char *name;
        std::function<void(DataSet &)> before;
        std::function<db::Status(DataSet &)> change;
        const char *log;
        int recNo;
        int num; // of the current row afterwards; 0: none
    } cases[] = {
        {"filter keeps a visible row", [](DataSet &d) { d.Locate({"NUM"}, {12}); },
         [](DataSet &d) {
             return d.SetCondition("GRP", {FilterOp::Equal, 1, ""});
         },
         "about reset@1 current1 scroll@1", 1, 12},
        {"filter hides the row: the first one", [](DataSet &d) { d.Locate({"NUM"}, {7}); },
         [](DataSet &d) {
             return d.SetCondition("GRP", {FilterOp::Equal, 1, ""});
         },
         "about reset@0 current0 scroll@0", 0, 5},
        {"filter hides every row", [](DataSet &d) { d.Locate({"NUM"}, {7}); },
         [](DataSet &d) {
             return d.SetCondition("GRP", {FilterOp::Equal, 9, ""});
         },
         "about reset@-1 current-1 scroll@-1", -1, 0},
        {"sort moves the row without scrolling", [](DataSet &d) { d.Locate({"NUM"}, {5}); },
         [](DataSet &d) { return d.SetSortText("NUM DESC"); }, "about reset@4 current4", 4, 5},
        {"requery finds the key",
         [&](DataSet &d) {
             d.Locate({"NUM"}, {12});
             Run("INSERT INTO P (NUM, NAME) VALUES (1, 'a')");
         },
         [](DataSet &d) { return d.Requery(); }, "close open about reset@4 afterOpen current4 scroll@4", 4,
         12},
        {"requery without the row: the same row number",
         [&](DataSet &d) {
             d.Locate({"NUM"}, {12});
             Run("DELETE FROM P WHERE NUM IN (3, 12)");
         },
         [](DataSet &d) { return d.Requery(); }, "close open about reset@3 afterOpen current3 scroll@3", 3,
         1200},
        {"requery of an emptied set", [&](DataSet &) { Run("DELETE FROM P"); },
         [](DataSet &d) { return d.Requery(); }, "close open about reset@-1 afterOpen current-1 scroll@-1",
         -1, 0},
        {"failed requery keeps rows and row",
         [&](DataSet &d) {
             d.Locate({"NUM"}, {12});
             Run("DROP TABLE P");
         },
         [](DataSet &d) { return d.Requery(); }, "close open about reset@3", 3, 12},
        {"cancel of an append: the row before",
         [](DataSet &d) {
             ASSERT_TRUE(d.MoveTo(2).ok());
             ASSERT_TRUE(d.Append().ok());
         },
         [](DataSet &d) {
             d.Cancel();
             return db::Status();
         },
         "removed6 state current2 scroll@2", 2, 7},
        {"delete of the last row: the one before", [](DataSet &d) { ASSERT_TRUE(d.Last().ok()); },
         [](DataSet &d) { return d.Delete(); }, "removed5 afterDelete current4 scroll@4", 4, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Run("SAVEPOINT rows_case"); // each case starts from the same rows
        DataSet ds(conn);
        OpenProducts(ds);
        ASSERT_TRUE(ds.SetSortText("NUM").ok()); // 3 5 7 12 120 1200
        c.before(ds);
        Log log;
        log.ds = &ds;
        ds.AddObserver(&log);
        ds.events.beforeClose = [&](DataSet &) { log.Add("close"); };
        ds.events.beforeOpen = [&](DataSet &) { log.Add("open"); };
        ds.events.afterOpen = [&](DataSet &) { log.Add("afterOpen"); };
        ds.events.afterDelete = [&](DataSet &) { log.Add("afterDelete"); };
        ds.events.afterScroll = [&](DataSet &d) { log.Add("scroll@" + std::to_string(d.RecNo())); };
        ds.events.onStateChange = [&](DataSet &, DataSetState) { log.Add("state"); };
        const bool fails = std::string(c.name).rfind("failed", 0) == 0;
        EXPECT_EQ(c.change(ds).ok(), !fails);
        EXPECT_EQ(log.text, c.log);
        EXPECT_EQ(ds.RecNo(), c.recNo);
        EXPECT_EQ(ds.Get("NUM"), c.num ? Value(c.num) : Value());
        EXPECT_EQ(ds.Bof() && ds.Eof(), ds.IsEmpty());
        ds.RemoveObserver(&log);
        ds.Close();
        Run("ROLLBACK TO rows_case");
        Run("RELEASE rows_case");
    }
}

// While the delete of the last row is announced, the cursor still stands past the rows: reading it,
// editing it or deleting it again must find no row instead of reading past the row list.
TEST_F(DataSetTest, HandlersOfADeleteOfTheLastRowSeeNoCurrentRow) {
    DataSet ds(conn);
    OpenProducts(ds);
    ASSERT_TRUE(ds.Last().ok());
    std::vector<std::string> seen;
    ds.events.afterDelete = [&](DataSet &d) {
        seen.push_back(d.HasCurrentRow() ? "row" : "none");
        seen.push_back(d.Get("NAME").IsNull() ? "null" : d.Get("NAME").AsText());
        seen.push_back(d.Edit().ok() ? "edited" : "no edit");
        seen.push_back(d.Delete().ok() ? "deleted" : "no delete");
    };
    ASSERT_TRUE(ds.Delete().ok());
    EXPECT_EQ(seen, (std::vector<std::string>{"none", "null", "no edit", "no delete"}));
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM P"), "5");
}

} // namespace
