#pragma once

#include <string>

#include "traffic_show.h"

namespace NumExt {
// A byte count in B, KB, MB, GB or TB (steps of 1024; TB values may exceed 1024).
TrafficShow traffic(double bytes);
// At most one decimal, without trailing zeros: 12.0 -> "12", 12.34 -> "12.3".
std::string fixed(double value);
} // namespace NumExt
