// SPDX-License-Identifier: MIT
#pragma once

#include "cli/generator_link.h"
#include "cli/remote_target.h"

#include <memory>

namespace dds::cli {

class RemoteSession;

// The generator a SCPI server holds (--connect): each page's Set as one message
// (remote_messages.h), the status from SYST:STAT? (scpi/status_answer.h), the server's
// errors as the exit code (ExitNoGenerator for what is no fault of the values, ExitBadInput
// for a value refused). The socket waits are bounded; the event loop turns while a sweep
// runs, for Ctrl-C and --for.
class RemoteLink : public GeneratorLink {
public:
    // `command` names the command in the server's refusals: "presets: ... refused it".
    RemoteLink(std::unique_ptr<RemoteSession> session, QString command);
    ~RemoteLink() override;

    QString who() const override;
    bool needsStatusFor(const control::ManualChange &change) const override;
    LinkResult<protocol::StatusReading> status(const QString &hint) override;
    int watchStatus(const std::function<void(const protocol::StatusReading &)> &shown) override;
    LinkOutcome send(const std::vector<PageSet> &pages) override;
    LinkOutcome sweep(const SweepRun &run) override;
    void writePoint(const control::PlannedPoint &point,
                    std::function<void(LinkOutcome)> written) override;

private:
    LinkResult<protocol::StatusReading> lastStatus();
    LinkOutcome writePointNow(const control::PlannedPoint &point);

    std::unique_ptr<RemoteSession> session_;
    QString command_;
    // Whether another client's sweep was looked for before the first point.
    bool pointsChecked_ = false;
};

// Connected to the server, its error queue cleared so that what is read later is this
// command's; a failure said, ExitNoGenerator.
LinkResult<std::unique_ptr<GeneratorLink>> openRemoteLink(const RemoteTarget &target,
                                                          const QString &command);

} // namespace dds::cli
