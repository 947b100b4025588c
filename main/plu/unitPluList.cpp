#include "unitPluList.h"

#include "scalefiles/scaletext.h"

namespace plu {

// The formats' titles come from scalar look-ups, so a number held by two rows can never show a product
// twice. A sell-by date is a text that starts with the date; anything else (0, "0" and NULL all mean no
// date) shows empty.
const std::string_view kPluListSql = R"(
SELECT P.PLU_ID, P.PLU_NUM, P.CODE_NUM, P.PLU_NAME_WATCH, P.PLU_CONT_WATCH, P.MAIN_GROUP,
       P.PLU_PRICE * 1.0 / :decimal AS PLU_PRICE_DECIMAL,
       CASE WHEN NOT (P.DAT_SALE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*') OR
                 strftime('%Y', P.DAT_SALE) IS NULL THEN ''
            ELSE strftime('%d.%m.', P.DAT_SALE) || CAST(strftime('%Y', P.DAT_SALE) AS INTEGER) ||
                 strftime(' %H:%M:%S', P.DAT_SALE) END AS DAT_SALE,
       P.UPTIME, P.SERT_CODE, P.PACK_WEIG,
       (SELECT L.TITLE FROM TBL_LABEL L WHERE L.NUM = P.LABEL_FMT ORDER BY L.LABEL_ID LIMIT 1) AS LABEL_FMT,
       (SELECT B.TITLE FROM TBL_BAR B WHERE B.NUM = P.BAR_FMT ORDER BY B.BAR_ID LIMIT 1) AS BAR_FMT,
       P.BAR_PR, P.ADVERT_WATCH, P."1C_CODE",
       P.PLU_PRICE,
       CASE WHEN NOT (P.DAT_SALE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*') OR
                 strftime('%Y', P.DAT_SALE) IS NULL THEN NULL
            ELSE P.DAT_SALE END AS DAT_SALE_ISO
FROM TBL_PLU P
ORDER BY P.PLU_NUM, P.PLU_ID)";

core::PluValues StandardProduct() {
    core::PluValues p;
    p.labelFmt = 1;
    p.barFmt = 0;
    p.oneCCode = std::string();
    p.pluNameScale = p.pluContScale = p.advertScale = scalefiles::EmptyScaleText();
    return p;
}

} // namespace plu
