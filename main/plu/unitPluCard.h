// The product card without its window: what the card's fields hold (CardValues), how a product is
// read into them and how a new one starts, the checks before saving, the row they give, and the writes
// of the card: add, update, group update and delete.
//
// The window fills a CardValues from its editors and shows the problems the checks return by their
// text identifiers (the card's translation data); nothing here shows anything. Every value reaches the
// SQL as a bound parameter. A group update and a delete of several products run in one transaction:
// on a failure nothing of them stays.
//
// Threads: as the connection (one thread at a time).
#pragma once

#include "core/unitProgress.h"
#include "core/unitSharedQueries.h"
#include "core/unitTextLookup.h"
#include "db/connection.h"
#include "db/datetime.h"
#include "db/status.h"
#include "unitPluCheck.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plu {

// How the catalogue opens the card.
enum PluCardMode {
    pcmAdd = 1000,       // a new product
    pcmEdit = 2000,      // one product (several products make it a group edit)
    pcmDelete = 3000,    // delete the products given, without showing the card
    pcmGroupEdit = 4000, // change the ticked columns of every product given
};

// The boxes of a group edit; each covers its columns (gbUpTime the three shelf-life columns and the
// shelf-life text).
enum GroupBox { gbCenter, gbGroup, gbPrice, gbSert, gbSale, gbUpTime, gbPack, gbLabel, gbBarcode, gbPr };
inline constexpr size_t kGroupBoxCount = 10;
using GroupTicks = std::array<bool, kGroupBoxCount>;

// The fields of the card. An empty editor is none (a group edit starts with all of them empty). The
// price is carried as PLU_PRICE holds it, from the row read to the row written; the window alone turns
// it into the text shown (PLU_PRICE / 10^PRICEdecimal) and back.
struct CardValues {
    std::optional<int> center; // chbCenter: 1 ticked, 0 not; none while undetermined
    std::optional<int64_t> pluNum;
    std::optional<int64_t> codeNum;
    std::string oneCCode; // UTF-8
    std::optional<int64_t> mainGroup;
    std::optional<int64_t> price; // PLU_PRICE, in the smallest money unit
    bool priceUnreadable = false; // the field holds a text that does not read as a price (price none)
    std::string sertCode;         // UTF-8, as typed
    std::optional<db::DateTime> saleDate;
    std::optional<int64_t> upDays, upHours, upMinutes;
    std::optional<int64_t> pack;
    std::optional<int> labelFmt; // NUM of the label format chosen; none when nothing is chosen
    std::optional<int> barFmt;   // NUM of the bar-code format chosen
    std::optional<int64_t> barPrefix;
    std::string nameWatch, contWatch, advertWatch; // DisplayTexts (UTF-8)
    std::string nameScale, contScale, advertScale; // ScaleText bytes
};

// The product `pluId` (qryGetPLU): `found` false when it has no row.
db::Status LoadCard(db::Connection &conn, int64_t pluId, CardValues &values, bool &found);
// A new product: number NextPluNumber, formats of the default label (working mode 3000) or 1 and 1,
// every other field 0 or empty, the three texts the empty ScaleText.
db::Status NewCard(db::Connection &conn, int workMode, int pluInsert, CardValues &values,
                   const core::TextLookup &texts);

// The rules of a check: the card's mode (1000, 2000 or 4000), the working mode, the price decimals,
// the ticked boxes of a group edit and the decimal separator of the price bound.
struct CheckRules {
    int mode = pcmEdit;
    int workMode = 3000;
    int priceDecimal = 2;
    GroupTicks ticks{};
    std::string decimalSeparator = ".";
};
// One problem line: the identifier of its text and, for the price, the bound that follows it.
struct Problem {
    std::string id;
    std::string bound;
    bool operator==(const Problem &) const = default;
};
// The problems of the card in the order of its message (empty: it may be saved). A check of a group
// box's columns runs outside group edit, or when its box is ticked. The number must be above 0 (not in
// working mode 1000, whose one standard product has number 0); the label and bar-code formats must be
// chosen (not in working mode 2000, which hides them and keeps the stored ones); the group 0 to 65535;
// the price readable and 0 to 15999999 units (its bound written with PRICEdecimal decimals and the
// rules' separator); a certificate code empty or two letters and two digits;
// the shelf life at most 65535 days, 23 hours and 59 minutes; a sell-by date within 2000 to 2099; and
// every other column what the product check of unitPluCheck.h lets through (tare, product code and
// bar-code prefix within the scale files' fields, their bound in Problem::bound).
std::vector<Problem> CheckCard(const CardValues &values, const CheckRules &rules);

// The row the card writes: every empty field (or 0) its default, UPTIME rebuilt from the three
// shelf-life numbers, the sell-by date none when empty.
core::PluValues RowOf(const CardValues &values, const ShelfUnits &units);

// A row of the card's format lists: qryLabel (label formats) and qryBar (bar-code formats), both the
// rows with NUM > 0 in NUM order.
struct FormatItem {
    int num = 0;
    std::string title;
    bool operator==(const FormatItem &) const = default;
};
db::Status qryLabel(db::Connection &conn, std::vector<FormatItem> &items);
db::Status qryBar(db::Connection &conn, std::vector<FormatItem> &items);

// cmdUpdatePLU: the 22 columns of the row (as cmdInsertPLU writes them) of the product :plu_id.
db::Status cmdUpdatePLU(db::Connection &conn, int64_t pluId, const core::PluValues &row);
// Inserts the row (cmdInsertPLU) and gives its new key.
db::Status AddPlu(db::Connection &conn, const core::PluValues &row, int64_t &pluId);
// The ticked columns of the row written into every product of `ids`, in one transaction. Unticked
// columns keep what each product holds; a ticked column takes the row's value even when that is none (an
// emptied sell-by date is cleared). Number, code, 1C code and the three texts are never touched.
// The work shows on the whole-operation bar of `progress` (core::Bar::kTotal): started at the
// number of products with `caption`, a step after each product, and stopped on every way out.
db::Status UpdatePluGroup(db::Connection &conn, const std::vector<int64_t> &ids, const core::PluValues &row,
                          const GroupTicks &ticks, core::Progress &progress, const std::string &caption = {});
// Deletes exactly the products of `ids` (cmdDeletePLU for each), in one transaction; `progress` and
// `caption` as above.
db::Status DeletePlus(db::Connection &conn, const std::vector<int64_t> &ids, core::Progress &progress,
                      const std::string &caption = {});

} // namespace plu
