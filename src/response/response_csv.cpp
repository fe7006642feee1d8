// SPDX-License-Identifier: MIT
#include "response/response_csv.h"

namespace dds::response {

// Builds the whole table in one string, with a newline after every row, the last included.
// withReference alone sets the number of columns, so a point without a reference or response value
// leaves that cell empty and the columns stay aligned.
std::string responseCsv(const std::vector<Measurement> &points, bool withReference) {
    std::string csv = withReference ? "frequency_Hz,level_dBm,spread_dB,reference_dBm,response_dB\n"
                                    : "frequency_Hz,level_dBm,spread_dB\n";
    for (const Measurement &point : points) {
        csv += hertzText(point.millihertz) + "," + decibelText(point.levelDbm) + "," +
               decibelText(point.spreadDb);
        if (withReference)
            csv += "," + (point.referenceDbm ? decibelText(*point.referenceDbm) : std::string()) +
                   "," + (point.responseDb ? decibelText(*point.responseDb) : std::string());
        csv += "\n";
    }
    return csv;
}

} // namespace dds::response
