// Reading the scale data files back into the user database, the scale's totals file into TMP_LOG, and
// moving the files between FILES/ and the root folder of a memory card.
//
// Restoring a catalogue reads and checks all six files before the database is touched, then clears
// the catalogue and imports the files in one transaction: a missing or damaged file leaves the
// catalogue as it was and the message names the file. The totals file is checked whole and its rows
// go into TMP_LOG in one transaction, so a damaged file adds no row.
//
// No widgets: message boxes and the two progress bars (per file, whole operation) go through the
// caller's Progress; every routine stops the bars on its way out. Threads: the window thread (the
// connection's thread).
#pragma once

#include "core/unitProgress.h"
#include "core/unitTextLookup.h"
#include "db/connection.h"
#include "db/datetime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The size of a file, or -1 when there is none.
int64_t FileSizeOrMinusOne(const std::string &path);

enum CopyMode { kCopyFromCard = 1000, kCopyToCard = 2000, kCopyTotalsFromCard = 3000 };

class TScaleReader {
public:
    // `texts` gives the data module's messages ("IDS_76", "strLOAD_SHE", ...).
    TScaleReader(db::Connection &user, core::Progress &progress, const core::TextLookup &texts,
                 std::string filesFolder);

    // Builds the six files in FILES/ for the keyboard layout (the writer); used by WriteMemoryCard.
    void SetBuilder(std::function<bool(int layout)> build) { build_ = std::move(build); }
    // The time stamped into CREATE_DATE of the rows read (tests pin it); default: now.
    void SetClock(std::function<db::DateTime()> now) { now_ = std::move(now); }

    // Replaces the catalogue by the six files of FILES/; the keys of `layout` receive keyboard.dat.
    bool ImportScaleFiles(int layout);
    // Appends the records of FILES/summary.dat to TMP_LOG with BALANCE = scaleName.
    bool ImportSummaryFile(const std::string &scaleName);
    // Copies between FILES/ and the card's root folder `card` (a mount point), keeping file dates.
    bool CopyScaleFiles(const std::string &card, int mode);
    bool WriteMemoryCard(const std::string &card, int layout);
    bool ReadTotalsFromCard(const std::string &card);
    bool RestoreFromCard(const std::string &card, int layout);

    // The catalogue cleared: numbers > 0 reset, every product deleted (one statement after another;
    // the caller holds the transaction).
    bool ClearAllData();
    // PLU_NAME_WATCH of the product, or the not-programmed / not-found text.
    std::string GetPLUNameByNum(int num);
    std::string Text(std::string_view id) const;

private:
    std::string FilePath(std::string_view name) const;
    // Both bars to their positions; then the window processes what is pending.
    void Position(int64_t file, int64_t total);
    db::Connection &db_;
    core::Progress &progress_;
    const core::TextLookup &texts_;
    std::string folder_;
    std::function<bool(int)> build_;
    std::function<db::DateTime()> now_;
};

// "3 дн. 4 ч. 30 мин.": each part that is not 0; all 0 gives an empty text.
std::string FormatShelfLifeText(uint64_t days, int hours, int minutes, const core::TextLookup &texts);

} // namespace engine
