/*
 * Imports the scale's data files into the user database and copies them between the files folder
 * and a memory card. The six catalogue files go through two phases. First, each file is read and
 * decoded whole by its importer. Only when all six are sound is the catalogue cleared and each
 * importer's records written, inside one transaction, so a damaged file or a failed statement
 * leaves the database as it was. The summary file is decoded piece by piece into TMP_LOG, also in
 * one transaction, while the card operations copy files first and then run the matching import.
 */
#include "unitScaleReader.h"
#include "unitScaleFileTexts.h"

#include "core/unitDataServices.h"
#include "core/unitFileCopy.h"
#include "core/unitMainDataTexts.h"
#include "core/unitSharedQueries.h"
#include "db/transaction.h"
#include "files/regularfile.h"
#include "scalefiles/logo.h"
#include "scalefiles/recordfile.h"
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {

namespace {

// The line break placed between an error's heading and its detail in the message boxes.
constexpr const char *kBreak = "\n\r";

// Decodes every record of a file, each with the position behind it; false with the error when the file
// is damaged.
template <class R>
bool DecodeAll(scalefiles::RecordCursor<R> cursor, std::vector<std::pair<R, size_t>> &out,
               scalefiles::Error &error) {
    // cursor.pos() is read after Next, so each record is paired with the offset just behind it. On
    // failure, out keeps the records decoded so far and error takes the cursor's error.
    while (!cursor.atEnd()) {
        auto r = cursor.Next();
        if (!r) {
            error = r.error();
            return false;
        }
        out.emplace_back(std::move(*r), cursor.pos());
    }
    return true;
}

db::DateTime ToDateTime(const scalefiles::SaleDate &d) {
    return db::DateTime{d.year, d.month, d.day, d.hour, d.minute, d.second};
}

// What an importer writes into, and how it reports its way through the file.
struct ImportTarget {
    db::Connection &db;
    const core::TextLookup &texts;
    int layout;                                // the keyboard layout that receives keyboard.dat
    std::function<void(size_t position)> step; // after each record (each slot of format.dat)
};

// One kind of catalogue file: the whole file is decoded first (Decode); its records go into the user
// database only when every file is sound (Write, inside the caller's transaction).
class CatalogueImporter {
public:
    virtual ~CatalogueImporter() = default;
    // Decode runs once, before Write, and fills the state that Write reads; Write changes neither
    // the importer nor the decoded records.
    virtual bool Decode(std::string_view bytes, scalefiles::Error &error) = 0;
    // The status of the first statement that failed.
    virtual db::Status Write(const ImportTarget &to) const = 0;
};

// DecodeRecord is the per-record decoder handed to the cursor, so each file kind only names its
// record type and decoder.
template <class R, scalefiles::Result<scalefiles::Decoded<R>> (*DecodeRecord)(std::string_view)>
class RecordImporter : public CatalogueImporter {
public:
    bool Decode(std::string_view bytes, scalefiles::Error &error) override {
        return DecodeAll(scalefiles::RecordCursor<R>(bytes, DecodeRecord), records_, error);
    }

protected:
    // Each decoded record with the file offset just behind it; filled by Decode and read by Write
    // for both the inserts and the progress positions.
    std::vector<std::pair<R, size_t>> records_;
};

// products.dat: one product per record.
class ProductImporter : public RecordImporter<scalefiles::ProductRecord, scalefiles::DecodeProduct> {
public:
    db::Status Write(const ImportTarget &to) const override {
        for (const auto &[p, pos] : records_) {
            core::PluValues v;
            v.pluNum = p.pluNum;
            v.pluStat = p.pluStat;
            v.labelFmt = p.labelFormat;
            v.barFmt = p.barcodeFormat;
            v.barPr = p.barcodePrefix;
            v.pluPrice = p.price;
            v.packWeig = p.tare;
            v.codeNum = p.code;
            if (p.saleDate)
                v.datSale = ToDateTime(*p.saleDate);
            // The shelf life in minutes is split once and stored both as numbers and as a text
            // built from the three parts.
            const scalefiles::ShelfLife life = scalefiles::SplitShelfLife(p.shelfLifeMinutes);
            v.uptimeDay = int64_t(life.days);
            v.uptimeHour = life.hours;
            v.uptimeMin = life.minutes;
            v.uptime = FormatShelfLifeText(life.days, life.hours, life.minutes, to.texts);
            v.sertCode = p.sertCode;
            v.mainGroup = p.mainGroup;
            // Each text field maps to a pair of targets: the scale form and the plain form.
            const std::pair<const std::string *, std::pair<std::string *, std::string *>> fields[] = {
                {&p.name, {&v.pluNameScale, &v.pluNameWatch}},
                {&p.contents, {&v.pluContScale, &v.pluContWatch}},
                {&p.advert, {&v.advertScale, &v.advertWatch}}};
            for (const auto &[src, dst] : fields) {
                // Only the first line (index 0) is read. When it cannot be read, the source is
                // stored as it is and the plain form is left empty.
                auto t = scalefiles::ReadScaleTextLine(*src, 0);
                *dst.first = t ? t->raw : *src;
                *dst.second = t ? t->plain : std::string();
            }
            // The first failing insert ends this file; the caller's transaction then drops every
            // earlier insert.
            if (auto s = core::cmdInsertPLU(to.db, v); !s.ok())
                return s;
            to.step(pos);
        }
        return {};
    }
};

// format.dat: the placement of every slot of each label format.
class FormatImporter : public RecordImporter<scalefiles::FormatRecord, scalefiles::DecodeFormat> {
public:
    db::Status Write(const ImportTarget &to) const override {
        for (const auto &[f, pos] : records_) {
            // Every format record writes all kSlotCount slots, numbered from kFirstSlot upward.
            for (size_t k = 0; k < scalefiles::kSlotCount; ++k) {
                const scalefiles::LabelSlot &slot = f.slots[k];
                core::ElementPlacement e{slot.x, slot.y, slot.h, slot.l, slot.param, slot.status};
                if (auto s = core::cmdTransLabelDetail(to.db, f.number, int(k) + scalefiles::kFirstSlot, e);
                    !s.ok())
                    return s;
                // pos minus kFormatRecordBytes is the record's start, so each slot reports 8 bytes
                // past that start plus 6 bytes per slot up to its own end. Example: a record
                // starting at 0 reports 14 after slot 0 and 20 after slot 1.
                to.step(pos - scalefiles::kFormatRecordBytes + 8 + (k + 1) * 6);
            }
        }
        return {};
    }
};

// text.dat: the texts of the label formats; then every label format is titled as loaded, and format 1
// becomes the default.
class TextImporter : public RecordImporter<scalefiles::TextRecord, scalefiles::DecodeText> {
public:
    db::Status Write(const ImportTarget &to) const override {
        for (const auto &[t, pos] : records_) {
            // As with products, only the first line gives the plain text, and it is empty when
            // that line cannot be read.
            auto line = scalefiles::ReadScaleTextLine(t.scaleText, 0);
            const std::string plain = line ? line->plain : std::string();
            if (auto s = core::cmdCopyLabelText(to.db, t.labelNumber, t.textNumber, t.scaleText, plain);
                !s.ok())
                return s;
            to.step(pos);
        }
        const std::string loadShe = to.texts.Text("strLOAD_SHE");
        // Label titles are set only after every text is stored, and format 1 is copied only if
        // that step succeeds.
        if (auto s = core::cmdClearAllLabel(to.db, loadShe); !s.ok())
            return s;
        return core::cmdCopyLabel(to.db, 1, loadShe + " 1", 7, 1);
    }
};

// keyboard.dat: the keys of the caller's layout (product 0: a free key); then the layout's title.
class KeyImporter : public RecordImporter<scalefiles::KeyRecord, scalefiles::DecodeKey> {
public:
    db::Status Write(const ImportTarget &to) const override {
        for (const auto &[k, pos] : records_) {
            // Product number 0 is stored as no product (an empty optional), which makes it a free
            // key.
            std::optional<int> plu;
            if (k.pluNum != 0)
                plu = k.pluNum;
            if (auto s = core::cmdCopyKeyDetail(to.db, to.layout, k.keyNumber, plu, k.keyType); !s.ok())
                return s;
            to.step(pos);
        }
        // The layout's title is the strLOAD_SHE text, a space and the layout number; for example,
        // layout 3 gives "<text> 3".
        return core::cmdCopyKey(to.db, to.layout,
                                to.texts.Text("strLOAD_SHE") + " " + std::to_string(to.layout));
    }
};

// barcode.dat: each bar-code format with its title.
class BarcodeImporter : public RecordImporter<scalefiles::BarcodeRecord, scalefiles::DecodeBarcode> {
public:
    db::Status Write(const ImportTarget &to) const override {
        const std::string loadHe = to.texts.Text("strLOAD_HE");
        for (const auto &[b, pos] : records_) {
            core::BarPositions positions;
            // Loops over the size of core::BarPositions and reads b.positions by the same index,
            // splitting each entry into a letter and a digit.
            for (size_t i = 0; i < positions.size(); ++i) {
                auto [letter, digit] = scalefiles::SplitBarcodePosition(b.positions[i]);
                positions[i] = {letter, digit};
            }
            if (auto s =
                    core::cmdCopyBar(to.db, b.number, loadHe + " " + std::to_string(b.number), positions);
                !s.ok())
                return s;
            to.step(pos);
        }
        return {};
    }
};

// logo.dat: each logo's picture (an empty one stored white) with its title.
class LogoImporter : public RecordImporter<scalefiles::LogoRecord, scalefiles::DecodeLogo> {
public:
    db::Status Write(const ImportTarget &to) const override {
        const std::string loadHe = to.texts.Text("strLOAD_HE");
        for (const auto &[l, pos] : records_) {
            // When ImportedLogoPicture gives no picture, logo stays empty and cmdCopyLogo receives
            // nullopt.
            auto picture = scalefiles::ImportedLogoPicture(l.dots);
            std::optional<std::string> logo;
            if (picture)
                logo = std::move(*picture);
            if (auto s = core::cmdCopyLogo(to.db, l.number, loadHe + " " + std::to_string(l.number), logo);
                !s.ok())
                return s;
            to.step(pos);
        }
        return {};
    }
};

// A plain function pointer per file kind lets kFiles be constexpr, while each import still gets
// fresh importers with empty record lists.
template <class T> std::unique_ptr<CatalogueImporter> Make() {
    return std::make_unique<T>();
}

// The six catalogue files in the order they are read and imported, with their open-failure and caption
// texts and their importer.
struct CatalogueFile {
    const char *name;
    const char *openError;
    const char *caption;
    std::unique_ptr<CatalogueImporter> (*importer)();
};
// The order here is both the read order and the write order; CopyScaleFiles also takes the six
// file names from this table.
constexpr std::array<CatalogueFile, 6> kFiles{{
    {"products.dat", "IDS_78", "IDS_79", Make<ProductImporter>},
    {"format.dat", "IDS_103", "IDS_104", Make<FormatImporter>},
    {"text.dat", "IDS_112", "IDS_113", Make<TextImporter>},
    {"keyboard.dat", "IDS_125", "IDS_126", Make<KeyImporter>},
    {"barcode.dat", "IDS_143", "IDS_146", Make<BarcodeImporter>},
    {"logo.dat", "IDS_150", "IDS_152", Make<LogoImporter>},
}};

} // namespace

// Returns -1 when the size cannot be read or the path is not a regular file, such as a directory
// or a missing file.
int64_t FileSizeOrMinusOne(const std::string &path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec))
        return -1;
    return static_cast<int64_t>(size);
}

// Passes the three unit texts IDS_44, IDS_45 and IDS_46 to core::FormatShelfLife, with days
// converted to a signed value.
std::string FormatShelfLifeText(uint64_t days, int hours, int minutes, const core::TextLookup &texts) {
    return core::FormatShelfLife(int64_t(days), hours, minutes, texts.Text("IDS_44"), texts.Text("IDS_45"),
                                 texts.Text("IDS_46"));
}

TScaleReader::TScaleReader(db::Connection &user, core::Progress &progress, const core::TextLookup &texts,
                           std::string filesFolder)
    : db_(user), progress_(progress), texts_(texts), folder_(std::move(filesFolder)) {
    // The folder is given a trailing '/'. An empty folder stays empty, so FilePath then gives the
    // bare file name.
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
}

std::string TScaleReader::Text(std::string_view id) const {
    return texts_.Text(id);
}

void TScaleReader::Position(int64_t file, int64_t total) {
    progress_.Move(core::Bar::kFile, file);
    progress_.Move(core::Bar::kTotal, total);
    progress_.KeepAlive();
}

std::string TScaleReader::FilePath(std::string_view name) const {
    return folder_ + std::string(name);
}

// On a database failure the not-found text is returned in place of a name; otherwise whatever the
// core look-up filled in is returned.
std::string TScaleReader::GetPLUNameByNum(int num) {
    std::string name;
    if (!core::GetPLUNameByNum(db_, num, Text("strPLU_NOT_CODE"), Text("strPLU_NOT_FOUND"), name).ok())
        return Text("strPLU_NOT_FOUND");
    return name;
}

// Shows its own database error box on failure, so callers only need to stop the progress.
bool TScaleReader::ClearAllData() {
    // Inside the caller's transaction this runs as a savepoint: all of it or nothing.
    const db::Status s = core::ClearAllData(db_, Text("strEMPTY_SHE"), Text("strEMPTY_HE"));
    if (!s.ok()) {
        progress_.ErrorBox(Text("IDS_DB") + core::DatabaseFailureReason(s, texts_));
        return false;
    }
    return true;
}

bool TScaleReader::ImportScaleFiles(int layout) {
    int64_t total = 0;
    for (const auto &f : kFiles)
        total += FileSizeOrMinusOne(FilePath(f.name));
    // The total bar's maximum is the sum of the six file sizes, measured before any file is read.
    progress_.Start(core::Bar::kTotal, total, Text("IDS_76"));

    // First every file is read and decoded whole: nothing is cleared before all six are sound.
    struct Loaded {
        int64_t size = 0;
        std::unique_ptr<CatalogueImporter> importer;
    };
    std::array<Loaded, kFiles.size()> loaded;
    for (size_t i = 0; i < kFiles.size(); ++i) {
        const CatalogueFile &file = kFiles[i];
        auto bytes = scalefiles::ReadFileBytes(FilePath(file.name));
        if (!bytes) {
            progress_.ErrorBox(Text(file.openError));
            progress_.Stop();
            return false;
        }
        loaded[i] = {int64_t(bytes->size()), file.importer()};
        // The error starts as kTruncated, and Decode overwrites it when a record fails.
        scalefiles::Error error{scalefiles::ErrorCode::kTruncated};
        if (!loaded[i].importer->Decode(*bytes, error)) {
            const std::string reason = ScaleFileErrorText(error, texts_);
            // The message reads: the IDS_201 text, a line break, then the IDS_FILE text, the file
            // name, the IDS_RECORD text and the failing offset, followed by ": " and the reason
            // when there is one.
            progress_.ErrorBox(Text("IDS_201") + kBreak + Text("IDS_FILE") + file.name + Text("IDS_RECORD") +
                               std::to_string(error.offset) + (reason.empty() ? "" : ": " + reason));
            progress_.Stop();
            return false;
        }
    }

    // The transaction begins only after all six files have decoded, so a damaged file never
    // reaches the database.
    db::Transaction tx(db_);
    auto dbFailed = [&](const db::Status &s) {
        progress_.ErrorBox(Text("IDS_DB") + core::DatabaseFailureReason(s, texts_));
        progress_.Stop();
        return false; // the transaction rolls back: the catalogue stays as it was
    };
    if (!tx.status().ok())
        return dbFailed(tx.status());
    // ClearAllData has already shown its own box, so only the progress is stopped here.
    if (!ClearAllData()) {
        progress_.Stop();
        return false;
    }
    // done holds the byte sizes of the files already written, so the total bar moves through all
    // six files in turn.
    int64_t done = 0; // bytes of the files imported before
    const ImportTarget target{db_, texts_, layout,
                              [&](size_t pos) { Position(int64_t(pos), done + int64_t(pos)); }};
    for (size_t i = 0; i < kFiles.size(); ++i) {
        // The file bar restarts for each file, with that file's byte size as its maximum.
        progress_.Start(core::Bar::kFile, loaded[i].size, Text(kFiles[i].caption));
        if (auto s = loaded[i].importer->Write(target); !s.ok())
            return dbFailed(s);
        done += loaded[i].size;
    }
    // Leaving by any earlier return skips this commit, and the catalogue stays as it was.
    if (auto s = tx.Commit(); !s.ok())
        return dbFailed(s);
    progress_.Stop();
    return true;
}

bool TScaleReader::ImportSummaryFile(const std::string &scaleName) {
    using namespace scalefiles;
    // Read piece by piece, the pieces whole records: the memory taken does not grow with the file. A
    // file longer than any scale's totals is refused before a record is read.
    files::RegularFile file;
    std::string why;
    // Open refuses a file larger than kMaxSummaryBytes with kTooLarge before any byte is read; any
    // other open failure gives the general message.
    const files::ReadError opened = file.Open(FilePath("summary.dat"), kMaxSummaryBytes, why);
    if (opened == files::ReadError::kTooLarge) {
        progress_.ErrorBox(Text("IDS_160") + kBreak + Text("strSUMMARY_TOO_LARGE"));
        return false;
    }
    if (opened != files::ReadError::kNone) {
        progress_.ErrorBox(Text("IDS_157"));
        return false;
    }
    const int64_t size = file.Size();
    progress_.Start(core::Bar::kTotal, size, Text("IDS_158"));
    progress_.Start(core::Bar::kFile, size, Text("IDS_159"));
    // When now_ is set it supplies the time; a single time stamp is taken for the whole import and
    // used as the creation date of every row.
    const db::DateTime now = now_ ? now_() : db::DateTime::Now();
    const auto failed = [&](const std::string &reason) {
        progress_.ErrorBox(Text("IDS_160") + kBreak + reason);
        progress_.Stop();
        return false;
    };

    // One transaction: a damaged record anywhere in the file leaves TMP_LOG as it was (and the totals
    // in the scale).
    db::Transaction tx(db_);
    // The buffer holds 2048 summary records, and each read asks for at most that much or for what
    // remains of the file.
    std::string piece(kSummaryRecordBytes * 2048, '\0');
    for (int64_t at = 0; at < size;) {
        const int64_t got =
            file.ReadAt(at, piece.data(), size_t(std::min<int64_t>(int64_t(piece.size()), size - at)));
        if (got < 0) {
            const std::string values[] = {FilePath("summary.dat"), std::strerror(EIO)};
            return failed(core::FillInValues(Text("strSCALEFILE_READ"), values));
        }
        if (got == 0)
            break; // the file has shrunk since it was opened
        // Cursor offsets are counted within the current piece, so at is added to them for file
        // offsets and progress.
        RecordCursor<SummaryRecord> cursor(std::string_view(piece.data(), size_t(got)), DecodeSummary);
        while (!cursor.atEnd()) {
            auto r = cursor.Next();
            if (!r)
                return failed(Text("IDS_FILE") + "summary.dat" + Text("IDS_RECORD") +
                              std::to_string(at + int64_t(r.error().offset)));
            core::TotalsValues v;
            v.pluNum = r->pluNum;
            // Each record's product name is looked up, and the not-found text is used when the
            // look-up fails.
            v.pluName = GetPLUNameByNum(r->pluNum);
            v.dayWeight = int64_t(r->dayWeight);
            v.dayCount = r->dayCount;
            v.monthWeight = int64_t(r->monthWeight);
            v.monthCount = r->monthCount;
            if (r->transDate)
                v.transDate = db::DateTime{
                    r->transDate->year, r->transDate->month, r->transDate->day, r->transDate->hour, 0, 0};
            v.createDate = now;
            v.balance = scaleName;
            if (auto s = core::cmdInsertTmpLog(db_, v); !s.ok())
                return failed(core::DatabaseFailureReason(s, texts_));
            // The summary is the only file in this import, so both bars show the same position.
            Position(at + int64_t(cursor.pos()), at + int64_t(cursor.pos()));
        }
        at += got;
    }
    if (auto s = tx.Commit(); !s.ok())
        return failed(core::DatabaseFailureReason(s, texts_));
    progress_.Stop();
    return true;
}

bool TScaleReader::CopyScaleFiles(const std::string &card, int mode) {
    // kCopyTotalsFromCard copies summary.dat alone from the card; every other mode copies the six
    // catalogue files. kCopyToCard copies from the files folder to the card, and any other mode
    // copies from the card to the folder.
    const int count = mode == kCopyTotalsFromCard ? 1 : 6;
    progress_.Start(core::Bar::kTotal, count, Text("IDS_187"));
    progress_.Start(core::Bar::kFile, count, Text("IDS_187"));
    std::string cardFolder = card;
    if (!cardFolder.empty() && cardFolder.back() != '/')
        cardFolder += '/';
    bool ok = true;
    try {
        // Thrown before any file is copied when the card folder is empty or not a directory.
        if (card.empty() || !std::filesystem::is_directory(card))
            throw FileCopyError("no card folder");
        for (int i = 0; i < count; ++i) {
            const std::string name = mode == kCopyTotalsFromCard ? "summary.dat" : kFiles[size_t(i)].name;
            const std::string src = mode == kCopyToCard ? FilePath(name) : cardFolder + name;
            const std::string dst = mode == kCopyToCard ? cardFolder + name : FilePath(name);
            CopyFileKeepDate(src, dst);
            // Progress here counts files, not bytes.
            Position(i + 1, i + 1);
        }
    } catch (const std::exception &) {
        progress_.ErrorBox(Text("IDS_191"));
        ok = false;
    }
    progress_.Stop();
    return ok;
}

bool TScaleReader::WriteMemoryCard(const std::string &card, int layout) {
    // When no builder is set, this returns false without any message.
    if (!build_ || !build_(layout))
        return false; // the builder has shown its own message
    // CopyScaleFiles has already shown IDS_191, and IDS_192 is shown after it.
    if (!CopyScaleFiles(card, kCopyToCard)) {
        progress_.ErrorBox(Text("IDS_192"));
        return false;
    }
    return true;
}

bool TScaleReader::ReadTotalsFromCard(const std::string &card) {
    if (!CopyScaleFiles(card, kCopyTotalsFromCard))
        return false;
    // The IDS_193 text is stored as the scale name (balance) of every imported totals row.
    if (!ImportSummaryFile(Text("IDS_193"))) {
        progress_.ErrorBox(Text("IDS_194"));
        return false;
    }
    return true;
}

bool TScaleReader::RestoreFromCard(const std::string &card, int layout) {
    if (!CopyScaleFiles(card, kCopyFromCard))
        return false;
    // The copied files replace the ones in the files folder before the import reads them, so they
    // stay there even when the import fails.
    if (!ImportScaleFiles(layout)) {
        progress_.ErrorBox(Text("IDS_195"));
        return false;
    }
    return true;
}

} // namespace engine
