#include "dbfImport.h"

#include "core/unitDataServices.h"
#include "core/unitMainDataTexts.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "importText.h"
#include "plu/unitPluCheck.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <type_traits>

namespace imports {

namespace {

constexpr std::string_view kLf = "\n\r";

constexpr std::string_view kInsertSql = R"(
INSERT INTO TBL_PLU (PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, PLU_PRICE, PACK_WEIG, MAIN_GROUP,
  DAT_SALE, SERT_CODE, PLU_NAME_WATCH, PLU_NAME_SCALE, PLU_CONT_WATCH, PLU_CONT_SCALE, ADVERT_WATCH,
  ADVERT_SCALE, UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, UPTIME, CODE_NUM, "1C_CODE")
VALUES (:prd_plu, :flg_cntr, :label_fmt, :barcod_fmt, :prd_prefix, :prd_prce, :prd_tare, :grp_id,
  :prd_date, :prd_cert, :prd_name, :prd_name_scale, :prd_comp, :prd_comp_scale, :prd_info,
  :prd_info_scale, :prd_life, 0, 0, :prd_life_text, :prd_code, :prd_id))";
constexpr std::string_view kUpdateSql = R"(
UPDATE TBL_PLU SET PLU_NUM = CASE WHEN :prd_plu = 0 THEN PLU_NUM ELSE :prd_plu END, PLU_STAT = :flg_cntr,
  BAR_PR = :prd_prefix, PLU_PRICE = :prd_prce, PACK_WEIG = :prd_tare, MAIN_GROUP = :grp_id,
  DAT_SALE = :prd_date, SERT_CODE = :prd_cert, PLU_NAME_WATCH = :prd_name, PLU_NAME_SCALE = :prd_name_scale,
  PLU_CONT_WATCH = :prd_comp, PLU_CONT_SCALE = :prd_comp_scale, ADVERT_WATCH = :prd_info,
  ADVERT_SCALE = :prd_info_scale, UPTIMEDAY = :prd_life, UPTIMEHOUR = 0, UPTIMEMIN = 0,
  UPTIME = :prd_life_text, CODE_NUM = :prd_code, "1C_CODE" = :prd_id
WHERE PLU_ID = :plu_id)";
// The look-ups that match a record with the products, through the indexes of TBL_PLU. They read what
// the import itself has written, so a later record of the file matches a product an earlier one
// added. The accounting code compares by the column's own collation.
constexpr std::string_view kByCodeSql = R"(
SELECT PLU_ID, PLU_NUM FROM TBL_PLU WHERE "1C_CODE" = :code ORDER BY PLU_ID LIMIT 1)";
constexpr std::string_view kHolderSql = R"(
SELECT PLU_ID FROM TBL_PLU WHERE PLU_NUM = :num ORDER BY PLU_ID LIMIT 1)";
constexpr std::string_view kNumbersFromSql = R"(
SELECT PLU_NUM FROM TBL_PLU WHERE PLU_NUM >= :num ORDER BY PLU_NUM)";
constexpr std::string_view kMaxNumberSql = "SELECT MAX(PLU_NUM) FROM TBL_PLU WHERE PLU_NUM > 0";

size_t CharCount(std::string_view utf8) {
    return size_t(
        std::count_if(utf8.begin(), utf8.end(), [](char ch) { return (uint8_t(ch) & 0xC0) != 0x80; }));
}

// One record's reading: its outcome and the two caption lists.
struct RecordState {
    int outcome = kLoaded;
    std::string wrong, missing;
    std::vector<std::string> refusals;

    static void AddTo(std::string &list, std::string_view caption, bool textField) {
        if (!list.empty())
            list += ',';
        if (textField)
            list += ' ';
        list += caption;
    }
    void Failed(std::string_view caption, bool textField, bool key) {
        if (key) {
            outcome = kRefused;
            AddTo(missing, caption, textField);
        } else if (outcome == kLoaded) {
            outcome = kWarning;
        }
        AddTo(wrong, caption, textField);
    }
    void Refuse(std::string reason) {
        outcome = kRefused;
        refusals.push_back(std::move(reason));
    }
};

class Importer {
public:
    Importer(db::Connection &conn, const DbfTable &table, const DbfImportOptions &options,
             const core::TextLookup &texts)
        : conn_(conn), table_(table), options_(options), texts_(texts) {}

    // Fills the rows and counts of `result`; returns the database status.
    db::Status Run(core::Progress &progress, DbfImportResult &result);

private:
    // Texts, looked up once per identifier.
    const std::string &T(std::string_view id) const {
        for (const auto &[i, text] : textCache_)
            if (i == id)
                return text;
        textCache_.emplace_back(std::string(id), texts_.Text(id));
        return textCache_.back().second;
    }

public:
    // A field of the file, looked up once: its index (-1 when the file lacks it) and type.
    struct Fld {
        int index = -1;
        char type = 'C';
    };
    Fld Field(std::string_view name) const {
        const int i = table_.FieldIndex(name);
        return {i, i < 0 ? 'C' : table_.Fields()[size_t(i)].type};
    }

private:
    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
            s.remove_suffix(1);
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        return s;
    }
    // The field's bytes as the numbers, prices and dates need them, in place (a memo field through
    // its memo); none when it cannot be read.
    std::optional<std::string_view> Plain(size_t record, const Fld &f, std::string &memo) const {
        if (f.index < 0)
            return std::nullopt;
        if (f.type != 'M')
            return Trim(table_.Raw(record, f.index));
        std::optional<std::string> v = table_.Text(record, f.index);
        if (!v)
            return std::nullopt;
        memo = std::move(*v);
        return Trim(memo);
    }
    // Whether a field read only for the log can be read.
    bool Readable(size_t record, const Fld &f, std::string_view caption, RecordState &st) const {
        const bool ok = f.index >= 0 && (f.type != 'M' || table_.Text(record, f.index).has_value());
        if (!ok)
            st.Failed(caption, true, false);
        return ok;
    }
    std::optional<std::string> Text(size_t record, const Fld &f, std::string_view caption, RecordState &st,
                                    bool key = false) const {
        std::optional<std::string> v = table_.Text(record, f.index);
        if (!v)
            st.Failed(caption, true, key);
        return v;
    }
    int Number(size_t record, const Fld &f, std::string_view caption, RecordState &st) const {
        std::string memo;
        const std::optional<std::string_view> v = Plain(record, f, memo);
        std::optional<int32_t> n;
        if (v) {
            if (f.type == 'L')
                n = (*v == "T" || *v == "t" || *v == "Y" || *v == "y") ? 1 : 0;
            else
                n = WholeNumber(*v);
        }
        if (!n)
            st.Failed(caption, false, false);
        return n.value_or(0);
    }

    // The fields of the file and their captions, looked up once.
    struct Columns {
        Fld centre, code, plu, prefix, bar, group, groupName, msr, msrName, price, cert, tare, life, date, id,
            name;
        std::vector<std::pair<Fld, const char *>> contents, advert;
        std::string cCentre, cCode, cPlu, cPrefix, cBar, cGroup, cGroupName, cMsr, cMsrName, cPrice, cCert,
            cTare, cLife, cDate, cId, cName, cContents, cAdvert;
        plu::ShelfUnits units; // of the shelf-life text, in the card's wording
    };
    // One record as read and checked; kept from record to record, its storage reused.
    struct Record {
        size_t index = 0;
        RecordState st;
        int centre = 0, code = 0, plu = 0, prefix = 0, group = 0, tare = 0, life = 0;
        int64_t price = 0;
        std::string cert, code1C, name, cont, adv;
        std::optional<db::DateTime> date;
        int64_t pluId = 0;     // the product the record updates; 0 for a new one
        int64_t oldNumber = 0; // that product's number before the record
        core::PluValues row;
        std::string contentsText, advertText, memo;
    };
    // The statements' parameters by position.
    enum Param {
        pPlu,
        pCentre,
        pPrefix,
        pPrice,
        pTare,
        pGroup,
        pDate,
        pCert,
        pName,
        pNameScale,
        pCont,
        pContScale,
        pInfo,
        pInfoScale,
        pLife,
        pLifeText,
        pCode,
        pId,
        pPluId,
        pLabel,
        pBar,
        kParams
    };
    // The insert and the update, with their parameters looked up once.
    struct Statements {
        Statements(db::Connection &conn);
        db::Status Status() const { return !insert.status().ok() ? insert.status() : update.status(); }
        db::Statement insert, update;
        int insertAt[kParams], updateAt[kParams];
    };

    // The look-ups, prepared once for the whole file.
    struct Lookups {
        Lookups(db::Connection &conn);
        db::Status Status() const;
        db::Statement byCode, holder, numbersFrom;
        int byCodeAt, holderAt, numbersFromAt;
    };

    db::Status FindProduct(Record &r);
    db::Status NumberHolder(int number, int64_t &holder);
    db::Status NewNumber(int &number);
    void Took(const Record &r, int number);

    void LookUpColumns();
    std::string ProblemReason(const plu::RowProblem &p) const;
    void ReadRecord(Record &r);
    db::Status CheckRecord(Record &r);
    db::Status WriteRecord(Record &r, Statements &statements, const core::DefaultLabel &label);
    void ListRecord(const Record &r, DbfImportResult &result);

    db::Connection &conn_;
    const DbfTable &table_;
    const DbfImportOptions &options_;
    const core::TextLookup &texts_;
    std::optional<Lookups> lookups_;
    mutable std::deque<std::pair<std::string, std::string>> textCache_;
    // The highest number in use when the import began or written since, and no free number below
    // firstFree_: what the numbering of new products starts from.
    int maxNumber_ = 0, firstFree_ = 1;
    Columns cols_;
    // Kept from record to record, their storage reused.
    std::string nameWatch_, contWatch_, advWatch_, dateText_;
    int lifeOfText_ = -1;
    std::string lifeText_;
    // The rows of the result, by the list rule: records without a remark, records with one.
    ListBound loadedRows_, remarkRows_;
    int worstUnlisted_ = kLoaded; // the worst outcome of a record with a remark that has no row
};

Importer::Lookups::Lookups(db::Connection &conn)
    : byCode(conn, kByCodeSql), holder(conn, kHolderSql), numbersFrom(conn, kNumbersFromSql),
      byCodeAt(byCode.ParameterIndex("code")), holderAt(holder.ParameterIndex("num")),
      numbersFromAt(numbersFrom.ParameterIndex("num")) {}

db::Status Importer::Lookups::Status() const {
    for (const db::Statement *st : {&byCode, &holder, &numbersFrom})
        if (!st->status().ok())
            return st->status();
    return {};
}

// The product of the record's accounting code (the first one, by PLU_ID, when several share it) and
// its number.
db::Status Importer::FindProduct(Record &r) {
    db::Statement &st = lookups_->byCode;
    db::Status s = st.BindTextAt(lookups_->byCodeAt, r.code1C);
    if (s.ok() && st.Next()) {
        r.pluId = st.ColumnInt64(0);
        r.oldNumber = st.ColumnInt64(1);
    }
    if (s.ok())
        s = st.status();
    (void)st.Reset();
    return s;
}

// The product holding the number (the first one, by PLU_ID, when several do); 0 when none.
db::Status Importer::NumberHolder(int number, int64_t &holder) {
    db::Statement &st = lookups_->holder;
    holder = 0;
    db::Status s = st.BindAt(lookups_->holderAt, number);
    if (s.ok() && st.Next())
        holder = st.ColumnInt64(0);
    if (s.ok())
        s = st.status();
    (void)st.Reset();
    return s;
}

// The number NextPluNumber would give, kept in step with what this import has written: one above the
// highest, or the first free one; 0 when there is none.
db::Status Importer::NewNumber(int &number) {
    if (options_.pluInsert == 1) {
        number = maxNumber_ < INT32_MAX ? maxNumber_ + 1 : 0;
        return {};
    }
    // The numbers in use from firstFree_ on, in order, up to the first gap.
    db::Statement &st = lookups_->numbersFrom;
    db::Status s = st.BindAt(lookups_->numbersFromAt, firstFree_);
    while (s.ok() && firstFree_ > 0 && st.Next()) {
        const int64_t used = st.ColumnInt64(0);
        if (used > firstFree_)
            break;
        if (used == firstFree_)
            firstFree_ = firstFree_ < INT32_MAX ? firstFree_ + 1 : 0;
    }
    if (s.ok())
        s = st.status();
    (void)st.Reset();
    number = firstFree_;
    return s;
}

// Keeps the numbering in step with a record written with that number.
void Importer::Took(const Record &r, int number) {
    maxNumber_ = std::max(maxNumber_, number);
    // A product that leaves its number for another may leave it free.
    if (r.pluId && number > 0 && r.oldNumber != number && r.oldNumber > 0 && r.oldNumber < firstFree_)
        firstFree_ = int(r.oldNumber);
}

Importer::Statements::Statements(db::Connection &conn) : insert(conn, kInsertSql), update(conn, kUpdateSql) {
    static constexpr const char *kParamNames[kParams] = {
        "prd_plu",  "flg_cntr",       "prd_prefix", "prd_prce",       "prd_tare", "grp_id",
        "prd_date", "prd_cert",       "prd_name",   "prd_name_scale", "prd_comp", "prd_comp_scale",
        "prd_info", "prd_info_scale", "prd_life",   "prd_life_text",  "prd_code", "prd_id",
        "plu_id",   "label_fmt",      "barcod_fmt"};
    for (int i = 0; i < kParams; ++i) {
        insertAt[i] = insert.ParameterIndex(kParamNames[i]);
        updateAt[i] = update.ParameterIndex(kParamNames[i]);
    }
}

// The fields the file has (the contents and advert fields by the file's layout of 19, 22 or other
// fields) and their captions.
void Importer::LookUpColumns() {
    Columns &c = cols_;
    const int fieldCount = table_.FieldCount();
    c.contents = {{Field("PRD_CMP1"), "strIMPORT_35"}, {Field("PRD_CMP2"), "strIMPORT_37"}};
    c.advert = {{Field("PRD_INF1"), "strIMPORT_45"}, {Field("PRD_INF2"), "strIMPORT_47"}};
    if (fieldCount == 22) {
        c.contents.push_back({Field("PRD_CMP3"), "strIMPORT_39"});
        c.contents.push_back({Field("PRD_CMP4"), "strIMPORT_41"});
    } else if (fieldCount == 19) {
        c.advert = {{Field("PRD_INFO"), "strIMPORT_43"}};
    }
    c.centre = Field("FLG_CNTR"), c.code = Field("PRD_CODE"), c.plu = Field("PRD_PLU"),
    c.prefix = Field("PRD_PREF");
    c.bar = Field("PRD_BAR"), c.group = Field("GRP_ID"), c.groupName = Field("GRP_NAME"),
    c.msr = Field("MSR_ID");
    c.msrName = Field("MSR_NAME"), c.price = Field("PRD_PRCE"), c.cert = Field("PRD_CERT"),
    c.tare = Field("PRD_TARE");
    c.life = Field("PRD_LIFE"), c.date = Field("PRD_DATE"), c.id = Field("PRD_ID"),
    c.name = Field("PRD_NAME");
    auto caption = [this](const char *id) { return std::string(T(id)); };
    c.cCentre = caption("strIMPORT_6"), c.cCode = caption("strIMPORT_8"), c.cPlu = caption("strIMPORT_PLU");
    c.cPrefix = caption("strIMPORT_12"), c.cBar = caption("strIMPORT_14"), c.cGroup = caption("strIMPORT_16");
    c.cGroupName = caption("strIMPORT_18"), c.cMsr = caption("strIMPORT_20"),
    c.cMsrName = caption("strIMPORT_22");
    c.cPrice = caption("strIMPORT_24"), c.cCert = caption("strIMPORT_26"), c.cTare = caption("strIMPORT_28");
    c.cLife = caption("strIMPORT_30"), c.cDate = caption("strIMPORT_32"), c.cId = caption("strIMPORT_46");
    c.cName = caption("strIMPORT_52");
    c.units = plu::ShelfUnitsOf(texts_);
    c.cContents = caption(c.contents.front().second), c.cAdvert = caption(c.advert.front().second);
}

// Why a column of the product row does not fit, in the words of the file's field.
std::string Importer::ProblemReason(const plu::RowProblem &p) const {
    const Columns &c = cols_;
    const std::pair<const char *, const std::string *> captions[] = {
        {"PLU_NUM", &c.cPlu},        {"PLU_STAT", &c.cCentre},     {"BAR_PR", &c.cPrefix},
        {"PLU_PRICE", &c.cPrice},    {"PACK_WEIG", &c.cTare},      {"MAIN_GROUP", &c.cGroup},
        {"DAT_SALE", &c.cDate},      {"SERT_CODE", &c.cCert},      {"UPTIMEDAY", &c.cLife},
        {"CODE_NUM", &c.cCode},      {"PLU_NAME_SCALE", &c.cName}, {"PLU_CONT_SCALE", &c.cContents},
        {"ADVERT_SCALE", &c.cAdvert}};
    std::string field = p.column;
    for (const auto &[column, text] : captions)
        if (p.column == column)
            field = *text;
    if (p.column == "PLU_PRICE")
        return core::FillIn(T("strIMPORT_PRICE_RANGE"), {field});
    if (p.column == "MAIN_GROUP")
        return core::FillIn(T("strIMPORT_GROUP_RANGE"), {field});
    if (p.column == "SERT_CODE")
        return core::FillIn(T("strIMPORT_SERT_FORMAT"), {field});
    if (p.column == "DAT_SALE")
        return core::FillIn(T("strIMPORT_SALE_RANGE"), {field});
    if (p.column.ends_with("_SCALE"))
        return core::FillIn(T("strIMPORT_TEXT_RANGE"), {field});
    return core::FillIn(T("strIMPORT_RANGE"), {field, std::to_string(p.low), std::to_string(p.high)});
}

// Every field of the record, each one that cannot be read noted in its state.
void Importer::ReadRecord(Record &r) {
    const Columns &c = cols_;
    const size_t record = r.index;
    RecordState &st = r.st;
    r.centre = Number(record, c.centre, c.cCentre, st);
    r.code = Number(record, c.code, c.cCode, st);
    r.plu = Number(record, c.plu, c.cPlu, st);
    r.prefix = Number(record, c.prefix, c.cPrefix, st);
    Readable(record, c.bar, c.cBar, st);
    r.group = Number(record, c.group, c.cGroup, st);
    Readable(record, c.groupName, c.cGroupName, st);
    Number(record, c.msr, c.cMsr, st);
    Readable(record, c.msrName, c.cMsrName, st);
    r.price = 0;
    {
        const std::optional<std::string_view> text = Plain(record, c.price, r.memo);
        const std::optional<int64_t> p = text ? PriceHundredths(*text) : std::nullopt;
        if (p)
            r.price = *p;
        else
            st.Failed(c.cPrice, false, false);
    }
    r.cert = Text(record, c.cert, c.cCert, st).value_or(std::string());
    r.tare = Number(record, c.tare, c.cTare, st);
    r.life = Number(record, c.life, c.cLife, st);
    r.date.reset();
    {
        const std::optional<std::string_view> text = Plain(record, c.date, r.memo);
        bool ok = text.has_value();
        if (text)
            r.date = ImportDate(*text, ok);
        if (!ok)
            st.Failed(c.cDate, false, false);
    }
    r.contentsText.clear();
    r.advertText.clear();
    for (const auto &[field, id] : c.contents)
        if (std::optional<std::string> t = Text(record, field, T(id), st))
            r.contentsText += *t;
    for (const auto &[field, id] : c.advert)
        if (std::optional<std::string> t = Text(record, field, T(id), st))
            r.advertText += *t;
    const std::optional<std::string> idText = Text(record, c.id, c.cId, st, true);
    const std::optional<std::string> nameText = Text(record, c.name, c.cName, st, true);
    r.code1C = idText.value_or(std::string());
    // A blank identifier would match every other blank one: such a record is refused.
    if (idText && r.code1C.find_first_not_of(" \t") == std::string::npos)
        st.Failed(c.cId, true, true);

    r.name = CutChars(nameText.value_or(std::string()), 250);
    r.cont = CutChars(r.contentsText, 1000);
    r.adv = CutChars(r.advertText, 400);
}

// The record's 1C code and number against the products there, and its product row against what the
// scale files carry; finds the product the record updates.
db::Status Importer::CheckRecord(Record &r) {
    RecordState &st = r.st;
    // What the 1C code column holds; the product's own fields are checked below, with the row.
    if (st.outcome != kRefused) {
        if (CharCount(r.code1C) > kMaxCode1CChars)
            st.Refuse(core::FillIn(T("strIMPORT_TOO_LONG"), {cols_.cId, std::to_string(kMaxCode1CChars)}));
        if (r.plu < 0)
            st.Refuse(core::FillIn(T("strIMPORT_PLU_NEGATIVE"), {cols_.cPlu}));
    }

    r.pluId = 0;
    r.oldNumber = 0;
    if (st.outcome != kRefused) {
        if (db::Status s = FindProduct(r); !s.ok())
            return s;
        int64_t holder = 0;
        if (r.plu > 0) {
            if (db::Status s = NumberHolder(r.plu, holder); !s.ok())
                return s;
        }
        if (holder != 0 && holder != r.pluId)
            st.Refuse(core::FillIn(T("strIMPORT_PLU_TAKEN"), {std::to_string(r.plu)}));
    }

    if (st.outcome != kRefused) {
        core::PluValues &row = r.row;
        row.pluNum = r.plu;
        row.pluStat = r.centre;
        row.barPr = r.prefix;
        row.pluPrice = r.price;
        row.packWeig = r.tare;
        row.mainGroup = r.group;
        row.datSale = r.date;
        row.sertCode = r.cert;
        row.uptimeDay = r.life;
        row.codeNum = r.code;
        row.pluNameScale = PackImportText(r.name);
        row.pluContScale = PackImportText(r.cont);
        row.advertScale = PackImportText(r.adv);
        for (std::string *s : {&row.pluNameScale, &row.pluContScale, &row.advertScale})
            if (s->empty())
                *s = scalefiles::EmptyScaleText();
        // Nothing goes in that the scale files cannot carry out again.
        for (const plu::RowProblem &p : plu::CheckProductRow(row))
            if (!(p.column == "PLU_NUM" && r.plu < 0))
                st.Refuse(ProblemReason(p));
    }
    return {};
}

// Writes a record that passed: updates the product of its 1C code, else adds one (with the next free
// number when the record has none). A failure ends the import.
db::Status Importer::WriteRecord(Record &r, Statements &statements, const core::DefaultLabel &label) {
    db::Statement &statement = r.pluId ? statements.update : statements.insert;
    const int *at = r.pluId ? statements.updateAt : statements.insertAt;
    int number = r.plu;
    if (!r.pluId && number == 0) {
        if (db::Status s = NewNumber(number); !s.ok())
            return s;
    }
    if (!r.pluId && number == 0)
        return db::Status(db::ErrorCode::InvalidArgument, T("strIMPORT_NO_NUMBER"));
    if (r.life != lifeOfText_) {
        lifeText_ = plu::ShelfLifeText(r.life, 0, 0, cols_.units);
        lifeOfText_ = r.life;
    }
    nameWatch_ = ImportDisplayText(r.name);
    contWatch_ = ImportDisplayText(r.cont);
    advWatch_ = ImportDisplayText(r.adv);
    if (r.date)
        dateText_ = r.date->ToIso();
    // Texts are bound in place: each lives until the statement has run.
    db::Status s;
    auto bind = [&](Param p, auto &&value) {
        if (!s.ok() || at[p] == 0)
            return;
        using V = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<V, std::string>)
            s = statement.BindTextAt(at[p], value);
        else
            s = statement.BindAt(at[p], int64_t(value));
    };
    auto blob = [&](Param p, const std::string &bytes) {
        if (s.ok() && at[p] != 0)
            s = statement.BindBlobAt(at[p], bytes);
    };
    bind(pPlu, number);
    bind(pCentre, r.centre);
    bind(pPrefix, r.prefix);
    bind(pPrice, r.price);
    bind(pTare, r.tare);
    bind(pGroup, r.group);
    if (!r.date) {
        if (s.ok() && at[pDate] != 0)
            s = statement.BindNullAt(at[pDate]);
    } else {
        bind(pDate, dateText_);
    }
    bind(pCert, r.cert);
    bind(pName, nameWatch_);
    blob(pNameScale, r.row.pluNameScale);
    bind(pCont, contWatch_);
    blob(pContScale, r.row.pluContScale);
    bind(pInfo, advWatch_);
    blob(pInfoScale, r.row.advertScale);
    bind(pLife, r.life);
    bind(pLifeText, lifeText_);
    bind(pCode, r.code);
    bind(pId, r.code1C);
    if (r.pluId) {
        bind(pPluId, r.pluId);
    } else {
        bind(pLabel, label.labelNum);
        bind(pBar, label.barNum);
    }
    if (s.ok())
        s = statement.Exec();
    if (!s.ok())
        return s;
    Took(r, number);
    return {};
}

// The record's line in the result, by the list rule (a record with a problem is also named in the
// error lines, the first 24 of them).
void Importer::ListRecord(const Record &r, DbfImportResult &result) {
    const RecordState &st = r.st;
    const size_t n = r.index + 1;
    if (st.outcome != kLoaded) {
        ++result.problemRecords;
        if (result.problemRecords <= 24)
            result.errorLines += std::string(kLf) + T("strIMPORT_102") + std::to_string(n);
        else if (result.problemRecords == 25)
            result.errorLines += std::string(kLf) + "...";
        if (!remarkRows_.Take()) {
            if (st.outcome == kRefused || worstUnlisted_ == kLoaded)
                worstUnlisted_ = st.outcome;
            return;
        }
    } else if (!loadedRows_.Take()) {
        return;
    }
    std::string shownId = r.code1C, shownName = r.name;
    std::string state = T(st.outcome == kRefused   ? "strIMPORT_100"
                          : st.outcome == kWarning ? "strIMPORT_101"
                          : r.pluId                ? "strIMPORT_99"
                                                   : "strIMPORT_77");
    if (st.outcome != kLoaded) {
        if (shownId.empty())
            shownId = "???";
        if (shownName.empty())
            shownName = "???";
    }
    state += T("strIMPORT_103") + shownId + ".";
    if (!st.missing.empty())
        state += T("strIMPORT_104") + st.missing + ".";
    if (!st.wrong.empty())
        state += T("strIMPORT_105") + st.wrong + ".";
    if (!st.refusals.empty()) {
        state += T("strIMPORT_REFUSED");
        for (size_t i = 0; i < st.refusals.size(); ++i)
            state += (i ? ", " : "") + st.refusals[i];
        state += ".";
    }
    result.rows.push_back({std::to_string(n), CutChars(shownName, 250), CutChars(state, 1000), st.outcome});
}

db::Status Importer::Run(core::Progress &progress, DbfImportResult &result) {
    core::DefaultLabel label;
    if (db::Status s = core::GetDefaultLabel(conn_, options_.workMode, label); !s.ok())
        return s;
    db::Transaction transaction(conn_);
    if (!transaction.status().ok())
        return transaction.status();
    {
        db::Statement highest(conn_, kMaxNumberSql);
        if (highest.Next())
            maxNumber_ = int(std::clamp<int64_t>(highest.ColumnInt64(0), 0, INT32_MAX));
        if (!highest.status().ok())
            return highest.status();
    }
    Statements statements(conn_);
    if (db::Status s = statements.Status(); !s.ok())
        return s;
    lookups_.emplace(conn_);
    if (db::Status s = lookups_->Status(); !s.ok())
        return s;
    LookUpColumns();

    const size_t count = table_.RecordCount();
    // The bar moves, and the window gets its pending work done, about ten times a second: often enough
    // to look alive, seldom enough that painting costs next to nothing against the writing.
    using Clock = std::chrono::steady_clock;
    auto lastShown = Clock::now();
    progress.Start(core::Bar::kFile, int64_t(count), std::string());
    db::Status failure;
    Record r;
    for (size_t record = 0; record < count && failure.ok(); ++record) {
        if ((record + 1) % 64 == 0 || record + 1 == count) {
            const auto now = Clock::now();
            if (now - lastShown >= std::chrono::milliseconds(100) || record + 1 == count) {
                lastShown = now;
                progress.Move(core::Bar::kFile, int64_t(record + 1));
                progress.KeepAlive();
            }
        }
        if (table_.IsDeleted(record))
            continue;
        r.index = record;
        r.st = RecordState();
        ReadRecord(r);
        failure = CheckRecord(r);
        if (!failure.ok())
            break;
        if (r.st.outcome != kRefused) {
            failure = WriteRecord(r, statements, label);
            if (!failure.ok())
                break;
            ++result.written;
        }
        ListRecord(r, result);
    }
    result.unlisted = loadedRows_.Unlisted();
    result.unlistedRemarks = remarkRows_.Unlisted();
    if (result.unlisted)
        result.rows.push_back({"...", std::string(),
                               core::FillIn(T("strIMPORT_UNLISTED"), {std::to_string(result.unlisted)}),
                               kLoaded});
    if (result.unlistedRemarks)
        result.rows.push_back(
            {"...", std::string(),
             core::FillIn(T("strIMPORT_UNLISTED_REMARKS"), {std::to_string(result.unlistedRemarks)}),
             worstUnlisted_});
    progress.Stop();
    if (!failure.ok())
        return failure; // the transaction rolls back
    return transaction.Commit();
}

} // namespace

DbfImportResult ImportDbfProducts(db::Connection &conn, const DbfTable &table,
                                  const DbfImportOptions &options, const core::TextLookup &texts,
                                  core::Progress &progress) {
    Importer importer(conn, table, options, texts);
    DbfImportResult result;
    result.status = importer.Run(progress, result);
    if (!result.status.ok())
        result.written = 0; // nothing of the file was kept
    return result;
}

} // namespace imports
