// SPDX-License-Identifier: MIT
#pragma once

#include "control/refusal.h"
#include "protocol/report.h"

#include <optional>
#include <string>
#include <vector>

namespace dds::control {

// One numeric field after the page's validation.
struct FieldResult {
    // The text the field holds afterwards: the input, or the fallback that replaced it.
    std::string text;
    // Validation reached the field. A page that stops on an error leaves later fields
    // unvalidated; a window writes `text` back only for validated fields.
    bool validated = false;
    // The input was malformed or out of range and `text` is the fallback.
    bool replaced = false;
};

// The pages whose Set sends reports.
enum class Page { Manual, Presets, Correction, Pll };

// The Set of the Manual, Presets and Power correction pages also restarts the status poll
// (a fresh period) and stops a running sweep, first; the PLL page's Set leaves both alone.
constexpr bool setStopsSweep(Page page) {
    return page != Page::Pll;
}

// What one press of a page's button sends.
struct PageResult {
    Page page = Page::Manual;
    // In the order they go out. With an error, the reports issued before it, which the
    // window still sends (the handler had sent them when the error ended it).
    std::vector<protocol::OutputReport> reports;
    // The conversion error that ended the page ("'1000.5' is not a valid integer value"),
    // shown after `reports` are sent; nothing when the page ran to its end.
    std::optional<std::string> error;
    // The first field, in the page's order, that the window would not take as typed. The
    // window ignores it (the fallbacks are in the texts); a front end that refuses bad
    // values sends nothing and words this instead.
    std::optional<Refusal> refused;
    // Whether the sweep may start after the Set (a Manual Set decides it from the control
    // mode it sends); nothing when the page does not decide it or stopped before.
    std::optional<bool> sweepStartEnabled;
};

} // namespace dds::control
