/*
 * Checks a picture file before it is stored as a logo or mark, and maps the converter's refusals
 * to verdicts. ReadLogoFile reads the file up to kMaxPictureBytes and picks the mark or logo
 * check. A logo picture is turned into dots and back into a BMP, so what is stored is rebuilt
 * rather than the file's own bytes. UnreadableLogoText words a read error with the same byte
 * limit.
 */
#include "unitLogoPicture.h"

#include "core/unitMainDataTexts.h"
#include "scalefiles/logo.h"

namespace labeldata {

namespace {

// Codes other than the colour and size refusals become the general kRefused; refusal keeps the
// original error for the message.
LogoPicture Refused(const scalefiles::Error &refusal) {
    LogoPicture picture;
    picture.refusal = refusal;
    switch (refusal.code) {
    case scalefiles::ErrorCode::kNotMonochrome:
        picture.verdict = LogoVerdict::kWrongColour;
        break;
    case scalefiles::ErrorCode::kWrongLogoSize:
        picture.verdict = LogoVerdict::kWrongSize;
        break;
    default:
        picture.verdict = LogoVerdict::kRefused;
        break;
    }
    return picture;
}

} // namespace

LogoPicture AcceptMarkPicture(std::string_view bytes) {
    auto plain = scalefiles::MarkBmpFromBmp(bytes);
    if (!plain)
        return Refused(plain.error());
    LogoPicture picture;
    picture.verdict = LogoVerdict::kAccepted;
    picture.bmp = std::move(*plain);
    return picture;
}

LogoPicture AcceptLogoPicture(std::string_view bytes) {
    LogoPicture picture;
    auto dots = scalefiles::LogoDotsFromBmp(bytes);
    if (!dots)
        return Refused(dots.error());
    // The second step's error is kept in refusal.
    auto plain = scalefiles::LogoBmpFromDots(*dots);
    if (!plain) {
        picture.refusal = plain.error();
        return picture;
    }
    picture.verdict = LogoVerdict::kAccepted;
    picture.bmp = std::move(*plain);
    return picture;
}

LogoPicture ReadLogoFile(const std::string &path, bool markRow) {
    files::ReadResult file = files::ReadRegularFile(path, files::kMaxPictureBytes);
    if (!file.ok()) {
        LogoPicture picture;
        picture.verdict = LogoVerdict::kUnreadable;
        picture.readError = file.error;
        return picture;
    }
    return markRow ? AcceptMarkPicture(file.bytes) : AcceptLogoPicture(file.bytes);
}

std::string UnreadableLogoText(files::ReadError error, const std::string &path,
                               const core::TextLookup &texts) {
    return core::UnreadableFileText(error, path, files::kMaxPictureBytes, texts);
}

} // namespace labeldata
