// The standard label picker, the label page of the wizard, the label library and the label editor,
// headless on a copy of the shipped databases through the scripted dialog service.
#include "support/windowtest.h"

#include "formats/frmBarForm.h"
#include "formats/frmLogoForm.h"
#include "formats/frmStdBarForm.h"
#include "formats/unitFormatWindows.h"
#include "labelforms/frmLabelDetailForm.h"
#include "labelforms/frmLabelRVForm.h"
#include "labelforms/frmLabelSRForm.h"
#include "labelforms/frmStdLabelForm.h"
#include "labelforms/unitLabelWindows.h"
#include "labels/labelRenderer.h"
#include "preview/fraPreviewFrame.h"
#include "preview/unitPreviewHost.h"
#include "sharededitors/frmStringForm.h"

#include <QApplication>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

using dialogs::Answer;

namespace {

const QString kLf = QStringLiteral("\n\r");

// Writes a value through the grid's proxy model, as an accepted entry would. The result is false
// when the model refuses the cell, which the tests use to show a column is read-only, such as the
// library's DEF column or the logo number.
bool Type(grid::GridView &grid, int row, int column, const QVariant &value) {
    return grid.Proxy().setData(grid.Proxy().index(row, column), value);
}
// Reads the display text through the proxy. It is the text the operator sees, such as a size shown
// as "58 x 40 мм", not the stored value.
QString Cell(grid::GridView &grid, int row, int column) {
    return grid.Proxy().index(row, column).data().toString();
}
// A real double click of the mouse on a cell shown (the window must be shown).
void DoubleClick(grid::GridView &grid, int row, int column) {
    // Row and column are positions in the view's own model, the proxy. Both clicks land at the
    // centre of that cell's rectangle on the viewport, so the cell must be visible.
    QTableView &table = grid.Table();
    const QRect cell = table.visualRect(table.model()->index(row, column));
    // The first click of the pair chooses the row, as the operator's hand does.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
}
// Whether a cell editor is open in the grid.
bool Editing(grid::GridView &grid) {
    // Gives the test access to the protected state() of QAbstractItemView and its EditingState
    // value, so it can ask the real table whether an editor is open; the struct adds no data
    // members.
    struct View : QTableView {
        using QAbstractItemView::EditingState;
        using QAbstractItemView::state;
    };
    // A double click that is meant to open a window must leave the table outside this state.
    return static_cast<View &>(grid.Table()).state() == View::EditingState;
}
// Counts the pixels painted in the highlight colour. OR-ing in 0xFF000000 makes each ARGB pixel
// opaque, so only the colour bytes decide the match.
int Yellow(const QImage &picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += (picture.pixel(x, y) | 0xFF000000) == labels::kHighlightYellow;
    return n;
}

// The fixture registers both the format and the label windows, because the label forms here also
// open format windows: the standard bar-code picker, the bar-code editor and the logo editor.
class LabelWindows : public WindowTest {
protected:
    LabelWindows() : WindowTest({RegisterFormatWindows, RegisterLabelWindows}) {}
    // Returns the LABEL_ID of the format numbered num, as text. With reference set, it is read
    // from the reference database, which holds the standard formats that the preview and the copy
    // checks compare against.
    std::string LabelId(int num, bool reference = false) {
        return Table("SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = " + std::to_string(num), reference);
    }
    // A scene for the scale text editor that types one line and applies it.
    void TextEditorScene(const QString &text) {
        // The scene runs when the code under test opens the string editor. It puts the text in and
        // presses Ok, so the caller sees the edit as applied.
        SceneOf<TStringForm>([text](TStringForm &editor) {
            editor.SetCurrentText(text);
            editor.btnOk->click();
        });
    }
};

// --- Standard label picker -------------------------------------------------------------------------

TEST_F(LabelWindows, AStandardLabelIsCopiedWholeOverTheTarget) {
    // Giving user format 9 the title of standard format 6 makes the copied title collide. The copy
    // onto format 3 is therefore stored under that title with an underscore appended, as checked
    // below.
    const std::string title = Table("SELECT TITLE FROM TBL_LABEL WHERE NUM = 6", true);
    Exec("UPDATE TBL_LABEL SET TITLE = '" + title + "' WHERE NUM = 9");
    SceneOf<TStdLabelForm>([&](TStdLabelForm &picker) {
        EXPECT_EQ(picker.windowTitle(), "Стандартные этикетки");
        // The footer counts the ten standard formats in the list.
        EXPECT_EQ(picker.grStd->FooterText(TStdLabelForm::colNUM), "10");
        EXPECT_EQ(picker.qryStd.Get("NUM").AsInt64(), 3); // the row titled as the target
        picker.Preview->tmrPreview->stop();
        // Source row 5 is standard format 6, which the preview check confirms through its
        // reference id.
        picker.grStd->SetCurrentSourceRow(5);
        EXPECT_EQ(Cell(*picker.grStd, 5, TStdLabelForm::colSIZE), "58 x 70 мм");
        // The preview follows the row: the reference format's id, from the reference database.
        EXPECT_EQ(picker.PreviewFrame->LastArguments().labelId, std::stoll(LabelId(6, true)));
        EXPECT_EQ(picker.PreviewFrame->LastArguments().connectionKind, int(ckReference));
        // Yes answers the copy question asked by Apply. After the copy, the progress bar must be
        // hidden again and the form panel re-enabled.
        script.Reply(Answer::Yes);
        picker.btnApply->click();
        EXPECT_FALSE(picker.pbProc->isVisible());
        EXPECT_TRUE(picker.panForm->isEnabled());
    });
    // PickStandardLabel reports true once format 3, shown under its own title, has been
    // overwritten.
    EXPECT_TRUE(PickStandardLabel(3, QStringLiteral("С составом 58x50")));
    EXPECT_EQ(BoxTexts(), QStringList{"Вы действительно хотите скопировать этикетку?"});
    EXPECT_EQ(Table("SELECT TITLE, SIZE_ID FROM TBL_LABEL WHERE NUM = 3"), title + "_|5");
    // Every element as the standard one, a parameter of none written as 0.
    const std::string elements = "SELECT NUM, X, Y, h, l, ifnull(PARAM, 0), STATUS_ID, TEXT_WATCH "
                                 "FROM TBL_LABEL_DETAIL WHERE LABEL_ID = ";
    // Both sides go through the same query in element order, so the two result strings match only
    // if every element was copied, with none added or lost.
    EXPECT_EQ(Table(elements + LabelId(3) + " ORDER BY NUM"),
              Table(elements + LabelId(6, true) + " ORDER BY NUM", true));
}

TEST_F(LabelWindows, ACopyOntoAMissingFormatIsReported) {
    // With format 0 gone, the copy still goes ahead on Yes, and the not-found box is answered with
    // Ok. The picker stays open and the pick reports false.
    Exec("DELETE FROM TBL_LABEL WHERE NUM = 0");
    SceneOf<TStdLabelForm>([&](TStdLabelForm &picker) {
        script.Reply(Answer::Yes).Reply(Answer::Ok);
        picker.btnApply->click();
        EXPECT_TRUE(picker.isVisible());
    });
    EXPECT_FALSE(PickStandardLabel(0, QString()));
    EXPECT_EQ(BoxTexts(), (QStringList{"Вы действительно хотите скопировать этикетку?",
                                       "Этикетка с таким номером не найдена!"}));
}

// --- The label page of working mode 2000 ------------------------------------------------------------

TEST_F(LabelWindows, LabelPageAsAWindowAndAsTheWizardsFirstStep) {
    WorkMode = 2000;
    // Each case names the button pressed and the code ShowLabelSetupForm must return: 0 for the
    // plain exit, 9 for back, 10 for forward and 2 for leaving the wizard.
    const struct {
        bool wizard;
        QPushButton *TLabelSRForm::*button;
        int result;
    } cases[] = {{false, &TLabelSRForm::btnExit, 0},
                 {true, &TLabelSRForm::btnMasterPrev, 9},
                 {true, &TLabelSRForm::btnMasterNext, 10},
                 {true, &TLabelSRForm::btnMasterExit, 2}};
    for (const auto &c : cases) {
        SceneOf<TLabelSRForm>([&](TLabelSRForm &page) {
            // The window title, the exit button and the wizard panel change with the wizard flag.
            // The fields show the formats and advertisement texts of the copied databases.
            EXPECT_EQ(page.windowTitle(),
                      c.wizard ? "Формирование этикетки (Шаг 1 из 5)" : "Формирование этикетки");
            EXPECT_EQ(page.btnExit->isVisibleTo(&page), !c.wizard);
            EXPECT_EQ(page.panMaster->isVisibleTo(&page), c.wizard);
            EXPECT_EQ(page.btnMasterPrev->text(), "Отмена");
            EXPECT_EQ(page.teLabel->text(), "Стандартная 58x40");
            EXPECT_EQ(page.teBar->text(), "Весовой PP TTTTT WWWWW K");
            EXPECT_EQ(page.teAdvert[0]->text(), "Спасибо за покупку!");
            EXPECT_EQ(page.teAdvert[3]->text(), "Приятного аппетита!");
            (page.*c.button)->click();
        });
        EXPECT_EQ(ShowFunctions().ShowLabelSetupForm(c.wizard), c.result);
    }
}

TEST_F(LabelWindows, LabelPageEditsAdvertisementsAndPicksTheFixedFormats) {
    WorkMode = 2000;
    // Zeroing the position and size of element 59 on format 0 leaves the fourth advertisement
    // unplaced. Its button and field must then be disabled, while the second advertisement stays
    // enabled.
    Exec("UPDATE TBL_LABEL_DETAIL SET X = 0, Y = 0, h = 0, l = 0 WHERE NUM = 59 AND LABEL_ID = " +
         LabelId(0));
    // The page is built and read directly, without a scene, so the test can click its buttons.
    TLabelSRForm page;
    page.ReadFormats();
    EXPECT_FALSE(page.btnAdvert[3]->isEnabled()); // text 20 is not placed: it cannot be edited here
    EXPECT_FALSE(page.teAdvert[3]->isEnabled());
    EXPECT_TRUE(page.btnAdvert[1]->isEnabled());

    // The second advertisement's button opens the string editor, whose scene types the new text.
    // The page field, TEXT_WATCH and the byte form in TEXT_SCALE of element 27 all take it.
    TextEditorScene(QStringLiteral("Ждём снова"));
    page.btnAdvert[1]->click();
    EXPECT_EQ(page.teAdvert[1]->text(), "Ждём снова");
    EXPECT_EQ(
        Table("SELECT TEXT_WATCH, hex(TEXT_SCALE) FROM TBL_LABEL_DETAIL WHERE NUM = 27 AND LABEL_ID = " +
              LabelId(0)),
        "Ждём снова|000AC6E4B8EC20F1EDEEE2E00D");
    // A cancelled edit stores the old text again.
    SceneOf<TStringForm>([](TStringForm &editor) { editor.btnExit->click(); });
    page.btnAdvert[1]->click();
    EXPECT_EQ(Table("SELECT TEXT_WATCH FROM TBL_LABEL_DETAIL WHERE NUM = 27 AND LABEL_ID = " + LabelId(0)),
              "Ждём снова");

    // A standard label without advertisement lines: nothing left to edit.
    SceneOf<TStdLabelForm>([&](TStdLabelForm &picker) {
        EXPECT_EQ(picker.qryStd.Get("TITLE").AsText(), "Стандартная 58x40");
        // Row 1 of the standard list is a format with no advertisement lines. Once it is copied,
        // every advertisement button on the page must be disabled.
        picker.grStd->SetCurrentSourceRow(1);
        script.Reply(Answer::Yes);
        picker.btnApply->click();
    });
    page.btnLabel->click();
    EXPECT_EQ(page.teLabel->text(), "Малая 58x30");
    for (QPushButton *b : page.btnAdvert)
        EXPECT_FALSE(b->isEnabled());
    SceneOf<TStdBarForm>([&](TStdBarForm &picker) {
        // Row 7 of the standard bar-code list replaces bar-code format 0. Its title must match on
        // the page and in TBL_BAR.
        picker.grStd->SetCurrentSourceRow(7);
        script.Reply(Answer::Yes);
        picker.btnApply->click();
    });
    page.btnBar->click();
    EXPECT_EQ(page.teBar->text(), "Ценовой PP TTTTT ZZZZZ K"); // the title as it is in mode 2000
    EXPECT_EQ(Table("SELECT TITLE FROM TBL_BAR WHERE NUM = 0"), "Ценовой PP TTTTT ZZZZZ K");
}

// --- Label library -------------------------------------------------------------------------------

TEST_F(LabelWindows, LibraryListsFormatsOnTheDefaultOne) {
    // Only format 4 becomes the default; the CASE clears DEF on every other row.
    Exec("UPDATE TBL_LABEL SET DEF = CASE WHEN NUM = 4 THEN 1 ELSE 0 END");
    // The same form is checked in both modes. Only mode 3000 is checked to open on the default
    // format. The DEF box refuses typing in either mode, while the number column and the Add
    // button are open only in mode 1000.
    for (int mode : {3000, 1000}) {
        WorkMode = mode;
        TLabelRVForm form;
        ASSERT_TRUE(form.OpenRows().ok());
        EXPECT_EQ(form.windowTitle(), "Библиотека этикеток");
        EXPECT_EQ(form.grLabel->FooterText(TLabelRVForm::colNUM), "10");
        if (mode == 3000) {
            EXPECT_EQ(form.qryLabel.Get("NUM").AsInt64(), 4);
        }
        EXPECT_EQ(Cell(*form.grLabel, 0, TLabelRVForm::colSIZE_ID), "58 x 40 мм");
        // Row 3 holds format 4, so it shows the checked default box.
        EXPECT_EQ(form.grLabel->Proxy().index(3, TLabelRVForm::colDEF).data(Qt::CheckStateRole).toInt(),
                  Qt::Checked);
        EXPECT_FALSE(Type(*form.grLabel, 3, TLabelRVForm::colDEF, 0));
        EXPECT_EQ(Type(*form.grLabel, 1, TLabelRVForm::colNUM, "42"), mode == 1000);
        EXPECT_EQ(form.ControlFrame->btnAdd->isVisibleTo(&form), mode == 1000);
        // Cancel drops the number typed in mode 1000 before the next form opens on the same table.
        form.qryLabel.Cancel();
    }
}

TEST_F(LabelWindows, LibraryRefusesEveryFaultyFormat) {
    // Format 6 takes a title whose lower-case form is typed in the third case, so the duplicate
    // check must ignore case.
    Exec("UPDATE TBL_LABEL SET TITLE = 'Занята' WHERE NUM = 6");
    // Each case makes one save fail. An empty title with number 0 gives two missing fields. A new
    // row with number -2 lacks a number and a size. A copy of a taken title, or the taken number
    // 6, gives the duplicate message.
    const struct {
        int mode;
        bool add;
        const char *title, *num, *message;
    } cases[] = {
        {1000, false, "", "0",
         "Невозможно сохранить Этикетку:\n\r- не указано Описание;\n\r- не указан Номер;"},
        {1000, true, "Новая", "-2",
         "Невозможно сохранить Этикетку:\n\r- не указан Номер;\n\r- не указан Размер;"},
        {3000, false, "занята", nullptr, "Этикетка с таким наименованием уже существуют!"},
        {1000, false, "Моя", "6", "Этикетка с таким номером уже существуют!"},
    };
    for (const auto &c : cases) {
        WorkMode = c.mode;
        // Clearing the script for each case leaves only that case's box in BoxTexts.
        script.Clear();
        TLabelRVForm form;
        ASSERT_TRUE(form.OpenRows().ok());
        form.Preview->tmrPreview->stop();
        if (c.add)
            form.ControlFrame->btnAdd->click();
        // After Add, the current record is the new row, so the title goes to the row being saved.
        const int row = form.qryLabel.RecNo();
        EXPECT_TRUE(Type(*form.grLabel, row, TLabelRVForm::colTITLE, QString::fromUtf8(c.title)));
        if (c.num) {
            EXPECT_TRUE(form.qryLabel.Set("NUM", db::Value(std::stoi(c.num))).ok());
        }
        script.Reply(Answer::Ok);
        form.ControlFrame->btnSave->click();
        EXPECT_EQ(BoxTexts(), QStringList{QString::fromUtf8(c.message)});
        form.qryLabel.Cancel();
    }
    // All four saves were refused, so the table still holds its eleven formats.
    EXPECT_EQ(Table("SELECT count(*) FROM TBL_LABEL"), "11");
}

TEST_F(LabelWindows, LibraryAddsAndDeletesFormatsInMode1000) {
    WorkMode = 1000;
    TLabelRVForm form;
    ASSERT_TRUE(form.OpenRows().ok());
    form.Preview->tmrPreview->stop();
    form.ControlFrame->btnAdd->click();
    const int row = form.qryLabel.RecNo();
    // A new format 11 with a title and size 3 saves without a box and gets 64 elements. A second
    // save after a rename must not add them again.
    EXPECT_TRUE(Type(*form.grLabel, row, TLabelRVForm::colNUM, "11"));
    EXPECT_TRUE(Type(*form.grLabel, row, TLabelRVForm::colTITLE, "Новая"));
    EXPECT_TRUE(Type(*form.grLabel, row, TLabelRVForm::colSIZE_ID, 3));
    form.ControlFrame->btnSave->click();
    EXPECT_TRUE(script.Boxes().empty());
    const std::string id = LabelId(11);
    EXPECT_EQ(Table("SELECT TITLE, SIZE_ID, DEF FROM TBL_LABEL WHERE NUM = 11"), "Новая|3|0");
    EXPECT_EQ(Table("SELECT count(*) FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + id), "64");
    EXPECT_TRUE(Type(*form.grLabel, row, TLabelRVForm::colTITLE, "Новая 2"));
    form.ControlFrame->btnSave->click();
    EXPECT_EQ(Table("SELECT count(*) FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + id), "64"); // once only

    // Delete: No keeps it, Yes takes it with its elements; the default format stays.
    script.Reply(Answer::No).Reply(Answer::Yes);
    // The first Delete, answered No, keeps format 11. The second, answered Yes, removes the format
    // together with its elements and leaves ten formats listed.
    form.ControlFrame->btnDelete->click();
    EXPECT_EQ(Table("SELECT count(*) FROM TBL_LABEL WHERE NUM = 11"), "1");
    form.ControlFrame->btnDelete->click();
    EXPECT_EQ(Table("SELECT count(*) FROM TBL_LABEL WHERE NUM = 11") +
                  Table("SELECT count(*) FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + id),
              "00");
    EXPECT_EQ(form.grLabel->FooterText(TLabelRVForm::colNUM), "10");
    // Deleting format 1, the default, is confirmed with Yes and then refused with a box answered
    // Ok; its 64 elements stay.
    ASSERT_TRUE(form.qryLabel.Locate({"NUM"}, {db::Value(1)}));
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.ControlFrame->btnDelete->click();
    EXPECT_EQ(BoxTexts().back(), "Этикетку по умолчанию удалить невозможно!");
    EXPECT_EQ(Table("SELECT count(*) FROM TBL_LABEL_DETAIL WHERE LABEL_ID = " + LabelId(1)), "64");
}

TEST_F(LabelWindows, LibraryClearsSetsTheDefaultAndCopiesAStandardFormat) {
    TLabelRVForm form;
    ASSERT_TRUE(form.OpenRows().ok());
    // Format 3 is the current row for the clear, copy, default and editor steps that follow.
    ASSERT_TRUE(form.qryLabel.Locate({"NUM"}, {db::Value(3)}));
    // Format 8 takes the title a cleared format 3 would get, so the clear below must append an
    // underscore.
    Exec("UPDATE TBL_LABEL SET TITLE = 'Пустая № 3' WHERE NUM = 8");
    // No at the first question leaves format 3 as it was, with size 7.
    script.Reply(Answer::No);
    form.btnClear->click();
    EXPECT_EQ(Table("SELECT SIZE_ID FROM TBL_LABEL WHERE NUM = 3"), "7");
    SceneOf<TStdLabelForm>([&](TStdLabelForm &picker) {
        // Standard row 4 overwrites format 3, and the library's current row shows the new title at
        // once.
        picker.grStd->SetCurrentSourceRow(4);
        script.Reply(Answer::Yes);
        picker.btnApply->click();
    });
    form.btnStandard->click();
    EXPECT_EQ(Table("SELECT TITLE, SIZE_ID FROM TBL_LABEL WHERE NUM = 3"), "С логотипом 58x60|4");
    EXPECT_EQ(form.qryLabel.Get("TITLE").AsText(), "С логотипом 58x60");

    // Yes then Ok clears format 3: size 7, no element with a non-zero position or size, and the
    // preview on that format. With no script clear since the start, BoxTexts holds all four boxes.
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    form.btnClear->click();
    EXPECT_EQ(BoxTexts(), (QStringList{"Вы уверены?", "Вы действительно хотите скопировать этикетку?",
                                       "Вы уверены?", "Этикетка очищена!"}));
    EXPECT_EQ(Table("SELECT TITLE, SIZE_ID FROM TBL_LABEL WHERE NUM = 3"), "Пустая № 3_|7");
    EXPECT_EQ(
        Table("SELECT count(*) FROM TBL_LABEL_DETAIL WHERE X + Y + h + l > 0 AND LABEL_ID = " + LabelId(3)),
        "0");
    EXPECT_EQ(form.PreviewFrame->LastArguments().labelId, std::stoll(LabelId(3)));

    // Default moves DEF to format 3 alone and keeps it as the current row.
    form.btnDefault->click();
    EXPECT_EQ(Table("SELECT NUM FROM TBL_LABEL WHERE DEF = 1"), "3");
    EXPECT_EQ(form.qryLabel.Get("NUM").AsInt64(), 3);

    // The editor opens on the current format.
    SceneOf<TLabelDetailForm>([&](TLabelDetailForm &editor) {
        EXPECT_EQ(editor.qryNormal.Get("LABEL_ID").AsText(), LabelId(3));
        editor.btnClose->click();
    });
    form.btnEditor->click();
}

TEST_F(LabelWindows, ADoubleClickAnywhereOnALibraryRowOpensTheEditor) {
    // In both modes, a double click in any of the four columns of row 1 (format 2) must open the
    // editor exactly once and leave no cell editor open.
    for (int mode : {3000, 1000}) {
        WorkMode = mode;
        TLabelRVForm form;
        ASSERT_TRUE(form.OpenRows().ok());
        // The double click is aimed at visual cell rectangles, so the window must be on screen.
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        for (int column :
             {TLabelRVForm::colNUM, TLabelRVForm::colTITLE, TLabelRVForm::colSIZE_ID, TLabelRVForm::colDEF}) {
            int opened = 0;
            SceneOf<TLabelDetailForm>([&](TLabelDetailForm &editor) {
                ++opened;
                EXPECT_EQ(editor.qryNormal.Get("LABEL_ID").AsText(), LabelId(2));
                editor.btnClose->click();
            });
            DoubleClick(*form.grLabel, 1, column);
            EXPECT_EQ(opened, 1) << mode << " " << column;
            EXPECT_FALSE(Editing(*form.grLabel)) << column;
            // Dropping the scene after each column lets the next column register a fresh one with
            // its own counter.
            scenes.clear();
        }
        // Titles are still edited in place.
        EXPECT_TRUE(Type(*form.grLabel, 1, TLabelRVForm::colTITLE, "Моя"));
        form.qryLabel.Cancel();
    }
}

TEST_F(LabelWindows, LeavingTheLibraryWithAChangedFormatAsksFirst) {
    // Cancel at the first exit keeps the form open with the change. Yes at the second exit saves
    // it, so the same question appears twice and format 2 keeps the new title.
    SceneOf<TLabelRVForm>([&](TLabelRVForm &form) {
        EXPECT_TRUE(Type(*form.grLabel, 1, TLabelRVForm::colTITLE, "Моя"));
        script.Reply(Answer::Cancel).Reply(Answer::Yes);
        form.btnExit->click();
        EXPECT_TRUE(form.isVisible());
        form.btnExit->click();
    });
    ShowLabelRVForm();
    EXPECT_EQ(BoxTexts(), QStringList(2, "Этикетка была изменена!\n\rСохранить изменения перед выходом?"));
    EXPECT_EQ(Table("SELECT TITLE FROM TBL_LABEL WHERE NUM = 2"), "Моя");
}

// --- Label editor --------------------------------------------------------------------------------------

class LabelEditor : public LabelWindows {
protected:
    // Each editor test works on user format 1.
    void SetUp() override {
        LabelWindows::SetUp();
        id = LabelId(1);
    }
    // Returns the given columns of one element of format 1, joined by the Table helper; the
    // default set reads as "X|Y|h|l|PARAM|PARAM_TEXT".
    std::string Element(int num, const char *columns = "X, Y, h, l, PARAM, PARAM_TEXT") {
        return Table(std::string("SELECT ") + columns +
                     " FROM TBL_LABEL_DETAIL WHERE NUM = " + std::to_string(num) + " AND LABEL_ID = " + id);
    }
    std::string id;
};

TEST_F(LabelEditor, MovingAnElementNeverChangesItsParameter) {
    // The lists as the original data never promised: the user database's font titles differ from the
    // reference's, the reference's line widths come backwards and twelve of them.
    Exec("UPDATE SPR_FONT SET TITLE = 'Шрифт ' || NUM");
    // SPR_FRAME is rebuilt in the reference database from 12 down to 1, so a parameter taken from
    // a list position would differ from one taken from its number.
    Exec("DELETE FROM SPR_FRAME", true);
    for (int n = 12; n >= 1; --n)
        Exec("INSERT INTO SPR_FRAME (NUM, TITLE) VALUES (" + std::to_string(n) + ", 'Толщина " +
                 std::to_string(n) + "')",
             true);
    Exec("UPDATE TBL_LABEL_DETAIL SET PARAM = 11 WHERE NUM = 28 AND LABEL_ID = " + id);
    TLabelDetailForm editor(std::stoll(id), 2);
    ASSERT_TRUE(editor.OpenRows().ok());
    EXPECT_EQ(Element(28, "PARAM_TEXT"), "Толщина 11");
    // The name column shows the reference database's name for element 1 in row 0.
    EXPECT_EQ(Cell(*editor.grNormal, 0, TLabelDetailForm::colNAME),
              QString::fromStdString(Table("SELECT NAME FROM SPR_LABEL_NAME WHERE NUM = 1", true)));

    // Field 1 (a value, font 6) and line 28 (width 11) moved through the grid.
    ASSERT_TRUE(editor.qryNormal.Locate({"NUM"}, {db::Value(1)}));
    // Row 0 is element 1. Each move is saved on its own, to check that no save rewrites the
    // parameter.
    EXPECT_TRUE(Type(*editor.grNormal, 0, TLabelDetailForm::colY, 40));
    editor.ControlFrame->btnSave->click();
    ASSERT_TRUE(editor.qryNormal.Locate({"NUM"}, {db::Value(28)}));
    const int row = editor.qryNormal.RecNo();
    EXPECT_TRUE(Type(*editor.grNormal, row, TLabelDetailForm::colX, 3));
    editor.ControlFrame->btnSave->click();
    EXPECT_TRUE(script.Boxes().empty());
    const std::string font6 = Table("SELECT TITLE FROM SPR_FONT WHERE NUM = 6", true);
    EXPECT_EQ(Element(1), "0|40|8|54|6|" + font6);
    EXPECT_EQ(Element(28), "3|23|0|54|11|Толщина 11");

    // A title chosen anew gives its number in the same list.
    EXPECT_EQ(editor.CurrentParamList()->size(), 12u);
    EXPECT_TRUE(Type(*editor.grNormal, row, TLabelDetailForm::colPARAM, "Толщина 3"));
    editor.ControlFrame->btnSave->click();
    EXPECT_EQ(Element(28, "PARAM, PARAM_TEXT"), "3|Толщина 3");
    ASSERT_TRUE(editor.CloseRows().ok());
}

// A position or size typed through the cell's own editor: a number beyond the label stays whole while
// typed and is refused with the range when the entry ends; the element keeps its values. One within
// the range is written as typed.
TEST_F(LabelEditor, ANumberBeyondTheLabelIsRefusedWholeNeverCut) {
    TLabelDetailForm editor(std::stoll(id), 2);
    ASSERT_TRUE(editor.OpenRows().ok());
    editor.show();
    ASSERT_TRUE(editor.qryNormal.Locate({"NUM"}, {db::Value(1)}));
    const int row = editor.qryNormal.RecNo();
    const std::string before = Element(1, "X, Y, l, h");
    QTableView &table = editor.grNormal->Table();
    // Types into the cell's spin box as an operator would. The source row is mapped to its proxy
    // cell, the editor is opened, and the old text is selected so the typing replaces it. Return
    // is then pressed.
    auto type = [&](int column, const QString &typed) {
        const QModelIndex cell = editor.grNormal->Proxy().mapFromSource(
            editor.grNormal->Proxy().sourceModel()->index(row, column));
        table.setCurrentIndex(cell);
        table.edit(cell);
        auto *spin = qobject_cast<QSpinBox *>(table.indexWidget(cell));
        EXPECT_NE(spin, nullptr);
        if (!spin)
            return;
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        // The spin box must show the typed text in full, so a value beyond the range is neither
        // cut nor clamped while it is typed.
        EXPECT_EQ(spin->text(), typed);
        QTest::keyClick(spin, Qt::Key_Return);
        QApplication::processEvents(); // the grid commits the entry after the editor had the key
    };
    // Y and h accept 0 to 90, and X and l accept 0 to 54. Each refusal shows one box, answered Ok.
    const struct {
        int column;
        QString typed, message;
    } refused[] = {{TLabelDetailForm::colY, "95", "Значение вышло из допустимого диапазона от 0 до 90."},
                   {TLabelDetailForm::colX, "60", "Значение вышло из допустимого диапазона от 0 до 54."},
                   {TLabelDetailForm::colL, "100", "Значение вышло из допустимого диапазона от 0 до 54."},
                   {TLabelDetailForm::colH, "91", "Значение вышло из допустимого диапазона от 0 до 90."}};
    for (const auto &r : refused) {
        script.Clear();
        script.Reply(Answer::Ok);
        type(r.column, r.typed);
        EXPECT_EQ(BoxTexts(), QStringList{r.message}) << r.typed.toStdString();
    }
    // After all four refusals, a save leaves X, Y, l and h as they were. Then 90, the top of Y's
    // range, saves as typed with no box.
    editor.ControlFrame->btnSave->click();
    EXPECT_EQ(Element(1, "X, Y, l, h"), before);
    script.Clear();
    type(TLabelDetailForm::colY, "90");
    editor.ControlFrame->btnSave->click();
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(Element(1, "Y"), "90");
    ASSERT_TRUE(editor.CloseRows().ok());
}

TEST_F(LabelEditor, SidesSwitchToTheTwinAndTheListsFollow) {
    TLabelDetailForm editor(std::stoll(id), 2);
    ASSERT_TRUE(editor.OpenRows().ok());
    // Element 10 is current on the normal side. The total page opens on its twin, 42, and the
    // control frame then works on the total query.
    ASSERT_TRUE(editor.qryNormal.Locate({"NUM"}, {db::Value(10)}));
    editor.pcDetail->setCurrentIndex(TLabelDetailForm::pgTotal);
    EXPECT_EQ(editor.Side(), 2);
    EXPECT_EQ(editor.qryTotal.Get("NUM").AsInt64(), 42);
    EXPECT_EQ(editor.ControlFrame->dsControl(), &editor.qryTotal);
    // Either the total text grid is shown or the normal text grid is hidden.
    EXPECT_TRUE(editor.grTotalText->isVisibleTo(&editor) || !editor.grNormalText->isVisibleTo(&editor));
    // A text element moves the text list to it; a bar-code element the bar-code list.
    ASSERT_TRUE(editor.qryTotal.Locate({"NUM"}, {db::Value(58)}));
    EXPECT_EQ(editor.qryTotalText.Get("NUM").AsInt64(), 58);
    ASSERT_TRUE(editor.qryTotal.Locate({"NUM"}, {db::Value(47)}));
    EXPECT_EQ(editor.qryBar.Get("NUM").AsInt64(), 1);
    EXPECT_EQ(editor.CurrentParamList()->size(), 10u);
    // Back on the normal page, the current element is 15, the twin of 47, not 10 where the page
    // was left.
    editor.pcDetail->setCurrentIndex(TLabelDetailForm::pgNormal);
    EXPECT_EQ(editor.qryNormal.Get("NUM").AsInt64(), 15);

    // The preview marks the current element on a layer of its own.
    editor.RefreshPreview();
    EXPECT_EQ(Yellow(editor.PreviewFrame->MainPicture()), 0);
    const int marked = Yellow(editor.PreviewFrame->ShownPicture(labels::lsMain));
    EXPECT_GT(marked, 0);
    ASSERT_TRUE(editor.qryNormal.Locate({"NUM"}, {db::Value(1)}));
    EXPECT_NE(Yellow(editor.PreviewFrame->ShownPicture(labels::lsMain)), marked);
    EXPECT_EQ(Yellow(editor.PreviewFrame->ShownPicture(labels::lsTotals)), 0);
    ASSERT_TRUE(editor.CloseRows().ok());
}

TEST_F(LabelEditor, ClearsAnElementAndEditsItsText) {
    TLabelDetailForm editor(std::stoll(id), 2);
    ASSERT_TRUE(editor.OpenRows().ok());
    const std::string text = Element(26, "TEXT_WATCH");
    // On element 26 of the normal side, the Add button reads as the clear action and Delete is
    // hidden.
    ASSERT_TRUE(editor.qryNormal.Locate({"NUM"}, {db::Value(26)}));
    EXPECT_EQ(editor.ControlFrame->btnAdd->text(), "Очистить");
    EXPECT_FALSE(editor.ControlFrame->btnDelete->isVisibleTo(&editor));
    // Clearing asks nothing. Position, size and status go to 0, the parameter and its text go to
    // null, and the text is kept; element 26 stays current.
    editor.ControlFrame->btnAdd->click();
    EXPECT_TRUE(script.Boxes().empty()); // no question
    EXPECT_EQ(Element(26, "X, Y, h, l, PARAM, PARAM_TEXT, STATUS_ID, TEXT_WATCH"),
              "0|0|0|0|null|null|0|" + text);
    EXPECT_EQ(editor.qryNormal.Get("NUM").AsInt64(), 26);

    // Element 19 in the text list is edited through the string editor. TEXT_WATCH takes the typed
    // text, TEXT_SCALE its byte form, and the grid shows the new text.
    ASSERT_TRUE(editor.qryNormalText.Locate({"NUM"}, {db::Value(19)}));
    TextEditorScene(QStringLiteral("Цена, руб."));
    editor.btnText->click();
    EXPECT_EQ(Element(19, "TEXT_WATCH, hex(TEXT_SCALE)"), "Цена, руб.|000AD6E5EDE02C20F0F3E12E0D");
    ASSERT_TRUE(editor.qryNormalText.Locate({"NUM"}, {db::Value(19)}));
    EXPECT_EQ(Cell(*editor.grNormalText, editor.qryNormalText.RecNo(), TLabelDetailForm::tcVALUE),
              "Цена, руб.");
    ASSERT_TRUE(editor.CloseRows().ok());
}

TEST_F(LabelEditor, ABarCodeFormatRenamedInItsEditorRenamesItsElements) {
    TLabelDetailForm editor(std::stoll(id), 2);
    ASSERT_TRUE(editor.OpenRows().ok());
    // On the bar-code page, the bar-code editor opens on format 1. Renaming it there must rename
    // elements 15 and 47, which both use it, and refresh the editor's bar-code query.
    editor.pcDetail->setCurrentIndex(TLabelDetailForm::pgBar);
    SceneOf<TBarForm>([&](TBarForm &bars) {
        EXPECT_EQ(bars.CurrentNum(), 1);
        EXPECT_TRUE(Type(*bars.grBar, 0, TBarForm::colTITLE, "Новый"));
        bars.ControlFrame->btnSave->click();
        bars.btnClose->click();
    });
    editor.btnBarEditor->click();
    EXPECT_EQ(Element(15, "PARAM, PARAM_TEXT") + ";" + Element(47, "PARAM, PARAM_TEXT"), "1|Новый;1|Новый");
    EXPECT_EQ(editor.qryBar.Get("TITLE").AsText(), "Новый");
    ASSERT_TRUE(editor.CloseRows().ok());
}

TEST_F(LabelEditor, ALogoTitleIsEditedOnTheLogoPage) {
    // Finds the lowest element numbered as a logo on side 1 of format 1. A null result means the
    // data has none, and the test stops.
    const std::string logoElement =
        Table("SELECT MIN(D.NUM) FROM TBL_LABEL_DETAIL D JOIN SPR_LABEL_NAME N ON N.NUM = D.NUM "
              "WHERE N.PARAM_TYPE = 4 AND N.SIDE = 1 AND D.LABEL_ID = " +
              id);
    ASSERT_NE(logoElement, "null");
    Exec("UPDATE TBL_LABEL_DETAIL SET PARAM = 1 WHERE NUM = " + logoElement + " AND LABEL_ID = " + id);
    // Logo 2 is titled so that its lower-case form collides in the second refused case.
    Exec("UPDATE TBL_LOGO SET TITLE = 'Акция' WHERE NUM = 2");
    TLabelDetailForm editor(std::stoll(id), 2);
    ASSERT_TRUE(editor.OpenRows().ok());
    editor.pcDetail->setCurrentIndex(TLabelDetailForm::pgLogo);
    ASSERT_TRUE(editor.qryLogo.Locate({"NUM"}, {db::Value(1)}));
    const int row = editor.qryLogo.RecNo();
    // Moving to the other row ends the edit, which runs the save check on the edited title.
    const int other = row == 0 ? 1 : 0;
    EXPECT_FALSE(Type(*editor.grLogo, row, 0, "7")); // the number is not edited here

    // Refused titles say why, in the logo editor's words, and keep the stored title.
    const std::string stored = Table("SELECT TITLE FROM TBL_LOGO WHERE NUM = 1");
    const struct {
        const char *title, *message;
    } refused[] = {{"", "Невозможно сохранить Логотип:\n\r- не указано Описание;"},
                   {"акция", "Логотип с таким наименованием уже существуют!"}};
    for (const auto &c : refused) {
        script.Clear();
        script.Reply(Answer::Ok);
        EXPECT_TRUE(Type(*editor.grLogo, row, 1, QString::fromUtf8(c.title)));
        editor.grLogo->SetCurrentSourceRow(other);
        EXPECT_EQ(BoxTexts(), QStringList{QString::fromUtf8(c.message)}) << c.title;
        // Cancel drops the refused title before the next case.
        editor.qryLogo.Cancel();
    }
    EXPECT_EQ(Table("SELECT TITLE FROM TBL_LOGO WHERE NUM = 1"), stored);

    // A new title is stored and the elements naming the logo follow it.
    script.Clear();
    // A valid title is saved when the row changes. The logo element's stored PARAM_TEXT and the
    // open element query both follow it.
    EXPECT_TRUE(Type(*editor.grLogo, row, 1, "Свежее"));
    editor.grLogo->SetCurrentSourceRow(other);
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_EQ(Table("SELECT TITLE FROM TBL_LOGO WHERE NUM = 1"), "Свежее");
    EXPECT_EQ(Element(std::stoi(logoElement), "PARAM_TEXT"), "Свежее");
    ASSERT_TRUE(editor.qryNormal.Locate({"NUM"}, {db::Value(std::stoll(logoElement))}));
    EXPECT_EQ(editor.qryNormal.Get("PARAM_TEXT").AsText(), "Свежее");

    // A double click on a title opens the logo editor, not the cell.
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    int opened = 0;
    SceneOf<TLogoForm>([&opened](TLogoForm &logos) {
        ++opened;
        logos.btnClose->click();
    });
    DoubleClick(*editor.grLogo, row, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(Editing(*editor.grLogo));
    ASSERT_TRUE(editor.CloseRows().ok());
}

} // namespace
