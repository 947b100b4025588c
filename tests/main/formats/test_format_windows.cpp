// The bar-code editor, the logo editor and their standard pickers, headless on a copy of the shipped
// databases through the scripted dialog service.
#include "support/windowtest.h"

#include "catalogue/unitRowEdit.h"
#include "formats/frmBarForm.h"
#include "formats/frmLogoForm.h"
#include "formats/frmStdBarForm.h"
#include "formats/frmStdLogoForm.h"
#include "formats/unitFormatWindows.h"
#include "labeldata/unitFormatChecks.h"
#include "scalefiles/logo.h"

#include <QApplication>
#include <QFile>

using dialogs::Answer;

namespace {

const QString kLf = QStringLiteral("\n\r");

// The value of a cell as the grid shows it, and an edit typed into it.
QString Cell(grid::GridView &grid, int row, int column) {
    // Reads through the grid's proxy model, so row and column count as the grid shows them, and
    // the text is what data() gives for the default role, which in Qt is the display role.
    return grid.Proxy().index(row, column).data().toString();
}
bool Type(grid::GridView &grid, int row, int column, const QVariant &value) {
    // Returns setData's own result, so a test can assert that a cell refuses an edit, as the check
    // digit does always and the NUM column does outside mode 1000.
    return grid.Proxy().setData(grid.Proxy().index(row, column), value);
}

class FormatWindows : public WindowTest {
protected:
    // Hands RegisterFormatWindows to WindowTest; the tests below open these windows both directly
    // and through SceneOf with the Show and Pick functions.
    FormatWindows() : WindowTest({RegisterFormatWindows}) {}
};

// --- Bar-code editor ------------------------------------------------------------------------------

TEST_F(FormatWindows, BarEditorShowsThirteenBandedPositionsAndEditsNumbersOnlyInMode1000) {
    // Mode 3000 comes first and 1000 second; every check that differs between them compares with
    // mode == 1000, so in 3000 the NUM edit must fail and Add and Delete must stay hidden.
    for (int mode : {3000, 1000}) {
        WorkMode = mode;
        TBarForm form;
        ASSERT_TRUE(form.OpenAt(4).ok());
        EXPECT_EQ(form.windowTitle(), "Редактор штрихкодов");
        EXPECT_EQ(form.grBar->RowCount(), 10); // formats 1..10; format 0 is not listed
        EXPECT_EQ(form.CurrentNum(), 4);
        const QList<grid::Band> bands = form.grBar->Bands();
        // Fourteen bands, one more than the thirteen positions, with the last one captioned "13".
        ASSERT_EQ(bands.size(), 14);
        EXPECT_EQ(bands[13].caption, "13");
        EXPECT_EQ(Cell(*form.grBar, 0, TBarForm::colFirstPosition), "P");         // 1a of format 1
        // Each position takes two columns, a and b, so position 13a sits at offset (13 - 1) * 2 =
        // 24 from the first position column.
        EXPECT_FALSE(Type(*form.grBar, 0, TBarForm::colFirstPosition + 24, "T")); // 13a: the check digit
        EXPECT_EQ(Type(*form.grBar, 1, TBarForm::colNUM, "42"), mode == 1000);
        EXPECT_EQ(form.ControlFrame->btnAdd->isVisibleTo(&form), mode == 1000);
        EXPECT_EQ(form.ControlFrame->btnDelete->isVisibleTo(&form), mode == 1000);
        // Drops whatever edit the NUM typing started before the form goes out of scope at the end
        // of the pass.
        form.qryBar.Cancel();
    }
}

TEST_F(FormatWindows, InMode1000ANewFormatStartsWithTheCheckDigit) {
    WorkMode = 1000;
    TBarForm form;
    ASSERT_TRUE(form.OpenAt(1).ok());
    // In mode 1000, Add puts the dataset into Insert with position 13 already filled.
    form.ControlFrame->btnAdd->click();
    EXPECT_EQ(form.qryBar.State(), db::DataSetState::Insert);
    EXPECT_EQ(form.qryBar.Get("13a").AsText() + form.qryBar.Get("13b").AsText(), "K1");
    const int row = form.qryBar.RecNo();
    EXPECT_TRUE(Type(*form.grBar, row, TBarForm::colNUM, "11"));
    EXPECT_TRUE(Type(*form.grBar, row, TBarForm::colTITLE, "Новый"));
    // Twenty-four columns cover positions 1a to 12b: even offsets get "N" and odd ones "1", so 1a
    // is "N" and 12b (i = 23) is "1", while 13 keeps its preset "K1". Hence "N1K1" below.
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(Type(*form.grBar, row, TBarForm::colFirstPosition + i, i % 2 ? "1" : "N"));
    form.ControlFrame->btnSave->click();
    // No box means the save went through without a refusal.
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(Table("SELECT TITLE, \"1a\" || \"12b\" || \"13a\" || \"13b\" FROM TBL_BAR WHERE NUM = 11"),
              "Новый|N1K1");
}

TEST_F(FormatWindows, BarEditorRefusesEveryFaultyRow) {
    // Format 5 now holds a title that the third case types in lower case, so the duplicate check
    // must ignore letter case.
    Exec("UPDATE TBL_BAR SET TITLE = 'Занят' WHERE NUM = 5");
    // A null num leaves the NUM cell untyped. Offset 7 is position 4b, which each case overwrites;
    // an empty value there gives the "not all fields" refusal, and NUM "0" counts as no number.
    const struct {
        int mode;
        const char *title, *position, *num, *message;
    } cases[] = {
        {1000, "", "P", "0",
         "Невозможно сохранить Штрихкод:\n\r- не указано Описание;\n\r- не указан Номер;"},
        {3000, "Мой", "", nullptr, "Невозможно сохранить Штрихкод:\n\r- не заполнены все поля Штрихкода;"},
        {3000, "занят", "P", nullptr, "Штрихкод с таким наименованием уже существуют!"},
        {1000, "Мой", "P", "5", "Штрихкод с таким номером уже существуют!"},
    };
    for (const auto &c : cases) {
        WorkMode = c.mode;
        script.Clear();
        TBarForm form;
        // Formats 1..10 fill rows 0..9, so row 1 is format 2, the row whose title is checked after
        // the loop.
        ASSERT_TRUE(form.OpenAt(2).ok());
        EXPECT_TRUE(Type(*form.grBar, 1, TBarForm::colTITLE, QString::fromUtf8(c.title)));
        EXPECT_TRUE(Type(*form.grBar, 1, TBarForm::colFirstPosition + 7, QString::fromUtf8(c.position)));
        if (c.num) {
            EXPECT_TRUE(Type(*form.grBar, 1, TBarForm::colNUM, QString::fromUtf8(c.num)));
        }
        script.Reply(Answer::Ok);
        form.ControlFrame->btnSave->click();
        EXPECT_EQ(BoxTexts(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        EXPECT_EQ(form.qryBar.State(), db::DataSetState::Edit); // the row stays in edit
        // Moving to another row is refused the same way and keeps the row.
        script.Reply(Answer::Ok);
        // Moving to source row 3 must be refused with the same box, and both the dataset and the
        // grid must stay on row 1.
        form.grBar->SetCurrentSourceRow(3);
        EXPECT_EQ(form.qryBar.RecNo(), 1);
        EXPECT_EQ(form.grBar->CurrentSourceRow(), 1);
        form.qryBar.Cancel();
    }
    // Every case ends in Cancel, so format 2 keeps its stored title.
    EXPECT_EQ(Table("SELECT TITLE FROM TBL_BAR WHERE NUM = 2"), "Пустой № 2");
}

// A check that could not read the database refuses the save (in every window that edits rows in place)
// in the program's words, never in the database layer's own text.
TEST_F(FormatWindows, AFailedLookUpOfACheckIsToldInTheProgramsWords) {
    const struct {
        db::ErrorCode code;
        const char *text;
    } cases[] = {
        {db::ErrorCode::Busy, "Файл базы данных занят другой программой"},
        {db::ErrorCode::DiskFull, "На диске нет свободного места"},
    };
    for (const auto &c : cases) {
        labeldata::RowCheck check;
        check.items.push_back(labeldata::RowProblem::kNoTitle);
        // Both cases carry the same database text, so the refusal can only differ by error code,
        // and neither the heading nor the problem list may reach it.
        check.status = db::Status(c.code, "database is locked");
        EXPECT_EQ(CheckRefusal(check, "heading", [](labeldata::RowProblem) { return QString("problem"); }),
                  std::string(c.text));
    }
}

TEST_F(FormatWindows, BarEditorClearsAFormatAfterTheWarning) {
    // Format 1 gets a changed title and position 3a so that clearing has something to restore.
    Exec("UPDATE TBL_BAR SET TITLE = 'Цена', \"3a\" = 'Z' WHERE NUM = 1");
    // Format 7 takes the title that clearing would give format 1, so the cleared title gets a "_"
    // appended.
    Exec("UPDATE TBL_BAR SET TITLE = 'Пустой № 1' WHERE NUM = 7");
    TBarForm form;
    ASSERT_TRUE(form.OpenAt(1).ok());
    // No leaves format 1 untouched.
    script.Reply(Answer::No);
    form.btnClear->click();
    EXPECT_EQ(Table("SELECT TITLE FROM TBL_BAR WHERE NUM = 1"), "Цена");
    script.Reply(Answer::Yes);
    form.btnClear->click();
    // Two boxes, one for each click; the second, answered Yes, is a warning.
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[1].boxKind, dialogs::BoxKind::Warning);
    EXPECT_EQ(script.Boxes()[1].text, "Вы уверены?");
    EXPECT_EQ(
        Table("SELECT TITLE, \"1a\" || \"1b\" || \"2a\" || \"2b\" || \"3a\" || \"3b\" || \"12a\" || \"13a\" "
              "FROM TBL_BAR WHERE NUM = 1"),
        "Пустой № 1_|P2P1T5WK"); // the default title is taken by format 7
    EXPECT_EQ(Cell(*form.grBar, 0, TBarForm::colTITLE), "Пустой № 1_");
    EXPECT_EQ(form.CurrentNum(), 1);
}

TEST_F(FormatWindows, BarEditorCopiesAStandardFormatOverTheCurrentOne) {
    // Format 9 takes format 2's title, so copying standard 2 onto format 3 has to add "_" to it.
    const std::string standard = Table("SELECT TITLE FROM TBL_BAR WHERE NUM = 2", true);
    Exec("UPDATE TBL_BAR SET TITLE = '" + standard + "' WHERE NUM = 9");
    TBarForm form;
    ASSERT_TRUE(form.OpenAt(3).ok());
    SceneOf<TStdBarForm>([&](TStdBarForm &picker) {
        EXPECT_EQ(picker.windowTitle(), "Стандартные штрихкоды");
        EXPECT_EQ(picker.grStd->RowCount(), 10);
        EXPECT_EQ(picker.grStd->FooterText(1), "10");
        // The target's title matches no standard, so the picker stays on its first row, standard
        // 1.
        EXPECT_EQ(picker.qryStd.Get("NUM").AsInt64(), 1); // no standard format is titled as the target
        picker.grStd->SetCurrentSourceRow(1);
        EXPECT_EQ(Cell(*picker.grStd, 1, 12), "C3"); // format 2: P2 P1 T5..T1 C5..C1 K1; column 12 is "10"
        // Two answers are queued: No for the button press and Yes for the double click.
        script.Reply(Answer::No).Reply(Answer::Yes);
        picker.btnApply->click(); // No: stays
        EXPECT_TRUE(picker.isVisible());
        emit picker.grStd->CellDoubleClicked(1, 1); // a double click applies too
    });
    // The scene above runs in the picker that this click opens.
    form.btnStandard->click();
    // One question for each attempt to apply, the refused one and the accepted one.
    EXPECT_EQ(BoxTexts(), (QStringList{"Вы действительно хотите скопировать штрихкод?",
                                       "Вы действительно хотите скопировать штрихкод?"}));
    // Format 2 runs P2 P1 T5 T4 T3 T2 T1 C5..., so position 8 is "C5".
    EXPECT_EQ(Table("SELECT TITLE, \"8a\" || \"8b\", \"13a\" || \"13b\" FROM TBL_BAR WHERE NUM = 3"),
              standard + "_|C5|K1"); // format 9 has the title already
    EXPECT_EQ(Cell(*form.grBar, 2, TBarForm::colTITLE).toStdString(), standard + "_");
    EXPECT_EQ(form.CurrentNum(), 3);
}

TEST_F(FormatWindows, StandardPickersReportATargetWithoutRow) {
    // Deleting bar format 0 and logo 3, the two targets below, leaves the copy without a row to
    // land on.
    Exec("DELETE FROM TBL_BAR WHERE NUM = 0");
    Exec("DELETE FROM TBL_LOGO WHERE NUM = 3");
    WorkMode = 2000;
    SceneOf<TStdBarForm>([&](TStdBarForm &picker) {
        // Yes to the copy question, then Ok for the "not found" box.
        script.Reply(Answer::Yes).Reply(Answer::Ok);
        picker.btnApply->click();
        EXPECT_TRUE(picker.isVisible()); // nothing was copied: the window stays
    });
    // False because nothing was copied.
    EXPECT_FALSE(PickStandardBarcode(0, QString()));
    SceneOf<TStdLogoForm>([&](TStdLogoForm &picker) {
        script.Reply(Answer::Yes).Reply(Answer::Ok);
        picker.btnApply->click();
    });
    EXPECT_FALSE(PickStandardLogo(3, QString()));
    EXPECT_EQ(
        BoxTexts(),
        (QStringList{"Вы действительно хотите скопировать штрихкод?", "Штрихкод с таким номером не найден!",
                     "Вы действительно хотите скопировать логотип?", "Логотип с таким номером не найден!"}));
    // The failed copy does not create the missing row.
    EXPECT_EQ(Table("SELECT count(*) FROM TBL_BAR WHERE NUM = 0"), "0");
}

TEST_F(FormatWindows, LeavingAChangedRowAsksFirst) {
    const QString question = QStringLiteral("Штрихкод были изменен!\n\rСохранить изменения перед выходом?");
    const struct {
        Answer answer;
        bool closes;
        const char *stored;
    } cases[] = {
        {Answer::Cancel, false, "Пустой № 2"}, {Answer::No, true, "Пустой № 2"}, {Answer::Yes, true, "Мой"}};
    for (const auto &c : cases) {
        script.Clear();
        SceneOf<TBarForm>([&](TBarForm &form) {
            EXPECT_TRUE(Type(*form.grBar, 1, TBarForm::colTITLE, "Мой"));
            script.Reply(c.answer);
            form.btnClose->click();
            EXPECT_EQ(form.isVisible(), !c.closes);
            // After Cancel, the edit is dropped so that a second Close can leave without asking
            // again; the single box checked below confirms this.
            if (form.isVisible()) {
                form.qryBar.Cancel();
                form.btnClose->click();
            }
        });
        EXPECT_EQ(ShowBarForm(2), 2);
        EXPECT_EQ(BoxTexts(), QStringList{question});
        EXPECT_EQ(Table("SELECT TITLE FROM TBL_BAR WHERE NUM = 2"), c.stored);
    }
    // Yes with a row that cannot be saved: the refusal, and the window stays.
    script.Clear();
    // An empty title makes Yes fail on save, so the question is followed by the save refusal and
    // the window stays open.
    SceneOf<TBarForm>([&](TBarForm &form) {
        EXPECT_TRUE(Type(*form.grBar, 1, TBarForm::colTITLE, ""));
        script.Reply(Answer::Yes).Reply(Answer::Ok);
        form.btnClose->click();
        EXPECT_TRUE(form.isVisible());
        form.qryBar.Cancel();
    });
    ShowBarForm(2);
    EXPECT_EQ(BoxTexts(),
              (QStringList{question, "Невозможно сохранить Штрихкод:\n\r- не указано Описание;"}));
}

// --- Logo editor --------------------------------------------------------------------------------------

std::string WhiteLogo(int width = 128, int height = 64) {
    // Every byte of the rows is 0xFF; the total is MonoBmpRowBytes(width) times height.
    return *scalefiles::MonoBmpFromRows(
        width, height, std::string(scalefiles::MonoBmpRowBytes(width) * size_t(height), '\xFF'));
}

class LogoWindows : public FormatWindows {
protected:
    // Each call writes to a new numbered file, logo1.bmp, logo2.bmp and so on, and returns its
    // path for the scripted file dialog.
    QString File(const std::string &bytes) {
        const QString path = Path(QStringLiteral("logo%1.bmp").arg(++files_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return path;
    }
    int files_ = 0;
};

TEST_F(LogoWindows, OnlyALogoPictureIsLoadedAndItIsStoredInThePlainForm) {
    const QString help = QStringLiteral("\r\nЗагружаются только черно-белые (без оттенков серого)"
                                        "\r\nизображения формата BMP размером 128х64 точки (16х8 мм)."
                                        "\r\nТакое изображение можно создать, используя, например,"
                                        "\r\nграфический редактор Paint фирмы Microsoft.");
    std::string topDown = WhiteLogo(); // the same white picture, rows top row first
    // Offsets 22..25 hold the BMP height as a little-endian int32; C0 FF FF FF is -64, and a
    // negative height means the rows run top to bottom.
    topDown[22] = char(0xC0), topDown[23] = topDown[24] = topDown[25] = char(0xFF);
    std::string colours = WhiteLogo(); // a whole 24-bit picture of the right size
    // Offset 28 is the bits-per-pixel field of the BMP info header.
    colours[28] = 24;
    // 62 header and palette bytes, then 128 * 3 = 384 bytes per row (already a multiple of 4)
    // times 64 rows; resize pads with 0xFF.
    colours.resize(62 + 128 * 3 * 64, '\xFF');
    // A damaged or foreign file says so, not that its colours are wrong.
    const QString cut = QStringLiteral("Файл BMP логотипа обрывается в изображении");
    const QString foreign = QStringLiteral("Логотип не является файлом BMP");
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x80\0\0\0\x40\x01\0", 26);
    const struct {
        std::string bytes;
        QString message; // empty: taken
    } cases[] = {
        {colours, "Неверный цветовой формат Логотипа!" + help},
        {WhiteLogo(128, 65), "Неверный размер Логотипа!" + help},
        {WhiteLogo().substr(0, 600), cut + help}, // cut inside the dots
        {WhiteLogo().substr(0, 54), cut + help},  // the headers alone
        {colours.substr(0, 54), cut + help},      // the headers of a colour picture alone
        {png, foreign + help},
        {"GIF89a", foreign + help},
        {topDown, QString()},
    };
    TLogoForm form;
    ASSERT_TRUE(form.OpenAt(2).ok());
    // A refused file leaves the dataset in Browse, while an accepted one puts it into Edit; the
    // last case is accepted, so the form has a picture to save.
    for (const auto &c : cases) {
        script.Clear();
        script.Reply(File(c.bytes));
        if (!c.message.isEmpty())
            script.Reply(Answer::Ok);
        form.btnLoad->click();
        EXPECT_EQ(BoxTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(form.qryLogo.State(),
                  c.message.isEmpty() ? db::DataSetState::Edit : db::DataSetState::Browse);
    }
    EXPECT_FALSE(form.imgLogo->pixmap().isNull());
    form.ControlFrame->btnSave->click();
    db::Statement st(data->BaseConnect, "SELECT LOGO FROM TBL_LOGO WHERE NUM = 2");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.Column(0).AsBytes(), WhiteLogo()); // the plain form, bottom row first

    // A file that cannot be read says why; Cancel in the file dialog does nothing.
    script.Clear();
    // The replies serve in order: the missing path, Ok for its box, then an empty string standing
    // for Cancel on the second click.
    script.Reply(Path(QStringLiteral("missing.bmp"))).Reply(Answer::Ok).Reply(QString());
    form.btnLoad->click();
    form.btnLoad->click();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "Файл не найден: \"" + Path(QStringLiteral("missing.bmp")) + "\"");
}

TEST_F(LogoWindows, AMarkRowLoadsAPictureOfItsOwnSize) {
    std::string colours = WhiteLogo(72, 80);
    colours[28] = 24;
    // 72 * 3 = 216 bytes per row is a multiple of 4, so each row needs no padding.
    colours.resize(62 + 72 * 3 * 80, '\xFF');
    TLogoForm form;
    // Row -1 is a mark row, which takes a picture of its own size but still refuses colours.
    ASSERT_TRUE(form.OpenAt(-1).ok());
    script.Reply(File(colours)).Reply(Answer::Ok);
    form.btnLoad->click();
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].startsWith("Неверный цветовой формат Логотипа!"));
    script.Clear();
    script.Reply(File(WhiteLogo(72, 80)));
    form.btnLoad->click();
    EXPECT_TRUE(BoxTexts().isEmpty());
    form.ControlFrame->btnSave->click();
    EXPECT_TRUE(BoxTexts().isEmpty());
    db::Statement st(data->BaseConnect, "SELECT LOGO FROM TBL_LOGO WHERE NUM = -1");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(st.Column(0).AsBytes(), WhiteLogo(72, 80));
    // A logo row still takes 128 x 64 only.
    ASSERT_TRUE(form.OpenAt(1).ok());
    script.Clear();
    script.Reply(File(WhiteLogo(72, 80))).Reply(Answer::Ok);
    form.btnLoad->click();
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].startsWith("Неверный размер Логотипа!"));
}

TEST_F(LogoWindows, LogoRowsAreCheckedBeforeSaving) {
    // Logo 1 gets the title that the second case types, which makes it a duplicate.
    Exec("UPDATE TBL_LOGO SET TITLE = 'Акция' WHERE NUM = 1");
    const struct {
        int mode, row;
        const char *title, *num;
        std::string picture; // stored behind the window's back; empty: none
        const char *message;
    } cases[] = {
        {1000, 2, "", "0", "",
         "Невозможно сохранить Логотип:\n\r- не указано Описание;\n\r- не указан Номер;"},
        {3000, 3, "Акция", nullptr, "", "Логотип с таким наименованием уже существуют!"},
        {1000, 3, "Новый", "1", "", "Логотип с таким номером уже существуют!"},
        {3000, 3, "Новый", nullptr, WhiteLogo(128, 32), "Неверный размер Логотипа!"},
        {3000, 3, "Новый", nullptr, WhiteLogo().substr(0, 100), "Файл BMP логотипа обрывается в изображении"},
        {1000, 0, "Знак", nullptr, WhiteLogo(72, 80), nullptr}, // the mark rows are no logos
    };
    for (const auto &c : cases) {
        WorkMode = c.mode;
        script.Clear();
        TLogoForm form;
        ASSERT_TRUE(form.OpenAt(0).ok());
        // The picture goes straight into the dataset, not through Load, so only the check on save
        // can catch it.
        if (!c.picture.empty()) {
            ASSERT_TRUE(form.qryLogo.MoveTo(c.row).ok());
            ASSERT_TRUE(form.qryLogo.Edit().ok());
            ASSERT_TRUE(form.qryLogo.Set("LOGO", db::Value::Blob(c.picture)).ok());
        }
        EXPECT_TRUE(Type(*form.grLogo, c.row, TLogoForm::colTITLE, QString::fromUtf8(c.title)));
        if (c.num) {
            EXPECT_TRUE(Type(*form.grLogo, c.row, TLogoForm::colNUM, QString::fromUtf8(c.num)));
        }
        // Ok is queued only when a refusal box is expected.
        if (c.message)
            script.Reply(Answer::Ok);
        form.ControlFrame->btnSave->click();
        const QStringList boxes = BoxTexts();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8(c.message))) << boxes[0].toStdString();
            // Drops the refused row so the next case starts from stored data.
            form.qryLogo.Cancel();
        } else {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(form.qryLogo.State(), db::DataSetState::Browse);
        }
    }
}

TEST_F(LogoWindows, ClearingALogoEmptiesItsPicture) {
    // Logo 2 gets a title and a non-empty picture so that clearing has both to reset.
    Exec("UPDATE TBL_LOGO SET TITLE = 'Свежее', LOGO = X'424D' WHERE NUM = 2");
    TLogoForm form;
    ASSERT_TRUE(form.OpenAt(2).ok());
    script.Reply(Answer::Yes);
    form.btnClear->click();
    // The title returns to its default and the picture becomes NULL, which Table prints as "null".
    EXPECT_EQ(Table("SELECT TITLE, LOGO FROM TBL_LOGO WHERE NUM = 2"), "Пустой № 2|null");
    EXPECT_FALSE(form.btnStandard->isVisibleTo(&form));
    EXPECT_TRUE(form.imgLogo->pixmap().isNull());
}

TEST_F(LogoWindows, AStandardLogoIsCopiedWithItsPicture) {
    // The picture's hex and its title are read together; the copy must bring both to logo 1.
    const std::string picture = Table("SELECT hex(LOGO), TITLE FROM TBL_LOGO WHERE NUM = 3", true);
    SceneOf<TStdLogoForm>([&](TStdLogoForm &picker) {
        EXPECT_EQ(picker.windowTitle(), "Стандартные логотипы");
        EXPECT_EQ(picker.grStd->FooterText(1), "4");
        // Source row 2 holds logo 3, the one the copy is compared with.
        picker.grStd->SetCurrentSourceRow(2);
        EXPECT_FALSE(picker.imgLogo->pixmap().isNull());
        script.Reply(Answer::Yes);
        picker.btnApply->click();
    });
    EXPECT_TRUE(PickStandardLogo(1, QStringLiteral("Пустой № 1")));
    EXPECT_EQ(Table("SELECT hex(LOGO), TITLE FROM TBL_LOGO WHERE NUM = 1"), picture);
    // "Выход" copies nothing.
    SceneOf<TStdLogoForm>([&](TStdLogoForm &picker) { picker.btnExit->click(); });
    // Closing with Exit returns false, and logo 2's picture stays NULL.
    EXPECT_FALSE(PickStandardLogo(2, QString()));
    EXPECT_EQ(Table("SELECT LOGO FROM TBL_LOGO WHERE NUM = 2"), "null");
}

} // namespace
