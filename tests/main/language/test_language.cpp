// The program in the chosen language beyond its own texts: Qt's standard texts and the dates of its
// questions.
#include "../startup/fixture.h"

#include "exchange/frmLogForm.h"
#include "lang/qtlanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

using dialogs::Answer;

namespace {

// Every test here switches the program's language, so TearDown sets RUS back before the folder's
// own teardown and later tests start from the Russian texts.
class Language : public ProgramFolder {
protected:
    void TearDown() override {
        lang::UseLanguage(QStringLiteral("RUS"));
        ProgramFolder::TearDown();
    }
};

TEST_F(Language, QtTextsAndDatesFollowTheLanguage) {
    // 14 December 2026 is a day above 12, so the expected texts show the order: day first in
    // 14.12.2026 for RUS, month first in 12/14/2026 for ENG.
    const QDate day(2026, 12, 14);
    const struct {
        const char *code;
        bool qtSpeaksIt;
        const char *cancel, *date;
    } cases[] = {
        {"RUS", true, "Отмена", "14.12.2026"},
        {"ENG", true, "Cancel", "12/14/2026"},
        // A code that names no language falls back to English.
        {"XYZ", true, "Cancel", "12/14/2026"},
    };
    for (const auto &c : cases) {
        // UseLanguage's result is compared with qtSpeaksIt, which is true in every case, the
        // unknown code XYZ included.
        EXPECT_EQ(lang::UseLanguage(c.code), c.qtSpeaksIt) << c.code;
        // The box is built after the switch, so its Cancel button takes its text from the
        // translation just installed.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel)) << c.code;
        EXPECT_EQ(lang::DateText(day), c.date) << c.code;
        // Formatting through a default-constructed QLocale must give the same text as DateText, so
        // the switch changes the default locale as well.
        EXPECT_EQ(QLocale().toString(day, lang::DateFormat()), c.date) << c.code;
    }
}

TEST_F(Language, LogQuestionWritesDatesInTheLanguage) {
    UserBase("Taleko.mdb");
    ASSERT_TRUE(data->BaseConnect.Open(Path("BASES/Taleko.mdb").toStdString(), testsupport::kPassword).ok());
    ASSERT_TRUE(data->BaseConnect.Exec("INSERT INTO TBL_LOG (PLU_NUM, CREATE_DATE) VALUES (1, '2026-12-14 08:00:00')").ok());
    // The ENG start date has no leading zero on the day (12/1/2026), while RUS keeps it
    // (01.12.2026).
    for (const auto &[code, from, to] : {std::tuple{"RUS", "01.12.2026", "14.12.2026"},
                                         std::tuple{"ENG", "12/1/2026", "12/14/2026"}}) {
        lang::UseLanguage(code);
        // The form is built after UseLanguage, so its date editors show dates in the language just
        // chosen.
        TLogForm form;
        (void)form.qryLog.Open();
        form.deFrom->setDate(QDate(2026, 12, 1));
        form.deTo->setDate(QDate(2026, 12, 14));
        EXPECT_EQ(form.deTo->text(), to) << code;
        // The answer is queued before btnClearClick so its question is answered No; the last
        // recorded box then holds the question's text.
        script.Reply(Answer::No);
        form.btnClearClick();
        const QString question = script.Boxes().back().text;
        // The question spans the first day from 00:00:00 to the last day's 23:59:59, each date
        // written in the chosen language.
        EXPECT_TRUE(question.contains(QString(from) + " 00:00:00 -" + to + " 23:59:59 ")) << question.toStdString();
        form.qryLog.Close();
    }
}

} // namespace

int main(int argc, char **argv) {
    // The QApplication must exist before any test runs, because the tests build widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
