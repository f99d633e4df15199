#pragma once

#include <string>

// Who listens on the helper's loopback port. Answering the helper's ping proves nothing (the
// digest it answers is public); what counts is the process holding the listening socket. Plain
// C++ without Qt, so that the Windows build of the helper's smoke test compiles it too.
namespace HelperListener {

enum class Owner
{
    none,    // nothing listens there
    helper,  // the registered helper
    foreign, // another program
};

struct Registration
{
    std::string executable;  // the helper executable beside the host (this machine)
    std::string serviceName; // the registered service (Windows)
};

// This machine: every listening socket that a connection to 127.0.0.1:port can reach belongs to
// root, or is held only by processes running the registered executable. Windows: the process
// owning the listener is the running service's process, as the service manager reports it.
Owner ownerOf(int port, const Registration &registration);

const char *ownerName(Owner owner);

} // namespace HelperListener
