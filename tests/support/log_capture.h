/*
 * Lets a test search the debug output: the constructor swaps the sink of commonPrint() for one
 * that appends to a vector, which the query methods scan by substring or prefix.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "common/common_print.h"

// Collects the debug lines written while it lives, and puts the previous sink back after.
class LogCapture
{
public:
    LogCapture()
    {
        // The sink holds `this`, hence the deleted copies; nested captures must end in reverse
        // order, so that each puts back the sink it replaced.
        m_previous = commonPrint().setSink([this](const std::string &line) { lines.push_back(line); });
    }
    ~LogCapture() { commonPrint().setSink(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    bool contains(const std::string &text) const { return count(text) > 0; }
    // Counts lines, not occurrences: a line that holds the text twice adds 1.
    int count(const std::string &text) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string &line) {
            return line.find(text) != std::string::npos;
        }));
    }
    bool hasLineStartingWith(const std::string &prefix) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string &line) { return line.rfind(prefix, 0) == 0; });
    }

    std::vector<std::string> lines;

private:
    CommonPrint::Sink m_previous;
};
