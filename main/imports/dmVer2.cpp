/*
 * Imports an old database of version 2.0 or 1.0 into the target database. OldImport first reads
 * every table it needs in full, then indexes the rows: products by number, product and label texts
 * by their ids, and label elements, label texts and keys by the row they belong to. It counts the
 * steps for the progress bars, then in one transaction empties the target and copies the data in
 * phases: products, labels with their elements, label texts, keys, bar codes and logos. Scales and
 * totals follow, except in work mode 1000 of version 2.0, where the label field names are copied
 * instead. The first failure stops the phases and rolls everything back; after a commit, boxes
 * list the products whose values were fitted and the product numbers that more than one product
 * holds.
 */
#include "dmVer2.h"

#include "codepage/codepage.h"
#include "core/unitDataServices.h"
#include "core/unitMainDataTexts.h"
#include "core/unitSharedQueries.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "importText.h"
#include "plu/unitPluCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

namespace imports {

namespace {

// True when the lengths are equal and the bytes match with ASCII a–z read as A–Z; used to find a
// column by the name it was asked for.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
}

// One source table read whole: the asked columns in order.
struct Table {
    // The column names in the order they were passed to OldDatabase::Read; Row's getters find a
    // value in a row at its column's position in this list.
    std::vector<std::string> columns;
    std::vector<OldRow> rows;
    // Linear search; gives -1 for a column this table was not asked for.
    int Col(std::string_view name) const {
        for (size_t i = 0; i < columns.size(); ++i)
            if (SameName(columns[i], name))
                return int(i);
        return -1;
    }
};

// A row with its columns by name.
class Row {
public:
    // Holds only references, so the table and the row must outlive the Row.
    Row(const Table &t, const OldRow &r) : t_(t), r_(r) {}
    // A column the table lacks reads as one shared null value, so each getter below treats it as
    // empty.
    const db::Value &V(std::string_view name) const {
        static const db::Value kNull;
        const int i = t_.Col(name);
        return i < 0 ? kNull : r_[size_t(i)];
    }
    // A number column as a 32-bit integer: empty is 0.
    int Int(std::string_view name) const {
        const db::Value &v = V(name);
        // A real is rounded to the nearest integer, with halves away from zero (2.5 gives 3, -2.5
        // gives -3), and then clamped to 32 bits, so 5e9 gives 2147483647.
        const int64_t n = v.type() == db::ValueType::Real ? int64_t(std::llround(v.Real())) : v.AsInt64();
        return int(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
    }
    // The same rounding without the clamp, for ids, weights and codes that may not fit 32 bits.
    int64_t Int64(std::string_view name) const {
        const db::Value &v = V(name);
        return v.type() == db::ValueType::Real ? int64_t(std::llround(v.Real())) : v.AsInt64();
    }
    // Null gives none, so a missing PARAM or PLU_NUM stays distinct from 0.
    std::optional<int> OptInt(std::string_view name) const {
        if (V(name).IsNull())
            return std::nullopt;
        return Int(name);
    }
    std::string Text(std::string_view name) const {
        return V(name).IsNull() ? std::string() : V(name).AsText();
    }
    // Numbers go through AccessDate and texts through db::ReadDateTime; null and any other type
    // give no date.
    std::optional<db::DateTime> Date(std::string_view name) const {
        const db::Value &v = V(name);
        if (v.type() == db::ValueType::Real || v.type() == db::ValueType::Integer)
            return AccessDate(v.AsDouble());
        if (v.type() == db::ValueType::Text)
            return db::ReadDateTime(v);
        return std::nullopt;
    }

private:
    const Table &t_;
    const OldRow &r_;
};

// The columns each version's import reads, table by table.
struct TableToRead {
    // The table's name in the source, which is also its key in tables_.
    const char *name;
    std::vector<std::string> columns;
};

// Appends the twelve pairs of position columns "1a", "1b" up to "12a", "12b", so the three head
// columns of TBL_BAR become 27.
std::vector<std::string> BarColumns(std::vector<std::string> head) {
    for (int i = 1; i <= 12; ++i) {
        head.push_back(std::to_string(i) + "a");
        head.push_back(std::to_string(i) + "b");
    }
    return head;
}

// The list depends on the version and, for 2.0, on the work mode: SPR_LABEL_NAME is read only in
// mode 1000, the only case that copies it. The column names differ between the versions, and
// OldImport picks one by v20_ wherever they do.
std::vector<TableToRead> TablesToRead(OldVersion version, int workMode) {
    if (version == OldVersion::k20) {
        std::vector<TableToRead> tables = {
            {"TBL_CONF",
             {"CONF_ID", "TYPE_ID", "KEY_ID", "NAME", "ADDR", "PORT", "LAST_LOAD_DATE", "LAST_UPLOAD_DATE"}},
            {"TBL_LOG",
             {"LOG_ID", "PLU_NUM", "DAY_WEIGHT", "DAY_COUNT", "MONTH_WEIGHT", "MONTH_COUNT", "TRANS_DATE",
              "CREATE_DATE", "BALANCE"}},
            {"TBL_PLU",
             {"PLU_ID", "PLU_NUM", "PLU_STAT", "MODE", "LABEL_FMT", "BARCOD_FMT", "BARCOD_PR", "PLU_PRICE",
              "PACK_WEIG", "CODE_NUM", "DAT_SALE", "UPTIMEMIN", "UPTIMEHOUR", "UPTIMEDAY", "UPTIME",
              "SERT_CODE", "MAIN_GROUP", "1C_CODE", "PLU_NAME"}},
            {"TBL_TEXT", {"PLU_ID", "TEXT_TYPE", "LABEL_TEXT_ID", "TEXT_ID"}},
            {"TBL_MULTITEXT", {"TEXT_ID", "FONT_ID", "NUM", "TEXT"}},
            {"TBL_LABEL", {"LABEL_ID", "NUM", "MODE", "NAME", "SIZE_ID", "DEF"}},
            {"TBL_LABEL_DETAIL", {"LABEL_ID", "NUM", "X", "Y", "h", "l", "PARAM", "STATUS_ID"}},
            {"TBL_LABEL_TEXT", {"LABEL_TEXT_ID", "LABEL_ID", "NUM"}},
            {"TBL_KEY", {"KEY_ID", "NUM", "MODE", "NAME"}},
            {"TBL_KEY_DETAIL", {"KEY_ID", "NO_KEY", "PLU_NUM", "KEY_TYPE"}},
            {"TBL_BAR", BarColumns({"NUM", "MODE", "NAME"})},
            {"TBL_LOGO", {"NUM", "MODE", "NAME", "LOGO"}},
        };
        if (workMode == 1000)
            tables.push_back({"SPR_LABEL_NAME", {"NUM", "NAME", "SHORT_NAME"}});
        return tables;
    }
    return {
        {"Conf",
         {"ID_CONF", "TYPE", "NO_FK", "NAME", "TITLE", "ADDR", "PORT", "LAST_LOAD_DATE", "LAST_UPLOAD_DATE"}},
        {"Total",
         {"ID_LOG", "PLU_NUM", "DAY_WEIGHT", "DAY_COUNT", "MONTH_WEIGHT", "MONTH_COUNT", "TRANS_DATE",
          "CREATE_DATE", "BALANCE"}},
        {"Product",
         {"PLU_ID", "PLU_NUM", "PLU_STAT", "LABEL_FMT", "BARCOD_FMT", "BARCOD_PR", "PLU_PRICE", "PACK_WEIG",
          "CODE_NUM", "DAT_SALE", "UPTIMEMIN", "UPTIMEHOUR", "UPTIMEDAY", "UPTIME", "SERT_CODE", "MAIN_GROUP",
          "PLU_NAME"}},
        {"MultiTextName", {"RECORD", "ID_FONT", "NUM", "TEXT"}},
        {"MultiTextCont", {"RECORD", "ID_FONT", "NUM", "TEXT"}},
        {"MultiTextAdvert", {"RECORD", "ID_FONT", "NUM", "TEXT"}},
        {"Label", {"ID_LABEL", "NUM", "TITLE", "ID_SIZE", "DEF"}},
        {"LABEL_DETAIL", {"ID_LABEL", "NUM", "X", "Y", "h", "l", "PARAM", "STATUS"}},
        {"TEXT", {"ID_TEXT", "ID_LABEL", "NUM"}},
        {"MULTITEXT", {"RECORD", "ID_FONT", "NUM", "TEXT"}},
        {"FK", {"ID_FK", "NUM", "TITLE"}},
        {"FK_DETAIL", {"ID_FK", "NO_KEY", "PLU_NUM", "KEY_TYPE"}},
        {"Barcode", BarColumns({"NUM", "TITLE"})},
        {"Logo", {"NUM", "TITLE", "LOGO"}},
    };
}

// Lines of an old multi-line text, by their NUM.
struct OldLine {
    // The line's place in its text; MakeOldText sorts the lines by it.
    int num = 0;
    // Font number, clamped to a byte in MakeOldText.
    int font = 0;
    std::string text; // UTF-8
};
using Lines = std::vector<OldLine>;

// The same text in two forms: scale bytes as EncodeScaleText gives them, and the UTF-8 display
// text.
struct OldText {
    std::string scale, display;
};

// The old-text rule: one ScaleText line per row (longer rows split into lines of 255), the rows'
// texts joined by one blank as the DisplayText. Rows beyond what a ScaleText holds are left out (the
// DisplayText, far shorter, is the same either way).
OldText MakeOldText(Lines lines) {
    // The sort is stable, so lines with the same NUM keep the order the source gave them.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const OldLine &a, const OldLine &b) { return a.num < b.num; });
    std::vector<scalefiles::ScaleLine> scale;
    std::string display;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A font outside a byte is clamped (300 gives 255, -1 gives 0), and the text goes back to
        // code-page bytes for the scale.
        scale.push_back({uint8_t(std::clamp(lines[i].font, 0, 255)), codepage::Utf8ToBytes(lines[i].text)});
        // For example, the lines "Milk" and "3.2%" give the display text "Milk 3.2%".
        display += (i ? " " : "") + lines[i].text;
    }
    OldText out;
    scalefiles::Result<std::string> bytes = scalefiles::EncodeScaleText(
        scalefiles::LinesWithin(SplitLongLines(scale), scalefiles::kMaxScaleTextBytes));
    // When encoding fails, the empty scale text is used instead of an error, so no text can stop
    // the import.
    out.scale = bytes.ok() ? *bytes : scalefiles::EmptyScaleText();
    out.display = CutChars(display, scalefiles::kDisplayTextChars);
    return out;
}

// A picture as stored: from its "BM" header on, as long as the header says when that fits; none
// without a header.
std::optional<std::string> BarePicture(const db::Value &v) {
    if (v.IsNull())
        return std::nullopt;
    const std::string bytes = v.AsBytes();
    // Anything before the first "BM" is dropped: a 5000-byte value with "BM" at byte 78 gives a
    // 4922-byte picture.
    const size_t at = bytes.find("BM");
    if (at == std::string::npos)
        return std::nullopt;
    std::string picture = bytes.substr(at);
    if (picture.size() >= 6) {
        // Bytes 2 to 5 hold the size the header claims, little-endian. Only a size from 14 up to
        // below the bytes present cuts the picture, so the 4922-byte picture above cut at a
        // claimed 4000 keeps 4000 bytes, while a claim of 6000 keeps all of it.
        const uint32_t size = uint32_t(uint8_t(picture[2])) | uint32_t(uint8_t(picture[3])) << 8 |
                              uint32_t(uint8_t(picture[4])) << 16 | uint32_t(uint8_t(picture[5])) << 24;
        if (size >= 14 && size < picture.size())
            picture.resize(size);
    }
    return picture;
}

// Keeps the status code and puts where the failure happened, such as "TBL_PLU 12", before the
// message.
db::Status Failed(std::string_view what, const db::Status &s) {
    return db::Status(s.code(), std::string(what) + ": " + s.message());
}

} // namespace

// The map is applied once, without chaining, so 9 becomes 14 and 14 becomes 9, while a number not
// in the map, such as 10, stays as it is.
int RenumberLabelField(int oldNumber) {
    static const std::map<int, int> kMap = {{9, 14},  {14, 9},  {36, 37}, {37, 40}, {40, 46}, {41, 42},
                                            {42, 43}, {43, 44}, {44, 45}, {45, 36}, {46, 41}};
    const auto it = kMap.find(oldNumber);
    return it == kMap.end() ? oldNumber : it->second;
}

bool TVer2::LoadBase20(OldDatabase &source) {
    return Load(source, OldVersion::k20);
}
bool TVer2::LoadBase10(OldDatabase &source) {
    return Load(source, OldVersion::k10);
}

namespace {

// One import of an old database: the tables read whole, what the copies look up, and one named
// step per kind of rows. The steps run in one transaction; the first failure stops the rest.
class OldImport {
public:
    // mode1000_ holds only for version 2.0 in work mode 1000, and withScales_ is its negation, so
    // scales and totals are copied in every other case.
    OldImport(db::Connection &target, int workMode, OldVersion version, const core::TextLookup &texts,
              core::Progress &progress, OldImportReport &report)
        : target_(target), workMode_(workMode), v20_(version == OldVersion::k20), version_(version),
          texts_(texts), progress_(progress), report_(report), mode1000_(v20_ && workMode == 1000),
          withScales_(!mode1000_) {}

    bool Run(OldDatabase &source);

private:
    std::string T(std::string_view id) const { return texts_.Text(id); }
    // at throws for a table that was not read. Every call uses a name from TablesToRead for this
    // version, and calls for SPR_LABEL_NAME sit under mode1000_.
    const Table &RowsOf(const char *name) const { return tables_.at(name); }
    // Picks the 2.0 name or the 1.0 name of the same table.
    const Table &RowsOf(const char *name20, const char *name10) const {
        return RowsOf(v20_ ? name20 : name10);
    }
    std::string_view LabelId() const { return v20_ ? "LABEL_ID" : "ID_LABEL"; }

    // The mode filter of version 2.0: 1000 alone in mode 1000, else the rows of 2000 and 3000.
    bool InMode(const Table &t, const OldRow &r) const {
        if (!v20_)
            return true;
        // In 2.0, work mode 1000 keeps rows of MODE 1000, and every other work mode keeps MODE
        // 2000 and 3000; rows of any other MODE are left out.
        const int mode = Row(t, r).Int("MODE");
        return workMode_ == 1000 ? mode == 1000 : (mode == 2000 || mode == 3000);
    }
    // The number rule: 2.0 gives mode 2000 number 0; 1.0 gives -1 number 0.
    int NumberOf(const Row &r) const {
        // For example, in 2.0 MODE 2000 with NUM 5 gives 0 and MODE 3000 with NUM 5 gives 5; in
        // 1.0 NUM -1 gives 0 and NUM 5 gives 5.
        if (v20_)
            return r.Int("MODE") == 2000 ? 0 : r.Int("NUM");
        const int n = r.Int("NUM");
        return n == -1 ? 0 : n;
    }
    // Sorts a copy of the pointers by the column's integer value; the sort is stable, so equal
    // numbers keep the table's order.
    static std::vector<const OldRow *> SortedBy(const Table &t, std::vector<const OldRow *> rows,
                                                const char *column) {
        std::stable_sort(rows.begin(), rows.end(), [&t, column](const OldRow *a, const OldRow *b) {
            return Row(t, *a).Int(column) < Row(t, *b).Int(column);
        });
        return rows;
    }
    // Gives pointers into t.rows, which stay valid because no table changes after ReadTables; the
    // mode filter runs before `keep`.
    std::vector<const OldRow *> Filtered(const Table &t, const std::function<bool(const Row &)> &keep) const {
        std::vector<const OldRow *> out;
        for (const OldRow &r : t.rows)
            if (InMode(t, r) && keep(Row(t, r)))
                out.push_back(&r);
        return out;
    }

    bool ReadTables(OldDatabase &source);
    void IndexProducts();
    void IndexTexts();
    void IndexFormats();
    OldText ProductText(const Row &p, int kind) const;
    size_t TotalSteps();

    void Step();
    void Phase(size_t count, const char *caption, const std::function<db::Status()> &body);
    db::Status CopyProducts();
    db::Status CopyLabels();
    db::Status CopyLabelTexts();
    db::Status CopyKeys();
    db::Status CopyBars();
    db::Status CopyLogos();
    db::Status CopyScales();
    db::Status CopyTotals();
    db::Status CopyLabelFieldNames();
    void ReportFitted();
    void ReportCollisions();
    // A box's list of the first entries, followed by how many more there were.
    std::string WithUnlisted(const std::string &list, size_t unlisted) const {
        // With nothing unlisted the list stands alone; otherwise strVER2_MORE is filled with the
        // list and the count.
        return unlisted ? core::FillIn(T("strVER2_MORE"), {list, std::to_string(unlisted)}) : list;
    }

    db::Connection &target_;
    const int workMode_;
    const bool v20_;
    const OldVersion version_;
    const core::TextLookup &texts_;
    core::Progress &progress_;
    OldImportReport &report_;
    const bool mode1000_, withScales_;

    // Every table read, by its source name; std::map nodes do not move, so the row pointers below
    // stay valid.
    std::map<std::string, Table> tables_;
    std::vector<const OldRow *> products_;                     // sorted by number
    std::unordered_map<int64_t, Lines> multiText_;             // 2.0 TEXT_ID / 1.0 label text RECORD -> lines
    std::map<std::pair<int64_t, int>, int64_t> textOfProduct_; // (PLU_ID, TEXT_TYPE) -> TEXT_ID, first row
    std::unordered_map<int64_t, int64_t> textOfLabelText_;     // LABEL_TEXT_ID -> TEXT_ID, first row
    // The 1.0 name, contents and advert lines, each keyed by RECORD, which ProductText matches
    // against the product's PLU_ID.
    std::unordered_map<int64_t, Lines> names10_, conts10_, adverts10_;
    std::unordered_map<int, std::pair<int64_t, std::string>> nameOfNumber_; // lowest PLU_ID wins
    std::vector<const OldRow *> labelRows_, keyRows_, barRows_, logoRows_;
    // Label elements and label texts by label id, and key details by layout id, grouped over all
    // rows without the mode filter.
    std::unordered_map<int64_t, std::vector<const OldRow *>> detailsOf_, textsOf_, keysOf_;

    // The target's default label and bar formats, which fixed 2.0 products and 1.0 products with
    // format 0 receive.
    core::DefaultLabel def_;
    // The first failure inside the transaction; once it is set, every later Phase is skipped.
    db::Status failure_;
    // Steps made so far, so that KeepAlive runs every 64 of them.
    size_t steps_ = 0;
};

// Every table the import needs is read before anything is changed.
bool OldImport::ReadTables(OldDatabase &source) {
    // The first table that fails shows an error box with the database's message and ends the
    // import before the target is touched.
    for (const TableToRead &table : TablesToRead(version_, workMode_)) {
        Table &t = tables_[table.name];
        t.columns = table.columns;
        const db::Status s = source.Read(table.name, table.columns, t.rows);
        if (!s.ok()) {
            progress_.ErrorBox(T(v20_ ? "strVER2_2" : "strVER2_199") + "\n\r\n\r" + T("strVER2_3") +
                               s.message() + "\"");
            return false;
        }
    }
    return true;
}

// Products sorted by number; the numbers held by more than one product, and the one product a number
// stands for in the totals.
void OldImport::IndexProducts() {
    const Table &plu = RowsOf("TBL_PLU", "Product");
    // Version 1.0 leaves out products numbered 0 or below; in 2.0 only the mode filter applies.
    for (const OldRow &r : plu.rows)
        if (InMode(plu, r) && (v20_ || Row(plu, r).Int("PLU_NUM") > 0))
            products_.push_back(&r);
    // The sort is stable, so products that share a number keep their source order.
    std::stable_sort(products_.begin(), products_.end(), [&plu](const OldRow *a, const OldRow *b) {
        return Row(plu, *a).Int("PLU_NUM") < Row(plu, *b).Int("PLU_NUM");
    });

    std::map<int, int> numberCount;
    // The number-to-name map covers every product row, mode filter ignored, and keeps the name of
    // the lowest PLU_ID: if ids 7 and 3 are both numbered 12, the name of id 3 stays.
    for (const OldRow &r : plu.rows) {
        const Row row(plu, r);
        const int num = row.Int("PLU_NUM");
        const int64_t id = row.Int64("PLU_ID");
        auto [it, added] = nameOfNumber_.try_emplace(num, id, row.Text("PLU_NAME"));
        if (!added && id < it->second.first)
            it->second = {id, row.Text("PLU_NAME")};
    }
    // Only products that will be copied count toward collisions.
    for (const OldRow *r : products_)
        ++numberCount[Row(plu, *r).Int("PLU_NUM")];
    ListBound listed;
    // Numbers above 0 held by more than one copied product are reported; ListBound limits how many
    // are listed and counts the rest.
    for (const auto &[num, n] : numberCount)
        if (n > 1 && num > 0 && listed.Take())
            report_.collidingNumbers.push_back(num);
    report_.unlistedCollisions = listed.Unlisted();
}

// Texts of the products: by product and kind (2.0) or from the three line tables (1.0).
void OldImport::IndexTexts() {
    const Table &mt = RowsOf("TBL_MULTITEXT", "MULTITEXT");
    for (const OldRow &r : mt.rows) {
        const Row row(mt, r);
        // Lines are grouped by TEXT_ID in 2.0 and by RECORD in 1.0, and both ProductText and
        // CopyLabelTexts look them up here.
        multiText_[row.Int64(v20_ ? "TEXT_ID" : "RECORD")].push_back(
            {row.Int("NUM"), row.Int(v20_ ? "FONT_ID" : "ID_FONT"), row.Text("TEXT")});
    }
    if (v20_) {
        const Table &tt = RowsOf("TBL_TEXT");
        for (const OldRow &r : tt.rows) {
            const Row row(tt, r);
            // emplace keeps the first row for each (PLU_ID, TEXT_TYPE) pair, so a later duplicate
            // is ignored.
            textOfProduct_.emplace(std::make_pair(row.Int64("PLU_ID"), row.Int("TEXT_TYPE")),
                                   row.Int64("TEXT_ID"));
            // Only rows that carry a LABEL_TEXT_ID link a label text to its lines.
            if (!row.V("LABEL_TEXT_ID").IsNull())
                textOfLabelText_.emplace(row.Int64("LABEL_TEXT_ID"), row.Int64("TEXT_ID"));
        }
        return;
    }
    // In 1.0 each of the three tables holds one kind of product text, keyed by the product's
    // PLU_ID in RECORD.
    for (auto [name, map] : {std::pair{"MultiTextName", &names10_}, std::pair{"MultiTextCont", &conts10_},
                             std::pair{"MultiTextAdvert", &adverts10_}}) {
        const Table &t = RowsOf(name);
        for (const OldRow &r : t.rows) {
            const Row row(t, r);
            (*map)[row.Int64("RECORD")].push_back({row.Int("NUM"), row.Int("ID_FONT"), row.Text("TEXT")});
        }
    }
}

// kind is 2000, 3000 or 4000, as CopyProducts asks for the name, the contents and the advert. A
// product with no text of that kind gets the text of no lines.
OldText OldImport::ProductText(const Row &p, int kind) const {
    const int64_t id = p.Int64("PLU_ID");
    if (v20_) {
        const auto it = textOfProduct_.find({id, kind});
        const auto lines = it == textOfProduct_.end() ? multiText_.end() : multiText_.find(it->second);
        return MakeOldText(lines == multiText_.end() ? Lines{} : lines->second);
    }
    // In 1.0 any kind other than 2000 and 3000 reads the advert lines.
    const auto &map = kind == 2000 ? names10_ : kind == 3000 ? conts10_ : adverts10_;
    const auto it = map.find(id);
    return MakeOldText(it == map.end() ? Lines{} : it->second);
}

// The label, keyboard, bar-code and logo rows in the order they are copied, and the rows that belong
// to each label format and layout.
void OldImport::IndexFormats() {
    // Labels, keys and bars are filtered by mode and sorted by NUM; logos keep their source order,
    // and in 1.0 those with NUM 0 or below are left out.
    auto all = [](const Row &) { return true; };
    const Table &labels = RowsOf("TBL_LABEL", "Label");
    const Table &keys = RowsOf("TBL_KEY", "FK");
    const Table &bars = RowsOf("TBL_BAR", "Barcode");
    labelRows_ = SortedBy(labels, Filtered(labels, all), "NUM");
    keyRows_ = SortedBy(keys, Filtered(keys, all), "NUM");
    barRows_ = SortedBy(bars, Filtered(bars, all), "NUM");
    logoRows_ = Filtered(RowsOf("TBL_LOGO", "Logo"), [&](const Row &r) { return v20_ || r.Int("NUM") > 0; });
    const Table &details = RowsOf("TBL_LABEL_DETAIL", "LABEL_DETAIL");
    const Table &labelTexts = RowsOf("TBL_LABEL_TEXT", "TEXT");
    const Table &keyDetails = RowsOf("TBL_KEY_DETAIL", "FK_DETAIL");
    // Details are grouped over all rows; only the groups of copied labels and layouts are used
    // later.
    for (const OldRow &r : details.rows)
        detailsOf_[Row(details, r).Int64(LabelId())].push_back(&r);
    for (const OldRow &r : labelTexts.rows)
        textsOf_[Row(labelTexts, r).Int64(LabelId())].push_back(&r);
    for (const OldRow &r : keyDetails.rows)
        keysOf_[Row(keyDetails, r).Int64(v20_ ? "KEY_ID" : "ID_FK")].push_back(&r);
}

// Equals the number of Step calls the copies make: one per product, label, element, label text,
// layout, bar, logo, scale, total and label field name. operator[] here adds empty groups for
// labels without details.
size_t OldImport::TotalSteps() {
    size_t total =
        products_.size() + labelRows_.size() + keyRows_.size() + barRows_.size() + logoRows_.size();
    const Table &labels = RowsOf("TBL_LABEL", "Label");
    for (const OldRow *l : labelRows_) {
        const int64_t id = Row(labels, *l).Int64(LabelId());
        total += detailsOf_[id].size() + textsOf_[id].size();
    }
    if (withScales_)
        total += RowsOf("TBL_CONF", "Conf").rows.size() + RowsOf("TBL_LOG", "Total").rows.size();
    if (mode1000_)
        total += RowsOf("SPR_LABEL_NAME").rows.size();
    return total;
}

// Each step moves both the phase bar and the total bar.
void OldImport::Step() {
    progress_.Step(core::Bar::kFile);
    progress_.Step(core::Bar::kTotal);
    // For example, KeepAlive runs at steps 64, 128 and 192.
    if (++steps_ % 64 == 0)
        progress_.KeepAlive();
}

// Each phase restarts the phase bar with its own count; after a failure no body runs, so the first
// failure is the one reported.
void OldImport::Phase(size_t count, const char *caption, const std::function<db::Status()> &body) {
    if (!failure_.ok())
        return;
    progress_.Start(core::Bar::kFile, int64_t(count), T(caption));
    failure_ = body();
}

bool OldImport::Run(OldDatabase &source) {
    if (!ReadTables(source))
        return false;
    IndexProducts();
    IndexTexts();
    IndexFormats();
    const size_t total = TotalSteps();

    // One transaction: clear, then copy.
    failure_ = core::GetDefaultLabel(target_, workMode_, def_);
    db::Transaction transaction(target_);
    // A transaction that could not start counts as a failure like any other.
    if (failure_.ok())
        failure_ = transaction.status();
    // The target is emptied inside the transaction, so a failed copy is undone together with the
    // emptying when Rollback runs.
    if (failure_.ok())
        failure_ = core::ClearAllData(target_, T("strEMPTY_SHE"), T("strEMPTY_HE"));
    if (failure_.ok())
        failure_ = core::cmdDeleteConf(target_);
    if (failure_.ok())
        failure_ = core::cmdDeleteLog(target_);

    progress_.Start(core::Bar::kTotal, int64_t(total), T("strVER2_6"));
    const Table &labels = RowsOf("TBL_LABEL", "Label");
    Phase(products_.size(), "strVER2_7", [this] { return CopyProducts(); });
    // One step for each label and for each of its elements, matching CopyLabels.
    size_t elementCount = labelRows_.size();
    for (const OldRow *l : labelRows_)
        elementCount += detailsOf_[Row(labels, *l).Int64(LabelId())].size();
    Phase(elementCount, "strVER2_71", [this] { return CopyLabels(); });
    // One step for each text of a copied label, matching CopyLabelTexts.
    size_t textCount = 0;
    for (const OldRow *l : labelRows_)
        textCount += textsOf_[Row(labels, *l).Int64(LabelId())].size();
    Phase(textCount, "strVER2_100", [this] { return CopyLabelTexts(); });
    Phase(keyRows_.size(), "strVER2_118", [this] { return CopyKeys(); });
    Phase(barRows_.size(), "strVER2_135", [this] { return CopyBars(); });
    Phase(logoRows_.size(), "strVER2_145", [this] { return CopyLogos(); });
    if (withScales_) {
        Phase(RowsOf("TBL_CONF", "Conf").rows.size(), "strVER2_156", [this] { return CopyScales(); });
        Phase(RowsOf("TBL_LOG", "Total").rows.size(), "strVER2_156", [this] { return CopyTotals(); });
    }
    if (mode1000_)
        Phase(RowsOf("SPR_LABEL_NAME").rows.size(), "strVER2_190", [this] { return CopyLabelFieldNames(); });

    // The commit runs only after every phase has succeeded, and a failed commit is reported like a
    // failed phase.
    if (failure_.ok())
        failure_ = transaction.Commit();
    // Progress stops whether the import succeeded or not.
    progress_.Stop();
    if (!failure_.ok()) {
        transaction.Rollback();
        progress_.ErrorBox(T("strVER2_DB") + core::DatabaseFailureReason(failure_, texts_));
        return false;
    }
    // The boxes appear only after a successful commit.
    ReportFitted();
    ReportCollisions();
    return true;
}

db::Status OldImport::CopyProducts() {
    const Table &plu = RowsOf("TBL_PLU", "Product");
    const plu::ShelfUnits units = plu::ShelfUnitsOf(texts_);
    ListBound listed;
    for (const OldRow *r : products_) {
        const Row p(plu, *r);
        core::PluValues v;
        v.pluNum = p.Int("PLU_NUM");
        v.pluStat = p.Int("PLU_STAT");
        // A 2.0 product of MODE 2000 always receives the default label and bar formats.
        const bool fixed = v20_ && p.Int("MODE") == 2000;
        const int labelFmt = p.Int("LABEL_FMT"), barFmt = p.Int("BARCOD_FMT");
        // In 1.0 a format of 0 also receives the default: LABEL_FMT 0 gives def_.labelNum, while
        // LABEL_FMT 3 stays 3.
        v.labelFmt = fixed || (!v20_ && labelFmt == 0) ? def_.labelNum : labelFmt;
        v.barFmt = fixed || (!v20_ && barFmt == 0) ? def_.barNum : barFmt;
        v.barPr = p.Int("BARCOD_PR");
        const db::Value &price = p.V("PLU_PRICE");
        // Text prices and numeric prices go through the matching PriceHundredths overload, and a
        // price that gives no value becomes 0.
        v.pluPrice = (price.type() == db::ValueType::Text ? PriceHundredths(price.Text())
                                                          : PriceHundredths(price.AsDouble()))
                         .value_or(0);
        v.packWeig = p.Int("PACK_WEIG");
        v.codeNum = p.Int64("CODE_NUM");
        v.mainGroup = p.Int("MAIN_GROUP");
        v.datSale = p.Date("DAT_SALE");
        v.uptimeDay = p.Int("UPTIMEDAY");
        v.uptimeHour = p.Int("UPTIMEHOUR");
        v.uptimeMin = p.Int("UPTIMEMIN");
        v.uptime = p.Text("UPTIME");
        v.sertCode = p.Text("SERT_CODE");
        // Only 2.0 has this column, and a null leaves the field as PluValues starts it.
        if (v20_ && !p.V("1C_CODE").IsNull())
            v.oneCCode = p.Text("1C_CODE");
        const OldText name = ProductText(p, 2000), cont = ProductText(p, 3000), advert = ProductText(p, 4000);
        v.pluNameScale = name.scale, v.pluNameWatch = name.display;
        v.pluContScale = cont.scale, v.pluContWatch = cont.display;
        v.advertScale = advert.scale, v.advertWatch = advert.display;
        // What the scale files cannot carry is set to the nearest value they can, and reported.
        if (const std::vector<plu::RowProblem> problems = plu::FitProductRow(v, units);
            !problems.empty() && listed.Take()) {
            // Products fitted beyond the ListBound limit are still fitted and copied; they are
            // only left out of the list.
            OldImportReport::Fitted fitted{v.pluNum, {}};
            for (const plu::RowProblem &p : problems)
                fitted.columns.push_back(p.column);
            report_.fittedProducts.push_back(std::move(fitted));
        }
        // The product is inserted after fitting, and a failure names it by its number.
        if (db::Status s = core::cmdInsertPLU(target_, v); !s.ok())
            return Failed("TBL_PLU " + std::to_string(v.pluNum), s);
        ++report_.products;
        Step();
    }
    report_.unlistedFitted = listed.Unlisted();
    return {};
}

// Label formats, then their elements.
db::Status OldImport::CopyLabels() {
    const Table &labels = RowsOf("TBL_LABEL", "Label");
    const Table &details = RowsOf("TBL_LABEL_DETAIL", "LABEL_DETAIL");
    for (const OldRow *r : labelRows_) {
        const Row l(labels, *r);
        const int num = NumberOf(l);
        // In mode 1000 a label with this number is created empty, together with an empty label
        // text, when the target lacks it, before cmdCopyLabel fills it in.
        if (mode1000_) {
            bool found = false;
            int64_t id = 0;
            std::string title;
            if (db::Status s = core::GetLabelByNum(target_, num, found, id, title); !s.ok())
                return s;
            if (!found) {
                if (db::Status s = target_.Exec("INSERT INTO TBL_LABEL (NUM) VALUES (:num)", {{"num", num}});
                    !s.ok())
                    return s;
                if (db::Status s = core::cmdAddLabelDetail(target_, core::GetNewID(target_),
                                                           scalefiles::EmptyScaleText());
                    !s.ok())
                    return s;
            }
        }
        if (db::Status s = core::cmdCopyLabel(target_, num, l.Text(v20_ ? "NAME" : "TITLE"),
                                              l.Int(v20_ ? "SIZE_ID" : "ID_SIZE"), l.Int("DEF"));
            !s.ok())
            return Failed("TBL_LABEL " + std::to_string(num), s);
        Step();
    }
    // Elements are copied only after every label format is in, label by label in copy order and,
    // within a label, by element NUM.
    for (const OldRow *r : labelRows_) {
        const Row l(labels, *r);
        const int num = NumberOf(l);
        for (const OldRow *e : SortedBy(details, detailsOf_[l.Int64(LabelId())], "NUM")) {
            const Row d(details, *e);
            // Element numbers are mapped to the new numbering before the 2.0 sign rule below
            // checks them.
            const int field = RenumberLabelField(d.Int("NUM"));
            core::ElementPlacement place;
            place.x = d.Int("X"), place.y = d.Int("Y"), place.h = d.Int("h"), place.l = d.Int("l");
            place.param = d.OptInt("PARAM");
            // In 2.0 the PARAM of new elements 17 and 49 is negated, so 5 becomes -5; a null PARAM
            // stays null.
            if (v20_ && place.param && (field == 17 || field == 49))
                place.param = -*place.param;
            place.statusId = d.Int(v20_ ? "STATUS_ID" : "STATUS");
            if (db::Status s = core::cmdCopyLabelDetail(target_, num, field, place); !s.ok())
                return Failed("TBL_LABEL_DETAIL " + std::to_string(num), s);
            Step();
        }
    }
    return {};
}

db::Status OldImport::CopyLabelTexts() {
    const Table &labels = RowsOf("TBL_LABEL", "Label");
    const Table &labelTexts = RowsOf("TBL_LABEL_TEXT", "TEXT");
    for (const OldRow *r : labelRows_) {
        const Row l(labels, *r);
        const int num = NumberOf(l);
        for (const OldRow *t : SortedBy(labelTexts, textsOf_[l.Int64(LabelId())], "NUM")) {
            const Row row(labelTexts, *t);
            int64_t textId = 0;
            if (v20_) {
                // A 2.0 label text reaches its lines through LABEL_TEXT_ID and then TEXT_ID;
                // without that link the id is 0.
                const auto it = textOfLabelText_.find(row.Int64("LABEL_TEXT_ID"));
                textId = it == textOfLabelText_.end() ? 0 : it->second;
            } else {
                // In 1.0 ID_TEXT is itself the RECORD key of the lines.
                textId = row.Int64("ID_TEXT");
            }
            const auto lines = multiText_.find(textId);
            // In 2.0 id 0 always gives the empty text, even if lines are stored under 0.
            const OldText text =
                MakeOldText(lines == multiText_.end() || (v20_ && textId == 0) ? Lines{} : lines->second);
            if (db::Status s = core::cmdCopyLabelText(target_, num, row.Int("NUM"), text.scale, text.display);
                !s.ok())
                return Failed("TBL_LABEL_DETAIL " + std::to_string(num), s);
            Step();
        }
    }
    return {};
}

// Keyboard layouts: both bars move after every tenth key and once at the end of a layout.
db::Status OldImport::CopyKeys() {
    const Table &keys = RowsOf("TBL_KEY", "FK");
    const Table &keyDetails = RowsOf("TBL_KEY_DETAIL", "FK_DETAIL");
    for (const OldRow *r : keyRows_) {
        const Row k(keys, *r);
        const int num = NumberOf(k);
        if (db::Status s = core::cmdCopyKey(target_, num, k.Text(v20_ ? "NAME" : "TITLE")); !s.ok())
            return Failed("TBL_KEY " + std::to_string(num), s);
        // n counts this layout's keys; KeepAlive runs after every tenth key, while the bars move
        // only once per layout.
        int n = 0;
        for (const OldRow *d : SortedBy(keyDetails, keysOf_[k.Int64(v20_ ? "KEY_ID" : "ID_FK")], "NO_KEY")) {
            const Row key(keyDetails, *d);
            // A key without a PLU_NUM passes none.
            if (db::Status s = core::cmdCopyKeyDetail(target_, num, key.Int("NO_KEY"), key.OptInt("PLU_NUM"),
                                                      key.Int("KEY_TYPE"));
                !s.ok())
                return Failed("TBL_KEY_DETAIL " + std::to_string(num), s);
            if (++n % 10 == 0)
                progress_.KeepAlive();
        }
        Step();
    }
    return {};
}

db::Status OldImport::CopyBars() {
    const Table &bars = RowsOf("TBL_BAR", "Barcode");
    for (const OldRow *r : barRows_) {
        const Row b(bars, *r);
        const int num = NumberOf(b);
        // In mode 1000 a bar-code row with this number is created when the target lacks it, so
        // that cmdCopyBar has a row to fill.
        if (mode1000_) {
            db::Statement find = core::qryGetBar(target_, num);
            const bool found = find.Next();
            if (!find.status().ok())
                return find.status();
            if (!found)
                if (db::Status s = target_.Exec("INSERT INTO TBL_BAR (NUM) VALUES (:num)", {{"num", num}});
                    !s.ok())
                    return s;
        }
        core::BarPositions positions;
        // Position i+1 takes its letter from column "<i+1>a" and its digit from "<i+1>b"; for
        // example, position 1 reads "1a" and "1b".
        for (int i = 0; i < 12; ++i) {
            positions[size_t(i)].letter = b.Text(std::to_string(i + 1) + "a");
            positions[size_t(i)].digit = b.Text(std::to_string(i + 1) + "b");
        }
        if (db::Status s = core::cmdCopyBar(target_, num, b.Text(v20_ ? "NAME" : "TITLE"), positions);
            !s.ok())
            return Failed("TBL_BAR " + std::to_string(num), s);
        Step();
    }
    return {};
}

// Logos: the number as it stands.
db::Status OldImport::CopyLogos() {
    const Table &logos = RowsOf("TBL_LOGO", "Logo");
    for (const OldRow *r : logoRows_) {
        const Row g(logos, *r);
        // Logos keep NUM as it is, without NumberOf's rule.
        const int num = g.Int("NUM");
        if (mode1000_) {
            db::Statement find = core::qryGetLogo(target_, num);
            const bool found = find.Next();
            if (!find.status().ok())
                return find.status();
            if (!found)
                if (db::Status s = target_.Exec("INSERT INTO TBL_LOGO (NUM) VALUES (:num)", {{"num", num}});
                    !s.ok())
                    return s;
        }
        // A LOGO value without "BM" passes no picture.
        if (db::Status s =
                core::cmdCopyLogo(target_, num, g.Text(v20_ ? "NAME" : "TITLE"), BarePicture(g.V("LOGO")));
            !s.ok())
            return Failed("TBL_LOGO " + std::to_string(num), s);
        Step();
    }
    return {};
}

db::Status OldImport::CopyScales() {
    const Table &confs = RowsOf("TBL_CONF", "Conf");
    for (const OldRow &r : confs.rows) {
        const Row c(confs, r);
        // In 1.0 a non-empty TITLE follows NAME in brackets: "Scale1" and "Shop" give
        // "Scale1(Shop)".
        std::string title = c.Text("NAME");
        if (!v20_ && !c.Text("TITLE").empty())
            title += "(" + c.Text("TITLE") + ")";
        // LAST_TOTAL_DATE starts out NULL, and PORT is passed as stored.
        const db::Status s = target_.Exec(
            "INSERT INTO TBL_CONF (TYPE_ID, KEY_NUM, TITLE, ADDR, PORT, LAST_LOAD_DATE, LAST_UPLOAD_DATE, "
            "LAST_TOTAL_DATE) VALUES (:type_id, :key_num, :title, :addr, :port, :load, :upload, NULL)",
            {{"type_id", c.Int(v20_ ? "TYPE_ID" : "TYPE")},
             {"key_num", c.Int(v20_ ? "KEY_ID" : "NO_FK")},
             {"title", title},
             {"addr", c.Text("ADDR")},
             {"port", c.V("PORT")},
             {"load", db::DateTimeValue(c.Date("LAST_LOAD_DATE"))},
             {"upload", db::DateTimeValue(c.Date("LAST_UPLOAD_DATE"))}});
        if (!s.ok())
            return Failed("TBL_CONF", s);
        Step();
    }
    return {};
}

db::Status OldImport::CopyTotals() {
    const Table &logs = RowsOf("TBL_LOG", "Total");
    const std::string notCode = T("strPLU_NOT_CODE"), notFound = T("strPLU_NOT_FOUND");
    for (const OldRow &r : logs.rows) {
        const Row t(logs, r);
        const int num = t.Int("PLU_NUM");
        const auto product = nameOfNumber_.find(num);
        // Number 0 takes the "not code" text, a number no product holds takes the "not found"
        // text, and any other number takes the name IndexProducts kept for it; the name is then
        // cut to 250 characters.
        const std::string name = num == 0                         ? notCode
                                 : product == nameOfNumber_.end() ? notFound
                                                                  : product->second.second;
        const db::Status s = target_.Exec(
            "INSERT INTO TBL_LOG (PLU_NUM, PLU_NAME, DAY_WEIGHT, DAY_COUNT, MONTH_WEIGHT, MONTH_COUNT, "
            "TRANS_DATE, CREATE_DATE, BALANCE) VALUES (:plu_num, :plu_name, :day_weight, :day_count, "
            ":month_weight, :month_count, :trans_date, :create_date, :balance)",
            {{"plu_num", num},
             {"plu_name", CutChars(name, 250)},
             {"day_weight", t.Int64("DAY_WEIGHT")},
             {"day_count", t.Int("DAY_COUNT")},
             {"month_weight", t.Int64("MONTH_WEIGHT")},
             {"month_count", t.Int("MONTH_COUNT")},
             {"trans_date", db::DateTimeValue(t.Date("TRANS_DATE"))},
             {"create_date", db::DateTimeValue(t.Date("CREATE_DATE"))},
             {"balance", t.Text("BALANCE")}});
        if (!s.ok())
            return Failed("TBL_LOG", s);
        Step();
    }
    return {};
}

db::Status OldImport::CopyLabelFieldNames() {
    const Table &names = RowsOf("SPR_LABEL_NAME");
    for (const OldRow &r : names.rows) {
        const Row n(names, r);
        // NUM is renumbered like label elements, and a row whose new number the target lacks
        // changes nothing.
        const db::Status s =
            target_.Exec("UPDATE SPR_LABEL_NAME SET NAME = :name, SHORT_NAME = :short_name WHERE NUM = :num",
                         {{"name", n.Text("NAME")},
                          {"short_name", n.Text("SHORT_NAME")},
                          {"num", RenumberLabelField(n.Int("NUM"))}});
        if (!s.ok())
            return Failed("SPR_LABEL_NAME", s);
        Step();
    }
    return {};
}

void OldImport::ReportFitted() {
    if (report_.fittedProducts.empty())
        return;
    std::string list;
    for (const OldImportReport::Fitted &f : report_.fittedProducts) {
        // The list reads like "12 (a, b), 15 (c)", with each product's fitted columns in brackets;
        // WithUnlisted adds the count of products that were not listed.
        list += (list.empty() ? "" : ", ") + std::to_string(f.pluNum) + " (";
        for (size_t i = 0; i < f.columns.size(); ++i)
            list += (i ? ", " : "") + f.columns[i];
        list += ")";
    }
    progress_.PlainBox(core::FillIn(T("strVER2_FITTED"), {WithUnlisted(list, report_.unlistedFitted)}));
}

void OldImport::ReportCollisions() {
    if (report_.collidingNumbers.empty())
        return;
    std::string list;
    // The numbers are joined as "3, 7, 12" in ascending order, since they come from a sorted map.
    for (int n : report_.collidingNumbers)
        list += (list.empty() ? "" : ", ") + std::to_string(n);
    progress_.PlainBox(
        core::FillIn(T("strVER2_COLLISION"), {WithUnlisted(list, report_.unlistedCollisions)}));
}

} // namespace

// The report is reset first, so its counts and lists describe only this load.
bool TVer2::Load(OldDatabase &source, OldVersion version) {
    report_ = OldImportReport{};
    return OldImport(target_, workMode_, version, texts_, progress_, report_).Run(source);
}

} // namespace imports
