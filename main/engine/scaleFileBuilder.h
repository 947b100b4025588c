// Writing the catalogue of the attached user database into the scale data files of a folder:
// products.dat, format.dat, text.dat, barcode.dat, logo.dat (and one picture n.bmp per logo), and
// keyboard.dat for one keyboard layout. The record layouts are those of scalefiles/records.h.
//
// Products are streamed from the database to the file; no table is held in memory: a thread of the
// builder's own steps the product query and hands the rows over in a few batches of bounded size,
// while the calling thread encodes and writes them and moves the bars. Each
// file is written under a temporary name ("<name>.tmp") and renamed only when it is complete; when a
// file fails, its temporary file and any older file of that name are removed, so a failed build never
// leaves a file that looks complete. Files finished before the failure stay.
//
// Nothing is shown here: the two bars go through a Progress (the caller stops them), and a failure
// comes back as the text of the box the caller shows (the data module's texts, with LF CR line
// breaks). Values that do not fit their field, malformed scale texts and logo pictures that are not
// one-bit 128 x 64 bitmaps are refused with a message naming the product, label format, text,
// bar-code format, logo or key; a file that cannot be created or written is told with the reason (a
// full disk, a folder that can only be read, or the system's own text).
//
// Threads: as the connection. While the products are read, the connection is used by the builder's
// reading thread only (the calling thread waits for it or writes), and that thread is joined before
// BuildScaleFiles goes on or returns, whatever the way out.
#pragma once

#include "core/unitDataServices.h"
#include "core/unitProgress.h"
#include "core/unitTextLookup.h"
#include "db/connection.h"
#include "scalefiles/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct BuildFailure {
    std::string message;   // UTF-8, LF CR line breaks
    bool plainBox = false; // a plain message box (the missing label text); otherwise an error box
};

class ScaleFileBuilder {
public:
    // `workMode` 1000, 2000 or 3000; `folder` is AppPath + "FILES/" (it must exist); `progress` shows
    // the calling window's bars; `texts` gives the data module's messages.
    ScaleFileBuilder(db::Connection &conn, int workMode, std::filesystem::path folder,
                     core::Progress &progress, const core::TextLookup &texts);

    // products.dat, format.dat, text.dat, barcode.dat, logo.dat in that order; none on success.
    std::optional<BuildFailure> BuildScaleFiles();
    // keyboard.dat of the layout with that NUM (layout 0 in working mode 2000, whatever is given).
    std::optional<BuildFailure> BuildKeyboardFile(int layout);

private:
    std::optional<BuildFailure> WriteProducts(const core::DefaultLabel &def);
    std::optional<BuildFailure> WriteFormats();
    std::optional<BuildFailure> WriteTexts();
    std::optional<BuildFailure> WriteBarcodes();
    std::optional<BuildFailure> WriteLogos();
    void Step();
    std::string Text(std::string_view id) const;
    std::string DbDetail(const db::Status &s) const;
    std::string FileReason(int err) const; // a file that cannot be written, in the table's words
    std::string ErrorText(const scalefiles::Error &error) const;

    db::Connection &conn_;
    int workMode_;
    std::filesystem::path folder_;
    core::Progress &progress_;
    const core::TextLookup &texts_;
    int first_ = 1; // label and bar-code format numbers of the working mode
    int last_ = 10;
};

} // namespace engine
