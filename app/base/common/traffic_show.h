#pragma once

#include <string>

// A formatted amount: the number text and its unit ("1.5" and "KB").
struct TrafficShow
{
    std::string value;
    std::string unit;

    std::string show() const { return value + unit; }
    bool operator==(const TrafficShow &) const = default;
};
