#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "enum/enums.h"

// What a subscription may open on this machine through the kernel's configuration. The ports
// the user sets (port, socks-port, redir-port, tproxy-port, mixed-port) are bound by the kernel
// to the loopback address unless "allow-lan" is on; the keys below are not governed by it, so
// the merge brings them under the user's switches.
namespace KernelListeners {

// The kernel's control interface: only the address of the user's switch, always behind the app's
// secret. Without a secret the controller stays closed.
void guardControllers(nlohmann::ordered_json &config, ExternalControllerStatus status, const std::string &secret);

// Without LAN access, the profile's own inbound listeners, tunnels and servers listen on the
// loopback address only (or not at all where their address cannot be moved).
void keepOnLoopback(nlohmann::ordered_json &config, bool allowLan);

// "host:port" moved to "127.0.0.1:port" when its host is not a loopback one; the text as it was
// when it already is; nothing when it names no port.
std::optional<std::string> loopbackAddress(const std::string &address);

} // namespace KernelListeners
