// SPDX-License-Identifier: MIT
#include "setup/format_words.h"

#include "control/pll_page.h"
#include "entry/frequency_units.h"
#include "entry/quoted_text.h"
#include "protocol/pll_values.h"

#include <algorithm>

namespace dds::setup {

namespace {

// Enough of a text to recognise it; a line of garbage gives a short message.
constexpr std::size_t QuotedBytes = 40;

// The position found is the item number, so the order of a list is part of its meaning. Case
// counts: "Off" does not match "off".
template <typename List> std::optional<int> findItem(const List &list, std::string_view word) {
    const auto found = std::find(list.begin(), list.end(), word);
    if (found == list.end())
        return std::nullopt;
    return static_cast<int>(found - list.begin());
}

// With the list "off", "on", item 1 gives "on" and item 7 gives "7".
template <typename List> std::string itemWord(const List &list, int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= list.size())
        return std::to_string(item);
    return std::string(list[static_cast<std::size_t>(item)]);
}

// An empty list gives an empty text, with no separator.
template <typename List> std::string listText(const List &list) {
    std::string text;
    for (const auto &word : list)
        text += (text.empty() ? "" : ", ") + std::string(word);
    return text;
}

// Keeps the order of the values, so a word's index is also the index of its number in the
// protocol's table.
std::vector<std::string> numberWords(std::span<const int> values) {
    std::vector<std::string> words;
    for (const int value : values)
        words.push_back(std::to_string(value));
    return words;
}

} // namespace

std::span<const std::string> multiplierWords() {
    // Built on the first call and kept until the program ends, so the returned span stays valid
    // and later calls allocate nothing. The other lists below work the same way.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> words{"off"};
        // Starts at 1 because item 0 is "off". From there the word is the item plus the offset,
        // not the item itself.
        for (int item = 1; item < control::MultiplierItemCount; ++item)
            words.push_back(std::to_string(item + control::MultiplierItemOffset));
        return words;
    }();
    return list;
}

std::span<const std::string> pumpWords() {
    // Made from the protocol's own table, so the words and their items follow it when it changes.
    static const std::vector<std::string> list = numberWords(protocol::ChargePumpMicroamps);
    return list;
}

std::span<const std::string> sampleClockWords() {
    static const std::vector<std::string> list = numberWords(protocol::SampleClockMegahertz);
    return list;
}

std::span<const std::string> unitWords() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> words;
        // Names are copied in table order, which makes a unit's index its item.
        for (const entry::FrequencyUnitInfo &unit : entry::FrequencyUnits)
            words.emplace_back(unit.name);
        return words;
    }();
    return list;
}

// The overloads differ only in the list's element type: string_view for the fixed words, string
// for the lists built at run time. Both share one template, so they follow the same rules.
std::optional<int> itemOf(WordList list, std::string_view word) {
    return findItem(list, word);
}

std::optional<int> itemOf(std::span<const std::string> list, std::string_view word) {
    return findItem(list, word);
}

// Inverse of itemOf for items inside the list, provided its words are distinct.
std::string wordOf(WordList list, int item) {
    return itemWord(list, item);
}

std::string wordOf(std::span<const std::string> list, int item) {
    return itemWord(list, item);
}

std::string wordsText(WordList list) {
    return listText(list);
}

std::string wordsText(std::span<const std::string> list) {
    return listText(list);
}

// Fixes one length limit for quoted text, so messages from different readers cut a long cell
// alike.
std::string quoted(std::string_view text) {
    return entry::quotedText(text, QuotedBytes);
}

} // namespace dds::setup
