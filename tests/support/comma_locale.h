// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <clocale>

// Runs a test with a C runtime locale whose decimal separator is a comma, and puts the
// "C" locale back afterwards so that no other test sees it.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the de_DE.UTF-8 locale is missing; run scripts/setup";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};
