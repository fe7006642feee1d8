// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"
#include "sim/simulated_generator.h"
#include "support/wire_text.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dds::test {

// What the generator received, status requests left out.
std::vector<sim::WireEntry> commandEntries(const sim::SimulatedGenerator &generator);
Reports commands(const sim::SimulatedGenerator &generator);

// How many reports with this command code the generator received.
std::size_t countReports(const sim::SimulatedGenerator &generator, std::uint8_t code);

// One line per report, for QCOMPARE: a failing comparison names the first line that differs.
QStringList hexStringList(const Reports &reports);

} // namespace dds::test
