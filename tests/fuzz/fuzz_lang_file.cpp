// Fuzz target of the language file reader: any bytes as lang.sil. A file that reads is written
// back and reads again as the same texts.
#include "fuzz_check.h"

#include "lang/langfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    lang::LangFileData file;
    QString error;
    if (!lang::ParseLangFile(bytes, &file, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    lang::LangFileData again;
    FUZZ_CHECK(lang::ParseLangFile(lang::FormatLangFile(file), &again, &error));
    // A file without a languages line is written with an empty one (the program always has names).
    FUZZ_CHECK(again.languages == file.languages ||
               (file.languages.isEmpty() && again.languages == QStringList{""}));
    FUZZ_CHECK(again.components == file.components);
    return 0;
}
