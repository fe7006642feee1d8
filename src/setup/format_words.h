// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dds::setup {

// The words a setup file gives for selected items, each list in item order (a word's index
// is its item), and how messages quote what a file holds.

inline constexpr std::string_view FormatName = "dds-panel setup";
inline constexpr int FormatVersion = 1;

// The keys, shared by the reader and the writer.
namespace keys {
inline constexpr std::string_view Format = "format";
inline constexpr std::string_view Version = "version";
inline constexpr std::string_view Manual = "manual";
inline constexpr std::string_view Sweep = "sweep";
inline constexpr std::string_view Presets = "presets";
inline constexpr std::string_view Correction = "correction";
inline constexpr std::string_view Pll = "pll";
inline constexpr std::string_view Frequency = "frequency";
inline constexpr std::string_view Unit = "unit";
inline constexpr std::string_view Power = "power";
inline constexpr std::string_view Clock = "clock";
inline constexpr std::string_view Control = "control";
inline constexpr std::string_view Time = "time";
inline constexpr std::string_view Start = "start";
inline constexpr std::string_view Step = "step";
inline constexpr std::string_view Stop = "stop";
inline constexpr std::string_view Plan = "plan";
inline constexpr std::string_view Kind = "kind";
inline constexpr std::string_view Points = "points";
inline constexpr std::string_view Spacing = "spacing";
inline constexpr std::string_view LevelStart = "level_start";
inline constexpr std::string_view LevelStop = "level_stop";
inline constexpr std::string_view LevelStep = "level_step";
inline constexpr std::string_view List = "list";
inline constexpr std::string_view Dwell = "dwell";
inline constexpr std::string_view Shape = "shape";
inline constexpr std::string_view Direction = "direction";
inline constexpr std::string_view Runs = "runs";
inline constexpr std::string_view Values = "values";
inline constexpr std::string_view State = "state";
inline constexpr std::string_view Multiplier = "multiplier";
inline constexpr std::string_view Pump = "pump";
inline constexpr std::string_view Fs = "fs";
} // namespace keys

namespace words {
inline constexpr std::string_view Clock[] = {"internal", "external"};
inline constexpr std::string_view Control[] = {"software", "panel"};
inline constexpr std::string_view CorrectionState[] = {"off", "on"};
// In the order of PlanTexts::what's alternatives.
inline constexpr std::string_view Kind[] = {"step", "points", "level", "list"};
inline constexpr std::string_view Spacing[] = {"linear", "log"};
inline constexpr std::string_view Shape[] = {"sawtooth", "triangle"};
inline constexpr std::string_view Direction[] = {"up", "down"};
} // namespace words

// Items of words::Kind.
inline constexpr int StepKind = 0;
inline constexpr int PointsKind = 1;
inline constexpr int LevelKind = 2;
inline constexpr int ListKind = 3;

// The multiplier list: "off", then "4" … "20".
std::span<const std::string> multiplierWords();
// The charge-pump list in µA: "75" … "150"; the sample clock list in MHz: "400", "320".
std::span<const std::string> pumpWords();
std::span<const std::string> sampleClockWords();
// Names of the frequency units, in list order: "Hz", "kHz", "MHz".
std::span<const std::string> unitWords();

using WordList = std::span<const std::string_view>;

// The item a word names, compared exactly; nothing for any other word.
std::optional<int> itemOf(WordList list, std::string_view word);
std::optional<int> itemOf(std::span<const std::string> list, std::string_view word);

// The word of an item; an item outside the list is written as its number, which no list
// holds, so a reader refuses it rather than take another item in its place.
std::string wordOf(WordList list, int item);
std::string wordOf(std::span<const std::string> list, int item);

// "internal, external": a list as a message gives it.
std::string wordsText(WordList list);
std::string wordsText(std::span<const std::string> list);

// A text as a message quotes it: in single quotes, on one line, cut after a few dozen bytes
// (not inside a UTF-8 character).
std::string quoted(std::string_view text);

} // namespace dds::setup
