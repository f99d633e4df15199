#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace hub {

// Splits a core's error output into lines: a line feed ends a line, a carriage return before it
// is dropped, and a last line without a line feed counts when the stream ends. Lines that are not
// valid UTF-8 are dropped. A line longer than kMaxLineBytes keeps only its first kMaxLineBytes
// (cut back to a whole character), so a core that never writes a line feed cannot grow the
// helper's memory without bound.
class StderrLineSplitter
{
public:
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    explicit StderrLineSplitter(std::function<void(std::string)> onLine);

    void feed(std::string_view bytes);
    // The end of the stream: a pending line without a line feed still counts.
    void finish();

private:
    void endLine();

    std::function<void(std::string)> onLine_;
    std::string line_;
    bool pending_ = false;
    bool cut_ = false;
};

} // namespace hub
