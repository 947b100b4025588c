/*
 * Holds the SQL of the keyboard windows and the key changes they make. Each change selects its
 * keys through the layout's NUM, using the shared kOfLayout clause with the parameter :key_num.
 */
#include "unitKeyboards.h"

#include "db/statement.h"
#include "db/transaction.h"

namespace keyboards {

const std::string_view kKeyListSql = "SELECT * FROM TBL_KEY WHERE NUM > 0 ORDER BY NUM";

// The product is joined by the lowest PLU_ID carrying the key's PLU_NUM, so a number several
// products share still gives one row per key.
const std::string_view kKeyDetailSql = R"(
SELECT D.KEY_DETAIL_ID, D.KEY_ID, D.NO_KEY, D.PLU_NUM, D.KEY_TYPE, P.CODE_NUM,
       CASE WHEN D.PLU_NUM IS NOT NULL AND P.PLU_ID IS NULL THEN :plu_not_found
            ELSE P.PLU_NAME_WATCH END AS PLU_NAME_WATCH,
       P.PLU_CONT_WATCH
FROM TBL_KEY_DETAIL D
JOIN TBL_KEY K ON K.KEY_ID = D.KEY_ID
LEFT JOIN TBL_PLU P ON P.PLU_ID = (SELECT MIN(X.PLU_ID) FROM TBL_PLU X WHERE X.PLU_NUM = D.PLU_NUM)
WHERE K.NUM = :key_num
ORDER BY D.NO_KEY)";

namespace {

// The clause starts with a blank because the texts it is appended to end in WHERE or AND without
// one.
constexpr std::string_view kOfLayout = " KEY_ID IN (SELECT KEY_ID FROM TBL_KEY WHERE NUM = :key_num)";

} // namespace

db::Status ClearLayout(db::Connection &conn, int layout) {
    return conn.Exec(std::string("UPDATE TBL_KEY_DETAIL SET PLU_NUM = NULL, KEY_TYPE = 0 WHERE") +
                         std::string(kOfLayout),
                     {{"key_num", layout}});
}

db::Status ClearKeys(db::Connection &conn, int layout, const std::vector<int> &keys) {
    db::Transaction tr(conn);
    if (!tr.status().ok())
        return tr.status();
    db::Statement st(conn, std::string("UPDATE TBL_KEY_DETAIL SET PLU_NUM = NULL, KEY_TYPE = 0 "
                                       "WHERE NO_KEY = :no_key AND") +
                               std::string(kOfLayout));
    if (!st.status().ok())
        return st.status();
    for (int key : keys) {
        (void)st.Reset();
        if (db::Status s = st.Bind("key_num", layout); !s.ok())
            return s;
        if (db::Status s = st.Bind("no_key", key); !s.ok())
            return s;
        if (db::Status s = st.Exec(); !s.ok())
            return s;
    }
    return tr.Commit();
}

db::Status FillLayout(db::Connection &conn, int layout) {
    return conn.Exec(
        std::string("UPDATE TBL_KEY_DETAIL SET PLU_NUM = "
                    "(SELECT MIN(P.PLU_NUM) FROM TBL_PLU P WHERE P.PLU_NUM = TBL_KEY_DETAIL.NO_KEY) "
                    "WHERE") +
            std::string(kOfLayout),
        {{"key_num", layout}});
}

db::Status AssignKey(db::Connection &conn, int layout, int key, int pluNum) {
    return conn.Exec(std::string("UPDATE TBL_KEY_DETAIL SET PLU_NUM = :plu_num WHERE NO_KEY = :no_key AND") +
                         std::string(kOfLayout),
                     {{"plu_num", pluNum}, {"no_key", key}, {"key_num", layout}});
}

} // namespace keyboards
