// The keyboard layouts headless on the program's own databases: the layout list, the keys of a
// layout and the product choice, driven through their handlers with the scripted dialog service.
#include "support/windowtest.h"

#include "keyboards/frmKeyDetailCardForm.h"
#include "keyboards/frmKeyDetailForm.h"
#include "keyboards/frmKeyForm.h"
#include "keyboards/unitKeyboardWindows.h"
#include "keyboards/unitKeyboards.h"
#include "plu/unitPluCard.h"
#include "plu/unitPluList.h"
#include "scalefiles/scaletext.h"
#include "startup/unitWindows.h"

#include <QApplication>

using dialogs::Answer;

namespace {

// Fixture that builds WindowTest with RegisterKeyboardWindows as its only registration; the tests
// drive the forms through its script of box answers, its scenes for modal dialogs, and Exec and
// Rows on the test database.
class KeyboardWindows : public WindowTest {
protected:
    KeyboardWindows() : WindowTest({RegisterKeyboardWindows}) {}

    // Stores one product built from plu::StandardProduct, with the given number as PLU_NUM and the
    // name both as the watch name and as a one-line scale text; the AddPlu status must be ok, and
    // the new id is not used.
    void AddProduct(int num, const std::string &name) {
        core::PluValues v = plu::StandardProduct();
        v.pluNum = num;
        v.pluNameWatch = name;
        v.pluNameScale = *scalefiles::MakeScaleTextLine(name, 1);
        v.barFmt = 1;
        int64_t id = 0;
        ASSERT_TRUE(plu::AddPlu(data->BaseConnect, v, id).ok());
    }
    // PLU_NUM of keys 1..5 of a layout.
    std::string Keys(int layout) {
        // Rows joins the five PLU_NUM values with commas and writes NULL as null, so a layout
        // reads as one string such as "1,2,null,4,null" for keys 1 to 5.
        return Rows(
            "SELECT D.PLU_NUM FROM TBL_KEY_DETAIL D JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID WHERE K.NUM = " +
            std::to_string(layout) + " AND D.NO_KEY <= 5 ORDER BY D.NO_KEY");
    }
};

// With products 1, 2 and 4 present, filling puts product n on key n where it exists and empties
// every other key; No leaves the layout as it was.
TEST_F(KeyboardWindows, AutoFillGivesKeyNProductNAndEmptiesTheRest) {
    for (int n : {1, 2, 4})
        AddProduct(n, "Товар " + std::to_string(n));
    Exec("UPDATE TBL_KEY_DETAIL SET PLU_NUM = 9 WHERE NO_KEY = 3");
    TKeyDetailForm form;
    ASSERT_TRUE(form.OpenLayout(1));
    // Each queued reply answers the next box the form shows, in order.
    script.Reply(Answer::No);
    form.btnFillClick();
    EXPECT_EQ(Keys(1), "null,null,9,null,null");
    script.Reply(Answer::Yes);
    form.btnFillClick();
    // Key 3 loses its 9 because no product 3 was added, and key 5 is emptied for the same reason.
    EXPECT_EQ(Keys(1), "1,2,null,4,null");
    EXPECT_EQ(Keys(2), "null,null,9,null,null") << "other layouts keep their keys";
    // After filling, the cursor is back on the first record.
    EXPECT_EQ(form.qryKeyDetail.RecNo(), 0);
    EXPECT_EQ(BoxTexts().back(), "Вы уверены, что хотите провести автозаполнение?");
}

// Product 7 exists and product 8 does not, so the grid shows a name for key 1, a warning text for
// key 2 and an empty name for key 3.
TEST_F(KeyboardWindows, KeysShowTheirProductOrThatItIsGone) {
    AddProduct(7, "Сыр");
    // The CASE has no ELSE, so keys 3 and up of layout 1 become NULL.
    Exec("UPDATE TBL_KEY_DETAIL SET PLU_NUM = CASE NO_KEY WHEN 1 THEN 7 WHEN 2 THEN 8 END "
         "WHERE KEY_ID = (SELECT KEY_ID FROM TBL_KEY WHERE NUM = 1)");
    TKeyDetailForm form;
    ASSERT_TRUE(form.OpenLayout(1));
    EXPECT_EQ(form.grKeyDetail->FooterText(0), "99");
    EXPECT_EQ(form.grKeyDetail->Value(0, 3).toString(), "Сыр");
    EXPECT_EQ(form.grKeyDetail->Value(1, 1).toString(), "8");
    EXPECT_EQ(form.grKeyDetail->Value(1, 3).toString(), "!!!Данного PLU не существует!!!");
    EXPECT_EQ(form.grKeyDetail->Value(2, 3).toString(), "");
}

// All keys of all layouts start with product 5 and key type 3.
TEST_F(KeyboardWindows, ClearingKeysTakesTheSelectionAndTheFocusedKey) {
    Exec("UPDATE TBL_KEY_DETAIL SET PLU_NUM = 5, KEY_TYPE = 3");
    TKeyDetailForm form;
    ASSERT_TRUE(form.OpenLayout(1));
    // Nothing selected: the focused key alone.
    ASSERT_TRUE(form.qryKeyDetail.MoveTo(1).ok());
    script.Reply(Answer::Yes);
    form.btnClearClick();
    EXPECT_EQ(script.Boxes().back().text, "Вы уверены что хотите очистить клавишу?");
    EXPECT_EQ(Keys(1), "5,null,5,5,5");
    EXPECT_EQ(form.qryKeyDetail.Get("NO_KEY").AsInt64(), 2) << "the cursor stays on the key";
    // Two selected, the focus on a third: three keys, the group question.
    ASSERT_TRUE(form.qryKeyDetail.MoveTo(4).ok());
    // Source rows 0 and 2 are keys 1 and 3, and the focus is on key 5, so three keys are involved.
    form.grKeyDetail->SelectSourceRows({0, 2});
    script.Reply(Answer::No).Reply(Answer::Yes);
    form.btnClearClick();
    EXPECT_EQ(Keys(1), "5,null,5,5,5") << "No clears nothing";
    // The selection and the focus are set again before the second click.
    form.grKeyDetail->SelectSourceRows({0, 2});
    ASSERT_TRUE(form.qryKeyDetail.MoveTo(4).ok());
    form.btnClearClick();
    EXPECT_EQ(script.Boxes().back().text, "Вы уверены что хотите очистить выбранную группу клавиш?");
    EXPECT_EQ(Keys(1), "null,null,null,5,null");
    // Clearing also sets KEY_TYPE to 0; the four rows are keys 1, 2, 3 and 5.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TBL_KEY_DETAIL D JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID "
                   "WHERE K.NUM = 1 AND D.PLU_NUM IS NULL AND D.KEY_TYPE = 0"),
              "4");
    EXPECT_EQ(form.grKeyDetail->SelectedCount(), 0);
    EXPECT_EQ(Keys(2), "5,5,5,5,5");
}

// Layout 3 has no keys left, so both the editor and clearing stop at the same message; one Ok is
// queued for each box.
TEST_F(KeyboardWindows, AnEmptyLayoutSaysWhyNothingHappens) {
    Exec("DELETE FROM TBL_KEY_DETAIL WHERE KEY_ID = (SELECT KEY_ID FROM TBL_KEY WHERE NUM = 3)");
    TKeyDetailForm form;
    ASSERT_TRUE(form.OpenLayout(3));
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnEditorClick();
    form.btnClearClick();
    EXPECT_EQ(BoxTexts(), QStringList({"Необходимо выбрать клавишу!", "Необходимо выбрать клавишу!"}));
}

// Layout 2 starts with empty keys; record 4 is key 5.
TEST_F(KeyboardWindows, EditingAKeyAssignsTheChosenProduct) {
    AddProduct(3, "Хлеб");
    AddProduct(12, "Масло");
    TKeyDetailForm form;
    ASSERT_TRUE(form.OpenLayout(2));
    ASSERT_TRUE(form.qryKeyDetail.MoveTo(4).ok());
    // Scenes run in turn, one for each modal dialog opened: the first picks product 12 and
    // accepts, the second cancels.
    scenes.push_back([](QDialog &d) {
        auto &card = dynamic_cast<TKeyDetailCardForm &>(d);
        EXPECT_EQ(card.windowTitle(), "Программирование клавиши");
        EXPECT_TRUE(card.qryPLU.Locate({"PLU_NUM"}, {db::Value(12)}));
        card.btnAccept->click();
        return card.result();
    });
    scenes.push_back([](QDialog &d) {
        dynamic_cast<TKeyDetailCardForm &>(d).btnCancel->click();
        return d.result();
    });
    form.btnEditorClick();
    EXPECT_EQ(Keys(2), "null,null,null,null,12");
    // After the card is accepted the cursor stays on key 5 and the record shows the new product's
    // name.
    EXPECT_EQ(form.qryKeyDetail.Get("NO_KEY").AsInt64(), 5);
    EXPECT_EQ(form.qryKeyDetail.Get("PLU_NAME_WATCH").AsText(), "Масло");
    form.btnEditorClick(); // cancelled: nothing changes
    EXPECT_EQ(Keys(2), "null,null,null,null,12");
}

// No products were added, so the catalogue is empty and the card is refused after one box.
TEST_F(KeyboardWindows, TheProductChoiceRefusesAnEmptyCatalogue) {
    script.Reply(Answer::Ok);
    EXPECT_FALSE(ShowKeyDetailCardForm(1, 1));
    EXPECT_EQ(BoxTexts(),
              QStringList({"База товаров пуста.\n\rВведите товары по кнопке \"База товаров\" в главном "
                           "окне."}));
}

// In wizard mode the form shows the step caption and the master panel instead of Close;
// btnMasterNext makes ShowKeyDetailForm return 10.
TEST_F(KeyboardWindows, WizardStepShowsItsCaptionAndReturnsTheStep) {
    scenes.push_back([](QDialog &d) {
        auto &form = dynamic_cast<TKeyDetailForm &>(d);
        EXPECT_EQ(form.windowTitle(), "Программирование клавиатуры (Шаг 3 из 5)");
        EXPECT_TRUE(form.btnClose->isHidden());
        EXPECT_FALSE(form.panMaster->isHidden());
        EXPECT_EQ(form.Layout, 0);
        form.btnMasterNext->click();
        return form.result();
    });
    EXPECT_EQ(ShowFunctions().ShowKeyDetailForm(0, true), 10);
    // Outside the wizard, for layout 4, the title has no step and Close makes the call return 0.
    scenes.push_back([](QDialog &d) {
        auto &form = dynamic_cast<TKeyDetailForm &>(d);
        EXPECT_EQ(form.windowTitle(), "Программирование клавиатуры");
        EXPECT_TRUE(form.panMaster->isHidden());
        form.btnClose->click();
        return form.result();
    });
    EXPECT_EQ(ShowFunctions().ShowKeyDetailForm(4, false), 0);
}

// Layout 9 is given the empty title that layout 2 would get, so clearing layout 2 has to append
// "_".
TEST_F(KeyboardWindows, ClearingALayoutFreesItsKeysAndGivesItTheEmptyTitle) {
    Exec("UPDATE TBL_KEY_DETAIL SET PLU_NUM = 5, KEY_TYPE = 2");
    Exec("UPDATE TBL_KEY SET TITLE = 'Пустая № 2' WHERE NUM = 9");
    Exec("UPDATE TBL_KEY SET TITLE = 'Молочка' WHERE NUM = 2");
    TKeyForm form;
    ASSERT_TRUE(form.qryKey.Open().ok());
    // qryKey holds ten rows because layout 0 is left out of the list.
    EXPECT_EQ(form.qryKey.RecordCount(), 10) << "layout 0 is not listed";
    // Record 1 is layout 2.
    ASSERT_TRUE(form.qryKey.MoveTo(1).ok());
    // The first clear is answered No and changes nothing; the second is answered Yes.
    script.Reply(Answer::No).Reply(Answer::Yes);
    form.btnClearClick();
    EXPECT_EQ(Keys(2), "5,5,5,5,5");
    form.btnClearClick();
    EXPECT_EQ(script.Boxes().back().boxKind, dialogs::BoxKind::Warning);
    EXPECT_EQ(Keys(2), "null,null,null,null,null");
    EXPECT_EQ(Rows("SELECT DISTINCT D.KEY_TYPE FROM TBL_KEY_DETAIL D JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID "
                   "WHERE K.NUM = 2"),
              "0");
    // The cleared layout gets "Пустая № 2"; since layout 9 holds it, "_" is appended.
    EXPECT_EQ(Rows("SELECT TITLE FROM TBL_KEY WHERE NUM = 2"), "Пустая № 2_");
    EXPECT_EQ(Keys(3), "5,5,5,5,5");
}

// Each refused save shows one box and leaves qryKey in Edit so that the title can be corrected;
// Cancel ends the edit before the next case.
TEST_F(KeyboardWindows, TitlesAreCheckedBeforeTheyAreStored) {
    TKeyForm form;
    ASSERT_TRUE(form.qryKey.Open().ok());
    const struct {
        const char *title;
        const char *refusal;
    } cases[] = {{"", "Невозможно сохранить Клавиатуру:\n\r- не указано Описание;"},
                 {"Пустая № 3", "Клавиатура с таким наименованием уже существуют!"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(form.qryKey.Edit().ok());
        ASSERT_TRUE(form.qryKey.Set("TITLE", std::string(c.title)).ok());
        script.Reply(Answer::Ok);
        form.ControlFrame->btnSave->click();
        EXPECT_EQ(script.Boxes().back().text, c.refusal);
        EXPECT_EQ(form.qryKey.State(), db::DataSetState::Edit);
        form.qryKey.Cancel();
    }
    ASSERT_TRUE(form.qryKey.Edit().ok());
    // Saving the row's own title is no conflict: the save goes through to Browse and no third box
    // appears.
    ASSERT_TRUE(form.qryKey.Set("TITLE", std::string("Пустая № 1")).ok()) << "its own title";
    form.ControlFrame->btnSave->click();
    EXPECT_EQ(form.qryKey.State(), db::DataSetState::Browse);
    EXPECT_EQ(script.Boxes().size(), 2u);
}

// For each answer a scene edits the title and presses Exit; Cancel keeps the window open, while No
// and Yes close it and either drop or store the title.
TEST_F(KeyboardWindows, ClosingTheListAsksAboutAnEditedTitle) {
    const QString question = "Клавиатура были изменена!\n\rСохранить изменения перед выходом?";
    const struct {
        Answer answer;
        bool closes;
        const char *stored;
    } cases[] = {
        {Answer::Cancel, false, "Пустая № 1"}, {Answer::No, true, "Пустая № 1"}, {Answer::Yes, true, "Сыры"}};
    for (const auto &c : cases) {
        scenes.push_back([&](QDialog &d) {
            auto &form = dynamic_cast<TKeyForm &>(d);
            EXPECT_TRUE(form.qryKey.Edit().ok());
            EXPECT_TRUE(form.qryKey.Set("TITLE", std::string("Сыры")).ok());
            script.Reply(c.answer);
            form.btnExit->click();
            EXPECT_EQ(form.isVisible(), !c.closes);
            EXPECT_EQ(script.Boxes().back().text, question);
            if (!c.closes)
                form.qryKey.Cancel(), form.btnExit->click();
            return form.result();
        });
        // ShowKeyForm returns false for all three answers.
        EXPECT_FALSE(ShowFunctions().ShowKeyForm());
        EXPECT_EQ(Rows("SELECT TITLE FROM TBL_KEY WHERE NUM = 1"), c.stored);
    }
}

} // namespace
