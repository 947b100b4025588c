/*
 * Reads the five parameter lists and maps an element's PARAM to its title and back. LoadParamLists
 * fills a ParamLists row by row through ReadList, and For picks the list that belongs to a
 * parameter type. ParamText and UpdateParamText derive PARAM_TEXT from PARAM through that list,
 * and ParamAfterEdit turns a title chosen in the editor back into a number. All lookups are linear
 * and take the first matching row.
 */
#include "unitParamLists.h"

#include "unitFormatQueries.h"

#include "db/statement.h"
#include "db/transaction.h"

namespace labeldata {

namespace {

// Expects the query to return NUM and TITLE columns. The list is cleared first, so after a failing
// step it holds only the rows read before that step; the statement's status reports the failure.
db::Status ReadList(db::Connection &conn, std::string_view sql, ParamList &list) {
    list.clear();
    db::Statement st(conn, sql);
    while (st.Next())
        list.push_back({st.Column("NUM").AsInt64(), st.Column("TITLE").AsText()});
    return st.status();
}

} // namespace

std::optional<std::string> TitleOf(const ParamList &list, int64_t num) {
    for (const ParamItem &item : list)
        if (item.num == num)
            return item.title;
    return std::nullopt;
}

std::optional<int64_t> NumOf(const ParamList &list, std::string_view title) {
    for (const ParamItem &item : list)
        if (item.title == title)
            return item.num;
    return std::nullopt;
}

// Types 1 and 5 share the font list. Any other type has no list and gets null; this includes -1,
// which UpdateParamText gives an element whose field has no SPR_LABEL_NAME row.
const ParamList *ParamLists::For(int64_t paramType) const {
    switch (paramType) {
    case 0:
        return &marks;
    case 1:
    case 5:
        return &fonts;
    case 2:
        return &frames;
    case 3:
        return &barcodes;
    case 4:
        return &logos;
    default:
        return nullptr;
    }
}

// The reads run in order and stop at the first failure. Lists before it are refilled, the failing
// list is partly filled, and later lists keep what they held before. Bar-code rows with NUM 0 or
// below are left out.
db::Status LoadParamLists(db::Connection &user, db::Connection &reference, ParamLists &lists) {
    const struct {
        db::Connection &conn;
        std::string_view sql;
        ParamList &list;
    } reads[] = {{reference, sql::kMarkList, lists.marks},
                 {reference, sql::kFontList, lists.fonts},
                 {reference, sql::kFrameList, lists.frames},
                 {user, "SELECT NUM, TITLE FROM TBL_BAR WHERE NUM > 0 ORDER BY NUM, BAR_ID", lists.barcodes},
                 {user, "SELECT NUM, TITLE FROM TBL_LOGO ORDER BY NUM, LOGO_ID", lists.logos}};
    for (const auto &r : reads)
        if (db::Status s = ReadList(r.conn, r.sql, r.list); !s.ok())
            return s;
    return {};
}

std::optional<std::string> ParamText(const ParamLists &lists, int64_t paramType,
                                     std::optional<int64_t> param) {
    const ParamList *list = lists.For(paramType);
    if (!list)
        return std::nullopt;
    std::optional<std::string> title = param ? TitleOf(*list, *param) : std::nullopt;
    // Only line widths fall back to an empty title. For example, type 2 with PARAM 7 and no row 7
    // gives "", while type 3 with no matching row gives none, which UpdateParamText writes as
    // NULL.
    if (!title && paramType == 2)
        return std::string();
    return title;
}

db::Status UpdateParamText(db::Connection &user, int64_t labelId, const ParamLists &lists) {
    struct Element {
        int64_t id, type;
        std::optional<int64_t> param;
    };
    std::vector<Element> elements;
    {
        // The LEFT JOIN keeps elements whose field has no name row; their PARAM_TYPE is NULL and
        // is turned into -1 below. The rows are collected and the statement is closed before the
        // transaction starts.
        db::Statement st(user, R"(
SELECT D.LABEL_DETAIL_ID, N.PARAM_TYPE, D.PARAM
FROM TBL_LABEL_DETAIL D LEFT JOIN SPR_LABEL_NAME N ON N.NUM = D.NUM
WHERE D.LABEL_ID = :label_id)");
        if (st.IsPrepared())
            (void)st.Bind("label_id", labelId);
        while (st.Next()) {
            const db::Value type = st.Column(1), param = st.Column(2);
            elements.push_back({st.ColumnInt64(0), type.IsNull() ? -1 : type.AsInt64(),
                                param.IsNull() ? std::nullopt : std::optional<int64_t>(param.AsInt64())});
        }
        if (!st.status().ok())
            return st.status();
    }
    db::Transaction tr(user);
    if (!tr.status().ok())
        return tr.status();
    // The first failing update returns without reaching Commit.
    for (const Element &e : elements) {
        const std::optional<std::string> text = ParamText(lists, e.type, e.param);
        if (db::Status s =
                user.Exec("UPDATE TBL_LABEL_DETAIL SET PARAM_TEXT = :text WHERE LABEL_DETAIL_ID = :id",
                          {{"text", text ? db::Value(*text) : db::Value()}, {"id", e.id}});
            !s.ok())
            return s;
    }
    return tr.Commit();
}

std::optional<int64_t> ParamAfterEdit(const ParamList *list, std::optional<int64_t> param, bool titleChosen,
                                      std::string_view title) {
    if (!list || !titleChosen)
        return param;
    // A title equal to the current PARAM's title keeps PARAM even when an earlier row has the same
    // title. For example, PARAM 3 stays 3 when rows 1 and 3 both read "Arial 10" and "Arial 10" is
    // chosen. A title the list lacks gives none.
    if (param && TitleOf(*list, *param) == std::optional<std::string>(std::string(title)))
        return param;
    return NumOf(*list, title);
}

} // namespace labeldata
