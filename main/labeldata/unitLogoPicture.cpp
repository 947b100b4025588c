#include "unitLogoPicture.h"

#include "files/boundedfile.h"
#include "scalefiles/logo.h"

namespace labeldata {

LogoPicture AcceptLogoPicture(std::string_view bytes) {
    LogoPicture picture;
    auto dots = scalefiles::LogoDotsFromBmp(bytes);
    if (!dots) {
        picture.verdict = dots.error().code == scalefiles::ErrorCode::kWrongLogoSize
                              ? LogoVerdict::kWrongSize
                              : LogoVerdict::kWrongColour;
        return picture;
    }
    auto plain = scalefiles::LogoBmpFromDots(*dots);
    if (!plain)
        return picture;
    picture.verdict = LogoVerdict::kAccepted;
    picture.bmp = std::move(*plain);
    return picture;
}

LogoPicture ReadLogoFile(const std::string &path) {
    files::ReadResult file = files::ReadRegularFile(path, files::kMaxPictureBytes);
    if (!file.ok()) {
        LogoPicture picture;
        picture.verdict = LogoVerdict::kUnreadable;
        picture.reason = file.reason;
        return picture;
    }
    return AcceptLogoPicture(file.bytes);
}

} // namespace labeldata
