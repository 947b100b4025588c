// The keyboard layouts without windows: the queries of the layout list and of the keys of one layout,
// and the changes the windows make to the keys (clear, auto-fill, assign one key). Layouts and keys
// come with the user database; nothing here adds or deletes a row, only PLU_NUM (and KEY_TYPE on a
// clear) of keys changes. Every change of several keys runs in one transaction.
//
// Threads: as the connection.
#pragma once

#include "db/connection.h"
#include "db/status.h"

#include <string>
#include <string_view>
#include <vector>

namespace keyboards {

// qryKey: every column of TBL_KEY for the user's layouts (NUM > 0), by NUM.
extern const std::string_view kKeyListSql;
// qryKeyDetail: the keys of layout :key_num by NO_KEY, with KEY_DETAIL_ID, KEY_ID, NO_KEY, PLU_NUM,
// KEY_TYPE and the product's CODE_NUM, PLU_NAME_WATCH and PLU_CONT_WATCH; a key whose number no
// product has shows :plu_not_found as its name.
extern const std::string_view kKeyDetailSql;

// Every key of layout `layout` (its NUM) free: PLU_NUM NULL, KEY_TYPE 0.
db::Status ClearLayout(db::Connection &conn, int layout);
// The listed keys (NO_KEY) of the layout free: PLU_NUM NULL, KEY_TYPE 0.
db::Status ClearKeys(db::Connection &conn, int layout, const std::vector<int> &keys);
// Key n of the layout calls up product n when there is one; keys without a product of their
// number become free.
db::Status FillLayout(db::Connection &conn, int layout);
// Key `key` of the layout calls up product number `pluNum`.
db::Status AssignKey(db::Connection &conn, int layout, int key, int pluNum);

} // namespace keyboards
