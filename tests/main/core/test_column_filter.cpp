// The filter bar's criteria on a data set of the products: the rows whose field begins with the typed
// text, taken literally and without regard to case, numbers by their decimal text.
#include "core/unitColumnFilter.h"
#include "db/dataset.h"
#include "support/userbase.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Column;

class ColumnFilter : public ::testing::Test {
protected:
    void Add(int num, const std::string &name) {
        base.Exec("INSERT INTO TBL_PLU (PLU_NUM, PLU_NAME_WATCH) VALUES (:n, :name)",
                  {{"n", num}, {"name", name}});
    }

    testsupport::UserBase base;
};

TEST_F(ColumnFilter, KeepsTheRowsThatBeginWithTheTypedText) {
    for (int num : {12, 120, 129, 1200, 3, 21, 312})
        Add(num, "Товар " + std::to_string(num));
    Add(40, "50% жирности");
    Add(41, "50 г");
    Add(42, "O'Brien");
    db::DataSet ds(base.conn);
    ds.SetSql("SELECT PLU_NUM, PLU_NAME_WATCH FROM TBL_PLU ORDER BY PLU_NUM");
    ASSERT_TRUE(ds.Open().ok());
    core::ColumnFilter filter(ds);
    const struct {
        const char *field, *typed, *expected;
    } cases[] = {
        {"PLU_NUM", "12", "12,120,129,1200"},
        {"PLU_NUM", "4", "40,41,42"},
        {"PLU_NAME_WATCH", "товар 3", "3,312"},
        {"PLU_NAME_WATCH", "50%", "40"},
        {"PLU_NAME_WATCH", "%", ""},
        {"PLU_NAME_WATCH", "_", ""},
        {"PLU_NAME_WATCH", "o'b", "42"},
        {"PLU_NAME_WATCH", "' OR 1=1 --", ""},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(filter.SetText(c.field, c.typed).ok());
        EXPECT_EQ(Column(ds, "PLU_NUM"), c.expected) << c.field << " " << c.typed;
        EXPECT_EQ(filter.TextOf(c.field), c.typed);
        ASSERT_TRUE(filter.Clear().ok());
    }
    // Criteria of two columns hold together; each goes away on its own.
    ASSERT_TRUE(filter.SetText("PLU_NUM", "1").ok());
    ASSERT_TRUE(filter.SetText("PLU_NAME_WATCH", "товар 12").ok());
    EXPECT_EQ(Column(ds, "PLU_NUM"), "12,120,129,1200");
    ASSERT_TRUE(filter.SetText("PLU_NAME_WATCH", "товар 120").ok()); // replaces that column's criterion
    EXPECT_EQ(Column(ds, "PLU_NUM"), "120,1200");
    ASSERT_TRUE(filter.SetText("PLU_NAME_WATCH", "").ok());
    EXPECT_EQ(filter.TextOf("PLU_NAME_WATCH"), "");
    EXPECT_EQ(ds.RecordCount(), 4); // 12, 120, 129, 1200
    ASSERT_TRUE(filter.Remove("PLU_NUM").ok());
    EXPECT_TRUE(ds.ConditionFields().empty());
    EXPECT_EQ(ds.RecordCount(), 10);
}

} // namespace
