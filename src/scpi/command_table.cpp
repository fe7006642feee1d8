// SPDX-License-Identifier: MIT
#include "scpi/command_table.h"

#include "entry/ascii_text.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace dds::scpi {

namespace {

constexpr std::array Table{
    CommandEntry{"*CLS", Command::Cls, Forms::Set},
    CommandEntry{"*ESE", Command::Ese, Forms::Both},
    CommandEntry{"*ESR", Command::Esr, Forms::Query},
    CommandEntry{"*IDN", Command::Idn, Forms::Query},
    CommandEntry{"*OPC", Command::Opc, Forms::Both},
    CommandEntry{"*RCL", Command::Rcl, Forms::Set},
    CommandEntry{"*RST", Command::Rst, Forms::Set},
    CommandEntry{"*SAV", Command::Sav, Forms::Set},
    CommandEntry{"*SRE", Command::Sre, Forms::Both},
    CommandEntry{"*STB", Command::Stb, Forms::Query},
    CommandEntry{"*TST", Command::Tst, Forms::Query},
    CommandEntry{"*WAI", Command::Wai, Forms::Set},
    CommandEntry{"SYSTem:ERRor[:NEXT]", Command::SystemError, Forms::Query},
    CommandEntry{"SYSTem:ERRor:COUNt", Command::SystemErrorCount, Forms::Query},
    CommandEntry{"SYSTem:VERSion", Command::SystemVersion, Forms::Query},
    CommandEntry{"SYSTem:REMote", Command::SystemRemote, Forms::Set},
    CommandEntry{"SYSTem:LOCal", Command::SystemLocal, Forms::Set},
    CommandEntry{"SYSTem:STATus", Command::SystemStatus, Forms::Query},
    CommandEntry{"MMEMory:STORe:STATe", Command::MemoryStoreState, Forms::Set},
    CommandEntry{"MMEMory:LOAD:STATe", Command::MemoryLoadState, Forms::Set},
    CommandEntry{"[SOURce:]FREQuency[:CW]", Command::Frequency, Forms::Both},
    CommandEntry{"[SOURce:]POWer[:LEVel][:IMMediate][:AMPLitude]", Command::Power, Forms::Both},
    CommandEntry{"[SOURce:]ROSCillator:SOURce", Command::ClockSource, Forms::Both},
    CommandEntry{"[SOURce:]APPLy", Command::ManualApply, Forms::Set},
    CommandEntry{"[SOURce:]POWer:CORRection[:STATe]", Command::CorrectionState, Forms::Both},
    CommandEntry{"[SOURce:]POWer:CORRection:DATA", Command::CorrectionData, Forms::Both},
    CommandEntry{"[SOURce:]PRESet#", Command::Preset, Forms::Both},
    CommandEntry{"[SOURce:]PRESet:DATA", Command::PresetData, Forms::Both},
    CommandEntry{"[SOURce:]PLL:MULTiplier", Command::PllMultiplier, Forms::Both},
    CommandEntry{"[SOURce:]PLL:PUMP", Command::PllPump, Forms::Both},
    CommandEntry{"[SOURce:]PLL:FS", Command::PllSampleClock, Forms::Both},
    CommandEntry{"[SOURce:]PLL:DATA", Command::PllData, Forms::Both},
    CommandEntry{"[SOURce:]FREQuency:STARt", Command::SweepStart, Forms::Both},
    CommandEntry{"[SOURce:]FREQuency:STOP", Command::SweepStop, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:STEP", Command::SweepStep, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:DWELl", Command::SweepDwell, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:POWer", Command::SweepPower, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:STATe", Command::SweepState, Forms::Both},
    CommandEntry{"INITiate[:IMMediate]", Command::Initiate, Forms::Set},
    CommandEntry{"ABORt", Command::Abort, Forms::Set},
    CommandEntry{"[SOURce:]FREQuency:MODE", Command::FrequencyMode, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:POINts", Command::SweepPoints, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:SPACing", Command::SweepSpacing, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:SHAPe", Command::SweepShape, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:DIRection", Command::SweepDirection, Forms::Both},
    CommandEntry{"[SOURce:]POWer:MODE", Command::PowerMode, Forms::Both},
    CommandEntry{"[SOURce:]POWer:STARt", Command::PowerStart, Forms::Both},
    CommandEntry{"[SOURce:]POWer:STOP", Command::PowerStop, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:POWer:STEP", Command::SweepPowerStep, Forms::Both},
    CommandEntry{"[SOURce:]LIST:FREQuency", Command::ListFrequency, Forms::Both},
    CommandEntry{"[SOURce:]LIST:POWer", Command::ListPower, Forms::Both},
    CommandEntry{"[SOURce:]LIST:DWELl", Command::ListDwell, Forms::Both},
    CommandEntry{"[SOURce:]LIST:POINts", Command::ListPoints, Forms::Query},
    CommandEntry{"INITiate:CONTinuous", Command::InitiateContinuous, Forms::Both},
    CommandEntry{"[SOURce:]SWEep:COUNt", Command::SweepCount, Forms::Both},
};

struct PatternNode {
    std::string longForm; // upper case
    std::size_t shortLength = 0;
    bool optional = false;
    bool takesSuffix = false;
};

struct Pattern {
    bool common = false;
    std::vector<PatternNode> nodes;
    const CommandEntry *entry = nullptr;
};

PatternNode patternNode(std::string_view text, bool optional) {
    PatternNode node;
    node.optional = optional;
    if (!text.empty() && text.back() == '#') {
        node.takesSuffix = true;
        text.remove_suffix(1);
    }
    for (char c : text) {
        if (std::isupper(static_cast<unsigned char>(c)))
            ++node.shortLength;
        node.longForm += entry::upperAscii(c);
    }
    return node;
}

Pattern compile(const CommandEntry &entry) {
    Pattern pattern;
    pattern.entry = &entry;
    std::string_view text = entry.pattern;
    if (text.front() == '*') {
        pattern.common = true;
        pattern.nodes.push_back(patternNode(text.substr(1), false));
        return pattern;
    }
    while (!text.empty()) {
        if (text.front() == ':') {
            text.remove_prefix(1);
        } else if (text.front() == '[') {
            const std::size_t close = text.find(']');
            std::string_view inner = text.substr(1, close - 1);
            if (inner.front() == ':')
                inner.remove_prefix(1);
            if (inner.back() == ':')
                inner.remove_suffix(1);
            pattern.nodes.push_back(patternNode(inner, true));
            text.remove_prefix(close + 1);
        } else {
            const std::size_t end = text.find_first_of(":[");
            pattern.nodes.push_back(patternNode(text.substr(0, end), false));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end);
        }
    }
    return pattern;
}

const std::vector<Pattern> &patterns() {
    static const std::vector<Pattern> compiled = [] {
        std::vector<Pattern> all;
        for (const CommandEntry &entry : Table)
            all.push_back(compile(entry));
        return all;
    }();
    return compiled;
}

// Only the short form or the whole long form is a name of the node, never a part between.
bool nodeMatches(const PatternNode &pattern, const HeaderNode &node) {
    if (node.suffix && !pattern.takesSuffix)
        return false;
    return node.mnemonic == pattern.longForm ||
           node.mnemonic == std::string_view(pattern.longForm).substr(0, pattern.shortLength);
}

bool pathMatches(const std::vector<PatternNode> &pattern, std::size_t p,
                 const std::vector<HeaderNode> &path, std::size_t h, int &suffix) {
    if (p == pattern.size())
        return h == path.size();
    const PatternNode &node = pattern[p];
    if (h < path.size() && nodeMatches(node, path[h]) &&
        pathMatches(pattern, p + 1, path, h + 1, suffix)) {
        if (node.takesSuffix && path[h].suffix)
            suffix = *path[h].suffix;
        return true;
    }
    return node.optional && pathMatches(pattern, p + 1, path, h, suffix);
}

bool hasForm(Forms forms, bool query) {
    return forms == Forms::Both || (forms == Forms::Query) == query;
}

} // namespace

std::span<const CommandEntry> commandTable() {
    return Table;
}

std::optional<CommandMatch> findCommand(const ProgramUnit &unit) {
    for (const Pattern &pattern : patterns()) {
        if (pattern.common != unit.common || !hasForm(pattern.entry->forms, unit.query))
            continue;
        int suffix = 1;
        if (pathMatches(pattern.nodes, 0, unit.path, 0, suffix))
            return CommandMatch{pattern.entry->command, suffix};
    }
    return std::nullopt;
}

} // namespace dds::scpi
