// SPDX-License-Identifier: MIT
#pragma once

#include "support/control_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace control_cases {

// A field the page validated: it shows the expected text, and is marked replaced exactly
// when that text is not what was typed.
inline void expectValidated(const dds::control::FieldResult &field, const std::string &input,
                            const std::string &expected) {
    EXPECT_TRUE(field.validated) << input;
    EXPECT_EQ(field.text, expected) << input;
    EXPECT_EQ(field.replaced, expected != input) << input;
}

} // namespace control_cases
