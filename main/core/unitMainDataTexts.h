// Every text of the data module in one table: identifier -> built-in Russian text. The table holds
// the module's own messages (opening the databases, settings, language), the common strings, the
// messages of its services (exports, shelf life) and those of the windowless code that works for it:
// the scale-file builder, the exchange engine and the reader. The data module registers the whole
// table into its translation component, so translation mode lists every entry and a language file
// translates it; the windowless code asks for the texts through a TextLookup.
//
// Identifiers form one space for the whole table: an identifier stands for one text only.
// - "IDS_" + a number: the messages the program has always had, under their numbers; the builder's,
//   the engine's and the reader's are numbered in the same series as the module's own, so they keep
//   their numbers;
// - "IDS_" + a word, "str" + capitals: texts the program added, and the common strings; a new text
//   takes "str" + capitals naming it;
// - a text that comes to the table under an identifier another text already holds keeps its number
//   behind "str" + its unit's word in capitals: "strBUILD_22" for the builder, "strEXCHANGE_..." for
//   the engine, "strREAD_..." for the reader. The tests fail on an identifier with two texts.
// A text with "%1", "%2" ... takes values through FillIn.
//
// Threads: the table is constant; BuiltInTexts is for one thread at a time.
#pragma once

#include "core/unitTextLookup.h"
#include "db/status.h"
#include "files/boundedfile.h"

#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace core {

struct MainDataText {
    const char *id;
    const char *text; // UTF-8
};

// The whole table, each identifier once.
std::span<const MainDataText> MainDataTextTable();
// The built-in text of an identifier; null when the table has none.
const char *FindMainDataText(std::string_view id);

// "%1", "%2" ... of `text` replaced by the values in order.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);
std::string FillInValues(std::string_view text, std::span<const std::string> values);

// What the operator reads of a failure of the database layer, in the table's texts: a sentence for
// what the program can tell (a missing file, a file that is no database of the program, a wrong
// password, a file in use or read-only, a full disk, rows referred to), followed by `file` in quotes
// when given; otherwise "Ошибка базы данных: " and the layer's own technical text. A refusal of the
// program's own checks is its text as it stands.
std::string DatabaseFailureText(const db::Status &status, const TextLookup &texts,
                                std::string_view file = {});
// The reason alone, for a message that says itself what failed: the sentence, or the layer's own
// technical text where the program has none.
std::string DatabaseFailureReason(const db::Status &status, const TextLookup &texts);

// What the operator reads of a file that could not be written, from the system's error number `err`:
// a sentence for a full disk and for a folder or file that can only be read; otherwise "Причина: "
// and `detail`, or the system's own text of the number when `detail` is empty.
std::string FileFailureReason(int err, const TextLookup &texts, std::string_view detail = {});

// Why the bounded read of the file at `path` (at most maxBytes bytes) failed, in the table's texts:
// missing, not a regular file, too large, unreadable; each naming the file.
std::string UnreadableFileText(files::ReadError error, std::string_view path, int64_t maxBytes,
                               const TextLookup &texts);

// The built-in texts as a look-up. An identifier the table lacks gives the identifier itself, so that
// the gap shows where the text would be, and is kept in Misses() (the tests check it stays empty).
class BuiltInTexts : public TextLookup {
public:
    std::string Text(std::string_view id) const override;
    const std::set<std::string, std::less<>> &Misses() const { return misses_; }

private:
    mutable std::set<std::string, std::less<>> misses_;
};

} // namespace core
