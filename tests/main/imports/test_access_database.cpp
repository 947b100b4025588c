// The Access reader over mdbtools, on a real Access file. mdbtools cannot write Access files and no
// tool here can make one, so the test reads a file the machine holds: the one TALEKO_ACCESS_FILE
// names (a database of version 2.0 or 1.0). Without one it is skipped, saying so.
#include "imports/accessDatabase.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

TEST(AccessDatabase, RefusesWhatIsNoAccessFile) {
    testsupport::TempDir dir;
    std::ofstream(dir.Path("plain.mdb")) << std::string(8192, 'x');
    std::string error;
    EXPECT_EQ(imports::OpenAccessDatabase(dir.Path("plain.mdb"), error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(imports::OpenAccessDatabase(dir.Path("missing.mdb"), error), nullptr);
    EXPECT_NE(error.find("missing.mdb"), std::string::npos);
    EXPECT_EQ(imports::OpenAccessDatabase(dir.Path(""), error), nullptr) << "a folder is refused";
}

TEST(AccessDatabase, ReadsTheTablesOfARealFile) {
    const char *path = std::getenv("TALEKO_ACCESS_FILE");
    if (!path || !*path)
        GTEST_SKIP() << "no Access file to read: mdbtools cannot write one and no tool here makes one; set "
                        "TALEKO_ACCESS_FILE to a database of version 2.0 or 1.0 to run this test";
    std::string error;
    auto source = imports::OpenAccessDatabase(path, error);
    ASSERT_NE(source, nullptr) << error;
    // Version 2.0 keeps its products in TBL_PLU, version 1.0 in Product.
    std::vector<std::string> columns;
    const bool v20 = source->Columns("TBL_PLU", columns).ok();
    ASSERT_TRUE(v20 || source->Columns("Product", columns).ok());
    std::vector<imports::OldRow> rows;
    ASSERT_TRUE(source->Read(v20 ? "TBL_PLU" : "Product", {"PLU_NUM", "PLU_PRICE", "DAT_SALE"}, rows).ok());
    for (const auto &row : rows) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_TRUE(row[0].type() == db::ValueType::Integer || row[0].IsNull());
        EXPECT_TRUE(row[2].type() == db::ValueType::Real || row[2].IsNull()) << "dates come raw";
    }
    EXPECT_FALSE(source->Read(v20 ? "TBL_PLU" : "Product", {"NO_SUCH_COLUMN"}, rows).ok());
}

} // namespace
