#pragma once

#include "start_params.h"

#include <string>

namespace hub {

// The folder cores are started from (the helper's own unless the options name another); set
// once, before the server serves.
void setAllowedCoreFolder(const std::string &folder);
std::string allowedCoreFolder();

// The answer of "start": empty when the core was started, otherwise why not.
std::string start_core(const StartParams &params);

// Terminates and forgets the running core, if any; always answers the empty text.
std::string stop_core();

} // namespace hub
