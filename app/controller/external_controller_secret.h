#pragma once

#include <string>

// The secret the kernel's external controller asks of every caller when the user opens it. Made
// once from the secure random generator and kept in the secure store, so it stays the same across
// runs; when the store cannot be used, a secret of this run is used instead (never none).
namespace ExternalControllerSecret {

// The secure-store item that holds it.
inline constexpr const char *kItem = "orvane_external_controller_secret";

std::string get();

} // namespace ExternalControllerSecret
