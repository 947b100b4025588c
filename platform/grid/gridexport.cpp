/*
 * Takes the grid's table of visible columns and filtered rows and passes it unchanged to
 * ExportTable.
 */
#include "gridexport.h"

namespace grid {

exports::Result ExportGrid(const GridView &grid, exports::Format format, const QString &folder,
                           const QString &name, const exports::Progress &progress) {
    return exports::ExportTable(grid.ExportTable(), format, folder, name, progress);
}

} // namespace grid
