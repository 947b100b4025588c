// The record edit bar and the data-set helpers on a small table of a real database file.
#include "support/programfolder.h"

#include "startup/fraControlFrame.h"
#include "startup/unitDataSetUtils.h"

#include <QApplication>

using dialogs::Answer;

namespace {

// Fixture with a real database file: table T holds IDs 1 to 3, and R holds one row that refers to
// ID 2. Rows are ordered by ID, so row numbers 0, 1 and 2 stand for IDs 1, 2 and 3.
class ControlFrame : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        UserBase("t.mdb");
        Sql("BASES/t.mdb", "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT);"
                           "CREATE TABLE R (ID INTEGER PRIMARY KEY, T_ID INTEGER NOT NULL REFERENCES T(ID));"
                           "INSERT INTO T (ID, NAME) VALUES (1, 'a'), (2, 'b'), (3, 'c');"
                           "INSERT INTO R (T_ID) VALUES (2);");
        ASSERT_TRUE(conn.Open(Path("BASES/t.mdb").toStdString(), testsupport::kPassword).ok());
        // Foreign keys are switched on for this connection, so deleting ID 2 fails while R refers
        // to it.
        ASSERT_TRUE(conn.Exec("PRAGMA foreign_keys = ON").ok());
        ds = std::make_unique<db::DataSet>(conn);
        ds->SetSql("SELECT ID, NAME FROM T ORDER BY ID");
        ds->SetUpdateTable("T", {"ID"});
    }
    void TearDown() override {
        // The data set was built on conn, so it is released before the connection closes.
        ds.reset();
        conn.Close();
        ProgramFolder::TearDown();
    }
    // Gives the enabled flags in the order add, delete, save, cancel.
    std::array<bool, 4> Enabled(const TControlFrame &f) const {
        return {f.btnAdd->isEnabled(), f.btnDelete->isEnabled(), f.btnSave->isEnabled(),
                f.btnCancel->isEnabled()};
    }
    db::Connection conn;
    std::unique_ptr<db::DataSet> ds;
};

TEST_F(ControlFrame, ButtonsFollowTheState) {
    TControlFrame frame;
    frame.SetDataSet(ds.get());
    // With no data set open, every button is off.
    EXPECT_EQ(Enabled(frame), (std::array<bool, 4>{false, false, false, false}));
    ASSERT_TRUE(ds->Open().ok());
    EXPECT_EQ(Enabled(frame), (std::array<bool, 4>{true, true, false, false}));
    frame.btnAdd->click();
    EXPECT_EQ(ds->State(), db::DataSetState::Insert);
    EXPECT_EQ(Enabled(frame), (std::array<bool, 4>{false, false, true, true}));
    ASSERT_TRUE(ds->Set("NAME", "d").ok());
    frame.btnSave->click();
    // Save posted the inserted row, so the three rows became four.
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(Enabled(frame), (std::array<bool, 4>{true, true, false, false}));
    ASSERT_TRUE(ds->Edit().ok());
    frame.btnCancel->click();
    EXPECT_EQ(ds->State(), db::DataSetState::Browse);
    ds->Close();
    EXPECT_EQ(Enabled(frame), (std::array<bool, 4>{false, false, false, false}));
    EXPECT_TRUE(script.Boxes().empty());
}

// Boxes pile up as follows: No gives box 0, the refused delete gives boxes 1 and 2, and the delete
// of row 0 gives box 3. The trigger case gives boxes 4 and 5, and the empty table gives only box
// 6, seven in all.
TEST_F(ControlFrame, DeleteAsksAndReportsRefusal) {
    TControlFrame frame;
    frame.SetDataSet(ds.get());
    ASSERT_TRUE(ds->Open().ok());
    script.Reply(Answer::No);
    frame.btnDelete->click();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(script.Boxes()[0].text, "Вы действительно хотите удалить выбранную запись?");
    ASSERT_TRUE(ds->MoveTo(1).ok()); // row 2 is referred to
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    frame.btnDelete->click();
    EXPECT_EQ(ds->RecordCount(), 3);
    // A refused delete leaves the cursor on the same row.
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(script.Boxes()[2].text, "Невозможно удалить выбранную запись, так как на нее имеются ссылки!");
    ASSERT_TRUE(ds->MoveTo(0).ok());
    script.Reply(Answer::Yes);
    frame.btnDelete->click();
    EXPECT_EQ(ds->RecordCount(), 2);
    // Refused for another reason: that reason is told, not references there are none of.
    ASSERT_TRUE(conn.Exec("CREATE TRIGGER keep BEFORE DELETE ON T WHEN OLD.ID = 3 "
                          "BEGIN SELECT RAISE(ABORT, 'row 3 is kept'); END")
                    .ok());
    // After ID 1 was deleted the rows are IDs 2 and 3, so row 1 is ID 3, which the trigger keeps.
    ASSERT_TRUE(ds->MoveTo(1).ok());
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    frame.btnDelete->click();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(script.Boxes().back().text, "Ошибка базы данных: row 3 is kept");

    db::DataSet empty(conn);
    empty.SetSql("SELECT ID, NAME FROM T WHERE ID < 0");
    ASSERT_TRUE(empty.Open().ok());
    frame.SetDataSet(&empty);
    script.Reply(Answer::Ok);
    frame.btnDelete->click();
    EXPECT_EQ(script.Boxes().back().text, "Таблица пуста!");
    EXPECT_EQ(script.Boxes().size(), 7u); // no question for an empty table
    // empty is destroyed before frame, so the frame is detached from it first.
    frame.SetDataSet(nullptr);
}

TEST_F(ControlFrame, DataSetHelpers) {
    ASSERT_TRUE(ds->Open().ok());
    // Row 2 is ID 3.
    ASSERT_TRUE(ds->MoveTo(2).ok());
    ASSERT_TRUE(ds->Edit().ok());
    ASSERT_TRUE(ds->Set("NAME", "z").ok());
    ASSERT_TRUE(ReopenDataSet(*ds).ok()); // the change was posted first
    ASSERT_TRUE(ds->MoveTo(2).ok());
    EXPECT_EQ(ds->Get("NAME").AsText(), "z");
    // Requery after the current row was deleted elsewhere: the same row number.
    ASSERT_TRUE(ds->MoveTo(1).ok());
    // R is emptied first because its row refers to ID 2 and foreign keys are on.
    ASSERT_TRUE(conn.Exec("DELETE FROM R; DELETE FROM T WHERE ID = 2").ok());
    // What is left is IDs 1 and 3, so row number 1 now holds ID 3.
    ASSERT_TRUE(RequeryKeepPosition(*ds, "ID").ok());
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->Get("ID").AsInt64(), 3);
    ASSERT_TRUE(CloseDataSet(*ds).ok());
    EXPECT_FALSE(ds->IsOpen());
    // Closing a data set that is already closed still succeeds.
    EXPECT_TRUE(CloseDataSet(*ds).ok());
}

} // namespace
