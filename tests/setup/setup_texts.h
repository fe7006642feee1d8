// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace dds::setup::test {

// The file of templateSetup(), byte for byte: the format as files written today hold it.
inline const std::string TemplateText = R"({
    "format": "dds-panel setup",
    "version": 1,
    "manual": {
        "frequency": "100",
        "unit": "MHz",
        "power": "10",
        "clock": "internal",
        "control": "software"
    },
    "sweep": {
        "time": "1000",
        "power": "10",
        "start": "1",
        "step": "1",
        "stop": "150"
    },
    "presets": [
        {"frequency": "10", "power": "10"},
        {"frequency": "20", "power": "10"},
        {"frequency": "30", "power": "10"},
        {"frequency": "40", "power": "10"}
    ],
    "correction": {
        "values": ["8000", "6800", "6800", "7100", "7500", "7900", "8100", "8500", "9000", "9200", "9400", "10000"],
        "state": "on"
    },
    "pll": {
        "multiplier": "5",
        "pump": "150",
        "fs": "400"
    }
}
)";

// The README's example: every page, and a list sweep (setup_round_trip_test.cpp's fullSetup).
inline const std::string FullText = R"({
    "format": "dds-panel setup",
    "version": 1,
    "manual": {
        "frequency": "12500.5",
        "unit": "kHz",
        "power": "-3.5",
        "clock": "external",
        "control": "panel"
    },
    "sweep": {
        "time": "250",
        "power": "-10",
        "start": "1",
        "step": "0.5",
        "stop": "100",
        "plan": {
            "kind": "list",
            "list": [
                {"frequency": "10", "power": "0", "dwell": "50"},
                {"frequency": "20.5", "power": "-3"}
            ],
            "shape": "triangle",
            "direction": "down",
            "runs": "3"
        }
    },
    "presets": [
        {"frequency": "1", "power": "-25"},
        {"frequency": "200", "power": "10"},
        {"frequency": "099.50", "power": "0"},
        {"frequency": "15.5", "power": "-12.25"}
    ],
    "correction": {
        "values": ["0", "1", "20", "300", "4000", "5000", "6000", "7000", "8000", "9000", "9999", "10000"],
        "state": "off"
    },
    "pll": {
        "multiplier": "off",
        "pump": "75",
        "fs": "320"
    }
}
)";

// The template with `from` replaced by `to`; `from` must occur exactly once, else the text
// says so (and no reader takes it).
inline std::string templateWith(std::string_view from, std::string_view to) {
    const std::size_t at = TemplateText.find(from);
    if (at == std::string::npos || TemplateText.find(from, at + 1) != std::string::npos)
        return "<'" + std::string(from) + "' is not in the template once>";
    std::string text = TemplateText;
    text.replace(at, from.size(), to);
    return text;
}

// A file holding only a sweep page with the given plan object.
inline std::string sweepWithPlan(std::string_view plan) {
    return R"({"format": "dds-panel setup", "version": 1, "sweep": {"time": "100", "power": "0", )"
           R"("start": "1", "step": "1", "stop": "100", "plan": )" +
           std::string(plan) + "}}";
}

} // namespace dds::setup::test
