#include "unitScaleReader.h"

#include "core/dmMainDataQueries.h"
#include "core/dmMainServices.h"
#include "scalefiles/logo.h"
#include "scalefiles/recordfile.h"
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"
#include "db/transaction.h"
#include "core/unitFileCopy.h"


#include <array>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace exchange {

namespace {

constexpr const char *kBreak = "\n\r";

// The six catalogue files in the order they are read, with their open-failure and caption texts.
struct CatalogueFile {
    const char *name;
    const char *openError;
    const char *caption;
};
constexpr std::array<CatalogueFile, 6> kFiles{{
    {"products.dat", "IDS_78", "IDS_79"},
    {"format.dat", "IDS_103", "IDS_104"},
    {"text.dat", "IDS_112", "IDS_113"},
    {"keyboard.dat", "IDS_125", "IDS_126"},
    {"barcode.dat", "IDS_143", "IDS_146"},
    {"logo.dat", "IDS_150", "IDS_152"},
}};

// Decodes every record of a file; false with the error when the file is damaged.
template <class R>
bool DecodeAll(std::string_view bytes, scalefiles::RecordCursor<R> cursor,
               std::vector<std::pair<R, size_t>> &out, scalefiles::Error &error) {
    (void)bytes;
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

} // namespace

int64_t FileSizeOrMinusOne(const std::string &path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec))
        return -1;
    return static_cast<int64_t>(size);
}

std::string FormatShelfLifeText(uint64_t days, int hours, int minutes, const maindata::TextLookup &texts) {
    return maindata::FormatShelfLife(int64_t(days), hours, minutes, texts.Text("IDS_44"),
                                     texts.Text("IDS_45"), texts.Text("IDS_46"));
}

TScaleReader::TScaleReader(db::Connection &user, maindata::Progress &progress,
                           const maindata::TextLookup &texts, std::string filesFolder)
    : db_(user), progress_(progress), texts_(texts), folder_(std::move(filesFolder)) {
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
}

std::string TScaleReader::Text(std::string_view id) const {
    return texts_.Text(id);
}

void TScaleReader::Position(int64_t file, int64_t total) {
    progress_.Move(maindata::Bar::kFile, file);
    progress_.Move(maindata::Bar::kTotal, total);
    progress_.KeepAlive();
}

std::string TScaleReader::FilePath(std::string_view name) const {
    return folder_ + std::string(name);
}

std::string TScaleReader::GetPLUNameByNum(int num) {
    std::string name;
    if (!maindata::GetPLUNameByNum(db_, num, Text("strPLU_NOT_CODE"), Text("strPLU_NOT_FOUND"), name).ok())
        return Text("strPLU_NOT_FOUND");
    return name;
}

bool TScaleReader::ClearAllData() {
    // Inside the caller's transaction this runs as a savepoint: all of it or nothing.
    const db::Status s = maindata::ClearAllData(db_, Text("strEMPTY_SHE"), Text("strEMPTY_HE"));
    if (!s.ok()) {
        progress_.ErrorBox(Text("IDS_DB") + s.message());
        return false;
    }
    return true;
}

bool TScaleReader::ImportScaleFiles(int layout) {
    using namespace scalefiles;
    int64_t total = 0;
    for (const auto &f : kFiles)
        total += FileSizeOrMinusOne(FilePath(f.name));
    progress_.Start(maindata::Bar::kTotal, total, Text("IDS_76"));

    // First every file is read and decoded whole: nothing is cleared before all six are sound.
    std::array<std::string, 6> bytes;
    std::vector<std::pair<ProductRecord, size_t>> products;
    std::vector<std::pair<FormatRecord, size_t>> formats;
    std::vector<std::pair<TextRecord, size_t>> texts;
    std::vector<std::pair<KeyRecord, size_t>> keys;
    std::vector<std::pair<BarcodeRecord, size_t>> barcodes;
    std::vector<std::pair<LogoRecord, size_t>> logos;
    for (size_t i = 0; i < kFiles.size(); ++i) {
        auto read = ReadFileBytes(FilePath(kFiles[i].name));
        if (!read) {
            progress_.ErrorBox(Text(kFiles[i].openError));
            progress_.Stop();
            return false;
        }
        bytes[i] = std::move(*read);
        Error error{ErrorCode::kTruncated, {}, 0, 0, {}};
        const std::string_view b = bytes[i];
        bool ok = true;
        switch (i) {
        case 0:
            ok = DecodeAll(b, RecordCursor<ProductRecord>(b, DecodeProduct), products, error);
            break;
        case 1:
            ok = DecodeAll(b, RecordCursor<FormatRecord>(b, DecodeFormat), formats, error);
            break;
        case 2:
            ok = DecodeAll(b, RecordCursor<TextRecord>(b, DecodeText), texts, error);
            break;
        case 3:
            ok = DecodeAll(b, RecordCursor<KeyRecord>(b, DecodeKey), keys, error);
            break;
        case 4:
            ok = DecodeAll(b, RecordCursor<BarcodeRecord>(b, DecodeBarcode), barcodes, error);
            break;
        default:
            ok = DecodeAll(b, RecordCursor<LogoRecord>(b, DecodeLogo), logos, error);
            break;
        }
        if (!ok) {
            progress_.ErrorBox(Text("IDS_201") + kBreak + Text("IDS_FILE") + kFiles[i].name +
                               Text("IDS_RECORD") + std::to_string(error.offset) +
                               (error.message.empty() ? "" : ": " + error.message));
            progress_.Stop();
            return false;
        }
    }

    db::Transaction tx(db_);
    auto dbFailed = [&](const db::Status &s) {
        progress_.ErrorBox(Text("IDS_DB") + s.message());
        progress_.Stop();
        return false; // the transaction rolls back: the catalogue stays as it was
    };
    if (!tx.status().ok())
        return dbFailed(tx.status());
    if (!ClearAllData()) {
        progress_.Stop();
        return false;
    }
    int64_t done = 0;
    auto step = [&](size_t fileIndex, size_t pos) {
        Position(int64_t(pos), done + int64_t(pos));
        (void)fileIndex;
    };
    auto startFile = [&](size_t i) {
        progress_.Start(maindata::Bar::kFile, int64_t(bytes[i].size()), Text(kFiles[i].caption));
    };
    auto endFile = [&](size_t i) { done += int64_t(bytes[i].size()); };

    startFile(0);
    for (const auto &[p, pos] : products) {
        maindata::PluValues v;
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
        const ShelfLife life = SplitShelfLife(p.shelfLifeMinutes);
        v.uptimeDay = int(life.days);
        v.uptimeHour = life.hours;
        v.uptimeMin = life.minutes;
        v.uptime = FormatShelfLifeText(life.days, life.hours, life.minutes, texts_);
        v.sertCode = p.sertCode;
        v.mainGroup = p.mainGroup;
        const std::pair<const std::string *, std::pair<std::string *, std::string *>> fields[] = {
            {&p.name, {&v.pluNameScale, &v.pluNameWatch}},
            {&p.contents, {&v.pluContScale, &v.pluContWatch}},
            {&p.advert, {&v.advertScale, &v.advertWatch}}};
        for (const auto &[src, dst] : fields) {
            auto t = ReadScaleTextLine(*src, 0);
            *dst.first = t ? t->raw : *src;
            *dst.second = t ? t->plain : std::string();
        }
        if (auto s = maindata::cmdInsertPLU(db_, v); !s.ok())
            return dbFailed(s);
        step(0, pos);
    }
    endFile(0);

    startFile(1);
    for (const auto &[f, pos] : formats) {
        for (size_t k = 0; k < kSlotCount; ++k) {
            const LabelSlot &slot = f.slots[k];
            maindata::ElementPlacement e{slot.x, slot.y, slot.h, slot.l, slot.param, slot.status};
            if (auto s = maindata::cmdTransLabelDetail(db_, f.number, int(k) + kFirstSlot, e); !s.ok())
                return dbFailed(s);
            step(1, pos - kFormatRecordBytes + 8 + (k + 1) * 6);
        }
    }
    endFile(1);

    startFile(2);
    for (const auto &[t, pos] : texts) {
        auto line = ReadScaleTextLine(t.scaleText, 0);
        const std::string plain = line ? line->plain : std::string();
        if (auto s = maindata::cmdCopyLabelText(db_, t.labelNumber, t.textNumber, t.scaleText, plain);
            !s.ok())
            return dbFailed(s);
        step(2, pos);
    }
    const std::string loadShe = Text("strLOAD_SHE"), loadHe = Text("strLOAD_HE");
    if (auto s = maindata::cmdClearAllLabel(db_, loadShe); !s.ok())
        return dbFailed(s);
    if (auto s = maindata::cmdCopyLabel(db_, 1, loadShe + " 1", 7, 1); !s.ok())
        return dbFailed(s);
    endFile(2);

    startFile(3);
    for (const auto &[k, pos] : keys) {
        std::optional<int> plu;
        if (k.pluNum != 0)
            plu = k.pluNum;
        if (auto s = maindata::cmdCopyKeyDetail(db_, layout, k.keyNumber, plu, k.keyType); !s.ok())
            return dbFailed(s);
        step(3, pos);
    }
    if (auto s = maindata::cmdCopyKey(db_, layout, loadShe + " " + std::to_string(layout)); !s.ok())
        return dbFailed(s);
    endFile(3);

    startFile(4);
    for (const auto &[b, pos] : barcodes) {
        maindata::BarPositions positions;
        for (size_t i = 0; i < positions.size(); ++i) {
            auto [letter, digit] = SplitBarcodePosition(b.positions[i]);
            positions[i] = {letter, digit};
        }
        if (auto s = maindata::cmdCopyBar(db_, b.number, loadHe + " " + std::to_string(b.number), positions);
            !s.ok())
            return dbFailed(s);
        step(4, pos);
    }
    endFile(4);

    startFile(5);
    for (const auto &[l, pos] : logos) {
        auto picture = ImportedLogoPicture(l.dots);
        std::optional<std::string> logo;
        if (picture)
            logo = std::move(*picture);
        if (auto s = maindata::cmdCopyLogo(db_, l.number, loadHe + " " + std::to_string(l.number), logo);
            !s.ok())
            return dbFailed(s);
        step(5, pos);
    }
    endFile(5);

    if (auto s = tx.Commit(); !s.ok())
        return dbFailed(s);
    progress_.Stop();
    return true;
}

bool TScaleReader::ImportSummaryFile(const std::string &scaleName) {
    using namespace scalefiles;
    auto read = ReadFileBytes(FilePath("summary.dat"));
    if (!read) {
        progress_.ErrorBox(Text("IDS_157"));
        return false;
    }
    const std::string bytes = std::move(*read);
    progress_.Start(maindata::Bar::kTotal, int64_t(bytes.size()), Text("IDS_158"));
    progress_.Start(maindata::Bar::kFile, int64_t(bytes.size()), Text("IDS_159"));
    const db::DateTime now = now_ ? now_() : db::DateTime::Now();

    // The whole file is checked first: a damaged file adds no row (and its totals stay in the scale).
    std::vector<std::pair<SummaryRecord, size_t>> records;
    Error error{ErrorCode::kTruncated, {}, 0, 0, {}};
    if (!DecodeAll(std::string_view(bytes), RecordCursor<SummaryRecord>(bytes, DecodeSummary), records,
                   error)) {
        progress_.ErrorBox(Text("IDS_160") + kBreak + Text("IDS_FILE") + "summary.dat" + Text("IDS_RECORD") +
                           std::to_string(error.offset));
        progress_.Stop();
        return false;
    }
    db::Transaction tx(db_);
    for (const auto &[r, pos] : records) {
        maindata::TotalsValues v;
        v.pluNum = r.pluNum;
        v.pluName = GetPLUNameByNum(r.pluNum);
        v.dayWeight = int64_t(r.dayWeight);
        v.dayCount = r.dayCount;
        v.monthWeight = int64_t(r.monthWeight);
        v.monthCount = r.monthCount;
        if (r.transDate)
            v.transDate = db::DateTime{
                r.transDate->year, r.transDate->month, r.transDate->day, r.transDate->hour, 0, 0};
        v.createDate = now;
        v.balance = scaleName;
        if (auto s = maindata::cmdInsertTmpLog(db_, v); !s.ok()) {
            progress_.ErrorBox(Text("IDS_160") + kBreak + s.message());
            progress_.Stop();
            return false;
        }
        Position(int64_t(pos), int64_t(pos));
    }
    if (auto s = tx.Commit(); !s.ok()) {
        progress_.ErrorBox(Text("IDS_160") + kBreak + s.message());
        progress_.Stop();
        return false;
    }
    progress_.Stop();
    return true;
}

bool TScaleReader::CopyScaleFiles(const std::string &card, int mode) {
    const int count = mode == kCopyTotalsFromCard ? 1 : 6;
    progress_.Start(maindata::Bar::kTotal, count, Text("IDS_187"));
    progress_.Start(maindata::Bar::kFile, count, Text("IDS_187"));
    std::string cardFolder = card;
    if (!cardFolder.empty() && cardFolder.back() != '/')
        cardFolder += '/';
    bool ok = true;
    try {
        if (card.empty() || !std::filesystem::is_directory(card))
            throw FileCopyError("no card folder");
        for (int i = 0; i < count; ++i) {
            const std::string name = mode == kCopyTotalsFromCard ? "summary.dat" : kFiles[size_t(i)].name;
            const std::string src = mode == kCopyToCard ? FilePath(name) : cardFolder + name;
            const std::string dst = mode == kCopyToCard ? cardFolder + name : FilePath(name);
            CopyFileKeepDate(src, dst);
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
    if (!build_ || !build_(layout))
        return false; // the builder has shown its own message
    if (!CopyScaleFiles(card, kCopyToCard)) {
        progress_.ErrorBox(Text("IDS_192"));
        return false;
    }
    return true;
}

bool TScaleReader::ReadTotalsFromCard(const std::string &card) {
    if (!CopyScaleFiles(card, kCopyTotalsFromCard))
        return false;
    if (!ImportSummaryFile(Text("IDS_193"))) {
        progress_.ErrorBox(Text("IDS_194"));
        return false;
    }
    return true;
}

bool TScaleReader::RestoreFromCard(const std::string &card, int layout) {
    if (!CopyScaleFiles(card, kCopyFromCard))
        return false;
    if (!ImportScaleFiles(layout)) {
        progress_.ErrorBox(Text("IDS_195"));
        return false;
    }
    return true;
}

} // namespace exchange
