/*
 * Collects bytes that arrive in arbitrary pieces and hands each finished line to the callback,
 * within the call to feed or finish that ends it. Feeding "ab" and then "c\n" yields one line,
 * "abc".
 */
#include "stderr_line_splitter.h"

#include "utf8.h"

namespace hub {

StderrLineSplitter::StderrLineSplitter(std::function<void(std::string)> onLine)
    : onLine_(std::move(onLine))
{
}

void StderrLineSplitter::feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::string_view part = bytes.substr(0, lf);
        pending_ = true;
        if (!cut_) {
            // Cannot wrap below zero: line_ never grows past the limit. Once cut_ is set, the rest
            // of the line is discarded up to its line feed.
            const std::size_t room = kMaxLineBytes - line_.size();
            if (part.size() > room) {
                line_.append(part.substr(0, room));
                cut_ = true;
            } else {
                line_.append(part);
            }
        }
        if (lf == std::string_view::npos)
            return;
        endLine();
        bytes.remove_prefix(lf + 1);
    }
}

void StderrLineSplitter::finish()
{
    if (pending_)
        endLine();
}

void StderrLineSplitter::endLine()
{
    std::string line = std::move(line_);
    // A moved-from string has unspecified content, so it is emptied explicitly before the next
    // line.
    line_.clear();
    pending_ = false;
    if (cut_) {
        // The carriage return, if any, was beyond the cut; only a split character needs trimming.
        line.resize(completeUtf8Prefix(line));
        cut_ = false;
    } else if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (isValidUtf8(line))
        onLine_(std::move(line));
}

} // namespace hub
