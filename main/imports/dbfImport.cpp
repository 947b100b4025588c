#include "dbfImport.h"

#include "core/dmMainServices.h"
#include "core/unitMainDataTexts.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db/unocase.h"
#include "importText.h"
#include "plu/unitPluCheck.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <type_traits>
#include <unordered_map>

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

size_t CharCount(std::string_view utf8) {
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char ch) { return (uint8_t(ch) & 0xC0) != 0x80; }));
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
             const maindata::TextLookup &texts)
        : conn_(conn), table_(table), options_(options), texts_(texts) {}

    // Fills the rows and counts of `result`; returns the database status.
    db::Status Run(maindata::Progress &progress, DbfImportResult &result);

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

    db::Status LoadNumbers();
    int NewNumber();
    void Take(int number, int64_t id);
    void Release(int number, int64_t id);

    db::Connection &conn_;
    const DbfTable &table_;
    const DbfImportOptions &options_;
    const maindata::TextLookup &texts_;
    std::unordered_map<int, int64_t> numbers_; // product number -> the product holding it
    std::unordered_map<int64_t, int> owners_;  // and back
    std::unordered_map<std::string, int64_t> codes_; // folded 1C_CODE -> the product matched on it
    mutable std::deque<std::pair<std::string, std::string>> textCache_;
    int maxNumber_ = 0, firstFree_ = 1;
};

// The products already there, read once: their numbers, and their accounting codes as the column's
// collation compares them (folded case), the first product of a code by PLU_ID.
db::Status Importer::LoadNumbers() {
    db::Statement st(conn_, R"(SELECT PLU_ID, PLU_NUM, "1C_CODE" FROM TBL_PLU ORDER BY PLU_ID)");
    while (st.Next()) {
        if (st.ColumnType(2) != db::ValueType::Null)
            codes_.emplace(db::FoldText(st.ColumnText(2)), st.ColumnInt64(0));
        const int64_t number = st.ColumnInt64(1);
        if (number <= 0)
            continue;
        if (number > 0 && number <= INT32_MAX && numbers_.emplace(int(number), st.ColumnInt64(0)).second)
            owners_.emplace(st.ColumnInt64(0), int(number));
        maxNumber_ = std::max<int64_t>(maxNumber_, std::min<int64_t>(number, INT32_MAX));
    }
    return st.status();
}

// The number NextPluNumber would give, kept in step with what this import has written.
int Importer::NewNumber() {
    if (options_.pluInsert == 1)
        return maxNumber_ < INT32_MAX ? maxNumber_ + 1 : 0;
    while (numbers_.count(firstFree_))
        ++firstFree_;
    return firstFree_;
}

void Importer::Take(int number, int64_t id) {
    if (number <= 0)
        return;
    // A product leaves its old number for the new one.
    if (const auto old = owners_.find(id); old != owners_.end() && old->second != number)
        Release(old->second, id);
    numbers_[number] = id;
    owners_[id] = number;
    maxNumber_ = std::max(maxNumber_, number);
}

void Importer::Release(int number, int64_t id) {
    const auto it = numbers_.find(number);
    if (it != numbers_.end() && it->second == id) {
        numbers_.erase(it);
        owners_.erase(id);
        firstFree_ = std::min(firstFree_, number);
    }
}

db::Status Importer::Run(maindata::Progress &progress, DbfImportResult &result) {
    maindata::DefaultLabel label;
    if (db::Status s = maindata::GetDefaultLabel(conn_, options_.workMode, label); !s.ok())
        return s;
    db::Transaction transaction(conn_);
    if (!transaction.status().ok())
        return transaction.status();
    if (db::Status s = LoadNumbers(); !s.ok())
        return s;
    db::Statement insert(conn_, kInsertSql), update(conn_, kUpdateSql);
    for (const db::Statement *st : {&insert, &update})
        if (!st->status().ok())
            return st->status();

    const int fieldCount = table_.FieldCount();
    std::vector<std::pair<Fld, const char *>> contents = {{Field("PRD_CMP1"), "strIMPORT_35"},
                                                          {Field("PRD_CMP2"), "strIMPORT_37"}};
    std::vector<std::pair<Fld, const char *>> advert = {{Field("PRD_INF1"), "strIMPORT_45"},
                                                        {Field("PRD_INF2"), "strIMPORT_47"}};
    if (fieldCount == 22) {
        contents.push_back({Field("PRD_CMP3"), "strIMPORT_39"});
        contents.push_back({Field("PRD_CMP4"), "strIMPORT_41"});
    } else if (fieldCount == 19) {
        advert = {{Field("PRD_INFO"), "strIMPORT_43"}};
    }
    const Fld fCentre = Field("FLG_CNTR"), fCode = Field("PRD_CODE"), fPlu = Field("PRD_PLU"),
              fPrefix = Field("PRD_PREF"), fBar = Field("PRD_BAR"), fGroup = Field("GRP_ID"),
              fGroupName = Field("GRP_NAME"), fMsr = Field("MSR_ID"), fMsrName = Field("MSR_NAME"),
              fPrice = Field("PRD_PRCE"), fCert = Field("PRD_CERT"), fTare = Field("PRD_TARE"),
              fLife = Field("PRD_LIFE"), fDate = Field("PRD_DATE"), fId = Field("PRD_ID"), fName = Field("PRD_NAME");
    // Captions, looked up once.
    auto caption = [this](const char *id) { return std::string(T(id)); };
    const std::string cCentre = caption("strIMPORT_6"), cCode = caption("strIMPORT_8"),
                      cPlu = caption("strIMPORT_PLU"), cPrefix = caption("strIMPORT_12"),
                      cBar = caption("strIMPORT_14"), cGroup = caption("strIMPORT_16"),
                      cGroupName = caption("strIMPORT_18"), cMsr = caption("strIMPORT_20"),
                      cMsrName = caption("strIMPORT_22"), cPrice = caption("strIMPORT_24"),
                      cCert = caption("strIMPORT_26"), cTare = caption("strIMPORT_28"),
                      cLife = caption("strIMPORT_30"), cDate = caption("strIMPORT_32"),
                      cId = caption("strIMPORT_46"), cName = caption("strIMPORT_52");
    const std::string dayUnit = T("IDS_44"), hourUnit = T("IDS_45"), minuteUnit = T("IDS_46");
    const std::string cContents = caption(contents.front().second), cAdvert = caption(advert.front().second);
    // Why a column of the product row does not fit, in the words of the file's field.
    auto reason = [&](const plu::RowProblem &p) -> std::string {
        const std::pair<const char *, const std::string *> captions[] = {
            {"PLU_NUM", &cPlu},          {"PLU_STAT", &cCentre},     {"BAR_PR", &cPrefix},
            {"PLU_PRICE", &cPrice},      {"PACK_WEIG", &cTare},      {"MAIN_GROUP", &cGroup},
            {"DAT_SALE", &cDate},        {"SERT_CODE", &cCert},      {"UPTIMEDAY", &cLife},
            {"CODE_NUM", &cCode},        {"PLU_NAME_SCALE", &cName}, {"PLU_CONT_SCALE", &cContents},
            {"ADVERT_SCALE", &cAdvert}};
        std::string field = p.column;
        for (const auto &[column, text] : captions)
            if (p.column == column)
                field = *text;
        if (p.column == "PLU_PRICE")
            return maindata::FillIn(T("strIMPORT_PRICE_RANGE"), {field});
        if (p.column == "MAIN_GROUP")
            return maindata::FillIn(T("strIMPORT_GROUP_RANGE"), {field});
        if (p.column == "SERT_CODE")
            return maindata::FillIn(T("strIMPORT_SERT_FORMAT"), {field});
        if (p.column == "DAT_SALE")
            return maindata::FillIn(T("strIMPORT_SALE_RANGE"), {field});
        if (p.column.ends_with("_SCALE"))
            return maindata::FillIn(T("strIMPORT_TEXT_RANGE"), {field});
        return maindata::FillIn(T("strIMPORT_RANGE"), {field, std::to_string(p.low), std::to_string(p.high)});
    };

    // The statements' parameters by position, looked up once.
    enum Param { pPlu, pCentre, pPrefix, pPrice, pTare, pGroup, pDate, pCert, pName, pNameScale, pCont,
                 pContScale, pInfo, pInfoScale, pLife, pLifeText, pCode, pId, pPluId, pLabel, pBar, kParams };
    static constexpr const char *kParamNames[kParams] = {
        "prd_plu", "flg_cntr", "prd_prefix", "prd_prce", "prd_tare", "grp_id", "prd_date",
        "prd_cert", "prd_name", "prd_name_scale", "prd_comp", "prd_comp_scale", "prd_info", "prd_info_scale",
        "prd_life", "prd_life_text", "prd_code", "prd_id", "plu_id", "label_fmt", "barcod_fmt"};
    int insertAt[kParams], updateAt[kParams];
    for (int i = 0; i < kParams; ++i) {
        insertAt[i] = insert.ParameterIndex(kParamNames[i]);
        updateAt[i] = update.ParameterIndex(kParamNames[i]);
    }

    const size_t count = table_.RecordCount();
    // The bar moves, and the window gets its pending work done, about ten times a second: often enough
    // to look alive, seldom enough that painting costs next to nothing against the writing.
    using Clock = std::chrono::steady_clock;
    auto lastShown = Clock::now();
    progress.Start(maindata::Bar::kFile, int64_t(count), std::string());
    db::Status failure;
    size_t listedLoaded = 0;
    // Kept from record to record, their storage reused.
    maindata::PluValues row;
    std::string contentsText, advertText, name, cont, adv, nameWatch, contWatch, advWatch, memo, dateText;
    int lifeOfText = -1;
    std::string lifeText;
    for (size_t record = 0; record < count && failure.ok(); ++record) {
        if ((record + 1) % 64 == 0 || record + 1 == count) {
            const auto now = Clock::now();
            if (now - lastShown >= std::chrono::milliseconds(100) || record + 1 == count) {
                lastShown = now;
                progress.Move(maindata::Bar::kFile, int64_t(record + 1));
                progress.KeepAlive();
            }
        }
        if (table_.IsDeleted(record))
            continue;
        const size_t n = record + 1;
        RecordState st;
        const int centre = Number(record, fCentre, cCentre, st);
        const int code = Number(record, fCode, cCode, st);
        const int plu = Number(record, fPlu, cPlu, st);
        const int prefix = Number(record, fPrefix, cPrefix, st);
        Readable(record, fBar, cBar, st);
        const int group = Number(record, fGroup, cGroup, st);
        Readable(record, fGroupName, cGroupName, st);
        Number(record, fMsr, cMsr, st);
        Readable(record, fMsrName, cMsrName, st);
        int64_t price = 0;
        {
            const std::optional<std::string_view> text = Plain(record, fPrice, memo);
            const std::optional<int64_t> p = text ? PriceHundredths(*text) : std::nullopt;
            if (p)
                price = *p;
            else
                st.Failed(cPrice, false, false);
        }
        const std::string cert = Text(record, fCert, cCert, st).value_or(std::string());
        const int tare = Number(record, fTare, cTare, st);
        const int life = Number(record, fLife, cLife, st);
        std::optional<db::DateTime> date;
        {
            const std::optional<std::string_view> text = Plain(record, fDate, memo);
            bool ok = text.has_value();
            if (text)
                date = ImportDate(*text, ok);
            if (!ok)
                st.Failed(cDate, false, false);
        }
        contentsText.clear();
        advertText.clear();
        for (const auto &[field, id] : contents)
            if (std::optional<std::string> t = Text(record, field, T(id), st))
                contentsText += *t;
        for (const auto &[field, id] : advert)
            if (std::optional<std::string> t = Text(record, field, T(id), st))
                advertText += *t;
        const std::optional<std::string> idText = Text(record, fId, cId, st, true);
        const std::optional<std::string> nameText = Text(record, fName, cName, st, true);
        const std::string code1C = idText.value_or(std::string());
        // A blank identifier would match every other blank one: such a record is refused.
        if (idText && code1C.find_first_not_of(" \t") == std::string::npos)
            st.Failed(cId, true, true);

        name = CutChars(nameText.value_or(std::string()), 250);
        cont = CutChars(contentsText, 1000);
        adv = CutChars(advertText, 400);

        // What the 1C code column holds; the product's own fields are checked below, with the row.
        if (st.outcome != kRefused) {
            if (CharCount(code1C) > kMaxCode1CChars)
                st.Refuse(maindata::FillIn(T("strIMPORT_TOO_LONG"), {cId, std::to_string(kMaxCode1CChars)}));
            if (plu < 0)
                st.Refuse(maindata::FillIn(T("strIMPORT_PLU_NEGATIVE"), {cPlu}));
        }

        int64_t pluId = 0;
        std::string folded;
        if (st.outcome != kRefused) {
            folded = db::FoldText(code1C);
            if (const auto match = codes_.find(folded); match != codes_.end())
                pluId = match->second;
            if (plu > 0) {
                const auto holder = numbers_.find(plu);
                if (holder != numbers_.end() && holder->second != pluId)
                    st.Refuse(maindata::FillIn(T("strIMPORT_PLU_TAKEN"), {std::to_string(plu)}));
            }
        }

        if (st.outcome != kRefused) {
            row.pluNum = plu;
            row.pluStat = centre;
            row.barPr = prefix;
            row.pluPrice = price;
            row.packWeig = tare;
            row.mainGroup = group;
            row.datSale = date;
            row.sertCode = cert;
            row.uptimeDay = life;
            row.codeNum = code;
            row.pluNameScale = PackImportText(name);
            row.pluContScale = PackImportText(cont);
            row.advertScale = PackImportText(adv);
            for (std::string *s : {&row.pluNameScale, &row.pluContScale, &row.advertScale})
                if (s->empty())
                    *s = scalefiles::EmptyScaleText();
            // Nothing goes in that the scale files cannot carry out again.
            for (const plu::RowProblem &p : plu::CheckProductRow(row))
                if (!(p.column == "PLU_NUM" && plu < 0))
                    st.Refuse(reason(p));
        }
        if (st.outcome != kRefused) {
            db::Statement &statement = pluId ? update : insert;
            const int *at = pluId ? updateAt : insertAt;
            int number = plu;
            if (!pluId && number == 0)
                number = NewNumber();
            if (!pluId && number == 0) {
                failure = db::Status(db::ErrorCode::InvalidArgument, T("strIMPORT_NO_NUMBER"));
                break;
            }
            if (life != lifeOfText) {
                lifeText = maindata::FormatShelfLife(life, 0, 0, dayUnit, hourUnit, minuteUnit);
                lifeOfText = life;
            }
            nameWatch = ImportDisplayText(name);
            contWatch = ImportDisplayText(cont);
            advWatch = ImportDisplayText(adv);
            if (date)
                dateText = date->ToIso();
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
            bind(pCentre, centre);
            bind(pPrefix, prefix);
            bind(pPrice, price);
            bind(pTare, tare);
            bind(pGroup, group);
            if (!date) {
                if (s.ok() && at[pDate] != 0)
                    s = statement.BindNullAt(at[pDate]);
            } else {
                bind(pDate, dateText);
            }
            bind(pCert, cert);
            bind(pName, nameWatch);
            blob(pNameScale, row.pluNameScale);
            bind(pCont, contWatch);
            blob(pContScale, row.pluContScale);
            bind(pInfo, advWatch);
            blob(pInfoScale, row.advertScale);
            bind(pLife, life);
            bind(pLifeText, lifeText);
            bind(pCode, code);
            bind(pId, code1C);
            if (pluId) {
                bind(pPluId, pluId);
            } else {
                bind(pLabel, label.labelNum);
                bind(pBar, label.barNum);
            }
            if (s.ok())
                s = statement.Exec();
            if (!s.ok()) {
                failure = s;
                break;
            }
            if (pluId) {
                Take(plu, pluId);
            } else {
                Take(number, conn_.LastInsertId());
                codes_.emplace(std::move(folded), conn_.LastInsertId());
            }
            ++result.written;
        }

        if (st.outcome != kLoaded) {
            ++result.problemRecords;
            if (result.problemRecords <= 24)
                result.errorLines += std::string(kLf) + T("strIMPORT_102") + std::to_string(n);
            else if (result.problemRecords == 25)
                result.errorLines += std::string(kLf) + "...";
        } else if (listedLoaded >= kListedLoadedRows) {
            ++result.unlisted;
            continue;
        } else {
            ++listedLoaded;
        }
        // The row of the result list.
        std::string shownId = code1C, shownName = name;
        std::string state = T(st.outcome == kRefused ? "strIMPORT_100"
                              : st.outcome == kWarning ? "strIMPORT_101"
                              : pluId                  ? "strIMPORT_99"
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
    if (result.unlisted)
        result.rows.push_back({"...", std::string(), maindata::FillIn(T("strIMPORT_UNLISTED"), {std::to_string(result.unlisted)}),
                               kLoaded});
    progress.Stop();
    if (!failure.ok())
        return failure; // the transaction rolls back
    return transaction.Commit();
}

} // namespace

DbfImportResult ImportDbfProducts(db::Connection &conn, const DbfTable &table, const DbfImportOptions &options,
                                  const maindata::TextLookup &texts, maindata::Progress &progress) {
    Importer importer(conn, table, options, texts);
    DbfImportResult result;
    result.status = importer.Run(progress, result);
    if (!result.status.ok())
        result.written = 0; // nothing of the file was kept
    return result;
}

} // namespace imports
