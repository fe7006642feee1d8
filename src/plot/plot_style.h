// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

#include <array>
#include <cstddef>

// How a plot looks, in one place: a light plot on white whatever the desktop's theme, so a
// saved file looks as the window does.
namespace dds::plot::style {

// Distances in lines of the plot's font, or in pixels where named so.
inline constexpr double PaddingLines = 0.5;
inline constexpr double TitleScale = 1.3;
inline constexpr double TickSpacingLines = 2.5;
inline constexpr double LabelGapLines = 1.5;
inline constexpr double TickLength = 4;
inline constexpr double LineWidth = 2;
inline constexpr double PointRadius = 3;
inline constexpr double MarkerRadius = 5;
inline constexpr double MarkerLabelScale = 0.85;
inline constexpr double LegendSampleLines = 1.8;

inline const QColor Background{0xff, 0xff, 0xff};
inline const QColor Frame{0x40, 0x40, 0x40};
inline const QColor Grid{0xdd, 0xdd, 0xdd};
inline const QColor Text{0x20, 0x20, 0x20};
inline const QColor Marker{0xc0, 0x30, 0x20};
inline const QColor Cursor{0x60, 0x60, 0x60};
inline const QColor LegendBackground{0xff, 0xff, 0xff, 0xe0};

inline const std::array<QColor, 5> Palette{{
    QColor(0x1f, 0x5f, 0xb4),
    QColor(0xe0, 0x6c, 0x00),
    QColor(0x2c, 0x9a, 0x2c),
    QColor(0x90, 0x50, 0xb0),
    QColor(0x8c, 0x56, 0x4b),
}};

inline QColor seriesColor(const QColor &given, std::size_t index) {
    return given.isValid() ? given : Palette[index % Palette.size()];
}

} // namespace dds::plot::style
