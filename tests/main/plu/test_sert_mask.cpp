// The certificate code's mask as the product card checks a code with it: the codes each mask takes and
// those it refuses, through the regular expression the card compiles from the mask's pattern.
#include "plu/unitSertMask.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The mask's pattern compiled as the card compiles it.
QRegularExpression Compiled(const char *mask) {
    return QRegularExpression(QString::fromStdString(plu::SertMaskPattern(mask)),
                              QRegularExpression::UseUnicodePropertiesOption);
}

TEST(SertMask, EachMaskTakesItsCodesAndRefusesTheOthers) {
    const struct {
        const char *mask;
        std::vector<const char *> taken, refused;
    } cases[] = {
        // the shipped mask: two letters and two digits, or nothing
        {"[[А-Яа-я][А-Яа-я]\\d\\d | '']",
         {"АБ12", "яж09", ""},
         {"AB12", "АБ1", "АБ123", "12АБ", "А Б12", " "}},
        {"", {""}, {"a", " "}},
        {"[0-9] [A-Z]", {"5Q"}, {"5 Q", "Q5", "5"}},            // classes kept, blanks dropped
        {"[ 0-9]", {" ", "7"}, {"", "a", "77"}},                // a blank inside a class stays
        {"'a.b_9'", {"a.b_9"}, {"axb_9", "a.b_"}},              // quoted text is literal
        {"'№ Ж'", {"№ Ж"}, {"№Ж", "№ ж"}},                      // whole characters, the blank kept
        {"'ab", {"ab"}, {"a", "ab'"}},                          // quote left open
        {"[a|[b]]c", {"ac", "bc"}, {"|c", "c", "abc", "[b]c"}}, // an alternative in brackets is a group
        {"\\Жx", {"Жx"}, {"\\Жx", "x"}},                        // a backslash keeps what follows
        {"a\u00A0b\u3000c\td", {"abcd"}, {"a b c d", "a\u00A0b\u3000c\td"}}, // Unicode blanks dropped too
        {"\\ x", {" x"}, {"x"}},                                             // an escaped blank stays
    };
    for (const auto &c : cases) {
        const QRegularExpression pattern = Compiled(c.mask);
        ASSERT_TRUE(pattern.isValid()) << c.mask << ": " << pattern.errorString().toStdString();
        for (const char *code : c.taken)
            EXPECT_TRUE(pattern.match(QString::fromUtf8(code)).hasMatch())
                << c.mask << " takes \"" << code << "\"";
        for (const char *code : c.refused)
            EXPECT_FALSE(pattern.match(QString::fromUtf8(code)).hasMatch())
                << c.mask << " refuses \"" << code << "\"";
    }
}

// A mask that is not well formed gives no pattern that compiles, and the card then checks nothing.
TEST(SertMask, AMaskNotWellFormedGivesNoPattern) {
    for (const char *mask : {"[abc", "\\Ж\\"}) // a class left open; a backslash last
        EXPECT_FALSE(Compiled(mask).isValid()) << mask;
}

} // namespace
