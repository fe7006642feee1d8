// SPDX-License-Identifier: MIT
#include "app/generator_outlet.h"

#include "generator/generator.h"

#include <QMetaObject>

void GeneratorOutlet::write(const dds::control::PlannedPoint &point,
                            std::function<void(dds::Outcome<std::string>)> written) {
    if (!generator_.submit({point.report})) {
        // From the event loop, as a written point is told: the run is never re-entered.
        QMetaObject::invokeMethod(
            &generator_, [written] { written(dds::Refused{std::string("no generator held")}); },
            Qt::QueuedConnection);
        return;
    }
    generator_.whenWritten(&generator_, [written](const dds::generator::WriteTally &tally) {
        if (tally.allWritten())
            written(dds::Done{});
        else
            written(dds::Refused{std::string("the generator did not take the point")});
    });
}
