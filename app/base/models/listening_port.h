#pragma once

#include <cstdint>

// The two ranges a listening port of the kernel settings is held to, in one place.
namespace ListeningPort {

// What a person may type in the port dialog: the registered ports, so neither a port that needs
// privileges nor one the system hands out for outgoing connections.
constexpr std::int64_t kChosenMin = 1024;
constexpr std::int64_t kChosenMax = 49151;

// What a port read from elsewhere (a stored document, the command line) may be: any TCP port.
// Narrower would refuse settings that the core accepts and earlier versions stored.
constexpr std::int64_t kAnyMin = 1;
constexpr std::int64_t kAnyMax = 65535;

constexpr bool isChosenPort(std::int64_t port)
{
    return port >= kChosenMin && port <= kChosenMax;
}

constexpr bool isTcpPort(std::int64_t port)
{
    return port >= kAnyMin && port <= kAnyMax;
}

} // namespace ListeningPort
