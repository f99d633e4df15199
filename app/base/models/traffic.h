#pragma once

#include <string>

#include "models/json_reader.h"

// Bytes up and down, as the core counts them (whole or fractional).
struct Traffic
{
    double up = 0;
    double down = 0;

    bool operator==(const Traffic &) const = default;

    double speed() const { return up + down; }
    // "↑ 1.5KB/s   ↓ 20MB/s"
    std::string speedText() const;
};

Json toJson(const Traffic &traffic);
std::string toString(const Traffic &traffic);

template <>
struct std::hash<Traffic>
{
    std::size_t operator()(const Traffic &traffic) const noexcept;
};
