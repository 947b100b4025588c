// Fuzz target of the logo editor's picture acceptance: any bytes as a picture file. An accepted
// picture is given in the plain form, which is accepted again as itself.
#include "fuzz_check.h"

#include "labeldata/unitLogoPicture.h"
#include "scalefiles/logo.h"
#include "scalefiles/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const labeldata::LogoPicture picture = labeldata::AcceptLogoPicture(FuzzBytes(data, size));
    if (!picture.Accepted()) {
        FUZZ_CHECK(picture.bmp.empty());
        FUZZ_CHECK(picture.verdict != labeldata::LogoVerdict::kUnreadable);
        return 0;
    }
    FUZZ_CHECK(picture.bmp.size() == 62 + scalefiles::kLogoDotBytes);
    const labeldata::LogoPicture again = labeldata::AcceptLogoPicture(picture.bmp);
    FUZZ_CHECK(again.Accepted() && again.bmp == picture.bmp);
    // The dots of the input and of its plain form are the same.
    FUZZ_CHECK(*scalefiles::LogoDotsFromBmp(FuzzBytes(data, size)) ==
               *scalefiles::LogoDotsFromBmp(picture.bmp));
    return 0;
}
