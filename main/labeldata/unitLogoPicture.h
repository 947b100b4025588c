// Logo pictures as the logo editor takes them: only a one-bit bitmap of exactly 128 x 64 dots that the
// writer of the scale files can read (scalefiles/logo.h) is a logo. What reaches the database is always
// the plain form the writer itself makes: the 62-byte header, bottom row first, colour 0 black and
// colour 1 white; a top-down picture, a longer header or a reversed palette is written in that form,
// the same dots.
//
// A file is read whole only when it is a regular file within the bound of pictures, and its header is
// checked field by field against the file's size before any dot is read (the writer's decoder).
//
// Pure functions and one bounded file read: any thread.
#pragma once

#include <string>
#include <string_view>

namespace labeldata {

enum class LogoVerdict {
    kAccepted,
    kWrongColour, // not a one-bit bitmap the writer reads (another picture kind, more colours,
                  // compressed, an old or broken header)
    kWrongSize,   // a one-bit bitmap, but not 128 x 64
    kUnreadable,  // the file could not be read (missing, not a regular file, too large)
};

struct LogoPicture {
    LogoVerdict verdict = LogoVerdict::kWrongColour;
    std::string bmp;    // kAccepted: the picture in the plain form
    std::string reason; // kUnreadable: the path and what is wrong with it
    bool Accepted() const { return verdict == LogoVerdict::kAccepted; }
};

// Judges stored or loaded picture bytes and gives the plain form of an accepted one.
LogoPicture AcceptLogoPicture(std::string_view bytes);
// Reads a picture file (bounded) and judges it.
LogoPicture ReadLogoFile(const std::string &path);

} // namespace labeldata
