// The certificate code's mask, as the translation gives it (strSERT_MASK, "[[А-Яа-я][А-Яа-я]\d\d |
// '']": two letters and two digits, or nothing), turned into a regular expression that the product
// card checks the code with.
//
// Threads: a pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace plu {

// The mask (UTF-8) as an anchored pattern "^(?:...)$" (UTF-8, for a regular expression with Unicode
// properties). Square brackets that hold a group, an alternative or a quoted text become a group of
// their own, other square brackets stay a character class; a quoted text is literal (every character
// but letters, digits and '_' escaped); a backslash keeps the character after it; blanks outside
// quotes and classes are dropped. A mask that is not well formed gives a pattern that may not compile:
// the card then checks nothing.
std::string SertMaskPattern(std::string_view mask);

} // namespace plu
