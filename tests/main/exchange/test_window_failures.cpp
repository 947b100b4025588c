// The totals and log windows when the user database refuses them: a table that is gone or a delete
// that a trigger refuses. Every failure shows the database layer's message in an error box, and the
// window stays usable: the rows it shows are those really there, and the buttons that work on rows
// are offered only while there are rows to work on.
#include "support/programfolder.h"

#include "base/unitUtils.h"
#include "core/unitSharedQueries.h"
#include "exchange/frmLogForm.h"
#include "exchange/frmTotalForm.h"
#include "exchange/unitExchangeRegistration.h"
#include "exchangeshared/unitExchangeWindows.h"
#include "support/qttempdir.h"

#include <functional>

using dialogs::Answer;

namespace {

class WindowFailures : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        UserBase(QStringLiteral("Taleko.mdb"));
        ASSERT_TRUE(
            data->BaseConnect.Open(Path("BASES/Taleko.mdb").toStdString(), testsupport::kPassword).ok());
        SystemSettings.BASEfile = QStringLiteral("BASES/Taleko.mdb");
    }
    void TearDown() override {
        TSimpleForm::ModalRunner = nullptr;
        ProgramFolder::TearDown();
    }
    void Run(const std::string &sql) {
        const db::Status s = data->BaseConnect.Exec(sql);
        ASSERT_TRUE(s.ok()) << s.message() << "\n" << sql;
    }
    int64_t Count(const std::string &table) {
        db::Statement st(data->BaseConnect, "SELECT COUNT(*) FROM " + table);
        return st.Next() ? st.ColumnInt64(0) : -1;
    }
    // What the database layer says to a statement, or to opening a data set on a query, right now, as
    // the window shows it: the program's words before the layer's technical text.
    QString Why(const std::string &sql) {
        const db::Status s = data->BaseConnect.Exec(sql);
        EXPECT_FALSE(s.ok()) << sql;
        return "Ошибка базы данных: " + QString::fromStdString(s.message());
    }
    QString WhyOpen(const std::string &sql) {
        db::DataSet probe(data->BaseConnect);
        probe.SetSql(sql);
        const db::Status s = probe.Open();
        EXPECT_FALSE(s.ok()) << sql;
        return "Ошибка базы данных: " + QString::fromStdString(s.message());
    }
    QStringList ErrorTexts() const {
        QStringList out;
        for (const auto &box : script.Boxes())
            if (box.boxKind == dialogs::BoxKind::Error)
                out << box.text;
        return out;
    }
    void AddTotals(const char *table) {
        Run(std::string("INSERT INTO ") + table +
            " (PLU_NUM, CREATE_DATE, BALANCE) VALUES (1, '2026-12-14 10:00:00', 'A'),"
            " (2, '2026-12-14 11:00:00', 'A')");
    }
    void RefuseDeletes(const char *table) {
        Run(std::string("CREATE TRIGGER refuse BEFORE DELETE ON ") + table +
            " BEGIN SELECT RAISE(ABORT, 'rows of " + table + " are kept'); END");
    }
    // Runs a window through the modal runner; `inside` sees it as it is shown.
    template <class Form>
    void WhileShown(const std::function<int()> &show, const std::function<void(Form &)> &inside) {
        bool seen = false;
        TSimpleForm::ModalRunner = [&](QDialog &dialog) {
            seen = true;
            inside(static_cast<Form &>(dialog));
            return 2;
        };
        show();
        TSimpleForm::ModalRunner = nullptr;
        EXPECT_TRUE(seen);
    }
};

TEST_F(WindowFailures, TotalsWindowWithoutItsTable) {
    Run("ALTER TABLE TMP_LOG RENAME TO TMP_LOG_GONE");
    const QString clearing = Why("DELETE FROM TMP_LOG");
    const QString opening = WhyOpen(std::string(core::sql::kTmpLog));
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    WhileShown<TTotalForm>([] { return ShowTotalForm(false); },
                           [&](TTotalForm &form) {
                               EXPECT_EQ(ErrorTexts(), (QStringList{clearing, opening}));
                               EXPECT_FALSE(form.qryTmpLog.IsOpen());
                               EXPECT_EQ(form.LogFrame->grLog->RowCount(), 0);
                               for (QPushButton *b : {form.btnDelete, form.btnSaveToLog, form.btnExport})
                                   EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
                               EXPECT_TRUE(form.btnTotalSD->isEnabled());
                               EXPECT_TRUE(form.btnLog->isEnabled());
                               // Leaving cannot count unsaved totals: that is shown too, and the window
                               // closes.
                               script.Reply(Answer::Ok);
                               form.done(2);
                               EXPECT_EQ(form.result(), 2);
                           });
    ASSERT_EQ(ErrorTexts().size(), 3);
    EXPECT_TRUE(ErrorTexts()[2].contains("TMP_LOG")) << ErrorTexts()[2].toStdString();
    EXPECT_TRUE(script.Finished());
}

TEST_F(WindowFailures, TotalsThatCannotBeDeletedStayAndNothingIsReadOverThem) {
    AddTotals("TMP_LOG");
    RefuseDeletes("TMP_LOG");
    const QString refused = Why("DELETE FROM TMP_LOG");
    testsupport::QtTempDir card;
    // The rows of an earlier window are offered for saving; dropping them is refused.
    script.Reply(Answer::No).Reply(Answer::Ok);
    WhileShown<TTotalForm>([] { return ShowTotalForm(false); },
                           [&](TTotalForm &form) {
                               // They show, and the buttons work on them.
                               EXPECT_EQ(form.LogFrame->grLog->RowCount(), 2);
                               EXPECT_TRUE(form.btnDelete->isEnabled());
                               // One row, then both: one box each time, the rows stay.
                               for (const QList<int> &rows : {QList<int>{0}, QList<int>{0, 1}}) {
                                   form.LogFrame->grLog->SelectSourceRows(rows);
                                   form.LogFrame->grLog->SetCurrentSourceRow(rows.front());
                                   script.Reply(Answer::Yes).Reply(Answer::Ok);
                                   form.btnDeleteClick();
                                   EXPECT_EQ(form.LogFrame->grLog->RowCount(), 2);
                               }
                               // Totals from a card would mix with them: the reading does not start.
                               SetRemovableDrivesSource([&card] { return QStringList{card.path()}; });
                               RefreshCardCombo(*form.cbSD);
                               script.Reply(Answer::Yes).Reply(Answer::No).Reply(Answer::Ok);
                               form.btnTotalSDClick();
                               EXPECT_EQ(form.panSD->text(), QString());
                               script.Reply(Answer::No); // leave the unsaved totals
                               form.done(2);
                           });
    SetRemovableDrivesSource(nullptr);
    EXPECT_EQ(ErrorTexts(), (QStringList{refused, refused, refused, refused}));
    EXPECT_EQ(Count("TMP_LOG"), 2);
    EXPECT_TRUE(script.Finished());
}

TEST_F(WindowFailures, ATotalsRequeryThatFailsKeepsTheRowsShown) {
    AddTotals("TMP_LOG");
    TTotalForm form;
    ASSERT_TRUE(form.Reopen());
    form.LogFrame->Bind(form.qryTmpLog, form.qryTmpLogSCV, QStringLiteral("PLU_NUM"));
    Run("ALTER TABLE TMP_LOG RENAME TO TMP_LOG_GONE");
    script.Reply(Answer::Ok);
    EXPECT_FALSE(form.Reopen());
    EXPECT_EQ(ErrorTexts(), QStringList{WhyOpen(std::string(core::sql::kTmpLog))});
    EXPECT_EQ(form.LogFrame->grLog->RowCount(), 2);
    EXPECT_TRUE(form.btnSaveToLog->isEnabled());
    form.qryTmpLog.Close();
    form.qryTmpLogSCV.Close();
}

TEST_F(WindowFailures, LogWindowWithoutItsTable) {
    Run("ALTER TABLE TBL_LOG RENAME TO TBL_LOG_GONE");
    script.Reply(Answer::Ok);
    WhileShown<TLogForm>(
        [] {
            ShowLogForm();
            return 2;
        },
        [&](TLogForm &form) {
            EXPECT_EQ(ErrorTexts(), QStringList{WhyOpen(form.qryLog.Sql())});
            EXPECT_EQ(form.LogFrame->grLog->RowCount(), 0);
            for (QPushButton *b : {form.btnClear, form.btnDelete, form.btnExport, form.btnClearAll})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            // The period filter still works on the empty grid.
            form.btnClearFilterClick();
            form.btnClearAllFilterClick();
            EXPECT_EQ(form.LogFrame->grLog->RowCount(), 0);
        });
    EXPECT_TRUE(script.Finished());
}

TEST_F(WindowFailures, LogRowsThatCannotBeDeletedStay) {
    AddTotals("TBL_LOG");
    RefuseDeletes("TBL_LOG");
    const QString refused = Why("DELETE FROM TBL_LOG");
    TLogForm form;
    ASSERT_TRUE(form.Reopen());
    form.LogFrame->Bind(form.qryLog, form.qryLogSCV, QStringLiteral("BALANCE"));
    form.deFrom->setDate(QDate(2026, 12, 14));
    form.deTo->setDate(QDate(2026, 12, 14));
    const struct {
        const char *name;
        std::vector<Answer> answers; // the questions, then the error box
        std::function<void()> action;
    } cases[] = {
        {"clear all", {Answer::Yes, Answer::Yes, Answer::Ok}, [&] { form.btnClearAllClick(); }},
        {"clear the period", {Answer::Yes, Answer::Ok}, [&] { form.btnClearClick(); }},
        {"delete the selected rows",
         {Answer::Yes, Answer::Ok},
         [&] {
             form.LogFrame->grLog->SelectSourceRows({0, 1});
             form.btnDeleteClick();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script.Clear();
        for (Answer a : c.answers)
            script.Reply(a);
        c.action();
        EXPECT_EQ(ErrorTexts(), QStringList{refused});
        EXPECT_EQ(script.Boxes().back().text, refused); // and no word of success after it
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(form.LogFrame->grLog->RowCount(), 2);
        EXPECT_TRUE(form.btnClearAll->isEnabled());
    }
    EXPECT_EQ(Count("TBL_LOG"), 2);
    form.qryLog.Close();
    form.qryLogSCV.Close();
}

} // namespace
