/*
 * Maps each scale-file refusal reason to the identifier of its text in the program's text table,
 * and builds one readable sentence from a whole error. TextOf is the only table: ScaleFileReasonId
 * takes just its identifier, while ScaleFileErrorText also uses its flag, which says whether the
 * error's offset is appended as the last fill-in value. The sentence has three parts in order: an
 * optional field prefix, the reason text with its values filled in, and the place in the record in
 * brackets.
 */
#include "unitScaleFileTexts.h"

#include "core/unitMainDataTexts.h"

#include <string_view>
#include <vector>

namespace engine {

namespace {

// One reason's text entry; a null id means the reason has no text, and callers treat that as
// "nothing to say".
struct ReasonText {
    const char *id;
    bool tellsOffset; // the offset is the last value
};

// The switch has no default, so a compiler's unhandled-enumerator warning can flag a reason with
// no case. kNone, kCount and any value outside the enumerators all fall through to the null entry.
ReasonText TextOf(scalefiles::Reason reason) {
    using R = scalefiles::Reason;
    switch (reason) {
    case R::kNone:
    case R::kCount:
        break;
    case R::kValueRange:
        return {"strSCALEFILE_VALUE_RANGE", false};
    case R::kTextNotInCodePage:
        return {"strSCALEFILE_FIELD_CODE_PAGE", false};
    // The truncation reasons and kNotADate set tellsOffset, so their texts receive the offset as
    // one extra value after the error's own values.
    case R::kProductsTruncated:
        return {"strSCALEFILE_PRODUCTS_CUT", true};
    case R::kFormatsTruncated:
        return {"strSCALEFILE_FORMATS_CUT", true};
    case R::kTextsTruncated:
        return {"strSCALEFILE_TEXTS_CUT", true};
    case R::kBarcodesTruncated:
        return {"strSCALEFILE_BARCODES_CUT", true};
    case R::kLogosTruncated:
        return {"strSCALEFILE_LOGOS_CUT", true};
    case R::kKeyboardTruncated:
        return {"strSCALEFILE_KEYBOARD_CUT", true};
    case R::kSummaryTruncated:
        return {"strSCALEFILE_SUMMARY_CUT", true};
    case R::kNotADate:
        return {"strSCALEFILE_NOT_A_DATE", true};
    case R::kProductTooLong:
        return {"strSCALEFILE_PRODUCT_TOO_LONG", false};
    case R::kSaleDate:
        return {"strSCALEFILE_SALE_DATE", false};
    case R::kTotalsDate:
        return {"strSCALEFILE_TOTALS_DATE", false};
    case R::kLogoBytes:
        return {"strSCALEFILE_LOGO_BYTES", false};
    case R::kFileCreate:
        return {"strSCALEFILE_CREATE", false};
    case R::kFileClosed:
        return {"strSCALEFILE_CLOSED", false};
    case R::kFileWrite:
        return {"strSCALEFILE_WRITE", false};
    case R::kFileOpen:
        return {"strSCALEFILE_OPEN", false};
    case R::kFileRead:
        return {"strSCALEFILE_READ", false};
    case R::kCharNotInCodePage:
        return {"strSCALETEXT_CODE_PAGE", false};
    case R::kLineTruncated:
        return {"strSCALETEXT_LINE_CUT", false};
    case R::kLineOutsideText:
        return {"strSCALETEXT_LINE_PAST_END", false};
    case R::kLineNoSeparator:
        return {"strSCALETEXT_NO_SEPARATOR", false};
    case R::kLineBadSeparator:
        return {"strSCALETEXT_BAD_SEPARATOR", false};
    case R::kTextTooLong:
        return {"strSCALETEXT_TOO_LONG", false};
    case R::kTextTrailingBytes:
        return {"strSCALETEXT_TRAILING", false};
    case R::kLineTooLong:
        return {"strSCALETEXT_LINE_TOO_LONG", false};
    case R::kFontRange:
        return {"strSCALETEXT_FONT_RANGE", false};
    case R::kBmpNotBmp:
        return {"strLOGO_BMP_NOT_BMP", false};
    case R::kBmpOldHeader:
        return {"strLOGO_BMP_OLD_HEADER", false};
    case R::kBmpEndsInHeader:
        return {"strLOGO_BMP_CUT_HEADER", false};
    case R::kBmpBadHeader:
        return {"strLOGO_BMP_BAD_HEADER", false};
    case R::kBmpColour:
        return {"strLOGO_BMP_COLOUR", false};
    case R::kBmpCompressed:
        return {"strLOGO_BMP_COMPRESSED", false};
    case R::kBmpSize:
        return {"strLOGO_BMP_SIZE", false};
    case R::kBmpPaletteColours:
        return {"strLOGO_BMP_PALETTE", false};
    case R::kBmpEndsInPalette:
        return {"strLOGO_BMP_CUT_PALETTE", false};
    case R::kBmpEndsInImage:
        return {"strLOGO_BMP_CUT_IMAGE", false};
    case R::kBmpColourOutside:
        return {"strLOGO_BMP_OUTSIDE_PALETTE", false};
    case R::kPictureTooSmall:
        return {"strPICTURE_TOO_SMALL", false};
    case R::kPictureRows:
        return {"strPICTURE_ROWS", false};
    }
    return {nullptr, false};
}

} // namespace

// Returns null for kNone and kCount, as for any reason TextOf does not list.
const char *ScaleFileReasonId(scalefiles::Reason reason) {
    return TextOf(reason).id;
}

std::string ScaleFileErrorText(const scalefiles::Error &error, const core::TextLookup &texts) {
    const ReasonText reason = TextOf(error.reason);
    // A reason without text gives an empty string rather than a partial sentence, so callers can
    // test for empty and leave the reason out.
    if (!reason.id)
        return {};
    // Works on a copy so the caller's error is not changed when the offset is appended.
    std::vector<std::string> values = error.values;
    // Example: kProductsTruncated with values {"5"} and offset 120 fills its text from {"5",
    // "120"}, with the offset as the last placeholder.
    if (reason.tellsOffset)
        values.push_back(std::to_string(error.offset));
    std::string text;
    // The field prefix is placed directly before the reason text and no separator is added here,
    // so any spacing between them has to come from the table texts.
    if (error.ofField)
        text = core::FillIn(texts.Text("strSCALEFILE_FIELD"), {error.field});
    text += core::FillInValues(texts.Text(reason.id), values);
    // A non-empty place is appended in brackets after a space; for example, where "PLU 3" adds "
    // (PLU 3)".
    if (!error.where.empty())
        text += " (" + error.where + ")";
    return text;
}

} // namespace engine
