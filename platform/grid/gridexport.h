// Export of what a grid shows (visible columns, filtered rows in their order) to a file
// folder + "/" + name + "." + extension; see exports.h for the formats.
#pragma once

#include "exports.h"
#include "gridview.h"

namespace grid {

exports::Result ExportGrid(const GridView &grid, exports::Format format, const QString &folder,
                           const QString &name, const exports::Progress &progress = {});

} // namespace grid
