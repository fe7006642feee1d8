// SPDX-License-Identifier: MIT
#include "scpi/line_assembler.h"

namespace dds::scpi {

namespace {

// Drops `prefix` from the front of `text`, ASCII case aside; false when it is not there.
bool dropPrefix(std::string_view &text, std::string_view prefix) {
    // Keeps text[i] below in range.
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        // Only the text is folded, so `prefix` must be given in upper case.
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != prefix[i])
            return false;
    }
    // Reached only on a full match; a failed try leaves the text untouched for the next prefix.
    text.remove_prefix(prefix.size());
    return true;
}

} // namespace

bool isListLine(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    // Optional parts, so a miss is ignored: ":sour:list:freq 1" becomes "sour:list:freq 1", then
    // "list:freq 1", and matches.
    dropPrefix(line, ":");
    if (!dropPrefix(line, "SOURCE:"))
        dropPrefix(line, "SOUR:");
    return dropPrefix(line, "LIST:");
}

std::size_t LineAssembler::limitOf(std::string_view line) const {
    return isListLine(line) ? maxListLine_ : maxLine_;
}

std::optional<LineAssembler::Item> LineAssembler::next() {
    for (;;) {
        // Bytes searched by earlier calls are skipped.
        const std::size_t end = buffer_.find('\n', scanned_);
        if (end == std::string::npos) {
            if (dropping_) {
                buffer_.clear();
                scanned_ = 0;
                return std::nullopt;
            }
            // An unfinished line is reported as soon as it is too long; dropping_ then keeps its
            // remaining bytes from being read as a new line.
            if (const std::size_t limit = limitOf(buffer_); buffer_.size() > limit) {
                dropping_ = true;
                buffer_.clear();
                scanned_ = 0;
                return Item{Item::Kind::Overrun, {}, limit};
            }
            scanned_ = buffer_.size();
            return std::nullopt;
        }
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        // The erase moved the remaining bytes to the front, so the old offset no longer applies.
        scanned_ = 0;
        if (dropping_) {
            dropping_ = false; // the end of the line already reported
            continue;
        }
        // The '\n' is already consumed here, so dropping_ stays false. A trailing '\r' still
        // counts towards the limit.
        if (const std::size_t limit = limitOf(line); line.size() > limit)
            return Item{Item::Kind::Overrun, {}, limit};
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return Item{Item::Kind::Line, std::move(line)};
    }
}

} // namespace dds::scpi
