// ScaleText: the byte form of every multi-line text a scale prints, and DisplayText, its plain form.
//
// A ScaleText is one or more lines; each line is, byte by byte:
//   font number (0 = the font of the label element), n (0..255), n text bytes in the code page,
//   separator: 0x0C when another line follows, 0x0D after the last line.
// The empty ScaleText is 00 00 0D; a ScaleText of zero bytes is never stored or sent, and every routine
// here that meets one treats it as 00 00 0D.
//
// All parsing goes through one line reader (behind ReadScaleTextLineAt): it accepts only the two
// separators, never reads past the end of its input and bounds a whole text to kMaxScaleTextBytes, the
// most that the 16-bit length fields of the data files can carry. Malformed input gives an error,
// never a guess.
//
// DisplayText: the texts of the lines in order, each followed by one blank, cut to 250 characters.
// The editor drops the blank behind the last line; the data-file reader keeps it (DisplayStyle).
#pragma once

#include "scalefiles/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scalefiles {

constexpr uint8_t kLineFollows = 0x0C;
constexpr uint8_t kTextEnd = 0x0D;
constexpr size_t kMaxScaleTextBytes = 0xFFFF;
constexpr size_t kMaxLineBytes = 255;     // what the length byte can say
constexpr size_t kEditorLineChars = 250;  // what the editor keeps of a line
constexpr size_t kDisplayTextChars = 250; // length of a DisplayText

// The three bytes 00 00 0D.
std::string EmptyScaleText();

// One line: its font byte and its text in code-page bytes (one byte a character).
struct ScaleLine {
    uint8_t font = 0;
    std::string text;
    bool operator==(const ScaleLine &) const = default;
};

// --- The parsing core -------------------------------------------------------------------------

// One line read at `pos` of `bytes`: the line, whether its separator was 0x0C, and the offset behind
// the separator.
struct LineAt {
    ScaleLine line;
    bool more = false;
    size_t next = 0;
};
Result<LineAt> ReadScaleTextLineAt(std::string_view bytes, size_t pos);

// One whole ScaleText that starts at `pos` of a larger byte string (a record of a data file): its lines
// and the offset behind its closing 0x0D.
struct TextAt {
    std::vector<ScaleLine> lines;
    size_t begin = 0;
    size_t end = 0;
};
Result<TextAt> ParseScaleTextAt(std::string_view bytes, size_t pos);

// A whole ScaleText that must end exactly at the end of `text`. Zero bytes count as 00 00 0D, so the
// result has at least one line.
Result<std::vector<ScaleLine>> ParseScaleText(std::string_view text);
Status ValidateScaleText(std::string_view text);

// --- Routines of the program ------------------------------------------------------------------

// ScaleTextFromVariant: a database value to a ScaleText. NULL or the empty text gives 00 00 0D; any
// other value is returned as it is (the encoders check it).
std::string ScaleTextFromStored(const std::optional<std::string> &value);

// TakeScaleTextLine: removes the first line from `text` (zero bytes count as 00 00 0D). The line taken
// must be well-formed, and the last line must end the text; otherwise the error is returned and `text`
// is left as it was (lines taken by earlier calls stay taken). The line's text is cut to 250
// characters; its font is 0 when `zeroFonts` (the standard working mode) and the stored byte
// otherwise. `more` is true when another line follows. To refuse a malformed text before drawing any of
// it, parse it whole with ParseScaleText.
struct TakenLine {
    uint8_t font = 0;
    std::string text; // code-page bytes
    bool more = false;
};
Result<TakenLine> TakeScaleTextLine(std::string &text, bool zeroFonts);

// ClearFontBytes: the same text with the font byte of every line set to 0.
Result<std::string> ClearFontBytes(std::string_view text);

// ReadScaleTextLine: one ScaleText read at `pos` of a data file's bytes. `raw` gets every byte read,
// `plain` the DisplayText kept by the reader (UTF-8, each line followed by a blank, cut to 250), `end`
// the offset behind the closing 0x0D.
struct ReadText {
    std::string raw;
    std::string plain;
    size_t end = 0;
};
Result<ReadText> ReadScaleTextLine(std::string_view bytes, size_t pos);

// --- Builders ---------------------------------------------------------------------------------

// The exact bytes of `lines` (no lines gives 00 00 0D). A line longer than 255 bytes or a text longer
// than kMaxScaleTextBytes is refused.
Result<std::string> EncodeScaleText(const std::vector<ScaleLine> &lines);

// The leading part of `lines` that a ScaleText of at most `room` bytes holds: whole lines while they
// fit, then as much of the next line's text as fits; no lines (the empty ScaleText) when not even one
// character of the first line does. For a text that must be cut to fit, never emptied.
std::vector<ScaleLine> LinesWithin(std::vector<ScaleLine> lines, size_t room);

// MakeScaleTextLine: a one-line ScaleText of UTF-8 `text` in `font` (0..255). A text that is not in the
// code page or longer than 255 characters is refused.
Result<std::string> MakeScaleTextLine(std::string_view text, int font);

// A line of the text editor: font (empty counts as 0) and UTF-8 text.
struct EditorLine {
    std::optional<int> font;
    std::string text;
    bool operator==(const EditorLine &) const = default;
};

// The editor's lines of a ScaleText (LoadLines): one per line, each text cut to 250 characters.
Result<std::vector<EditorLine>> EditorLinesOf(std::string_view scaleText);

// BuildScaleText of the editor: each line's text cut to 250 characters and converted to the code page,
// font byte (0..255, empty = 0), length, text and separator; the DisplayText without the blank behind
// the last line. No lines gives 00 00 0D and an empty DisplayText. A character outside the code page
// is refused unless `replacement` is given (then it stands in for it).
struct BuiltText {
    std::string scaleText;
    std::string displayText; // UTF-8
};
Result<BuiltText> BuildScaleText(const std::vector<EditorLine> &lines,
                                 std::optional<char> replacement = std::nullopt);

// Total number of text characters of the editor's lines, each cut to 250 (the length check).
size_t EditorTextLength(const std::vector<EditorLine> &lines);

enum class DisplayStyle {
    kEditor, // the blank behind the last line is dropped
    kReader, // every line keeps its blank
};
// The DisplayText of `lines`, as UTF-8.
std::string DisplayTextOf(const std::vector<ScaleLine> &lines, DisplayStyle style);

// --- Memo-column form -------------------------------------------------------------------------

// Every byte as the character it stands for in the code page (control bytes included), as UTF-8.
std::string ScaleTextToMemo(std::string_view scaleText);
// And back; a character outside the code page is refused.
Result<std::string> ScaleTextFromMemo(std::string_view memo);

} // namespace scalefiles
