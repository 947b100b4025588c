// The data module's built-in texts for the windowless code under test. Every identifier that code
// asks for and the table lacks fails the test that asked, so each test of the builder, the exchange
// engine and the reader also checks that the texts it reaches exist.
#pragma once

#include "core/unitMainDataTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class CheckedTexts : public core::BuiltInTexts {
public:
    CheckedTexts() = default;
    CheckedTexts(const CheckedTexts &) = delete;
    CheckedTexts &operator=(const CheckedTexts &) = delete;
    ~CheckedTexts() override {
        std::string missing;
        for (const std::string &id : Misses())
            missing += " " + id;
        EXPECT_TRUE(missing.empty()) << "identifiers missing from the data module's texts:" << missing;
    }
};

} // namespace testsupport
