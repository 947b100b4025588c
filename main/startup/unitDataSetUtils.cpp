/*
 * Each helper first posts a pending edit or insert and returns the failed status without going on,
 * so closing, reopening or requerying never passes over an unposted row; a default-made status is
 * returned when there is nothing to do.
 */
#include "unitDataSetUtils.h"

db::Status PostIfEditing(db::DataSet &dataSet) {
    const db::DataSetState state = dataSet.State();
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert)
        return dataSet.Post();
    return {};
}

db::Status CloseDataSet(db::DataSet &dataSet) {
    if (!dataSet.IsOpen())
        return {};
    if (db::Status s = PostIfEditing(dataSet); !s.ok())
        return s;
    dataSet.Close();
    return {};
}

db::Status ReopenDataSet(db::DataSet &dataSet) {
    if (db::Status s = CloseDataSet(dataSet); !s.ok())
        return s;
    return dataSet.Open();
}

db::Status RequeryKeepPosition(db::DataSet &dataSet, std::string_view keyField) {
    if (db::Status s = PostIfEditing(dataSet); !s.ok())
        return s;
    return dataSet.Requery(keyField);
}
