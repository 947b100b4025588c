// The product list without its window: the product query of the catalogue and of the windows that
// choose a product, and the one standard product of working mode 1000.
#pragma once

#include "core/unitSharedQueries.h"

#include <string_view>

namespace plu {

// qryPLU: one row per TBL_PLU row, by the number, with the parameter :decimal (10^PRICEdecimal).
// Columns:
//   PLU_ID; PLU_NUM, BAR_PR, PACK_WEIG, MAIN_GROUP, CODE_NUM (numbers, so that they sort as numbers;
//   a filter matches their decimal text); PLU_PRICE (as stored) and PLU_PRICE_DECIMAL (PLU_PRICE /
//   :decimal, a real number); DAT_SALE as "dd.mm.yyyy hh:mm:ss" (empty for none) and DAT_SALE_ISO, the
//   stored date to sort it by (NULL for none); SERT_CODE, 1C_CODE, UPTIME and the three DisplayTexts as
//   stored; LABEL_FMT and BAR_FMT: the TITLE of the product's label and bar-code format (empty when
//   none has that number).
extern const std::string_view kPluListSql;

// The standard product that working mode 1000 keeps in a reference database: number 0, label format
// 1, every other number 0, no sell-by date, empty texts and the empty ScaleText.
core::PluValues StandardProduct();

} // namespace plu
