// The import of a whole database of the program's versions 2.0 and 1.0 into the attached user
// database.
//
// Every table and column the import will read is read first, whole, before anything is changed: a
// source of the other version, a damaged or foreign file leaves the user database as it was. Then one
// transaction empties the user database and copies the nine kinds of rows (products, label formats,
// their elements and texts, keyboard layouts, bar-code formats, logos, scales, totals, and in working
// mode 1000 the label field names); a failure on the way rolls all of it back.
//
// Values: empty dates stay empty, weights are 64-bit, MONTH_COUNT is kept, prices come from their
// decimal value in hundredths (halves to the even neighbour), text lines longer than the 255
// characters a ScaleText line holds are split as the product import splits them, pictures are taken
// from their "BM" header on. A product value the scale files cannot carry (a negative tare, a shelf
// life past 65535 days, a sell-by date outside 2000-2099, ...) is stored as the nearest value they can
// and reported, so every later scale load can write the catalogue; the texts that go with such a value
// follow it (the shelf-life text, the DisplayText of a cut ScaleText). Product numbers that appear more
// than once (version 2.0 merges the products of working modes 2000 and 3000) are reported; the totals
// take the name of one product per number. Each report names the first products (the imports' list
// rule, importText.h) and counts the others.
//
// Texts come from the data module's table through the look-up; the two bars and the boxes go through
// the progress interface. Threads: as the connection.
#pragma once

#include "core/unitProgress.h"
#include "core/unitTextLookup.h"
#include "db/connection.h"
#include "oldDatabase.h"

#include <string>
#include <vector>

namespace imports {

enum class OldVersion { k10 = 1000, k20 = 2000 };

// The renumbering of label fields between the old versions and this one.
int RenumberLabelField(int oldNumber);

struct OldImportReport {
    // Product numbers held by more than one imported product: the first ones, and how many more.
    std::vector<int> collidingNumbers;
    size_t unlistedCollisions = 0;
    // Products stored with values set to fit the scale files (plu::FitProductRow): the number as
    // stored and the columns changed; the first ones, and how many more.
    struct Fitted {
        int pluNum = 0;
        std::vector<std::string> columns;
    };
    std::vector<Fitted> fittedProducts;
    size_t unlistedFitted = 0;
    int products = 0;
};

class TVer2 {
public:
    TVer2(db::Connection &target, int workMode, const core::TextLookup &texts, core::Progress &progress)
        : target_(target), workMode_(workMode), texts_(texts), progress_(progress) {}

    // True when the whole source was copied. A source that is not of the version, or a database
    // failure, gives an error box and false; the user database is then unchanged.
    bool LoadBase20(OldDatabase &source);
    bool LoadBase10(OldDatabase &source);
    bool Load(OldDatabase &source, OldVersion version);

    const OldImportReport &Report() const { return report_; }

private:
    db::Connection &target_;
    int workMode_;
    const core::TextLookup &texts_;
    core::Progress &progress_;
    OldImportReport report_;
};

} // namespace imports
