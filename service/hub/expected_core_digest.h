#pragma once

#include <string_view>

namespace hub {

// SHA-256 of the one core executable the helper starts, fixed when the helper is built.
std::string_view expected_core_digest();

} // namespace hub
