// The refusals of the scale data file routines (scalefiles/result.h) in the program's words: each
// reason has its text in the data module's table, looked up in the current language.
//
// Pure functions: any thread the look-up allows.
#pragma once

#include "core/unitTextLookup.h"
#include "scalefiles/result.h"

#include <string>

namespace engine {

// The table identifier of a reason's text; null for kNone and kCount.
const char *ScaleFileReasonId(scalefiles::Reason reason);

// One sentence: the reason's text with its values (and the offset where it tells one), after the
// field's name for a record's text field, with the place in the record in brackets. An error without
// reason gives an empty text.
std::string ScaleFileErrorText(const scalefiles::Error &error, const core::TextLookup &texts);

} // namespace engine
