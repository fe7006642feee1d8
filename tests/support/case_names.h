// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dds::test {

// Free text as a GoogleTest name: letters and digits kept, '?', '-' and '+' spelled out as
// words, a byte outside printable ASCII written as xHH, every other run of characters one
// '_', none at either end; "empty" when nothing is left. A '_' never doubles, so a name
// ending in "__n" can come only from caseNames below.
std::string caseIdentifier(std::string_view text);

// The name generator of INSTANTIATE_TEST_SUITE_P for a case table: each case named by its
// text (a member or a function of the case), so ctest lists the case, not its bytes:
//
//     INSTANTIATE_TEST_SUITE_P(Lines, Assembler, testing::ValuesIn(AssemblerCases),
//                              dds::test::caseNames(AssemblerCases, &AssemblerCase::name));
//
// Texts that give the same name are told apart by "__2", "__3", ... in table order, so the
// names are unique whatever the texts.
template <typename Table, typename Text> auto caseNames(const Table &cases, Text text) {
    return [&cases, text](const auto &info) {
        const std::size_t index = info.index;
        const std::string name = caseIdentifier(std::invoke(text, cases[index]));
        int same = 0;
        for (std::size_t i = 0; i < index; ++i) {
            if (caseIdentifier(std::invoke(text, cases[i])) == name)
                ++same;
        }
        return same == 0 ? name : name + "__" + std::to_string(same + 1);
    };
}

} // namespace dds::test
