// The product catalogue and the product card, headless on the program's own databases, driven through
// their handlers with the scripted dialog service. Modal windows run as "scenes": each window the
// program opens modally takes the next scene, which acts on it and returns its result.
#include "support/windowtest.h"

#include "base/unitUtils.h"
#include "core/unitDataServices.h"
#include "plu/unitPluCard.h"
#include "plu/unitPluList.h"
#include "preview/unitPreviewHost.h"
#include "products/frmPLUCardForm.h"
#include "products/frmPLUForm.h"
#include "products/unitProductWindows.h"
#include "sharededitors/frmStringForm.h"
#include "startup/frmMainForm.h"
#include "startup/unitWindows.h"
#include "support/tabwalk.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>

#include <deque>

using dialogs::Answer;

namespace {

const QString kLeave = QStringLiteral("Товар был изменен!\n\rСохранить?");
// The locales of the program's languages.
const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// A number written with a decimal comma, as the desktop writes it: its own decimal separator in place
// of the comma (the tests run on a Russian and on an English desktop, in both languages).
QString OnDesktop(const char *text) {
    return QString::fromUtf8(text).replace(QLatin1Char(','), QLocale::system().decimalPoint());
}

class ProductWindows : public WindowTest {
protected:
    // A card scene: the card shows its product (its timer, when it runs one), then `act` works on it; the
    // card is left by "Вернуться" unless `act` closed it.
    void CardScene(std::function<void(TPLUCardForm &)> act) {
        scenes.push_back([act = std::move(act)](QDialog &d) {
            auto &card = dynamic_cast<TPLUCardForm &>(d);
            if (card.Timer->isActive())
                card.TimerTimer();
            if (card.isVisible())
                act(card);
            if (card.isVisible())
                card.btnBack->click();
            return card.result();
        });
    }

    // A product whose every column holds something other than its default.
    void AddFull(int num, int64_t price) {
        core::PluValues v = plu::StandardProduct();
        v.pluNum = num;
        v.pluStat = 1;
        v.labelFmt = 1;
        v.barFmt = 1;
        v.barPr = 22;
        v.pluPrice = price;
        v.packWeig = 150;
        v.mainGroup = 7;
        v.datSale = db::DateTime{2024, 5, 6, 7, 8, 9};
        v.sertCode = "АБ12";
        v.uptimeDay = 3;
        v.uptimeHour = 4;
        v.uptimeMin = 5;
        v.uptime =
            core::FormatShelfLife(3, 4, 5, data->Msg("IDS_44").toStdString(),
                                  data->Msg("IDS_45").toStdString(), data->Msg("IDS_46").toStdString());
        v.codeNum = 900 + num;
        v.oneCCode = "1C-" + std::to_string(num);
        v.pluNameWatch = "Сыр " + std::to_string(num);
        v.pluNameScale = *scalefiles::MakeScaleTextLine(v.pluNameWatch, 1);
        v.pluContWatch = "Молоко";
        v.pluContScale = *scalefiles::MakeScaleTextLine(v.pluContWatch, 1);
        v.advertWatch = "Скидка";
        v.advertScale = *scalefiles::MakeScaleTextLine(v.advertWatch, 1);
        int64_t id = 0;
        ASSERT_TRUE(plu::AddPlu(data->BaseConnect, v, id).ok());
    }
    int64_t Add(int num, const std::string &name, int64_t price = 0, int64_t code = 0) {
        core::PluValues v = plu::StandardProduct();
        v.pluNum = num;
        v.pluNameWatch = name;
        v.pluNameScale = *scalefiles::MakeScaleTextLine(name, 1);
        v.pluPrice = price;
        v.codeNum = code;
        v.barFmt = 1;
        int64_t id = 0;
        EXPECT_TRUE(plu::AddPlu(data->BaseConnect, v, id).ok());
        return id;
    }
    static QStringList Column(TPLUForm &form, int column) {
        QStringList out;
        for (int r = 0; r < form.grPLU->RowCount(); ++r)
            out << form.grPLU->Value(r, column).toString();
        return out;
    }
    // Selects grid rows, and leaves the focus on `focus` without selecting it (-1: no focus).
    static void Select(TPLUForm &form, const QList<int> &rows, int focus) {
        QTableView &table = form.grPLU->Table();
        table.selectionModel()->clear();
        if (focus >= 0)
            table.selectionModel()->setCurrentIndex(table.model()->index(focus, 1),
                                                    QItemSelectionModel::NoUpdate);
        form.grPLU->SelectSourceRows(rows);
    }
};

TEST_F(ProductWindows, ColumnsAndFilterListByWorkingMode) {
    const struct {
        int mode, listed;
        bool extraColumns;
    } cases[] = {{3000, 15, true}, {2000, 9, false}, {1000, 15, true}};
    for (const auto &c : cases) {
        WorkMode = c.mode;
        TPLUForm form;
        EXPECT_EQ(form.windowTitle(), "База товаров");
        EXPECT_EQ(form.cbFilterColumn->count(), c.listed) << c.mode;
        EXPECT_EQ(form.cbFilterColumn->itemText(0), "№ PLU");
        EXPECT_EQ(form.cbFilterColumn->itemText(8), "Код органа сертификации");
        EXPECT_EQ(form.gbFilter->FilterColumn(), TSimplePLUForm::colPLU_NUM);
        EXPECT_FALSE(form.grPLU->IsColumnVisible(TSimplePLUForm::colPLU_ID));
        EXPECT_EQ(form.grPLU->CustomizableColumns().size(), c.listed);
        for (int col : {TSimplePLUForm::colPACK_WEIG, TSimplePLUForm::col1C_CODE}) {
            EXPECT_EQ(form.grPLU->IsColumnVisible(col), c.extraColumns) << c.mode;
            EXPECT_EQ(form.grPLU->IsColumnCustomizable(col), c.extraColumns) << c.mode;
        }
        EXPECT_EQ(form.grPLU->ColumnCaption(TSimplePLUForm::colPLU_PRICE), "Цена за ед.");
    }
}

TEST_F(ProductWindows, FilterBarKeepsOneCriterionPerColumnAndTheFooterCounts) {
    for (int num : {12, 120, 129, 1200, 3, 21})
        Add(num, num % 2 ? "Молоко " + std::to_string(num) : "Сыр " + std::to_string(num), 0, num + 500);
    TPLUForm form;
    EXPECT_EQ(form.grPLU->FooterText(TSimplePLUForm::colPLU_NUM), "6");
    form.teFilterParam->setText("12");
    EXPECT_EQ(Column(form, TSimplePLUForm::colPLU_NUM), (QStringList{"12", "120", "129", "1200"}));
    EXPECT_EQ(form.qryPLU.RecordCount(), 4); // the data set itself holds only the rows shown
    EXPECT_EQ(form.grPLU->FooterText(TSimplePLUForm::colPLU_NUM), "4");
    form.btnClearAllFilter->click();

    // Name, then product code: both hold; back on the name its text shows again.
    form.cbFilterColumn->setCurrentIndex(2);
    EXPECT_EQ(form.gbFilter->FilterColumn(), TSimplePLUForm::colPLU_NAME);
    form.teFilterParam->setText("сыр");
    form.cbFilterColumn->setCurrentIndex(1);
    EXPECT_EQ(form.teFilterParam->text(), "");
    form.teFilterParam->setText("62"); // codes are the numbers + 500
    EXPECT_EQ(Column(form, TSimplePLUForm::colPLU_NUM), (QStringList{"120"}));
    form.cbFilterColumn->setCurrentIndex(2);
    EXPECT_EQ(form.teFilterParam->text(), "сыр");
    form.btnClearFilter->click(); // the name's criterion only
    EXPECT_EQ(Column(form, TSimplePLUForm::colPLU_NUM), (QStringList{"120", "129"}));
    form.btnClearAllFilter->click();
    EXPECT_EQ(form.grPLU->RowCount(), 6);

    // A column the operator hid shows again when it is filtered.
    form.grPLU->SetColumnVisible(TSimplePLUForm::colPLU_CONT, false);
    form.cbFilterColumn->setCurrentIndex(3);
    form.teFilterParam->setText("x");
    EXPECT_TRUE(form.grPLU->IsColumnVisible(TSimplePLUForm::colPLU_CONT));
    EXPECT_EQ(form.grPLU->RowCount(), 0);
    EXPECT_EQ(form.grPLU->FooterText(TSimplePLUForm::colPLU_NUM), "0");
}

// Prices show with the desktop's decimal separator in either language.
TEST_F(ProductWindows, PricesShowWithTheirDecimalsAndNoGroupSeparator) {
    Add(1, "a", 12345);
    Add(2, "b", 1599999);
    const struct {
        QLocale language;
        int decimals;
        const char *shown[2];
    } cases[] = {{kRussian, 2, {"123,45", "15999,99"}},
                 {kRussian, 0, {"12345", "1599999"}},
                 {kRussian, 3, {"12,345", "1599,999"}},
                 {kEnglish, 2, {"123,45", "15999,99"}},
                 {kEnglish, 1, {"1234,5", "159999,9"}}};
    for (const auto &c : cases) {
        QLocale::setDefault(c.language);
        SystemSettings.PRICEdecimal = c.decimals;
        TPLUForm form;
        EXPECT_EQ(Column(form, TSimplePLUForm::colPLU_PRICE),
                  (QStringList{OnDesktop(c.shown[0]), OnDesktop(c.shown[1])}))
            << c.language.name().toStdString() << " on " << QLocale::system().name().toStdString();
    }
}

TEST_F(ProductWindows, AStoredSellByDateOfNothingShowsEmpty) {
    const int64_t id = Add(1, "a");
    Add(2, "b");
    Add(3, "c");
    Sql("BASES/Taleko.mdb", "UPDATE TBL_PLU SET DAT_SALE = 0 WHERE PLU_NUM = 1;"
                            "UPDATE TBL_PLU SET DAT_SALE = '0' WHERE PLU_NUM = 2;"
                            "UPDATE TBL_PLU SET DAT_SALE = '2024-03-05 06:07:08' WHERE PLU_NUM = 3");
    TPLUForm form;
    EXPECT_EQ(Column(form, TSimplePLUForm::colDAT_SALE), (QStringList{"", "", "05.03.2024 06:07:08"}));
    // The card shows it empty too, and saving keeps it "no date".
    CardScene([&](TPLUCardForm &card) {
        EXPECT_EQ(card.deSale->text().trimmed(), "");
        card.ceGroup->setText("4");
        card.btnSaveClick();
    });
    Select(form, {0}, 0);
    form.btnEditClick();
    EXPECT_EQ(Rows("SELECT MAIN_GROUP, DAT_SALE IS NULL OR DAT_SALE = 0 FROM TBL_PLU WHERE PLU_ID = " +
                   std::to_string(id)),
              "4,1");
}

// Every field the list and the card show and read back, in both languages (with the desktop's decimal
// separator, on a Russian and on an English desktop), with every number of price decimals: a product
// loaded, one other field changed and saved (by "Сохранить", by Yes on leaving it, by Yes on closing the
// card) keeps every other column, the price included, as it was.
TEST_F(ProductWindows, RoundTripKeepsEveryOtherColumnInBothLocales) {
    const QChar point = QLocale::system().decimalPoint().front();
    const QLocale languages[] = {kRussian, kEnglish};
    // 0.01, 999.99, 1234.50 and 15999.99 with two decimals; the same stored numbers with the others.
    const int64_t prices[] = {1, 99999, 123450, 1599999};
    const std::string others =
        "SELECT PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, PLU_PRICE, PACK_WEIG, DAT_SALE, SERT_CODE, "
        "UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, UPTIME, CODE_NUM, \"1C_CODE\", PLU_NAME_WATCH, "
        "hex(PLU_NAME_SCALE), PLU_CONT_WATCH, hex(PLU_CONT_SCALE), ADVERT_WATCH, hex(ADVERT_SCALE) "
        "FROM TBL_PLU ORDER BY PLU_NUM";
    for (const QLocale &language : languages) {
        QLocale::setDefault(language);
        for (int decimals = 0; decimals <= 3; ++decimals) {
            const std::string where = language.name().toStdString() + " on " +
                                      QLocale::system().name().toStdString() + ", " +
                                      std::to_string(decimals);
            SystemSettings.PRICEdecimal = decimals;
            Sql("BASES/Taleko.mdb", "DELETE FROM TBL_PLU");
            int num = 10;
            for (int64_t price : prices)
                AddFull(num++, price);
            const std::string before = Rows(others);
            // The price as written by hand: whole units, the desktop's point, `decimals` digits.
            auto shown = [&](int64_t units) {
                const int64_t ten = PowerOfTen(decimals);
                return decimals == 0 ? QString::number(units)
                                     : QString::number(units / ten) + point +
                                           QString::number(units % ten).rightJustified(decimals, '0');
            };
            TPLUForm form;
            QStringList expected;
            for (int64_t price : prices)
                expected << shown(price);
            EXPECT_EQ(Column(form, TSimplePLUForm::colPLU_PRICE), expected) << where;

            script.Reply(Answer::Yes).Reply(Answer::Yes); // leaving the second product, closing the card
            CardScene([&](TPLUCardForm &card) {
                for (size_t i = 0; i < std::size(prices); ++i) {
                    EXPECT_EQ(card.cePrice->text(), shown(prices[i])) << where;
                    card.ceGroup->setText(QString::number(100 + i));
                    if (i == 0 || i == 2) {
                        card.btnSaveClick();
                        card.btnNextProdClick();
                    } else if (i == 1) {
                        card.btnNextProdClick();
                    } else {
                        card.btnBack->click();
                    }
                }
            });
            Select(form, {0}, 0);
            form.btnEditClick();
            EXPECT_EQ(BoxTexts(), (QStringList{kLeave, kLeave})) << where;
            script.Clear();
            EXPECT_EQ(Rows(others), before) << where;
            EXPECT_EQ(Rows("SELECT MAIN_GROUP FROM TBL_PLU ORDER BY PLU_NUM"), "100,101,102,103") << where;
        }
    }
}

// A price with a group separator, too many decimals or two separators is refused in either language,
// with the bound written as the desktop writes it.
TEST_F(ProductWindows, APriceThatDoesNotReadIsRefusedNeverStoredAsNothing) {
    const int64_t id = Add(1, "a", 4711);
    TPLUForm form;
    const struct {
        QLocale locale;
        QString typed;
    } cases[] = {{kRussian, QStringLiteral("1\u00a0234,50")},
                 {kRussian, "1 234,50"},
                 {kRussian, "12,345"},
                 {kEnglish, "1,234.50"},
                 {kEnglish, "12.345"},
                 {kRussian, "1,2,3"},
                 {kEnglish, "1.2.3"}};
    const QString bound = OnDesktop("159999,99");
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        script.Clear();
        script.Reply(Answer::Ok);
        CardScene([&](TPLUCardForm &card) {
            card.cePrice->setText(c.typed);
            card.btnSaveClick();
            card.Modified = false;
        });
        Select(form, {0}, 0);
        form.btnEditClick();
        EXPECT_EQ(BoxTexts(),
                  QStringList{"Невозможно сохранить товар:\n\r- значение Цены за кг. вышло из допустимого "
                              "диапазона от 0 до " +
                              bound})
            << c.typed.toStdString();
        EXPECT_EQ(Rows("SELECT PLU_PRICE FROM TBL_PLU WHERE PLU_ID = " + std::to_string(id)), "4711");
    }
}

TEST_F(ProductWindows, SortGoesToTheCardWhoseNextFollowsIt) {
    Add(9, "Банан");
    Add(10, "Яблоко");
    Add(100, "Апельсин");
    Add(11, "Яблоко");
    TPLUForm form;
    form.grPLU->ClickHeader(TSimplePLUForm::colPLU_NUM, Qt::NoModifier);
    form.grPLU->ClickHeader(TSimplePLUForm::colPLU_NUM, Qt::NoModifier);
    EXPECT_EQ(Column(form, TSimplePLUForm::colPLU_NUM), (QStringList{"100", "11", "10", "9"})); // as numbers
    form.grPLU->ClickHeader(TSimplePLUForm::colPLU_NAME, Qt::NoModifier);
    form.grPLU->ClickHeader(TSimplePLUForm::colPLU_NAME, Qt::NoModifier);
    form.grPLU->ClickHeader(TSimplePLUForm::colPLU_NUM, Qt::ShiftModifier);
    EXPECT_EQ(form.grPLU->SortText(), "PLU_NAME_WATCH DESC,PLU_NUM");
    EXPECT_EQ(Column(form, TSimplePLUForm::colPLU_NUM), (QStringList{"10", "11", "9", "100"}));
    form.teFilterParam->setText("1"); // the card keeps to the rows the filter leaves

    QStringList walked;
    bool prevOff = false, nextOff = false;
    CardScene([&](TPLUCardForm &card) {
        EXPECT_EQ(card.DataSet(), &form.qryPLU); // one row set for list and card
        EXPECT_EQ(card.DataSet()->SortText(), "PLU_NAME_WATCH DESC,PLU_NUM");
        prevOff = !card.btnPrevProd->isEnabled();
        walked << card.tePLU->text();
        while (card.btnNextProd->isEnabled()) {
            card.btnNextProd->click();
            walked << card.tePLU->text();
        }
        nextOff = !card.btnNextProd->isEnabled();
    });
    Select(form, {0}, 0);
    form.btnEditClick();
    EXPECT_EQ(walked, (QStringList{"10", "11", "100"}));
    EXPECT_TRUE(prevOff && nextOff);
    EXPECT_TRUE(script.Boxes().empty());
    // Back in the list: the grid's filter and order, and the product the card ended on.
    EXPECT_EQ(Column(form, TSimplePLUForm::colPLU_NUM), (QStringList{"10", "11", "100"}));
    EXPECT_EQ(form.qryPLU.Get("PLU_NUM").AsInt64(), 100);
    EXPECT_EQ(form.grPLU->CurrentSourceRow(), 2);
}

TEST_F(ProductWindows, EmptyCatalogue) {
    TPLUForm form;
    script.Reply(Answer::Ok).Reply(Answer::Ok);
    form.btnEditClick();
    form.btnDeleteClick();
    EXPECT_EQ(BoxTexts(), (QStringList{"База товаров пуста!", "База товаров пуста!"}));

    // Add: the next number, the default label's formats; leaving at once asks, since a new card counts
    // as changed.
    core::DefaultLabel label;
    ASSERT_TRUE(core::GetDefaultLabel(data->BaseConnect, 3000, label).ok());
    script.Clear();
    script.Reply(Answer::Cancel).Reply(Answer::No);
    CardScene([&](TPLUCardForm &card) {
        EXPECT_EQ(card.windowTitle(), "Редактор товара");
        EXPECT_EQ(card.CardMode, plu::pcmAdd);
        EXPECT_EQ(card.tePLU->text(), "1");
        EXPECT_EQ(card.lcbLabel->currentData(Qt::UserRole).toInt(), label.labelNum);
        EXPECT_EQ(card.lcbBar->currentData(Qt::UserRole).toInt(), label.barNum);
        EXPECT_FALSE(card.btnNextProd->isEnabled());
        EXPECT_TRUE(card.Modified);
        card.btnBack->click(); // Cancel: stays
        EXPECT_TRUE(card.isVisible());
        card.btnBack->click(); // No: closes
        EXPECT_FALSE(card.isVisible());
    });
    form.btnAddClick();
    EXPECT_EQ(BoxTexts(), (QStringList{kLeave, kLeave}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TBL_PLU"), "0");
}

TEST_F(ProductWindows, SelectionIsTheSelectedRowsAndTheFocusedOneOnlyWithoutThem) {
    const int64_t a = Add(1, "a"), b = Add(2, "b"), c = Add(3, "c");
    TPLUForm form;
    Select(form, {0, 2}, 1);
    EXPECT_EQ(form.GetSelectedPluIds(), (std::vector<int64_t>{a, c}));
    Select(form, {}, 1);
    EXPECT_EQ(form.GetSelectedPluIds(), (std::vector<int64_t>{b}));
    Select(form, {}, -1);
    form.grPLU->Table().setCurrentIndex({});
    script.Reply(Answer::Ok);
    form.btnEditClick();
    EXPECT_EQ(BoxTexts(), (QStringList{"Необходимо выбрать одну или несколько записей!"}));

    // A group delete takes the two selected products, not the focused one.
    script.Clear();
    script.Reply(Answer::Yes);
    Select(form, {0, 2}, 1);
    form.btnDeleteClick();
    EXPECT_EQ(BoxTexts(), (QStringList{"Вы уверены что хотите удалить выбранную группу товаров?"}));
    EXPECT_EQ(Rows("SELECT PLU_NUM FROM TBL_PLU"), "2");
    EXPECT_FALSE(form.pbDelete->isVisible());
    EXPECT_TRUE(form.panForm->isEnabled());
    EXPECT_EQ(form.grPLU->RowCount(), 1);

    // One product: its own question; No deletes nothing.
    script.Clear();
    script.Reply(Answer::No);
    form.btnDeleteClick();
    EXPECT_EQ(BoxTexts(), (QStringList{"Вы действительно хотите удалить этот товар?"}));
    EXPECT_EQ(Rows("SELECT PLU_NUM FROM TBL_PLU"), "2");
}

TEST_F(ProductWindows, AddThenEditAndLeaveAProduct) {
    Add(5, "Хлеб", 1000);
    Add(7, "Соль", 500);
    TPLUForm form;
    // A new product: its name from the text editor, then saved; the card goes on editing it.
    CardScene([&](TPLUCardForm &card) {
        EXPECT_EQ(card.tePLU->text(), "8"); // PLUinsert 1: after the largest
        scenes.push_front([](QDialog &d) {
            auto &editor = dynamic_cast<TStringForm &>(d);
            editor.SetCurrentText("Сахар");
            editor.btnOk->click();
            return editor.result();
        });
        card.btnMessage1->click();
        EXPECT_EQ(card.teName->text(), "Сахар");
        card.cePrice->setText("12.34");
        card.btnSaveClick();
        EXPECT_EQ(card.CardMode, plu::pcmEdit);
        EXPECT_FALSE(card.Modified);
        EXPECT_EQ(card.DataSet()->Get("PLU_NUM").AsInt64(), 8);
        EXPECT_EQ(card.PluIdArray.front(), card.DataSet()->Get("PLU_ID").AsInt64());
        EXPECT_TRUE(card.btnPrevProd->isEnabled());
        EXPECT_FALSE(card.btnNextProd->isEnabled());
    });
    form.btnAddClick();
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(
        Rows("SELECT PLU_NUM, PLU_PRICE, PLU_NAME_WATCH, hex(PLU_NAME_SCALE), LABEL_FMT > 0 FROM TBL_PLU "
             "WHERE PLU_NUM = 8"),
        "8,1234,Сахар,0005D1E0F5E0F00D,1");
    EXPECT_EQ(form.qryPLU.Get("PLU_NUM").AsInt64(), 8); // the list stands on it

    // Moving on without a change asks nothing; a changed price asks, and No drops it; a changed
    // centring alone asks as well, and Yes stores it.
    script.Reply(Answer::No).Reply(Answer::Yes);
    CardScene([&](TPLUCardForm &card) {
        EXPECT_EQ(card.tePLU->text(), "5");
        card.btnNextProdClick();
        EXPECT_EQ(card.tePLU->text(), "7");
        card.cePrice->setText("99");
        card.btnNextProdClick();
        EXPECT_EQ(card.tePLU->text(), "8");
        card.btnPrevProdClick(); // unchanged
        card.chbCenter->setChecked(true);
        card.btnPrevProdClick();
        EXPECT_EQ(card.tePLU->text(), "5");
    });
    Select(form, {0}, 0);
    form.btnEditClick();
    EXPECT_EQ(BoxTexts(), (QStringList{kLeave, kLeave}));
    EXPECT_EQ(Rows("SELECT PLU_NUM, PLU_PRICE, PLU_STAT FROM TBL_PLU ORDER BY PLU_NUM"),
              "5,1000,0,7,500,1,8,1234,0");
}

// The card is crossed with Tab as it is read, row by row and left to right within a row, through to
// its buttons and back; the empty sell-by date of a new product holds the focus no longer than any
// other field. The group edit puts each row's box before the row's fields.
TEST_F(ProductWindows, TheCardIsCrossedWithTabInReadingOrder) {
    Add(5, "Хлеб");
    Add(7, "Соль");
    TPLUForm form;
    auto cross = [](TPLUCardForm &card, QStringList &order) {
        ASSERT_TRUE(testsupport::ActivateWindow(&card));
        for (bool forward : {true, false}) {
            const testsupport::TabWalk walk = testsupport::WalkTab(&card, forward, card.tePLU);
            EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join('\n').toStdString();
            EXPECT_TRUE(walk.passed.contains(card.btnBack));
            if (forward) {
                EXPECT_EQ(
                    testsupport::ReadingOrderFaults(walk.passed, card.gbProductCard).join('\n').toStdString(),
                    "");
                for (QWidget *w : walk.passed)
                    if (card.gbProductCard->isAncestorOf(w))
                        order << w->objectName();
            }
        }
    };
    QStringList added, group;
    CardScene([&](TPLUCardForm &card) {
        EXPECT_EQ(card.deSale->text().trimmed(), ""); // no sell-by date yet
        cross(card, added);
        card.Modified = false;
    });
    form.btnAddClick();
    EXPECT_EQ(added.mid(0, 6).join(' ').toStdString(),
              "tePLU chbCenter teName btnMessage1 teCont btnMessage2");
    EXPECT_TRUE(added.indexOf("deSale") + 1 == added.indexOf("btnSaleClear"))
        << added.join(' ').toStdString();

    CardScene([&](TPLUCardForm &card) {
        cross(card, group);
        card.Modified = false;
    });
    Select(form, {0, 1}, 0);
    form.btnEditClick();
    EXPECT_EQ(group.mid(0, 6).join(' ').toStdString(),
              "tePLU chbChbCenter chbCenter teName teCont meCodeNum");
}

TEST_F(ProductWindows, EveryRefusalOfTheCard) {
    Add(5, "a");
    Add(6, "b");
    TPLUForm form;
    CardScene([&](TPLUCardForm &card) {
        const struct {
            std::function<void()> change;
            QString message;
        } cases[] = {
            {[&] {
                 card.tePLU->clear();
                 card.meSert->setText("АБ1");
             },
             "Невозможно сохранить товар:\n\r- не указан Номер PLU;\n\r - значение Код сертификации должно "
             "состоять из 2 букв и 2 цифр;"},
            {[&] { card.tePLU->setText("6"); }, "Товар с таким Номером PLU уже существует!"},
            {[&] { card.cePrice->setText("160000"); },
             "Невозможно сохранить товар:\n\r- значение Цены за кг. вышло из допустимого диапазона от 0 до " +
                 OnDesktop("159999,99")},
            {[&] { card.ceGroup->setText("65536"); }, "Невозможно сохранить товар:\n\r- значение № основной "
                                                      "группы вышло из допустимого диапазона от 0 "
                                                      "до 65535;"},
            {[&] { card.lcbLabel->setCurrentIndex(-1); },
             "Невозможно сохранить товар:\n\r- не указан Формат этикетки;"},
        };
        for (const auto &c : cases) {
            card.ShowCurrentProduct(); // the stored product again
            c.change();
            script.Clear();
            script.Reply(Answer::Ok);
            card.btnSaveClick();
            EXPECT_EQ(BoxTexts(), QStringList{c.message});
            EXPECT_EQ(script.Boxes().front().boxKind, dialogs::BoxKind::Error);
        }
        // The editors' own checks on leaving a field: the message, and the text stays.
        card.ShowCurrentProduct();
        const struct {
            QLineEdit *editor;
            QString typed;
            std::function<void()> validate;
            QString message;
        } entries[] = {
            {card.mePr, "", [&] { card.mePrPropertiesValidate(); },
             "Неверный Префикс штрихкода.\n\rЗначение должно состоять из одной или двух цифр."},
            {card.meSert, "АБ1", [&] { card.meSertPropertiesValidate(); },
             "Неверный Код сертификации.\n\rНеобходимо ввести 2 буквы и 2 цифры."},
            {card.ceGroup, "70000", [&] { card.ceGroupPropertiesValidate(); },
             "Значение вышло из допустимого диапазона от 0 до 65535."},
            {card.cePrice, "160000", [&] { card.cePricePropertiesValidate(); },
             "Значение вышло из допустимого диапазона от 0 до " + OnDesktop("159999,99")},
            {card.cePrice, "1 234,50", [&] { card.cePricePropertiesValidate(); },
             "Значение вышло из допустимого диапазона от 0 до " + OnDesktop("159999,99")},
        };
        for (const auto &e : entries) {
            script.Clear();
            script.Reply(Answer::Ok);
            e.editor->setText(e.typed);
            e.editor->setModified(true);
            e.validate();
            EXPECT_EQ(BoxTexts(), QStringList{e.message});
            EXPECT_EQ(e.editor->text(), e.typed);
        }
        // The shelf-life boxes hold the bounds the save checks: a number typed beyond one stays whole
        // while typed, and ending the entry (Enter, or leaving the box) refuses it once and goes back.
        for (const auto &[spin, typed, bound, end] :
             std::vector<std::tuple<QSpinBox *, QString, QString, bool>>{
                 {card.sedUpTimeDay, "65536", "65535", true},
                 {card.sedUpTimeHour, "24", "23", true},
                 {card.sedUpTimeMin, "60", "59", false}}) {
            EXPECT_EQ(spin->maximum(), bound.toInt());
            script.Clear();
            script.Reply(Answer::Ok);
            spin->setValue(2);
            spin->selectAll();
            QTest::keyClicks(spin, typed);
            EXPECT_EQ(spin->text(), typed);
            if (end) {
                QTest::keyClick(spin, Qt::Key_Return);
            } else {
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(spin, &out);
            }
            EXPECT_EQ(BoxTexts(), QStringList{"Значение вышло из допустимого диапазона от 0 до " + bound});
            EXPECT_EQ(spin->value(), 2);
            EXPECT_EQ(spin->text(), "2");
            // The arrows stop at 0: a stored shelf life never turns empty.
            spin->setValue(0);
            spin->stepDown();
            EXPECT_EQ(spin->text(), "0");
        }
        // A lower-case certificate code is turned to capitals as typed; leaving it after such a letter
        // still checks it.
        script.Clear();
        script.Reply(Answer::Ok);
        card.meSert->clear();
        for (const QString &key : {QStringLiteral("а"), QStringLiteral("б")}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QApplication::sendEvent(card.meSert, &press);
        }
        EXPECT_EQ(card.meSert->text(), "АБ");
        QTest::keyClick(card.meSert, Qt::Key_Return);
        EXPECT_EQ(BoxTexts(),
                  QStringList{"Неверный Код сертификации.\n\rНеобходимо ввести 2 буквы и 2 цифры."});
        // The calendar of an empty sell-by date opens at today's month; a set date opens at its own.
        QCalendarWidget *calendar = card.deSale->calendarWidget();
        auto openCalendar = [&] { // a click on the editor's arrow
            QTest::mouseClick(card.deSale, Qt::LeftButton, {},
                              QPoint(card.deSale->width() - 4, card.deSale->height() / 2));
        };
        card.btnSaleClear->click();
        openCalendar();
        EXPECT_TRUE(calendar->isVisible());
        EXPECT_EQ(QDate(calendar->yearShown(), calendar->monthShown(), 1),
                  QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        calendar->window()->hide();
        card.deSale->setDateTime(QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6)));
        openCalendar();
        EXPECT_EQ(QDate(calendar->yearShown(), calendar->monthShown(), 1), QDate(2021, 2, 1));
        calendar->window()->hide();
        // A name the scale's code page cannot hold is refused in the text editor; leaving it changes
        // nothing.
        script.Clear();
        script.Reply(Answer::Ok);
        const std::string name = card.NameScale;
        scenes.push_front([](QDialog &d) {
            auto &editor = dynamic_cast<TStringForm &>(d);
            editor.SetCurrentText("Ωmega");
            editor.btnOk->click();
            EXPECT_TRUE(editor.isVisible());
            editor.btnExit->click();
            return editor.result();
        });
        card.btnMessage1->click();
        EXPECT_EQ(BoxTexts(), QStringList{"Текст содержит символ, которого нет в кодовой странице весов"});
        EXPECT_EQ(card.NameScale, name);
        EXPECT_EQ(card.teName->text(), "a");
        // The price editor takes what PRICEdecimal allows, with the desktop's separator.
        int pos = 0;
        QString three = QStringLiteral("1.234"), two = OnDesktop("1,23");
        EXPECT_EQ(card.cePrice->validator()->validate(three, pos), QValidator::Invalid);
        EXPECT_EQ(card.cePrice->validator()->validate(two, pos), QValidator::Acceptable);
        card.Modified = false;
    });
    Select(form, {0}, 0);
    form.btnEditClick();
    EXPECT_EQ(Rows("SELECT PLU_NUM, MAIN_GROUP, UPTIMEHOUR FROM TBL_PLU ORDER BY PLU_NUM"), "5,0,0,6,0,0");
}

// A shelf life typed and saved at once (the box not left): what is typed is saved; a number beyond its
// bound is refused before anything is written.
TEST_F(ProductWindows, ShelfLifeTypedCountsWithoutLeavingTheBox) {
    const int64_t id = Add(1, "a");
    TPLUForm form;
    script.Reply(Answer::Ok);
    CardScene([&](TPLUCardForm &card) {
        card.sedUpTimeHour->selectAll();
        QTest::keyClicks(card.sedUpTimeHour, "5");
        card.sedUpTimeDay->selectAll();
        QTest::keyClicks(card.sedUpTimeDay, "70000");
        card.btnSaveClick();
        EXPECT_EQ(BoxTexts(), QStringList{"Значение вышло из допустимого диапазона от 0 до 65535"});
        EXPECT_EQ(card.sedUpTimeDay->text(), "0");
        card.btnSaveClick();
    });
    Select(form, {0}, 0);
    form.btnEditClick();
    EXPECT_EQ(Rows("SELECT UPTIMEDAY, UPTIMEHOUR FROM TBL_PLU WHERE PLU_ID = " + std::to_string(id)), "0,5");
}

TEST_F(ProductWindows, GroupEditChangesTheTickedColumnsAndReportsIt) {
    const int64_t a = Add(1, "a", 100), b = Add(2, "b", 200);
    Add(3, "c", 300);
    for (int64_t id : {a, b})
        ASSERT_TRUE(
            data->BaseConnect
                .Exec(
                    "UPDATE TBL_PLU SET DAT_SALE = '2024-01-01 00:00:00', MAIN_GROUP = 4 WHERE PLU_ID = :id",
                    {{"id", id}})
                .ok());
    TPLUForm form;
    script.Reply(Answer::Yes)
        .Reply(Answer::Ok)  // Сохранить: confirmed, reported
        .Reply(Answer::Yes) // leaving with a change: save
        .Reply(Answer::Yes)
        .Reply(Answer::Ok);
    CardScene([&](TPLUCardForm &card) {
        EXPECT_EQ(card.CardMode, plu::pcmGroupEdit);
        EXPECT_TRUE(card.tePLU->isReadOnly());
        EXPECT_TRUE(card.meCodeNum->isReadOnly());
        for (QWidget *w :
             std::initializer_list<QWidget *>{card.btnDelete, card.btnMessage1, card.btnMessage2,
                                              card.btnMessage3, card.btnPrevProd, card.btnNextProd})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        int shown = 0;
        for (size_t box = 0; box < plu::kGroupBoxCount; ++box) {
            QCheckBox *c = card.GroupBoxOf(plu::GroupBox(box));
            shown += c->isVisible();
            EXPECT_FALSE(c->isChecked());
        }
        EXPECT_EQ(shown, 10);
        EXPECT_EQ(card.tePLU->text(), "");
        EXPECT_EQ(card.chbCenter->checkState(), Qt::PartiallyChecked);

        card.chbPrice->setChecked(true);
        card.cePrice->setText("10");
        card.btnSaveClick();
        EXPECT_EQ(card.CardMode, plu::pcmGroupEdit);
        EXPECT_FALSE(card.Modified);
        EXPECT_TRUE(card.isVisible());

        // A ticked sell-by date left empty clears it; Yes on leaving saves and closes.
        card.chbPrice->setChecked(false);
        card.chbSale->setChecked(true);
        card.ceGroup->setText("9"); // unticked: not written
        card.btnBack->click();
        EXPECT_FALSE(card.isVisible());
    });
    Select(form, {0, 1}, 0);
    form.btnEditClick();
    EXPECT_EQ(BoxTexts(), (QStringList{"Вы уверены что хотите обновить выбранную группу товаров?",
                                       "Выбранная группа товаров обновлена.", kLeave,
                                       "Вы уверены что хотите обновить выбранную группу товаров?",
                                       "Выбранная группа товаров обновлена."}));
    EXPECT_EQ(Rows("SELECT PLU_NUM, PLU_PRICE, MAIN_GROUP, DAT_SALE FROM TBL_PLU ORDER BY PLU_NUM"),
              "1,1000,4,null,2,1000,4,null,3,300,0,null");
}

TEST_F(ProductWindows, FailedGroupChangeWritesNothingAndSaysSo) {
    Add(1, "a", 100);
    Add(2, "b", 200);
    ASSERT_TRUE(data->BaseConnect
                    .Exec("CREATE TRIGGER refuse BEFORE UPDATE ON TBL_PLU WHEN OLD.PLU_NUM = 2 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .ok());
    TPLUForm form;
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    CardScene([&](TPLUCardForm &card) {
        card.chbPrice->setChecked(true);
        card.cePrice->setText("10");
        card.btnSaveClick();
        card.Modified = false;
    });
    Select(form, {0, 1}, 0);
    form.btnEditClick();
    ASSERT_EQ(BoxTexts().size(), 2);
    EXPECT_TRUE(BoxTexts()[1].startsWith(
        "Невозможно обновить выбранную группу товаров, ни один товар не изменен:\n\r"));
    EXPECT_EQ(Rows("SELECT PLU_PRICE FROM TBL_PLU ORDER BY PLU_NUM"), "100,200");
}

// A group update on the card and a group delete from the list show on the window's own bar: its caption,
// the end reached while the window is busy, then the bar emptied (never the busy look of 0..0), hidden,
// and the window free again.
TEST_F(ProductWindows, GroupWritesShowOnTheWindowsBar) {
    Add(1, "a", 100);
    Add(2, "b", 200);
    Add(3, "c", 300);
    struct Seen {
        QStringList captions; // the bar's text while the window was busy
        int busyEnds = 0;     // the bar at its end while the window was busy
    };
    auto watch = [](QProgressBar *bar, TSimpleForm *form, Seen &seen) {
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [bar, form, &seen](int value) {
            if (form->panForm->isEnabled() || bar->isHidden())
                return;
            seen.captions << bar->format();
            seen.busyEnds += value > 0 && value == bar->maximum();
        });
    };
    auto stopped = [](QProgressBar *bar) {
        return bar->isHidden() && bar->minimum() == 0 && bar->maximum() == 1 && bar->value() == 0 &&
               bar->format().isEmpty();
    };
    TPLUForm form;
    Seen update, removal;
    script.Reply(Answer::Yes).Reply(Answer::Ok);
    CardScene([&](TPLUCardForm &card) {
        watch(card.pbUpdate, &card, update);
        card.chbPrice->setChecked(true);
        card.cePrice->setText("10");
        card.btnSaveClick();
        EXPECT_TRUE(stopped(card.pbUpdate));
        EXPECT_TRUE(card.panForm->isEnabled());
    });
    Select(form, {0, 1, 2}, 0);
    form.btnEditClick();
    EXPECT_EQ(Rows("SELECT PLU_PRICE FROM TBL_PLU ORDER BY PLU_NUM"), "1000,1000,1000");
    EXPECT_EQ(update.busyEnds, 1);
    EXPECT_TRUE(update.captions.contains("Обновление...")) << update.captions.join('|').toStdString();

    watch(form.pbDelete, &form, removal);
    script.Clear();
    script.Reply(Answer::Yes);
    Select(form, {0, 1}, 0);
    form.btnDeleteClick();
    EXPECT_EQ(Rows("SELECT PLU_NUM FROM TBL_PLU"), "3");
    EXPECT_EQ(removal.busyEnds, 1);
    EXPECT_TRUE(removal.captions.contains("Удаление...")) << removal.captions.join('|').toStdString();
    EXPECT_TRUE(stopped(form.pbDelete));
    EXPECT_TRUE(form.panForm->isEnabled());
}

TEST_F(ProductWindows, WorkingMode2000HidesAndKeepsTheFormats) {
    WorkMode = 2000;
    Add(4, "a", 100);
    ASSERT_TRUE(
        data->BaseConnect.Exec("UPDATE TBL_PLU SET LABEL_FMT = 0, BAR_FMT = NULL, PACK_WEIG = 50").ok());
    TPLUForm form;
    CardScene([&](TPLUCardForm &card) {
        for (QWidget *w :
             std::initializer_list<QWidget *>{card.lcbLabel, card.lcbBar, card.mePack, card.mePr,
                                              card.teAdvert, card.me1C, card.labLabel, card.btnMessage3})
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        card.cePrice->setText("2");
        card.btnSaveClick();
    });
    Select(form, {0}, 0);
    form.btnEditClick();
    EXPECT_TRUE(script.Boxes().empty()); // no message names a field that cannot be seen
    EXPECT_EQ(Rows("SELECT PLU_PRICE, LABEL_FMT, BAR_FMT, PACK_WEIG FROM TBL_PLU"), "200,0,0,50");

    // A group edit shows the six boxes of the mode.
    Add(5, "b");
    CardScene([&](TPLUCardForm &card) {
        int shown = 0;
        for (size_t box = 0; box < plu::kGroupBoxCount; ++box)
            shown += card.GroupBoxOf(plu::GroupBox(box))->isVisible();
        EXPECT_EQ(shown, 6);
    });
    ASSERT_TRUE(form.qryPLU.Requery().ok());
    Select(form, {0, 1}, 0);
    form.btnEditClick();
}

TEST_F(ProductWindows, DeletingFromTheCard) {
    Add(5, "a");
    TPLUForm form;
    // "Удалить" on a new card cancels the addition and shows the catalogue's product.
    script.Reply(Answer::Yes).Reply(Answer::Yes);
    bool closedByItself = false;
    CardScene([&](TPLUCardForm &card) {
        card.btnDeleteClick();
        EXPECT_EQ(card.CardMode, plu::pcmEdit);
        EXPECT_EQ(card.tePLU->text(), "5");
        // Deleting the only product left closes the card.
        card.btnDeleteClick();
        closedByItself = !card.isVisible();
    });
    form.btnAddClick();
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(BoxTexts(), (QStringList{"Вы уверены что хотите отменить добавление товара?",
                                       "Вы действительно хотите удалить этот товар?"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TBL_PLU"), "0");
    EXPECT_EQ(form.grPLU->RowCount(), 0);
}

TEST_F(ProductWindows, ShowFunctionByModeAndWizard) {
    // Working mode 1000 on an empty table: the one standard product, and no adding or deleting.
    WorkMode = 1000;
    scenes.push_back([](QDialog &d) {
        auto &form = dynamic_cast<TPLUForm &>(d);
        EXPECT_FALSE(form.btnAdd->isEnabled());
        EXPECT_FALSE(form.btnDelete->isEnabled());
        EXPECT_FALSE(form.btnExport->isEnabled());
        EXPECT_FALSE(form.btnImport->isEnabled());
        EXPECT_TRUE(form.btnEdit->isEnabled());
        EXPECT_EQ(form.grPLU->RowCount(), 1);
        EXPECT_FALSE(form.panMaster->isVisible());
        form.btnExit->click();
        return form.result();
    });
    EXPECT_EQ(ShowPLUForm(false), 2);
    EXPECT_EQ(Rows("SELECT PLU_NUM, LABEL_FMT, PLU_NAME_WATCH, hex(PLU_NAME_SCALE), DAT_SALE FROM TBL_PLU"),
              "0,1,,00000D,null");

    // The wizard's step 2; in working mode 2000 there is no import.
    WorkMode = 2000;
    scenes.push_back([](QDialog &d) {
        auto &form = dynamic_cast<TPLUForm &>(d);
        EXPECT_EQ(form.windowTitle(), "База товаров (Шаг 2 из 5)");
        EXPECT_FALSE(form.btnExit->isVisible());
        EXPECT_FALSE(form.btnImport->isVisible());
        EXPECT_TRUE(form.panMaster->isVisible());
        form.btnMasterNext->click();
        return form.result();
    });
    EXPECT_EQ(ShowPLUForm(true), 10);
    scenes.push_back([](QDialog &d) {
        d.reject(); // the close box
        return d.result();
    });
    EXPECT_EQ(ShowPLUForm(true), 2);
}

TEST_F(ProductWindows, PreviewSplitterStateIsKeptPerWindow) {
    scenes.push_back([](QDialog &d) {
        auto &form = dynamic_cast<TPLUForm &>(d);
        EXPECT_TRUE(form.Preview->IsOpen());
        form.Preview->SetOpen(false);
        return 2;
    });
    ShowPLUForm(false);
    EXPECT_EQ(Setting("DATA/Data.mdb", "splPLU"), "0");
    EXPECT_EQ(Setting("DATA/Data.mdb", "splPLUCard"), "1");
    scenes.push_back([](QDialog &d) {
        EXPECT_FALSE(dynamic_cast<TPLUForm &>(d).Preview->IsOpen());
        return 2;
    });
    ShowPLUForm(false);
}

TEST_F(ProductWindows, MainWindowAndWizardOpenTheCatalogueInBothModes) {
    RegisterProductWindows(ShowFunctions());
    for (int mode : {3000, 2000}) {
        TMainForm main(mode);
        QPushButton *button = mode == 3000 ? main.btnProductRV : main.btnProductSR;
        EXPECT_TRUE(button->isEnabled());
        scenes.push_back([](QDialog &d) {
            EXPECT_EQ(d.objectName(), "TPLUForm");
            return 2;
        });
        button->click();
        EXPECT_TRUE(scenes.empty());
        // The wizard runs its step 2 through the same function.
        scenes.push_back([](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), "База товаров (Шаг 2 из 5)");
            return 10;
        });
        EXPECT_EQ(ShowFunctions().ShowPLUForm(true), 10);
    }
}

} // namespace
