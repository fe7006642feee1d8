// SPDX-License-Identifier: MIT
#include "measure/detector.h"

#include "measure/detector_url.h"
#include "measure/line_link.h"
#include "measure/scpi_detector.h"
#include "measure/tinysa_detector.h"

namespace dds::measure {

// Opens the right kind of detector for a URL and gives the base class its defaults: an empty error
// list and a cancel that does nothing. The URL is parsed first; SCPI over TCP and over USBTMC then
// differ only in the link they open, which is handed to the same SCPI detector. A tinySA gets no
// line link here, just its device path.
Detector::~Detector() = default;

Result<std::vector<std::string>> Detector::errors() {
    return std::vector<std::string>{};
}

void Detector::cancel() {}

Result<std::unique_ptr<Detector>> openDetector(std::string_view url,
                                               const DetectorOptions &options) {
    Result<DetectorUrl> parsed = parseDetectorUrl(url);
    if (!parsed)
        return Refused{parsed.error()};
    const std::string name(url);
    switch (parsed->kind) {
    case DetectorUrl::Kind::Scpi: {
        Result<std::unique_ptr<LineLink>> link =
            connectTcp(parsed->host, parsed->port, options.timeout);
        // Link errors are short phrases without the URL, so it is put in front here; the SCPI
        // detector adds it to its own errors.
        if (!link)
            return Refused{name + ": " + link.error()};
        return openScpiDetector(name, std::move(*link), options);
    }
    case DetectorUrl::Kind::Usbtmc: {
        Result<std::unique_ptr<LineLink>> link = openUsbtmc(parsed->path, options.timeout);
        if (!link)
            return Refused{name + ": " + link.error()};
        return openScpiDetector(name, std::move(*link), options);
    }
    case DetectorUrl::Kind::TinySa:
        return openTinySa(name, parsed->path, options);
    }
    return Refused{name + ": unknown kind of detector"};
}

} // namespace dds::measure
