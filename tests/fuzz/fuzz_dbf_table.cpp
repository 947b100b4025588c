// Fuzz target of the dBase reader: a table and its memo file from one input. The first two bytes
// give the memo file's length (little-endian, modulo what is left); the memo file is the input's
// tail, the table the bytes between. Every field of every record is read as the import reads it and
// goes through the import's value rules: prices, whole numbers, dates and texts packed for the scale.
#include "fuzz_check.h"

#include "imports/dbfReader.h"
#include "imports/importText.h"
#include "scalefiles/scaletext.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::string_view rest = FuzzBytes(data + 2, size - 2);
    const std::size_t memoLength = std::size_t(data[0] | data[1] << 8) % (rest.size() + 1);
    const std::string_view table = rest.substr(0, rest.size() - memoLength);
    const std::string_view memo = rest.substr(rest.size() - memoLength);

    imports::DbfTable dbf;
    std::string error;
    if (!dbf.Parse(std::string(table), std::string(memo), error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(dbf.FieldCount() > 0);
    FUZZ_CHECK(dbf.RecordCount() <= table.size());
    for (int f = 0; f < dbf.FieldCount(); ++f)
        FUZZ_CHECK(dbf.FieldIndex(dbf.Fields()[std::size_t(f)].name) <= f);
    // Many records may name the same long memo text (the reader's work grows with both): the harness
    // reads the first 4 MB of texts and puts the first megabyte through the value rules, so that
    // one input stays fast.
    std::size_t read = 0;
    constexpr std::size_t kReadBytes = std::size_t(4) << 20, kRuleBytes = std::size_t(1) << 20;
    for (std::size_t r = 0; r < dbf.RecordCount() && read < kReadBytes; ++r) {
        dbf.IsDeleted(r);
        for (int f = 0; f < dbf.FieldCount(); ++f) {
            const std::string_view raw = dbf.Raw(r, f);
            FUZZ_CHECK(raw.size() == std::size_t(dbf.Fields()[std::size_t(f)].length));
            const std::optional<std::string> text = dbf.Text(r, f);
            if (!text)
                continue;
            FUZZ_CHECK(IsUtf8(*text));
            read += text->size();
            if (read > kRuleBytes)
                continue;
            imports::PriceHundredths(*text);
            imports::WholeNumber(*text);
            bool ok = true;
            imports::ImportDate(*text, ok);
            const std::string packed = imports::PackImportText(*text);
            FUZZ_CHECK(packed.empty() == text->empty());
            FUZZ_CHECK(packed.empty() || scalefiles::ValidateScaleText(packed).ok());
            FUZZ_CHECK(IsUtf8(imports::ImportDisplayText(*text)));
        }
    }
    // Out of range asks give nothing.
    FUZZ_CHECK(dbf.Raw(dbf.RecordCount(), 0).empty());
    FUZZ_CHECK(!dbf.Text(0, dbf.FieldCount()));
    return 0;
}
