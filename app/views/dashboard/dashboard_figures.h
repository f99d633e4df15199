#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/traffic.h"

// What the traffic and network cards compute from the state they show.
namespace DashboardFigures {

// The flag of a two-letter country code (regional indicator symbols); any other code unchanged.
std::string countryFlag(const std::string &code);
// The speed chart: (0, 0), (1, 0), then (i + 2, up + down) for each sample, oldest first.
std::vector<std::pair<double, double>> speedPoints(const std::vector<Traffic> &samples);
// The newest sample, or zeros.
Traffic lastSample(const std::vector<Traffic> &samples);

// Resident memory in bytes of this process and of another one (by process id); nothing when it
// cannot be read.
std::optional<std::int64_t> ownResidentBytes();
std::optional<std::int64_t> residentBytesOf(std::int64_t pid);

} // namespace DashboardFigures
