/*
 * Reads, checks and writes texts made of lines, each stored as a font byte, a one-byte length,
 * that many code-page bytes and a separator that either announces another line or ends the text.
 * LineSpanAt checks a single line. WalkScaleTextAt chains lines up to the ending separator inside
 * a size window, and WalkWholeScaleText also demands that the text fill its buffer. Parsers, the
 * validator and the one-line taker sit on these walkers. EncodeScaleText writes lines back and
 * enforces kMaxLineBytes and kMaxScaleTextBytes, while the editor and memo functions move between
 * UTF-8 and code-page bytes through the codepage library.
 */
#include "scalefiles/scaletext.h"

#include "codepage/codepage.h"

#include <algorithm>

namespace scalefiles {
namespace {

// The bytes a zero-length text stands for: every reader substitutes them for empty input, and
// EncodeScaleText returns them for an empty line list.
const std::string_view kEmpty("\x00\x00\x0D", 3);

// Builds an error with no field name; offset is the byte position where the fault was found, and
// value carries a detail such as a length, a size or the bad separator byte.
Error TextError(ErrorCode code, size_t offset, int64_t value, Reason reason) {
    return Error{code, {}, value, offset, reason};
}

// The first `count` Unicode characters of UTF-8 `text`.
std::string CutUtf8(std::string_view text, size_t count) {
    // i steps past one lead byte and then any continuation bytes (10xxxxxx), so the cut never
    // splits a character; for count 2 and "aéb" it stops after the two bytes of é, giving "aé". A
    // shorter text is returned whole.
    size_t i = 0;
    size_t chars = 0;
    while (i < text.size() && chars < count) {
        ++i;
        while (i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80)
            ++i;
        ++chars;
    }
    return std::string(text.substr(0, i));
}

// Counts every byte that is not a UTF-8 continuation byte, so "aé" is three bytes but length 2;
// invalid UTF-8 is counted by the same rule.
size_t Utf8Length(std::string_view text) {
    size_t chars = 0;
    for (char c : text)
        if ((uint8_t(c) & 0xC0) != 0x80)
            ++chars;
    return chars;
}

// Returned when a UTF-8 to code-page conversion lost a character and no replacement was allowed,
// always under the field name TEXT.
Error NotInCodePage() {
    return Error{ErrorCode::kNotInCodePage, "TEXT", 0, 0, Reason::kCharNotInCodePage};
}

} // namespace

// Returns an owned copy of kEmpty.
std::string EmptyScaleText() {
    return std::string(kEmpty);
}

namespace {

// One line at `pos`, its text a view into `bytes`: the checks of every reader.
struct LineSpan {
    // The raw font byte, passed on unchanged.
    uint8_t font = 0;
    // A view into the caller's buffer, valid only while that buffer lives unchanged.
    std::string_view text;
    // True when the separator announces another line, false when it ends the text.
    bool more = false;
    // Offset just past the separator, where a following line starts.
    size_t next = 0;
};

// Needs at pos a font byte, a length byte n, n text bytes and one separator that is kLineFollows
// or kTextEnd; any shortfall is kScaleTextTruncated, with a Reason naming the missing part. For
// the bytes 01 02 41 42 and a separator at pos 0, n is 2, the text spans offsets 2–3 and next is
// 5.
Result<LineSpan> LineSpanAt(std::string_view bytes, size_t pos) {
    // Written as a difference so that a pos beyond the end cannot wrap the subtraction.
    if (pos > bytes.size() || bytes.size() - pos < 2)
        return TextError(ErrorCode::kScaleTextTruncated, pos, 0, Reason::kLineTruncated);
    LineSpan at;
    at.font = uint8_t(bytes[pos]);
    size_t n = uint8_t(bytes[pos + 1]);
    size_t textPos = pos + 2;
    if (bytes.size() - textPos < n)
        return TextError(ErrorCode::kScaleTextTruncated, pos, int64_t(n), Reason::kLineOutsideText);
    // The text is present but nothing follows it, so the separator is missing; the error points at
    // the offset where it should be.
    if (bytes.size() - textPos == n)
        return TextError(ErrorCode::kScaleTextTruncated, textPos + n, 0, Reason::kLineNoSeparator);
    uint8_t separator = uint8_t(bytes[textPos + n]);
    if (separator != kLineFollows && separator != kTextEnd)
        return TextError(ErrorCode::kScaleTextBadSeparator, textPos + n, separator,
                         Reason::kLineBadSeparator);
    at.text = bytes.substr(textPos, n);
    at.more = separator == kLineFollows;
    at.next = textPos + n + 1;
    return at;
}

// Walks the lines of one whole text at `pos`, handing each to `take`; the offset behind its 0x0D.
template <class Take> Result<size_t> WalkScaleTextAt(std::string_view bytes, size_t pos, Take take) {
    // Never look beyond the longest text a data file can carry.
    std::string_view window =
        bytes.substr(0, pos + std::min(bytes.size() - std::min(pos, bytes.size()), kMaxScaleTextBytes));
    // The window ends at most kMaxScaleTextBytes past pos. Each line's next is where the following
    // one starts, and the loop ends only at an ending separator or at an error.
    size_t at = pos;
    for (;;) {
        auto line = LineSpanAt(window, at);
        if (!line) {
            // A truncation seen only because the window cut the bytes means the text runs past
            // kMaxScaleTextBytes, so it is reported at pos as too long. When the window holds all
            // of bytes, the truncation is real.
            if (window.size() < bytes.size() && line.error().code == ErrorCode::kScaleTextTruncated)
                return TextError(ErrorCode::kScaleTextTooLong, pos, 0, Reason::kTextTooLong);
            return line.error();
        }
        take(*line);
        at = line->next;
        if (!line->more)
            return at;
    }
}

// A whole text that must fill `text` (zero bytes count as 00 00 0D).
template <class Take> Status WalkWholeScaleText(std::string_view text, Take take) {
    // Empty input is read as kEmpty instead of failing as truncated.
    if (text.empty())
        text = kEmpty;
    // Checked up front so the walk's window never cuts this text; an oversize buffer fails here
    // with its full size as value.
    if (text.size() > kMaxScaleTextBytes)
        return TextError(ErrorCode::kScaleTextTooLong, 0, int64_t(text.size()), Reason::kTextTooLong);
    auto end = WalkScaleTextAt(text, 0, take);
    if (!end)
        return end.error();
    // The walk stops at the first ending separator, so leftover bytes mean the buffer holds more
    // than one text.
    if (*end != text.size())
        return TextError(ErrorCode::kScaleTextTrailingBytes, *end, 0, Reason::kTextTrailingBytes);
    return {};
}

// Copies the viewed bytes so the result outlives the parsed buffer.
ScaleLine LineOf(const LineSpan &span) {
    ScaleLine line;
    line.font = span.font;
    line.text.assign(span.text);
    return line;
}

} // namespace

// Reads one line at pos without the kMaxScaleTextBytes window; more and next let the caller go on.
Result<LineAt> ReadScaleTextLineAt(std::string_view bytes, size_t pos) {
    auto span = LineSpanAt(bytes, pos);
    if (!span)
        return span.error();
    LineAt at;
    at.line = LineOf(*span);
    at.more = span->more;
    at.next = span->next;
    return at;
}

// Reads one whole text starting at pos inside a larger buffer. end is the offset after its last
// separator, and any bytes after it are left to the caller.
Result<TextAt> ParseScaleTextAt(std::string_view bytes, size_t pos) {
    TextAt text;
    text.begin = pos;
    auto end = WalkScaleTextAt(bytes, pos, [&](const LineSpan &line) { text.lines.push_back(LineOf(line)); });
    if (!end)
        return end.error();
    text.end = *end;
    return text;
}

// Parses the whole buffer: trailing bytes are an error, and empty input gives the lines of kEmpty.
Result<std::vector<ScaleLine>> ParseScaleText(std::string_view text) {
    std::vector<ScaleLine> lines;
    if (Status s = WalkWholeScaleText(text, [&](const LineSpan &line) { lines.push_back(LineOf(line)); }); !s)
        return s.error();
    return lines;
}

// Runs the same checks as ParseScaleText without building lines.
Status ValidateScaleText(std::string_view text) {
    return WalkWholeScaleText(text, [](const LineSpan &) {});
}

// A missing or empty stored value becomes kEmpty; anything else is returned unchecked.
std::string ScaleTextFromStored(const std::optional<std::string> &value) {
    if (!value || value->empty())
        return EmptyScaleText();
    return *value;
}

// Removes the first line from text and returns it, so calling until more is false consumes the
// whole text. On error text keeps its bytes, except that an empty text has been replaced by
// kEmpty.
Result<TakenLine> TakeScaleTextLine(std::string &text, bool zeroFonts) {
    if (text.empty())
        text = EmptyScaleText();
    // Each call checks the line it takes, so a walk over the lines stays linear; a text that is
    // malformed further on fails at the call that reaches the fault.
    if (text.size() > kMaxScaleTextBytes)
        return TextError(ErrorCode::kScaleTextTooLong, 0, int64_t(text.size()), Reason::kTextTooLong);
    auto line = ReadScaleTextLineAt(text, 0);
    if (!line)
        return line.error();
    // A last line must end the buffer, so bytes behind it fail here instead of being dropped.
    if (!line->more && line->next != text.size())
        return TextError(ErrorCode::kScaleTextTrailingBytes, line->next, 0, Reason::kTextTrailingBytes);
    if (line->more && line->next == text.size()) // else the rest would read as the empty text
        return TextError(ErrorCode::kScaleTextTruncated, line->next, 0, Reason::kLineTruncated);
    TakenLine taken;
    // With zeroFonts every taken line reports font 0, whatever byte is stored.
    taken.font = zeroFonts ? 0 : line->line.font;
    // The cut counts code-page bytes, not UTF-8 characters.
    taken.text = line->line.text.substr(0, kEditorLineChars);
    taken.more = line->more;
    // Erasing only after every check has passed leaves text untouched on failure.
    text.erase(0, line->next);
    return taken;
}

// Parses the whole text, sets every font byte to 0 and encodes again; invalid input fails with the
// parse error.
Result<std::string> ClearFontBytes(std::string_view text) {
    auto lines = ParseScaleText(text);
    if (!lines)
        return lines.error();
    for (auto &line : *lines)
        line.font = 0;
    return EncodeScaleText(*lines);
}

// raw is the exact byte range of the text read at pos, separators included; plain is its
// reader-style display text.
Result<ReadText> ReadScaleTextLine(std::string_view bytes, size_t pos) {
    auto parsed = ParseScaleTextAt(bytes, pos);
    if (!parsed)
        return parsed.error();
    ReadText read;
    read.raw.assign(bytes.substr(pos, parsed->end - pos));
    read.plain = DisplayTextOf(parsed->lines, DisplayStyle::kReader);
    read.end = parsed->end;
    return read;
}

// Writes font, length, text and separator for each line: every line but the last gets
// kLineFollows, the last gets kTextEnd. An empty list gives kEmpty.
Result<std::string> EncodeScaleText(const std::vector<ScaleLine> &lines) {
    if (lines.empty())
        return EmptyScaleText();
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto &line = lines[i];
        // Checked before writing because the length below is stored in a single byte.
        if (line.text.size() > kMaxLineBytes)
            return Error{ErrorCode::kFieldRange, "TEXT", int64_t(line.text.size()), 0, Reason::kLineTooLong};
        out += char(line.font);
        out += char(uint8_t(line.text.size()));
        out += line.text;
        out += char(i + 1 < lines.size() ? kLineFollows : kTextEnd);
        // Checked after each line, so an oversize result stops at the line that crosses
        // kMaxScaleTextBytes.
        if (out.size() > kMaxScaleTextBytes)
            return TextError(ErrorCode::kScaleTextTooLong, 0, int64_t(out.size()), Reason::kTextTooLong);
    }
    return out;
}

// Keeps the leading lines whose encoded size (3 bytes plus text) fits in room. The first line that
// does not fit is cut to the bytes left when at least one text byte remains. With room 12 and
// texts of 4 and 5 bytes, the first costs 7 and the second would reach 15; 7+3 < 12, so the second
// is kept cut to 2 bytes, for 12 in all. With room 10 the second is dropped, since 7+3 is not
// below 10.
std::vector<ScaleLine> LinesWithin(std::vector<ScaleLine> lines, size_t room) {
    size_t used = 0, kept = 0;
    for (; kept < lines.size(); ++kept) {
        const size_t cost = 3 + lines[kept].text.size(); // font, length, text, separator
        if (used + cost > room) {
            if (used + 3 < room) {
                lines[kept].text.resize(room - used - 3);
                ++kept;
            }
            break;
        }
        used += cost;
    }
    lines.resize(kept);
    return lines;
}

// Encodes a single line from UTF-8. The font must fit in a byte and every character must exist in
// the code page; otherwise nothing is encoded.
Result<std::string> MakeScaleTextLine(std::string_view text, int font) {
    if (font < 0 || font > 255)
        return Error{ErrorCode::kFieldRange, "FONT_NUM", font, 0, Reason::kFontRange};
    bool lossless = true;
    std::string bytes = codepage::Utf8ToBytes(text, '?', &lossless);
    if (!lossless)
        return NotInCodePage();
    return EncodeScaleText({ScaleLine{uint8_t(font), std::move(bytes)}});
}

// Parses the stored text and converts each line, cut to kEditorLineChars bytes, to UTF-8 for
// editing.
Result<std::vector<EditorLine>> EditorLinesOf(std::string_view scaleText) {
    auto lines = ParseScaleText(scaleText);
    if (!lines)
        return lines.error();
    std::vector<EditorLine> out;
    for (const auto &line : *lines)
        out.push_back(
            EditorLine{int(line.font), codepage::BytesToUtf8(line.text.substr(0, kEditorLineChars))});
    return out;
}

// Turns edited lines back into stored bytes, plus the display text built from the same code-page
// lines. Without a replacement, an unmappable character fails the whole build; with one, that
// character stands in for it.
Result<BuiltText> BuildScaleText(const std::vector<EditorLine> &lines, std::optional<char> replacement) {
    std::vector<ScaleLine> scaleLines;
    for (const auto &line : lines) {
        // A missing font means 0; an out-of-range font fails before the line is converted.
        int font = line.font.value_or(0);
        if (font < 0 || font > 255)
            return Error{ErrorCode::kFieldRange, "FONT_NUM", font, 0, Reason::kFontRange};
        // Each line is first cut to kEditorLineChars UTF-8 characters, so the limit counts what
        // the editor shows.
        bool lossless = true;
        std::string bytes =
            codepage::Utf8ToBytes(CutUtf8(line.text, kEditorLineChars), replacement.value_or('?'), &lossless);
        if (!lossless && !replacement)
            return NotInCodePage();
        scaleLines.push_back(ScaleLine{uint8_t(font), std::move(bytes)});
    }
    auto bytes = EncodeScaleText(scaleLines);
    if (!bytes)
        return bytes.error();
    BuiltText built;
    built.scaleText = std::move(*bytes);
    built.displayText = DisplayTextOf(scaleLines, DisplayStyle::kEditor);
    return built;
}

// Totals characters as the editor counts them, each line capped at kEditorLineChars; this is not
// the encoded byte size.
size_t EditorTextLength(const std::vector<EditorLine> &lines) {
    size_t total = 0;
    for (const auto &line : lines)
        total += std::min(Utf8Length(line.text), kEditorLineChars);
    return total;
}

// Joins the lines with a blank after each, keeps at most kDisplayTextChars code-page bytes and
// converts to UTF-8 only at the end. Editor style cuts each line to kEditorLineChars and drops the
// blank after the last line. Reader style keeps whole lines and keeps that blank when it falls
// within the limit.
std::string DisplayTextOf(const std::vector<ScaleLine> &lines, DisplayStyle style) {
    std::string plain;
    for (const auto &line : lines) {
        plain += style == DisplayStyle::kEditor ? line.text.substr(0, kEditorLineChars) : line.text;
        plain += ' ';
        if (plain.size() > kDisplayTextChars + 1)
            break; // the rest would be cut off anyway
    }
    if (style == DisplayStyle::kEditor && !plain.empty() && plain.size() <= kDisplayTextChars + 1)
        plain.pop_back(); // only matters when the blank behind the last line is within reach of the cut
    // With a limit of 5 and the lines "ab" and "cde", the loop builds "ab cde " (7 bytes, over 6),
    // so no blank is popped and the cut leaves "ab cd".
    if (plain.size() > kDisplayTextChars)
        plain.resize(kDisplayTextChars);
    return codepage::BytesToUtf8(plain);
}

// Converts the whole stored text byte for byte, font, length and separator bytes included.
std::string ScaleTextToMemo(std::string_view scaleText) {
    return codepage::BytesToUtf8(scaleText);
}

// The inverse of ScaleTextToMemo. The result is not checked as a text, and any character outside
// the code page fails the conversion.
Result<std::string> ScaleTextFromMemo(std::string_view memo) {
    bool lossless = true;
    std::string bytes = codepage::Utf8ToBytes(memo, '?', &lossless);
    if (!lossless)
        return NotInCodePage();
    return bytes;
}

} // namespace scalefiles
