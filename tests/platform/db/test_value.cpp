// The database value: texts and blobs inside the value and in room of their own, copies independent
// of their source, a value set over and over keeping only what it was set to last.
#include "db/value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using db::Value;
using db::ValueType;

namespace {

// Bytes of a given length around the longest text held inside a value, NUL and high bytes included.
std::string BytesOf(size_t length, char seed) {
    std::string s;
    for (size_t i = 0; i < length; ++i)
        s += char(seed + int(i % 7) * 37 + (i % 5 == 3 ? -seed : 0));
    return s;
}

const std::vector<size_t> kLengths{
    0, 1, Value::kInlineBytes - 1, Value::kInlineBytes, Value::kInlineBytes + 1, 40, 1000};

TEST(Value, TextsAndBlobsOfAnyLengthKeepTheirBytesThroughCopiesAndMoves) {
    for (size_t length : kLengths) {
        SCOPED_TRACE(length);
        const std::string bytes = BytesOf(length, 'a');
        const Value text(bytes), blob = Value::Blob(bytes);
        EXPECT_EQ(text.type(), ValueType::Text);
        EXPECT_EQ(blob.type(), ValueType::Blob);
        EXPECT_EQ(text.Text(), bytes);
        EXPECT_EQ(blob.Bytes(), bytes);
        EXPECT_EQ(text.AsText(), bytes);
        EXPECT_FALSE(text == blob) << "a text is no blob of the same bytes";

        Value copy = text;
        Value assigned(42);
        assigned = blob;
        EXPECT_TRUE(copy == text);
        EXPECT_TRUE(assigned == blob);
        copy.SetText("changed");
        assigned.SetInt(7);
        EXPECT_EQ(text.Text(), bytes) << "a copy is independent of its source";
        EXPECT_EQ(blob.Bytes(), bytes);

        Value from = text;
        const Value moved = std::move(from);
        EXPECT_EQ(moved.Text(), bytes);
        Value target = Value::Blob(BytesOf(300, 'z'));
        target = Value(bytes);
        EXPECT_EQ(target.Text(), bytes);
    }
}

// A value in a data set is written over again and again when its rows are read anew: whatever it held
// before, it ends as the value assigned last, and copies taken meanwhile do not change.
TEST(Value, AValueSetOverAndOverIsWhatItWasSetToLast) {
    Value v;
    std::vector<std::pair<Value, Value>> kept; // a copy taken at each step, and what it must equal
    auto step = [&](const Value &expected) {
        ASSERT_EQ(v.type(), expected.type());
        ASSERT_TRUE(v == expected) << v.AsText();
        kept.emplace_back(v, expected);
    };
    v.SetText(BytesOf(500, 'q'));
    step(Value(BytesOf(500, 'q')));
    v.SetText("short"); // fits the room of the longer text
    step(Value("short"));
    v.SetText(std::string_view()); // an empty view without an address, in the room
    step(Value(""));
    v.SetText(BytesOf(400, 'r'));
    step(Value(BytesOf(400, 'r')));
    v.SetBlob(BytesOf(700, 's')); // longer than the room: new room
    step(Value::Blob(BytesOf(700, 's')));
    v.SetInt(-5);
    step(Value(-5));
    v.SetText(BytesOf(Value::kInlineBytes, 't'));
    step(Value(BytesOf(Value::kInlineBytes, 't')));
    v.SetReal(2.5);
    step(Value(2.5));
    v.SetText(BytesOf(Value::kInlineBytes + 1, 'u'));
    step(Value(BytesOf(Value::kInlineBytes + 1, 'u')));
    v = Value();
    step(Value());
    v.SetBlob("");
    step(Value::Blob(""));
    for (const auto &[copy, expected] : kept)
        EXPECT_TRUE(copy == expected) << copy.AsText();
}

TEST(Value, SetFromItsOwnBytes) {
    for (size_t length : {size_t(10), Value::kInlineBytes + 10, size_t(200)}) {
        SCOPED_TRACE(length);
        const std::string bytes = BytesOf(length, 'k');
        Value v(bytes);
        v.SetText(v.Text().substr(3));
        EXPECT_EQ(v.Text(), bytes.substr(3));
        v.SetBlob(v.Bytes());
        EXPECT_EQ(v.type(), ValueType::Blob);
        EXPECT_EQ(v.Bytes(), bytes.substr(3));
        const Value &same = v;
        v = same;
        EXPECT_EQ(v.Bytes(), bytes.substr(3));
    }
}

TEST(Value, NumbersCompareByValueAndTextsByBytes) {
    const struct {
        Value a, b;
        bool equal;
    } cases[] = {
        {Value(3), Value(3.0), true},
        {Value(3), Value("3"), false},
        {Value(), Value(), true},
        {Value(), Value(""), false},
        {Value(""), Value::Blob(""), false},
        {Value("Aa"), Value("aA"), false},
        {Value(std::string_view()), Value(""), true},
        {Value(int64_t(1) << 62), Value(double(int64_t(1) << 62)), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.AsText() << " / " << c.b.AsText();
    EXPECT_EQ(Value(" 12 ").AsInt64(), 12);
    EXPECT_EQ(Value(-7.9).AsInt64(), -7);
    EXPECT_EQ(Value(0.1).AsText(), "0.1");
}

} // namespace
