// SPDX-License-Identifier: MIT
#include "scpi/command_table.h"

#include "entry/ascii_text.h"

#include <cctype>
#include <string>
#include <vector>

namespace dds::scpi {

namespace {

// Finds the table row for a unit's header. The first lookup compiles the header notation of every
// row into a list of nodes, which is kept for all later lookups. findCommand() goes through these
// patterns in table order, skips those of the wrong kind, form or first letter, and has
// pathMatches() compare the rest node by node. The first match wins, so the order in
// commandTables() decides if two headers fit the same path.
struct PatternNode {
    std::string longForm; // upper case
    // Number of leading letters of longForm that make the short form: 3 for "INTernal", giving
    // INT.
    std::size_t shortLength = 0;
    bool optional = false;
    bool takesSuffix = false;
};

struct Pattern {
    bool common = false;
    std::vector<PatternNode> nodes;
    // Points into the command's table, which must therefore outlive the compiled patterns.
    const CommandRow *row = nullptr;
    // The letters a header the pattern names can start with: its first node's, and the
    // next one's while those before are optional. Most rows are passed over by these.
    std::string firstLetters;
};

// For "[SOURce]:FREQuency" this gives "SF": the optional node may be left out, so F can come first
// too, and the required node ends the search.
std::string firstLettersOf(const std::vector<PatternNode> &nodes) {
    std::string letters;
    for (const PatternNode &node : nodes) {
        if (!node.longForm.empty())
            letters += node.longForm.front();
        if (!node.optional)
            break;
    }
    return letters;
}

// Whether the header can be one the pattern names, by its first letter.
bool mayStartWith(const Pattern &pattern, const std::vector<HeaderNode> &path) {
    // With no first letter to judge by, the pattern is not ruled out here and pathMatches()
    // decides.
    if (path.empty() || path.front().mnemonic.empty())
        return true;
    return pattern.firstLetters.find(path.front().mnemonic.front()) != std::string::npos;
}

PatternNode patternNode(std::string_view text, bool optional) {
    PatternNode node;
    node.optional = optional;
    // The mark is taken off before the letters are copied, or it would become part of the name and
    // no mnemonic would match.
    if (!text.empty() && text.back() == '#') {
        node.takesSuffix = true;
        text.remove_suffix(1);
    }
    for (char c : text) {
        // A count is enough only because the notation puts the capitals of the short form first; a
        // capital after a small letter would give the wrong prefix.
        if (std::isupper(static_cast<unsigned char>(c)))
            ++node.shortLength;
        node.longForm += entry::upperAscii(c);
    }
    return node;
}

Pattern compile(const CommandRow &row) {
    Pattern pattern;
    pattern.row = &row;
    std::string_view text = row.header;
    // Needs a header that is not empty, since front() is called without a check.
    if (text.front() == '*') {
        pattern.common = true;
        pattern.nodes.push_back(patternNode(text.substr(1), false));
        pattern.firstLetters = firstLettersOf(pattern.nodes);
        return pattern;
    }
    while (!text.empty()) {
        if (text.front() == ':') {
            text.remove_prefix(1);
        } else if (text.front() == '[') {
            // A bracket holds one node, with its colon on either side: "[:LEVel]" and "[SOURce:]"
            // both lose it. A colon between two names would stay in the node's name. The closing
            // bracket and a name inside are taken for granted.
            const std::size_t close = text.find(']');
            std::string_view inner = text.substr(1, close - 1);
            if (inner.front() == ':')
                inner.remove_prefix(1);
            if (inner.back() == ':')
                inner.remove_suffix(1);
            pattern.nodes.push_back(patternNode(inner, true));
            text.remove_prefix(close + 1);
        } else {
            // A required node runs to the next colon or bracket, so "FREQuency[:CW]" yields
            // FREQuency and leaves "[:CW]" for the next round. With neither left, it takes the
            // rest.
            const std::size_t end = text.find_first_of(":[");
            pattern.nodes.push_back(patternNode(text.substr(0, end), false));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end);
        }
    }
    pattern.firstLetters = firstLettersOf(pattern.nodes);
    return pattern;
}

const std::vector<Pattern> &patterns() {
    // A local static is built once, on the first call, even if several threads arrive together.
    static const std::vector<Pattern> compiled = [] {
        std::vector<Pattern> all;
        for (const std::span<const CommandRow> table : commandTables())
            for (const CommandRow &row : table)
                all.push_back(compile(row));
        return all;
    }();
    return compiled;
}

// Only the short form or the whole long form is a name of the node, never a part between.
bool nodeMatches(const PatternNode &pattern, const HeaderNode &node) {
    // A number on a node that takes none rules the pattern out, while one left off a node that
    // takes it is accepted.
    if (node.suffix && !pattern.takesSuffix)
        return false;
    return node.mnemonic == pattern.longForm ||
           node.mnemonic == std::string_view(pattern.longForm).substr(0, pattern.shortLength);
}

// The numeric suffix of a path the pattern names (1 when left out); nothing for another path.
std::optional<int> pathMatches(const std::vector<PatternNode> &pattern, std::size_t p,
                               const std::vector<HeaderNode> &path, std::size_t h) {
    // Both must run out together. The 1 is the default suffix, which is passed back up unless a
    // node on the way replaces it.
    if (p == pattern.size())
        return h == path.size() ? std::optional<int>(1) : std::nullopt;
    const PatternNode &node = pattern[p];
    if (h < path.size() && nodeMatches(node, path[h])) {
        // If the rest does not fit after using this node, an optional one is tried again as left
        // out. On the way back the leftmost suffix given replaces those found further right.
        if (const auto rest = pathMatches(pattern, p + 1, path, h + 1))
            return node.takesSuffix && path[h].suffix ? *path[h].suffix : *rest;
    }
    if (node.optional)
        return pathMatches(pattern, p + 1, path, h);
    return std::nullopt;
}

bool hasForm(const CommandRow &row, bool query) {
    return query ? row.query != nullptr : row.set != nullptr;
}

} // namespace

std::vector<std::span<const CommandRow>> commandTables() {
    return {commonCommands(),  stateCommands(), manualCommands(), correctionCommands(),
            presetsCommands(), pllCommands(),   sweepCommands(),  sweepKindCommands()};
}

std::optional<CommandMatch> findCommand(const ProgramUnit &unit) {
    for (const Pattern &pattern : patterns()) {
        // These cheap tests come before the recursive match. A row without a handler for the form
        // asked is passed over, so a set sent to a command that has only a query finds nothing
        // unless another row fits.
        if (pattern.common != unit.common || !hasForm(*pattern.row, unit.query) ||
            !mayStartWith(pattern, unit.path))
            continue;
        if (const auto suffix = pathMatches(pattern.nodes, 0, unit.path, 0))
            return CommandMatch{pattern.row, *suffix};
    }
    return std::nullopt;
}

} // namespace dds::scpi
