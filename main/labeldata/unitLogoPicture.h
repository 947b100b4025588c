// Logo pictures as the logo editor takes them: only a one-bit bitmap of exactly 128 x 64 dots that the
// writer of the scale files can read (scalefiles/logo.h) is a logo; the certification-mark rows take a
// one-bit bitmap of their own size. What reaches the database is always
// the plain form the writer itself makes: the 62-byte header, bottom row first, colour 0 black and
// colour 1 white; a top-down picture, a longer header or a reversed palette is written in that form,
// the same dots.
//
// A file is read whole only when it is a regular file within the bound of pictures, and its header is
// checked field by field against the file's size before any dot is read (the writer's decoder).
//
// Pure functions and one bounded file read: any thread.
#pragma once

#include "core/unitTextLookup.h"
#include "files/boundedfile.h"
#include "scalefiles/result.h"

#include <string>
#include <string_view>

namespace labeldata {

enum class LogoVerdict {
    kAccepted,
    kWrongColour, // a bitmap file whose dots are not one bit each
    kWrongSize,   // a one-bit bitmap, but not 128 x 64
    kRefused,     // no bitmap file at all, a damaged one, or a kind the writer does not read (compressed,
                  // an old header): `refusal` tells which
    kUnreadable,  // the file could not be read (missing, not a regular file, too large): `readError`
};

struct LogoPicture {
    LogoVerdict verdict = LogoVerdict::kRefused;
    std::string bmp;           // kAccepted: the picture in the plain form
    scalefiles::Error refusal; // every verdict but kAccepted and kUnreadable: the decoder's reason
    files::ReadError readError = files::ReadError::kNone; // kUnreadable
    bool Accepted() const { return verdict == LogoVerdict::kAccepted; }
};

// Judges stored or loaded picture bytes and gives the plain form of an accepted one.
LogoPicture AcceptLogoPicture(std::string_view bytes);
// Judges the picture of a certification-mark row (a negative number): a one-bit bitmap of any size,
// kept at its size in the plain form.
LogoPicture AcceptMarkPicture(std::string_view bytes);
// Reads a picture file (bounded) and judges it as a logo, or as a mark for `markRow`.
LogoPicture ReadLogoFile(const std::string &path, bool markRow = false);
// Why the file at `path` could not be read (kUnreadable), in the data module's texts.
std::string UnreadableLogoText(files::ReadError error, const std::string &path,
                               const core::TextLookup &texts);

} // namespace labeldata
