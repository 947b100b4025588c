// Helpers for the data sets of the windows: pending changes, closing, reopening and requerying.
#pragma once

#include "db/dataset.h"

#include <string_view>

// Posts the pending change of a data set in edit or insert state.
db::Status PostIfEditing(db::DataSet &dataSet);
// Posts a pending change and closes an open data set. A failed post keeps it open.
db::Status CloseDataSet(db::DataSet &dataSet);
// Posts a pending change, closes and opens again (the query runs with its current parameters).
db::Status ReopenDataSet(db::DataSet &dataSet);
// Runs the query again and returns to the row with the same key value; when it is gone, to the same
// row number.
db::Status RequeryKeepPosition(db::DataSet &dataSet, std::string_view keyField);
