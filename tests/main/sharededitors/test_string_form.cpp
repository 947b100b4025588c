// The scale text editor driven headless through its buttons, with the scripted dialog service.
#include "sharededitors/frmStringForm.h"
#include "support/hex.h"
#include "support/programfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <utility>

using scalefiles::test::Hex;
using scalefiles::test::ToHex;

namespace {

// Fixture that opens the scale text editor through EditScaleText and hands the dialog to a test
// lambda. TearDown clears the modal runner, because the runner holds a reference to that lambda,
// which only lives during Edit.
class Editor : public UserBaseFolder {
protected:
    void TearDown() override {
        TSimpleForm::ModalRunner = nullptr;
        UserBaseFolder::TearDown();
    }
    // Opens the editor on `text`; `drive` works the window and the runner returns its result.
    std::pair<std::string, QString> Edit(std::string text, int maxLength, bool singleLine,
                                         std::function<void(TStringForm &)> drive) {
        // `drive` is captured by reference and is valid only while EditScaleText runs. Returning
        // dialog.result() lets the buttons the lambda clicked decide the outcome.
        TSimpleForm::ModalRunner = [&](QDialog &dialog) {
            auto &form = static_cast<TStringForm &>(dialog);
            drive(form);
            return dialog.result();
        };
        QString display;
        // "as before" is the display text passed in, so a test that finds it unchanged knows no
        // edit was accepted.
        EditScaleText(text, QStringLiteral("as before"), maxLength, singleLine, display);
        // `text` was passed by reference and changed in place, so its current value is the result.
        return {text, display};
    }
    static QStringList Texts(const TStringForm &form) {
        QStringList out;
        for (const auto &l : form.Lines())
            out << QString::fromStdString(l.text);
        return out;
    }
};

TEST_F(Editor, TwoLinesComeBackAsTheyWere) {
    // Read as two lines: font 3 with "AB" and font 1 with "C", separated by 0C and ended by 0D.
    // The display joins the lines with a space.
    auto [text, display] = Edit(Hex("03 02 41 42 0C 01 01 43 0D"), 250, false, [](TStringForm &f) {
        EXPECT_EQ(f.Lines().size(), 2u);
        EXPECT_EQ(f.lblFooter->text(), "2");
        auto *combo = qobject_cast<QComboBox *>(f.grString->cellWidget(0, 0));
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->currentData().toInt(), 3);
        EXPECT_EQ(combo->currentText(), "3: 8x22"); // the fonts of the user database
        f.btnOk->click();
    });
    EXPECT_EQ(ToHex(text), "03 02 41 42 0C 01 01 43 0D");
    EXPECT_EQ(display, "AB C");
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Editor, AFontListThatCannotBeReadIsShownAndTheTextStillEdits) {
    // Renaming the font table makes the editor's font query fail. `why` is that same query's
    // message, so the box is compared with the database's own wording.
    ASSERT_TRUE(data->BaseConnect.Exec("ALTER TABLE SPR_FONT RENAME TO SPR_FONT_GONE").ok());
    const std::string why =
        db::Statement(data->BaseConnect, "SELECT * FROM SPR_FONT ORDER BY NUM").status().message();
    script.Reply(dialogs::Answer::Ok);
    auto [text, display] = Edit(Hex("03 02 41 42 0D"), 250, false, [&](TStringForm &f) {
        ASSERT_EQ(script.Boxes().size(), 1u);
        EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
        EXPECT_EQ(script.Boxes()[0].text.toStdString(), "Ошибка базы данных: " + why);
        EXPECT_EQ(Texts(f), QStringList{"AB"});
        f.btnOk->click();
    });
    EXPECT_EQ(ToHex(text), "03 02 41 42 0D");
    EXPECT_EQ(display, "AB");
}

TEST_F(Editor, EmptyTextWarnsAndClearedTextIsTheEmptyScaleText) {
    // Ok to the empty-text warning, then Yes to the question the Clear button asks.
    script.Reply(dialogs::Answer::Ok).Reply(dialogs::Answer::Yes);
    auto [text, display] = Edit(std::string(), 250, false, [](TStringForm &f) {
        EXPECT_EQ(f.Lines().size(), 1u); // one empty line
        f.btnClear->click();
        EXPECT_TRUE(f.Lines().empty());
        f.btnOk->click();
    });
    // A cleared list is stored as font 0, length 0 and the terminator.
    EXPECT_EQ(ToHex(text), "00 00 0D");
    EXPECT_EQ(display, "");
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].text, "Предупреждение №1!!! Загруженна пустая строка str_scale_!!!");
    EXPECT_EQ(script.Boxes()[1].text, "Вы уверены?");
}

TEST_F(Editor, TooLongIsRefusedAndExitKeepsTheText) {
    const std::string line100(100, 'x');
    std::string original;
    for (int i = 0; i < 3; ++i)
        original += std::string{0, 100} + line100 + char(i < 2 ? 0x0C : 0x0D);
    script.Reply(dialogs::Answer::Ok);
    auto [text, display] = Edit(original, 250, false, [](TStringForm &f) {
        f.btnOk->click();
        EXPECT_NE(f.result(), QDialog::Accepted); // still open
        EXPECT_EQ(f.Lines().size(), 3u);
        // Exit leaves after Ok was refused, returning the original bytes and the untouched
        // display.
        f.btnExit->click();
    });
    EXPECT_EQ(text, original);
    EXPECT_EQ(display, "as before");
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "Длинна строки 300 привышает максимальные 250 символов");
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
}

TEST_F(Editor, LongLinesAreCutTo250) {
    // Font 2, a length of 255 and 255 characters. The 2000 limit on the whole text is not reached,
    // yet the line is cut to 250.
    std::string original = std::string{2, char(255)} + std::string(255, 'z') + char(0x0D);
    auto [text, display] = Edit(original, 2000, false, [](TStringForm &f) { f.btnOk->click(); });
    // 0xFA is 250, so the size is 2 header bytes plus 250 characters plus the terminator, 253.
    EXPECT_EQ(ToHex(text.substr(0, 2)), "02 FA");
    EXPECT_EQ(text.size(), 253u);
    EXPECT_EQ(display, QString(250, 'z'));
}

TEST_F(Editor, TheTextCellTakesNoMoreThanALineHolds) {
    auto [text, display] = Edit(Hex("03 01 41 0D"), 2000, false, [](TStringForm &f) {
        // The view is shown and the cell opened, so the 300 keystrokes go through the real line
        // editor, which keeps 250.
        f.show();
        f.SetCurrentLine(0);
        f.grString->editItem(f.grString->item(0, 1));
        auto *editor = f.grString->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QString(300, QLatin1Char('x')));
        QTest::keyClick(editor, Qt::Key_Return); // the view takes the text on its next turn
        QCoreApplication::processEvents();
        // Save only after the events have run, so the committed cell text is what is saved.
        f.btnSave->click();
        ASSERT_EQ(f.Lines().size(), 1u);
        EXPECT_EQ(f.Lines()[0].text, std::string(250, 'x'));
        f.btnOk->click();
    });
    EXPECT_EQ(display, QString(250, QLatin1Char('x')));
}

TEST_F(Editor, LinesAreEditedAddedMovedAndDeleted) {
    auto [text, display] = Edit(Hex("03 01 41 0D"), 250, false, [](TStringForm &f) {
        using S = TStringForm::TableState;
        // With a single line in browse state there is nothing to save and nowhere to move.
        EXPECT_FALSE(f.btnSave->isEnabled());
        EXPECT_FALSE(f.btnUp->isEnabled());
        EXPECT_FALSE(f.btnDown->isEnabled());

        f.btnAdd->click(); // an empty line at the end, being inserted
        EXPECT_EQ(f.State(), S::Edit);
        EXPECT_TRUE(f.btnSave->isEnabled() && f.btnCancel->isEnabled());
        EXPECT_FALSE(f.btnDelete->isEnabled() || f.btnClear->isEnabled());
        f.btnCancel->click(); // the insert goes away again
        EXPECT_EQ(f.Lines().size(), 1u);

        f.btnAdd->click();
        f.SetCurrentText(QStringLiteral("Б"));
        // Font 5 becomes the leading 05 of the first line in the stored bytes.
        f.SetCurrentFont(5);
        f.btnSave->click();
        EXPECT_EQ(f.State(), S::Browse);
        EXPECT_EQ(f.CurrentLine(), 1);
        EXPECT_TRUE(f.btnUp->isEnabled());
        EXPECT_FALSE(f.btnDown->isEnabled());

        // Moving up also moves the cursor, so the moved line stays current.
        f.btnUp->click(); // "Б" first, the cursor goes with it
        EXPECT_EQ(Texts(f), (QStringList{"Б", "A"}));
        EXPECT_EQ(f.CurrentLine(), 0);
        EXPECT_TRUE(f.btnDown->isEnabled());

        f.SetCurrentLine(1);
        f.SetCurrentText(QStringLiteral("changed"));
        f.btnCancel->click(); // the edit is dropped
        EXPECT_EQ(Texts(f), (QStringList{"Б", "A"}));

        f.btnInsert->click(); // before the current line
        f.SetCurrentText(QStringLiteral("gone"));
        f.btnSave->click();
        EXPECT_EQ(Texts(f), (QStringList{"Б", "gone", "A"}));
        f.btnDelete->click();
        EXPECT_EQ(Texts(f), (QStringList{"Б", "A"}));
        f.btnOk->click();
    });
    // "Б" is C1 in the code page.
    EXPECT_EQ(ToHex(text), "05 01 C1 0C 03 01 41 0D");
    EXPECT_EQ(display, "Б A");
}

TEST_F(Editor, DeletingFromAnEmptyListIsRefused) {
    // Yes to the Clear confirmation and Ok to the refusal of deleting from the emptied table.
    script.Reply(dialogs::Answer::Yes).Reply(dialogs::Answer::Ok);
    Edit(Hex("00 01 41 0D"), 250, false, [](TStringForm &f) {
        f.btnClear->click();
        f.btnDelete->click();
        f.btnExit->click();
    });
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[1].text, "Таблица пуста!");
}

TEST_F(Editor, SingleLineModeAndTheStandardWorkingMode) {
    WorkMode = 2000;
    auto [text, display] = Edit(Hex("07 01 41 0D"), 2000, true, [](TStringForm &f) {
        // In single-line mode, the buttons that change the number of lines and the font column are
        // hidden.
        for (QPushButton *b : {f.btnAdd, f.btnInsert, f.btnDelete, f.btnClear})
            EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
        EXPECT_TRUE(f.grString->isColumnHidden(0));
        f.SetCurrentText(QStringLiteral("Акция"));
        f.btnOk->click(); // posts the pending edit first
    });
    // Font 7 from the input is kept, and the length byte 05 counts the five characters.
    EXPECT_EQ(ToHex(text), "07 05 C0 EA F6 E8 FF 0D"); // the stored font stays
    EXPECT_EQ(display, "Акция");
}

TEST_F(Editor, MalformedTextIsNotOpened) {
    script.Reply(dialogs::Answer::Ok);
    bool opened = false;
    // The length byte announces five characters but only one precedes the terminator, so the
    // editor never opens. The error box is shown, and text and display come back unchanged.
    auto [text, display] = Edit(Hex("00 05 41 0D"), 250, false, [&](TStringForm &) { opened = true; });
    EXPECT_FALSE(opened);
    EXPECT_EQ(ToHex(text), "00 05 41 0D");
    EXPECT_EQ(display, "as before");
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].boxKind, dialogs::BoxKind::Error);
}

} // namespace
