// SPDX-License-Identifier: MIT
#pragma once

#include "response/response_run.h"

namespace dds::generator {
class Generator;
}

// A response run's way to the program's own generator: each point's output report submitted
// alone (no page's rule, so the status poll goes on and nothing else is sent), told once it
// is written or given up.
class GeneratorOutlet : public dds::response::PointOutlet {
public:
    explicit GeneratorOutlet(dds::generator::Generator &generator) : generator_(generator) {}
    void write(const dds::control::PlannedPoint &point,
               std::function<void(dds::Outcome<std::string>)> written) override;

private:
    dds::generator::Generator &generator_;
};
