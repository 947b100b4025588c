// Reading what a label drawing needs from the databases, through the shared queries: a label format
// with its elements, a product, its bar-code format and the logo and mark pictures the elements name.
// Every function takes its connections explicitly; nothing here shows a message.
//
// Which label and which product fill a preview:
//   - a label format given (label id, or no id at all: the default label): that format, with the
//     placeholders, or with the reference product when asked;
//   - only a product given: the label format and bar-code format the scale prints it with, chosen as
//     the writer of the scale files chooses them (core/unitScaleFormats.h), so that the preview shows
//     what the scale will print. A product the writer would send is always drawn; one whose label
//     format has no row draws as a label without size (all backing).
// The bar-code digits follow the product's bar-code format; logos and bar-code formats come from the
// user database and the mark pictures from the reference database, whichever database holds the label.
//
// Threads: as the connections.
#pragma once

#include "labelModel.h"

#include "db/connection.h"
#include "db/status.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string_view>

namespace labels {

// The databases of a preview, by ConnectionKind: 1000 the attached user database, 2000 the reference
// database of the current language, 3000 the database examined before it is attached.
struct PreviewConnections {
    db::Connection *user = nullptr;
    db::Connection *reference = nullptr;
    db::Connection *test = nullptr;
    // Null for any other kind.
    db::Connection *Of(int connectionKind) const;
};

struct PreviewRequest {
    int64_t labelId = 0;       // 0: none given
    int64_t pluId = 0;         // 0: none given; ignored when a label is given
    int connectionKind = 1000; // the database of the label format
    bool etalon = false;       // a label format is filled with the reference product
    int workMode = 3000;
};

enum class PreviewOutcome {
    kReady,          // the document is filled
    kNoDefaultLabel, // neither label nor product given, and no default label format
    kNoProduct,      // the product given has no row
    kNoConnection,   // a connection kind other than 1000, 2000 and 3000 (or a database not open)
    kDatabaseError,  // a query failed: see status
};

struct PreviewLoad {
    PreviewOutcome outcome = PreviewOutcome::kReady;
    LabelDocument document;
    db::Status status;
    // kReady for a product alone (outside working mode 2000): the product's own label number names no
    // label format. The document is still what the writer would send; the window tells the operator.
    bool productLabelMissing = false;
};

PreviewLoad LoadLabelPreview(const PreviewConnections &connections, const PreviewRequest &request);

// The parts, for windows that hold their own rows.

// A label format by its id, its elements read on `conn` with the placeholders of `reference`. A label
// id without a row gives size 0 and no elements.
db::Status LoadLabelFormat(db::Connection &conn, db::Connection &reference, int64_t labelId,
                           LabelFormat &format);
// A product by its id; `found` false when it has no row.
db::Status LoadProduct(db::Connection &conn, int64_t pluId, bool &found, PluRecord &plu);
// A bar-code format by its NUM; none when it has no row.
db::Status LoadBarcodeFormat(db::Connection &conn, int64_t num, std::optional<BarcodeFormat> &format);
// A picture as stored in TBL_LOGO (a BMP file) as an RGB32 image; null when empty or not a picture.
QImage DecodeStoredPicture(std::string_view bytes);

} // namespace labels
