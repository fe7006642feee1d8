// SPDX-License-Identifier: MIT
#pragma once

#include "cli/generator_link.h"
#include "generator/generator.h"

#include <memory>

namespace dds::cli {

// The generator attached here, held through the program's own Generator: each operation
// runs the event loop until it is done.
class LocalLink : public GeneratorLink {
public:
    explicit LocalLink(std::unique_ptr<generator::Generator> generator);
    ~LocalLink() override;

    QString who() const override;
    bool needsStatusFor(const control::ManualChange &change) const override;
    LinkResult<protocol::StatusReading> status(const QString &hint) override;
    int watchStatus(const std::function<void(const protocol::StatusReading &)> &shown) override;
    LinkOutcome send(const std::vector<PageSet> &pages) override;
    LinkOutcome sweep(const SweepRun &run) override;

private:
    std::unique_ptr<generator::Generator> generator_;
};

// The generator --serial names (else the first), taken now with the backend --simulate and
// --wire-log choose; a failure said, ExitBadInput for a wire log that cannot be written,
// ExitNoGenerator when no generator could be taken.
LinkResult<std::unique_ptr<GeneratorLink>> openLocalLink(const Invocation &invocation);

} // namespace dds::cli
