// SPDX-License-Identifier: MIT
#include "scpi/line_assembler.h"

namespace dds::scpi {

// Takes the next message out of the buffer, looping only to skip the tail of an overlong line.
std::optional<LineAssembler::Item> LineAssembler::next() {
    for (;;) {
        const std::size_t end = buffer_.find('\n', scanned_);
        if (end == std::string::npos) {
            if (dropping_) {
                buffer_.clear();
                scanned_ = 0;
                return std::nullopt;
            }
            if (buffer_.size() > maxLine_) {
                dropping_ = true;
                buffer_.clear();
                scanned_ = 0;
                return Item{Item::Kind::Overrun, {}};
            }
            // The next search resumes here, so a line that comes in small pieces is not scanned
            // from its start each time.
            scanned_ = buffer_.size();
            return std::nullopt;
        }
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        scanned_ = 0;
        if (dropping_) {
            dropping_ = false; // the end of the line already reported
            continue;
        }
        // A '\r' still counts here: maxLine_ bytes followed by "\r\n" are an overrun.
        if (line.size() > maxLine_)
            return Item{Item::Kind::Overrun, {}};
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return Item{Item::Kind::Line, std::move(line)};
    }
}

} // namespace dds::scpi
