// The data set's order and selection of visible rows: filter (predicate and field conditions),
// multi-column sort, and Locate.
#include "dataset.h"

#include "datasetinternal.h"
#include "unocase.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace db {

using internal::EqualNoCaseAscii;

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace((unsigned char)s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace((unsigned char)s.back()))
        s.remove_suffix(1);
    return s;
}

// Compare for conditions and Locate: numbers by value, anything with text as text (case-insensitive
// when asked), nulls only equal to nulls.
int CompareLoose(const Value &a, const Value &b, bool noCase) {
    if (a.IsNumber() && b.IsNumber())
        return CompareValues(a, b);
    if ((a.type() == ValueType::Text || b.type() == ValueType::Text) && !a.IsNull() && !b.IsNull()) {
        std::string ta = a.AsText(), tb = b.AsText();
        if (noCase)
            return CompareNoCase(ta, tb);
        int c = ta.compare(tb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return CompareValues(a, b);
}

// The LIKE pattern of a literal prefix: the text with its wildcards escaped, then '%'.
LikePattern PrefixPattern(std::string_view text) {
    std::string pattern;
    pattern.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return LikePattern(pattern, U'\\');
}

// The prepared pattern of a condition that has one.
std::optional<LikePattern> PatternOf(const FieldCondition &c) {
    if (c.value.IsNull())
        return std::nullopt;
    if (c.op == FilterOp::Like || c.op == FilterOp::NotLike)
        return LikePattern(c.value.AsText());
    if (c.op == FilterOp::BeginsWith)
        return PrefixPattern(c.value.AsText());
    return std::nullopt;
}

} // namespace

// --- Locate ----------------------------------------------------------------------------------------

bool DataSet::Locate(const std::vector<std::string> &fields, const std::vector<Value> &values,
                     LocateOptions options) {
    if (fields.size() != values.size() || fields.empty() || !CheckBrowse())
        return false;
    std::vector<int> idx;
    for (const auto &f : fields) {
        idx.push_back(FieldIndex(f));
        if (idx.back() < 0)
            return false;
    }
    for (size_t p = 0; p < view_.size(); ++p) {
        bool all = true;
        for (size_t j = 0; j < idx.size() && all; ++j) {
            const Value &cell = Cell(view_[p], idx[j]);
            const Value &want = values[j];
            if (cell.IsNull() || want.IsNull()) {
                all = cell.IsNull() && want.IsNull();
            } else if (options.partialKey && want.type() == ValueType::Text) {
                std::string text = cell.AsText();
                std::string_view head = want.Text();
                if (text.size() < head.size()) {
                    all = false;
                } else if (options.caseInsensitive) {
                    // Compare the field's beginning of the same number of characters.
                    size_t a = 0, b = 0;
                    while (b < head.size() && a < text.size() && all)
                        all = FoldChar(NextCodePoint(text, a)) == FoldChar(NextCodePoint(head, b));
                    all = all && b >= head.size();
                } else {
                    all = text.compare(0, head.size(), head) == 0;
                }
            } else {
                all = CompareLoose(cell, want, options.caseInsensitive) == 0;
            }
        }
        if (all) {
            bof_ = eof_ = false;
            if (int(p) != cur_)
                SetCurrent(int(p), true);
            return true;
        }
    }
    return false;
}

// --- Sort and filter -------------------------------------------------------------------------------

bool DataSet::MatchesCondition(const Value &cell, const FieldCondition &c) const {
    switch (c.op) {
    case FilterOp::IsNull:
        return cell.IsNull();
    case FilterOp::IsNotNull:
        return !cell.IsNull();
    default:
        break;
    }
    if (cell.IsNull() || c.value.IsNull())
        return false;
    switch (c.op) {
    case FilterOp::Like:
    case FilterOp::NotLike:
    case FilterOp::BeginsWith: {
        bool m = PatternOf(c)->Matches(cell.AsText());
        return c.op == FilterOp::NotLike ? !m : m;
    }
    default:
        break;
    }
    int cmp = CompareLoose(cell, c.value, true);
    switch (c.op) {
    case FilterOp::Equal:
        return cmp == 0;
    case FilterOp::NotEqual:
        return cmp != 0;
    case FilterOp::Less:
        return cmp < 0;
    case FilterOp::LessOrEqual:
        return cmp <= 0;
    case FilterOp::Greater:
        return cmp > 0;
    case FilterOp::GreaterOrEqual:
        return cmp >= 0;
    default:
        return false;
    }
}

bool DataSet::Passes(uint32_t row) const {
    for (const auto &c : conditions_)
        if (!MatchesCondition(Cell(row, c.index), c.condition))
            return false;
    return !predicate_ || predicate_(RowView(*this, row));
}

void DataSet::Rebuild(bool resort) {
    if (resort) {
        order_.clear();
        order_.reserve(rows_);
        for (uint32_t r = 0; r < rows_; ++r)
            if (!dead_[r])
                order_.push_back(r);
        sortIndexes_.clear();
        for (const auto &s : sort_)
            sortIndexes_.push_back(FieldIndex(s.field));
        if (!sort_.empty())
            SortOrder();
    }
    view_.clear();
    const bool filtering = filtered_ && (predicate_ || !conditions_.empty());
    if (!filtering) {
        view_ = order_;
        return;
    }
    for (auto &c : conditions_)
        c.index = FieldIndex(c.field);
    view_.reserve(order_.size());
    // Patterns (LIKE and the filter bars' "begins with") are prepared once, not per row.
    std::vector<std::optional<LikePattern>> patterns;
    for (const auto &c : conditions_)
        patterns.push_back(PatternOf(c.condition));
    for (uint32_t r : order_) {
        bool pass = true;
        for (size_t j = 0; j < conditions_.size() && pass; ++j) {
            const Value &cell = Cell(r, conditions_[j].index);
            if (patterns[j]) {
                if (cell.IsNull()) {
                    pass = false;
                } else {
                    bool m = cell.type() == ValueType::Text ? patterns[j]->Matches(cell.Text())
                                                            : patterns[j]->Matches(cell.AsText());
                    pass = conditions_[j].condition.op == FilterOp::NotLike ? !m : m;
                }
            } else {
                pass = MatchesCondition(cell, conditions_[j].condition);
            }
        }
        if (pass && predicate_)
            pass = predicate_(RowView(*this, r));
        if (pass)
            view_.push_back(r);
    }
}

namespace {

// Eight bytes of a folded text as one number that orders as the bytes do.
uint64_t BigEndian8(const char *p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// The first eight bytes of a folded text, zeros after its end: two texts whose heads differ order as
// their heads do (a text that ends first is the smaller, as a zero byte is the smallest).
uint64_t HeadOf(const char *p, uint32_t length) {
    char head[8] = {};
    std::memcpy(head, p, std::min<uint32_t>(length, 8));
    return BigEndian8(head);
}

// Byte order of two folded texts, the shorter first on a common start: eight bytes at a time.
int CompareFolded(const char *a, uint32_t la, const char *b, uint32_t lb) {
    const uint32_t n = std::min(la, lb);
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = BigEndian8(a + i), y = BigEndian8(b + i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return (unsigned char)a[i] < (unsigned char)b[i] ? -1 : 1;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

} // namespace

// Sorts order_ by sort_, rows that compare equal kept in their order. Text is folded once per row
// into one arena, so text compares are byte compares. The first sort field's key sits in the sorted
// items themselves, a text's as eight of its bytes at a time: the items are sorted on the first eight,
// then each run that shares them (and goes on) on the next eight, and so on, so texts that share long
// starts are never compared from their starts again and most compares are of two numbers in cache.
void DataSet::SortOrder() {
    using Item = internal::SortRoom::Item;
    if (!sortRoom_)
        sortRoom_ = std::make_unique<internal::SortRoom>();
    internal::SortRoom &room = *sortRoom_;
    room.folded.resize(sort_.size());
    for (size_t j = 0; j < sort_.size(); ++j) {
        const int f = sortIndexes_[j];
        internal::SortRoom::Folded &fd = room.folded[j];
        fd.arena.clear();
        fd.start.assign(rows_, 0);
        fd.length.assign(rows_, 0);
        if (fd.arena.capacity() == 0) { // else the room of the last sort, grown as it needs
            size_t bytes = 0;           // a folded text is never longer than the text
            for (uint32_t r : order_)
                if (const Value &v = Cell(r, f); v.type() == ValueType::Text)
                    bytes += v.Text().size();
            fd.arena.reserve(bytes);
        }
        for (uint32_t r : order_) {
            const Value &v = Cell(r, f);
            if (v.type() != ValueType::Text)
                continue;
            fd.start[r] = uint32_t(fd.arena.size());
            AppendFolded(fd.arena, v.Text());
            fd.length[r] = uint32_t(fd.arena.size() - fd.start[r]);
        }
    }
    const auto &folded = room.folded;
    auto setChunk = [](Item &it, uint32_t depth) {
        const uint32_t from = std::min(depth, it.length);
        it.chunk = HeadOf(it.text + from, it.length - from);
        it.left = uint8_t(std::min<uint32_t>(it.length - from, 9));
    };
    const int f0 = sortIndexes_[0];
    const bool desc0 = sort_[0].descending;
    std::vector<Item> &items = room.items;
    items.clear();
    items.reserve(order_.size());
    for (uint32_t r : order_) {
        const Value &v = Cell(r, f0);
        Item it{nullptr, 0, 0.0, 0, r, uint32_t(items.size()), uint8_t(KindRank(v)), 0};
        if (it.kind == 2) {
            it.text = folded[0].arena.data() + folded[0].start[r];
            it.length = folded[0].length[r];
            setChunk(it, 0);
        } else if (it.kind == 1) {
            it.number = v.AsDouble();
        }
        items.push_back(it);
    }
    // The other sort fields, then the place before sorting.
    auto lessRest = [&](const Item &a, const Item &b) {
        for (size_t j = 1; j < sort_.size(); ++j) {
            const int f = sortIndexes_[j];
            const Value &va = Cell(a.row, f), &vb = Cell(b.row, f);
            int c;
            if (va.type() == ValueType::Text && vb.type() == ValueType::Text) {
                const internal::SortRoom::Folded &fd = folded[j];
                c = CompareFolded(fd.arena.data() + fd.start[a.row], fd.length[a.row],
                                  fd.arena.data() + fd.start[b.row], fd.length[b.row]);
            } else {
                c = CompareValues(va, vb);
            }
            if (c != 0)
                return sort_[j].descending ? c > 0 : c < 0;
        }
        return a.pos < b.pos;
    };
    // Texts that share their chunk and go on beyond it are equivalent here: their run is sorted on
    // the next chunk afterwards.
    auto less = [&](const Item &a, const Item &b) {
        int c = 0;
        if (a.kind != b.kind)
            c = a.kind < b.kind ? -1 : 1;
        else if (a.kind == 2) {
            if (a.chunk != b.chunk)
                c = a.chunk < b.chunk ? -1 : 1;
            else if (a.left != b.left)
                c = a.left < b.left ? -1 : 1;
            else if (a.left > 8)
                return false;
        } else if (a.kind == 1)
            c = a.number < b.number
                    ? -1
                    : (a.number > b.number ? 1 : CompareValues(Cell(a.row, f0), Cell(b.row, f0)));
        else if (a.kind == 3)
            c = CompareValues(Cell(a.row, f0), Cell(b.row, f0));
        if (c != 0)
            return desc0 ? c > 0 : c < 0;
        return lessRest(a, b);
    };
    std::vector<internal::SortRoom::Run> &runs = room.runs;
    runs.assign(1, {0, items.size(), 0});
    while (!runs.empty()) {
        const internal::SortRoom::Run run = runs.back();
        runs.pop_back();
        if (run.depth > 0)
            for (size_t i = run.from; i < run.to; ++i)
                setChunk(items[i], run.depth);
        std::sort(items.begin() + ptrdiff_t(run.from), items.begin() + ptrdiff_t(run.to), less);
        for (size_t i = run.from; i < run.to;) {
            size_t k = i + 1;
            if (items[i].kind == 2 && items[i].left > 8)
                while (k < run.to && items[k].kind == 2 && items[k].left > 8 &&
                       items[k].chunk == items[i].chunk)
                    ++k;
            if (k - i > 1)
                runs.push_back({i, k, run.depth + 8});
            i = k;
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
        order_[i] = items[i].row;
}

int DataSet::PositionOf(uint32_t row) const {
    for (size_t p = 0; p < view_.size(); ++p)
        if (view_[p] == row)
            return int(p);
    return -1;
}

Status DataSet::AfterFilterChange() {
    if (!IsOpen())
        return {};
    auto refilter = [this] {
        Rebuild(false);
        return Status();
    };
    // A row the filter hides gives way to the first row.
    return KeepCurrent(RowChange::Rebuilt, refilter, 0);
}

Status DataSet::SetFilter(std::function<bool(const RowView &)> predicate) {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    predicate_ = std::move(predicate);
    return AfterFilterChange();
}

Status DataSet::SetCondition(std::string_view field, FieldCondition condition) {
    if (IsOpen()) {
        if (Status s = CheckBrowse(); !s)
            return s;
        if (FieldIndex(field) < 0)
            return Status(ErrorCode::NoSuchField, "No field " + std::string(field));
    }
    for (auto &c : conditions_) {
        if (EqualNoCaseAscii(c.field, field)) {
            c.condition = std::move(condition);
            return AfterFilterChange();
        }
    }
    conditions_.push_back({std::string(field), FieldIndex(field), std::move(condition)});
    return AfterFilterChange();
}

Status DataSet::RemoveCondition(std::string_view field) {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    auto it = std::find_if(conditions_.begin(), conditions_.end(),
                           [&](const Condition_ &c) { return EqualNoCaseAscii(c.field, field); });
    if (it == conditions_.end())
        return {};
    conditions_.erase(it);
    return AfterFilterChange();
}

Status DataSet::ClearConditions() {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    conditions_.clear();
    return AfterFilterChange();
}

const FieldCondition *DataSet::Condition(std::string_view field) const {
    for (const auto &c : conditions_)
        if (EqualNoCaseAscii(c.field, field))
            return &c.condition;
    return nullptr;
}

std::vector<std::string> DataSet::ConditionFields() const {
    std::vector<std::string> out;
    for (const auto &c : conditions_)
        out.push_back(c.field);
    return out;
}

Status DataSet::SetFiltered(bool on) {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    filtered_ = on;
    return AfterFilterChange();
}

Status DataSet::ClearFilter() {
    if (IsOpen())
        if (Status s = CheckBrowse(); !s)
            return s;
    predicate_ = nullptr;
    conditions_.clear();
    return AfterFilterChange();
}

Status DataSet::SetSort(std::vector<SortField> sort) {
    if (IsOpen()) {
        if (Status s = CheckBrowse(); !s)
            return s;
        for (const auto &s : sort)
            if (FieldIndex(s.field) < 0)
                return Status(ErrorCode::NoSuchField, "Cannot sort: no field " + s.field);
    }
    sort_ = std::move(sort);
    if (!IsOpen())
        return {};
    auto resort = [this] {
        Rebuild(true);
        return Status();
    };
    // The same row stays current, at its new place.
    return KeepCurrent(RowChange::Reordered, resort, 0);
}

Status DataSet::SetSortText(std::string_view text) {
    std::vector<SortField> sort;
    while (!Trim(text).empty()) {
        size_t comma = text.find(',');
        std::string_view part = Trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        SortField f;
        size_t space = part.find_last_of(" \t");
        if (space != std::string_view::npos) {
            std::string_view dir = part.substr(space + 1);
            if (EqualNoCaseAscii(dir, "DESC") || EqualNoCaseAscii(dir, "ASC")) {
                f.descending = EqualNoCaseAscii(dir, "DESC");
                part = Trim(part.substr(0, space));
            }
        }
        if (part.size() >= 2 &&
            ((part.front() == '[' && part.back() == ']') || (part.front() == '"' && part.back() == '"')))
            part = part.substr(1, part.size() - 2);
        if (part.empty())
            return Status(ErrorCode::InvalidArgument, "Bad sort text");
        f.field = std::string(part);
        sort.push_back(std::move(f));
    }
    return SetSort(std::move(sort));
}

std::string DataSet::SortText() const {
    std::string out;
    for (const auto &s : sort_) {
        if (!out.empty())
            out += ',';
        out += s.field;
        if (s.descending)
            out += " DESC";
    }
    return out;
}

} // namespace db
