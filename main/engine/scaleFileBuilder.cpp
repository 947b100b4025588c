#include "scaleFileBuilder.h"
#include "unitScaleFileTexts.h"

#include "core/unitDataServices.h"
#include "core/unitMainDataTexts.h"
#include "core/unitScaleFormats.h"
#include "core/unitSharedQueries.h"
#include "db/datetime.h"
#include "db/statement.h"

#include "scalefiles/logo.h"
#include "scalefiles/recordfile.h"
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

namespace {

const char *const kBreak = "\n\r";

BuildFailure Fail(const std::string &head, const std::string &detail = {}) {
    BuildFailure f;
    f.message = head;
    if (!detail.empty())
        f.message += kBreak + detail;
    return f;
}

// Puts a complete temporary file in the place of `target`; the system's error number of a failure, 0
// on success. The older file is removed first rather than renamed over: a rename over an existing
// file makes the file system write the new file's blocks out there and then (about 0.7 ms for the
// products of 10,000 products), which nothing here needs. The older file is of no use once a build
// has started (a failed build removes it as well), and the files are only read after the build.
int RenameInPlace(const std::filesystem::path &temp, const std::filesystem::path &target) {
    std::error_code ec;
    std::filesystem::remove(target, ec);
    if (!ec)
        std::filesystem::rename(temp, target, ec);
    return ec ? (ec.value() ? ec.value() : EIO) : 0;
}

// The system's error number a file error carries.
int ErrorNumber(const scalefiles::Error &e) {
    return e.value ? int(e.value) : EIO;
}

// A data file written under "<name>.tmp" and renamed when complete. Left uncommitted, the temporary
// file and any older file of the name are removed. Each step gives the system's error number of its
// failure (0 on success), which FileFailureReason words.
class PendingFile {
public:
    explicit PendingFile(std::filesystem::path target) : target_(std::move(target)) {
        temp_ = target_;
        temp_ += ".tmp";
    }
    ~PendingFile() {
        if (committed_)
            return;
        writer_.reset();
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        std::filesystem::remove(target_, ec);
    }
    int Create() {
        auto w = scalefiles::RecordFileWriter::Create(temp_);
        if (!w)
            return ErrorNumber(w.error());
        writer_.emplace(std::move(*w));
        return 0;
    }
    int Append(std::string_view record) {
        const scalefiles::Status s = writer_->Append(record);
        return s ? 0 : ErrorNumber(s.error());
    }
    // Closes and renames.
    int Commit() {
        if (const scalefiles::Status s = writer_->Close(); !s)
            return ErrorNumber(s.error());
        writer_.reset();
        if (const int err = RenameInPlace(temp_, target_))
            return err;
        committed_ = true;
        return 0;
    }

private:
    std::filesystem::path target_, temp_;
    std::optional<scalefiles::RecordFileWriter> writer_;
    bool committed_ = false;
};

// Whole-file write for the logo pictures, through a temporary name as well.
int WriteWholeFile(const std::filesystem::path &path, std::string_view bytes) {
    PendingFile file(path);
    if (const int err = file.Create())
        return err;
    if (const int err = file.Append(bytes))
        return err;
    return file.Commit();
}

// Column positions of qryTransPLU, looked up once.
struct PluColumns {
    int pluNum, pluStat, labelFmt, barFmt, barPr, price, packWeig, codeNum, datSale, uptimeDay, uptimeHour,
        uptimeMin, sertCode, mainGroup, name, contents, advert, nameWatch;
    explicit PluColumns(const db::Statement &st)
        : pluNum(st.ColumnIndex("PLU_NUM")), pluStat(st.ColumnIndex("PLU_STAT")),
          labelFmt(st.ColumnIndex("LABEL_FMT")), barFmt(st.ColumnIndex("BAR_FMT")),
          barPr(st.ColumnIndex("BAR_PR")), price(st.ColumnIndex("PLU_PRICE")),
          packWeig(st.ColumnIndex("PACK_WEIG")), codeNum(st.ColumnIndex("CODE_NUM")),
          datSale(st.ColumnIndex("DAT_SALE")), uptimeDay(st.ColumnIndex("UPTIMEDAY")),
          uptimeHour(st.ColumnIndex("UPTIMEHOUR")), uptimeMin(st.ColumnIndex("UPTIMEMIN")),
          sertCode(st.ColumnIndex("SERT_CODE")), mainGroup(st.ColumnIndex("MAIN_GROUP")),
          name(st.ColumnIndex("PLU_NAME_SCALE")), contents(st.ColumnIndex("PLU_CONT_SCALE")),
          advert(st.ColumnIndex("ADVERT_SCALE")), nameWatch(st.ColumnIndex("PLU_NAME_WATCH")) {}
    bool ok() const {
        for (int i : {pluNum, pluStat, labelFmt, barFmt, barPr, price, packWeig, codeNum, datSale, uptimeDay,
                      uptimeHour, uptimeMin, sertCode, mainGroup, name, contents, advert, nameWatch})
            if (i < 0)
                return false;
        return true;
    }
};

bool IsNull(const db::Statement &st, int i) {
    return st.ColumnType(i) == db::ValueType::Null;
}

// An integer column as a 32-bit value (NULL reads as 0); a wider value is refused naming the column, so
// that the record encoder never sees a value cut to its low bytes. The refusal comes worded.
std::optional<std::string> Int32Value(int64_t v, const char *column, int32_t &out,
                                      const core::TextLookup &texts) {
    if (v < INT32_MIN || v > INT32_MAX)
        return core::FillIn(texts.Text("strFIELD_RANGE"), {std::to_string(v), column});
    out = int32_t(v);
    return std::nullopt;
}

int32_t Clamp32(int64_t v) {
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// A ScaleText column's bytes, valid until the statement moves on: NULL or zero bytes give 00 00 0D.
std::string_view ScaleTextBytes(const db::Statement &st, int i) {
    std::string_view bytes;
    switch (st.ColumnType(i)) {
    case db::ValueType::Null:
        break;
    case db::ValueType::Blob:
        bytes = st.ColumnBlob(i);
        break;
    default:
        bytes = st.ColumnText(i);
        break;
    }
    return bytes.empty() ? std::string_view("\x00\x00\x0D", 3) : bytes;
}

// One product row as read, copied out of the statement: integers as stored (NULL as 0), the texts'
// bytes (scale texts already 00 00 0D when empty).
struct ProductRow {
    int64_t pluNum = 0, pluStat = 0, labelFmt = 0, barFmt = 0, barPr = 0, price = 0, packWeig = 0,
            codeNum = 0, uptimeDay = 0, uptimeHour = 0, uptimeMin = 0, mainGroup = 0;
    bool pluNumNull = false, nameWatchNull = false;
    std::optional<db::Value> datSale; // none for NULL
    // The texts, as places in the batch's text store.
    struct Text {
        size_t at = 0, size = 0;
    };
    Text sertCode, name, contents, advert, nameWatch;

    // The texts go to the end of `store`, so that a batch's rows share one buffer and reading a row
    // allocates nothing once the buffer has grown.
    void Read(const db::Statement &st, const PluColumns &c, std::string &store) {
        auto keep = [&store](std::string_view bytes) {
            Text t{store.size(), bytes.size()};
            store.append(bytes);
            return t;
        };
        pluNumNull = IsNull(st, c.pluNum);
        pluNum = st.ColumnInt64(c.pluNum);
        pluStat = st.ColumnInt64(c.pluStat);
        labelFmt = st.ColumnInt64(c.labelFmt);
        barFmt = st.ColumnInt64(c.barFmt);
        barPr = st.ColumnInt64(c.barPr);
        price = st.ColumnInt64(c.price);
        packWeig = st.ColumnInt64(c.packWeig);
        codeNum = st.ColumnInt64(c.codeNum);
        uptimeDay = st.ColumnInt64(c.uptimeDay);
        uptimeHour = st.ColumnInt64(c.uptimeHour);
        uptimeMin = st.ColumnInt64(c.uptimeMin);
        mainGroup = st.ColumnInt64(c.mainGroup);
        if (IsNull(st, c.datSale))
            datSale.reset();
        else
            datSale = st.Column(c.datSale);
        sertCode = keep(st.ColumnText(c.sertCode)); // NULL reads as empty
        name = keep(ScaleTextBytes(st, c.name));
        contents = keep(ScaleTextBytes(st, c.contents));
        advert = keep(ScaleTextBytes(st, c.advert));
        nameWatchNull = IsNull(st, c.nameWatch);
        nameWatch = keep(nameWatchNull ? std::string_view() : st.ColumnText(c.nameWatch));
    }
};

// Rows read together, their texts in one buffer.
struct ProductBatch {
    std::vector<ProductRow> rows;
    size_t count = 0;
    std::string store;

    std::string_view TextOf(const ProductRow::Text &t) const {
        return std::string_view(store).substr(t.at, t.size);
    }
};

// Steps the product query on a thread of its own while the calling thread encodes and writes what it
// has read: the rows go over in batches, at most kDepth of them filled or being filled at a time,
// and a batch written goes back to be filled again (its storage reused), so memory does not grow
// with the catalogue.
//
// From construction to destruction only the reading thread uses the statement and its connection.
// The destructor stops the reading (at the next row) and joins the thread, on every way out of the
// writer's loop. Where no thread can be started, Next() reads each batch on the calling thread.
class ProductReader {
public:
    static constexpr size_t kBatchRows = 512;
    static constexpr size_t kDepth = 4;

    // `st` stands on its first row when `more`.
    ProductReader(db::Statement st, bool more, const PluColumns &columns)
        : st_(std::move(st)), more_(more), columns_(columns), batches_(kDepth) {
        for (ProductBatch &b : batches_) {
            b.rows.resize(kBatchRows);
            free_.push_back(&b);
        }
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error &) {
            // Read on the calling thread instead.
        }
    }
    ~ProductReader() {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    ProductReader(const ProductReader &) = delete;
    ProductReader &operator=(const ProductReader &) = delete;

    // The next rows read, in query order; none at the end (then status() tells whether the query ran
    // through). The rows stay valid until the next call. An exception thrown while reading comes out here.
    const ProductBatch *Next() {
        if (!thread_.joinable()) {
            ProductBatch &b = batches_.front();
            Fill(b);
            return b.count ? &b : nullptr;
        }
        std::unique_lock lock(mutex_);
        if (current_) {
            free_.push_back(current_);
            current_ = nullptr;
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return !filled_.empty() || ended_; });
        if (filled_.empty()) {
            if (error_)
                std::rethrow_exception(error_);
            return nullptr;
        }
        current_ = filled_.front();
        filled_.pop_front();
        return current_;
    }
    // After the end: the query's status.
    const db::Status &status() const { return status_; }

private:
    // Fills the batch from the statement, stopping early when cancelled.
    void Fill(ProductBatch &b) {
        b.count = 0;
        b.store.clear();
        while (more_ && b.count < kBatchRows && !cancelled_.load(std::memory_order_relaxed)) {
            b.rows[b.count++].Read(st_, columns_, b.store);
            more_ = st_.Next();
        }
        if (!more_)
            status_ = st_.status();
    }

    void Run() {
        try {
            for (;;) {
                ProductBatch *b = nullptr;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [this] { return !free_.empty() || cancelled_; });
                    if (cancelled_)
                        break;
                    b = free_.front();
                    free_.pop_front();
                }
                Fill(*b);
                std::lock_guard lock(mutex_);
                if (b->count)
                    filled_.push_back(b);
                else
                    free_.push_back(b);
                if (!more_ || cancelled_)
                    break;
                changed_.notify_all();
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            error_ = std::current_exception();
        }
        st_ = db::Statement(); // done with the connection
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }

    db::Statement st_;
    bool more_;
    const PluColumns columns_;
    std::vector<ProductBatch> batches_;
    db::Status status_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ProductBatch *> free_, filled_; // guarded by mutex_
    ProductBatch *current_ = nullptr;          // the batch the writer holds
    bool ended_ = false;                       // guarded by mutex_
    std::atomic<bool> cancelled_{false};
    std::exception_ptr error_; // guarded by mutex_
    std::thread thread_;       // last: started once everything above is in place
};

// Encodes product rows and appends their records to products.dat.
struct ProductWriter {
    int workMode;
    const core::DefaultLabel &def;
    const core::TextLookup &texts;
    PendingFile &file;
    scalefiles::ProductRecord r;
    std::string record; // one record's bytes, its storage reused

    std::string Text(std::string_view id) const { return texts.Text(id); }
    std::optional<BuildFailure> Write(const ProductRow &row, const ProductBatch &batch);
};

std::optional<BuildFailure> ProductWriter::Write(const ProductRow &row, const ProductBatch &batch) {
    std::optional<std::string> error; // the refusal, worded
    auto take = [&](int64_t v, const char *column, int32_t &out) {
        if (!error)
            error = Int32Value(v, column, out, texts);
    };
    take(row.pluNum, "PLU_NUM", r.pluNum);
    take(row.pluStat, "PLU_STAT", r.pluStat);
    int32_t labelFmt = 0, barFmt = 0; // mode 2000 sends its fixed formats whatever these hold
    if (workMode != 2000) {
        take(row.labelFmt, "LABEL_FMT", labelFmt);
        take(row.barFmt, "BAR_FMT", barFmt);
    }
    const core::ScaleFormats formats = core::ChooseScaleFormats(workMode, labelFmt, barFmt, def);
    r.labelFormat = int32_t(formats.label);
    r.barcodeFormat = int32_t(formats.barcode);
    take(row.barPr, "BAR_PR", r.barcodePrefix);
    take(row.price, "PLU_PRICE", r.price);
    take(row.packWeig, "PACK_WEIG", r.tare);
    take(row.codeNum, "CODE_NUM", r.code);
    take(row.mainGroup, "MAIN_GROUP", r.mainGroup);
    r.saleDate.reset();
    if (!error && row.datSale) {
        db::Status dateError;
        auto date = db::ReadDateTime(*row.datSale, &dateError);
        if (!dateError.ok())
            error = Text("strSALE_DATE");
        else if (date)
            r.saleDate = scalefiles::SaleDate{date->year, date->month,  date->day,
                                              date->hour, date->minute, date->second};
    }
    if (!error) {
        auto minutes = scalefiles::ShelfLifeMinutes(row.uptimeDay, row.uptimeHour, row.uptimeMin);
        if (minutes)
            r.shelfLifeMinutes = *minutes;
        else
            error = ScaleFileErrorText(minutes.error(), texts);
    }
    // Copied into the record's own strings, whose storage is reused from record to record.
    r.sertCode.assign(batch.TextOf(row.sertCode));
    r.name.assign(batch.TextOf(row.name));
    r.contents.assign(batch.TextOf(row.contents));
    r.advert.assign(batch.TextOf(row.advert));
    if (!error && workMode == 1000) {
        for (std::string *text : {&r.name, &r.contents, &r.advert}) {
            auto cleared = scalefiles::ClearFontBytes(*text);
            if (!cleared) {
                error = ScaleFileErrorText(cleared.error(), texts);
                break;
            }
            *text = std::move(*cleared);
        }
    }
    if (!error) {
        if (scalefiles::Status encoded = scalefiles::EncodeInto(r, record); !encoded)
            error = ScaleFileErrorText(encoded.error(), texts);
    }
    if (error) {
        std::string who = Text("strPRODUCT_NO") + std::to_string(row.pluNumNull ? 0 : row.pluNum);
        if (!row.nameWatchNull)
            who += " \"" + std::string(batch.TextOf(row.nameWatch)) + "\"";
        return Fail(Text("IDS_22"), who + ": " + *error);
    }
    if (const int err = file.Append(record))
        return Fail(Text("IDS_22"), core::FileFailureReason(err, texts));
    return std::nullopt;
}

} // namespace

ScaleFileBuilder::ScaleFileBuilder(db::Connection &conn, int workMode, std::filesystem::path folder,
                                   core::Progress &progress, const core::TextLookup &texts)
    : conn_(conn), workMode_(workMode), folder_(std::move(folder)), progress_(progress), texts_(texts) {
    if (workMode_ == 2000)
        first_ = last_ = 0;
}

std::string ScaleFileBuilder::Text(std::string_view id) const {
    return texts_.Text(id);
}

std::string ScaleFileBuilder::ErrorText(const scalefiles::Error &error) const {
    return ScaleFileErrorText(error, texts_);
}

std::string ScaleFileBuilder::FileReason(int err) const {
    return core::FileFailureReason(err, texts_);
}

std::string ScaleFileBuilder::DbDetail(const db::Status &s) const {
    return Text("strDB_FAILURE") + core::DatabaseFailureReason(s, texts_);
}

// Both bars advance together, and the window processes what is pending.
void ScaleFileBuilder::Step() {
    progress_.Step(core::Bar::kFile);
    progress_.Step(core::Bar::kTotal);
    progress_.KeepAlive();
}

std::optional<BuildFailure> ScaleFileBuilder::BuildScaleFiles() {
    core::DefaultLabel def;
    db::Status s = core::GetDefaultLabel(conn_, workMode_, def);
    if (!s.ok())
        return Fail(Text("IDS_22"), DbDetail(s));
    if (auto f = WriteProducts(def))
        return f;
    if (auto f = WriteFormats())
        return f;
    if (auto f = WriteTexts())
        return f;
    if (auto f = WriteBarcodes())
        return f;
    return WriteLogos();
}

std::optional<BuildFailure> ScaleFileBuilder::WriteProducts(const core::DefaultLabel &def) {
    const int n = last_ - first_ + 1;
    PendingFile file(folder_ / scalefiles::ScaleFileName(scalefiles::ScaleFileType::kProducts));
    if (const int err = file.Create())
        return Fail(Text("IDS_1"), FileReason(err));
    // The products go by number. Rows stored in that order (the usual case: numbered as they were
    // added) are read as stored, without a look-up through the number's index for each row. The
    // stored read starts first, so that the walk over the index (which also counts the rows for the
    // bars) and the rows read belong to the same reading of the file.
    db::Statement st = core::qryTransPLUStored(conn_);
    bool more = st.Next();
    int64_t rows = 0;
    bool stored = true;
    {
        db::Statement order = core::qryTransPLUOrder(conn_);
        int64_t last = std::numeric_limits<int64_t>::min();
        while (order.Next()) {
            const int64_t id = order.ColumnInt64(0);
            stored = stored && id > last;
            last = id;
            ++rows;
        }
        if (!order.status().ok())
            return Fail(Text("IDS_22"), DbDetail(order.status()));
    }
    if (!stored) {
        st = core::qryTransPLU(conn_);
        more = st.Next();
    }
    const PluColumns c(st);
    if (!st.status().ok() || !c.ok())
        return Fail(
            Text("IDS_22"),
            DbDetail(st.status().ok() ? db::Status(db::ErrorCode::NoSuchField, "TBL_PLU") : st.status()));

    const int bars = int(std::min<int64_t>(rows, INT_MAX - 87 * 10 - 103));
    progress_.Start(core::Bar::kTotal, bars + 87 * n + 103, Text("IDS_2"));
    progress_.Start(core::Bar::kFile, bars, Text("IDS_4"));

    // From here to the reader's end only its thread uses the connection; the rows are encoded,
    // written and shown on the bars here.
    std::optional<db::Status> readStatus;
    {
        ProductReader reader(std::move(st), more, c);
        ProductWriter writer{workMode_, def, texts_, file, {}, {}};
        while (const ProductBatch *batch = reader.Next()) {
            for (size_t k = 0; k < batch->count; ++k) {
                if (auto f = writer.Write(batch->rows[k], *batch))
                    return f;
                Step();
            }
        }
        readStatus = reader.status();
    }
    if (!readStatus->ok())
        return Fail(Text("IDS_22"), DbDetail(*readStatus));
    if (const int err = file.Commit())
        return Fail(Text("IDS_22"), FileReason(err));
    return std::nullopt;
}

std::optional<BuildFailure> ScaleFileBuilder::WriteFormats() {
    const int n = last_ - first_ + 1;
    progress_.Start(core::Bar::kFile, 66 * n, Text("IDS_26"));
    PendingFile file(folder_ / scalefiles::ScaleFileName(scalefiles::ScaleFileType::kFormats));
    if (const int err = file.Create())
        return Fail(Text("IDS_28"), FileReason(err));
    db::Statement st = core::qryTransLabelDetail(conn_, first_); // prepared once, bound per format
    for (int num = first_; num <= last_; ++num) {
        scalefiles::FormatRecord r;
        r.number = num;
        std::array<bool, scalefiles::kSlotCount> filled{};
        if (num != first_)
            (void)st.Bind("num", num);
        while (st.Next()) {
            auto slot = scalefiles::SlotIndexOf(int(Clamp32(st.ColumnInt64(0))));
            if (!slot || filled[*slot])
                continue;
            filled[*slot] = true;
            // A value outside 32 bits is clamped, and then refused by the encoder's 0..255 check.
            auto col = [&st](int i) { return Clamp32(st.ColumnInt64(i)); };
            r.slots[*slot] = scalefiles::LabelSlot{col(1), col(2), col(3), col(4), col(5), col(6)};
        }
        if (!st.status().ok())
            return Fail(Text("IDS_35"), DbDetail(st.status()));
        for (size_t k = 0; k < scalefiles::kSlotCount; ++k)
            Step();
        auto bytes = scalefiles::Encode(r);
        if (!bytes)
            return Fail(Text("IDS_35"),
                        Text("strLABEL_NO") + std::to_string(num) + ": " + ErrorText(bytes.error()));
        if (const int err = file.Append(*bytes))
            return Fail(Text("IDS_35"), FileReason(err));
    }
    if (const int err = file.Commit())
        return Fail(Text("IDS_35"), FileReason(err));
    return std::nullopt;
}

std::optional<BuildFailure> ScaleFileBuilder::WriteTexts() {
    const int n = last_ - first_ + 1;
    progress_.Start(core::Bar::kFile, scalefiles::kTextsPerFormat * n, Text("IDS_36"));
    PendingFile file(folder_ / scalefiles::ScaleFileName(scalefiles::ScaleFileType::kTexts));
    if (const int err = file.Create())
        return Fail(Text("IDS_38"), FileReason(err));
    db::Statement st = core::qryTransLabelText(conn_, first_); // prepared once, bound per format
    for (int num = first_; num <= last_; ++num) {
        std::map<int64_t, std::string> texts; // first element of each text number
        if (num != first_)
            (void)st.Bind("num", num);
        while (st.Next()) {
            int64_t t = st.ColumnInt64(1);
            if (t >= 1 && t <= scalefiles::kTextsPerFormat && !texts.count(t))
                texts.emplace(t, std::string(ScaleTextBytes(st, 2)));
        }
        if (!st.status().ok())
            return Fail(Text("IDS_43"), DbDetail(st.status()));
        for (int t = 1; t <= scalefiles::kTextsPerFormat; ++t) {
            auto it = texts.find(t);
            if (it == texts.end()) {
                BuildFailure f = Fail(Text("IDS_42"));
                f.plainBox = true;
                return f;
            }
            auto bytes = scalefiles::Encode(scalefiles::TextRecord{num, t, it->second});
            if (!bytes) {
                return Fail(Text("IDS_43"), Text("strLABEL_NO") + std::to_string(num) +
                                                Text("strLABEL_TEXT_NO") + std::to_string(t) + ": " +
                                                ErrorText(bytes.error()));
            }
            if (const int err = file.Append(*bytes))
                return Fail(Text("IDS_43"), FileReason(err));
            Step();
        }
    }
    if (const int err = file.Commit())
        return Fail(Text("IDS_43"), FileReason(err));
    return std::nullopt;
}

std::optional<BuildFailure> ScaleFileBuilder::WriteBarcodes() {
    progress_.Start(core::Bar::kFile, last_ - first_ + 1, Text("IDS_55"));
    PendingFile file(folder_ / scalefiles::ScaleFileName(scalefiles::ScaleFileType::kBarcodes));
    if (const int err = file.Create())
        return Fail(Text("IDS_57"), FileReason(err));
    db::Statement st = core::qryTransBar(conn_, first_); // prepared once, bound per format
    std::array<int, scalefiles::kBarcodePositions> columns{};
    for (int p = 1; p <= scalefiles::kBarcodePositions; ++p)
        columns[size_t(p - 1)] = st.ColumnIndex(std::to_string(p));
    for (int num = first_; num <= last_; ++num) {
        scalefiles::BarcodeRecord r;
        r.number = num;
        if (num != first_)
            (void)st.Bind("num", num);
        if (st.Next()) {
            for (int p = 1; p <= scalefiles::kBarcodePositions; ++p) {
                const int i = columns[size_t(p - 1)];
                if (i >= 0 && !IsNull(st, i))
                    r.positions[size_t(p - 1)] = std::string(st.ColumnText(i));
            }
        }
        if (!st.status().ok())
            return Fail(Text("IDS_59"), DbDetail(st.status()));
        auto bytes = scalefiles::Encode(r);
        if (!bytes)
            return Fail(Text("IDS_59"),
                        Text("strBAR_NO") + std::to_string(num) + ": " + ErrorText(bytes.error()));
        if (const int err = file.Append(*bytes))
            return Fail(Text("IDS_59"), FileReason(err));
        Step();
    }
    if (const int err = file.Commit())
        return Fail(Text("IDS_59"), FileReason(err));
    return std::nullopt;
}

std::optional<BuildFailure> ScaleFileBuilder::WriteLogos() {
    progress_.Start(core::Bar::kFile, 4, Text("IDS_60"));
    PendingFile file(folder_ / scalefiles::ScaleFileName(scalefiles::ScaleFileType::kLogos));
    if (const int err = file.Create())
        return Fail(Text("IDS_62"), FileReason(err));
    db::Statement st = core::qryTransLogo(conn_, 1); // prepared once, bound per logo
    for (int num = 1; num <= 4; ++num) {
        const std::string who = Text("strLOGO_NO") + std::to_string(num) + ": ";
        scalefiles::LogoRecord r;
        r.number = num;
        r.dots = scalefiles::EmptyLogoDots();
        if (num != 1)
            (void)st.Bind("num", num);
        if (st.Next()) {
            int i = st.ColumnIndex("LOGO");
            if (i >= 0 && !IsNull(st, i)) {
                std::string_view picture =
                    st.ColumnType(i) == db::ValueType::Blob ? st.ColumnBlob(i) : st.ColumnText(i);
                auto dots = scalefiles::LogoDotsFromBmp(picture);
                if (!dots)
                    return Fail(Text("strLOGO_WRITE"), who + ErrorText(dots.error()));
                r.dots = std::move(*dots);
                // The picture as the scale gets it, left in the folder beside the file.
                auto bmp = scalefiles::LogoBmpFromDots(r.dots);
                const std::string name = std::to_string(num) + ".bmp";
                const int err = bmp ? WriteWholeFile(folder_ / name, *bmp) : 0;
                if (!bmp || err)
                    return Fail(Text("strLOGO_WRITE"), who + Text("strLOGO_PICTURE") + name +
                                                           (err ? kBreak + FileReason(err) : std::string()));
            }
        }
        if (!st.status().ok())
            return Fail(Text("strLOGO_WRITE"), DbDetail(st.status()));
        auto bytes = scalefiles::Encode(r);
        if (!bytes)
            return Fail(Text("strLOGO_WRITE"), who + ErrorText(bytes.error()));
        if (const int err = file.Append(*bytes))
            return Fail(Text("strLOGO_WRITE"), FileReason(err));
        Step();
    }
    if (const int err = file.Commit())
        return Fail(Text("strLOGO_WRITE"), FileReason(err));
    return std::nullopt;
}

std::optional<BuildFailure> ScaleFileBuilder::BuildKeyboardFile(int layout) {
    if (workMode_ == 2000)
        layout = 0;
    progress_.Start(core::Bar::kFile, 99, Text("IDS_47"));
    PendingFile file(folder_ / scalefiles::ScaleFileName(scalefiles::ScaleFileType::kKeyboard));
    if (const int err = file.Create())
        return Fail(Text("IDS_49"), FileReason(err));
    db::Statement st = core::qryTransKeyDetail(conn_, layout);
    while (st.Next()) {
        scalefiles::KeyRecord r;
        std::optional<std::string> error = Int32Value(st.ColumnInt64(0), "NO_KEY", r.keyNumber, texts_);
        if (!error)
            error = Int32Value(st.ColumnInt64(1), "PLU_NUM", r.pluNum, texts_);
        if (!error)
            error = Int32Value(st.ColumnInt64(2), "KEY_TYPE", r.keyType, texts_);
        std::optional<scalefiles::Result<std::string>> bytes;
        if (!error) {
            bytes.emplace(scalefiles::Encode(r));
            if (!*bytes)
                error = ErrorText(bytes->error());
        }
        if (error)
            return Fail(Text("IDS_54"),
                        Text("strKEY_NO") + std::to_string(st.ColumnInt64(0)) + ": " + *error);
        if (const int err = file.Append(**bytes))
            return Fail(Text("IDS_54"), FileReason(err));
        Step();
    }
    if (!st.status().ok())
        return Fail(Text("IDS_54"), DbDetail(st.status()));
    if (const int err = file.Commit())
        return Fail(Text("IDS_54"), FileReason(err));
    return std::nullopt;
}

} // namespace engine
