// How code without windows asks for the texts it shows: by identifier, in the current language.
//
// The program hands the builder, the exchange engine and the reader a look-up over the data module's
// translation component (startup/dmMainData.h, DataModuleTexts); tests and tools use the built-in
// texts (core/unitMainDataTexts.h).
//
// Threads: as the implementation; the program's look-up is for the window thread only.
#pragma once

#include <string>
#include <string_view>

namespace core {

class TextLookup {
public:
    virtual ~TextLookup() = default;
    // The text of `id` (UTF-8, line breaks LF CR).
    virtual std::string Text(std::string_view id) const = 0;
};

} // namespace core
