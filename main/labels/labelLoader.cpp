/*
 * Fills a LabelDocument for the preview from the user, reference and test databases through the
 * shared core queries. LoadLabelPreview first settles where the label and the product come from.
 * It then runs the loaders in a fixed order: product, scale formats, bar-code format, label id
 * from the product's label number, elements, then logos from the user database and marks from the
 * reference one. Each loader resets its output first and returns its statement's status. The first
 * failing status ends the preview as kDatabaseError, and whatever was read before it stays in the
 * document.
 */
#include "labelLoader.h"

#include "core/unitDataServices.h"
#include "core/unitScaleFormats.h"
#include "core/unitSharedQueries.h"
#include "db/datetime.h"
#include "db/statement.h"

#include <QByteArray>

#include <climits>

namespace labels {

namespace {

int64_t IntColumn(const db::Statement &st, std::string_view name) {
    return st.Column(name).AsInt64(); // NULL reads 0
}

// The pictures the placed elements of one kind name, each read once.
db::Status LoadPictures(db::Connection &conn, const LabelFormat &format, int64_t paramType,
                        std::map<int64_t, QImage> &pictures) {
    for (const LabelElement &e : format.elements) {
        // Skips elements of another kind, a zero picture number, unplaced elements, numbers
        // already loaded and numbers the int query parameter cannot hold.
        if (e.paramType != paramType || e.param == 0 || !e.Placed() || pictures.count(e.param) ||
            e.param < INT32_MIN || e.param > INT32_MAX)
            continue;
        db::Statement st =
            paramType == ptLogo ? core::qryGetLogo(conn, int(e.param)) : core::qryGetSert(conn, int(e.param));
        if (st.Next()) {
            QImage picture = DecodeStoredPicture(st.Column("LOGO").AsBytes());
            // A picture that does not decode is not stored, so a later element naming the same
            // number queries it again.
            if (!picture.isNull())
                pictures.emplace(e.param, std::move(picture));
        }
        // Checked after Next, so a failed step ends the loop; a missing row alone is not an error.
        if (!st.status().ok())
            return st.status();
    }
    return {};
}

// The formats the scale prints a product with, as the writer of the scale files sends them.
db::Status ProductScaleFormats(db::Connection &user, int workMode, const PluRecord &plu,
                               core::ScaleFormats &formats) {
    core::DefaultLabel def;
    // The formats are chosen even when reading the default label fails, and that status is still
    // returned to the caller.
    db::Status s = core::GetDefaultLabel(user, workMode, def);
    formats = core::ChooseScaleFormats(workMode, plu.labelFmt, plu.barFmt, def);
    return s;
}

// The LABEL_ID of a label format number, 0 when it has no row.
db::Status LabelIdOfNumber(db::Connection &conn, int64_t number, int64_t &labelId) {
    labelId = 0;
    // A number outside int range leaves id 0. The label is then loaded without a row and draws
    // with size 0 and no elements.
    if (number < INT32_MIN || number > INT32_MAX)
        return {};
    db::Statement st = core::qryGetLabelByNum(conn, int(number));
    if (st.Next())
        labelId = IntColumn(st, "LABEL_ID");
    return st.status();
}

} // namespace

db::Connection *PreviewConnections::Of(int connectionKind) const {
    switch (connectionKind) {
    case 1000:
        return user;
    case 2000:
        return reference;
    case 3000:
        return test;
    default:
        return nullptr;
    }
}

QImage DecodeStoredPicture(std::string_view bytes) {
    if (bytes.empty())
        return {};
    const QImage picture =
        QImage::fromData(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), "BMP");
    return picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
}

db::Status LoadLabelFormat(db::Connection &conn, db::Connection &reference, int64_t labelId,
                           LabelFormat &format) {
    // Reset first, so elements from an earlier label never remain, even when a query fails midway.
    format = LabelFormat{};
    format.labelId = labelId;
    {
        db::Statement size = core::qryGetPreLabelSizeByID(conn, labelId);
        if (size.Next())
            format.sizeId = IntColumn(size, "SIZE_ID");
        if (!size.status().ok())
            return size.status();
    }
    core::PreLabelDetail detail = core::qryGetPreLabelDetail(conn, reference, labelId);
    while (detail.Next()) {
        const db::Statement &row = detail.Row();
        LabelElement e;
        e.num = IntColumn(row, "NUM");
        e.x = IntColumn(row, "X");
        e.y = IntColumn(row, "Y");
        e.l = IntColumn(row, "l");
        e.h = IntColumn(row, "h");
        e.param = IntColumn(row, "PARAM");
        // NULL reads -1 here rather than 0, so an element without a kind matches neither ptLogo
        // nor ptCertificationMark.
        e.paramType = row.Column("PARAM_TYPE").ToInt64().value_or(-1);
        e.side = IntColumn(row, "SIDE");
        e.statusId = IntColumn(row, "STATUS_ID");
        e.shortName = detail.ShortName();
        e.textScale = row.Column("TEXT_SCALE").AsBytes();
        format.elements.push_back(std::move(e));
    }
    return detail.status();
}

db::Status LoadProduct(db::Connection &conn, int64_t pluId, bool &found, PluRecord &plu) {
    plu = PluRecord{};
    db::Statement st = core::qryGetPrePLU(conn, pluId);
    found = st.Next();
    if (!found)
        return st.status();
    plu.pluId = IntColumn(st, "PLU_ID");
    plu.pluNum = IntColumn(st, "PLU_NUM");
    plu.pluStat = IntColumn(st, "PLU_STAT");
    plu.labelFmt = IntColumn(st, "LABEL_FMT");
    plu.barFmt = IntColumn(st, "BAR_FMT");
    plu.barPr = IntColumn(st, "BAR_PR");
    plu.pluPrice = IntColumn(st, "PLU_PRICE");
    plu.packWeig = IntColumn(st, "PACK_WEIG");
    plu.mainGroup = IntColumn(st, "MAIN_GROUP");
    plu.codeNum = IntColumn(st, "CODE_NUM");
    plu.uptimeDay = IntColumn(st, "UPTIMEDAY");
    plu.uptimeHour = IntColumn(st, "UPTIMEHOUR");
    plu.uptimeMin = IntColumn(st, "UPTIMEMIN");
    db::Status dateError;
    plu.datSale = db::ReadDateTime(st.Column("DAT_SALE"), &dateError);
    // SellBy shows the placeholders for an unreadable DAT_SALE instead of computing a date from
    // the shelf life.
    plu.datSaleUnreadable = !dateError.ok();
    plu.sertCode = st.Column("SERT_CODE").AsText();
    plu.nameScale = st.Column("PLU_NAME_SCALE").AsBytes();
    plu.contScale = st.Column("PLU_CONT_SCALE").AsBytes();
    plu.advertScale = st.Column("ADVERT_SCALE").AsBytes();
    return st.status();
}

db::Status LoadBarcodeFormat(db::Connection &conn, int64_t num, std::optional<BarcodeFormat> &format) {
    format.reset();
    if (num < INT32_MIN || num > INT32_MAX)
        return {};
    db::Statement st = core::qryGetBar(conn, int(num));
    if (st.Next()) {
        BarcodeFormat f;
        f.num = IntColumn(st, "NUM");
        for (int p = 1; p <= kBarcodePositions; ++p) {
            const std::string n = std::to_string(p);
            // Position n reads columns "na" and "nb", for example "1a" and "1b".
            f.positions[size_t(p - 1)] = {st.Column(n + "a").AsText(), st.Column(n + "b").AsText()};
        }
        format = std::move(f);
    }
    return st.status();
}

PreviewLoad LoadLabelPreview(const PreviewConnections &connections, const PreviewRequest &request) {
    PreviewLoad load;
    LabelDocument &doc = load.document;
    // Both lambdas return a copy of load, so each early exit carries whatever was filled so far.
    const auto failed = [&load](const db::Status &s) {
        load.outcome = PreviewOutcome::kDatabaseError;
        load.status = s;
        return load;
    };
    const auto noConnection = [&load] {
        load.outcome = PreviewOutcome::kNoConnection;
        return load;
    };
    db::Connection *user = connections.user;
    db::Connection *reference = connections.reference;
    if (!user || !reference || !user->IsOpen() || !reference->IsOpen())
        return noConnection();

    int64_t labelId = request.labelId;
    // A product id given with no label id takes the product path; only an empty request falls back
    // to the default label.
    if (labelId == 0 && request.pluId == 0) {
        core::DefaultLabel def;
        if (db::Status s = core::GetDefaultLabel(*user, request.workMode, def); !s.ok())
            return failed(s);
        labelId = def.labelId;
        if (labelId == 0) {
            load.outcome = PreviewOutcome::kNoDefaultLabel;
            return load;
        }
    }

    // The database of the label format is asked for only now: without a label or product even an
    // unknown kind looks for the default label first.
    db::Connection *conn = connections.Of(request.connectionKind);
    if (!conn || !conn->IsOpen())
        return noConnection();

    if (labelId != 0) {
        // A given label never reads the product's own label; etalon only switches the placeholders
        // to the reference product.
        doc.source = request.etalon ? psReferenceProduct : psPlaceholders;
    } else {
        bool found = false;
        if (db::Status s = LoadProduct(*user, request.pluId, found, doc.product); !s.ok())
            return failed(s);
        if (!found) {
            load.outcome = PreviewOutcome::kNoProduct;
            return load;
        }
        doc.source = psProduct;
        // Working mode 2000 skips this check, so productLabelMissing stays false there.
        if (request.workMode != 2000) {
            bool hasLabel = false;
            int64_t ownLabel = 0, ownSize = 0;
            if (db::Status s = core::GetLabelOfPLU(*user, request.pluId, hasLabel, ownLabel, ownSize);
                !s.ok())
                return failed(s);
            load.productLabelMissing = !hasLabel;
        }
    }
    core::ScaleFormats formats;
    if (doc.source != psPlaceholders) {
        if (doc.source == psReferenceProduct) {
            int64_t first = 0;
            bool found = false;
            // The reference product is the reference database's first PLU, but its bar-code format
            // is still read from the user database.
            if (db::Status s = core::GetFirstPLUID(*reference, first); !s.ok())
                return failed(s);
            if (db::Status s = LoadProduct(*reference, first, found, doc.product); !s.ok())
                return failed(s);
        }
        if (db::Status s = ProductScaleFormats(*user, request.workMode, doc.product, formats); !s.ok())
            return failed(s);
        const int64_t barNum = core::StoredFormatNumber(request.workMode, formats.barcode);
        if (db::Status s = LoadBarcodeFormat(*user, barNum, doc.barcode); !s.ok())
            return failed(s);
    }
    if (doc.source == psProduct) {
        const int64_t labelNum = core::StoredFormatNumber(request.workMode, formats.label);
        // On the product path, labelId is replaced by the label format the scale would print with,
        // not the one in the request.
        if (db::Status s = LabelIdOfNumber(*user, labelNum, labelId); !s.ok())
            return failed(s);
    }
    if (db::Status s = LoadLabelFormat(*conn, *reference, labelId, doc.format); !s.ok())
        return failed(s);
    // Logos are read from the user database and marks from the reference one, whichever database
    // holds the label.
    if (db::Status s = LoadPictures(*user, doc.format, ptLogo, doc.logos); !s.ok())
        return failed(s);
    if (db::Status s = LoadPictures(*reference, doc.format, ptCertificationMark, doc.marks); !s.ok())
        return failed(s);
    return load;
}

} // namespace labels
