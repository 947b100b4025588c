// Which label, product and bar-code format a preview reads, on copies of the shipped databases; a
// product's formats are checked against what the writer of the scale files sends for it.
#include "fixture.h"

#include "core/unitMainDataTexts.h"
#include "core/unitProgress.h"
#include "engine/scaleFileBuilder.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace labels;

class Loader : public ::testing::Test, protected labeltest::Databases {
protected:
    PreviewLoad Load(int64_t labelId, int64_t pluId, int kind = 1000, int mode = 3000, bool etalon = false) {
        PreviewRequest r;
        r.labelId = labelId;
        r.pluId = pluId;
        r.connectionKind = kind;
        r.workMode = mode;
        r.etalon = etalon;
        return LoadLabelPreview(Connections(), r);
    }
    int64_t AddProduct(int num, const char *labelFmt, const char *barFmt) {
        Exec(user, std::string("INSERT INTO TBL_PLU (PLU_NUM, LABEL_FMT, BAR_FMT, PLU_NAME_WATCH) VALUES (") +
                       std::to_string(num) + ", " + labelFmt + ", " + barFmt + ", 'x')");
        return user.LastInsertId();
    }
    // NUM of the label format a preview drew (-1: none).
    int64_t LabelNum(const PreviewLoad &load) {
        return load.document.format.labelId == 0
                   ? -1
                   : Scalar(user, "SELECT NUM FROM TBL_LABEL WHERE LABEL_ID = " +
                                      std::to_string(load.document.format.labelId));
    }
};

TEST_F(Loader, LabelFormatWithPlaceholdersOrTheReferenceProduct) {
    Exec(reference, "UPDATE SPR_LABEL_NAME SET SHORT_NAME = 'ИМЯ' WHERE NUM = 1");
    PreviewLoad load = Load(LabelId(user, 1), 0);
    ASSERT_EQ(load.outcome, PreviewOutcome::kReady) << load.status.message();
    const LabelDocument &doc = load.document;
    EXPECT_EQ(doc.source, psPlaceholders);
    EXPECT_EQ(doc.format.sizeId, 2);
    ASSERT_EQ(doc.format.elements.size(), 64u);
    EXPECT_EQ(doc.format.elements[0].shortName, "ИМЯ"); // the reference database's placeholder
    EXPECT_EQ(doc.format.elements[0].side, lsMain);
    EXPECT_EQ(doc.format.elements[40].side, lsTotals);
    EXPECT_EQ(doc.format.elements[14].paramType, ptBarcode);
    EXPECT_EQ(doc.product.pluNum, 0); // no product read
    EXPECT_TRUE(doc.marks.empty());   // label 1 has no mark

    // A product given with a label is ignored; the check box fills the label with the reference
    // product, whose bar-code format is read from the user database.
    load = Load(LabelId(user, 1), 999, 1000, 3000, true);
    ASSERT_EQ(load.outcome, PreviewOutcome::kReady);
    EXPECT_EQ(load.document.source, psReferenceProduct);
    EXPECT_EQ(load.document.product.codeNum, 12345);
    EXPECT_EQ(load.document.product.sertCode, "АЯ45");
    ASSERT_TRUE(load.document.barcode);
    EXPECT_EQ(load.document.barcode->positions[0].letter, "P");

    // A label of the reference database, with its logo and the mark from the reference database.
    load = Load(LabelId(reference, 8), 0, 2000);
    ASSERT_EQ(load.outcome, PreviewOutcome::kReady);
    EXPECT_EQ(load.document.format.sizeId, 7);
    EXPECT_EQ(load.document.marks.count(kMarkBlack), 1u);
    EXPECT_EQ(load.document.marks.at(kMarkBlack).size(), QSize(kMarkWidthDots, kMarkHeightDots));
    EXPECT_TRUE(load.document.logos.empty()); // logos come from the user database: none has a picture
    Exec(user, "UPDATE TBL_LOGO SET LOGO = NULL WHERE NUM < 0");
    load = Load(LabelId(reference, 8), 0, 2000);
    EXPECT_EQ(load.document.marks.count(kMarkBlack), 1u);

    // A label id without a row: no size, no elements.
    load = Load(987654, 0);
    ASSERT_EQ(load.outcome, PreviewOutcome::kReady);
    EXPECT_EQ(load.document.format.sizeId, 0);
    EXPECT_TRUE(load.document.format.elements.empty());
}

TEST_F(Loader, DefaultLabelWhenNothingIsGiven) {
    EXPECT_EQ(LabelNum(Load(0, 0)), 1);
    EXPECT_EQ(LabelNum(Load(0, 0, 1000, 2000)), 0);
    // An unknown connection kind draws nothing, after looking for the default label.
    EXPECT_EQ(Load(0, 0, 0).outcome, PreviewOutcome::kNoConnection);
    EXPECT_EQ(Load(LabelId(user, 1), 0, 4000).outcome, PreviewOutcome::kNoConnection);
    EXPECT_EQ(Load(LabelId(user, 1), 0, 3000).outcome, PreviewOutcome::kNoConnection); // not open
    Exec(user, "UPDATE TBL_LABEL SET DEF = 0");
    EXPECT_EQ(Load(0, 0).outcome, PreviewOutcome::kNoDefaultLabel);
    EXPECT_EQ(Load(0, 0, 0).outcome, PreviewOutcome::kNoDefaultLabel);
}

TEST_F(Loader, ProductFormatsAreTheOnesTheWriterSends) {
    // The default label 1 names bar-code format 4 in its bar-code element.
    Exec(user, "UPDATE TBL_LABEL_DETAIL SET PARAM = 4 WHERE NUM = 15 AND LABEL_ID = " +
                   std::to_string(LabelId(user, 1)));
    const struct {
        const char *labelFmt, *barFmt;
    } products[] = {{"NULL", "NULL"}, {"0", "0"}, {"3", "2"}, {"0", "7"}, {"5", "0"}, {"77", "3"}};
    std::vector<int64_t> ids;
    for (size_t i = 0; i < std::size(products); ++i)
        ids.push_back(AddProduct(int(i + 1), products[i].labelFmt, products[i].barFmt));

    for (int mode : {3000, 2000, 1000}) {
        testsupport::TempDir files;
        core::NoProgress progress;
        core::BuiltInTexts texts;
        engine::ScaleFileBuilder builder(user, mode, files.Path(), progress, texts);
        ASSERT_FALSE(builder.BuildScaleFiles()) << mode;
        std::ifstream in(files.Path("products.dat"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        size_t offset = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            ASSERT_LT(offset + 43, bytes.size());
            const int sentLabel = uint8_t(bytes[offset + 8]), sentBar = uint8_t(bytes[offset + 9]);
            offset += 6 + uint8_t(bytes[offset + 4]) + 256 * uint8_t(bytes[offset + 5]);

            const PreviewLoad load = Load(0, ids[i], 1000, mode);
            ASSERT_EQ(load.outcome, PreviewOutcome::kReady) << mode << " product " << i + 1;
            EXPECT_EQ(load.document.source, psProduct);
            // Mode 2000 sends the fixed formats 0 as number 1.
            const int64_t stored = mode == 2000 ? 0 : sentLabel;
            if (stored == 77) {
                EXPECT_EQ(LabelNum(load), -1) << "no such label: drawn as a label without size";
                EXPECT_EQ(load.document.format.sizeId, 0);
            } else {
                EXPECT_EQ(LabelNum(load), stored) << mode << " product " << i + 1;
            }
            ASSERT_TRUE(load.document.barcode) << mode << " product " << i + 1;
            EXPECT_EQ(load.document.barcode->num, mode == 2000 ? 0 : sentBar) << mode << " product " << i + 1;
        }
    }
    // In mode 3000 the empty columns took the default label 1 and its format 4.
    const PreviewLoad first = Load(0, ids[0], 1000, 3000);
    EXPECT_EQ(LabelNum(first), 1);
    EXPECT_EQ(first.document.barcode->num, 4);
}

TEST_F(Loader, ProductsAndTheirRows) {
    const int64_t id = AddProduct(5, "1", "1");
    Exec(user,
         "UPDATE TBL_PLU SET PLU_STAT = 1, BAR_PR = 21, PLU_PRICE = 12345, PACK_WEIG = 10, MAIN_GROUP = 3, "
         "CODE_NUM = 77, UPTIMEDAY = 1, UPTIMEHOUR = 2, UPTIMEMIN = 3, SERT_CODE = 'АБ12', "
         "DAT_SALE = '2024-03-05 14:07:09', PLU_NAME_SCALE = X'0001410D' WHERE PLU_ID = " +
             std::to_string(id));
    PluRecord plu;
    bool found = false;
    ASSERT_TRUE(LoadProduct(user, id, found, plu).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(plu.pluNum, 5);
    EXPECT_EQ(plu.pluStat, 1);
    EXPECT_EQ(plu.barPr, 21);
    EXPECT_EQ(plu.pluPrice, 12345);
    EXPECT_EQ(plu.packWeig, 10);
    EXPECT_EQ(plu.mainGroup, 3);
    EXPECT_EQ(plu.codeNum, 77);
    EXPECT_EQ(plu.uptimeDay + plu.uptimeHour + plu.uptimeMin, 6);
    EXPECT_EQ(plu.sertCode, "АБ12");
    ASSERT_TRUE(plu.datSale);
    EXPECT_EQ(plu.datSale->ToIso(), "2024-03-05 14:07:09");
    EXPECT_EQ(plu.nameScale, std::string("\x00\x01\x41\x0D", 4));
    EXPECT_TRUE(plu.contScale.empty());

    Exec(user, "UPDATE TBL_PLU SET DAT_SALE = 'soon' WHERE PLU_ID = " + std::to_string(id));
    ASSERT_TRUE(LoadProduct(user, id, found, plu).ok());
    EXPECT_TRUE(plu.datSaleUnreadable);
    ASSERT_TRUE(LoadProduct(user, id + 100, found, plu).ok());
    EXPECT_FALSE(found);

    EXPECT_EQ(Load(0, id + 100).outcome, PreviewOutcome::kNoProduct);
    Exec(user, "DROP TABLE TBL_BAR");
    const PreviewLoad broken = Load(0, id);
    EXPECT_EQ(broken.outcome, PreviewOutcome::kDatabaseError);
    EXPECT_FALSE(broken.status.ok());
}

TEST_F(Loader, LogosOfTheUserDatabase) {
    // Logo 1 of the reference database copied into the user database; logo 2 stays without picture.
    db::Statement st(reference, "SELECT LOGO FROM TBL_LOGO WHERE NUM = 1");
    ASSERT_TRUE(st.Next());
    Exec(user, "UPDATE TBL_LOGO SET LOGO = :logo WHERE NUM = 1",
         {{"logo", db::Value::Blob(st.Column(0).AsBytes())}});
    Exec(user, "UPDATE TBL_LABEL_DETAIL SET X = 1, Y = 40, PARAM = 1 WHERE NUM = 16 AND LABEL_ID = " +
                   std::to_string(LabelId(user, 1)));
    Exec(user, "UPDATE TBL_LABEL_DETAIL SET X = 1, Y = 40, PARAM = 2 WHERE NUM = 48 AND LABEL_ID = " +
                   std::to_string(LabelId(user, 1)));
    const PreviewLoad load = Load(LabelId(user, 1), 0);
    ASSERT_EQ(load.outcome, PreviewOutcome::kReady);
    ASSERT_EQ(load.document.logos.size(), 1u);
    EXPECT_EQ(load.document.logos.at(1).size(), QSize(kLogoWidthDots, kLogoHeightDots));
    EXPECT_TRUE(DecodeStoredPicture("not a picture").isNull());
    EXPECT_TRUE(DecodeStoredPicture("").isNull());
}

} // namespace
