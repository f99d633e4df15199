#pragma once

#include <cstdint>

// Changes whenever another scheduler is installed (setScheduler): readings of the clock taken
// under different values come from different clocks and cannot be compared.
std::uint64_t schedulerGeneration();
